// An in-memory lobby of two members for the mirrored local multiplayer menu: each member's link
// fills its local entry in a frame; Advance makes every local entry the member's entry that all
// members read in the next frame (the lock-step queue with one frame of delay).
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "menus/setup/menu_mirror.h"

namespace gumo::menu::testing {

struct Lobby {
    static constexpr int kMembers = 2;
    int32_t owner = 0;
    bool active = true;
    bool flowing = true;
    std::array<bool, kMembers> atSync{};
    std::array<std::array<uint8_t, MenuMirrorLink::kEntrySize>, kMembers> local{};
    std::array<std::array<uint8_t, MenuMirrorLink::kEntrySize>, kMembers> shown{};
    int connectionLost = 0;

    void Advance() {
        shown = local;
        for (auto& e : local) e.fill(0);
    }
};

class LobbyLink final : public MenuMirrorLink {
public:
    LobbyLink(Lobby* lobby, int32_t member) : lobby_(lobby), member_(member) {}
    bool IsActive() override { return lobby_->active; }
    bool IsLobbyOwner() override { return lobby_->owner == member_; }
    int32_t GetOwnerMember() override { return lobby_->owner; }
    bool SyncPoint(uint32_t) override {
        lobby_->atSync[member_] = true;
        for (bool at : lobby_->atSync)
            if (!at) return false;
        return true;
    }
    bool IsQueueFlowing() override { return lobby_->flowing; }
    const uint8_t* GetMemberEntry(uint32_t member) override {
        return member < Lobby::kMembers ? lobby_->shown[member].data() : nullptr;
    }
    uint8_t* GetLocalEntry() override { return lobby_->local[member_].data(); }
    void ClearLocalEntry() override { lobby_->local[member_].fill(0); }
    void SetQueueHold(bool hold) override { held = hold; }
    void HandleConnectionLost() override { ++lobby_->connectionLost; }

    bool held = false;

private:
    Lobby* lobby_;
    int32_t member_;
};

}  // namespace gumo::menu::testing
