/*
 * Runs a match from set-up to the request for the scene that follows. Sequence is a state machine
 * called step by step: a round passes through seed, rules, start, fade-in, play and round over,
 * then loops back for another round or goes on to saving and the end menu. States that wait simply
 * break and are entered again on the next step. To leave play, a state stores decision_ and moves
 * to kStateLeavePlay; the screen fades out and OnMenuDecision then acts on the stored value.
 * Online and offline matches share this path through online_.
 */
#include "src/game/main/base.h"

#include "src/game/main/tutorial.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"

namespace Gumo::Main {
namespace {
// The match that took over last. The constructor and MakeCurrent set it, and it does not own the
// object.
Base* g_match = nullptr;
// Stands in when the services bring no online steps, so online_ is never null and is called
// without a test.
OfflineSteps g_offline;

// 252 is binary 11111100, so layers 0 and 1 are not in the mask.
constexpr u32 kPauseLayerMask = 252;  // task layers 2-7
constexpr u32 kWaitMatchEnd = 223;
constexpr u32 kWaitBetweenRounds = 180;
constexpr u32 kWaitRecord = 300;
constexpr u32 kButtonLockMatchEnd = 120;
// 8201 is 0x2009, three separate button bits; any one of them is enough.
constexpr u32 kDemoAbortMask = 8201;

u32 GameType() { return GetGameSetting()->gameType; }
u32 PlayKind() { return GetGameSetting()->playKind; }
i32 ChallengeKind() { return GetGameSetting()->challengeKind; }
bool IsShortChallenge() {
  const i32 k = ChallengeKind();
  return k >= 0 && k <= 2;
}
}  // namespace

Base* GetMatchTask() { return g_match; }
void Base::MakeCurrent() { g_match = this; }

namespace {
OnlineStepsFactory g_onlineFactory = nullptr;
InviteHandOver g_invite;
}
void SetOnlineStepsFactory(OnlineStepsFactory factory) { g_onlineFactory = factory; }
void SetInviteHandOver(InviteHandOver handOver) { g_invite = std::move(handOver); }
// The hand-over's functions may be unset, in which case no invitation is ever pending.
bool IsInvitePending() { return g_invite.isPending && g_invite.isPending(); }
std::unique_ptr<IOnlineSteps> CreateOnlineSteps() { return g_onlineFactory != nullptr ? g_onlineFactory() : nullptr; }

// Callable at any time: without a match, a presentation or a counter it does nothing.
void ResetActiveSetCounter() {
  if (g_match == nullptr || g_match->GetServices().presentation == nullptr) return;
  if (ISetCounter* c = g_match->GetServices().presentation->GetSetCounter()) c->Reset();
}

// There is nobody to wait for, so the seed is set at once and the true result lets kStateSeed go
// on in the same step.
bool OfflineSteps::DistributeSeed(u16 seed) {
  if (Manager* m = GetManager()) m->SetSeed(seed);
  return true;
}

Base::Base(gumo::TaskBase* parent, const Services& services)
    : TaskBase(1, parent), services_(services), online_(services.online != nullptr ? services.online : &g_offline) {
  playerCount_ = GetPlayerCount();
  g_match = this;
}

// The invitation is handed over here, after CheckInviteInterrupt has faded the screen and killed
// the task, and while the services are still in use.
Base::~Base() {
  LeaveForInvite();
  if (services_.system != nullptr) services_.system->ReportPlayTime();
  // Another match may have made itself current in the meantime; its pointer must stay.
  if (g_match == this) g_match = nullptr;
  // kStateLoadingClosed zeroes the token once it has released it, so a nonzero value means it is
  // still held and is released exactly once.
  if (loadingToken_ != 0 && services_.presentation != nullptr) services_.presentation->ReleaseLoadingToken();
  loadingToken_ = 0;
  delete pause_;
  pause_ = nullptr;
  // However the match ends (its end menu, or a lost connection that leaves a closed menu behind
  // with the keys still playing), the keys go back to the menus' buttons for the next scene.
  if (services_.input != nullptr) services_.input->SetMouseControlMode(0);
}

// Setting the current state again does not call OnStateChanged. The new state is stored before the
// call, so the hook already sees it in state_.
void Base::SetState(u32 state) {
  if (state == state_) return;
  const u32 from = state_;
  state_ = state;
  OnStateChanged(from, state);
}

// Replaying a match is local work even when the online steps are active, so it must not wait for
// other machines.
bool Base::IsOnlineMatch() const { return online_->IsActive() && PlayKind() != kPlayReplay; }

bool Base::CountsStatistics() {
  const u32 t = GameType();
  return t != kGameDemo && t != kGameLesson && PlayKind() != kPlayReplay;
}

// Offline and in replays the barrier is open at once. Online, false means not yet: callers stay in
// their state and ask again with the same id on the next step.
bool Base::WaitSync(u8 id) {
  if (!online_->IsActive() || PlayKind() == kPlayReplay) return true;
  return online_->WaitSync(id);
}

bool Base::CanRetire() const {
  if (PlayKind() == kPlayReplay) return false;
  if (online_->IsActive() && !online_->CanRetire()) return false;
  Manager* m = GetManager();
  return m != nullptr && m->RetireCpuPlayers(true);
}

// pause_ holds at most one pause task. A second pause request keeps the first task, and resuming
// without one is harmless because deleting null does nothing.
void Base::PauseMatchTasks(bool resume) {
  if (resume) {
    delete pause_;
    pause_ = nullptr;
  } else if (pause_ == nullptr) {
    pause_ = gumo::TaskManager::CreatePause(this, kPauseLayerMask, 0);
  }
}

// Reached through OpenHandicapMenu at the first round start. The seed and rules states come
// earlier and still need newMatch_ set to write the replay header and exchange the rules, so it
// must not be cleared sooner.
void Base::BeginRound() {
  newMatch_ = 0;
  retireRequested_ = 0;
}

void Base::KillGameLayers() {
  gumo::TaskManager::KillLayer(4);
  gumo::TaskManager::KillLayer(6);
}

// This version drops any request and refuses, so OpenHandicapMenu opens nothing and the round
// start goes straight to PrepareRound.
bool Base::CanOpenHandicapMenu() {
  handicapRequest_ = 0;
  return false;
}

bool Base::IsMatchDecided() const {
  Manager* m = GetManager();
  return m != nullptr && m->IsMatchDecided();
}

bool Base::LeaveLobbyIfJoined() { return online_->LeaveLobbyIfJoined(); }

// Returns true for as long as an invitation is pending, not just on the step that ends the match.
// Each call pushes both the lobby exit and the fade forward.
bool Base::CheckInviteInterrupt() {
  if (!IsInvitePending()) return false;
  const bool left = LeaveLobbyIfJoined();
  // The fade is tested first so that it keeps advancing while the lobby is still being left. The
  // match is killed only when both are done, and inviteDone_ keeps that to one time.
  if (services_.presentation->FadeToBlack(16) && left && inviteDone_ == 0) {
    inviteDone_ = 1;
    Kill();
  }
  return true;
}

// inviteDone_ is set only after the lobby was left and the screen is black, so a match that ends
// for another reason leaves the menu memory alone.
void Base::LeaveForInvite() {
  if (inviteDone_ == 0 || !IsInvitePending()) return;
  // Kind 0: the menus resume no screen of their own, so the start screen the invitation asks for
  // holds.
  MenuReturnMemory& memory = *services_.system->ReturnMemory();
  memory.active = 1;
  memory.soloFlag = 0;
  memory.cursor = 3;
  memory.kind = 0;
  if (g_invite.beginJoin) g_invite.beginJoin();
}

void Base::PlayGameStart() {
  if (gameStartEffect_ != 0) services_.presentation->PlayGameStart();
}

void Base::PlayStartCutIn() { services_.presentation->PlayStartCutIn(); }

// More than a query: a decided round also turns on the player info display if the manager shows
// it.
bool Base::CheckRoundOver() {
  Manager* m = GetManager();
  if (m == nullptr || !m->IsRoundDecided()) return false;
  if (m->ShowsPlayerInfo()) infoDisplay_ = 1;
  return true;
}

// Also does the reset at the start of a match, whether or not a menu opens. handicapDone_ lets it
// run once; later rounds return at the top until kStateRestart clears the flag for a new match.
void Base::OpenHandicapMenu() {
  if (handicapDone_ != 0) return;
  BeginRound();
  Manager* m = GetManager();
  if (m != nullptr) m->ResetMatch();
  if (exitFlag_ != 0) {
    // A menu item restarted the match from scratch: the sets start again too.
    if (m != nullptr)
      for (int n = 0; n < Manager::kMaxPlayers; ++n) m->SetSetsWon(n, 0);
    matchesDecided_ = 0;
  }
  handicapDone_ = 1;
  matchRestart_ = 0;
  exitFlag_ = 0;
  roundsPlayed_ = 0;
  counted_ = 0;
  if (CanOpenHandicapMenu()) {
    handicapMenu_ = services_.presentation->OpenHandicapMenu();
    handicapApplied_ = 0;
  }
}

// counted_ stops the same match from being counted twice; OpenHandicapMenu clears it for the next
// match. The total stays at 999 once it gets there.
void Base::CountRound() {
  Manager* m = GetManager();
  if (counted_ != 0 || m == nullptr || !m->IsMatchDecided()) return;
  counted_ = 1;
  if (matchesDecided_ < 999) matchesDecided_++;
}

// Draws from the manager's generator, so it has to run after the seeds are settled, as kStateSeeds
// does. The two-bit field means: 2 draws a character now, 1 is only turned into 2, so that the
// draw happens the next time this runs.
void Base::ResolveRandomCharacters() {
  Manager* m = GetManager();
  const u32 count = GetPlayerCount() > 4 ? 4 : GetPlayerCount();
  for (u32 n = 0; n < count; ++n) {
    // Work on a copy; SetPlayerSetting writes it back once the colours have been filled in for the
    // final character.
    PlayerSettingRecord rec = *GetPlayerSetting(n);
    if ((rec.flags & kFlagEndlessOpponent) != 0) continue;
    const u32 field = (rec.flags >> kFlagRandomCharShift) & 3;
    if (field == 2 && m != nullptr) {
      const u16 pick = m->Rand(24);
      rec.character = pick;
      // Keeps the low two bits, puts the character's strength in bits 2 to 5 and drops the rest:
      // 0x41 with strength 7 becomes 0x1D.
      rec.strength = static_cast<u16>((rec.strength & 3) | ((CharacterCpuStrength(pick) & 0xF) << 2));
    } else if (field == 1) {
      rec.flags = static_cast<u16>((rec.flags & ~(3u << kFlagRandomCharShift)) | (2u << kFlagRandomCharShift));
    }
    FillPlayerColors(rec);
    SetPlayerSetting(n, rec);
  }
  // Comes after the loop so the recorder copies the drawn characters and not the random marks.
  if (services_.recorder != nullptr) services_.recorder->RefreshPlayerCopies();
}

// Players below the needed wins lose the flag, so a mark from an earlier set does not survive.
void Base::MarkSetWinners() {
  Manager* m = GetManager();
  if (m == nullptr) return;
  for (int n = 0; n < Manager::kMaxPlayers; ++n) {
    if (m->GetPlayer(n) == nullptr) continue;
    PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(n));
    if (m->GetRoundWins(n) >= m->GetWinsToTakeSet()) {
      rec->flags = static_cast<u16>(rec->flags | kFlagSetWon);
    } else {
      rec->flags = static_cast<u16>(rec->flags & ~kFlagSetWon);
    }
  }
}

