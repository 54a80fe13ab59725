// The pre-game buttons' and arrows' state machines. Without a layer every motion counts as ended
// at once, so each update finishes the running step.
#include <gtest/gtest.h>

#include "menus/pregame/pregame_widgets.h"

namespace gumo::menu::pregame {
namespace {

using Button = LayerControlMainButton;

TEST(PreGameButton, APressLightsTheButtonOnceItHasEnded) {
    Button b;
    b.Press();
    EXPECT_EQ(b.GetState(), Button::kPressed);
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingOn);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kTurningOn);
    EXPECT_TRUE(b.IsOn());
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingNone);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kIdle);
}

TEST(PreGameButton, ChangesAskedDuringAMotionWaitForItsEnd) {
    Button b;
    b.SetOn(true);
    b.Update();
    b.PlayIn();
    EXPECT_EQ(b.GetState(), Button::kEntering);
    b.SetOff(false);  // while entering: remembered, unlit at once
    EXPECT_FALSE(b.IsOn());
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingOff);
    EXPECT_EQ(b.GetState(), Button::kEntering);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kTurningOff);
    b.Press();  // while turning off: waits
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingPress);
    b.PlayOut();  // the later request replaces the waiting one
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingOut);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kLeaving);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kIdle);
    EXPECT_FALSE(b.IsShown());
}

TEST(PreGameButton, ClearPendingDropsAWaitingAction) {
    Button b;
    b.Press();
    b.Update();  // the press ended: turning on, nothing waits
    b.Update();
    b.SetOff(true);
    EXPECT_EQ(b.GetState(), Button::kTurningOff);
    EXPECT_EQ(b.GetPendingAction(), Button::kPendingNone);
    b.Update();
    EXPECT_EQ(b.GetState(), Button::kIdle);
}

TEST(PreGameArrow, SidePressesOnlyOnceTheArrowHasEntered) {
    LayerControlMainArrow a;
    a.In();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kEntering);
    a.PressRight();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kEntering);
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kLooping);
    a.PressRight();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kPressedUp);
    a.PressLeft();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kPressedDown);
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kLooping);
    a.Out();
    a.PressUp();  // a leaving arrow takes no press
    EXPECT_EQ(a.GetState(), LayerControlArrow::kLeaving);
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlArrow::kLooping);
    EXPECT_FALSE(a.IsShown());
}

TEST(PreGameArrow, TheUpArrowLeavesAfterItsPress) {
    LayerControlMainUpArrow a;
    a.In();
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlMainUpArrow::kLooping);
    a.Press();
    EXPECT_EQ(a.GetState(), LayerControlMainUpArrow::kPressed);
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlMainUpArrow::kLeaving);
    a.Update();
    EXPECT_EQ(a.GetState(), LayerControlMainUpArrow::kLooping);
}

}  // namespace
}  // namespace gumo::menu::pregame
