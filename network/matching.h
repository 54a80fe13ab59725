// The matching module's faces: BaseMatching (the lobby and its members, framed messages between
// members, the lock-step message queue and the ready list) and BaseMatchingInet (the online
// matching: member information, the sync barrier, the coming match's mode, and what a finished
// online match does to the player's league standing).
//
// Messages between members: one store packet carries messages back to back, each {u16 type,
// u16 payload length, payload}, little-endian:
//   0 game data (the match's net play and other users, at most 332 bytes)
//   1-4 the message queue (message_queue.h), 5 a ready state, 6 the sync barrier
//   (sync_manager.h), 7 a member profile (the online module answers it), 8 a latency probe or
//   its answer (8 bytes: u32 the prober's clock in microseconds, u8 0 probe / 1 answer, 3 zero;
//   unreliable, so that it takes the way the match's own packets take)
//
// Ready list: the members that announced a readiness flag (type 5, 20 bytes: 4 reserved, u64 the
// member's id, u8 present, u8 flag, u8 byte-order marker 1, 5 reserved). Present 0 removes the
// member, present 1 adds it (at most 4) with its flag; a member leaving the lobby is removed.
//
// League rules (the record and the formulas live in src/game/online/league_rules.h):
// - When the message queue starts for a league match the player's league mark (flags bit 0:
//   a league match is under way) is set and the stake (nothing, promotion or demotion match) is
//   taken from the two members' published information; the online module saves the mark at once
//   (see matching_inet.h), so a game closed before the result counts at the next sign-in.
// - ReportMatchResult clears the mark of a league match (and, for a match that ended by a lost
//   connection, lowers the abandon counter by one: only while the mark was still set, so a match
//   reported twice counts once), then, for a counted match, counts it and applies the result.
// - A member information received from another player is brought into its ranges before use; a
//   missing opponent is rated as the player's own rating. The opponent's rate is the one it had
//   when the match started (both players rate from the same pair of rates).
// - A lost connection credits the win only for a marked league match whose other member the
//   hub reported gone (NoteMemberDeparted); see network_manager.h.
//
// Link level: while the player is in a lobby with others, every 10 frames a probe goes to each
// other member, who answers it at once with the same clock value; the time from probe to answer
// goes into that member's ring of ten samples (LatencyRing: the mean of positions 1-9 once 8 of
// them are measured). A member's ring is cleared when the member at its index changes. The link
// level is the signal level (LatencyToSignalLevel, 0-4) of the slowest measured member, 0 while
// none is measured.
//
// Rules of trust: a packet is parsed only when it comes from a member of the table; a message
// whose length runs past its packet ends the parse; a ready state names only its own sender.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "network/network_object.h"
#include "network/sync_manager.h"
#include "src/game/online/league_rules.h"

namespace Gumo::Online {
struct RoomInfo;
}

namespace gumo::net {

class MatchingMessageQueue;

class BaseMatching : public NetworkObject {
public:
    using ReceiveCallback = void (*)(void* context, uint32_t member, const uint8_t* payload, uint16_t length);
    // Member events: 0 joined, 1 left, 3 information received.
    using MemberCallback = void (*)(void* context, uint32_t event, uint32_t index, const Gumo::Online::MemberInfo* info);
    enum MessageType : uint16_t { kGameData = 0, kReadyState = 5, kSyncMessage = 6, kMemberProfile = 7, kLatencyProbe = 8 };
    enum MemberEvent : uint32_t { kMemberJoined = 0, kMemberLeft = 1, kMemberInfo = 3 };
    static constexpr uint32_t kMaxGameData = 332;
    static constexpr uint32_t kMaxMembers = 4;
    static constexpr uint16_t kReadyStateSize = 20;
    // The ready-state flag of a member whose end menu's time to choose ran out (it leaves the
    // lobby right after): kept apart from the ready list, and past the member's departure.
    static constexpr uint8_t kReadyTimeRanOut = 2;
    static constexpr uint16_t kLatencyProbeSize = 8;
    static constexpr uint32_t kProbeInterval = 10;

