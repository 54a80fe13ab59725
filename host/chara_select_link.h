// Character select's lobby link over the network layer: the matching module's lock-step queue,
// lobby and members, the network manager's session and the store wrapper's online state.
#pragma once
#include <functional>

#include "menus/charaselect/chara_sync.h"
#include "host/lobby_queue.h"

namespace gumo::net {
class SteamWrapper;
}  // namespace gumo::net

namespace gumo::host {

// Every call asks the manager and wrapper the getters give at that moment (null: no session, or
// offline), so a link made once serves every session the game starts (see LobbyQueue).
// - The player slots are the lobby's member order: slot n is played by the member the matching
//   module gives player n.
// - Holding the queue: the internet module has no hold, so SetQueueHold does nothing.
class MatchingCharaSelectLink final : public menu::charasel::CharaSelectLink {
public:
    MatchingCharaSelectLink(std::function<net::NetworkManager*()> manager, std::function<net::SteamWrapper*()> wrapper);

    bool IsActive() override;
    bool IsOnline() override;
    void RaiseOfflineError() override;
    bool IsLobbyOwner() override;
    bool IsInLobby() override;
    bool IsQueueStarted() override;
    bool IsQueueFlowing() override;
    uint32_t GetQueueFrame() override { return lobby_.GetQueueFrame(); }
    void SetQueueHold(bool hold) override;
    bool SyncPoint(uint32_t id) override;
    uint8_t* GetLocalEntry() override;
    void ClearLocalEntry() override;
    uint32_t GetMemberCount() override;
    uint64_t GetMemberId(uint32_t member) override;
    const uint8_t* GetMemberEntry(uint32_t member) override;
    uint64_t GetOwnerId() override;
    uint64_t GetPlayerMemberId(uint32_t slot) override;
    void HandleConnectionLost() override;
    uint32_t GetMatchMode() override;

private:
    LobbyQueue lobby_;
    std::function<net::SteamWrapper*()> wrapper_;
};

}  // namespace gumo::host
