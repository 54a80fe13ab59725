// The match task's side of the pause and end menus: who may pause, which menu kind opens, how a
// chosen item becomes a decision and how the decision becomes the next scene.
#include "src/game/main/base.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace Gumo::Main {
namespace {

// Both masks are tested for any common bit, so 9 (8 + 1) accepts the pause button or the button of
// bit 0.
constexpr u32 kPauseButton = 8;
constexpr u32 kMenuButton = 9;
// The held mask drops bits 12 and 13 before the comparison, and the other low 16 bits must equal
// the chord exactly: 0x1F03 becomes 0xF03 and matches, 0xF13 does not.
constexpr u32 kRetireHeldMask = 0xCFFF;
constexpr u32 kRetireChord = 0xF03;
constexpr u32 kRetireKey = 0x3F;
// The key that pauses a running round in every key layout (Escape, which the screens name for the
// pause); until the round runs it is read here, since the keyboard then reads as the menus'
// buttons.
constexpr u32 kPauseKey = 0x01;

u32 GameType() { return GetGameSetting()->gameType; }
u32 PlayKind() { return GetGameSetting()->playKind; }
u32 ReturnScene() { return gumo::SceneSwitcher::GetReturnScene(0); }

// The set-up records of the match: the game setting's players (a tournament's match has two, whose
// pad fields name the controllers its people claimed; the match's inputs read the same fields).
u32 SetupRecordCount() {
  // At most 4 records are walked, whatever the player count says.
  const u32 c = GetPlayerCount();
  return c > 4 ? 4 : c;
}
const PlayerSettingRecord* SetupRecord(u32 n) { return GetPlayerSetting(n); }

// End-menu kinds after which the replay can be saved.
bool OffersReplaySave(u32 kind) {
  switch (kind) {
    case kEndOther:
    case kEndSpare12:
    case kEndSpare13:
    case kEndSpare15:
    case kEndEightSetOver:
    case kEndVersusCpuFromTitle:
    case kEndVersusCpuSetOver:
    case kEndVersusSetOver:
    case kEndSpare31:
    case kEndSpare32:
    case kEndSpare33:
    case kEndSpare34:
    case kEndLeagueUncounted:
    case kEndLeagueSetOver:
    case kEndLeagueSetOpen:
    case kEndSetOpen:
    case kEndEightSetOpen:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Eight-player matches take the pad from the set-up records, since a person's pad need not equal
// the slot; the other game types use the local slot.
u32 Base::MenuPad() const { return GameType() == kGameEightPlayers ? GetFirstPersonPad() : GetLocalPlayerSlot(); }

// A match without a manager, or one that needs fewer than two sets, counts as over after a single
// round. Otherwise one player must have reached the target. The presentation's set counter has
// precedence over the manager's own count. With 2 sets to win, 1 to 1 is still open and 2 to 1 is
// over.
bool Base::IsSetMatchOver() const {
  Manager* m = GetManager();
  if (m == nullptr || m->GetSetsToWin() < 2) return true;
  ISetCounter* counter = services_.presentation->GetSetCounter();
  for (int n = 0; n < m->GetPlayerCount(); ++n) {
    const u32 points = counter != nullptr ? counter->GetPoints(static_cast<u32>(n)) : m->GetSetsWon(n);
    if (points >= m->GetSetsToWin()) return true;
  }
  return false;
}

// A person marked with kFlagSetWon goes before an earlier person without the mark. With people on
// pads 2 and 3, the answer is 3 when just the second has the mark, and 2 when neither has it. CPUs
// and records with a pad of 4 or more are passed over; if nobody is left, the local slot is the
// answer.
u32 Base::GetFirstPersonPad() const {
  const u32 local = GetLocalPlayerSlot();
  if (PlayKind() == kPlayReplay) return local;
  const PlayerSettingRecord* first = nullptr;
  for (u32 n = 0; n < SetupRecordCount(); ++n) {
    const PlayerSettingRecord* r = SetupRecord(n);
    if (r == nullptr || r->IsCpu() || r->pad >= 4) continue;
    if ((r->flags & kFlagSetWon) != 0) return r->pad;
    if (first == nullptr) first = r;
  }
  return first != nullptr ? first->pad : local;
}

bool Base::IsPauseTriggered(u32 pad) const {
  IMatchInput& in = *services_.input;
  if ((in.GetTriggered(pad) & kPauseButton) != 0) return true;
  Manager* m = GetManager();
  return m != nullptr && m->IsPhaseIdle() && in.IsKeyboardPlayer(pad) && in.IsKeyTriggered(kPauseKey);
}

// During replay playback just the local slot's pad is asked, and *pad is written even when nothing
// was pressed; in the other cases *pad is written on a hit alone. If the set-up holds no person at
// all, pads 0-3 are tried, so a match between CPUs can still be controlled.
bool Base::IsAnyPersonButtonTriggered(u32 mask, u32* pad) const {
  IMatchInput& in = *services_.input;
  const auto triggers = [&](u32 p) {
    // Escape belongs to the exact mask 8. A caller passing 9 reads the pad buttons alone, even
    // though 9 contains the pause bit.
    return mask == kPauseButton ? IsPauseTriggered(p) : (in.GetTriggered(p) & mask) != 0;
  };
  if (PlayKind() == kPlayReplay) {
    const u32 p = GetLocalPlayerSlot();
    if (pad != nullptr) *pad = p;
    return triggers(p);
  }
  bool anyPerson = false;
  for (u32 n = 0; n < SetupRecordCount(); ++n) {
    const PlayerSettingRecord* r = SetupRecord(n);
    if (r == nullptr || r->IsCpu()) continue;
    anyPerson = true;
    if (triggers(r->pad)) {
      if (pad != nullptr) *pad = r->pad;
      return true;
    }
  }
  if (!anyPerson) {
    for (u32 p = 0; p < 4; ++p) {
      if (triggers(p)) {
        if (pad != nullptr) *pad = p;
        return true;
      }
    }
  }
  return false;
}

// Answers 0 when nobody pauses, otherwise the requester's number plus one, so slot 0 is reported
// as 1. The order of the checks matters, because each early return keeps the later ones from
// running. The call also has effects: it can retire the match, send a room request or record the
// pause frame, so it should run once a frame.
i32 Base::GetPauseRequester() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr || !menu->IsReady()) return 0;
  if (PlayKind() == kPlayReplay && services_.player != nullptr && services_.player->IsSeeking()) return 0;
  if (PlayKind() == kPlayLeague) return 0;
  IMatchInput& in = *services_.input;
  Manager* m = GetManager();

  // With net play, an answer already agreed on comes before a new local press. A local press
  // counts before the end of the round, and the local player's frame (0 without a player) is
  // recorded with it. The retire chord and the checks below are not reached on this path.
  if (online_->HasNetPlay()) {
    const i32 agreed = online_->NetPlayPauseRequester(*this);
    if (agreed != 0) return agreed;
    if (m != nullptr && m->IsBeforeRoundEnd() && (in.GetTriggered(in.GetMainPad()) & kPauseButton) != 0) {
      const u32 slot = GetLocalPlayerSlot();
      IMatchPlayer* p = m->GetPlayer(slot);
      menu->RecordPauseFrame(p != nullptr ? p->GetFrame() : 0);
      return static_cast<i32>(slot) + 1;
    }
    return 0;
  }
  if (online_->IsActive() && !online_->IsQueueReady()) return 0;

  // Room requests are polled before the round-end check below, so a request from the room is still
  // answered when the round is past that point.
  if (PlayKind() == kPlayRoom) {
    i32 requester = 0;
    if (online_->PollRoomRequests(&requester)) return requester;
  }
  if (m == nullptr || !m->IsBeforeRoundEnd()) return 0;

  // The retire chord: a person ends a round against CPUs.
  if (CanRetire() && m->ShowsPlayerInfo() && IsPlaying()) {
    // A CPU that carries the substitute mark counts as a person here, so the chord on that slot's
    // pad can also retire.
    const auto isPerson = [](const PlayerSettingRecord* r) {
      return r != nullptr && (!r->IsCpu() || (r->layout & kLayoutSubstitute) != 0);
    };
    // Substitutes do not count as living people. While one real person is still in play, people
    // who are out cannot retire the round for them; once no real person is left in play, those who
    // are out can.
    bool livingPerson = false;
    for (int n = 0; n < Manager::kMaxPlayers; ++n) {
      IMatchPlayer* p = m->GetPlayer(n);
      const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
      if (p != nullptr && r != nullptr && !r->IsCpu() && !p->IsOut()) livingPerson = true;
    }
    // The key belongs to no pad, so it acts for the first slot that passes the tests below.
    const bool key = in.IsKeyTriggered(kRetireKey);
    for (int n = 0; n < Manager::kMaxPlayers; ++n) {
      IMatchPlayer* p = m->GetPlayer(n);
      const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
      if (p == nullptr || !isPerson(r) || (livingPerson && p->IsOut())) continue;
      const u32 pad = GameType() == kGameEightPlayers ? r->pad : static_cast<u32>(n);
      // The exact hold and the fresh press are both needed: holding the chord for 60 frames fires
      // on the frame that completes it, not 60 times.
      const bool chord =
          (in.GetHeld(pad) & kRetireHeldMask) == kRetireChord && (in.GetTriggered(pad) & kRetireChord) != 0;
      if (!chord && !key) continue;
      // Outside a room the manager retires at once. In a room this merely files the local request
      // with the online steps. Both ways answer 0, so no pause menu opens for the chord.
      if (PlayKind() != kPlayRoom) {
        retireRequested_ = 1;
        m->Retire();
      } else {
        online_->SetLocalRetireRequest();
      }
      return 0;
    }
  }

  const bool votePending = online_->IsActive() && online_->IsRetireVotePending();
  // In local versus the slot number is also the pad number, and the lowest slot wins when two
  // press in the same frame.
  if (GameType() == kGameVersus && PlayKind() == kPlayLocal) {
    if (!votePending)
      for (int n = 0; n < m->GetPlayerCount(); ++n)
        if (IsPauseTriggered(static_cast<u32>(n))) return n + 1;
  } else if (GameType() == kGameEightPlayers) {
    u32 pad = 0;
    // This answers the pad plus one, not the slot plus one. It returns straight away, so neither a
    // pending retire vote nor the store overlay is considered for eight players.
    return IsAnyPersonButtonTriggered(kPauseButton, &pad) ? static_cast<i32>(pad) + 1 : 0;
  } else if (!votePending && IsPauseTriggered(in.GetMainPad())) {
    // In a room a press is just a request and pauses nothing by itself; the requester comes from
    // PollRoomRequests above.
    if (PlayKind() != kPlayRoom) return static_cast<i32>(GetLocalPlayerSlot()) + 1;
    online_->SetLocalPauseRequest();
    return 0;
  }
  // An open store overlay pauses the match as if the first player had asked.
  return services_.system->IsStoreOverlayOpen() ? 1 : 0;
}

// Answers true when a wait may end: on a press, or once waitTimer_ has run out. Both timers drop
// before they are tested, so a waitTimer_ of 3 gives false, false, true, and a buttonLock_ of 2
// blocks a press on the first call but not on the second. Skip play ignores presses and leaves the
// timer alone to end the wait. Call it once a frame, since every call counts down.
bool Base::CheckPauseButton() {
  if (waitTimer_ > 0) waitTimer_--;
  if (buttonLock_ > 0) buttonLock_--;
  IMatchInput& in = *services_.input;
  bool pressed = false;
  if (GameType() == kGameEightPlayers && PlayKind() != kPlayReplay) {
    pressed = IsAnyPersonButtonTriggered(kMenuButton, nullptr);
  } else {
    pressed = (in.GetTriggered(in.GetMainPad()) & kMenuButton) != 0;
  }
  if (pressed && buttonLock_ == 0 && skipPlay_ == 0) {
    if (IsMatchSoundEnabled())
      if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(2001);
    return true;
  }
  return waitTimer_ == 0;
}

// Replay playback gets its own kind in most game types, but demos, lessons and unlisted types are
// decided before it is considered. A versus match that is neither local nor in a room takes the
// league kind.
u32 Base::GetPauseMenuKind() const {
  const bool replay = PlayKind() == kPlayReplay;
  switch (GameType()) {
    case kGameVersusCpu:
      return replay ? kPauseReplay : ReturnScene() == gumo::kSceneTitle ? kPauseVersusCpuFromTitle : kPauseVersusCpu;
    case kGameVersus:
      return replay ? kPauseReplay : (PlayKind() == kPlayLocal || PlayKind() == kPlayRoom) ? kPauseVersus : kPauseLeague;
    case kGameEndless:
      return replay ? kPauseReplay : kPauseEndless;
    case kGameDemo:
    case kGameLesson:
      return kPauseDemoOrLesson;
    case kGameEightPlayers: {
      if (replay) return kPauseReplay;
      for (u32 n = 0; n < SetupRecordCount(); ++n)
        if (const PlayerSettingRecord* r = SetupRecord(n); r != nullptr && !r->IsCpu()) return kPauseEightWithPeople;
      return kPauseEightCpusOnly;
    }
    case kGameChallenge:
      return replay ? kPauseReplay : kPauseChallenge;
    default:
      return kPauseOther;
  }
}

// The kind also decides whether OpenEndMenu offers a replay save, so a changed answer here can
// change that offer. A demo uses a replay kind even when no replay is playing, while challenges
// and lessons keep their own kinds during playback.
u32 Base::GetEndMenuKind() const {
  const bool replay = PlayKind() == kPlayReplay;
  const u32 replayKind = GetGameSetting()->replayListFlag != 0 ? kEndReplayFromList : kEndReplay;
  switch (GameType()) {
    case kGameVersusCpu:
      if (replay) return replayKind;
      // The title check comes before the set check, so a match started from there gets this kind
      // even while its sets are still open.
      if (ReturnScene() == gumo::kSceneTitle) return kEndVersusCpuFromTitle;
      return IsSetMatchOver() ? kEndVersusCpuSetOver : kEndSetOpen;
    case kGameVersus:
      if (replay) return replayKind;
      if (PlayKind() == kPlayLocal || PlayKind() == kPlayRoom) {
        // A guest gets the same menu whether or not the sets are decided; the choice between over
        // and open is left to the lobby owner's menu.
        if (online_->IsActive() && !online_->IsLobbyOwner()) return kEndRoomGuest;
        return IsSetMatchOver() ? kEndVersusSetOver : kEndSetOpen;
      }
      if (PlayKind() == kPlayLeague) {
        // Both waiting rooms set their matches up as play kind 2: a room's match reads the room
        // flag as its league flag (its menu plays again, goes back to the room or leaves the
        // lobby), and only an uncounted league match offers the league menu.
        if (!online_->IsLeagueFlagSet() && !online_->IsInternetRoom()) return kEndLeagueUncounted;
        return IsSetMatchOver() ? kEndLeagueSetOver : kEndLeagueSetOpen;
      }
      return IsSetMatchOver() ? kEndOther : kEndSetOpen;
    case kGameEndless:
      return replay ? replayKind : kEndEndless;
    case kGameDemo:
      return replayKind;
    case kGameEightPlayers:
      if (replay) return replayKind;
      return IsSetMatchOver() ? kEndEightSetOver : kEndEightSetOpen;
    case kGameChallenge:
      return ReturnScene() == gumo::kSceneTitle ? kEndChallengeFromTitle : kEndChallenge;
    case kGameLesson:
      return kEndLesson;
    default:
      return kEndOther;
  }
}

void Base::OpenPauseMenu(u32 player) {
  // Challenge kind 0 has no pause: the call returns before any sound, state or recorder is
  // touched.
  if (GameType() == kGameChallenge && GetGameSetting()->challengeKind == 0) return;
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) return;
  services_.system->PauseSeAndVoices();
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(2003);
  menu->Open(player, GetPauseMenuKind());
  // The interrupted state must be kept before SetState replaces it, because the menu state
  // continues with nextState_.
  nextState_ = state_;
  SetState(kStateMenu);
  if (IsOnlineMatch()) online_->ClearLocalEntry();
  if (CountsStatistics()) services_.system->BeginStatsMatch();
  if (services_.recorder != nullptr) services_.recorder->BeginPause();
}

