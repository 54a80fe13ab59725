/*
 * Runs the menu shown when a match is paused or has ended, from the request to open it to the
 * chosen item. Update steps a state machine: a pause with net play first has the peers agree on a
 * requester, then Build makes the scene and its item tasks, InputStep moves the cursor until
 * something is decided, and the decision is sent. The item tasks watch the cursor and the decided
 * item, play the panel motions and, once the closing motion has ended, report the choice through
 * SetDecision. The countdown lives in the scene player, which an after-match menu reuses when it
 * is built again.
 */
#include "src/game/view/pause_menu.h"

#include <cstdio>

#include "src/game/main/menu_codes.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/view/menu_link.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo {
namespace {

PauseMenu* g_menu = nullptr;

// Pad buttons of the menu.
constexpr u32 kButtonA = 0x01;
constexpr u32 kPauseButton = 0x08;
// This mask holds button A and the pause button, so in an after-match menu either one decides the
// item at the cursor.
constexpr u32 kDecideMask = 0x09;
constexpr u32 kUp = 0x40;
constexpr u32 kDown = 0x80;
// The keys that pause a match: Escape in every key layout, F1 in all but the mouse layout. Under
// the menu the keyboard reads as menu buttons (Escape is back there), so the menu takes these keys
// itself as its pause button: the key that opened the menu closes it.
constexpr u32 kPauseKeys[] = {0x01, 0x3B};
// The task layers a pause freezes: 2-7.
constexpr u16 kPausedLayers = 252;
constexpr i32 kCountdownStep = 60;  // a second is counted after 61 frames
// Sounds.
constexpr u32 kSeDecide = 2001;
constexpr u32 kSeCursor = 2004;
constexpr u32 kSeRefused = 2005;

const char* const kLogoCasts[3] = {"po_logo", "nobashi_logo", "zu_logo"};
const char* const kPlayerMarks[2] = {"player_L", "player_R"};
// Motion names of a panel: {normal, disabled}.
enum PanelMotion { kInOn, kInOff, kOn, kOff, kLoopOn, kLoopOff, kPress, kOutOn, kOutOff };
// The second row must keep the order of the first, because PanelMotion indexes both and only the
// row changes when an item is disabled.
const char* const kPanelMotions[2][9] = {
    {"in_on", "in_off", "on", "off", "loop_on", "loop_off", "press", "out_on", "out_off"},
    {"in_on2", "in_off2", "on2", "off2", "loop_on2", "loop_off2", "press2", "out_on2", "out_off2"},
};

bool IsCountdownItem(u32 item) {
  return item == Main::kItemContinue || item == Main::kItemRoomRematch || item == Main::kItemChallengeContinue;
}

u32 CurrentGameType() { return GetGameSetting()->gameType; }
u32 CurrentPlayKind() { return GetGameSetting()->playKind; }

// An empty handle is skipped, so a layer that the scene lacks simply plays nothing.
void PlayLayerMotion(gumo::TideWalkLayerHandle layer, const char* name) {
  if (layer) layer.PlayAnimation(layer.GetAnimationId(name), true);
}

// Every image cast in the subtree of a cast shows the cell (the handle does nothing on others).
void SetCellInTree(const gumo::TideWalkCastHandle& root, int32_t cell) {
  if (!root) return;
  gumo::TideWalkCastHandle(root).SetImageCell(cell);
  for (TideWalk::CastRef c = root.Get()->GetFirstChild(); c; c = c->GetNextSibling())
    SetCellInTree(gumo::TideWalkCastHandle(c), cell);
}

// The label cell of an item with the after-match overrides of item 1.
u16 LabelCell(u32 variant, u32 item, const PauseMenuKindRow& row) {
  // After a match the item's label depends on the situation: menu mode 2 borrows the label of the
  // return item, challenge kinds 0 to 2 use the play-again cell, and so does the endless game in
  // four of the languages. Everything else falls through to the table.
  if (item == Main::kItemContinue && row.afterMatch != 0) {
    if (row.mode == 2) return GetPauseMenuLabelCell(variant, Main::kItemReturn);
    const i32 challenge = GetGameSetting()->challengeKind;
    if (challenge >= 0 && challenge <= 2) return kPauseMenuPlayAgainCell;
    const u32 language = gumo::file::GetLanguage();
    if (CurrentGameType() == kGameEndless && (language == 1 || language == 4 || language == 5 || language == 6))
      return kPauseMenuPlayAgainCell;
  }
  return GetPauseMenuLabelCell(variant, item);
}

}  // namespace

// ---- The scene player

PauseMenuTideWalkScenePlayer::PauseMenuTideWalkScenePlayer(gumo::TaskBase* owner, gumo::ResTideWalkProject* project,
                                                           const char* scene)
    : gumo::TideWalkScenePlayer(owner, project, scene) {}

PauseMenuTideWalkScenePlayer::~PauseMenuTideWalkScenePlayer() { RemovePanels(); }

// Only layers made with AddLayerCopy are removed from the scene. The replay panel is the scene's
// own layer, so just the handle to it is dropped and a later build can find it again.
void PauseMenuTideWalkScenePlayer::RemovePanels() {
  for (int i = 0; i < kMaxPanels; ++i) {
    if (panelCopied_[i]) RemoveLayer(panels_[i]);
    panels_[i].ReleaseRef();
    anchors_[i].ReleaseRef();
    panelCopied_[i] = false;
  }
}

