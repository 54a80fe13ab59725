#include "network/network_manager.h"

#include <memory>

#include "src/system/core/log.h"

namespace gumo::net {
namespace {
std::unique_ptr<NetworkManager> g_manager;
}  // namespace

void NetworkManager::Update() {
    if (state_ == State::Stopping && !HasModules()) {
        state_ = State::Idle;
        mode_ = Mode::None;
    }
}

void NetworkManager::HandleConnectionLost() { log::Warn("network: connection lost"); }

void NetworkManager::Stop() {
    if (state_ != State::Idle) state_ = State::Stopping;
}

void CreateNetworkManager() {
    if (!g_manager) g_manager = std::make_unique<NetworkManager>();
}

void DeleteNetworkManager() {
    if (!g_manager) return;
    g_manager->Stop();
    // Teardown of the modules takes a few steps; a manager that never gets there is abandoned
    // after a bounded number of tries rather than hanging the exit.
    for (int i = 0; i < 600 && (g_manager->IsActive() || g_manager->HasModules()); ++i) g_manager->Update();
    if (g_manager->IsActive()) log::Warn("network: manager still active at shutdown");
    g_manager.reset();
}

NetworkManager* GetNetworkManager() { return g_manager.get(); }

namespace NetworkResult {
bool HasError() { return g_manager && g_manager->HasError(); }
}  // namespace NetworkResult

}  // namespace gumo::net
