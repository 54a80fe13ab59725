// The one menu of a running match: the pause menu, opened while play is frozen, and the
// after-match menu, opened when the match (or the set match) is decided. Both come from one UI
// project, "vosk/Gumo/menu/gumo_menu.narc" (project 0, texture pack 1): the scene "pause_menu"
// or "result_menu" with one panel per item. The menu is driven by the controlling player's pad
// (and the pointer when that player is on the keyboard), mirrored between online peers, and
// ends by reporting the chosen item id to the match task, which acts on it (menu.cpp).
//
// Made by the match scene root's pause-menu factory (unless the game type is 3, the attract demo)
// with label variant 0 (1 in lessons); it registers itself as the one live menu (Get).
//
// Rules of this menu:
// - A kind is a row of the layout table (pause_menu_layout.h): items, after-match flag,
//   countdown, mode. A kind that lists item 23 (save the replay) loses it once the replay of the
//   match is saved; the pointer layout stays the one with it.
// - An item is reported only after its "press" and then the menu's "out" have ended; the match
//   task reads 0 until then.
// - Items 1, 17 and 22 are disabled once a countdown has expired: they show the disabled motions
//   and deciding them only plays sound 2005. An after-match menu whose rematch the match task
//   calls off (the other player left) disables them the same way, without the countdown's leaving
//   of the lobby.
// - Values from peers (cursor, decided item, agreed requester, member entries) are range-checked:
//   a cursor outside the items, an item the open kind does not show, or a requester outside the
//   match's players is dropped.
// - Main thread only.
//
// States of the menu (GetState):
//   0 idle: closed, or decided and reported (an after-match menu also takes a peer's decision)
//   1 online pause: sends this peer's pause request -> 2
//   2 waits for the agreed requester -> 3
//   3 builds the scene player and item tasks -> 4
//   4 the input step, until an item is decided -> 5
//   5 sends the decision to the peers -> 0
//   6 closing: the scene player is deleted -> 0
// Panel states of the scene player: 0 opening ("in"), 1 shown ("loop"), 2 closing ("out" after
// an item's "press"), 3 closed (the decision is reported now).
//
// Motions (layers of the scene):
//   index layer ("pause_index_2".."pause_index_6", "pause_index_4_replay"): "in" (waited),
//     "loop", "out" (waited);
//   panels (copies of "pause_panel", and "replay_panel"): "in_on", "in_off", "on", "off"
//     (waited), "loop_on", "loop_off", "press" (waited), "out_on", "out_off"; the disabled set
//     adds "2" to each name;
//   "time" (the countdown): "in", "out"; digits "time_number0" (tens) and "time_number1".
#pragma once
#include <memory>
#include <vector>

#include "src/game/main/services.h"
#include "src/game/view/pause_menu_layout.h"
#include "src/game/view/pointer_rest.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
}

namespace Gumo {

class PauseMenu;

// The scene player of the menu: it builds the panels of a kind from the template layer, keeps
// every panel on its anchor and runs the countdown.
class PauseMenuTideWalkScenePlayer : public gumo::TideWalkScenePlayer {
 public:
  enum PanelState : i32 { kOpening = 0, kShown = 1, kClosing = 2, kClosed = 3 };
  struct Setup {
    u32 labelVariant = 0;
    u32 kind = 1;
    bool replaySaved = false;
    // Rebuilt after an expiry: items 1, 17 and 22 start in the disabled set.
    bool disableExpired = false;
  };
  static constexpr int kMaxPanels = 6;

  // Without a setup only the scene is played (the panels are built by BuildPanels).
  PauseMenuTideWalkScenePlayer(gumo::TaskBase* owner, gumo::ResTideWalkProject* project, const char* scene);
  ~PauseMenuTideWalkScenePlayer() override;

