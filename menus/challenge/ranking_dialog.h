// The challenge ranking menu's message dialog: the question whether the shown ranking list shall
// be cleared, a task of its own (a child of the menu) with its own scene "window02_popup" from the
// ranking menu's archive (members 4 and 5), drawn in front of the list.
//
// Rules:
// - The owner sets it up with a message of the message table given at construction and a button
//   layout (0 none, 1 one button, 2 yes and no, 3 none), opens it, and reads IsOpen (false once
//   it has closed) and GetAnswer: 0 yes, 1 no, 2 the single button, 3 none.
// - A yes/no dialog opens on "no" (button 1, on the left; "yes" is button 0 on the right). Fresh
//   left or right flips the choice, fresh decide (A or Start) answers.
// - Pointer: in the choice state, the pointer over a button's window box chooses it while the
//   mouse is the device in use, and a left click there counts as decide. Pressing the pointer
//   button (bit 8192) on a button and releasing it on the same button decides; moving onto the
//   other button while held cancels the press.
// - A pending lobby invitation closes a dialog with buttons with the answer "no".
// - Only the players of the input mask (player 0 at construction) may answer.
// States: 7 idle, 1 opening (waits for an earlier "out", then the brightness), 2 "in", 3 choice,
//   4 "press" of the chosen button, 5 "out" starts, 6 waits for "out", 9 closed.
// Sounds: 2004 choice, 2001 decide, 2002 decide on "no" or an invitation.
#pragma once
#include <array>
#include <cstdint>

#include "src/system/core/task.h"

namespace TideWalk {
class Layer;
}

namespace gumo {
class MessageManager;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu {
class CommonInput;
}

namespace ChalDlg {

class ChallengeMenuPopup final : public gumo::TaskBase {
 public:
  enum State : uint32_t { kOpening = 1, kIn = 2, kChoice = 3, kPress = 4, kOut = 5, kClosing = 6, kIdle = 7, kClosed = 9 };
  enum Answer : uint32_t { kYes = 0, kNo = 1, kSingle = 2, kNone = 3 };

  ChallengeMenuPopup(gumo::TaskBase* owner, uint32_t style, const char* fontArchive, const char* messageTable);
  ~ChallengeMenuPopup() override;
  void Update() override;

  void Setup(uint16_t group, uint16_t index, uint32_t layout);
  void Open();
  void SetDrawLayers(uint8_t sceneLayer, uint8_t textLayer);
  void SetPlayerInput(int player, bool on);
  void SetAllPlayersInput(bool on);
  // Tests replace the input source (null: the input facade).
  void SetInput(gumo::menu::CommonInput* input);

  uint32_t GetState() const { return state_; }
  bool IsOpen() const { return open_; }
  uint32_t GetAnswer() const { return answer_; }
  uint32_t GetInputMask() const { return inputMask_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_; }

 private:
  TideWalk::Layer* Window() const;
  bool Shown(int button) const;
  void PlaceButtons();
  void PlaceText();
  bool AnyPressed(uint32_t mask);
  void PointerBoxes();
  bool PressAndRelease();
  int ButtonUnderPointer();
  void Choice();
  void Decide();
  void PlayOnButtons(const char* motion);

  uint32_t state_ = kIdle;
  bool open_ = false;
  bool sceneShown_ = false;
  uint32_t layout_ = 0;
  uint32_t answer_ = kNone;
  uint16_t group_ = 0, index_ = 0;
  gumo::ResTideWalkProject* project_ = nullptr;
  gumo::TideWalkScenePlayer* player_ = nullptr;
  std::array<TideWalk::Layer*, 3> buttons_ = {};
  int under_ = -1, pressed_ = -1, touched_ = -1;
  uint32_t inputMask_ = 1;
  gumo::MessageManager* text_ = nullptr;  // a child task
  gumo::menu::CommonInput* input_;
};

}  // namespace ChalDlg