void Base::StoreSetsWon() {
  ISetCounter* counter = services_.presentation->GetSetCounter();
  Manager* m = GetManager();
  if (counter == nullptr || m == nullptr) return;
  const bool online = IsOnlineMatch();
  const u32 count = GetPlayerCount() > 4 ? 4 : GetPlayerCount();
  for (u32 n = 0; n < count; ++n) counter->StoreSetsWon(n, m->GetSetsWon(static_cast<int>(n)), online);
}

// Only records with the substitute bit lose their CPU flags; players set up as CPU from the start
// keep them.
void Base::ClearSubstituteMarks() {
  for (u32 n = 0; n < 4; ++n) {
    PlayerSettingRecord* rec = GetPlayerSetting(n);
    if ((rec->layout & kLayoutSubstitute) == 0) continue;
    rec->flags = static_cast<u16>(rec->flags & ~kFlagCpuMask);
    rec->layout = static_cast<u8>(rec->layout & ~kLayoutSubstitute);
  }
}

// Each call uses up one unit of demoTimer_, so it must run once per step: a timer of 3 ends the
// demo on the third call. demoAborted_ tells a button press from a timeout.
bool Base::IsDemoOver() {
  if (GameType() != kGameDemo) return false;
  Manager* m = GetManager();
  if (m != nullptr && m->IsRoundDecided()) return true;
  if (--demoTimer_ <= 0) return true;
  for (u32 pad = 0; pad < 4; ++pad) {
    if ((services_.input->GetTriggered(pad) & kDemoAbortMask) != 0) {
      demoAborted_ = 1;
      return true;
    }
  }
  return false;
}

