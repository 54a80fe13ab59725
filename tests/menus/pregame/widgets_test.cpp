// The pre-game buttons' and arrows' state machines, and what the balloons, option rows and the
// game-setting window choose to show. Without a layer every motion counts as ended at once, so
// each update finishes the running step.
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

// A balloon's plate is its player's cell; the second art's cells begin with player 2.
TEST(PreGameBalloon, PlateCellOfEachPlayer) {
    const struct {
        bool shift;
        uint32_t player;
        int32_t cell;
    } cases[] = {{false, 0, 0}, {false, 1, 1}, {false, 7, 7}, {true, 1, 0}, {true, 3, 2}, {true, 0, 255}};
    for (const auto& c : cases) {
        LayerControlHandiBalloon b;
        b.SetShift(c.shift);
        b.SetHandBackground(c.player);
        EXPECT_EQ(b.GetHandBackgroundCell(), c.cell) << c.shift << " " << c.player;
    }
}

TEST(PreGameBalloon, LevelPastTheLastIsIgnored) {
    LayerControlHandiBalloon b;
    b.SetLevel(4);
    EXPECT_EQ(b.Text("lv_mg").Index(), 4);
    b.SetLevel(5);
    EXPECT_EQ(b.GetLevel(), 4);
    EXPECT_EQ(b.Text("lv_mg").Index(), 4);
    b.SetLevel(0);
    EXPECT_EQ(b.GetLevel(), 0);
}

// What an option row shows for its kind and value: a message (group, index) or a number.
TEST(PreGameOptionItem, ValueTextByKind) {
    const struct {
        uint32_t kind;
        bool onOff;
        int32_t value;
        int group;  // -1: the literal below
        int index;
        const char16_t* literal;
    } cases[] = {
        {0, false, 3, kGroupBackgrounds, 3, nullptr},   {0, false, -1, kGroupBackgrounds, 41, nullptr},
        {1, false, 14, kGroupSkins, 14, nullptr},       {1, false, -1, kGroupSkins, 15, nullptr},
        {2, false, 6, -1, 0, u"7"},                     {2, false, 998, -1, 0, u"999"},
        {2, false, 999, -1, 0, u"100"},                 {2, false, 0, kGroupValues, kValueOff, nullptr},
        {2, false, -1, kGroupValues, kValueRandom, nullptr}, {3, false, 1, kGroupValues, kValueOn, nullptr},
        {3, false, 0, kGroupValues, kValueOff, nullptr},     {2, true, 5, kGroupValues, kValueOn, nullptr},
        {0, true, 0, kGroupValues, kValueOff, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " on/off " << c.onOff << " value " << c.value);
        LayerControlOptionItem item;
        item.SetKind(c.kind);
        item.SetOnOffMode(c.onOff);
        item.SetValue(c.value);
        const MessageTextControl& text = item.Text("sysfont");
        if (c.literal != nullptr) {
            EXPECT_FALSE(text.IsMessage());
            EXPECT_EQ(text.Literal(), std::u16string(c.literal));
        } else {
            EXPECT_TRUE(text.IsMessage());
            EXPECT_EQ(text.Group(), c.group);
            EXPECT_EQ(text.Index(), c.index);
        }
    }
}

TEST(PreGameOptionItem, ALockedRowShowsItsLockTextInPlaceOfTheValue) {
    LayerControlOptionItem item;
    item.SetLocked(true);
    EXPECT_FALSE(item.Text("sysfont").IsCastShown());
    EXPECT_TRUE(item.Text("lock_text").IsCastShown());
    item.SetLocked(false);
    EXPECT_TRUE(item.Text("sysfont").IsCastShown());
    EXPECT_FALSE(item.Text("lock_text").IsCastShown());
    item.SetExists(false);  // an absent row shows neither
    EXPECT_FALSE(item.Text("sysfont").IsCastShown());
    EXPECT_FALSE(item.Text("set_name").IsCastShown());
}

// The game-setting window's line: the buttons' lines, the mode's help line of an item, or none.
TEST(PreGameGameSet, DescriptionOfTheCursor) {
    const struct {
        int8_t mode, item;
        bool shown;
        int group, index;
    } cases[] = {{0, 17, true, kGroupValues, 17}, {1, 18, true, kGroupValues, 18}, {1, 6, true, 2, 6},
                 {5, 9, true, 6, 9},              {-1, 6, false, 0, 0},            {0, -1, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int{c.mode} << " item " << int{c.item});
        LayerControlGameSet set;
        set.SetDescription(c.mode, c.item);
        const MessageTextControl& text = set.Text("sysfont");
        EXPECT_EQ(text.IsCastShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(text.Group(), c.group);
            EXPECT_EQ(text.Index(), c.index);
        }
    }
}

}  // namespace
}  // namespace gumo::menu::pregame
