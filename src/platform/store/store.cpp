#include "src/platform/store/store.h"

#include <memory>

#include "src/platform/os/env.h"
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
    log::Info("store: offline, save folder %s", g_wrapper->SaveFolder().c_str());
    return true;
}

void SteamShutdown() { g_wrapper.reset(); }

void SteamUpdate(SteamWrapper*) {}

SteamWrapper* GetSteamWrapper() { return g_wrapper.get(); }

}  // namespace gumo::store