const gumo::TideWalkLayerHandle& PauseMenuTideWalkScenePlayer::GetPanelLayer(int i) const {
  // The empty handle is static because the method returns a reference, which must stay valid for
  // an index out of range too.
  static const gumo::TideWalkLayerHandle kNone;
  return i >= 0 && i < kMaxPanels ? panels_[i] : kNone;
}

void PauseMenuTideWalkScenePlayer::SelectIndexLayer() {
  if (afterMatch_ != 0) return;
  const gumo::TideWalkLayerHandle adv = GetLayer("pause_index_adv");
  // A pause scene with the adv index layer but no four-item adv layer uses the plain index layer
  // and hides the adv one. BuildPanels may still replace this choice further on.
  if (!GetLayer("pause_index_4_adv") && adv) {
    indexLayer_ = GetLayer("pause_index");
    gumo::TideWalkLayerHandle(adv).SetVisible(false);
  }
}

// Sets up the layers for one menu kind and fills panels_ and anchors_ in step, one pair per shown
// item. With rebuild set, the remaining seconds and the expired flag are kept, so reopening an
// after-match menu neither restarts its countdown nor brings expired items back.
void PauseMenuTideWalkScenePlayer::BuildPanels(const Setup& setup, bool rebuild) {
  const PauseMenuKindRow& row = GetPauseMenuKindRow(setup.kind);
  RemovePanels();
  panelCount_ = row.count;
  afterMatch_ = row.afterMatch;
  if (!rebuild) {
    countdownSeconds_ = row.countdown;
    countdownFrames_ = 0;
    countdownRunning_ = countdownExpired_ = 0;
  }
  hasReplayItem_ = PauseMenuKindHasReplayItem(setup.kind) ? 1 : 0;
  // A replay that is already saved takes its item out of the menu; the same condition is applied
  // in GetItemCount and BuildItemTasks, and the three must agree.
  if (hasReplayItem_ != 0 && setup.replaySaved) {
    panelCount_--;
    hasReplayItem_ = 0;
  }
  panelState_ = kOpening;
  pressing_ = 0;
  countdownShown_ = 0;
  indexLayer_.ReleaseRef();
  SelectIndexLayer();
  // This layer is the template that the item panels are copied from, so it stays hidden itself.
  gumo::TideWalkLayerHandle(GetLayer("pause_panel")).SetVisible(false);

  const u32 n = panelCount_ - (hasReplayItem_ != 0 ? 1 : 0);
  for (u32 k = 2; k <= 6; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "pause_index_%u", k);
    gumo::TideWalkLayerHandle layer = GetLayer(name);
    if (!layer) continue;
    // The index layer is picked by the number of ordinary items, with 2 as the least. Five items
    // including an unsaved replay give n = 4: after a match pause_index_4 is shown, but in a pause
    // menu it is passed over because pause_index_4_replay takes its place below.
    const bool chosen = (k == n || (n < 2 && k == 2)) && !(afterMatch_ == 0 && hasReplayItem_ != 0 && k == 4);
    layer.SetVisible(chosen);
    if (chosen) indexLayer_ = layer;
  }
  gumo::TideWalkLayerHandle replayPanel = GetLayer("replay_panel");
  if (afterMatch_ == 0) {
    gumo::TideWalkLayerHandle(GetLayer("pause_index_4_adv")).SetVisible(false);
    gumo::TideWalkLayerHandle replayIndex = GetLayer("pause_index_4_replay");
    replayIndex.SetVisible(hasReplayItem_ != 0);
    if (hasReplayItem_ != 0 && replayIndex) indexLayer_ = replayIndex;
  } else {
    gumo::TideWalkLayerHandle time = GetLayer("time");
    if (countdownSeconds_ == 0) {
      time.SetVisible(false);
    } else {
      countdownShown_ = 1;
      time.SetVisible(true);
      ShowDigits();
      PlayLayerMotion(time, "in");
    }
  }
  if (hasReplayItem_ == 0) replayPanel.SetVisible(false);

  int position = 0;
  for (u32 i = 0; i < row.count && i < kPauseMenuMaxItems; ++i) {
    const u32 item = row.items[i];
    // The anchor name follows the place in the row while panels_ and anchors_ fill without gaps.
    // Once this item is skipped, the two counts stay equal only if it stands last in its row.
    if (item == kPauseMenuItemReplay && setup.replaySaved) continue;
    const bool replay = item == kPauseMenuItemReplay;
    gumo::TideWalkLayerHandle panel = replay ? replayPanel : AddLayerCopy(GetLayer("pause_panel"));
    panelCopied_[position] = !replay && panel;
    const int set = setup.disableExpired && IsCountdownItem(item) ? 1 : 0;
    PlayLayerMotion(panel, kPanelMotions[set][i == 0 ? kInOn : kInOff]);
    // The panel stays hidden until UpdateAnimation has moved it to its anchor; otherwise it could
    // show for a frame at the template's position.
    panel.SetVisible(false);
    if (replay) {
      anchors_[position] = indexLayer_.GetCast("lay_replay");
    } else {
      char name[24];
      std::snprintf(name, sizeof name, "lay_panel_%u", i + 1);
      anchors_[position] = indexLayer_.GetCast(name);
      const u16 cell = LabelCell(setup.labelVariant, item, row);
      if (cell != kPauseMenuNoCell) SetCellInTree(panel.GetCast("pos"), cell);
    }
    panels_[position] = panel;
    ++position;
  }
  PlayLayerMotion(indexLayer_, "in");
  ShowLogos(false);
  SetPlayerMarks(0);
}

