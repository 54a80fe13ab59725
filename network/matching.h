// The matching module's faces: BaseMatching (the lobby and its members, messages, the lock-step
// message queue) and BaseMatchingInet (the online matching: member information, the coming
// match's mode, and what a finished online match does to the player's league standing).
//
// This header carries what the network manager and the league rules need of the module: its
// queue-ready test, member indexes and count, lobby leaving, the receive callback, the member
// information and the league result reporting. The store-platform module (lobbies, peer-to-peer
// messages, the message queue) implements the rest on top of it.
//
// League rules (the record and the formulas live in src/game/online/league_rules.h):
// - When the message queue starts for a league match, the player's league mark (flags bit 0) is
//   set when the match is saved, and the match's stake (nothing, promotion or demotion match) is
//   taken from the two members' published information.
// - ReportMatchResult clears the mark of a league match (and, for a match that ended by a lost
//   connection, lowers the abandon counter by one: only while the mark was still set, so a match
//   reported twice counts once), then, for a counted match, counts it and applies the result.
// - A member information received from another player is brought into its ranges before use; a
//   missing opponent is rated as the player's own rating.
// - Main thread only.
#pragma once
#include <cstdint>

#include "network/network_object.h"
#include "src/game/online/league_rules.h"

namespace gumo::net {

class BaseMatching : public NetworkObject {
public:
    using ReceiveCallback = void (*)(void* context, uint32_t member, const uint8_t* payload, uint16_t length);

    // After the frame's task passes (NetworkManager::PostUpdate).
    virtual void OnPostUpdate() {}
    // True when the message queue is not started, or is not held waiting for a peer.
    virtual bool IsQueueReady() const { return true; }
    // Local matching (no connection) answers true.
    virtual bool IsLocal() const { return false; }
    // The online matching (BaseMatchingInet) answers true.
    virtual bool IsOnline() const { return false; }
    // Index of the local member in the lobby's member table.
    virtual uint32_t GetOwnIndex() const = 0;
    virtual uint32_t GetMemberCount() const = 0;
    virtual void LeaveLobby(uint8_t flag) = 0;
    // The handler of received game messages (type 0); (null, null) clears it.
    void SetReceiveCallback(ReceiveCallback callback, void* context) {
        receiveCallback_ = callback;
        receiveContext_ = context;
    }
    // The code of the last level-1 failure.
    int32_t lastSoftError() const { return lastSoftError_; }

protected:
    ReceiveCallback receiveCallback_ = nullptr;
    void* receiveContext_ = nullptr;
    int32_t lastSoftError_ = 0;
};

class BaseMatchingInet : public BaseMatching {
public:
    enum MatchMode : uint32_t { kLeagueMatch = 0, kRoomMatch = 1 };
    enum Stake : uint32_t { kNoStake = 0, kPromotionMatch = 1, kDemotionMatch = 2 };

    ~BaseMatchingInet() override;
    // Registers the level-1 handler that keeps the last soft error code.
    void SetErrorStack(NetworkResult* stack) override;
    bool IsOnline() const override { return true; }

    void SetMatchMode(uint32_t mode) { matchMode_ = mode; }
    uint32_t GetMatchMode() const { return matchMode_; }
    uint32_t GetLeagueStake() const { return leagueStake_; }
    // See the rules above; the store-platform module saves the network block and uploads the rate
    // after it.
    virtual void ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter);
    virtual void ShowMemberProfile(uint32_t /*member*/) {}
    virtual void KickMember(uint32_t /*slot*/) {}
    // The member's latency in microseconds (0: not measured).
    virtual uint32_t GetMemberLatency(uint32_t /*member*/) const { return 0; }
    // The own rank outlook with extra losses counted (0 none, 1 promotion, 2 demotion match due).
    uint32_t GetWaitMessageId(uint8_t extraLosses) const;
    // The stake of a match between this member and the member at index (member XOR 1); 0 when
    // either member's information is missing.
    uint32_t GetLeagueMatchStake(uint32_t member) const;
    virtual bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) const = 0;
    virtual bool GetOwnProfile(Gumo::Online::MemberInfo* out) const = 0;
    virtual uint64_t GetMemberId(uint32_t index) const = 0;
    // Asked before the win streak grows.
    virtual bool IsStreakFrozen() const { return false; }
    // The league part of starting the message queue: the mark (when saved) and the stake.
    void BeginLeagueMatch(bool save);
    void ApplyLeagueResult();
    void ApplyRoomResult();

protected:
    uint32_t matchMode_ = kLeagueMatch;
    uint32_t leagueStake_ = kNoStake;

private:
    static void KeepSoftError(int32_t code, int32_t level, uint8_t one, void* context);
};

}  // namespace gumo::net
