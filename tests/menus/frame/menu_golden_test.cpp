// The menus drawn headless on the software rasteriser and compared with PNG goldens (a quarter of
// the 1920x1080 frame): the menu sequence of scene 5 on the generated menu background and frame,
// showing the placeholder of the main menu. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at
// every changed picture before committing it.
#include <gtest/gtest.h>

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

using MenuGolden = MenuGoldenFixture;

TEST_F(MenuGolden, PlaceholderOfTheMainMenu) {
    SceneSwitcher::Start(kSceneMainMenu);
    for (int i = 0; i < 40; ++i) Frame();  // fade in, "in" of the window, texts placed
    MainMenuSeq* seq = MainMenuSeq::Get();
    ASSERT_NE(seq, nullptr);
    auto* screen = dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_TRUE(test::MatchesGolden(Capture(), "menu_placeholder"));
}

// The frame on its own: a long footer with key glyphs, players 1 and 3 connected, the white box.
TEST_F(MenuGolden, FrameFooterKeysAndControllers) {
    auto* owner = new TaskBase(1, nullptr);
    std::unique_ptr<BackgroundHolder> background = CreateMenuBackground(owner);
    MenuFrame frame(owner, false);
    ASSERT_TRUE(frame.IsReady());
    frame.SetHintLayout(8);  // "voice_alldecision_return_decision"
    frame.SetWhiteBoxVisible(true);
    frame.SetControllerBit(1);
    frame.SetControllerBit(3);
    frame.UpdateControllerIcons(true);
    for (int i = 0; i < 12; ++i) {
        frame.UpdateDeviceHintType(true);
        Frame();
    }
    EXPECT_TRUE(test::MatchesGolden(Capture(), "menu_frame_keys"));
}

}  // namespace
}  // namespace gumo::menu