void PauseMenuTideWalkScenePlayer::PlayItemMotion(i32 index, const char* name) {
  PlayLayerMotion(index < 0 ? indexLayer_ : GetPanelLayer(index), name);
}

// A missing layer counts as ended, so the item tasks, which wait on this, do not stall on a scene
// without that layer.
bool PauseMenuTideWalkScenePlayer::IsItemMotionEnded(i32 index) const {
  const gumo::TideWalkLayerHandle& layer = index < 0 ? indexLayer_ : GetPanelLayer(index);
  return !layer || layer.IsAnimationEnded();
}

void PauseMenuTideWalkScenePlayer::PlayTimeMotion(const char* name) { PlayLayerMotion(GetLayer("time"), name); }

void PauseMenuTideWalkScenePlayer::UpdateAnimation() {
  // The base update has to come first: the anchors move with the index layer's animation, and the
  // panels copy the positions it has just produced.
  gumo::TideWalkScenePlayer::UpdateAnimation();
  for (int i = 0; i < kMaxPanels; ++i) {
    if (!panels_[i]) continue;
    gumo::TideWalkCastHandle pos = panels_[i].GetCast("pos");
    if (anchors_[i] && pos) {
      float at[2], scale[2];
      anchors_[i].GetWorldPositionAndScale(at, scale);
      // Only the position is handed on; the anchor's scale is read but not applied to the panel.
      pos.SetPositionAndScale(at, nullptr);
      panels_[i].ApplyCurrentFrame();
    }
    if (!panels_[i].IsVisible()) panels_[i].SetVisible(true);
  }
  if (countdownRunning_ == 0) return;
  // The counter passes 60 on the 61st frame. Zero is held for a full step as well, so a countdown
  // of 10 expires after 11 steps, or 671 frames.
  if (++countdownFrames_ <= kCountdownStep) return;
  countdownFrames_ = 0;
  if (countdownSeconds_ > 0) {
    countdownSeconds_--;
    ShowDigits();
  } else {
    countdownRunning_ = 0;
    countdownExpired_ = 1;
  }
}

void PauseMenuTideWalkScenePlayer::StartCountdown() {
  // A menu without a countdown, or one whose seconds have run out, does not start, so it cannot
  // expire from here.
  if (countdownSeconds_ == 0) return;
  countdownRunning_ = 1;
  countdownFrames_ = 0;
}

void PauseMenuTideWalkScenePlayer::ShowDigits() {
  gumo::TideWalkLayerHandle time = GetLayer("time");
  gumo::TideWalkCastHandle tens = time.GetCast("time_number0");
  gumo::TideWalkCastHandle units = time.GetCast("time_number1");
  // With 25 seconds left the cells are 2 and 5; with 7 left the tens digit is 0 and is hidden
  // rather than drawn.
  const u32 t = countdownSeconds_ / 10 % 10;
  tens.SetImageCell(static_cast<int32_t>(t));
  tens.SetVisible(t != 0);
  units.SetImageCell(static_cast<int32_t>(countdownSeconds_ % 10));
}

// Starts each closing motion and jumps straight to its last frame, so the menu looks as if it had
// already closed and no motion is seen.
void PauseMenuTideWalkScenePlayer::ShowClosedPose() {
  auto toEnd = [](gumo::TideWalkLayerHandle layer, const char* motion) {
    if (!layer) return;
    PlayLayerMotion(layer, motion);
    if (TideWalk::Layer* l = layer.Get()) l->SetFrame(l->GetEndFrame());
    layer.ApplyCurrentFrame();
  };
  toEnd(indexLayer_, "out");
  toEnd(GetLayer("time"), "out");
  for (const gumo::TideWalkLayerHandle& panel : panels_) toEnd(panel, kPanelMotions[0][kOutOff]);
}

void PauseMenuTideWalkScenePlayer::ShowLogos(bool shown) {
  const gumo::TideWalkLayerHandle layer = indexLayer_ ? indexLayer_ : GetLayer("pause_index");
  for (const char* name : kLogoCasts) layer.GetCast(name).SetVisible(shown);
}

// Takes a player number counted from 1 and shows image cell p - 1; 0 hides both marks.
void PauseMenuTideWalkScenePlayer::SetPlayerMarks(u32 p) {
  const gumo::TideWalkLayerHandle layer = indexLayer_ ? indexLayer_ : GetLayer("pause_index");
  for (const char* name : kPlayerMarks) {
    gumo::TideWalkCastHandle mark = layer.GetCast(name);
    if (p > 0) mark.SetImageCell(static_cast<int32_t>(p - 1));
    mark.SetVisible(p > 0);
  }
}

// ---- Item tasks

PauseMenuItemTask::PauseMenuItemTask(PauseMenu* menu, i32 index, u32 item, bool on)
    : gumo::TaskBase(kTaskLayer, menu), menu_(menu), index_(index), on_(on ? 1 : 0), item_(item) {}

