// What the online menu screens ask of the online services: the network session, its sign-in,
// matching and ranking modules, the error stack and the store's online state.
//
// Rules:
// - The menus sit beside the online services, not above them, so the screens reach them through
//   this one interface; the host binds the real services (SetOnlineMenuLink) and tests bind a fake.
// - Every request is started and then polled per frame (busy, then succeeded); nothing blocks.
// - Without a bound link the screens see no session and an offline store: every road ends on the
//   error screen or goes back.
// - Data that comes from other machines (ranking rows, member records) is handed on as read; the
//   screens check ids, counts and lengths before they index anything with them.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/game/online/league_rules.h"
#include "src/game/online/online_records.h"

namespace gumo::menu {

class OnlineMenuLink {
public:
    virtual ~OnlineMenuLink() = default;

    // --- the store ---
    virtual bool IsStoreOnline() = 0;
    // Pushes the offline error (-1 at level 4), which brings up the network error scene.
    virtual void RaiseOfflineError() = 0;
    virtual bool IsLeaderboardBusy() { return false; }
    // The store's overlays (friends list, a user's profile); nothing on a platform without them.
    virtual void OpenFriendsOverlay() {}
    virtual void OpenUserOverlay(uint64_t /*userId*/) {}

    // --- the session ---
    virtual bool IsSessionActive() = 0;
    virtual bool IsSessionLocal() = 0;
    // Starting, stopping, or a module has a request running.
    virtual bool IsSessionBusy() = 0;
    virtual void StartInternetSession() = 0;
    virtual void StopSession() = 0;
    // Stop, then step the session until it is idle (bounded).
    virtual void StopSessionAndWait() = 0;
    virtual bool HasMatching() = 0;

    // --- sign-in ---
    virtual bool HasSignIn() = 0;
    virtual bool IsSignInBusy() = 0;
    virtual bool IsSignInSucceeded() = 0;
    virtual void StartSignIn() = 0;
    virtual void StartProfileSync() = 0;
    // The last sign-in applied the penalty of an unfinished league match.
    virtual bool WasPenaltyApplied() = 0;
    // A data store exists and says the player has no league entry yet.
    virtual bool IsUnregistered() = 0;

    // --- matching ---
    virtual bool IsMatchingBusy() = 0;
    virtual bool IsMatchingSucceeded() = 0;
    virtual void SetLeagueMode() = 0;
    virtual void SearchLeagueLobby(uint8_t allowedRules) = 0;
    virtual bool IsInLobby() = 0;
    virtual uint64_t GetLobbyId() { return 0; }
    virtual bool IsLobbyOwner() { return false; }
    virtual void StopQueueAndLeaveLobby() = 0;
    virtual void ResetLobby() = 0;
    virtual bool GetOwnProfile(Gumo::Online::MemberInfo* out) = 0;
    // An interrupted league match is closed without a result.
    virtual void ReportInterruptedMatch() = 0;

    // --- errors and invitations ---
    // The kind (0..12) the error stack left for the error scene, and its value; both reset to 0.
    virtual void TakePendingError(uint32_t* kind, int32_t* value) = 0;
    // Pops the entry the error scene showed.
    virtual void PopError() = 0;
    // Pops every entry.
    virtual void ClearErrors() = 0;
    virtual bool IsInvitePending() { return false; }
    // The invitation follower exists and has begun its join (state 2 or later).
    virtual bool IsInviteJoinRunning() { return false; }
    virtual void DropInviteFollower() {}
    virtual void BeginInviteJoin() {}

    // --- ranking boards ---
    // The league entry reads four boards (national and hometown, top and around the player); the
    // room list sets up the full set of 64.
    enum BoardSet : uint32_t { kFourBoards = 1, kSixtyFourBoards = 2 };
    virtual void AllocateBoards(BoardSet /*set*/) {}
    virtual void FreeBoards() {}
    virtual bool HasRankingManager() { return false; }
    virtual void RequestBoard(uint32_t /*index*/) {}
    // 0 idle.
    virtual uint32_t RankingState() { return 0; }
    virtual bool RankingResult() { return false; }
    virtual const Gumo::Online::RankingBoard* GetBoard(uint32_t /*index*/) { return nullptr; }
};

// The bound link (null: none).
void SetOnlineMenuLink(OnlineMenuLink* link);
OnlineMenuLink* GetOnlineMenuLink();

}  // namespace gumo::menu