// The checks run in order of priority and each one that changes the state returns, so a later
// check cannot overwrite it. A pause request, for example, is ignored on the step in which the
// round is decided.
void Base::PlayChecks() {
  Manager* m = GetManager();
  IReplayPlayer* player = PlayKind() == kPlayReplay ? services_.player : nullptr;
  if (IsDemoOver()) {
    decision_ = kDecisionLeave;
    SetState(kStateLeavePlay);
    return;
  }
  // A seek ends the running round and leaves with "continue", so the jump goes through the normal
  // fade and restart path.
  if (player != nullptr && player->IsSeekPending()) {
    if (m != nullptr) m->EndPlay();
    decision_ = kDecisionContinue;
    SetState(kStateLeavePlay);
    return;
  }
  // When the recorded input runs out, the round may still be open. Marking the match decided sends
  // RoundOver down its match-end branch instead of waiting for another round.
  if (player != nullptr && player->AreAllStreamsFinished()) {
    if (m != nullptr) {
      m->EndPlay();
      m->SetMatchDecided(true);
    }
    connectionTimeout_ = kConnectionTimeout;
    SetState(kStateRoundOver);
    return;
  }
  if (CheckRoundOver()) {
    connectionTimeout_ = kConnectionTimeout;
    SetState(kStateRoundOver);
    return;
  }
  // Requesters are numbered from 1; zero or less means nobody asked.
  const i32 requester = GetPauseRequester();
  if (requester > 0) {
    OpenPauseMenu(static_cast<u32>(requester - 1));
    return;
  }
  ToggleAutoPlayHotkey();
  IAcademy* academy = services_.academy;
  if (GetTutorial() != nullptr && academy != nullptr && academy->GetCategory() != 3) {
    academy->PlayStep();
    if ((services_.input->GetTriggered(services_.input->GetMainPad()) & 2) != 0) {
      if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(2002);
      nextState_ = kStateLeavePlay;
      decision_ = kDecisionLeave;
      SetState(kStateLeavePlay);
    }
  }
}

