// The match task's side of the pause and end menus: who may pause, which menu kind opens, how a
// chosen item becomes a decision and how the decision becomes the next scene.
#include "src/game/main/base.h"
#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace Gumo::Main {
namespace {

constexpr u32 kPauseButton = 8;
constexpr u32 kMenuButton = 9;
constexpr u32 kRetireHeldMask = 0xCFFF;
constexpr u32 kRetireChord = 0xF03;
constexpr u32 kRetireKey = 0x3F;
constexpr u32 kOptionReplaySaveOffer = 1u << 12;

u32 GameType() { return GetGameSetting()->gameType; }
u32 PlayKind() { return GetGameSetting()->playKind; }
u32 ReturnScene() { return gumo::SceneSwitcher::GetReturnScene(0); }

// The set-up records of the coming match: the five-to-eight-player records in such a match, else
// the four records of the game setting.
u32 SetupRecordCount() {
  if (GameType() == 4) {
    const u32 c = GetGameSetting8P()->playerCount;
    return c > 8 ? 8 : c;
  }
  const u32 c = GetPlayerCount();
  return c > 4 ? 4 : c;
}
const PlayerSettingRecord* SetupRecord(u32 n) {
  return GameType() == 4 ? GetPlayerSetting8P(n) : GetPlayerSetting(n);
}

// End-menu kinds after which the replay can be saved.
bool OffersReplaySave(u32 kind) {
  switch (kind) {
    case 11: case 12: case 13: case 15: case 20: case 23: case 25: case 28: case 31: case 32:
    case 33: case 34: case 38: case 39: case 40: case 42: case 43:
      return true;
    default:
      return false;
  }
}

}  // namespace

u32 Base::MenuPad() const { return GameType() == 4 ? GetFirstPersonPad() : GetLocalPlayerSlot(); }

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

u32 Base::GetFirstPersonPad() const {
  const u32 local = GetLocalPlayerSlot();
  if (PlayKind() == 3) return local;
  const PlayerSettingRecord* first = nullptr;
  for (u32 n = 0; n < SetupRecordCount(); ++n) {
    const PlayerSettingRecord* r = SetupRecord(n);
    if (r == nullptr || r->IsCpu() || r->pad >= 4) continue;
    if ((r->flags & kFlagSetWon) != 0) return r->pad;
    if (first == nullptr) first = r;
  }
  return first != nullptr ? first->pad : local;
}

bool Base::IsAnyPersonButtonTriggered(u32 mask, u32* pad) const {
  IMatchInput& in = *services_.input;
  if (PlayKind() == 3) {
    const u32 p = GetLocalPlayerSlot();
    if (pad != nullptr) *pad = p;
    return (in.GetTriggered(p) & mask) != 0;
  }
  bool anyPerson = false;
  for (u32 n = 0; n < SetupRecordCount(); ++n) {
    const PlayerSettingRecord* r = SetupRecord(n);
    if (r == nullptr || r->IsCpu()) continue;
    anyPerson = true;
    if ((in.GetTriggered(r->pad) & mask) != 0) {
      if (pad != nullptr) *pad = r->pad;
      return true;
    }
  }
  if (!anyPerson) {
    for (u32 p = 0; p < 4; ++p) {
      if ((in.GetTriggered(p) & mask) != 0) {
        if (pad != nullptr) *pad = p;
        return true;
      }
    }
  }
  return false;
}