const char* PauseMenuItemTask::Motion(int which) const { return kPanelMotions[motionSet_ != 0 ? 1 : 0][which]; }

// Index -1 marks the one task that drives the index layer and the countdown; the other tasks each
// drive one item panel. Every task ends itself as soon as the menu is no longer open.
void PauseMenuItemTask::Update() {
  if (!menu_->IsOpen()) {
    Kill();
    return;
  }
  PauseMenuTideWalkScenePlayer* player = menu_->GetMainPlayer();
  if (player == nullptr) return;
  if (index_ < 0) {
    UpdatePanel(player);
  } else {
    UpdateItem(player);
  }
}

// State 0 waits for a change, 1 plays a cursor change, 2 plays the press and 3 is the end. Changes
// are noticed only in state 0, so a cursor move during a running motion is caught up when that
// motion ends.
void PauseMenuItemTask::UpdateItem(PauseMenuTideWalkScenePlayer* player) {
  const bool atCursor = index_ == menu_->GetCursor();
  switch (state_) {
    case 0:
      // Another item's press has closed the panel, so this item leaves too. The test stands first
      // so that a late cursor change cannot start a new motion on a closing menu.
      if (player->GetPanelState() >= PauseMenuTideWalkScenePlayer::kClosing) {
        if (on_ != 0) player->StopCountdown();
        player->PlayItemMotion(index_, Motion(on_ != 0 ? kOutOn : kOutOff));
        state_ = 3;
      } else if ((on_ != 0) != atCursor) {
        player->PlayItemMotion(index_, Motion(atCursor ? kOn : kOff));
        on_ = atCursor ? 1 : 0;
        state_ = 1;
      } else if (on_ != 0 && menu_->GetDecidedItem() != 0) {
        player->PlayItemMotion(index_, Motion(kPress));
        // While this flag is set, UpdatePanel neither leaves the lobby nor switches items to their
        // disabled look, so an expiry in mid-press does not disturb the chosen item.
        player->SetPressing(true);
        state_ = 2;
      }
      break;
    case 1:
      if (player->IsItemMotionEnded(index_)) {
        player->PlayItemMotion(index_, Motion(on_ != 0 ? kLoopOn : kLoopOff));
        state_ = 0;
      }
      break;
    case 2:
      if (player->IsItemMotionEnded(index_)) {
        // Setting the panel state is the signal to the rest: the other items see it in their state
        // 0 and UpdatePanel moves on to wait for the index layer.
        player->SetPanelState(PauseMenuTideWalkScenePlayer::kClosing);
        player->PlayItemMotion(-1, "out");
        player->PlayItemMotion(index_, Motion(kOutOn));
        if (player->IsCountdownShown()) player->PlayTimeMotion("out");
        player->SetPressing(false);
        state_ = 3;
      }
      break;
    default:
      break;
  }
}

// State 0 waits for the opening motion, 1 and 2 are the shown menu before and after items were
// disabled, 3 waits for the closing motion, and 4 is the end.
void PauseMenuItemTask::UpdatePanel(PauseMenuTideWalkScenePlayer* player) {
  switch (state_) {
    case 0:
      if (player->GetPanelState() == PauseMenuTideWalkScenePlayer::kClosing) {
        state_ = 1;
      } else if (player->IsItemMotionEnded(-1)) {
        player->PlayItemMotion(-1, "loop");
        player->SetPanelState(PauseMenuTideWalkScenePlayer::kShown);
        state_ = 1;
        // The countdown starts only now, so the opening motion costs the player no time.
        player->StartCountdown();
      }
      break;
    case 1:
    case 2:
      // lobbyLeft_ makes this a single attempt, even when the link was not in a lobby at that
      // moment.
      if (lobbyLeft_ == 0 && player->IsCountdownExpired() && !player->IsPressing()) {
        MatchMenuLink& link = GetMatchMenuLink();
        if (link.IsInLobby()) link.LeaveLobby();
        lobbyLeft_ = 1;
      }
      if (state_ == 1 && menu_->AreCountdownItemsDisabled() && !player->IsPressing()) {
        // Slot 0 is this task itself, so the scan starts at 1. A null slot does not end it before
        // the highest item number is passed, because a saved replay leaves a gap in the list.
        for (u32 n = 1;; ++n) {
          PauseMenuItemTask* t = menu_->GetItemTask(n);
          if (t == nullptr) {
            if (n > kPauseMenuMaxItems) break;
            continue;
          }
          if (!IsCountdownItem(t->GetItem())) continue;
          t->SetMotionSet(1);
          player->PlayItemMotion(t->GetIndex(), t->Motion(t->IsOn() ? kLoopOn : kLoopOff));
        }
        state_ = 2;
      }
      if (player->GetPanelState() != PauseMenuTideWalkScenePlayer::kShown) state_ = 3;
      break;
    case 3:
      if (player->IsItemMotionEnded(-1)) {
        player->SetPanelState(PauseMenuTideWalkScenePlayer::kClosed);
        // The choice was stored when the player decided, but it is reported only here, after the
        // closing motion, so whoever reads the decision does not act while the menu is still
        // moving.
        menu_->SetDecision(menu_->GetDecidedItem());
        state_ = 4;
        // Choosing the replay item leaves the countdown running; this flag lets StepIdle leave the
        // lobby if it expires afterwards.
        if (player->IsAfterMatch() && menu_->GetDecidedItem() == kPauseMenuItemReplay &&
            player->GetCountdownSeconds() > 0) {
          menu_->countdownLeave_ = 1;
        }
      }
      break;
    default:
      break;
  }
}

