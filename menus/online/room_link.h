// What the room screens ask of the online services beyond the online menus' link: the room mode,
// the free-room search and its list, joining a listed room or a room by its number, making a room,
// leaving, and the owner's name and country for a new room record.
//
// Rules:
// - The host binds the real services (SetRoomMenuLink); tests bind a fake. Without a bound link
//   every request refuses (false) and every query answers "nothing".
// - Requests are started, then the matching module is polled per frame through the online menus'
//   link (IsMatchingBusy, IsMatchingSucceeded, IsInLobby); nothing blocks.
// - Room records handed out here come from other machines: ReadListedRoom returns them checked
//   (CheckRoomRecord), so the screens may index with every field.
// - Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "src/game/online/room_info.h"

namespace gumo::menu {

class RoomMenuLink {
public:
    virtual ~RoomMenuLink() = default;
    // The matching module goes to room mode (its searches and lobbies are rooms).
    virtual void SetRoomMode() = 0;
    // Free rooms of a rule type (0 classic, 1 fever), of one tag (1..5) or all tags (0).
    virtual bool SearchFreeLobbies(uint32_t ruleType, uint32_t tab) = 0;
    virtual uint32_t GetLobbyListCount() = 0;
    // The record of listed room `index`, as read from its lobby data (unchecked); false when
    // there is no such room or its data does not decode.
    virtual bool ReadListedRoomRaw(uint32_t index, Gumo::Online::RoomInfo* out) = 0;
    virtual bool JoinLobbyAt(uint32_t index) = 0;
    // Joins the room whose number (its lobby id) was typed.
    virtual bool JoinLobbyByNumber(uint64_t number) = 0;
    virtual bool CreateRoom(const Gumo::Online::RoomInfo& record) = 0;
    virtual void LeaveLobby() = 0;
    // The number of the room the player is in (0: none).
    virtual uint64_t GetRoomNumber() = 0;
    virtual std::u16string GetPersonaName() = 0;
    virtual uint16_t GetOwnCountry() = 0;
};

void SetRoomMenuLink(RoomMenuLink* link);
RoomMenuLink* GetRoomMenuLink();

// The checked record of a listed room (false: none, or undecodable).
bool ReadListedRoom(uint32_t index, Gumo::Online::RoomInfo* out);

}  // namespace gumo::menu
