// The invitation follower: a lobby invitation accepted in the store's overlay (or given on the
// command line as "+connect_lobby <id>") takes the player into the invited room.
//
// The store wrapper's invitation handler makes the one follower task (a second invitation while
// one is followed is dropped). The task waits (IsLobbyInvitePending) until the running scene lets
// go (BeginJoin); then it fades the screen, starts the network session when none runs, signs in,
// leaves any lobby the player is in, joins the invited lobby and opens the menus at the room
// waiting room (scene 24), or at the network top menu (17) when the join failed, or at the main
// menu (5) when no session could start. An error on the network error stack at its end leaves
// the network error scene in charge.
//
// States: 0 -> 1 (pending) -> BeginJoin -> 2 -> 4 (fade in) -> 5 -> 7 -> (8 -> 9 ->) 10 -> 11 -> 14
// -> 15 -> 18 -> 19 (fade out) -> 3 -> 17 -> end; 7 -> 16 -> 14 leaves an old lobby first; a
// failure jumps to 18 with the scene chosen so far. 6, 12 and 13 are not used.
//
// There is no store overlay where a friend's invitation would be accepted: an invitation that a
// friend sends through the hub is put to the player first (InviteFollowerHooks::askInvitation,
// the menus' question naming the inviter and the room); only a yes makes the follower, a no drops
// the invitation (the inviter is not told, as with the store's overlay). One invitation at a
// time: another that arrives while one is asked about or followed is dropped. An invitation on
// the command line (no inviting friend) was accepted outside the game and is followed at once.
//
// Rules: main thread only; the task is parentless (it outlives the scene it interrupts) and ends
// itself; what it shows (fades, the connecting icon, the question) and the scene change go
// through InviteFollowerHooks, which the host fills (unset hooks are done at once; without a
// question every invitation is followed).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "src/system/core/task.h"

namespace gumo::net {

class NetworkManager;

// What the player is asked about a friend's invitation.
struct InvitationQuestion {
    uint64_t lobby = 0;
    uint64_t friendId = 0;
    std::string inviter;      // the friend's name as the store knows it ("" when unknown)
    uint32_t roomNumber = 0;  // the number a player types to find the room (the low half of its id)
};

struct InviteFollowerHooks {
    std::function<bool(uint16_t frames)> fadeToNormal;  // true once done
    std::function<bool(uint16_t frames)> fadeToBlack;
    std::function<void()> clearToBlack;
    std::function<void(bool show)> showConnectingIcon;
    std::function<bool()> isConnectingIconHidden;
    std::function<void(int set)> loadSeBanks;
    std::function<void()> stopAllSe;
    std::function<void(uint32_t scene)> requestScene;
    // Puts a friend's invitation to the player; the answer (true: join) is called once, later.
    std::function<void(const InvitationQuestion& question, std::function<void(bool join)> answer)> askInvitation;
    // The session's manager (null: the process-wide one).
    NetworkManager* manager = nullptr;
};

class NetworkInviteCheckerTask final : public gumo::TaskBase {
public:
    static constexpr uint32_t kSceneMainMenu = 5;
    static constexpr uint32_t kSceneNetworkTop = 17;
    static constexpr uint32_t kSceneRoomWaiting = 24;

    NetworkInviteCheckerTask(uint64_t lobby, uint64_t friendId, const InviteFollowerHooks& hooks);
    ~NetworkInviteCheckerTask() override;
    void Update() override;
    // The running scene lets go: only in state 1 (no game is set up any more).
    void BeginJoin();
    uint32_t state() const { return state_; }
    uint32_t nextScene() const { return nextScene_; }
    uint64_t lobby() const { return lobby_; }

private:
    NetworkManager* manager() const;
    void End();

    InviteFollowerHooks hooks_;
    uint32_t state_ = 0;
    uint32_t nextScene_ = kSceneMainMenu;
    uint64_t lobby_;
    uint64_t friendId_;
    uint8_t errorShown_ = 0;
};

// The follower task, or null.
NetworkInviteCheckerTask* GetInviteChecker();
// An invitation waits for the running scene to let go.
bool IsLobbyInvitePending();
// A friend's invitation is being put to the player.
bool IsInvitationAsked();
// Installs the store wrapper's invitation handler, which makes the follower with these hooks.
void InstallInvitationFollower(InviteFollowerHooks hooks);
// The lobby of an internet session is left (its queue stopped first): true when done or when
// there is none; false while the session is busy (call again).
bool LeaveLobbyIfJoined(NetworkManager* manager = nullptr);

}  // namespace gumo::net
