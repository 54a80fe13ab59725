#include "network/online_match.h"

#include <cstring>

#include "network/invite_checker.h"
#include "network/matching.h"
#include "network/message_queue.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/steam_wrapper.h"
#include "src/game/main/base.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/replay/save_flow.h"
#include "src/game/rules/player/pad_input.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/save/save_file.h"

namespace gumo::net {

using Gumo::Main::Base;

namespace {
constexpr uint8_t kBarrierSeeds = 16;
constexpr uint8_t kBarrierRules = 18;
constexpr uint32_t kItemContinue = Gumo::Main::kItemContinue;
constexpr uint32_t kItemRoomRematch = Gumo::Main::kItemRoomRematch;
// The sets a fresh match manager plays to, which a league match keeps.
constexpr uint16_t kLeagueSetsToWin = 1;
}  // namespace

OnlineMatch::OnlineMatch(NetworkManager* manager) : manager_(manager) {}

OnlineMatch::~OnlineMatch() {
    if (&Gumo::GetMatchMenuLink() == &menuLink_) Gumo::SetMatchMenuLink(nullptr);
    // The match may outlive this object: it forgets the queue (a manager already gone is no
    // longer the current one).
    if (match_ != nullptr && Gumo::GetManager() == match_) match_->SetQueueStepLink(nullptr);
    if (Gumo::Input::GetWirelessQueue() == &inputQueue_) Gumo::Input::SetWirelessQueue(nullptr);
    netPlay_.reset();
}

NetworkManager* OnlineMatch::manager() const { return manager_ != nullptr ? manager_ : GetNetworkManager(); }

BaseMatching* OnlineMatch::matching() const {
    NetworkManager* m = manager();
    return m != nullptr ? m->GetMatching() : nullptr;
}

BaseMatchingInet* OnlineMatch::inet() const {
    NetworkManager* m = manager();
    return m != nullptr ? m->GetMatchingInet() : nullptr;
}

bool OnlineMatch::IsActive() const {
    NetworkManager* m = manager();
    return m != nullptr && m->IsActive();
}

bool OnlineMatch::Online() const { return IsActive() && Gumo::GetGameSetting()->playKind != Gumo::kPlayReplay; }

bool OnlineMatch::IsStoreOffline() const {
    SteamWrapper* w = GetSteamWrapper();
    return w != nullptr && !w->IsOnline();
}

void OnlineMatch::RaiseOfflineError() {
    if (SteamWrapper* w = GetSteamWrapper()) w->RaiseOfflineError();
}

bool OnlineMatch::IsLocalMode() const {
    NetworkManager* m = manager();
    return m != nullptr && m->IsLocalMode();
}

bool OnlineMatch::IsInternetRoom() const {
    NetworkManager* m = manager();
    return m != nullptr && m->IsInternetMode() && inet() != nullptr && inet()->IsRoomFlagSet();
}

bool OnlineMatch::IsLobbyOwner() const { return matching() == nullptr || matching()->IsLobbyOwner(); }
bool OnlineMatch::IsLeagueFlagSet() const { return inet() != nullptr && inet()->IsLeagueFlagSet(); }

uint8_t OnlineMatch::GetReplayOnlineKind() const {
    NetworkManager* m = manager();
    if (m == nullptr || !m->IsInternetMode()) return 0;
    const BaseMatchingInet* match = inet();
    return match != nullptr && match->GetMatchMode() == BaseMatchingInet::kLeagueMatch ? 1 : 2;
}

uint32_t OnlineMatch::GetLeagueStake() const {
    NetworkManager* m = manager();
    const BaseMatchingInet* match = m != nullptr && m->IsInternetMode() ? inet() : nullptr;
    return match != nullptr ? match->GetLeagueStake() : 0;
}

bool OnlineMatch::IsQueueStarted() const { return matching() == nullptr || matching()->IsQueueStarted(); }
bool OnlineMatch::IsQueueReady() const { return matching() == nullptr || matching()->IsQueueReady(); }

uint32_t OnlineMatch::InputQueue::CurrentEntryFrame() const {
    BaseMatching* m = owner_->matching();
    return m != nullptr ? m->GetLocalFrame() : 0;
}

bool OnlineMatch::InputQueue::IsExchangeActive() const {
    BaseMatching* m = owner_->matching();
    return m != nullptr && m->IsQueueStarted() && !m->IsQueueSuspended();
}

bool OnlineMatch::InputQueue::IsReady(int) const {
    BaseMatching* m = owner_->matching();
    return m != nullptr && m->IsQueueStarted() && m->IsQueueReady();
}

uint8_t* OnlineMatch::InputQueue::GetLocalEntry(uint32_t frame) {
    BaseMatching* m = owner_->matching();
    return m != nullptr && frame == m->GetLocalFrame() ? m->GetLocalEntry() : nullptr;
}

uint8_t* OnlineMatch::InputQueue::GetMemberEntry(int member, uint32_t frame) {
    BaseMatching* m = owner_->matching();
    return m != nullptr && member >= 0 ? m->GetMemberEntryAt(static_cast<uint32_t>(member), frame) : nullptr;
}

uint8_t* OnlineMatch::GetLocalEntry() {
    BaseMatching* m = matching();
    return m != nullptr ? m->GetLocalEntry() : nullptr;
}

const uint8_t* OnlineMatch::GetMemberEntry(uint32_t member) {
    BaseMatching* m = matching();
    return m != nullptr ? m->GetMemberEntry(member) : nullptr;
}

void OnlineMatch::ClearLocalEntry() {
    if (BaseMatching* m = matching()) m->ClearLocalEntry();
}

void OnlineMatch::InstallMenuLink() {
    Gumo::SetMatchMenuLink(&menuLink_);
    log::Info("online match: the menu link is installed (%s, %s match)", IsLocalMode() ? "local" : "internet",
              menuLink_.GetMatchModeWord() == BaseMatchingInet::kRoomMatch ? "room" : "league");
}

void OnlineMatch::OnMatchCreated(Gumo::Manager* match) {
    match_ = match;
    NetworkManager* m = manager();
    if (!Online() || m == nullptr) return;
    InstallMenuLink();
    // A league match plays one set, whatever this player's own rule settings ask (the opponent's
    // may ask otherwise). The game mode took the sets from the settings before the lobby's match
    // mode could be read here; room matches, met through the same waiting rooms, keep them.
    const BaseMatchingInet* in = inet();
    if (match != nullptr && Gumo::GetGameSetting()->playKind == Gumo::kPlayLeague && in != nullptr &&
        in->GetMatchMode() == BaseMatchingInet::kLeagueMatch)
        match->SetSetsToWin(kLeagueSetsToWin);
    if (netPlay_ != nullptr) return;
    if (!m->IsInternetMode() || queueOnly_) {
        // No net play: the players keep in step through the lobby's message queue.
        if (match != nullptr) match->SetQueueStepLink(this);
        Gumo::Input::SetWirelessQueue(&inputQueue_);
        queueInstalled_ = true;
        return;
    }
    // Mode 0: a room match of up to four players; 1: a league match.
    const uint32_t mode = Gumo::GetGameSetting()->playKind == Gumo::kPlayLeague ? 1 : 0;
    netPlay_ = std::make_unique<Gumo::NetPlay>(mode, this, match);
}

void OnlineMatch::MakeCurrent() {
    if (queueInstalled_) Gumo::Input::SetWirelessQueue(&inputQueue_);
    if (Online() && match_ != nullptr) Gumo::SetMatchMenuLink(&menuLink_);
}

void OnlineMatch::Execute() {
    if (netPlay_ != nullptr) netPlay_->Execute();
    WatchQueueStart();
}

void OnlineMatch::WatchQueueStart() {
    // A league rematch starts a new queue in the lobby; its handshake waits for the other
    // player's new queue (the match waits in its seed state meanwhile). A player who neither plays
    // on nor leaves must not hold this one for ever: after the end menu's wait the stay ends as a
    // lost connection (the new match has not started, so nobody is credited). Any other match
    // scene finds its queue started already; one whose handshake never ends is treated alike.
    BaseMatching* m = matching();
    const MatchingMessageQueue* q = m != nullptr ? m->queue() : nullptr;
    if (!Online() || q == nullptr ||
        (q->state() != MatchingMessageQueue::kInitialise && q->state() != MatchingMessageQueue::kHandshake)) {
        handshakeWait_ = 0;
        return;
    }
    if (++handshakeWait_ < Gumo::Online::EndMenuNotice::kMissingFrames) return;
    handshakeWait_ = 0;
    log::Warn("online match: the other members' queues did not start in time");
    HandleConnectionLost();
}

// ---------------------------------------------------------------------------------------------
// Seeds, rules and barriers

bool OnlineMatch::DistributeSeed(uint16_t seed) {
    if (!Online()) {
        if (match_ != nullptr) match_->SetSeed(seed);
        return true;
    }
    if (netPlay_ != nullptr && netPlay_->HasTakenOver()) return netPlay_->SendSeed(seed);
    BaseMatching* m = matching();
    uint8_t* e = m != nullptr ? m->GetLocalEntry() : nullptr;
    if (e == nullptr) return false;
    m->ClearLocalEntry();
    bytes::PutLe32(e + 4, seed);
    e[1] = 0;
    return true;
}

bool OnlineMatch::SyncSeeds() {
    if (!Online()) return true;
    if (netPlay_ != nullptr) {
        netPlay_->ResetRings();
        if (netPlay_->HasTakenOver()) return netPlay_->RunBarrier();
    }
    BaseMatching* m = matching();
    if (m == nullptr || !m->IsQueueReady() || !m->Barrier(kBarrierSeeds)) return false;
    // Every person's seed in index order: all end with the seed of the highest person.
    for (uint32_t n = 0; n < Gumo::GetPlayerCount() && n < 4; ++n) {
        if (Gumo::GetPlayerSetting(n)->IsCpu()) continue;
        const uint8_t* e = m->GetMemberEntry(n);
        if (e != nullptr && match_ != nullptr) match_->SetSeed(bytes::Le32(e + 4));
    }
    m->ClearLocalEntry();
    if (netPlay_ != nullptr) netPlay_->TakeOverFromLobby();
    return true;
}

bool OnlineMatch::ExchangeRuleSettings(uint32_t* counter) {
    if (!Online()) return true;
    if (netPlay_ != nullptr) return netPlay_->SendRuleSettings(counter);
    BaseMatching* m = matching();
    Gumo::IGameMode* mode = match_ != nullptr ? match_->GetGameMode() : nullptr;
    uint8_t* local = m != nullptr ? m->GetLocalEntry() : nullptr;
    if (local == nullptr || mode == nullptr) return false;
    if (m->IsLobbyOwner()) {
        local[0] = kRuleTag;
        local[1] = static_cast<uint8_t>(*counter);
        const bool last = mode->ExportSettings(local);
        if (Gumo::GetPlayerCount() >= 2) {
            for (uint32_t n = 0; n < Gumo::GetPlayerCount() && n < 4; ++n) {
                if (n == m->GetOwnIndex() || Gumo::GetPlayerSetting(n)->IsCpu()) continue;
                const uint8_t* e = m->GetMemberEntry(n);
                if (e == nullptr || e[1] != static_cast<uint8_t>(*counter + 1)) return false;
            }
        }
        if (last) return true;
        ++*counter;
        return false;
    }
    const uint8_t* owner = m->GetMemberEntry(m->GetOwnerIndex());
    if (owner == nullptr || owner[0] != kRuleTag) return false;
    const bool result = mode->ImportSettings(owner);
    local[1] = static_cast<uint8_t>(owner[1] + 1);
    return result;
}

bool OnlineMatch::WaitRulesArrived() {
    if (!Online()) return true;
    if (netPlay_ != nullptr) return netPlay_->RunBarrier();
    BaseMatching* m = matching();
    if (m == nullptr || !m->IsQueueReady() || !m->Barrier(kBarrierRules)) return false;
    m->ClearLocalEntry();
    return true;
}

bool OnlineMatch::WaitSync(uint8_t id) {
    if (!Online()) return true;
    if (netPlay_ != nullptr) return netPlay_->RunBarrier();
    BaseMatching* m = matching();
    return m != nullptr && m->IsQueueReady() && m->Barrier(id);
}

void OnlineMatch::TickConnectionTimeout(int32_t* timeout) {
    if (!IsActive()) return;
    // Counted in the slower side's frames: a member that runs slower than this one (heard to
    // advance its own frames) is waited for, a silent one is not.
    if (netPlay_ != nullptr && !netPlay_->WaitFrameCounts()) return;
    if (--*timeout >= 0) return;
    log::Warn("online match: a step stayed open for %d frames", Base::kConnectionTimeout);
    *timeout = Base::kConnectionTimeout;
    HandleConnectionLost();
}

void OnlineMatch::ResetChannels() {
    if (netPlay_ != nullptr) netPlay_->ResetChannels();
}

void OnlineMatch::ReportMatchResult() {
    if (NetworkManager* m = manager()) m->ReportMatchResult(1, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The end of a match

bool OnlineMatch::FinishOnlineMatch(Base& match) {
    uint32_t followUp = kKeepFollowUpScene;
    if (!FinishMatch(match.GetDecision(), match.IsStayInLobby(), &followUp)) return false;
    if (followUp != kKeepFollowUpScene) match.SetFollowUpScene(followUp);
    return true;
}

bool OnlineMatch::FinishMatch(uint32_t decision, bool stayInLobby, uint32_t* followUpScene) {
    NetworkManager* m = manager();
    if (m == nullptr || m->IsBusy()) return m == nullptr;
    if (Gumo::GetGameSetting()->playKind != Gumo::kPlayLeague) return FinishRoomMatch(decision);
    if (!m->IsMatchingIdle()) return false;
    BaseMatching* matching = m->GetMatching();
    if (!stayInLobby && matching->IsInLobby()) {
        matching->LeaveLobby(0);
        return false;
    }
    if (leagueFinishStarted_ == 0) {
        matching->StopQueue();
        leagueFinishStarted_ = 1;
        return false;
    }
    if (matching->IsQueueStarted()) return false;
    leagueFinishStarted_ = 0;
    bool rematch = decision == Gumo::Main::kDecisionRematch;
    if (rematch && matching->GetMemberCount() < 2) {
        // The other player left between the end menu and here: a queue alone would meet nobody.
        // The stay ends as a lost connection does; the match that ended was already counted, so
        // there is nothing to credit. The match goes on to the network error screen that the lost
        // connection asked for: a follow-up of its own would replace that screen, and the player
        // would reach the network top menu without a word, the error left on the stack unseen.
        log::Info("online match: the other player left before the league rematch started");
        rematch = false;
        HandleConnectionLost();
        *followUpScene = gumo::kSceneNetworkError;
    }
    if (rematch) {
        matching->StartQueue(1, 0);
        handshakeWait_ = 0;
    }
    m->SetReceiveHandler(nullptr, nullptr);
    save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true);
    if (decision == Gumo::Main::kDecisionMenuScreen28) {
        if (!stayInLobby) *followUpScene = gumo::kSceneClubRoomList;
    } else if (decision != Gumo::Main::kDecisionMenuScreen27 && decision != Gumo::Main::kDecisionRematch) {
        *followUpScene = gumo::kSceneNetworkTop;
    }
    return true;
}

// The room's next start begins a new queue on every member, and a start is refused on a queue
// still running; the match's queue (suspended since net play took over, resumed as the match scene
// ends) would be left to the next match, which would then meet nobody in its seed exchange, or
// meet the old match's entries. Back to the room, the queue therefore ends here, as it does before
// a league rematch. A room's rematch keeps it running: the next match scene meets through it.
bool OnlineMatch::FinishRoomMatch(uint32_t decision) {
    if (decision != Gumo::Main::kDecisionMenuScreen28 || !IsInternetRoom()) return true;
    BaseMatching* matching = manager()->GetMatching();
    const MatchingMessageQueue* q = matching != nullptr ? matching->queue() : nullptr;
    if (q == nullptr || q->state() == MatchingMessageQueue::kIdle) return true;
    if (q->state() != MatchingMessageQueue::kStopping) matching->StopQueue();
    return false;
}

void OnlineMatch::StopNetwork() {
    if (NetworkManager* m = manager()) m->Stop();
}

bool OnlineMatch::LeaveLobbyIfJoined() { return gumo::net::LeaveLobbyIfJoined(manager()); }

// The end-menu check runs in rooms and in the lobby of a counted league match (whose menu offers
// to play on): the members who play on must all be there.
bool OnlineMatch::IsEndMenuChecked(bool* league) const {
    NetworkManager* m = manager();
    BaseMatchingInet* in = inet();
    if (m == nullptr || !m->IsInternetMode() || in == nullptr) return false;
    *league = !in->IsRoomFlagSet() && in->IsInLobby() && in->GetMatchMode() == BaseMatchingInet::kLeagueMatch &&
              in->IsLeagueFlagSet();
    return in->IsRoomFlagSet() || *league;
}

Gumo::Online::EndMenuNotice::Room OnlineMatch::EndMenuRoom(bool league) const {
    BaseMatchingInet* in = inet();
    Gumo::Online::EndMenuNotice::Room room{in->GetExpectedMemberCount(), in->GetMemberCount(), in->CountReadyFlags(),
                                           in->CountReadyMembers() - in->CountReadyFlags(), Gumo::GetPlayerCount()};
    room.league = league;
    room.ownTimeRanOut = timeRanOut_;
    room.timedOut = in->CountTimedOutMembers();
    return room;
}

bool OnlineMatch::CheckEndMenuItem(Base&, uint32_t* item) { return CheckEndMenu(item); }

bool OnlineMatch::CheckEndMenu(uint32_t* item) {
    NetworkManager* m = manager();
    if (m == nullptr) return true;
    if (m->IsLocalMode()) return WaitSync(24);
    bool league = false;
    if (!IsEndMenuChecked(&league)) {
        endMenuNotice_.Dismiss(Gumo::Replay::GetSaveDialog());  // a notice of a lobby left meanwhile
        return true;
    }
    BaseMatchingInet* in = inet();
    // In the league only "play on" waits for the other player; its other items go on at once.
    const bool checked = *item == kItemContinue || (!league && *item == kItemRoomRematch);
    if (!checked) {
        // Any other choice (leave, the main menu, character select) declines to play again: it is
        // announced too, so that the others' "play again" turns at once instead of waiting out the
        // choice time for an answer that never comes.
        AnnounceChoice(*item);
        endMenuNotice_.Dismiss(Gumo::Replay::GetSaveDialog());
        endMenuNotice_.Reset();
        watchedLobby_ = kWatchedNone;
        return true;
    }
    // Every member announces its choice on the lobby's ready list (flag 1: plays again, 0: back to
    // the room), so that "play again" learns whether everybody plays again. The own entry is
    // withdrawn first, so that the new choice replaces any older one on every list. (The menu
    // hands over its chosen item afresh every frame: the choice is announced once.)
    if (announcedChoice_ == 0) AnnounceChoice(*item);
    const auto result = endMenuNotice_.Step(Gumo::Replay::GetSaveDialog(), EndMenuRoom(league), item);
    // Play again may have turned into back to the room (or leaving): the others learn it at once.
    if (announcedChoice_ == kItemContinue && *item != kItemContinue) AnnounceChoice(*item);
    switch (result) {
    case Gumo::Online::EndMenuNotice::kWait:
        return false;
    case Gumo::Online::EndMenuNotice::kConnectionLost:
        HandleConnectionLost();
        return false;
    case Gumo::Online::EndMenuNotice::kGoOn:
        break;
    }
    // Everybody this member waited for has announced, so the choices of this end menu are spent;
    // a later announcement of this match can only come from a member who goes back to the room
    // too, and the room's next start empties the list (StartQueue).
    in->ClearReadyList();
    announcedChoice_ = 0;
    endMenuNotice_.Reset();
    watchedLobby_ = kWatchedNone;
    if (*item != kItemContinue) in->ReopenLobby();
    if (Online()) ClearLocalEntry();
    return true;
}

bool OnlineMatch::WatchOpenEndMenu() {
    bool league = false;
    if (!Online() || inet() == nullptr) return false;
    if (IsEndMenuChecked(&league)) {
        watchedLobby_ = league ? kWatchedLeague : kWatchedRoom;
    } else if (watchedLobby_ == kWatchedNone) {
        return false;
    } else {
        league = watchedLobby_ == kWatchedLeague;  // the lobby was left meanwhile: its notice runs on
    }
    // In the league nothing is left to play on with: play on and the rematch are no longer offered.
    // A room still stands for those who stay, so its items stay (play again goes back to it).
    return endMenuNotice_.Watch(Gumo::Replay::GetSaveDialog(), EndMenuRoom(league)) && league;
}

void OnlineMatch::AnnounceChoice(uint32_t item) {
    BaseMatchingInet* in = inet();
    if (in == nullptr || announcedChoice_ == item) return;
    in->SetReadyState(0, 0);
    in->SetReadyState(1, item == kItemContinue ? 1 : 0);
    announcedChoice_ = item;
    log::Info("online match: the end menu's choice %u is announced (%s)", item,
              item == kItemContinue ? "plays again" : "does not play again");
}

// ---------------------------------------------------------------------------------------------
// Pause and retire

bool OnlineMatch::PollRoomRequests(int32_t* requester) {
    BaseMatching* m = matching();
    if (m == nullptr || match_ == nullptr) return false;
    for (uint32_t n = 0; n < Gumo::GetPlayerCount() && n < 4; ++n) {
        if (Gumo::GetPlayerSetting(n)->IsCpu()) continue;
        const uint8_t* e = m->GetMemberEntry(n);
        if (e == nullptr) continue;
        uint8_t* local = m->GetLocalEntry();
        if ((e[1] & 2) != 0 && (e[1] & 1) == 0) {
            if (local != nullptr) local[1] = static_cast<uint8_t>(local[1] & ~2u);
            match_->RequestRetireVote(true);
            *requester = 0;
            return true;
        }
        if ((e[1] & 1) != 0) {
            if (local != nullptr) local[1] = static_cast<uint8_t>(local[1] & ~3u);
            match_->RequestRetireVote(false);
            *requester = static_cast<int32_t>(n) + 1;
            return true;
        }
    }
    return false;
}

void OnlineMatch::SetLocalPauseRequest() {
    BaseMatching* m = matching();
    if (uint8_t* e = m != nullptr ? m->GetLocalEntry() : nullptr) e[1] |= 1;
}

void OnlineMatch::SetLocalRetireRequest() {
    BaseMatching* m = matching();
    if (uint8_t* e = m != nullptr ? m->GetLocalEntry() : nullptr) e[1] |= 2;
}

int32_t OnlineMatch::NetPlayPauseRequester(Base& match) {
    if (netPlay_ == nullptr) return 0;
    if (const uint8_t choice = netPlay_->GetFirstAgreementChoice(); choice != 0) return choice;
    if (match_ != nullptr && CanRetire() && match_->RetireCpuPlayers(true)) {
        if (const uint32_t agreed = netPlay_->GetFirstAgreementFrame(); agreed != 0) {
            match_->SetRetireFrame(agreed - 1);
            match_->RequestRetireVote(true);
        }
    }
    (void)match;
    return 0;
}

bool OnlineMatch::CanRetire() const { return match_ == nullptr || !IsActive() || match_->GetRetireVoteState() == 0; }

bool OnlineMatch::IsRetireVotePending() const {
    return match_ != nullptr && Online() && match_->IsRetireVotePending();
}

// ---------------------------------------------------------------------------------------------
// The link of net play

uint32_t OnlineMatch::GetMemberCount() const { return matching() != nullptr ? matching()->GetMemberCount() : 0; }
uint32_t OnlineMatch::GetMemberMask() const { return matching() != nullptr ? matching()->GetConnectedMemberMask() : 0; }
uint32_t OnlineMatch::GetOwnIndex() const { return matching() != nullptr ? matching()->GetOwnIndex() : 0; }
uint32_t OnlineMatch::GetOwnerIndex() const { return matching() != nullptr ? matching()->GetOwnerIndex() : 99; }

bool OnlineMatch::SendToMember(uint32_t member, const uint8_t* data, uint32_t n) {
    return matching() != nullptr && matching()->SendToMember(member, data, n);
}
bool OnlineMatch::SendToAll(const uint8_t* data, uint32_t n) { return matching() != nullptr && matching()->SendToAll(data, n); }
bool OnlineMatch::SendUnreliableToMember(uint32_t member, const uint8_t* data, uint32_t n) {
    return matching() != nullptr && matching()->SendToMemberUnreliable(member, data, n);
}

void OnlineMatch::SetReceiveHandler(Handler handler, void* context) {
    if (NetworkManager* m = manager()) m->SetReceiveHandler(handler, context);
}

void OnlineMatch::SuspendQueue() {
    if (BaseMatching* m = matching()) m->SuspendQueue();
}
void OnlineMatch::ResumeQueue() {
    if (BaseMatching* m = matching()) m->ResumeQueue();
}
bool OnlineMatch::IsQueueSuspended() const { return matching() != nullptr && matching()->IsQueueSuspended(); }

void OnlineMatch::HandleConnectionLost() {
    if (NetworkManager* m = manager()) m->HandleConnectionLost();
}

// ---------------------------------------------------------------------------------------------
// The menus' link

bool OnlineMatch::MenuLink::IsInternetMode() const {
    NetworkManager* m = owner_->manager();
    return m != nullptr && m->IsInternetMode();
}

bool OnlineMatch::MenuLink::IsInLobby() const {
    BaseMatching* m = owner_->matching();
    return m != nullptr && m->IsInLobby();
}

// The end menu leaves the lobby only when its time to choose ran out: the others learn that it was
// the time, not a departure by choice, from the announcement that goes just before.
void OnlineMatch::MenuLink::LeaveLobby() {
    NetworkManager* m = owner_->manager();
    if (m == nullptr) return;
    if (BaseMatchingInet* in = owner_->inet(); in != nullptr && in->IsInLobby()) {
        in->SetReadyState(1, BaseMatching::kReadyTimeRanOut);
        log::Info("online match: the end menu's time to choose ran out; leaving the lobby");
    }
    owner_->timeRanOut_ = true;
    m->LeaveLobby(1);
}

uint32_t OnlineMatch::MenuLink::GetMatchModeWord() const {
    const BaseMatchingInet* in = owner_->inet();
    return in != nullptr ? in->GetMatchMode() : BaseMatchingInet::kLeagueMatch;
}

uint32_t OnlineMatch::MenuLink::GetLeagueStake() const {
    const BaseMatchingInet* in = owner_->inet();
    return in != nullptr ? in->GetLeagueStake() : BaseMatchingInet::kNoStake;
}

// The end menu's check announces the same choice when the match task takes the item; whichever
// comes first puts it on the ready list, the other finds it there.
void OnlineMatch::MenuLink::SendContinueChoice(bool continuing) { owner_->AnnounceChoice(continuing ? kItemContinue : kItemRoomRematch); }

const uint8_t* OnlineMatch::MenuLink::GetMemberEntry(uint32_t player) const {
    BaseMatching* m = owner_->matching();
    return m != nullptr ? m->GetMemberEntry(player) : nullptr;
}

bool OnlineMatch::MenuLink::IsLocallyControlled(uint32_t player) const {
    return net() == nullptr || net()->IsLocallyControlled(player);
}

bool OnlineMatch::MenuLink::SendPauseRequest(uint32_t sender, uint32_t requesterPlusOne, uint32_t frame) {
    return net() == nullptr || net()->SendAgreement(sender, static_cast<uint8_t>(requesterPlusOne), 0, frame);
}

uint32_t OnlineMatch::MenuLink::TakeAgreedPauseRequester() { return net() != nullptr ? net()->TakeAgreedChoice() : 0; }

bool OnlineMatch::MenuLink::SendPauseState(uint32_t requester, uint8_t value, bool decided, uint32_t frame) {
    return net() == nullptr || net()->SendPauseState(requester, value, decided ? 1 : 0, frame);
}

bool OnlineMatch::MenuLink::TakePauseState(uint32_t* value, uint8_t* decided, uint8_t* ownerFlag) {
    return net() != nullptr && net()->TakePauseState(value, decided, ownerFlag);
}

void OnlineMatch::MenuLink::ClearPauseRing() {
    if (net() != nullptr) net()->ClearPauseRing();
}

bool OnlineMatch::MenuLink::SendHandicapChoice(uint32_t player, uint32_t record, uint32_t frame) {
    return net() == nullptr || net()->SendHandicapChoice(player, record, frame);
}

bool OnlineMatch::MenuLink::SendHandicapDecision(uint32_t player, uint8_t phase) {
    return net() == nullptr || net()->SendHandicapDecision(player, phase);
}

bool OnlineMatch::MenuLink::TakeHandicapChoice(uint32_t player, uint32_t* record) {
    return net() != nullptr && net()->TakeHandicapChoice(player, record);
}

uint8_t OnlineMatch::MenuLink::GetHandicapPhase(uint32_t player) const {
    return net() != nullptr ? net()->GetHandicapState(player) : 0;
}

void OnlineMatch::MenuLink::ClearHandicapRings() {
    if (net() != nullptr) net()->ClearHandicapRings();
}

uint32_t GetSessionLinkLevel() {
    NetworkManager* m = GetNetworkManager();
    const BaseMatchingInet* in = m != nullptr && m->IsActive() ? m->GetMatchingInet() : nullptr;
    return in != nullptr ? in->GetLinkLevel() : 0;
}

std::unique_ptr<Gumo::Main::IOnlineSteps> CreateOnlineMatch() {
    NetworkManager* m = GetNetworkManager();
    if (m == nullptr || !m->IsActive()) return nullptr;
    return std::make_unique<OnlineMatch>(m);
}

}  // namespace gumo::net