// Continue is the decision until an item replaces it, so closing the menu without another choice
// leads to a further round. The state changes even without a menu object; UpdateMenu then turns
// the decision into leaving.
void Base::OpenEndMenu(u32 player) {
  decision_ = kDecisionContinue;
  nextState_ = kStateLeavePlay;
  SetState(kStateMenu);
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) return;
  const u32 kind = GetEndMenuKind();
  if (IsOnlineMatch()) gumo::log::Info("match: online end menu open (kind %u)", kind);
  IReplayRecorder* recorder = services_.recorder;
  IReplayPlayer* replay = PlayKind() == kPlayReplay ? services_.player : nullptr;
  // Three things must hold for the offer: the option bit, a kind that OffersReplaySave accepts,
  // and a recorder or a playing replay to save from. If one is absent, the end menu opens
  // directly.
  if ((*GetGameSaveOptions() & kOptionReplaySaveOffer) != 0 && OffersReplaySave(kind) &&
      (recorder != nullptr || replay != nullptr)) {
    const u32 pad = GameType() == kGameEightPlayers ? GetFirstPersonPad() : services_.input->GetMainPad();
    if (recorder != nullptr) {
      recorder->StartSave(0);
      recorder->SetInputPlayer(pad);
    } else {
      replay->StartSave(0);
    }
    // This mark makes UpdateMenu wait until the save is no longer busy before it opens the real
    // end menu.
    replaySavePending_ = 1;
    menu->OpenReplaySave(player, kind);
  } else {
    menu->Open(player, kind);
  }
}