    BaseMatching();
    ~BaseMatching() override;

    // After the frame's task passes (NetworkManager::PostUpdate).
    virtual void OnPostUpdate() {}

    // --- the message queue ---
    // The local entry being filled for this frame; null when the queue is not started.
    virtual uint8_t* GetLocalEntry();
    // A member's entry of the current frame when frame is the local frame counter; else null.
    virtual uint8_t* GetMemberEntryAt(uint32_t member, uint32_t frame);
    virtual uint8_t* GetMemberEntry(uint32_t member);
    // True when the queue is not started, or is not held waiting for a peer.
    virtual bool IsQueueReady() const;
    // Agreement on byte 0 of the entries, led by the owner (see the .cpp); call every frame
    // until true.
    virtual bool SyncCommand(uint8_t value);
    // Writes id into byte 0 of the local entry; true (and the id cleared) once every member's
    // entry of this frame, the own included, carries it: every member passes in the same frame.
    bool Barrier(uint8_t id);
    virtual bool IsQueueStarted() const;
    bool IsQueueSuspended() const;
    // The local member's frame counter; 0 when the own index is unknown.
    virtual uint32_t GetLocalFrame() const;
    virtual void StartQueue(uint8_t save, uint8_t second);
    virtual void StopQueue();
    virtual void SuspendQueue();
    virtual void ResumeQueue();
    virtual void ClearLocalEntry();
    virtual void SetLocalState(uint8_t) {}
    virtual bool CanSendQueuePacket() const { return true; }
    bool UsesMessageQueue() const { return true; }
    MatchingMessageQueue* queue() const { return queue_.get(); }

    // --- the lobby ---
    // Local matching (no connection) answers true.
    virtual bool IsLocal() const { return false; }
    // The online matching (BaseMatchingInet) answers true.
    virtual bool IsOnline() const { return false; }
    // Index of the local member in the lobby's member table.
    virtual uint32_t GetOwnIndex() const = 0;
    // Index of the lobby owner (99 when unknown).
    virtual uint32_t GetOwnerIndex() const { return 0; }
    virtual bool IsLobbyOwner() const { return false; }
    virtual bool IsInLobby() const { return false; }
    virtual uint32_t GetMemberLimit() const { return 0; }
    virtual uint32_t GetMemberCount() const = 0;
    virtual uint64_t GetMemberId(uint32_t /*index*/) const { return 0; }
    // Bit i for each member index whose member is connected (here: each index below the count).
    virtual uint32_t GetConnectedMemberMask() const {
        const uint32_t n = GetMemberCount() < 31 ? GetMemberCount() : 31;
        return (1u << n) - 1;
    }
    virtual void LeaveLobby(uint8_t flag) = 0;
    virtual void CloseLobby() {}
    virtual void OpenLobby() {}
    virtual void SetReadyState(uint8_t /*present*/, uint8_t /*flag*/) {}
    // Members whose ready flag is not zero; members on the ready list.
    uint32_t CountReadyFlags() const;
    uint32_t CountReadyMembers() const { return readyCount_; }
    // Members who announced that their time to choose ran out (kReadyTimeRanOut), whether or not
    // they are still in the lobby.
    uint32_t CountTimedOutMembers() const { return timedOutCount_; }
    // Empties this member's copy of the ready list and of the time-outs (the others' copies are
    // untouched).
    void ClearReadyList() {
        readyCount_ = 0;
        timedOutCount_ = 0;
        for (uint32_t i = 0; i < kMaxMembers; ++i) {
            readyIds_[i] = 0;
            readyFlags_[i] = 0;
            timedOutIds_[i] = 0;
        }
    }