i32 Base::GetPauseRequester() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr || !menu->IsReady()) return 0;
  if (PlayKind() == 3 && services_.player != nullptr && services_.player->IsSeeking()) return 0;
  if (PlayKind() == 2) return 0;
  IMatchInput& in = *services_.input;
  Manager* m = GetManager();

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

  if (PlayKind() == 1) {
    i32 requester = 0;
    if (online_->PollRoomRequests(&requester)) return requester;
  }
  if (m == nullptr || !m->IsBeforeRoundEnd()) return 0;

  // The retire chord: a person ends a round against CPUs.
  if (CanRetire() && m->ShowsPlayerInfo() && IsPlaying()) {
    const auto isPerson = [](const PlayerSettingRecord* r) {
      return r != nullptr && (!r->IsCpu() || (r->layout & kLayoutSubstitute) != 0);
    };
    bool livingPerson = false;
    for (int n = 0; n < Manager::kMaxPlayers; ++n) {
      IMatchPlayer* p = m->GetPlayer(n);
      const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
      if (p != nullptr && r != nullptr && !r->IsCpu() && !p->IsOut()) livingPerson = true;
    }
    const bool key = in.IsKeyTriggered(kRetireKey);
    for (int n = 0; n < Manager::kMaxPlayers; ++n) {
      IMatchPlayer* p = m->GetPlayer(n);
      const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
      if (p == nullptr || !isPerson(r) || (livingPerson && p->IsOut())) continue;
      const u32 pad = GameType() == 4 ? r->pad : static_cast<u32>(n);
      const bool chord =
          (in.GetHeld(pad) & kRetireHeldMask) == kRetireChord && (in.GetTriggered(pad) & kRetireChord) != 0;
      if (!chord && !key) continue;
      if (PlayKind() != 1) {
        retireRequested_ = 1;
        m->Retire();
      } else {
        online_->SetLocalRetireRequest();
      }
      return 0;
    }
  }

  const bool votePending = online_->IsActive() && online_->IsRetireVotePending();
  if (GameType() == 1 && PlayKind() == 0) {
    if (!votePending)
      for (int n = 0; n < m->GetPlayerCount(); ++n)
        if ((in.GetTriggered(static_cast<u32>(n)) & kPauseButton) != 0) return n + 1;
  } else if (GameType() == 4) {
    u32 pad = 0;
    return IsAnyPersonButtonTriggered(kPauseButton, &pad) ? static_cast<i32>(pad) + 1 : 0;
  } else if (!votePending && (in.GetTriggered(in.GetMainPad()) & kPauseButton) != 0) {
    if (PlayKind() != 1) return static_cast<i32>(GetLocalPlayerSlot()) + 1;
    online_->SetLocalPauseRequest();
    return 0;
  }
  return services_.system->IsStoreOverlayOpen() ? 1 : 0;
}

bool Base::CheckPauseButton() {
  if (waitTimer_ > 0) waitTimer_--;
  if (buttonLock_ > 0) buttonLock_--;
  IMatchInput& in = *services_.input;
  bool pressed = false;
  if (GameType() == 4 && PlayKind() != 3) {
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

u32 Base::GetPauseMenuKind() const {
  const bool replay = PlayKind() == 3;
  switch (GameType()) {
    case 0:
      return replay ? 35 : ReturnScene() == gumo::kSceneTitle ? 22 : 24;
    case 1:
      return replay ? 35 : (PlayKind() == 0 || PlayKind() == 1) ? 27 : 4;
    case 2:
      return replay ? 35 : 5;
    case 3:
    case 6:
      return 6;
    case 4: {
      if (replay) return 35;
      for (u32 n = 0; n < SetupRecordCount(); ++n)
        if (const PlayerSettingRecord* r = SetupRecord(n); r != nullptr && !r->IsCpu()) return 9;
      return 10;
    }
    case 5:
      return replay ? 35 : 44;
    default:
      return 1;
  }
}

u32 Base::GetEndMenuKind() const {
  const bool replay = PlayKind() == 3;
  const u32 replayKind = GetGameSetting()->replayListFlag != 0 ? 37 : 36;
  switch (GameType()) {
    case 0:
      if (replay) return replayKind;
      if (ReturnScene() == gumo::kSceneTitle) return 23;
      return IsSetMatchOver() ? 25 : 42;
    case 1:
      if (replay) return replayKind;
      if (PlayKind() == 0 || PlayKind() == 1) {
        if (online_->IsActive() && !online_->IsLobbyOwner()) return 29;
        return IsSetMatchOver() ? 28 : 42;
      }
      if (PlayKind() == 2) {
        if (!online_->IsLeagueFlagSet()) return 38;
        return IsSetMatchOver() ? 39 : 40;
      }
      return IsSetMatchOver() ? 11 : 42;
    case 2:
      return replay ? replayKind : 26;
    case 3:
      return replayKind;
    case 4:
      if (replay) return replayKind;
      return IsSetMatchOver() ? 20 : 43;
    case 5:
      return ReturnScene() == gumo::kSceneTitle ? 46 : 45;
    case 6:
      return 16;
    default:
      return 11;
  }
}

void Base::OpenPauseMenu(u32 player) {
  if (GameType() == 5 && GetGameSetting()->challengeKind == 0) return;
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) return;
  services_.system->PauseSeAndVoices();
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(2003);
  menu->Open(player, GetPauseMenuKind());
  nextState_ = state_;
  SetState(16);
  if (IsOnlineMatch()) online_->ClearLocalEntry();
  if (CountsStatistics()) services_.system->BeginStatsMatch();
  if (services_.recorder != nullptr) services_.recorder->BeginPause();
}

void Base::OpenEndMenu(u32 player) {
  decision_ = kDecisionContinue;
  nextState_ = 28;
  SetState(16);
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) return;
  const u32 kind = GetEndMenuKind();
  IReplayRecorder* recorder = services_.recorder;
  IReplayPlayer* replay = PlayKind() == 3 ? services_.player : nullptr;
  if ((*GetGameSaveOptions() & kOptionReplaySaveOffer) != 0 && OffersReplaySave(kind) &&
      (recorder != nullptr || replay != nullptr)) {
    const u32 pad = GameType() == 4 ? GetFirstPersonPad() : services_.input->GetMainPad();
    if (recorder != nullptr) {
      recorder->StartSave(0);
      recorder->SetInputPlayer(pad);
    } else {
      replay->StartSave(0);
    }
    replaySavePending_ = 1;
    menu->OpenReplaySave(player, kind);
  } else {
    menu->Open(player, kind);
  }
}

