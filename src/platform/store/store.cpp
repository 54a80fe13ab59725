#include "src/platform/store/store.h"

#include <memory>

#include "src/platform/os/env.h"
#include "src/platform/store/offline.h"
#include "src/system/core/log.h"

namespace gumo::store {
namespace {

std::unique_ptr<SteamWrapper> g_wrapper;

}  // namespace

bool SteamStartup() {
    if (g_wrapper) return true;
    auto wrapper = std::make_unique<SteamWrapper>();
    wrapper->saveFolder_ = os::GetSaveDirectory();
    g_wrapper = std::move(wrapper);
    CreateAchievementsHolder(g_wrapper->SaveFolder());
    log::Info("store: offline, save folder %s", g_wrapper->SaveFolder().c_str());
    return true;
}

void SteamShutdown() {
    DeleteAchievementsHolder();
    g_wrapper.reset();
}

void SteamUpdate(SteamWrapper*) {}

SteamWrapper* GetSteamWrapper() { return g_wrapper.get(); }

}  // namespace gumo::store