// ---- The menu

PauseMenu* PauseMenu::Get() { return g_menu; }

PauseMenu::PauseMenu(gumo::TaskBase* owner, u32 labelVariant, Main::IMatchInput* input)
    : gumo::TaskBase(kTaskLayer, owner), input_(input), labelVariant_(labelVariant) {
  g_menu = this;
  const u32 archive = gumo::file::ArchiveOpen(kArchive, 0, true);
  // project_ stays null on this path, and Build tests for that before it makes a scene.
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("pause menu: missing archive \"%s\"", kArchive);
    return;
  }
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, 0, 1, 3);
  gumo::file::ArchiveRelease(archive);
  if (!project_->HasProject()) gumo::log::Error("pause menu: \"%s\" holds no UI project", kArchive);
}

PauseMenu::~PauseMenu() {
  // The pointer is cleared only if it still names this menu, so destroying an old menu after a new
  // one was made keeps the new one reachable.
  if (g_menu == this) g_menu = nullptr;
  gumo::PauseSeAndVoices(false);
  KillItemTasks();
  // The scene player was built on a raw pointer to the project, so it must go before the project
  // does.
  main_.reset();
  project_.reset();
  delete taskPause_;
}

// Slot 0 holds the panel task and slot i + 1 the item at place i of the row. A killed or skipped
// task, or a number past the end, gives null.
PauseMenuItemTask* PauseMenu::GetItemTask(u32 n) const {
  return n < items_.size() ? items_[n].As<PauseMenuItemTask>() : nullptr;
}

// Leaving out a saved replay shortens the count by one but does not shift the row, so GetItemAt is
// right only for rows that hold the replay item last.
u32 PauseMenu::GetItemCount() const {
  const PauseMenuKindRow& row = GetPauseMenuKindRow(kind_);
  return row.count - (PauseMenuKindHasReplayItem(kind_) && IsReplaySaved() ? 1 : 0);
}

u32 PauseMenu::GetItemAt(i32 position) const {
  const PauseMenuKindRow& row = GetPauseMenuKindRow(kind_);
  return position >= 0 && static_cast<u32>(position) < GetItemCount() ? row.items[position] : 0;
}

// Two causes lead here: the countdown ran out, or the rematch was withdrawn, which counts only in
// an after-match menu. Without a scene nothing is disabled.
bool PauseMenu::AreCountdownItemsDisabled() const {
  return main_ != nullptr && (main_->IsCountdownExpired() || (rematchOff_ != 0 && IsAfterMatchMenu()));
}

bool PauseMenu::IsItemDisabled(u32 item) const { return AreCountdownItemsDisabled() && IsCountdownItem(item); }

void PauseMenu::DisableRematchItems() {
  if (rematchOff_ != 0 || !IsAfterMatchMenu()) return;
  rematchOff_ = 1;
  gumo::log::Info("pause menu: play on and the rematch are no longer offered");
}

bool PauseMenu::IsReplaySaved() const {
  // The recorder is asked first; the replay player is consulted only when there is no recorder.
  if (const Replay::Record* r = Replay::GetReplayRecord()) return r->IsReplaySaved();
  if (const Replay::Player* p = Replay::GetReplayPlayer()) return p->IsReplaySaved();
  return false;
}

void PauseMenu::PlaySe(u32 id) const {
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(id);
}

PauseMenuTideWalkScenePlayer::Setup PauseMenu::MakeSetup(bool disableExpired) const {
  PauseMenuTideWalkScenePlayer::Setup s;
  s.labelVariant = labelVariant_;
  s.kind = kind_;
  s.replaySaved = IsReplaySaved();
  s.disableExpired = disableExpired;
  return s;
}

void PauseMenu::Open(u32 requester, u32 kind) {
  if (kind >= kPauseMenuKindCount) gumo::log::Warn("pause menu: no menu kind %u; the plain pause menu opens", kind);
  requester_ = requester;
  // An unknown kind falls back to 1, which keeps the later table lookups in range.
  kind_ = kind < kPauseMenuKindCount ? kind : 1;
  open_ = 1;
  cursor_ = 0;
  reported_ = decided_ = 0;
  state_ = kBuild;
  if (!IsAfterMatchMenu()) {
    // One pause is held however often the menu is opened: play never runs under an open menu.
    if (taskPause_ == nullptr) taskPause_ = gumo::TaskManager::CreatePause(this, kPausedLayers, 0);
    // With net play the menu is not built yet: the request is sent and the agreed requester
    // awaited first. After-match menus skip this and build at once.
    if (GetMatchMenuLink().HasNetPlay()) state_ = kRequestSent;
  }
  if (input_ != nullptr) {
    input_->SetMouseControlMode(0);
    float x = 0, y = 0;
    input_->GetPointer(&x, &y);
    // The resting place of the pointer is recorded on opening, so that only a later move counts.
    pointerRest_.Settle(x, y);
  }
}