// Does nothing in online matches, replays or while a recorder is attached, so the switch stays out
// of recordings.
void Base::ToggleAutoPlayHotkey() {
  const u32 type = GameType();
  if (type != kGameVersusCpu && type != kGameVersus && type != kGameEndless) return;
  if (PlayKind() != kPlayLocal || IsOnlineMatch() || services_.recorder != nullptr) return;
  if (!services_.input->IsKeyTriggered(kAutoPlayKey)) return;
  Manager* m = GetManager();
  if (m == nullptr) return;
  int on = -1;  // decided by the first person
  for (int n = 0; n < Manager::kMaxPlayers; ++n) {
    IMatchPlayer* p = m->GetPlayer(n);
    const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(n));
    if (p == nullptr || rec == nullptr || rec->IsCpu()) continue;
    // The first person's stored setting is inverted and applied to every person: with the first
    // off and the second on, both end up on.
    if (on < 0) on = (rec->strength & kStrengthAutoPlay) == 0 ? 1 : 0;
    p->SetAutoPlay(on == 1);
  }
  if (on < 0) return;
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(kAutoPlaySound);
  gumo::log::Info("match: auto play %s from the next round", on == 1 ? "on" : "off");
}

// Called every step until the manager has finished its closing phase and the other machines have
// caught up. The code after the waiting part then runs once, because each path below changes the
// state.
void Base::RoundOver() {
  Manager* m = GetManager();
  IReplayPlayer* player = PlayKind() == kPlayReplay ? services_.player : nullptr;
  bool finished = m == nullptr || m->IsPhaseFinished();
  // The barrier is asked only after the local phase has finished. While it is closed the round
  // counts as unfinished, which keeps the pause menu within reach.
  if (finished && !WaitSync(25)) {
    TickConnectionTimeout();
    finished = false;
  }
  if (!finished) {
    const i32 requester = GetPauseRequester();
    if (requester > 0) OpenPauseMenu(static_cast<u32>(requester - 1));
    return;
  }
  if (player != nullptr) player->EndRound();
  if (IsOnlineMatch() && m != nullptr) gumo::log::Info("match: online round over, winner team %d", m->GetWinnerTeam());
  if (IReplayRecorder* r = services_.recorder) {
    // The round is closed and its results marked before FinishRecord below completes the
    // recording.
    r->EndRound();
    r->MarkResults();
    r->CheckCloseMatch();
  }
  // The manager's own verdict: a match root may count its match as decided for the steps after
  // the round (a lesson always does) without the round having decided it.
  if (m != nullptr && m->IsMatchDecided()) {
    // True when playback reached the end of its data. The round wins need not show a winner then,
    // so the set marks are left as they were.
    const bool replayEnd = player != nullptr && player->AreAllStreamsFinished();
    if (!replayEnd) MarkSetWinners();
    if (PlayKind() == kPlayRoom) {
      // Room match counters of the active user: matches played, and matches survived.
      u8* game = GetGameSaveRecord();
      // Adds one to a 16-bit counter stored low byte first, byte by byte: FF 00 becomes 00 01. It
      // stops at 65535 rather than wrapping to 0.
      auto bump = [game](std::size_t at) {
        u16 v = static_cast<u16>(game[at] | (game[at + 1] << 8));
        if (v < 65535) v++;
        game[at] = static_cast<u8>(v);
        game[at + 1] = static_cast<u8>(v >> 8);
      };
      bump(kGameRoomCountersOffset + 2);
      IMatchPlayer* local = m != nullptr ? m->GetPlayer(GetLocalPlayerSlot()) : nullptr;
      if (local != nullptr && !local->IsOut()) bump(kGameRoomCountersOffset);
      services_.system->WriteGameSave();
    }
    if (IReplayRecorder* r = services_.recorder) {
      r->FinishRecord();
      if (r->IsCut()) services_.presentation->ShowReplayCut(true);
    }
    if (!replayEnd) {
      PlayStartCutIn();
    } else {
      // player cannot be null here, since replayEnd is true only with a replay player.
      player->SetSaveFlowState(15);
    }
    if (player != nullptr && player->IsCut()) services_.presentation->ShowReplayCut(false);
    services_.input->SetMouseControlMode(0);
    if (CountsStatistics()) services_.system->ReportElapsed(0);
    waitTimer_ = kWaitMatchEnd;
    if (IsShortChallenge()) buttonLock_ = kButtonLockMatchEnd;
    SetState(kStateMatchEnd);
    return;
  }
  if (GetTutorial() != nullptr && services_.academy != nullptr && services_.academy->GetCategory() == 3) {
    PlayStartCutIn();
    SetState(kStateMatchEnd);
    return;
  }
  waitTimer_ = kWaitBetweenRounds;
  SetState(kStateBetweenRounds);
}

