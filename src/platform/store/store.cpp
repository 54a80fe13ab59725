/*
 * Starts, updates and stops the store client and the one wrapper around it, both held in globals.
 * Start-up builds the client, makes it the global one and ties the overlay callback to the
 * wrapper. Shutdown undoes this in reverse order, since the later pieces were built on the client.
 */
#include "src/platform/store/store.h"

#include <memory>

#include "src/platform/common/log.h"
#include "src/platform/os/env.h"
#include "src/platform/store/client.h"
#include "src/platform/store/offline.h"
#include "src/platform/store/tcp_link.h"

namespace gumo::store {
namespace {

std::unique_ptr<SteamWrapper> g_wrapper;
std::unique_ptr<Client> g_ownClient;

}  // namespace

SteamWrapper::SteamWrapper() = default;
SteamWrapper::~SteamWrapper() = default;

bool SteamStartup() {
    // A second call keeps the running wrapper and client and answers true.
    if (g_wrapper) return true;
    auto wrapper = std::make_unique<SteamWrapper>();
    wrapper->saveFolder_ = os::GetSaveDirectory();
    ClientConfig config = ConfigFromSettings(wrapper->saveFolder_);
    g_ownClient = std::make_unique<Client>(config, config.hub.empty() ? nullptr : MakeTcpLink(config.hub, config.hubCa));
    SetGlobalClient(g_ownClient.get());
    g_ownClient->SetCloudEnabledForApp(true);
    // The lambda holds a raw pointer; moving the unique_ptr into g_wrapper does not move the
    // object, so it stays valid.
    wrapper->onOverlay_ = std::make_unique<Callback<GameOverlayActivated>>(
        g_ownClient.get(), [w = wrapper.get()](const GameOverlayActivated& o) { w->overlayOpen = o.active == 1; });
    g_wrapper = std::move(wrapper);
    CreateAchievementsHolder(g_ownClient.get());
    if (config.hub.empty()) {
        log::Info("store: offline (no GUMO_STORE_HUB), save folder %s", g_wrapper->SaveFolder().c_str());
    } else {
        log::Info("store: profile %s, hub %s%s", config.profile.c_str(), config.hub.c_str(),
                  config.hubCa.empty() ? "" : " over TLS");
    }
    return true;
}

void SteamShutdown() {
    DeleteAchievementsHolder();
    // The wrapper owns the overlay callback made on the client, so it goes first.
    g_wrapper.reset();
    SetGlobalClient(nullptr);
    g_ownClient.reset();
}

void SteamUpdate(SteamWrapper*) {
    if (Client* client = Get()) client->RunCallbacks();
}

SteamWrapper* GetSteamWrapper() { return g_wrapper.get(); }

}  // namespace gumo::store
