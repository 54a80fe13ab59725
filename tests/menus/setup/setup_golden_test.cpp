// The solo and local multiplayer selections drawn headless on the software rasteriser and compared
// with PNG goldens (a quarter of the 1920x1080 frame): the rule panels entered with the cursor on
// the classic rule, the rule help, the solo play-kind popup and person/CPU dialog, the local mode popup and
// binding dialog. Regenerate with GUMO_UPDATE_GOLDENS=1 and look
// at every changed picture before committing it.
#include <gtest/gtest.h>

#include "menus/frame/menu_tw_task.h"
#include "menus/mainmenu/main_menu.h"
#include "menus/setup/setup_screens.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/setup/setup_input.h"

namespace gumo::menu {
namespace {

class SetupGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        RegisterMainMenuScreens();
        RegisterSetupScreens();
    }
    void TearDown() override {
        for (uint32_t id : {kScreenMainMenu, kScreenSoloSelect, kScreenLocalSelect}) RegisterMenuScreen(id, nullptr);
        MenuGoldenFixture::TearDown();
    }
    // The sequence started at a selection (as the menus resume after a match): kind 1 solo,
    // 3 local multiplayer.
    CommonMenuTWTask* StartAtSelection(uint32_t kind) {
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.kind = kind;
        m.cursor = 0;
        SceneSwitcher::Start(kSceneMainMenu);
        for (int i = 0; i < 10 && CurrentScreen() == nullptr; ++i) Frame();
        CommonMenuTWTask* screen = CurrentScreen();
        if (screen != nullptr) screen->SetInput(&input);
        return screen;
    }
    CommonMenuTWTask* StartAtSoloSelection() { return StartAtSelection(1); }
    static CommonMenuTWTask* CurrentScreen() {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr ? dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
    }
    void Press(uint32_t button) {
        input.Press(button);
        Frame();
        input.EndFrame();
        input.Release(button);
    }

    testing::SetupInput input;
};

TEST_F(SetupGolden, SoloSelectionPanels) {
    CommonMenuTWTask* screen = StartAtSoloSelection();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_TRUE(test::MatchesGolden(Capture(), "solo_selection"));
}

TEST_F(SetupGolden, SoloSelectionPlayKindPopupAndPersonCpuDialog) {
    CommonMenuTWTask* screen = StartAtSoloSelection();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(screen->GetCursor(), 2);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "solo_play_kind_popup"));
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "person_cpu_dialog"));
}

// The rule panels are drawn over the areas the pointer picks them by, so a player sees where a click
// chooses a rule. With the cursor on the classic rule the fever panel rests unlit (its own size):
// its orange covers points just inside each corner of its area, and 30 px outside the area's
// top, right and bottom edges there is none of it.
TEST_F(SetupGolden, TheUnlitFeverPanelCoversItsPointerArea) {
    CommonMenuTWTask* screen = StartAtSoloSelection();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_EQ(screen->GetCursor(), 0);
    const test::Image frame = test::CaptureFrame(1);
    const auto orange = [&](int x, int y) {
        const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
        return p[0] > 150 && p[0] > p[2] + 90;
    };
    // The area's corners (1920 x 1080, clockwise from the top left) and a point inside.
    const int corners[4][2] = {{879, 193}, {1806, 129}, {1814, 682}, {1036, 738}};
    const int cx = 1384, cy = 435;
    for (const auto& c : corners) {
        const int x = c[0] + (cx - c[0]) / 8, y = c[1] + (cy - c[1]) / 8;
        EXPECT_TRUE(orange(x, y)) << "no panel inside the area's corner (" << c[0] << ", " << c[1] << ") at " << x
                                  << ", " << y;
    }
    const struct {
        int x, y;
        const char* where;
    } outside[] = {{1342, 131, "above the top edge"}, {1840, 405, "right of the right edge"},
                   {1425, 740, "below the bottom edge"}, {1780, 104, "above the top right corner"}};
    for (const auto& o : outside) EXPECT_FALSE(orange(o.x, o.y)) << "the panel shows " << o.where;
}

// The help of the rule under the cursor (the H key): its name, emblem, picture and text.
TEST_F(SetupGolden, SoloSelectionRuleHelp) {
    CommonMenuTWTask* screen = StartAtSoloSelection();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    input.keys.insert(0x23);
    Frame();
    input.EndFrame();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "solo_rule_help"));
}

// Local multiplayer with the keyboard and two pads: the rule panels, the mode popup on the versus
// match, and the binding dialog with 1P on the keyboard, 2P on a pad, 3P and 4P computers.
TEST_F(SetupGolden, LocalSelectionModePopupAndBindingDialog) {
    input.devices = 3;
    CommonMenuTWTask* screen = StartAtSelection(3);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_TRUE(test::MatchesGolden(Capture(), "local_selection"));
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "local_mode_popup"));
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "binding_dialog"));
}

}  // namespace
}  // namespace gumo::menu