  // Builds (or rebuilds in place) the panels of the kind; a rebuild keeps the seconds left.
  void BuildPanels(const Setup& setup, bool rebuild);
  // Starts a named motion on panel `index` (index < 0: on the index layer).
  virtual void PlayItemMotion(i32 index, const char* name);
  virtual bool IsItemMotionEnded(i32 index) const;
  // The base update, then every panel onto its anchor and shown, then the countdown.
  void UpdateAnimation() override;
  // The closed pose: the index layer's and the countdown's "out" and every panel's "out_off" at
  // their end frames.
  void ShowClosedPose();
  // Logo casts and player marks of the index layer (mark p > 0 shows cell p - 1).
  void ShowLogos(bool shown);
  void SetPlayerMarks(u32 p);

  i32 GetPanelState() const { return panelState_; }
  void SetPanelState(i32 state) { panelState_ = state; }
  u32 GetPanelCount() const { return panelCount_; }
  bool IsAfterMatch() const { return afterMatch_ != 0; }
  bool HasReplayItem() const { return hasReplayItem_ != 0; }
  u32 GetCountdownSeconds() const { return countdownSeconds_; }
  bool IsCountdownShown() const { return countdownShown_ != 0; }
  bool IsCountdownRunning() const { return countdownRunning_ != 0; }
  bool IsCountdownExpired() const { return countdownExpired_ != 0; }
  void StartCountdown();
  void StopCountdown() { countdownRunning_ = 0; }
  bool IsPressing() const { return pressing_ != 0; }
  void SetPressing(bool on) { pressing_ = on ? 1 : 0; }
  const gumo::TideWalkLayerHandle& GetIndexLayer() const { return indexLayer_; }
  const gumo::TideWalkLayerHandle& GetPanelLayer(int i) const;
  void PlayTimeMotion(const char* name);

 private:
  void SelectIndexLayer();
  void ShowDigits();
  void RemovePanels();

  u32 panelCount_ = 0;
  u8 afterMatch_ = 0;
  u8 hasReplayItem_ = 0;
  u8 countdownSeconds_ = 0;
  u8 countdownShown_ = 0;
  u8 countdownRunning_ = 0;
  u8 countdownExpired_ = 0;
  u8 pressing_ = 0;
  gumo::TideWalkLayerHandle indexLayer_;
  gumo::TideWalkLayerHandle panels_[kMaxPanels];
  bool panelCopied_[kMaxPanels] = {};
  gumo::TideWalkCastHandle anchors_[kMaxPanels];
  i32 countdownFrames_ = 0;
  i32 panelState_ = kOpening;
};

// One panel of the menu (index >= 0, its display position) or the panel task that runs the
// whole menu's motions (index -1); a task on task layer 9 under the menu.
class PauseMenuItemTask final : public gumo::TaskBase {
 public:
  static constexpr u16 kTaskLayer = 9;
  PauseMenuItemTask(PauseMenu* menu, i32 index, u32 item, bool on);
  void Update() override;

  // The normal (0) or disabled (1) motion set.
  void SetMotionSet(u32 set) { motionSet_ = set; }
  u32 GetMotionSet() const { return motionSet_; }
  u32 GetState() const { return state_; }
  void SetState(u32 state) { state_ = state; }
  void SetOn(bool on) { on_ = on ? 1 : 0; }
  bool IsOn() const { return on_ != 0; }
  u32 GetItem() const { return item_; }
  i32 GetIndex() const { return index_; }

 private:
  void UpdateItem(PauseMenuTideWalkScenePlayer* player);
  void UpdatePanel(PauseMenuTideWalkScenePlayer* player);
  const char* Motion(int which) const;

  PauseMenu* menu_;
  u32 state_ = 0;
  i32 index_;
  u8 on_;
  u32 motionSet_ = 0;
  u32 item_;
  u8 lobbyLeft_ = 0;  // the panel task left the lobby on the countdown's expiry
};

class PauseMenu final : public gumo::TaskBase, public Main::IPauseMenu {
 public:
  enum State : i32 {
    kIdle = 0,
    kRequestSent = 1,
    kWaitRequester = 2,
    kBuild = 3,
    kInput = 4,
    kDecisionSent = 5,
    kClosing = 6,
  };
  static constexpr const char* kArchive = "vosk/Gumo/menu/gumo_menu.narc";
  static constexpr u16 kTaskLayer = 1;
  static constexpr u32 kSendCooldown = 4;

