// The challenge menu (screen 15) in the menu sequence, driven by the pointer: hovering a panel
// moves the cursor to it, a click decides it, and the footer's back hint leaves.
#include <gtest/gtest.h>

#include "menus/challenge/challenge_screens.h"
#include "menus/frame/menu_frame.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/game/match/game_setting.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

class ChallengeMenuTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
        RegisterChallengeScreens();
    }
    void TearDown() override {
        SetupFixture::TearDown();
        RegisterMenuScreen(kScreenChallengeMenu, nullptr);
    }
    // From the main menu's first panel: down to the challenge panel, decide.
    bool EnterChallengeMenu() {
        if (!StartMenus() || !PressAndSettle(kButtonDown)) return false;
        Press(kButtonA);
        const bool ok = StepUntil(
            [&] { return TopScreen() == kScreenChallengeMenu && Screen() != nullptr && Screen()->IsIdle(); }, 400);
        Steps(10);
        return ok;
    }
    void PointAt(float fx, float fy) {
        in.mouse = true;
        in.pointerX = fx * 1920;
        in.pointerY = fy * 1080;
    }
    // A left click where the pointer is: the screen hands the button it stands for to the pointer
    // device, which presses it in the next frame.
    void Click() {
        in.kept.clear();
        in.mouseClick = true;
        Step();
        ASSERT_EQ(in.kept.size(), 1u);
        Press(in.kept.front());
    }
};

// The pointer inside each panel's four-cornered area moves the cursor there, from any panel.
TEST_F(ChallengeMenuTest, HoverMovesTheCursorToThePanelUnderThePointer) {
    ASSERT_TRUE(EnterChallengeMenu());
    ASSERT_EQ(Screen()->GetCursor(), 0);
    struct Case {
        float x, y;
        int32_t panel;
    };
    // Points near the slanted edges as well as the middles.
    const Case cases[] = {{0.61f, 0.42f, 2}, {0.84f, 0.40f, 3}, {0.15f, 0.48f, 0}, {0.38f, 0.45f, 1},
                          {0.50f, 0.30f, 2}, {0.46f, 0.30f, 1}, {0.93f, 0.62f, 3}, {0.06f, 0.73f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        PointAt(c.x, c.y);
        EXPECT_TRUE(StepUntil([&] { return Screen()->GetCursor() == c.panel && Screen()->IsIdle(); }, 60));
    }
    // Outside every panel the cursor stays.
    PointAt(0.50f, 0.80f);
    Steps(20);
    EXPECT_EQ(Screen()->GetCursor(), 0);
}

// A click on the time panel decides it: a one-player time challenge is set up, the pre-game
// settings will open as a new entry, and the menus leave for character select.
TEST_F(ChallengeMenuTest, AClickOnAPanelDecidesIt) {
    ASSERT_TRUE(EnterChallengeMenu());
    EXPECT_EQ(ResetRulesOnEntry(), 0);
    PointAt(0.61f, 0.42f);
    ASSERT_TRUE(StepUntil([&] { return Screen()->GetCursor() == 2 && Screen()->IsIdle(); }, 60));
    Click();
    ASSERT_TRUE(StepUntil([] { return Gumo::GetGameSetting()->challengeKind == 2; }, 400));
    EXPECT_EQ(static_cast<int>(Gumo::GetGameSetting()->playerCount), 1);
    EXPECT_EQ(ResetRulesOnEntry(), 1) << "the pre-game settings' fresh entry";
}

// A click on the footer's back hint leaves for the main menu.
TEST_F(ChallengeMenuTest, FooterBackHintLeaves) {
    ASSERT_TRUE(EnterChallengeMenu());
    PointAt(0.75f, 0.91f);
    Steps(12);
    EXPECT_EQ(Screen()->GetCursor(), 0);
    Click();
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr; }, 400));
}

// The challenge menu puts out the frame's controller icons that an earlier screen lit.
TEST_F(ChallengeMenuTest, PutsOutTheControllerIcons) {
    ASSERT_TRUE(StartMenus());
    MenuFrame* frame = MainMenuSeq::GetMenuFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetScenePlayer(), nullptr);
    auto motion = [&] {
        const TideWalk::Layer* l = frame->GetScenePlayer()->GetLayer("controller_2p").Get();
        const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
        return std::string(name != nullptr ? name : "");
    };
    frame->SetControllerBit(2);
    frame->UpdateControllerIcons(true);
    ASSERT_EQ(motion(), "on");
    MainMenuSeq::RequestScreen(kScreenChallengeMenu);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenChallengeMenu && Screen() != nullptr; }, 400));
    Step();
    EXPECT_EQ(motion(), "off");
}

// A valid return memory of any tag reopens the menu on the panel it holds; tag 0 does not.
TEST_F(ChallengeMenuTest, AReturnMemoryWithATagReopensOnItsPanel) {
    const struct {
        uint32_t kind;
        int32_t cursor;
    } cases[] = {{9, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(StartMenus());
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.kind = c.kind;
        memory.cursor = c.kind != 0 ? static_cast<uint32_t>(c.cursor) : 3;
        MainMenuSeq::RequestScreen(kScreenChallengeMenu);
        ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenChallengeMenu && Screen() != nullptr && Screen()->IsIdle(); }, 400));
        EXPECT_EQ(Screen()->GetCursor(), c.cursor);
        TaskManager::Term();
        TaskManager::Init();
    }
}

}  // namespace
}  // namespace gumo::menu::testing