// The decision does not act at once. The sequence first goes through leaving play and the fade to
// black, and then hands it to OnMenuDecision.
void Base::SetDecision(u32 decision) {
  decision_ = decision;
  nextState_ = kStateLeavePlay;
}

// Leaves nextState_ and decision_ alone, so the caller's earlier choice of where to continue
// stands. EndPause matches the BeginPause of OpenPauseMenu.
void Base::ResumeFromMenu() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu != nullptr && !menu->KeepsOpen()) menu->Close();
  if (services_.recorder != nullptr) services_.recorder->EndPause();
}

// Answers true when the menu is finished and the sequence may go to nextState_, and false while it
// must be called again. Anything an item changes has to be set before true is returned.
bool Base::UpdateMenu() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) {
    // Nothing can be chosen without a menu object (headless runs): a pause resumes, and the end
    // menu leaves the match instead of replaying it for ever.
    if (nextState_ == kStateLeavePlay) decision_ = kDecisionLeave;
    return true;
  }
  IReplayRecorder* recorder = services_.recorder;
  IReplayPlayer* replay = PlayKind() == kPlayReplay ? services_.player : nullptr;
  if (replaySavePending_ != 0) {
    // With a recorder present its state alone decides. With neither recorder nor replay nothing is
    // busy, so the end menu comes back on the next call.
    const bool busy = recorder != nullptr ? recorder->IsSaveBusy() : replay != nullptr && replay->IsSaveBusy();
    if (busy) return false;
    replaySavePending_ = 0;
    menu->Reset();
    menu->Open(MenuPad(), GetEndMenuKind());
  }
  u32 item = menu->GetItem();
  if (item == 0) {
    // An online end menu tells the player who has not chosen yet that a member of the match left.
    if (nextState_ == kStateLeavePlay && online_->IsActive() && online_->WatchOpenEndMenu()) menu->DisableRematchItems();
    return false;
  }
  if (IsOnlineMatch()) {
    // The choice is not lost: returning false leaves the menu state in place, and the item is read
    // again on a later call.
    if (!online_->IsQueueReady()) return false;
    online_->ClearLocalEntry();
  }
  // The online steps receive the item by address and can replace it before the switch sees it;
  // false holds the menu. Saving a replay skips this check.
  if (!(item == kItemSaveReplay && online_->IsActive()) && online_->IsActive() && !online_->CheckEndMenuItem(*this, &item))
    return false;
  if (IsOnlineMatch() && state_ == kStateMenu && nextState_ == kStateLeavePlay)
    gumo::log::Info("match: online end menu item %u chosen", item);

  ISetCounter* counter = services_.presentation->GetSetCounter();
  switch (item) {
    case kItemContinue:
    case kItemChallengeContinue:
      // Row type 2 turns continuing into a fresh match: the set counter starts over, and exitFlag_
      // makes IsExitRequested true even while decision_ is 0.
      if (menu->GetRowType() == 2) {
        matchRestart_ = 1;
        exitFlag_ = 1;
        if (counter != nullptr) counter->Reset();
      }
      ResetPlayerFlags();
      [[fallthrough]];
    case kItemResume:
      // A counted league match plays on as a rematch in the same lobby, as a room plays again.
      if (online_->IsInternetRoom() || (PlayKind() == kPlayLeague && online_->IsLeagueFlagSet())) {
        stayInLobby_ = 1;
        SetDecision(kDecisionRematch);
      } else {
        // The same items serve both menus. After a pause nextState_ is the interrupted state and
        // play goes on there; after the end menu it is kStateLeavePlay with the continue decision,
        // which leads to another round.
        ResumeFromMenu();
      }
      break;
    case kItemMainMenu:
    case kItemEightMainMenu:
      SetDecision(kDecisionMainMenu);
      break;
    case kItemCharacterSelect:
      SetDecision(kDecisionCharacterSelect);
      break;
    case kItemReturn:
      SetDecision(kDecisionReturn);
      break;
    case kItemQuit:
      SetDecision(kDecisionQuit);
      break;
    case kItemLeave:
    case kItemReplayLeave:
    case kItemCpuLeave:
    case kItemEightLeave:
      SetDecision(kDecisionLeave);
      break;
    case kItemRestart:
    case kItemReplayRestart:
      // A restart drops the sets won so far and the player flags along with the round. The retry
      // item below requests a fresh match too, but leaves the counter and the flags as they are.
      if (replay != nullptr) replay->HideHistoryOnEnd();
      if (counter != nullptr) counter->Reset();
      ResetPlayerFlags();
      matchRestart_ = 1;
      exitFlag_ = 1;
      SetDecision(kDecisionContinue);
      break;
    case kItemRetry:
      matchRestart_ = 1;
      exitFlag_ = 1;
      SetDecision(kDecisionContinue);
      break;
    case kItemReplayInfo:
      services_.presentation->ToggleReplayInfo();
      // No decision is set, so the sequence continues with the nextState_ chosen when the menu was
      // opened.
      if (!menu->KeepsOpen()) menu->Close();
      break;
    case kItemLeagueMenu:
      SetDecision(kDecisionMenuScreen27);
      break;
    case kItemLeaveLobby:
      // The room rematch below uses the same decision with stayInLobby_ at 1, so this flag is what
      // tells the two apart once the decision has been made.
      stayInLobby_ = 0;
      SetDecision(kDecisionMenuScreen28);
      break;
    case kItemRoomRematch:
      if (online_->IsInternetRoom()) {
        stayInLobby_ = 1;
        SetDecision(kDecisionMenuScreen28);
      } else {
        ResumeFromMenu();
      }
      break;
    case kItemChallengeMenu:
      SetDecision(kDecisionChallengeMenu);
      break;
    case kItemTitleOrLeave:
      // The return scene has to be compared before ClearReturnScene drops it.
      if (ReturnScene() == gumo::kSceneTitle) {
        SetDecision(kDecisionTitle);
        gumo::SceneSwitcher::ClearReturnScene(0);
      } else {
        SetDecision(kDecisionLeave);
        services_.system->ReturnMemory()->flag2 = 0;
      }
      break;
    case kItemSaveReplay: {
      const u32 pad = GameType() == kGameEightPlayers ? GetFirstPersonPad() : services_.input->GetMainPad();
      if (recorder != nullptr) {
        recorder->StartSave(1);
        recorder->SetInputPlayer(pad);
      } else if (replay != nullptr) {
        replay->StartSave(1);
      }
      // Returning false keeps the menu state. The following calls wait for the save and then open
      // the end menu again, so a further item can be chosen.
      replaySavePending_ = 1;
      return false;
    }
    default:
      break;
  }
  return true;
}

