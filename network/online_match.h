// The online steps of an online match: what the match sequence asks of the online layer (the
// round seed, the rule exchange, the barriers, the connection time-out, the end-menu checks, the
// end of a league match), the match's net play, and the link through which net play reaches the
// network manager and its matching module.
//
// Two transports carry the steps. Until the first round's seeds have been exchanged, the
// matching module's lock-step message queue: the seed in the u32 at byte 4 of each member's
// entry, the rule parts with the tag 17 in byte 0 and the exchange counter in byte 1, and the
// barrier ids 16 (seeds), 18 (rules arrived), 19 (before a round), 24, 25 and 26 in byte 0. Then
// net play takes over (the queue is suspended): seeds from the lobby owner, rule parts and
// barriers as its packets.
//
// Rules:
// - Offline (no session, or a replay played back) every step succeeds at once and the round seed
//   goes straight to the match manager.
// - Every person takes the seed of the person with the highest index in the first round; from the
//   second round on only the lobby owner's seed counts.
// - A step that stays open is ended by the sequence's connection time-out (600 frames), which
//   declares the connection lost once and then every 600 frames while it stays open.
// - End menu of online rooms and of a counted league match: every member announces its choice on
//   the lobby's ready list; "play again" ("play on" in the league) waits for the others' choices.
//   A member of the match who left the lobby, or chose otherwise, turns it into "back to the room"
//   (in the league into leaving the lobby for the network menu) at once; a player who has not
//   chosen is told the moment a member leaves, and in the league play on and the rematch are no
//   longer offered. Table and lobby disagreeing on the members for 3600 frames ends the match as
//   a lost connection. The match's message dialog tells the player meanwhile
//   (src/game/online/end_menu_notice.h). A menu whose time to choose runs out leaves the lobby:
//   it announces that first, so that everybody is told that the time ran out, not that a player
//   left.
// - A counted league match's "play on" both players chose is a rematch: the finish stops the
//   lobby's queue and starts a new one, and the match scene starts again once every member's new
//   queue has met (the league counts the rematch as a new match). Should the other player be gone
//   by then the stay ends at once as a lost connection (error -11 tells the player); should it
//   leave while the new queue waits for it, or not start within 3600 frames, likewise. Nobody is
//   credited.
// - An online match without net play (the local mode) keeps its players in step through the
//   queue: the match manager's step permissions read the entries through this object.
// - The in-match menus and displays reach the session through the match's menu link
//   (src/game/view/menu_link.h): this object installs its link when its online match is created
//   and removes it when it goes (a link of a later match scene stays). The link has no logic of its
//   own: a room's continue choice is the one announcement the end menu's check makes (the ready
//   list), the pause and handicap packets are net play's, the mode word and the league stake are
//   the matching module's.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/main/services.h"
#include "src/game/online/end_menu_notice.h"
#include "src/game/match/manager.h"
#include "src/game/match/net_play.h"
#include "src/game/view/menu_link.h"
#include "src/system/input/game_input.h"

namespace gumo::net {

class NetworkManager;
class BaseMatching;
class BaseMatchingInet;

class OnlineMatch final : public Gumo::Main::IOnlineSteps, public Gumo::NetLink, public Gumo::IQueueStepLink {
public:
    static constexpr uint8_t kRuleTag = 17;

    // Steps over a session's manager (null: the process-wide one).
    explicit OnlineMatch(NetworkManager* manager = nullptr);
    ~OnlineMatch() override;

    Gumo::NetPlay* GetNetPlay() const { return netPlay_.get(); }
    // Keeps the match in step through the message queue alone, as a match without net play does
    // (the wireless way), in internet mode too: set before the match is created. Instruments use
    // it to play such matches between instances that meet through a hub.
    void SetQueueOnly(bool on) { queueOnly_ = on; }
    // Several matches in one process (tests): this one's queue becomes the persons' input queue.
    void MakeCurrent();
    // The end menu's check of the chosen item (CheckEndMenuItem without the match).
    bool CheckEndMenu(uint32_t* item);
    // FinishOnlineMatch without the match: the match's decision and stay-in-lobby flag; the
    // follow-up scene is written when it changes (else left as it is).
    static constexpr uint32_t kKeepFollowUpScene = 0xFFFFFFFFu;
    bool FinishMatch(uint32_t decision, bool stayInLobby, uint32_t* followUpScene);