void Base::SetDecision(u32 decision) {
  decision_ = decision;
  nextState_ = 28;
}

void Base::ResumeFromMenu() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu != nullptr && !menu->KeepsOpen()) menu->Close();
  if (services_.recorder != nullptr) services_.recorder->EndPause();
}

bool Base::UpdateMenu() {
  IPauseMenu* menu = services_.presentation->GetPauseMenu();
  if (menu == nullptr) {
    // Nothing can be chosen without a menu object (headless runs): a pause resumes, and the end
    // menu leaves the match instead of replaying it for ever.
    if (nextState_ == 28) decision_ = kDecisionLeave;
    return true;
  }
  IReplayRecorder* recorder = services_.recorder;
  IReplayPlayer* replay = PlayKind() == 3 ? services_.player : nullptr;
  if (replaySavePending_ != 0) {
    const bool busy = recorder != nullptr ? recorder->IsSaveBusy() : replay != nullptr && replay->IsSaveBusy();
    if (busy) return false;
    replaySavePending_ = 0;
    menu->Reset();
    menu->Open(MenuPad(), GetEndMenuKind());
  }
  u32 item = menu->GetItem();
  if (item == 0) return false;
  if (IsOnlineMatch()) {
    if (!online_->IsQueueReady()) return false;
    online_->ClearLocalEntry();
  }
  if (!(item == 23 && online_->IsActive()) && online_->IsActive() && !online_->CheckEndMenuItem(*this, &item))
    return false;

  ISetCounter* counter = services_.presentation->GetSetCounter();
  switch (item) {
    case 1:
    case 22:
      if (menu->GetRowType() == 2) {
        matchRestart_ = 1;
        exitFlag_ = 1;
        if (counter != nullptr) counter->Reset();
      }
      ResetPlayerFlags();
      [[fallthrough]];
    case 12:
      if (online_->IsInternetRoom()) {
        stayInLobby_ = 1;
        SetDecision(kDecisionRematch);
      } else {
        ResumeFromMenu();
      }
      break;
    case 2:
    case 19:
      SetDecision(1);
      break;
    case 3:
      SetDecision(2);
      break;
    case 4:
      SetDecision(3);
      break;
    case 5:
      SetDecision(4);
      break;
    case 7:
    case 11:
    case 15:
    case 18:
      SetDecision(kDecisionLeave);
      break;
    case 8:
    case 13:
      if (replay != nullptr) replay->HideHistoryOnEnd();
      if (counter != nullptr) counter->Reset();
      ResetPlayerFlags();
      matchRestart_ = 1;
      exitFlag_ = 1;
      SetDecision(kDecisionContinue);
      break;
    case 9:
      matchRestart_ = 1;
      exitFlag_ = 1;
      SetDecision(kDecisionContinue);
      break;
    case 10:
      services_.presentation->ToggleReplayInfo();
      if (!menu->KeepsOpen()) menu->Close();
      break;
    case 14:
      SetDecision(7);
      break;
    case 16:
      stayInLobby_ = 0;
      SetDecision(9);
      break;
    case 17:
      if (online_->IsInternetRoom()) {
        stayInLobby_ = 1;
        SetDecision(9);
      } else {
        ResumeFromMenu();
      }
      break;
    case 20:
      SetDecision(11);
      break;
    case 21:
      if (ReturnScene() == gumo::kSceneTitle) {
        SetDecision(10);
        gumo::SceneSwitcher::ClearReturnScene(0);
      } else {
        SetDecision(kDecisionLeave);
        services_.system->MenuReturnMemory()[2] = 0;
      }
      break;
    case 23: {
      const u32 pad = GameType() == 4 ? GetFirstPersonPad() : services_.input->GetMainPad();
      if (recorder != nullptr) {
        recorder->StartSave(1);
        recorder->SetInputPlayer(pad);
      } else if (replay != nullptr) {
        replay->StartSave(1);
      }
      replaySavePending_ = 1;
      return false;
    }
    default:
      break;
  }
  return true;
}

