// A fake of the waiting rooms' link: a member table the test fills, the handlers the room
// registered (the test calls them as the matching module would), the messages sent, the queue,
// lobby and barrier calls counted, and a barrier whose state the test sets.
#pragma once
#include <cstring>
#include <vector>

#include "menus/online/standby_link.h"

namespace gumo::menu::testing {

// Answers a waiting room's queries from public fields that the test writes directly, and logs the
// room's requests in counters and vectors for the test to check. Requests have no consequences of
// their own: leaving, kicking or closing the lobby changes neither the member table nor the count.
// Control runs the other way through Event and Message, which call the handlers the room
// registered, so the room must register them first. For a join, the test therefore fills the
// member entry, raises the count and then raises the event.
class FakeStandbyLink final : public StandbyLink {
public:
    struct Sent {
        int32_t member;  // -1: to all
        std::vector<uint8_t> bytes;
    };

    bool HasMatching() override { return true; }
    bool IsMatchingBusy() override { return busy; }
    bool IsSessionBusy() override { return false; }
    void SetMemberHandler(MemberHandler h, void* c) override {
        memberHandler = h;
        memberContext = c;
    }
    void SetMessageHandler(MessageHandler h, void* c) override {
        messageHandler = h;
        messageContext = c;
    }
    uint32_t GetOwnIndex() override { return ownIndex; }
    uint32_t GetMemberCount() override { return count; }
    uint32_t GetMemberLimit() override { return limit; }
    // Derived from two places, so moving ownerPlace away from ownIndex turns the player into a
    // guest. Both start at 0, which makes the player the owner.
    bool IsLobbyOwner() override { return ownIndex == ownerPlace; }
    uint64_t GetLobbyId() override { return 77; }
    bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) override {
        // The count is a free field and may exceed the table, hence the second bound. With count
        // 1, index 1 fails and leaves the output untouched.
        if (index >= count || index >= 4) return false;
        *out = members[index];
        return true;
    }
    bool GetRoomInfo(Gumo::Online::RoomInfo* out) override {
        *out = room;
        return true;
    }
    uint32_t GetLeagueMatchStake(uint32_t member) override { return member < 2 ? stake[member] : 0; }
    // The bytes are copied, so a recorded message stays valid after the sender's buffer is gone.
    void SendToAll(const uint8_t* p, uint32_t n) override { sent.push_back({-1, std::vector<uint8_t>(p, p + n)}); }
    void SendToMember(uint32_t m, const uint8_t* p, uint32_t n) override {
        sent.push_back({static_cast<int32_t>(m), std::vector<uint8_t>(p, p + n)});
    }
    void SuspendQueue() override { ++suspends; }
    void StartQueue(bool) override { ++queueStarts; }
    void StopQueue() override { ++queueStops; }
    void CloseLobby() override { ++closes; }
    void OpenLobby() override { ++opens; }
    void ReportInterruptedStart() override { ++interrupted; }
    void LeaveLobby() override { ++leaves; }
    void PushError(int32_t code, int32_t) override { errors.push_back(code); }
    // Nothing here moves the barrier on from collecting, not even every ready flag being set; the
    // test writes the next state itself.
    void StartBarrier() override { barrier = kBarrierCollecting; }
    void SendReady(bool r) override { readySent.push_back(r); }
    void SendForce() override { ++forces; }
    bool IsMemberReady(uint32_t index) override { return index < 4 && ready[index]; }
    uint32_t GetBarrierState() override { return barrier; }
    // Keeps the barrier state, so one set by the test survives a reset by the room.
    void ResetBarrier() override {}
    void KickMember(uint32_t slot) override { kicks.push_back(slot); }
    void ShowMemberProfile(uint32_t member) override { profiles.push_back(member); }
    void OpenInviteDialog() override { ++invites; }
    bool TakeInheritedOwnership() override {
        // Read before clearing, so a second call returns false until the test sets the flag again.
        const bool was = inherited;
        inherited = false;
        return was;
    }
    void SetUpOnlineMatch(uint32_t c, uint32_t own) override {
        setUpCount = c;
        setUpOwn = own;
    }

    // As the matching module: a member event or a message.
    void Event(uint32_t kind, uint32_t index) {
        // The handler gets a pointer into the live table, not a copy, and null from index 4 up.
        // The count is not checked, so a member outside it can still be reported.
        if (memberHandler != nullptr) memberHandler(memberContext, kind, index, index < 4 ? &members[index] : nullptr);
    }
    void Message(uint32_t member, const uint8_t* bytes, uint16_t length) {
        if (messageHandler != nullptr) messageHandler(messageContext, member, bytes, length);
    }

    Gumo::Online::MemberInfo members[4] = {};
    Gumo::Online::RoomInfo room{};
    uint32_t ownIndex = 0, count = 1, limit = 2;
    uint32_t ownerPlace = 0;  // the lobby owner's place
    bool inherited = false;   // the room came to this player (taken once)
    uint32_t stake[2] = {};
    bool ready[4] = {};
    uint32_t barrier = 0;
    bool busy = false;
    MemberHandler memberHandler = nullptr;
    void* memberContext = nullptr;
    MessageHandler messageHandler = nullptr;
    void* messageContext = nullptr;
    std::vector<Sent> sent;
    std::vector<bool> readySent;
    std::vector<int32_t> errors;
    std::vector<uint32_t> kicks, profiles;
    int invites = 0;
    int suspends = 0, queueStarts = 0, queueStops = 0, closes = 0, opens = 0, interrupted = 0, leaves = 0, forces = 0;
    // 99 is no place in the table of four, so it tells "never set up" from own place 0.
    uint32_t setUpCount = 0, setUpOwn = 99;
};

// A member record with a name, rate and character.
inline Gumo::Online::MemberInfo MakeMember(const char16_t* name, uint16_t rate, uint8_t character, uint8_t rankStep,
                                           uint8_t leagueRank, uint8_t hometown) {
    Gumo::Online::MemberInfo m{};
    // The record starts zeroed, so a short name is followed by zeros: "Bob" fills three units and
    // the loop stops at its terminator.
    for (int i = 0; i < 17 && name[i] != 0; ++i) m.name[i] = name[i];
    m.rate = rate;
    m.character = character;
    m.rankStep = rankStep;
    m.leagueRank = leagueRank;
    m.hometown = hometown;
    m.hometownRankingPosition = 4;
    m.nationalRankingPosition = 120;
    return m;
}

}  // namespace gumo::menu::testing