    // --- IOnlineSteps ---
    bool IsActive() const override;
    bool IsStoreOffline() const override;
    void RaiseOfflineError() override;
    bool IsLocalMode() const override;
    bool IsInternetRoom() const override;
    bool HasNetPlay() const override { return netPlay_ != nullptr; }
    bool IsLobbyOwner() const override;
    bool IsLeagueFlagSet() const override;
    uint8_t GetReplayOnlineKind() const override;
    uint32_t GetLeagueStake() const override;
    bool IsQueueStarted() const override;
    bool IsQueueReady() const override;
    void ClearLocalEntry() override;
    bool DistributeSeed(uint16_t seed) override;
    bool SyncSeeds() override;
    bool ExchangeRuleSettings(uint32_t* counter) override;
    bool WaitRulesArrived() override;
    bool WaitSync(uint8_t id) override;
    void TickConnectionTimeout(int32_t* timeout) override;
    void ResetChannels() override;
    void ReportMatchResult() override;
    bool FinishOnlineMatch(Gumo::Main::Base& match) override;
    void StopNetwork() override;
    bool LeaveLobbyIfJoined() override;
    bool CheckEndMenuItem(Gumo::Main::Base& match, uint32_t* item) override;
    bool WatchOpenEndMenu() override;
    bool PollRoomRequests(int32_t* requester) override;
    void SetLocalPauseRequest() override;
    void SetLocalRetireRequest() override;
    int32_t NetPlayPauseRequester(Gumo::Main::Base& match) override;
    bool CanRetire() const override;
    bool IsRetireVotePending() const override;
    void OnMatchCreated(Gumo::Manager* manager) override;
    void Execute() override;

    // --- Gumo::IQueueStepLink (installed in the match without net play) ---
    bool IsOnline() const override { return Online(); }
    uint8_t* GetLocalEntry() override;
    const uint8_t* GetMemberEntry(uint32_t member) override;

    // --- Gumo::NetLink ---
    uint32_t GetMemberCount() const override;
    uint32_t GetMemberMask() const override;
    uint32_t GetOwnIndex() const override;
    uint32_t GetOwnerIndex() const override;
    bool SendToMember(uint32_t member, const uint8_t* data, uint32_t n) override;
    bool SendToAll(const uint8_t* data, uint32_t n) override;
    bool SendUnreliableToMember(uint32_t member, const uint8_t* data, uint32_t n) override;
    void SetReceiveHandler(Handler handler, void* context) override;
    void SuspendQueue() override;
    void ResumeQueue() override;
    bool IsQueueSuspended() const override;
    void HandleConnectionLost() override;

private:
    NetworkManager* manager() const;
    BaseMatching* matching() const;
    BaseMatchingInet* inet() const;
    bool Online() const;  // a session runs and no replay is played back
    // Puts the end-menu choice (play again or back to the room) on the room's ready list, once.
    void AnnounceChoice(uint32_t item);
    // The end menu's member check runs here: a room, or a counted league match's lobby (league).
    bool IsEndMenuChecked(bool* league) const;
    // The lobby as the end menu's check sees it.
    Gumo::Online::EndMenuNotice::Room EndMenuRoom(bool league) const;
    // Installs the menu link of this match (and takes it back from the menus when this goes).
    void InstallMenuLink();
    // Once a frame: a queue whose handshake waits too long for the other members.
    void WatchQueueStart();
    // The end of a room match on the way back to the room: false until the match's queue stopped.
    bool FinishRoomMatch(uint32_t decision);

