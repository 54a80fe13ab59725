// The game's start and end of the store: the wrapper it owns and the session telemetry. Kept apart
// from the wrapper itself so that the headless tools, which make their own wrappers, link no HTTP
// client.
#include <memory>

#include "network/steam_wrapper.h"
#include "network/telemetry.h"
#include "src/platform/store/store.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace steam_session {

std::unique_ptr<SteamWrapper> g_ownWrapper;

}  // namespace steam_session

bool SteamStartup() {
    if (GetSteamWrapper() != nullptr) return false;
    if (!store::SteamStartup()) return false;
    store::Client* client = store::Get();
    if (client == nullptr || client->GetSteamID() == 0) {
        log::Error("Steam user ID unknown");
        store::SteamShutdown();
        return false;
    }
    client->SetWarningMessageHook([](int severity, const char* text) { log::Warn("store (%d): %s", severity, text); });
    steam_session::g_ownWrapper = std::make_unique<SteamWrapper>(client, store::GetSteamWrapper()->SaveFolder());
    SteamWrapper* wrapper = steam_session::g_ownWrapper.get();
    SetSteamWrapper(wrapper);
    wrapper->Init();
    SendSessionOpen(store::kAppId, wrapper->GetOwnUserId());
    return true;
}

void SteamShutdown() {
    if (steam_session::g_ownWrapper) {
        SendSessionClose();
        if (GetSteamWrapper() == steam_session::g_ownWrapper.get()) SetSteamWrapper(nullptr);
        steam_session::g_ownWrapper.reset();
    }
    store::SteamShutdown();
}

}  // namespace gumo::net
