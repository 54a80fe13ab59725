// What the two waiting rooms (league, screen 25; room, screen 26) ask of the matching module of
// the running session: the member table and its events, room messages between members, the
// lobby's opening and closing, the lock-step queue, the room's sync barrier and the match set-up.
//
// Rules:
// - The host binds the real services (SetStandbyLink); tests bind a fake. Without a bound link the
//   rooms see no members and leave through their ways back.
// - Handlers are called from the matching module's update on the main thread, between frames;
//   (null, null) clears them. The member index of a handler call is the sender's place in the
//   member table, which the matching module took from the checked sender of the packet.
// - Requests are polled: IsMatchingBusy / IsSessionBusy before the next one.
#pragma once
#include <cstdint>

#include "src/game/online/league_rules.h"
#include "src/game/online/room_info.h"

namespace gumo::menu {

class StandbyLink {
public:
    using MemberHandler = void (*)(void* context, uint32_t kind, uint32_t index, const Gumo::Online::MemberInfo* info);
    using MessageHandler = void (*)(void* context, uint32_t member, const uint8_t* payload, uint16_t length);
    enum MemberEvent : uint32_t { kMemberPlaced = 0, kMemberLeaving = 1, kMemberInfo = 3 };
    enum Stake : uint32_t { kNoStake = 0, kPromotion = 1, kDemotion = 2 };
    enum BarrierState : uint32_t { kBarrierIdle = 0, kBarrierCollecting = 1, kBarrierCounting = 2, kBarrierComplete = 3 };

    virtual ~StandbyLink() = default;

    virtual bool HasMatching() = 0;
    virtual bool IsMatchingBusy() = 0;
    // The network manager starting, stopping, or with a module request running.
    virtual bool IsSessionBusy() = 0;
    virtual void SetMemberHandler(MemberHandler handler, void* context) = 0;
    virtual void SetMessageHandler(MessageHandler handler, void* context) = 0;

    virtual uint32_t GetOwnIndex() = 0;
    virtual uint32_t GetMemberCount() = 0;
    virtual uint32_t GetMemberLimit() = 0;
    virtual bool IsLobbyOwner() = 0;
    virtual uint64_t GetLobbyId() = 0;
    virtual bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) = 0;
    virtual bool GetRoomInfo(Gumo::Online::RoomInfo* out) = 0;
    // 0 nothing at stake, 1 a promotion match for the member, 2 a demotion match.
    virtual uint32_t GetLeagueMatchStake(uint32_t member) = 0;

    virtual void SendToAll(const uint8_t* payload, uint32_t size) = 0;
    virtual void SendToMember(uint32_t member, const uint8_t* payload, uint32_t size) = 0;

    virtual void SuspendQueue() = 0;
    // league: the match counts as a league match.
    virtual void StartQueue(bool league) = 0;
    virtual void StopQueue() = 0;
    virtual void CloseLobby() = 0;
    virtual void OpenLobby() = 0;
    // A start that did not happen: the match is reported as not counted, the counter lowered.
    virtual void ReportInterruptedStart() = 0;
    // The network manager leaves the lobby (and the session's matching state).
    virtual void LeaveLobby() = 0;
    // Pushes an error on the session's error stack (level 2..4 bring up the error scene).
    virtual void PushError(int32_t code, int32_t level) = 0;
    // The owner removes the member at place `slot` (the hub refuses anyone else's kick).
    virtual void KickMember(uint32_t /*slot*/) {}
    // The member's store profile (an overlay; logged where there is none).
    virtual void ShowMemberProfile(uint32_t /*member*/) {}
    // The store's invite dialog for the room.
    virtual void OpenInviteDialog() {}
    // True once after the room came to this player because its owner left (the room tells the
    // player it is now theirs).
    virtual bool TakeInheritedOwnership() { return false; }

    // The room's sync barrier.
    virtual void StartBarrier() = 0;
    virtual void SendReady(bool ready) = 0;
    virtual void SendForce() = 0;
    virtual bool IsMemberReady(uint32_t index) = 0;
    virtual uint32_t GetBarrierState() = 0;
    virtual void ResetBarrier() = 0;

    // The game-setting store set up for an online match of count members with the local player at
    // ownIndex; the members' names and online values go into the players' records.
    virtual void SetUpOnlineMatch(uint32_t count, uint32_t ownIndex) = 0;
};

void SetStandbyLink(StandbyLink* link);
StandbyLink* GetStandbyLink();

}  // namespace gumo::menu
