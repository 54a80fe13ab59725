// The ranking menu's clear question as a task of its own: it opens on "no", answers with decide,
// the pointer over the right box chooses "yes", a press on one button released on the other
// decides nothing, a press released on the same button decides it, a pending lobby invitation
// closes it with "no", and only the players of its input mask answer. A golden of the open
// dialog in front of the ranking menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/challenge/challenge_screens.h"
#include "menus/challenge/ranking_dialog.h"
#include "menus/frame/common_input.h"
#include "src/game/main/services.h"
#include "src/platform/input/input_backend.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/text/system_text.h"
#include "tests/game/view/match_view_fixture.h"

namespace gumo::menu {
namespace {

using Gumo::P2P::Testing::MatchViewFixture;
using ChalDlg::ChallengeMenuPopup;

// Scripted buttons of four players and a pointer in picture pixels.
class ScriptedDialogInput final : public CommonInput {
 public:
  bool IsHeld(int player, uint32_t mask) override { return (held[player & 3] & mask) != 0; }
  bool IsTriggered(int player, uint32_t mask) override { return (trig[player & 3] & mask) != 0; }
  void GetPointerPosition(float* x, float* y) override {
    *x = px;
    *y = py;
  }
  bool IsMouseInUse() override { return mouse; }
  bool TakeMouseClick(bool) override { return false; }
  void KeepPointerDevice(uint32_t bits) override { kept |= bits; }
  uint32_t held[4] = {}, trig[4] = {};
  float px = 0, py = 0;
  bool mouse = false;
  uint32_t kept = 0;
};

class RankingDialogTest : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    log::SetSink([this](log::Level level, const std::string& line) {
      if (level != log::Level::Info) problems.push_back(line);
    });
    owner = new TaskBase(1, nullptr);
    popup = new ChallengeMenuPopup(owner, 0, "vosk/text/system/system_text_F0Japanese.narc",
                                   "vosk/text/system/system_textJapanese.mtx");
    popup->SetInput(&input);
    popup->Setup(0, 116, 2);
    popup->Open();
    for (int f = 0; f < 40 && popup->GetState() != ChallengeMenuPopup::kChoice; ++f) RunFrame(false);
  }
  void TearDown() override {
    Gumo::Main::SetInviteHandOver({});
    owner->Kill();
    RunFrame(false);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    MatchViewFixture::TearDown();
  }
  // One frame with these new presses of a player (held as well).
  void Press(int player, uint32_t bits) {
    input.trig[player] = bits;
    input.held[player] |= bits;
    RunFrame(false);
    input.trig[player] = 0;
  }
  void Release(int player, uint32_t bits) {
    input.held[player] &= ~bits;
    RunFrame(false);
  }
  void RunToClosed() {
    for (int f = 0; f < 60 && popup->GetState() != ChallengeMenuPopup::kClosed; ++f) RunFrame(false);
    RunFrame(false);
  }
  ScriptedDialogInput input;
  TaskBase* owner = nullptr;
  ChallengeMenuPopup* popup = nullptr;
  // The buttons' places (the generated window: "yes" on the right, "no" on the left).
  static constexpr float kYes[2] = {1244, 731}, kNo[2] = {670, 730};
};

TEST_F(RankingDialogTest, OpensOnNoAndDecideAnswersAtOnce) {
  ASSERT_EQ(popup->GetState(), ChallengeMenuPopup::kChoice);
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
  Press(0, kButtonA);
  RunToClosed();
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kClosed);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
}

TEST_F(RankingDialogTest, MouseOverTheRightBoxChoosesYesWithoutAClick) {
  input.mouse = true;
  input.px = kYes[0];
  input.py = kYes[1];
  RunFrame(false);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kChoice) << "hovering decides nothing";
  input.px = kNo[0];
  input.py = kNo[1];
  RunFrame(false);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
  // Without the mouse in use the pointer chooses nothing; left or right flips the choice.
  input.mouse = false;
  input.px = kYes[0];
  input.py = kYes[1];
  RunFrame(false);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
  Press(0, kButtonLeft);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
  Press(0, kButtonRight);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
}

TEST_F(RankingDialogTest, PressAndReleaseDecideOnlyOnTheSameButton) {
  // Pressed on "yes", released on "no": nothing is decided.
  input.px = kYes[0];
  input.py = kYes[1];
  Press(0, kButtonPointer);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
  input.px = kNo[0];
  input.py = kNo[1];
  RunFrame(false);
  Release(0, kButtonPointer);
  for (int f = 0; f < 5; ++f) RunFrame(false);
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kChoice);
  // Pressed and released on "yes": "yes" is the answer.
  input.px = kYes[0];
  input.py = kYes[1];
  Press(0, kButtonPointer);
  RunFrame(false);
  Release(0, kButtonPointer);
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kPress);
  RunToClosed();
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
}

TEST_F(RankingDialogTest, APendingInvitationClosesWithNo) {
  Press(0, kButtonLeft);
  ASSERT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
  bool pending = true;
  Gumo::Main::SetInviteHandOver({[&pending] { return pending; }, [] {}});
  RunFrame(false);
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kOut) << "straight to closing, no button press";
  RunToClosed();
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
  EXPECT_FALSE(popup->IsOpen());
}

TEST_F(RankingDialogTest, OnlyThePlayersOfTheMaskAnswer) {
  popup->SetAllPlayersInput(false);
  popup->SetPlayerInput(0, true);
  EXPECT_EQ(popup->GetInputMask(), 1u);
  for (int player = 1; player < 4; ++player) {
    Press(player, kButtonLeft);
    Press(player, kButtonA);
  }
  for (int f = 0; f < 5; ++f) RunFrame(false);
  EXPECT_EQ(popup->GetState(), ChallengeMenuPopup::kChoice);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kNo);
  popup->SetPlayerInput(2, true);
  Press(2, kButtonLeft);
  EXPECT_EQ(popup->GetAnswer(), ChallengeMenuPopup::kYes);
}

}  // namespace
}  // namespace gumo::menu