    // The message queue as the persons' wireless input reads it.
    class InputQueue final : public Gumo::Input::MatchingQueue {
    public:
        explicit InputQueue(OnlineMatch* owner) : owner_(owner) {}
        uint32_t CurrentEntryFrame() const override;
        bool IsExchangeActive() const override;
        bool IsReady(int slot) const override;
        uint8_t* GetLocalEntry(uint32_t frame) override;
        uint8_t* GetMemberEntry(int member, uint32_t frame) override;

    private:
        OnlineMatch* owner_;
    };

    // The link of the in-match menus: every answer is this object's, its net play's or the
    // matching module's.
    class MenuLink final : public Gumo::MatchMenuLink {
    public:
        explicit MenuLink(OnlineMatch* owner) : owner_(owner) {}
        bool IsActive() const override { return owner_->IsActive(); }
        bool IsLocalMode() const override { return owner_->IsLocalMode(); }
        bool IsInternetMode() const override;
        bool IsQueueReady() const override { return owner_->IsQueueReady(); }
        bool IsLobbyOwner() const override { return owner_->IsLobbyOwner(); }
        bool IsInLobby() const override;
        void LeaveLobby() override;
        uint32_t GetMatchModeWord() const override;
        uint32_t GetLeagueStake() const override;
        void SendContinueChoice(bool continuing) override;
        uint8_t* GetLocalEntry() override { return owner_->GetLocalEntry(); }
        const uint8_t* GetMemberEntry(uint32_t player) const override;
        bool HasNetPlay() const override { return owner_->netPlay_ != nullptr; }
        bool IsLocallyControlled(uint32_t player) const override;
        bool SendPauseRequest(uint32_t sender, uint32_t requesterPlusOne, uint32_t frame) override;
        uint32_t TakeAgreedPauseRequester() override;
        bool SendPauseState(uint32_t requester, uint8_t value, bool decided, uint32_t frame) override;
        bool TakePauseState(uint32_t* value, uint8_t* decided, uint8_t* ownerFlag) override;
        void ClearPauseRing() override;
        bool SendHandicapChoice(uint32_t player, uint32_t record, uint32_t frame) override;
        bool SendHandicapDecision(uint32_t player, uint8_t phase) override;
        bool TakeHandicapChoice(uint32_t player, uint32_t* record) override;
        uint8_t GetHandicapPhase(uint32_t player) const override;
        void ClearHandicapRings() override;

    private:
        Gumo::NetPlay* net() const { return owner_->netPlay_.get(); }
        OnlineMatch* owner_;
    };

    NetworkManager* manager_;
    MenuLink menuLink_{this};
    InputQueue inputQueue_{this};
    Gumo::Manager* match_ = nullptr;
    std::unique_ptr<Gumo::NetPlay> netPlay_;
    Gumo::Online::EndMenuNotice endMenuNotice_;
    bool queueOnly_ = false;
    bool queueInstalled_ = false;
    uint8_t leagueFinishStarted_ = 0;
    uint32_t handshakeWait_ = 0;  // frames the queue has waited in its handshake
    uint32_t announcedChoice_ = 0;  // the end-menu item on the room's ready list (0: none)
    bool timeRanOut_ = false;       // the end menu's time to choose ran out: its menu left the lobby
    // The lobby the open end menu watches (its countdown may leave it while a notice runs).
    enum WatchedLobby : uint8_t { kWatchedNone, kWatchedRoom, kWatchedLeague } watchedLobby_ = kWatchedNone;
};

// The factory of the match scenes' online steps (Gumo::Main::SetOnlineStepsFactory): an
// OnlineMatch while the process-wide network manager runs, else null.
std::unique_ptr<Gumo::Main::IOnlineSteps> CreateOnlineMatch();

// The link level of the process-wide session's matching module (0 without one): what the match's
// connection pictogram shows.
uint32_t GetSessionLinkLevel();

}  // namespace gumo::net