// Brings the menu up as if it had been opened and closed again, with only its countdown running.
// It builds at once instead of waiting for Update and leaves the state idle, so no input is read.
void PauseMenu::OpenInClosedPose(u32 requester, u32 kind) {
  requester_ = requester;
  kind_ = kind < kPauseMenuKindCount ? kind : 1;
  cursor_ = 0;
  state_ = kIdle;
  reported_ = decided_ = 0;
  open_ = 1;
  Build();
  if (main_ == nullptr) return;
  main_->SetPanelState(PauseMenuTideWalkScenePlayer::kClosed);
  // These are the end states of the panel task and of the item tasks, so none of them plays a
  // motion or reports a decision. The panel task therefore never starts the countdown, which is
  // why it is started below.
  for (u32 n = 0; n < items_.size(); ++n)
    if (PauseMenuItemTask* t = GetItemTask(n)) t->SetState(n == 0 ? 4 : 3);
  main_->ShowClosedPose();
  main_->StartCountdown();
  // This must follow Build, which clears the flag.
  if (GetPauseMenuKindRow(kind_).countdown > 0) countdownLeave_ = 1;
}

void PauseMenu::ResetDecision() {
  open_ = 0;
  // All three are cleared together: InputStep would take a leftover decided_ as a finished choice,
  // and StepIdle would report it again.
  reported_ = decided_ = remote_ = 0;
  state_ = kInput;
}

// Ends the menu at once for sound, tasks, pause and input, but leaves the scene player to the next
// Update, which drops it in the closing state.
void PauseMenu::Close() {
  gumo::PauseSeAndVoices(false);
  KillItemTasks();
  delete taskPause_;
  taskPause_ = nullptr;
  state_ = kClosing;
  open_ = 0;
  if (input_ != nullptr) input_->ClearPads();
  MatchMenuLink& link = GetMatchMenuLink();
  if (link.HasNetPlay()) link.ClearPauseRing();
  if (input_ != nullptr) input_->SetMouseControlMode(1);
  remote_ = 0;
}

void PauseMenu::KillItemTasks() {
  for (gumo::TaskHandle& h : items_) h.KillTask();
  items_.clear();
}

void PauseMenu::BuildItemTasks() {
  KillItemTasks();
  const PauseMenuKindRow& row = GetPauseMenuKindRow(kind_);
  const bool saved = IsReplaySaved();
  // The list covers the whole row plus the panel task; a saved replay leaves its slot empty so
  // that the others keep their numbers.
  items_.resize(row.count + 1u);
  items_[0].Assign(new PauseMenuItemTask(this, -1, 0, false));
  for (u32 i = 0; i < row.count && i < kPauseMenuMaxItems; ++i) {
    const u32 item = row.items[i];
    if (item == kPauseMenuItemReplay && saved) continue;
    items_[i + 1].Assign(new PauseMenuItemTask(this, static_cast<i32>(i), item, i == 0));
  }
}

void PauseMenu::Build() {
  countdownLeave_ = 0;
  if (project_ == nullptr || !project_->HasProject()) return;
  const bool after = IsAfterMatchMenu();
  // A pause menu gets a fresh scene each time. An after-match menu that still has its scene keeps
  // it and its tasks, so the countdown carries on.
  if (main_ == nullptr || !after) {
    main_.reset();
    // The scene player's own draw layer (1): in front of the result displays and of the
    // round-start call, which a replay's pause can open over.
    main_ = std::make_unique<PauseMenuTideWalkScenePlayer>(this, project_.get(), after ? "result_menu" : "pause_menu");
    main_->SetPosition(0, 0);
    main_->BuildPanels(MakeSetup(false), false);
    BuildItemTasks();
  } else {
    const bool expired = AreCountdownItemsDisabled();
    const bool saved = IsReplaySaved();
    main_->BuildPanels(MakeSetup(expired), true);
    for (u32 n = 0; n < items_.size(); ++n) {
      PauseMenuItemTask* t = GetItemTask(n);
      if (t == nullptr) continue;
      // The replay may have been saved since the last build; BuildPanels has then made no panel
      // for it, so its task must go too.
      if (t->GetItem() == kPauseMenuItemReplay && saved) {
        items_[n].KillTask();
        continue;
      }
      t->SetState(0);
      // All tasks restart as off, so the one at the cursor notices the difference and plays its on
      // motion.
      t->SetOn(false);
      t->SetMotionSet(expired && IsCountdownItem(t->GetItem()) ? 1 : 0);
    }
  }
  if (!after) {
    // No sub scene: the logos and player marks show on the main scene.
    u32 p = 0;
    const bool online = GetMatchMenuLink().IsActive() && CurrentPlayKind() != kPlayReplay;
    // The mark names the requester, so it is shown only where several players could have paused:
    // online outside a replay, or in a local versus match.
    if (online || (CurrentPlayKind() == kPlayLocal && CurrentGameType() == kGameVersus)) p = requester_ + 1;
    main_->ShowLogos(true);
    main_->SetPlayerMarks(p);
  }
}

void PauseMenu::SetDecision(u32 item) {
  reported_ = item;
  MatchMenuLink& link = GetMatchMenuLink();
  // In an internet lobby the choice is also told to the link: true for continue, false for the
  // room rematch. Other items are not sent.
  if (link.IsInternetMode() && link.GetMatchModeWord() != 0 &&
      (item == Main::kItemContinue || item == Main::kItemRoomRematch) && link.IsInLobby()) {
    link.SendContinueChoice(item == Main::kItemContinue);
  }
}

