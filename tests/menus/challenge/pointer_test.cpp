// The challenge menu (screen 15) under a mouse behind the game's input facade, from its rules: the
// four panel quadrilaterals (ids 1-4 in window fractions) and the footer's decide and back boxes.
// Hovering a panel moves the cursor onto it; a click on a panel decides it (the official, score
// and time panels set up their challenge and leave for character select); the footer's back box
// leaves; a click on no area does nothing.
#include <gtest/gtest.h>

#include "menus/challenge/challenge_screens.h"
#include "src/game/match/game_setting.h"
#include "tests/menus/pointer_menus.h"

namespace gumo::menu::testing {
namespace {

// The middle of each panel's quadrilateral (the mean of its corners), in window fractions.
constexpr float kPanelX[4] = {0.152f, 0.382f, 0.613f, 0.842f};
constexpr float kPanelY[4] = {0.480f, 0.451f, 0.422f, 0.392f};

class ChallengePointer : public PointerMenus {
protected:
    void SetUp() override {
        PointerMenus::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
        RegisterChallengeScreens();
    }
    void TearDown() override {
        PointerMenus::TearDown();
        RegisterMenuScreen(kScreenChallengeMenu, nullptr);
    }
    // From the main menu's first panel: down to the challenge panel, decide.
    bool EnterChallengeMenu() {
        if (!OpenMenus()) return false;
        Button(kButtonDown);
        TickUntil(Idle, 60);
        Button(kButtonA);
        const bool ok = TickUntil([&] { return TopScreen() == kScreenChallengeMenu && Idle(); }, 400);
        Ticks(10);
        return ok;
    }
};

TEST_F(ChallengePointer, HoverMovesTheCursorOntoThePanelUnderThePointer) {
    ASSERT_TRUE(EnterChallengeMenu());
    for (int panel : {2, 3, 0, 1, 3}) {
        MoveTo(kPanelX[panel], kPanelY[panel]);
        TickUntil(Idle, 60);
        EXPECT_EQ(Screen()->GetCursor(), panel);
    }
    MoveTo(0.5f, 0.8f);  // under the panels
    Ticks(10);
    EXPECT_EQ(Screen()->GetCursor(), 3) << "off the panels the cursor stays";
    EXPECT_EQ(TopScreen(), kScreenChallengeMenu);
}

TEST_F(ChallengePointer, ClicksActByTheAreaUnderThePointer) {
    struct Case {
        const char* what;
        float x, y;
        int32_t challenge;  // the challenge kind set up (-1: none)
        bool back;          // back to the main menu
    };
    const Case cases[] = {
        {"official panel", kPanelX[0], kPanelY[0], 0, false},
        {"time panel", kPanelX[2], kPanelY[2], 2, false},
        {"footer back", 0.75f, 0.912f, -1, true},
        {"nothing (under the panels)", 0.5f, 0.8f, -1, false},
        {"nothing (top strip)", 0.5f, 0.04f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        Gumo::InitGameSettingStore();
        Gumo::GetGameProgressFlags()[13] |= 1;
        ASSERT_TRUE(EnterChallengeMenu());
        MoveTo(c.x, c.y);
        TickUntil(Idle, 60);
        Click();
        if (c.challenge >= 0) {
            EXPECT_TRUE(TickUntil([&] { return Gumo::GetGameSetting()->challengeKind == c.challenge; }, 400));
        } else if (c.back) {
            EXPECT_TRUE(TickUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr; }, 400));
        } else {
            Ticks(60);
            EXPECT_EQ(TopScreen(), kScreenChallengeMenu);
            EXPECT_EQ(Gumo::GetGameSetting()->challengeKind, -1);
            ASSERT_NE(Screen(), nullptr);
            EXPECT_EQ(Screen()->GetCursor(), 0);
            EXPECT_TRUE(Idle()) << "no panel was pressed";
        }
    }
}

}  // namespace
}  // namespace gumo::menu::testing
