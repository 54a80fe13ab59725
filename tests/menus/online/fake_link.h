// A stand-in for the online services that the online screens' tests drive: a session that takes a
// few frames to start and stop, a sign-in and a matching module whose answers the test sets, and
// a record of what the screens asked for.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "menus/online/online_link.h"

namespace gumo::menu::testing {

// Requests set flags and frame counters, Tick runs the counters down, and the queries read the
// result, so a screen sees an answer only after enough frames have passed. The counts of what was
// asked go up on every call, even one that changes nothing. Tests reset it by assigning a fresh
// object, so all state needs a default value here and the class must stay assignable.
class FakeOnlineLink : public OnlineMenuLink {
public:
    // --- what the test sets ---
    bool online = true;
    bool active = false;
    bool local = false;
    // One countdown is shared by start, stop, sign-in and profile sync; a later request overwrites
    // what is left of an earlier one.
    int busyFrames = 0;  // the session is busy for this many more frames (counted by Tick)
    // Needs at least 1, because a stop completes only on the tick that takes busyFrames from 1 to
    // 0.
    int stopFrames = 3;  // a stop takes this many frames
    bool signInOk = true;
    bool unregistered = false;
    bool penalty = false;
    bool inLobby = false;
    int searchFrames = 2;      // a league search runs this many frames
    bool searchSucceeds = true;
    uint64_t lobby = 0x110000000000ABCull;
    uint32_t pendingKind = 0;
    bool invitePending = false;
    bool inviteJoinRunning = false;
    bool haveProfile = true;
    Gumo::Online::MemberInfo profile{};
    std::map<uint32_t, Gumo::Online::RankingBoard> boards;
    bool boardsFail = false;

    // --- what the screens did ---
    int offlineRaised = 0, stops = 0, starts = 0, leaves = 0, resets = 0, pops = 0, clears = 0, reports = 0;
    int signIns = 0, syncs = 0, searches = 0, leagueModes = 0, inviteJoins = 0, dropped = 0, friends = 0;
    std::vector<uint32_t> requestedBoards;
    std::vector<uint64_t> userOverlays;  // the players whose profile overlay opened
    int allocations = 0, frees = 0;
    OnlineMenuLink::BoardSet boardSet{};  // of the last allocation
    // Keeps 0xff until the first search stores its mask.
    uint8_t lastMask = 0xff;

    // One frame of the fake services (the tests call it after every frame).
    void Tick() {
        // The stop takes effect on the tick that ends the countdown. With stopFrames 3, a stop
        // asked for in frame N shows as busy in N+1 and N+2, and in N+3 the session is gone
        // together with its lobby.
        if (busyFrames > 0 && --busyFrames == 0 && stopping_) {
            active = false;
            stopping_ = false;
            inLobby = false;
        }
        // A failed search leaves inLobby as it was.
        if (searching_ > 0 && --searching_ == 0) {
            matchingOk_ = searchSucceeds;
            if (searchSucceeds) inLobby = true;
        }
        if (rankingBusy_ > 0) --rankingBusy_;
    }

    bool IsStoreOnline() override { return online; }
    void RaiseOfflineError() override { ++offlineRaised; }
    void OpenFriendsOverlay() override { ++friends; }
    void OpenUserOverlay(uint64_t userId) override { userOverlays.push_back(userId); }

    bool IsSessionActive() override { return active; }
    bool IsSessionLocal() override { return active && local; }
    // A running search counts as busy too, though it has its own counter.
    bool IsSessionBusy() override { return busyFrames > 0 || searching_ > 0; }
    void StartInternetSession() override {
        ++starts;
        // The session is active at once, but stays busy until two ticks have passed.
        active = true;
        busyFrames = 2;
    }
    void StopSession() override {
        ++stops;
        // Without a session the request is still counted, but no countdown starts.
        if (!active) return;
        stopping_ = true;
        busyFrames = stopFrames;
    }
    // Ends the session within the call, with no tick needed, and adds to the same count as
    // StopSession.
    void StopSessionAndWait() override {
        ++stops;
        active = false;
        inLobby = false;
    }
    // Turns false as soon as a stop is requested, while IsSessionActive stays true until the
    // countdown ends.
    bool HasMatching() override { return active && !stopping_; }

    bool HasSignIn() override { return active; }
    bool IsSignInBusy() override { return busyFrames > 0; }
    bool IsSignInSucceeded() override { return signInOk; }
    void StartSignIn() override {
        ++signIns;
        busyFrames = 2;
    }
    void StartProfileSync() override {
        ++syncs;
        busyFrames = 2;
    }
    bool WasPenaltyApplied() override { return penalty; }
    bool IsUnregistered() override { return unregistered; }

    bool IsMatchingBusy() override { return searching_ > 0; }
    bool IsMatchingSucceeded() override { return matchingOk_; }
    void SetLeagueMode() override { ++leagueModes; }
    void SearchLeagueLobby(uint8_t mask) override {
        ++searches;
        lastMask = mask;
        matchingOk_ = false;
        searching_ = searchFrames;
        // Tick acts only on a counter above zero, so a search of 0 frames has to be settled here.
        if (searching_ == 0) {
            matchingOk_ = searchSucceeds;
            inLobby = searchSucceeds;
        }
    }
    bool IsInLobby() override { return inLobby; }
    uint64_t GetLobbyId() override { return inLobby ? lobby : 0; }
    void StopQueueAndLeaveLobby() override {
        ++leaves;
        inLobby = false;
    }
    void ResetLobby() override { ++resets; }
    bool GetOwnProfile(Gumo::Online::MemberInfo* out) override {
        // On failure the caller's struct is left untouched.
        if (!haveProfile || !active) return false;
        *out = profile;
        return true;
    }
    void ReportInterruptedMatch() override { ++reports; }

    void TakePendingError(uint32_t* kind, int32_t* value) override {
        *kind = pendingKind;
        *value = 0;
        // Taking the error consumes it: a second call gives kind 0, which the error screen tests
        // also use as a kind of its own.
        pendingKind = 0;
    }
    void PopError() override { ++pops; }
    void ClearErrors() override { ++clears; }
    bool IsInvitePending() override { return invitePending; }
    bool IsInviteJoinRunning() override { return inviteJoinRunning; }
    void DropInviteFollower() override {
        ++dropped;
        inviteJoinRunning = false;
    }
    // Only counts; invitePending stays set until the test clears it.
    void BeginInviteJoin() override { ++inviteJoins; }

    void AllocateBoards(BoardSet set) override {
        ++allocations;
        boardSet = set;
    }
    void FreeBoards() override { ++frees; }
    bool HasRankingManager() override { return active; }
    void RequestBoard(uint32_t index) override {
        requestedBoards.push_back(index);
        // Each request restarts the wait, so RankingState gives 1 until three ticks after the
        // latest one.
        rankingBusy_ = 3;
    }
    uint32_t RankingState() override { return rankingBusy_ > 0 ? 1 : 0; }
    bool RankingResult() override { return !boardsFail; }
    // The pointer leads into the test's own map and holds until that entry is erased or the map
    // replaced; an index the test did not fill gives null.
    const Gumo::Online::RankingBoard* GetBoard(uint32_t index) override {
        auto it = boards.find(index);
        return it != boards.end() ? &it->second : nullptr;
    }

private:
    bool stopping_ = false;
    int searching_ = 0;
    bool matchingOk_ = false;
    int rankingBusy_ = 0;
};

}  // namespace gumo::menu::testing