// One call is one step and normally handles one state; a few cases fall through to the next state
// in the same step. States numbered above kStateResultWindow are ignored.
void Base::Sequence() {
  userLeft_ = services_.system->IsMatchUserLeft() ? 1 : 0;
  // Nothing below runs while the store is offline, so the match stands still.
  if (online_->IsActive() && online_->IsStoreOffline()) {
    online_->RaiseOfflineError();
    return;
  }
  Manager* m = GetManager();
  if (m != nullptr) scaledTime_ += m->GetCurrentSpeed();
  if (state_ > kStateResultWindow) return;

  IMatchPresentation& pres = *services_.presentation;
  IReplayPlayer* player = PlayKind() == kPlayReplay ? services_.player : nullptr;
  IReplayRecorder* recorder = services_.recorder;
  const u32 slot = GetLocalPlayerSlot();

  switch (state_) {
    case kStateSetUp:
      NotifyTutorialPhase(0, slot);
      Init();
      if (ISetCounter* c = pres.GetSetCounter()) c->RestoreSavedState();
      SetState(kStateSeed);
      break;

    case kStateSeed: {
      if (IsOnlineMatch() && !online_->IsQueueStarted()) break;
      // The seed may take several steps to be accepted. seedSteps_ makes sure playback, recording
      // and statistics are started once and not on every retry.
      if (seedSteps_ == 0) {
        if (newMatch_ != 0 && CountsStatistics()) services_.system->StartStatsMatch();
        if (player != nullptr) {
          if (newMatch_ != 0) player->StartPlayback();
          player->BeginRound();
        }
        if (recorder != nullptr) {
          if (newMatch_ != 0)
            recorder->WriteHeader(IsOnlineMatch() ? online_->GetReplayOnlineKind() : 0,
                                  IsOnlineMatch() ? online_->GetLeagueStake() : 0);
          recorder->BeginRound();
        }
        seedSteps_ = 1;
      }
      const u16 seed = static_cast<u16>(gumo::SysRand(0));
      if (!online_->DistributeSeed(seed)) break;
      seedSteps_ = 0;
      m = GetManager();
      if (m != nullptr && m->ShowsPlayerInfo()) infoDisplay_ = 1;
      connectionTimeout_ = kConnectionTimeout;
      SetState(kStateSeeds);
      break;
    }

    case kStateSeeds:
      if (IsOnlineMatch() && !online_->SyncSeeds()) {
        TickConnectionTimeout();
        break;
      }
      // handicapDone_ is still 0 only before the first round of a match, so characters are drawn
      // and icons created once and then kept for its later rounds.
      if (handicapDone_ == 0) {
        if (PlayKind() != kPlayReplay) ResolveRandomCharacters();
        for (u32 n = 0; n < 4; ++n) {
          PlayerSettingRecord* rec = GetPlayerSetting(n);
          rec->strength = static_cast<u16>(rec->strength & ~2u);
        }
        CreatePlayerIcons();
        CreateIconDisplay();
      }
      exchangeCounter_ = 0;
      // The rules hold for the whole match, so later rounds skip their exchange.
      SetState(newMatch_ != 0 ? kStateRules : kStateRoundStart);
      break;

    case kStateRules:
      if (!IsOnlineMatch() || online_->ExchangeRuleSettings(&exchangeCounter_)) SetState(kStateRulesArrived);
      break;

    case kStateRulesArrived:
      if (IsOnlineMatch() && !online_->WaitRulesArrived()) break;
      if (recorder != nullptr) recorder->StoreRuleSettings();
      SetState(kStateRoundStart);
      [[fallthrough]];

    case kStateRoundStart:
      // kStateSetUp has already announced this phase for the first round; here it is repeated for
      // the later ones.
      if (handicapDone_ != 0 && GetTutorial() != nullptr) NotifyTutorialPhase(0, slot);
      if (m != nullptr) {
        // The seed is settled before ResetRound: a replay restores the recorded one, a recording
        // notes the one in force.
        if (player != nullptr) {
          m->SetSeed(player->GetRoundSeed());
        } else if (recorder != nullptr) {
          recorder->SetRoundSeed(m->GetSeed());
        }
        m->ResetRound();
      }
      OpenHandicapMenu();
      // OpenHandicapMenu leaves this null when no menu was opened, and the round is prepared at
      // once.
      if (handicapMenu_ != nullptr) {
        SetState(kStateHandicap);
        break;
      }
      PrepareRound();
      SetState(pres.IsNowLoadingActive() ? kStateCloseLoading : kStateFadeIn);
      break;

    case kStateHandicap:
      // The menu runs until every level is chosen; the levels go into the set-up records (the
      // round's players take them when their colours are applied) and the panels fade out.
      if (handicapApplied_ == 0) {
        handicapMenu_->Step();
        if (!handicapMenu_->IsFinished()) break;
        handicapMenu_->ApplySelection();
        handicapApplied_ = 1;
      }
      if (handicapMenu_->IsBusy()) break;
      pres.CloseHandicapMenu();
      handicapMenu_ = nullptr;
      PrepareRound();
      SetState(pres.IsNowLoadingActive() ? kStateCloseLoading : kStateFadeIn);
      break;

    case kStateCloseLoading:
      pres.CloseNowLoading();
      SetState(kStateLoadingClosed);
      break;

    case kStateLoadingClosed:
      if (pres.IsNowLoadingClosed()) {
        pres.ReleaseLoadingToken();
        loadingToken_ = 0;
        SetState(kStateFadeIn);
      }
      break;

    case kStateFadeIn:
      connectionTimeout_ = kConnectionTimeout;
      // While a replay is seeking, the fade is not even started and the round goes on immediately.
      if ((player != nullptr && player->IsSeeking()) || pres.FadeToNormal(16)) {
        if (m != nullptr && m->IsBgmEnabled()) RestartBgmChannel(0, 0);
        SetState(kStatePreRoundSync);
      }
      break;

    case kStatePreRoundSync:
      if (!WaitSync(19)) {
        TickConnectionTimeout();
        break;
      }
      // Keeps the match here, with the barrier already passed, until hold_ is cleared.
      if (hold_ != 0) break;
      if (skipPlay_ != 0) {
        connectionTimeout_ = kConnectionTimeout;
        // A skipped round never begins: end it here so the round-over state finds it finished
        // instead of waiting for a round that will not run.
        if (m != nullptr && m->IsPhaseIdle()) m->EndPlay();
        SetState(kStateRoundOver);
        break;
      }
      SetState(kStatePanels);
      break;

    case kStatePanels:
      // An endless game waits for its own set-up instead of creating panels, and a lesson does
      // neither.
      if (GameType() == kGameEndless) {
        if (!IsRoundSetupReady()) break;
      } else if (GameType() != kGameLesson) {
        CreatePlayerPanels();
      }
      if (m != nullptr) {
        // Applying the colours is also when players take their handicap levels, so the CPU brains
        // are reset after it.
        if (GameType() != kGameLesson) m->ApplyPlayerColors();
        m->ResetCpuBrains();
      }
      PlayGameStart();
      SetState(kStateGameStart);
      break;

    case kStateGameStart:
      // The checks already run during the start effect, so a demo can be aborted, a replay can
      // seek and a pause can open before play begins.
      if (gameStartEffect_ != 0 && !pres.IsGameStartDone()) {
        PlayChecks();
        break;
      }
      infoDisplay_ = 0;
      if (online_->HasNetPlay()) online_->ResetChannels();
      if (m != nullptr) m->BeginPlay();
      if (player != nullptr) player->AllowHistory();
      NotifyTutorialPhase(2, slot);
      services_.system->SetRichPresence(1);
      if (IsOnlineMatch()) gumo::log::Info("match: online round starts");
      SetState(kStatePlay);
      // Must follow SetState: if a check already ends or pauses the round, its state has to be the
      // last one set.
      PlayChecks();
      break;

    case kStatePlay:
      PlayChecks();
      break;

    case kStateRoundOver:
      RoundOver();
      break;

    case kStateMenu:
      if (UpdateMenu()) {
        SetState(nextState_);
        // state_ is the state just taken from nextState_. Leaving play reports the elapsed time;
        // any other choice ends the statistics match.
        if (CountsStatistics()) {
          if (state_ == kStateLeavePlay) {
            services_.system->ReportElapsed(1);
          } else {
            services_.system->EndStatsMatch();
          }
        }
      }
      break;

    case kStateMatchEnd:
      // A replay that has run out and ended moves on without a button press.
      if (player != nullptr && player->AreAllStreamsFinished() && player->IsEnded()) {
        waitTimer_ = 0;
        SetState(kStateRecord);
      } else if (CheckPauseButton()) {
        waitTimer_ = 0;
        if (GetTutorial() != nullptr && services_.academy != nullptr && services_.academy->GetCategory() == 3) {
          if (services_.academy->IsDrillDone()) {
            decision_ = kDecisionLeave;
            SetState(kStateLeavePlay);
          } else {
            SetState(kStateNextRoundSync);
          }
        } else {
          SetState(kStateNextStage);
        }
      }
      break;

    case kStateNextStage:
      // Without a further stage, challenge kind 2 skips the record check and goes straight to the
      // round sync.
      if (!StartNextStage()) {
        SetState(ChallengeKind() == 2 ? kStateNextRoundSync : kStateRecord);
      } else {
        if (IsShortChallenge()) FadeOutMatchEnd();
        SetState(kStateStageReady);
      }
      break;

    case kStateStageReady:
      if (IsNextStageReady()) SetState(kStateRecord);
      break;

    case kStateRecord:
      // A replay must not set a record again, so the check is made only without a replay player.
      if (player == nullptr && CheckNewRecord()) {
        waitTimer_ = kWaitRecord;
        SetState(kStateRecordShown);
      } else {
        connectionTimeout_ = kConnectionTimeout;
        SetState(kStateNextRoundSync);
      }
      break;

    case kStateRecordShown:
      if (IsRecordShown()) {
        connectionTimeout_ = kConnectionTimeout;
        SetState(kStateNextRoundSync);
      }
      break;

    case kStateBetweenRounds:
      if (CheckPauseButton()) {
        waitTimer_ = 0;
        if (m != nullptr) m->FadeOutBgmOnDecision(false);
        if (IsMatchDecided()) {
          SetState(kStateNextStage);
        } else if (GetTutorial() != nullptr) {
          decision_ = kDecisionLeave;
          SetState(kStateLeavePlay);
        } else {
          connectionTimeout_ = kConnectionTimeout;
          SetState(kStateNextRoundSync);
        }
      }
      break;

    case kStateNextRoundSync:
      // States that already took the button press zero waitTimer_, so the player does not have to
      // press again while the barrier is still closed.
      if (waitTimer_ == 0 || CheckPauseButton()) {
        if (!WaitSync(26)) {
          TickConnectionTimeout();
          break;
        }
        if (!IsMatchDecided()) {
          // Counted only after the barrier, so waiting steps do not add rounds.
          roundsPlayed_++;
          decision_ = skipPlay_ != 0 ? kDecisionLeave : kDecisionContinue;
          SetState(kStateLeavePlay);
        } else {
          // Rooms report too: their counters grow, and a member leaving the room after the match
          // no longer ends it as a lost connection.
          if (PlayKind() == kPlayLeague || PlayKind() == kPlayRoom) online_->ReportMatchResult();
          SetState(kStateSave);
        }
      }
      break;

    case kStateSave:
      // Saving must be finished before the end menu can offer a way out of the match.
      if (services_.system->IsSaveWritePending() || services_.system->IsSaveIconShowing()) break;
      // Makes kStateRestart tear down the whole match if the player chooses to play again, not
      // just the round.
      matchRestart_ = 1;
      StoreSetsWon();
      services_.system->SetRichPresence(0);
      if (ChallengeKind() != 0 && ChallengeKind() != 1) FadeOutMatchEnd();
      // With a result window, the end menu waits until kStateResultWindow has closed it.
      if (HasResultWindow() && OpenResultWindow(0)) {
        decision_ = kDecisionLeave;
        SetState(kStateResultWindow);
      } else {
        OpenEndMenu(MenuPad());
      }
      break;

    case kStateLeavePlay:
      if (IsExitRequested() && m != nullptr) m->FadeOutBgmOnDecision(true);
      SetState(kStateFadeOut);
      [[fallthrough]];

    case kStateFadeOut:
      // Called again each step until the screen is black, so the decision is never carried out in
      // view.
      if (pres.FadeToBlack(8)) SetState(kStateDecision);
      break;

    case kStateDecision:
      waitTimer_ = 0;
      OnMenuDecision(decision_);
      break;

    case kStateRestart:
      if (waitTimer_ > 0) {
        waitTimer_--;
        break;
      }
      if (IPauseMenu* menu = pres.GetPauseMenu(); menu != nullptr && menu->IsOpen()) menu->Close();
      KillGameLayers();
      if (m != nullptr) m->EndRound();
      // Between rounds the panels and cut-ins stay. For a new match they are released, and
      // clearing handicapDone_ makes the next round start reset the wins and draw characters
      // again.
      if (matchRestart_ != 0) {
        EndRound();
        pres.ReleaseCutIns();
        ReleasePlayerPanels();
        handicapDone_ = 0;
      }
      // Goes back to the seed and not to kStateSetUp, so Init is not run a second time.
      SetState(kStateSeed);
      break;

    case kStateLeave:
      // Asked again every step until the online side has finished; only then are the substitute
      // marks cleared and the scene changed.
      if (!online_->FinishOnlineMatch(*this)) break;
      ClearSubstituteMarks();
      // A follow-up scene that is not built would leave the match stopped on its last frame:
      // the title takes its place.
      if (!gumo::HasSceneFactory(followUpScene_)) {
        gumo::log::Error("match: the follow-up scene %u (%s) has no factory; going to the title", followUpScene_,
                         gumo::SceneName(followUpScene_));
        followUpScene_ = gumo::kSceneTitle;
      }
      gumo::SceneSwitcher::Request(followUpScene_);
      // Leaving this state keeps the scene request from being repeated on the next step.
      SetState(kStopped);
      break;

    case kStateStopNetwork:
      online_->StopNetwork();
      SetState(kStateLeave);
      break;

    case kStateResultWindow:
      if (IsResultWindowOpen()) {
        CloseResultWindow();
        OpenEndMenu(MenuPad());
      }
      break;

    default:
      break;  // free state numbers do nothing
  }
}

}  // namespace Gumo::Main