    // --- sending (framed messages; true when sent or when there is nobody to send to) ---
    virtual bool SendPacket(uint32_t /*member*/, const uint8_t* /*message*/, uint32_t /*size*/) { return true; }
    virtual bool SendPacketToAll(const uint8_t* /*message*/, uint32_t /*size*/) { return true; }
    virtual bool SendPacketUnreliable(uint32_t /*member*/, const uint8_t* /*message*/, uint32_t /*size*/) { return true; }
    virtual bool SendPacketToAllUnreliable(const uint8_t* /*message*/, uint32_t /*size*/) { return true; }
    // Game data (type 0), at most kMaxGameData bytes.
    bool SendToMember(uint32_t member, const uint8_t* payload, uint32_t n);
    bool SendToAll(const uint8_t* payload, uint32_t n);
    bool SendToMemberUnreliable(uint32_t member, const uint8_t* payload, uint32_t n);
    bool SendToAllUnreliable(const uint8_t* payload, uint32_t n);

    // --- receiving ---
    // The handler of received game messages (type 0); (null, null) clears it.
    void SetReceiveCallback(ReceiveCallback callback, void* context) {
        receiveCallback_ = callback;
        receiveContext_ = context;
    }
    void SetSecondCallback(MemberCallback callback, void* context) {
        memberCallback_ = callback;
        memberContext_ = context;
    }
    uint32_t GetMemberOfPlayer(uint32_t player) const { return player; }
    uint32_t GetPlayerOfMember(uint32_t member) const { return member; }
    // Splits a received packet of a member into messages and hands each to OnReceive; false when
    // the packet was malformed (what follows the fault is dropped).
    bool ParseMessages(uint32_t member, const uint8_t* buffer, uint32_t length);
    virtual void OnReceive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length);

    // The session's error stack holds an entry.
    bool HasError() const;
    // The code of the last level-1 failure.
    int32_t lastSoftError() const { return lastSoftError_; }

protected:
    bool Frame(uint16_t type, const uint8_t* payload, uint32_t n, uint8_t* out, uint32_t* size) const;
    void ApplyReadyState(uint64_t id, uint8_t present, uint8_t flag);
    void RemoveFromReadyList(uint64_t id);
    void EmitMember(uint32_t event, uint32_t index, const Gumo::Online::MemberInfo* info) {
        if (memberCallback_ != nullptr) memberCallback_(memberContext_, event, index, info);
    }

    std::unique_ptr<MatchingMessageQueue> queue_;
    ReceiveCallback receiveCallback_ = nullptr;
    void* receiveContext_ = nullptr;
    MemberCallback memberCallback_ = nullptr;
    void* memberContext_ = nullptr;
    uint64_t readyIds_[kMaxMembers] = {};
    uint8_t readyFlags_[kMaxMembers] = {};
    uint8_t readyCount_ = 0;
    uint64_t timedOutIds_[kMaxMembers] = {};
    uint8_t timedOutCount_ = 0;
    int32_t lastSoftError_ = 0;
};

class BaseMatchingInet : public BaseMatching {
public:
    enum MatchMode : uint32_t { kLeagueMatch = 0, kRoomMatch = 1 };
    enum Stake : uint32_t { kNoStake = 0, kPromotionMatch = 1, kDemotionMatch = 2 };

    BaseMatchingInet();
    ~BaseMatchingInet() override;
    // Registers the level-1 handler that keeps the last soft error code.
    void SetErrorStack(NetworkResult* stack) override;
    bool IsOnline() const override { return true; }
    // Whether the online service itself still answers (false once the link to it is down): a
    // connection lost with it is the service's loss, not the other players'.
    virtual bool IsServiceReachable() const { return true; }

