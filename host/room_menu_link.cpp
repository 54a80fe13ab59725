// The room screens' link over the matching module: every call reaches the module that exists now
// (none: the request refuses), so a session that stops never leaves a screen with a stale pointer.
//
// Room numbers: a room's number is the account part of its lobby id (random, and unique among the
// hub's live lobbies), so a number fits the 14 digits a player can type; a typed number outside
// 1..2^32-1 names no room. The hub looks the number up, and lets the player in only when the room
// has the rule type the player chose and, for a private room, when a member invited the player.
#include "host/room_menu_link.h"

#include "menus/online/room_link.h"
#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"
#include "src/game/online/online_menu_state.h"
#include "src/platform/store/client.h"

namespace gumo::host {
namespace room_menu_link {

constexpr uint64_t kNumberMask = 0xFFFFFFFFull;

class RoomServicesLink final : public menu::RoomMenuLink {
public:
    void SetRoomMode() override {
        if (net::NetworkManager* m = net::GetNetworkManager()) m->SetRoomMode();
    }
    bool SearchFreeLobbies(uint32_t ruleType, uint32_t tab) override {
        net::MatchingInet_Win* m = Matching();
        return m != nullptr && m->SearchFreeLobbies(ruleType, tab);
    }
    uint32_t GetLobbyListCount() override { return Matching() != nullptr ? Matching()->GetLobbyListCount() : 0; }
    bool ReadListedRoomRaw(uint32_t index, Gumo::Online::RoomInfo* out) override {
        return Matching() != nullptr && index <= 0x7FFFFFFFu &&
               Matching()->ReadLobbyRoomInfo(static_cast<int32_t>(index), out);
    }
    bool JoinLobbyAt(uint32_t index) override { return Matching() != nullptr && Matching()->JoinLobbyAt(index); }
    bool JoinLobbyByNumber(uint64_t number) override {
        if (Matching() == nullptr || number == 0 || number > kNumberMask) return false;
        // Only a room of the rule type the player chose for the room list.
        const uint32_t rule = Gumo::Online::RoomRuleTypeFromChoice(Gumo::Online::GetClubRuleTypeChoice()) == 1 ? 1 : 0;
        return Matching()->JoinLobbyByNumber(static_cast<uint32_t>(number), rule);
    }
    bool CreateRoom(const Gumo::Online::RoomInfo& record) override {
        return Matching() != nullptr && Matching()->CreateLobby(record, 0);
    }
    void LeaveLobby() override {
        if (net::MatchingInet_Win* m = Matching(); m != nullptr && m->IsInLobby()) m->LeaveLobby(0);
    }
    uint64_t GetRoomNumber() override {
        return Matching() != nullptr && Matching()->IsInLobby() ? (Matching()->GetLobbyId() & kNumberMask) : 0;
    }
    std::u16string GetPersonaName() override {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr ? w->GetPersonaName() : std::u16string();
    }
    uint16_t GetOwnCountry() override {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr ? w->GetRegionIndex() : 0;
    }

private:
    static net::MatchingInet_Win* Matching() {
        net::NetworkManager* m = net::GetNetworkManager();
        return m != nullptr ? dynamic_cast<net::MatchingInet_Win*>(m->GetMatchingInet()) : nullptr;
    }
};

}  // namespace room_menu_link

menu::RoomMenuLink* GetRoomServicesLink() {
    static room_menu_link::RoomServicesLink link;
    return &link;
}

}  // namespace gumo::host
