// The replay save dialog: the popup through which the replay save flow (save_flow.h) talks to the
// player, with a message of the replay popup table, an extra line, and up to two buttons. One per
// match, made by the match scene root and installed as the flow's dialog (SetSaveDialog).
//
// UI project "gumo/popup/sys_window02.narc" (project 0, pack 1), scene "sys_window02_popup";
// texts in "vosk/text/Replay/replaypop_F0Japanese.narc" with "replaypopJapanese.mtx".
//
// Rules of this dialog:
// - Kinds: 0 and 4 progress (no button; they stay until Close; 4 sits lower, at (960, 725)),
//   1 one answer (button 2, "OK"), 2 and 3 yes (button 0) or no (button 1), the first cursor on
//   yes (2) or no (3).
// - Input comes from the flow's input player: left or right (mask 48) moves between yes and no
//   (sound 2004), decide (mask 9) or a click on a button's hit area answers (sound 2001, 2002 for
//   no), cancel (mask 2) answers no, or OK where no "no" is shown (sound 2002). With the mouse in
//   use the button under the pointer is selected. Nothing is read while a motion is awaited.
// - Open clears the closed flag at once; it is set again when the window's "out" has ended.
//   Close while the dialog already closes (states 6, 7 and 10) changes nothing: its "out" runs on
//   to its end.
// - The window draws on the scene player's own layer (1), the menus' layer: the dialog's task
//   (task layer 0) runs before the menus' (task layer 1), so the window stands in front of an open
//   menu. Its texts draw on layer 0, in front of the window.
// - Main thread only.
//
// States (GetState):
//   0 made -> 1
//   1 idle, closed
//   2 opened: waits for the screen's brightness to be back to normal, shows the window, "in"
//   3 waits for the window's "in" (waited) -> "loop", then "loop2" (a window without a second
//     loop stays in "loop") -> 4 (kinds 0 and 4 -> 8)
//   4 input -> 5
//   5 waits for the chosen button's "press" (waited) -> 7
//   6 (Close) and 7: "out" on the window, "out_on"/"out_off" on the buttons -> 10
//   8 a progress message waits for Close
//  10 waits for the window's "out" (waited), hides, closed -> 1
//
// Motions: layer "window_popup_bg": "in", "loop", "out"; the button copies of
// "window02__button": in_on, in_off, on, off, loop_on, loop_off, press, out_on, out_off.
#pragma once
#include <memory>

#include "src/game/main/services.h"
#include "src/game/replay/save_flow.h"
#include "src/game/view/pointer_rest.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/task.h"

namespace gumo {
class CastTextBox;
class ResTideWalkProject;
}  // namespace gumo

namespace Gumo::P2P {

class ReplaySaveDialog final : public gumo::TaskBase, public Replay::ISaveDialog {
 public:
  enum State : u32 {
    kMade = 0,
    kIdle = 1,
    kOpening = 2,
    kShowing = 3,
    kInput = 4,
    kPressing = 5,
    kClosing = 6,
    kClosingAnswered = 7,
    kProgress = 8,
    kWaitOut = 10,
  };
  static constexpr const char* kArchive = "gumo/popup/sys_window02.narc";
  static constexpr int kButtons = 3;
  static constexpr u32 kNoButton = 3;
  static constexpr u8 kTextLayer = 0;

  // input: the match's pads and pointer (not owned; it outlives the dialog).
  ReplaySaveDialog(gumo::TaskBase* owner, Main::IMatchInput* input);
  ~ReplaySaveDialog() override;
  void Update() override;

  // The flow's side (Replay::ISaveDialog).
  void SetDialogMessage(u16 group, u16 number, u32 kind, const char16_t* extra) override;
  void Open(u32 inputPlayer) override;
  void Close() override;
  bool IsDialogOpen() const override { return state_ > kShowing; }
  bool IsClosed() const override { return closed_ != 0; }
  u32 GetCursor() const override { return cursor_; }

  bool IsDialogIdle() const { return state_ == kIdle; }
  bool IsDialogBusy() const { return (state_ >= kOpening && state_ <= kInput) || state_ == kProgress; }
  u32 GetState() const { return state_; }
  u32 GetKind() const { return kind_; }
  u16 GetMessageNumber() const { return number_; }
  const char16_t* GetExtraText() const { return extra_; }
  bool IsButtonShown(int button) const;
  gumo::TideWalkScenePlayer* GetPlayer() const { return player_.get(); }
  gumo::TideWalkLayerHandle GetButton(int button) const {
    return button >= 0 && button < kButtons ? buttons_[button] : gumo::TideWalkLayerHandle();
  }
  // The shown button whose shadow cast lies under a point of the picture (pixels), or -1.
  i32 ButtonAt(float x, float y) const;

 private:
  void ShowButtons();
  void PlaceButtons();
  void LayOutTexts();
  void PlayButton(int button, const char* motion);
  void MoveCursor(u32 button);
  void Answer(u32 button);
  void StepInput();
  i32 ButtonUnderPointer() const;
  // A pointer press over a button selects it; the button released over the same one, or -1.
  i32 StepPointerPress();
  void PlaySe(u32 id) const;

  Main::IMatchInput* input_;
  u32 state_ = kMade;
  u8 closed_ = 1;
  u32 kind_ = 0;
  u32 cursor_ = kNoButton;
  u32 previousCursor_ = kNoButton;
  PointerRest pointerRest_;
  char16_t extra_[11] = {};
  u16 group_ = 0;
  u16 number_ = 0;
  u32 inputPlayer_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  gumo::TideWalkLayerHandle window_;
  gumo::TideWalkLayerHandle buttons_[kButtons];
  bool buttonOn_[kButtons] = {};
  bool buttonInOn_[kButtons] = {};  // came in lit ("in_on"): goes out lit ("out_on")
  i32 pressed_ = -1;                // the button the pointer was pressed on
  std::unique_ptr<gumo::CastTextBox> message_;
  std::unique_ptr<gumo::CastTextBox> extraText_;
};

}  // namespace Gumo::P2P
