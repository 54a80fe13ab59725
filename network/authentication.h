// The sign-in module (the first module of an internet session) and the matching module of local
// mode.
//
// AuthenticationInet_Win: StartSignIn checks whether the player has a league entry on the
// leaderboards; StartProfileSync then applies the penalty of a league match left unfinished in an
// earlier session (or, without an entry, starts a fresh league record with the hometown kept and
// uploads it), fetches the national and hometown ranking positions into the network save block
// (752 and 1504) and saves it, and joins an invited lobby when one is pending.
//   StartSignIn -> 1 -> 2 -> 0
//   StartProfileSync -> 4 (registered) (-> 7) or 5 (not) -> 6 -> 8 -> 9 (-> 10) -> 0
// The penalty lowers the rating in the save: it is uploaded at once (state 7), so that the hub's
// boards move with the save and not only with the player's next result.
//   SetInvitedLobby -> 9 -> 10 -> 0 (the join's outcome is the request's)
// Waiting states never time out here: the screens' timers and the error stack cover a lost
// connection.
//
// MatchingLocal_Win: the matching module of local mode, a matching without a connection (no
// lobby; sends succeed without sending; the message queue of BaseMatching).
//
// Main thread only.
#pragma once
#include <cstdint>

#include "network/matching.h"
#include "network/network_object.h"

namespace gumo::net {

class AuthenticationInet_Win final : public NetworkObject {
public:
    enum RequestState : uint32_t {
        kIdle = 0,
        kCheck = 1,
        kCheckDone = 2,
        kRegistered = 4,
        kNewProfile = 5,
        kPositions = 6,
        kPenaltyUpload = 7,
        kSaving = 8,
        kJoinPending = 9,
        kJoining = 10,
    };

    bool IsBusy() const override { return requestState_ != kIdle; }
    bool IsSucceeded() const override { return succeeded_ != 0; }
    void Start() override {}
    void Terminate() override {}
    void Update() override;

    void StartSignIn();
    void StartProfileSync();
    bool IsSignedIn() const { return true; }
    void InviteHook() {}
    bool BeginInviteCheck() { return true; }
    bool IsInviteReady() const { return true; }
    // The packed local date and time.
    void GetCurrentDate(uint32_t* word) const;
    void SetInvitedLobby(uint64_t lobby);

    bool penaltyApplied() const { return penaltyApplied_ != 0; }
    uint32_t requestState() const { return requestState_; }
    uint64_t invitedLobby() const { return invitedLobby_; }

private:
    uint32_t hometown_ = 0;
    uint64_t invitedLobby_ = 0;
    uint32_t requestState_ = kIdle;
    uint8_t succeeded_ = 0;
    uint8_t penaltyApplied_ = 0;
};

class MatchingLocal_Win final : public BaseMatching {
public:
    bool IsBusy() const override { return false; }
    bool IsSucceeded() const override { return true; }
    void Start() override {}
    void Terminate() override {}
    void Update() override;
    bool IsLocal() const override { return true; }
    uint32_t GetOwnIndex() const override { return 0; }
    uint32_t GetMemberCount() const override { return 0; }
    void LeaveLobby(uint8_t) override {}
};

}  // namespace gumo::net