    NetworkSyncManager& syncManager() { return sync_; }
    // The league or room search of the online module (false: not started).
    virtual bool SearchLeagueLobby(uint8_t /*allowedRules*/) { return false; }
    void SetMatchMode(uint32_t mode) { matchMode_ = mode; }
    uint32_t GetMatchMode() const { return matchMode_; }
    uint32_t GetLeagueStake() const { return leagueStake_; }
    // See the rules above; the store-platform module saves the network block and uploads the rate
    // after it.
    virtual void ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter);
    virtual void ShowMemberProfile(uint32_t /*member*/) {}
    virtual void KickMember(uint32_t /*slot*/) {}
    // The member's latency in microseconds (0: not measured), and the link level (see the rules).
    uint32_t GetMemberLatency(uint32_t member) const;
    uint32_t GetLinkLevel() const;
    // test seam: the clock of the probes (microseconds, taken modulo 2^32); null: the steady clock.
    void SetLatencyClock(uint32_t (*clock)()) { latencyClock_ = clock; }
    // The own rank outlook with extra losses counted (0 none, 1 promotion, 2 demotion match due).
    uint32_t GetWaitMessageId(uint8_t extraLosses) const;
    // The stake of a match between this member and the member at index (member XOR 1); 0 when
    // either member's information is missing.
    uint32_t GetLeagueMatchStake(uint32_t member) const;
    virtual bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) const = 0;
    virtual bool GetOwnProfile(Gumo::Online::MemberInfo* out) const = 0;
    uint64_t GetMemberId(uint32_t index) const override = 0;
    // The local user's id and the lobby owner's (0 when unknown).
    virtual uint64_t GetOwnUserId() const { return 0; }
    virtual uint64_t GetLobbyOwnerId() const { return 0; }
    // Copies the current room record; false without one.
    virtual bool GetRoomInfo(Gumo::Online::RoomInfo* /*out*/) const { return false; }
    // Asked before the win streak grows.
    virtual bool IsStreakFrozen() const { return false; }
    // The league part of starting the message queue: the mark (when mark is set), the stake and
    // the opponent's rate as it stands at the start (the result is rated from it, not from the
    // opponent's live profile, which that player republishes once its own result is in).
    void BeginLeagueMatch(bool mark);
    // The hub told this player that another member left the lobby while the match ran (cleared
    // when a match starts or reports its result). A lost connection is credited only then: a
    // stall, a time-out or this player's own lost link proves nothing about the other side.
    void NoteMemberDeparted() { memberDeparted_ = true; }
    bool HasMemberDeparted() const { return memberDeparted_; }
    void ApplyLeagueResult();
    void ApplyRoomResult();
    // Writes every member's names and online values into the players' set-up records (an online
    // match's set-up).
    virtual void WriteMemberProfiles() {}
    // The match flow's view of the module: the room flag (a room, or a counted league match,
    // whose members may play again), the members the member table knows (the lobby's members
    // once every change has reached the table).
    virtual bool IsRoomFlagSet() const { return false; }
    virtual bool IsLeagueFlagSet() const { return false; }
    virtual uint32_t GetExpectedMemberCount() const { return GetMemberCount(); }
    // The owner makes the lobby joinable again after a room match.
    virtual void ReopenLobby() {}
    // True once after the lobby came to this player because its owner left.
    virtual bool TakeInheritedOwnership() { return false; }

protected:
    // Once a frame while in a lobby: the probes due to the other members (connected: the members
    // the probes go to).
    void StepLatencyProbes(uint32_t connectedMask);
    // A probe is answered; an answer is a sample of the member.
    void OnLatencyMessage(uint32_t member, const uint8_t* payload, uint16_t length);
    // The member at an index changed (joined, left, moved): its samples are forgotten.
    void ClearLatency(uint32_t member) {
        if (member < kMaxMembers) latency_[member].Clear();
    }
    uint32_t LatencyNow() const;

    NetworkSyncManager sync_{this};
    uint32_t matchMode_ = kLeagueMatch;
    uint32_t leagueStake_ = kNoStake;
    int32_t startOpponentRate_ = -1;  // -1: unknown at the start
    Gumo::Online::LatencyRing latency_[kMaxMembers];
    uint32_t probeFrames_ = 0;
    uint32_t (*latencyClock_)() = nullptr;
    bool memberDeparted_ = false;

private:
    static void KeepSoftError(int32_t code, int32_t level, uint8_t one, void* context);
};

}  // namespace gumo::net
