// A stand-in for the room side of the online services: a hub with a list of rooms (lobby records
// as other machines wrote them), searches, joins and creations that take a few frames, and a
// record of what the room screens asked for. It also answers the online menus' matching queries,
// so one object serves both links.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "menus/online/room_link.h"
#include "tests/menus/online/fake_link.h"

namespace gumo::menu::testing {

class FakeRoomServices : public FakeOnlineLink, public RoomMenuLink {
public:
    struct Lobby {
        uint64_t id = 0;
        Gumo::Online::RoomInfo record{};
        bool decodes = true;  // the lobby's data decodes to a record
        uint32_t tag = 0;
        bool isPrivate = false;
    };
    // --- what the test sets ---
    std::vector<Lobby> lobbies;  // rooms on the hub
    int requestFrames = 3;
    bool joinSucceeds = true;
    bool createSucceeds = true;
    std::u16string persona = u"Tester";

    // --- what the screens did ---
    int roomModes = 0, roomSearches = 0, joins = 0, creates = 0, roomLeaves = 0;
    uint32_t lastRule = 99, lastTab = 99;
    int64_t joinedIndex = -1;
    uint64_t joinedNumber = 0;
    Gumo::Online::RoomInfo created{};
    std::vector<uint32_t> listed;  // lobby indexes of the last search

    void Tick() {
        FakeOnlineLink::Tick();
        if (busy_ > 0 && --busy_ == 0) {
            ok_ = pendingOk_;
            if (enters_) inRoom_ = pendingOk_;
        }
    }

    // The online menus' matching queries, answered by this hub.
    bool IsMatchingBusy() override { return busy_ > 0; }
    bool IsMatchingSucceeded() override { return ok_; }
    bool IsInLobby() override { return inRoom_; }
    uint64_t GetLobbyId() override { return inRoom_ ? roomId_ : 0; }
    bool IsLobbyOwner() override { return owner_; }

    void SetRoomMode() override { ++roomModes; }
    bool SearchFreeLobbies(uint32_t ruleType, uint32_t tab) override {
        ++roomSearches;
        lastRule = ruleType;
        lastTab = tab;
        listed.clear();
        for (uint32_t i = 0; i < lobbies.size(); ++i) {
            const Lobby& l = lobbies[i];
            if (l.isPrivate || l.record.ruleType != ruleType || (tab != 0 && l.tag != tab)) continue;
            listed.push_back(i);
        }
        Start(true, false);
        return true;
    }
    uint32_t GetLobbyListCount() override { return static_cast<uint32_t>(listed.size()); }
    bool ReadListedRoomRaw(uint32_t index, Gumo::Online::RoomInfo* out) override {
        if (index >= listed.size() || !lobbies[listed[index]].decodes) return false;
        *out = lobbies[listed[index]].record;
        return true;
    }
    bool JoinLobbyAt(uint32_t index) override {
        ++joins;
        joinedIndex = index;
        const bool ok = joinSucceeds && index < listed.size();
        if (ok) roomId_ = lobbies[listed[index]].id;
        owner_ = false;
        Start(ok, true);
        return true;
    }
    bool JoinLobbyByNumber(uint64_t number) override {
        ++joins;
        joinedNumber = number;
        bool found = false;
        for (const Lobby& l : lobbies)
            if ((l.id & 0xFFFFFFFFull) == number && number != 0) {
                found = true;
                roomId_ = l.id;
            }
        owner_ = false;
        Start(found && joinSucceeds, true);
        return true;
    }
    bool CreateRoom(const Gumo::Online::RoomInfo& record) override {
        ++creates;
        created = record;
        roomId_ = 0x0180000000000000ull | 77;
        owner_ = true;
        Start(createSucceeds, true);
        return true;
    }
    void LeaveLobby() override {
        ++roomLeaves;
        inRoom_ = false;
    }
    uint64_t GetRoomNumber() override { return inRoom_ ? (roomId_ & 0xFFFFFFFFull) : 0; }
    std::u16string GetPersonaName() override { return persona; }
    uint16_t GetOwnCountry() override { return 0; }

private:
    void Start(bool ok, bool enters) {
        ok_ = false;
        pendingOk_ = ok;
        enters_ = enters;
        busy_ = requestFrames;
        if (busy_ == 0) {
            ok_ = ok;
            if (enters) inRoom_ = ok;
        }
    }
    int busy_ = 0;
    bool ok_ = false, pendingOk_ = false, enters_ = false, inRoom_ = false, owner_ = false;
    uint64_t roomId_ = 0;
};

// A room record as the room making screen of another player writes it.
inline Gumo::Online::RoomInfo MakeRoomRecord(const char16_t* owner, uint8_t ruleType, uint8_t limit, uint8_t members,
                                             uint8_t tag) {
    Gumo::Online::RoomInfo r{};
    for (int i = 0; i < 16 && owner[i] != 0; ++i) r.title[i] = owner[i];
    r.ruleType = ruleType;
    r.memberLimit = limit;
    r.memberCount = members;
    r.roomTag = tag;
    Gumo::Online::ResetClubRuleSettings(ruleType, true);
    Gumo::Online::ClubRuleItemState states[Gumo::Online::kRuleStates] = {};
    Gumo::Online::InitClubRuleStates(states);
    Gumo::Online::WriteClubRuleValues(&r, states);
    return r;
}

}  // namespace gumo::menu::testing
