// The main menu drawn headless on the software rasteriser and compared with a PNG golden (a
// quarter of the 1920x1080 frame): scene 5 on the generated menu background, frame and main-menu
// project, the panels entered with the cursor on "Solo Play" and its description placed.
// Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include "menus/frame/menu_tw_task.h"
#include "menus/mainmenu/main_menu.h"
#include "src/game/match/game_setting.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

// No buttons; the keyboard and one pad.
class TwoDevices : public CommonInput {
public:
    bool IsHeld(int, uint32_t) override { return false; }
    bool IsTriggered(int, uint32_t) override { return false; }
    bool IsRepeated(int, uint32_t) override { return false; }
    uint32_t GetHeld(int) override { return 0; }
    uint32_t GetTriggered(int) override { return 0; }
    uint32_t GetRepeated(int) override { return 0; }
    int GetDirectionHeld(int) override { return 0; }
    void GetPointerPosition(float* x, float* y) override { *x = *y = -100; }
    bool TakeMouseClick(bool) override { return false; }
    void KeepPointerDevice(uint32_t) override {}
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 2; }
    int CountPads() override { return 1; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class MainMenuGolden : public MenuGoldenFixture {
protected:
    TwoDevices input_;

    void SetUp() override {
        MenuGoldenFixture::SetUp();
        RegisterMainMenuScreens();
    }
    void TearDown() override {
        RegisterMenuScreen(kScreenMainMenu, nullptr);
        SetMenuNetworkQueries({});
        MenuGoldenFixture::TearDown();
    }
};

// Online, with a pad beside the keyboard: every panel in its own colours.
TEST_F(MainMenuGolden, PanelsEnteredWithTheCursorOnSoloPlay) {
    MenuNetworkQueries net;
    net.isOnline = [] { return true; };
    SetMenuNetworkQueries(net);
    Gumo::GetGameProgressFlags()[13] |= 1;  // the first-visit notice has been seen (bit 8 of the u32 at 12)
    SceneSwitcher::Start(kSceneMainMenu);
    for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr); ++i)
        Frame();
    MainMenuSeq* seq = MainMenuSeq::Get();
    ASSERT_NE(seq, nullptr);
    auto* screen = dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen());
    ASSERT_NE(screen, nullptr);
    screen->SetInput(&input_);
    for (int i = 0; i < 60; ++i) Frame();  // fade in, the panels' intro, the description
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_EQ(screen->GetCursor(), 0);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "main_menu"));
}

}  // namespace
}  // namespace gumo::menu
