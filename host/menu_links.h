// The pre-game settings' and the local multiplayer selection's lobby links over the network
// layer (the lobby's lock-step queue through LobbyQueue).
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "menus/pregame/pregame_sync.h"
#include "menus/setup/menu_mirror.h"
#include "host/lobby_queue.h"

namespace gumo::host {

// Slot n of the pre-game settings is played by member n of the lobby's member table.
// - A slot is present while its member is in the table; a member that leaves empties the last
//   slot (the table closes up) or its own (a frozen table), so a departure always shows.
// - Holding the queue: the internet module has no hold, so SetQueueHold does nothing.
class MatchingPreGameLink final : public menu::pregame::PreGameLink {
public:
    explicit MatchingPreGameLink(std::function<net::NetworkManager*()> manager) : lobby_(std::move(manager)) {}

    bool IsActive() override { return lobby_.IsActive(); }
    bool IsLobbyOwner() override { return lobby_.IsLobbyOwner(); }
    void SetQueueHold(bool) override {}
    bool IsQueueRunning() override { return lobby_.IsQueueFlowing(); }
    bool SyncPoint(uint32_t id) override { return lobby_.SyncPoint(id); }
    uint8_t* GetLocalEntry() override { return lobby_.GetLocalEntry(); }
    void ClearLocalEntry() override { lobby_.ClearLocalEntry(); }
    const uint8_t* GetSlotEntry(uint32_t slot) override { return lobby_.GetMemberEntry(slot); }
    bool IsSlotOwner(uint32_t slot) override { return lobby_.GetOwnerMember() == static_cast<int64_t>(slot); }
    bool IsSlotPresent(uint32_t slot) override { return lobby_.GetMemberId(slot) != 0; }
    void HandleConnectionLost() override { lobby_.HandleConnectionLost(); }

private:
    LobbyQueue lobby_;
};

// The local multiplayer selection's mirror: guests replay the lobby owner's entries.
class MatchingMenuMirrorLink final : public menu::MenuMirrorLink {
public:
    explicit MatchingMenuMirrorLink(std::function<net::NetworkManager*()> manager) : lobby_(std::move(manager)) {}

    bool IsActive() override { return lobby_.IsActive(); }
    bool IsLobbyOwner() override { return lobby_.IsLobbyOwner(); }
    int32_t GetOwnerMember() override { return lobby_.GetOwnerMember(); }
    bool SyncPoint(uint32_t id) override { return lobby_.SyncPoint(id); }
    bool IsQueueFlowing() override { return lobby_.IsQueueFlowing(); }
    const uint8_t* GetMemberEntry(uint32_t member) override { return lobby_.GetMemberEntry(member); }
    uint8_t* GetLocalEntry() override { return lobby_.GetLocalEntry(); }
    void ClearLocalEntry() override { lobby_.ClearLocalEntry(); }
    void SetQueueHold(bool) override {}
    void HandleConnectionLost() override { lobby_.HandleConnectionLost(); }

private:
    LobbyQueue lobby_;
};

}  // namespace gumo::host
