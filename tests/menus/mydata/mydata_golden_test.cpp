// The my-data menus drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), on the generated menu background, frame and my-data projects.
// Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/replay_store.h"
#include "menus/mydata/viewing_state.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

// No buttons; the keyboard.
class NoInput : public CommonInput {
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
    int CountInputDevices() override { return 1; }
    int CountPads() override { return 0; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class MydataGolden : public MenuGoldenFixture {
protected:
    NoInput input_;

    void TearDown() override {
        RegisterMenuScreen(kScreenMainMenu, nullptr);
        mydata::SavedReplayStore::Destroy();
        mydata::GetMydataMenuMemory() = {};
        MenuGoldenFixture::TearDown();
    }
    // Scene 5 with the screen made in place of the main menu, settled.
    CommonMenuTWTask* Start(MenuScreenFactory factory) {
        RegisterMenuScreen(kScreenMainMenu, factory);
        SceneSwitcher::Start(kSceneMainMenu);
        for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr); ++i)
            Frame();
        MainMenuSeq* seq = MainMenuSeq::Get();
        if (seq == nullptr) return nullptr;
        auto* screen = dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen());
        if (screen != nullptr) screen->SetInput(&input_);
        return screen;
    }
};

// A fresh entry: the four buttons entered with the profile button lit and its description.
TEST_F(MydataGolden, TopMenuEnteredOnTheProfileButton) {
    mydata::GetMydataMenuMemory() = {};
    CommonMenuTWTask* screen = Start(mydata::CreateMydataMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_EQ(screen->GetCursor(), 0);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "mydata_menu"));
}

}  // namespace
}  // namespace gumo::menu