void PauseMenu::Update() {
  MatchMenuLink& link = GetMatchMenuLink();
  switch (state_) {
    case kIdle:
      StepIdle();
      break;
    case kRequestSent:
      // A failed send leaves the state unchanged and is tried again on the next update. The
      // requester travels as its index plus 1 because 0 means that nothing is agreed yet.
      if (!link.HasNetPlay() || link.SendPauseRequest(GetLocalPlayerSlot(), requester_ + 1, requestFrame_))
        state_ = kWaitRequester;
      break;
    case kWaitRequester: {
      if (!link.HasNetPlay()) {
        state_ = kBuild;
        break;
      }
      const u32 agreed = link.TakeAgreedPauseRequester();
      if (agreed == 0) break;
      // An agreed value of 2 gives requester 1. An index outside the player count is refused,
      // since requester_ later selects a pad and a member entry.
      if (agreed - 1 < GetPlayerCount()) {
        requester_ = agreed - 1;
      } else {
        gumo::log::Warn("pause menu: the peers agreed on requester %u of %u players; kept %u", agreed - 1,
                        GetPlayerCount(), requester_);
      }
      state_ = kBuild;
      break;
    }
    case kBuild:
      Build();
      menuFrames_ = 0;
      sendCooldown_ = 0;
      state_ = kInput;
      break;
    case kInput:
      menuFrames_++;
      if (sendCooldown_ > 0) sendCooldown_--;
      if (InputStep()) state_ = kDecisionSent;
      break;
    case kDecisionSent: {
      // What is sent depends on the menu: a pause sends the cursor position, an after-match menu
      // the item number. TakeRemoteInput and StepIdle read the value the same way. The replay
      // choice is not sent.
      if (link.HasNetPlay() && link.IsLocallyControlled(requester_)) {
        bool sent = true;
        if (!IsAfterMatchMenu()) {
          sent = link.SendPauseState(requester_, static_cast<u8>(cursor_), decided_ != 0, menuFrames_);
        } else if (decided_ != kPauseMenuItemReplay && link.IsInLobby()) {
          sent = link.SendPauseState(requester_, static_cast<u8>(decided_), true, menuFrames_);
        }
        if (!sent) break;  // again next frame
      }
      state_ = kIdle;
      break;
    }
    case kClosing:
      main_.reset();
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void PauseMenu::StepIdle() {
  MatchMenuLink& link = GetMatchMenuLink();
  // In a local-mode lobby the owner's after-match choice counts for everyone. A guest that has not
  // chosen the replay keeps looking for it here and accepts only an item its own menu shows.
  if (IsAfterMatchMenu() && link.IsActive() && link.IsLocalMode() && link.HasNetPlay()) {
    const bool owner = link.IsLobbyOwner();
    if (!owner && decided_ != kPauseMenuItemReplay) {
      u32 value = 0;
      u8 decided = 0, ownerFlag = 0;
      if (link.TakePauseState(&value, &decided, &ownerFlag) && value != 0 && ownerFlag != 0) {
        bool shown = false;
        for (u32 i = 0; i < GetItemCount(); ++i) shown = shown || GetItemAt(static_cast<i32>(i)) == value;
        if (shown) {
          decided_ = remote_ = value;
        } else {
          gumo::log::Warn("pause menu: the lobby owner chose item %u, which menu kind %u does not show", value, kind_);
        }
      }
    }
    // The owner reports its own choice, while a guest has nothing to report here until the owner's
    // has arrived.
    const u32 id = owner ? decided_ : remote_;
    if (decided_ != 0 && id != 0) SetDecision(id);
  }
  if (countdownLeave_ != 0 && main_ != nullptr && main_->IsCountdownExpired() && link.IsInLobby()) {
    link.LeaveLobby();
    // Clearing the flag makes the lobby be left only once for this countdown.
    countdownLeave_ = 0;
  }
}

void PauseMenu::PointerStep(u32 pad, u32 count) {
  if (input_ == nullptr || !input_->IsKeyboardPlayer(pad)) return;
  const bool click = input_->TakeClick(true);
  const PauseMenuRect* rects = nullptr;
  const u32 n = GetPauseMenuMouseRects(kind_, &rects);
  float x = 0, y = 0;
  input_->GetPointer(&x, &y);
  // The pointer takes the cursor only on a frame it moved and while the mouse is the device in
  // use: resting under a menu that opened, or after a key press, it leaves the cursor alone.
  const bool moved = pointerRest_.Moved(x, y);
  for (u32 i = 0; i < n; ++i) {
    const PauseMenuRect& r = rects[i];
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
    // The rectangles belong to the menu kind, not to the items now shown, so one past the item
    // count is hit without effect.
    if (i < count) {
      if (moved && input_->IsPointerInUse()) cursor_ = static_cast<i32>(i);
      if (click) input_->KeepPointerDevice(kButtonA);
    }
    return;
  }
}

// Reads the requester's cursor and decision from whichever channel is in use: pause states with
// net play, otherwise the requester's member entry. Received positions and items are checked
// against the shown items before they are stored.
void PauseMenu::TakeRemoteInput(u32 count, bool* decide) {
  MatchMenuLink& link = GetMatchMenuLink();
  if (link.HasNetPlay()) {
    if (!link.IsLocalMode()) return;
    u32 value = 0;
    u8 decided = 0, ownerFlag = 0;
    if (!IsAfterMatchMenu()) {
      if (!link.TakePauseState(&value, &decided, &ownerFlag)) return;
      if (value >= count) {
        gumo::log::Warn("pause menu: a peer's cursor %u lies outside the %u items", value, count);
        return;
      }
      cursor_ = static_cast<i32>(value);
      *decide = decided != 0;
    } else if (!link.IsLobbyOwner()) {
      if (!link.TakePauseState(&value, &decided, &ownerFlag) || value == 0 || ownerFlag == 0) return;
      bool shown = false;
      for (u32 i = 0; i < count; ++i) shown = shown || GetItemAt(static_cast<i32>(i)) == value;
      if (!shown) {
        gumo::log::Warn("pause menu: the lobby owner chose item %u, which menu kind %u does not show", value, kind_);
        return;
      }
      decided_ = remote_ = value;
      *decide = true;
    }
    return;
  }
  const u8* entry = link.GetMemberEntry(requester_);
  // Byte 0 must be 23, which InputStep writes, or 24. Byte 2 is the cursor, and bit 0 of byte 1 is
  // the decision.
  if (entry == nullptr || (entry[0] != 23 && entry[0] != 24)) return;
  if (entry[2] >= count) {
    gumo::log::Warn("pause menu: the member entry's cursor %u lies outside the %u items", entry[2], count);
    return;
  }
  cursor_ = entry[2];
  *decide = (entry[1] & 1) != 0;
}

// Handles one frame of input and returns true once an item is decided, with decided_ set.
bool PauseMenu::InputStep() {
  MatchMenuLink& link = GetMatchMenuLink();
  const bool online = link.IsActive();
  if (online && !link.IsQueueReady()) return false;
  const u32 count = GetItemCount();
  const bool replay = CurrentPlayKind() == kPlayReplay;
  // Online, only the requester's own machine steers the menu and the others follow it; a replay is
  // steered locally.
  const bool controllable = !(online && !replay && GetLocalPlayerSlot() != requester_);
  u32 pad = input_ != nullptr ? input_->GetMainPad() : 0;
  if ((CurrentPlayKind() == kPlayLocal && CurrentGameType() == kGameVersus) || CurrentGameType() == kGameEightPlayers) pad = requester_;
  // Taken before PointerStep, so a move by the pointer also plays the cursor sound and is sent to
  // the peers.
  const i32 before = cursor_;
  PointerStep(pad, count);

  bool decide = false;
  if (controllable) {
    if (decided_ != 0) {
      decide = true;  // a decision that came from a peer
    } else if (input_ != nullptr) {
      const u32 triggered = input_->GetTriggered(pad);
      const u32 repeat = input_->GetRepeat(pad);
      bool pauseKey = false;
      if (!IsAfterMatchMenu() && input_->IsKeyboardPlayer(pad))
        for (u32 key : kPauseKeys) pauseKey = pauseKey || input_->IsKeyTriggered(key);
      // This has to come before the test of kDecideMask, which contains the pause button too and
      // would decide the item at the cursor instead of the first one.
      if (!IsAfterMatchMenu() && ((triggered & kPauseButton) != 0 || pauseKey)) {
        cursor_ = 0;
        decide = true;
      } else if ((triggered & kDecideMask) != 0) {
        if (IsItemDisabled(GetItemAt(cursor_))) {
          PlaySe(kSeRefused);
          return false;
        }
        decide = true;
      } else if ((repeat & kUp) != 0) {
        // The cursor wraps only on a fresh press; a held key stops at the end. With four items, up
        // from 0 goes to 3 when pressed but stays at 0 when repeating.
        if (--cursor_ < 0) cursor_ = (triggered & kUp) != 0 ? static_cast<i32>(count) - 1 : 0;
      } else if ((repeat & kDown) != 0) {
        if (++cursor_ >= static_cast<i32>(count)) cursor_ = (triggered & kDown) != 0 ? 0 : static_cast<i32>(count) - 1;
      }
    }
    if (online && !replay) {
      if (!link.HasNetPlay()) {
        if (u8* entry = link.GetLocalEntry()) {
          entry[0] = 23;
          entry[2] = static_cast<u8>(cursor_);
          // Only bit 0 is replaced; the other bits of the byte are kept.
          entry[1] = static_cast<u8>((entry[1] & ~1u) | (decide ? 1u : 0u));
        }
      } else if (!decide && sendCooldown_ == 0 && cursor_ != before && !IsAfterMatchMenu()) {
        link.SendPauseState(requester_, static_cast<u8>(cursor_), false, menuFrames_);
        sendCooldown_ = static_cast<i32>(kSendCooldown);
      }
    }
  } else {
    if (!link.HasNetPlay() && link.GetMemberEntry(requester_) == nullptr) return false;
    TakeRemoteInput(count, &decide);
  }
  if (!decide) {
    if (cursor_ != before) PlaySe(kSeCursor);
    return false;
  }
  // An item already received from a peer is kept as it is and plays no decide sound here.
  if (decided_ == 0) {
    decided_ = GetItemAt(cursor_);
    PlaySe(kSeDecide);
  }
  return true;
}

}  // namespace Gumo