  // input: the match's pads and pointer (not owned; it outlives the menu).
  PauseMenu(gumo::TaskBase* owner, u32 labelVariant, Main::IMatchInput* input);
  ~PauseMenu() override;
  void Update() override;

  // The match task's side (Main::IPauseMenu).
  bool IsReady() const override { return pauseEnabled_ != 0; }
  bool IsOpen() const override { return open_ != 0; }
  void Open(u32 requester, u32 kind) override;
  void OpenReplaySave(u32 requester, u32 kind) override { OpenInClosedPose(requester, kind); }
  void Close() override;
  void Reset() override { ResetDecision(); }
  u32 GetItem() const override { return reported_; }
  u32 GetRowType() const override { return GetKindMode(); }
  bool KeepsOpen() const override { return IsAfterMatchMenu(); }
  void RecordPauseFrame(u32 frame) override { requestFrame_ = frame; }
  void DisableRematchItems() override;

  // An after-match menu built at once in its closed pose, taking no input (the replay auto-save).
  void OpenInClosedPose(u32 requester, u32 kind);
  // open 0, nothing reported or decided, state 4: just before the match task opens it again.
  void ResetDecision();
  u32 GetKindMode() const { return GetPauseMenuKindRow(kind_).mode; }
  bool IsAfterMatchMenu() const { return GetPauseMenuKindRow(kind_).afterMatch != 0; }
  void SetPauseEnabled(bool on) { pauseEnabled_ = on ? 1 : 0; }

  i32 GetState() const { return state_; }
  u32 GetKind() const { return kind_; }
  u32 GetRequester() const { return requester_; }
  i32 GetCursor() const { return cursor_; }
  u32 GetDecidedItem() const { return decided_; }
  bool IsCountdownLeaveArmed() const { return countdownLeave_ != 0; }
  // Items the input step offers now (the saved replay item left out).
  u32 GetItemCount() const;
  // The item at a display position (0 outside).
  u32 GetItemAt(i32 position) const;
  bool IsHeld() const { return taskPause_ != nullptr; }
  PauseMenuTideWalkScenePlayer* GetMainPlayer() const { return main_.get(); }
  // The project, lent to other displays of the match (the battle history's dimming filter).
  gumo::ResTideWalkProject* GetProject() const { return project_.get(); }
  // The item task at entry n (0 the panel task, 1.. the items in display order), or null.
  PauseMenuItemTask* GetItemTask(u32 n) const;
  // Items 1, 17 and 22 once the countdown has expired or the rematch was called off.
  bool IsItemDisabled(u32 item) const;
  bool AreCountdownItemsDisabled() const;

  // The panel task reports here when the menu's "out" has ended.
  void SetDecision(u32 item);

  // The live menu, or null.
  static PauseMenu* Get();

 private:
  friend class PauseMenuItemTask;
  void Build();
  void BuildItemTasks();
  void KillItemTasks();
  bool InputStep();
  void PointerStep(u32 pad, u32 count);
  void TakeRemoteInput(u32 count, bool* decide);
  void StepIdle();
  bool IsReplaySaved() const;
  void PlaySe(u32 id) const;
  PauseMenuTideWalkScenePlayer::Setup MakeSetup(bool disableExpired) const;

  Main::IMatchInput* input_;
  u32 labelVariant_;
  i32 state_ = kIdle;
  u32 reported_ = 0;
  u32 decided_ = 0;
  u32 remote_ = 0;
  u32 kind_ = 1;
  u32 requester_ = 0;
  u8 pauseEnabled_ = 1;
  u8 open_ = 0;
  i32 cursor_ = 0;
  PointerRest pointerRest_;
  u8 countdownLeave_ = 0;
  u8 rematchOff_ = 0;  // DisableRematchItems
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<PauseMenuTideWalkScenePlayer> main_;
  std::vector<gumo::TaskHandle> items_;  // [0] the panel task; empty for a saved replay item
  gumo::TaskManager::Pause* taskPause_ = nullptr;
  u32 requestFrame_ = 0;
  u32 menuFrames_ = 0;
  i32 sendCooldown_ = 0;
};

}  // namespace Gumo
