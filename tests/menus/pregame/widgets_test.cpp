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

// Items read their values by their kind's table: the rule items', or the challenge items'.
TEST(PreGameItem, ValueKindsComeFromTheItemsTable) {
    LayerControlMainItem main;
    LayerControlMainChallengeItem challenge;
    const struct {
        int32_t kind;
        uint32_t mainKind, challengeKind;
    } cases[] = {{0, 0, 1}, {1, 0, 4}, {2, 0, 5}, {3, 1, 0}, {6, 1, 0}, {11, 1, 0}, {16, 2, 0}, {20, 3, 0}};
    for (const auto& c : cases) {
        main.SetItem(c.kind, 0, 0);
        challenge.SetItem(c.kind, 0, 0);
        EXPECT_EQ(main.GetValueKind(), c.mainKind) << c.kind;
        EXPECT_EQ(challenge.GetValueKind(), c.challengeKind) << c.kind;
    }
    main.SetItem(-1, 0, 0);
    EXPECT_FALSE(main.Exists());
    EXPECT_EQ(main.GetItem(), -1);
}

// A game item's highlight follows its mark: none while absent.
TEST(PreGameItem, GameItemHighlightsOnlyWhenPresent) {
    LayerControlGameItem item;
    EXPECT_EQ(item.GetMark(), 0);
    item.SetHighlight(true);
    EXPECT_EQ(item.GetMark(), 0);
    item.SetExists(true);
    EXPECT_EQ(item.GetMark(), 2);
    item.SetHighlight(true);
    EXPECT_EQ(item.GetMark(), 1);
    item.SetExists(false);
    item.SetHighlight(true);
    EXPECT_EQ(item.GetMark(), 0);
}

// The panels answer for the slots of their layout only; a negative layout changes nothing.
TEST(PreGamePlayerInfo, SlotsBeyondTheLayoutsLimitAreIgnored) {
    LayerControlPlayerInfo info;
    const struct {
        int32_t layout;
        uint32_t limit;
    } cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 8}, {-1, 8}};
    for (const auto& c : cases) {
        info.SetLayout(c.layout);
        EXPECT_EQ(info.GetLimit(), c.limit) << c.layout;
    }
    info.SetLayout(2);
    info.SetLevel(3, 4);
    info.SetLevel(4, 4);
    EXPECT_EQ(info.GetLevel(3), 4);
    EXPECT_EQ(info.GetLevel(4), 0);
}

}  // namespace
}  // namespace gumo::menu::pregame