void Base::OnMenuDecision(u32 decision) {
  if (decision >= 1 && decision <= 11) {
    CloseResultWindow();
    ReleaseMatchEndFade();
  }
  u8* memory = services_.system->MenuReturnMemory();
  const u32 kind = PlayKind();
  switch (decision) {
    case 0:
      SetState(31);
      break;
    case 1:
      followUpScene_ = gumo::kSceneMainMenu;
      if (kind != 1 && kind != 2) memory[1] = 1;
      SetState(32);
      break;
    case 2:
      followUpScene_ = gumo::kSceneCharacterSelect;
      SetState(32);
      break;
    case 3:
    case 5:
    case 6:
      if (kind == 1) {
        followUpScene_ = gumo::kSceneAttention;
      } else if (kind == 2) {
        // The league keeps its follow-up scene.
      } else if (GameType() == 3) {
        followUpScene_ = demoAborted_ != 0 ? gumo::kSceneTitle : gumo::kSceneLogo;
      } else {
        if (memory[3] == 0) memory[0] = 0;
        memory[3] = 0;
        followUpScene_ = gumo::SceneSwitcher::GetReturnScene(0);
        gumo::SceneSwitcher::ClearReturnScene(0);
      }
      SetState(online_->IsActive() && online_->IsLocalMode() ? 33 : 32);
      break;
    case 7:
      followUpScene_ = gumo::kSceneMenuScreen27;
      SetState(32);
      break;
    case 8:
      followUpScene_ = gumo::SceneSwitcher::GetCurrentScene();
      SetState(32);
      break;
    case 9:
      followUpScene_ = gumo::kSceneMenuScreen28;
      SetState(32);
      break;
    case 10:
      followUpScene_ = gumo::kSceneTitle;
      SetState(32);
      break;
    case 11:
      followUpScene_ = gumo::kSceneChallengeMenu;
      SetState(32);
      break;
    default:
      // No scene is defined for this decision: leave the match with the follow-up scene as it
      // is rather than staying in the decision state for ever.
      gumo::log::Warn("match: decision %u has no follow-up scene; leaving the match", decision);
      SetState(32);
      break;
  }
  if (decision != 0) {
    if (ISetCounter* counter = services_.presentation->GetSetCounter()) {
      if (decision == 8 || decision == 9) {
        counter->SaveState();
      } else {
        counter->Reset();
      }
    }
  }
  if (Manager* m = GetManager()) m->ResetFinishKind();
}

}  // namespace Gumo::Main