// Sets the follow-up scene before the state that asks for it, and every decision ends in a state
// change, so the sequence cannot stay in the decision state.
void Base::OnMenuDecision(u32 decision) {
  // This is a numeric range, so it relies on the order of the decision codes: a code placed
  // outside it would leave the result window and the match-end fade in place.
  if (decision >= kDecisionMainMenu && decision <= kDecisionChallengeMenu) {
    CloseResultWindow();
    ReleaseMatchEndFade();
  }
  MenuReturnMemory& memory = *services_.system->ReturnMemory();
  const u32 kind = PlayKind();
  switch (decision) {
    case kDecisionContinue:
      SetState(kStateRestart);
      break;
    case kDecisionMainMenu:
      followUpScene_ = gumo::kSceneMainMenu;
      if (kind != kPlayRoom && kind != kPlayLeague) memory.soloFlag = 1;
      SetState(kStateLeave);
      break;
    case kDecisionCharacterSelect:
      followUpScene_ = gumo::kSceneCharacterSelect;
      SetState(kStateLeave);
      break;
    case kDecisionReturn:
    case kDecisionReturnAlt:
    case kDecisionLeave:
      if (kind == kPlayRoom) {
        followUpScene_ = gumo::kSceneAttention;
      } else if (kind == kPlayLeague) {
        // The league keeps its follow-up scene.
      } else if (GameType() == kGameDemo) {
        followUpScene_ = demoAborted_ != 0 ? gumo::kSceneTitle : gumo::kSceneLogo;
      } else {
        // A set flag3 keeps active alive for one departure. With both at 1, the first pass clears
        // flag3 and keeps active; the second finds flag3 at 0 and clears active.
        if (memory.flag3 == 0) memory.active = 0;
        memory.flag3 = 0;
        followUpScene_ = gumo::SceneSwitcher::GetReturnScene(0);
        gumo::SceneSwitcher::ClearReturnScene(0);
      }
      // A local network session has to be stopped first; that state then goes on to kStateLeave
      // itself.
      SetState(online_->IsActive() && online_->IsLocalMode() ? kStateStopNetwork : kStateLeave);
      break;
    case kDecisionMenuScreen27:
      followUpScene_ = gumo::kSceneMenuScreen27;
      SetState(kStateLeave);
      break;
    case kDecisionRematch:
      // A rematch loads the scene that is running now once more, which builds a new match task.
      followUpScene_ = gumo::SceneSwitcher::GetCurrentScene();
      SetState(kStateLeave);
      break;
    case kDecisionMenuScreen28:
      followUpScene_ = gumo::kSceneMenuScreen28;
      SetState(kStateLeave);
      break;
    case kDecisionTitle:
      followUpScene_ = gumo::kSceneTitle;
      SetState(kStateLeave);
      break;
    case kDecisionChallengeMenu:
      followUpScene_ = gumo::kSceneChallengeMenu;
      SetState(kStateLeave);
      break;
    default:
      // No scene is defined for this decision: leave the match with the follow-up scene as it
      // is rather than staying in the decision state for ever.
      gumo::log::Warn("match: decision %u has no follow-up scene; leaving the match", decision);
      SetState(kStateLeave);
      break;
  }
  // Continuing stays in this scene, so the counter is left alone. A rematch or menu screen 28
  // saves it for the set-up of the next match; the other decisions end the series and reset it.
  if (decision != kDecisionContinue) {
    if (ISetCounter* counter = services_.presentation->GetSetCounter()) {
      if (decision == kDecisionRematch || decision == kDecisionMenuScreen28) {
        counter->SaveState();
      } else {
        counter->Reset();
      }
    }
  }
  if (Manager* m = GetManager()) m->ResetFinishKind();
}

}  // namespace Gumo::Main
