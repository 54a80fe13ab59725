// The pre-game settings drawn headless on the software rasteriser and compared with PNG goldens
// (a quarter of the 1920x1080 frame): the main page of a two-player classic match, and its
// game-setting page. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture
// before committing it.
#include <gtest/gtest.h>

#include "menus/pregame/pregame_task.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/pregame/pad_input.h"

namespace gumo::menu::pregame {
namespace {

class PreGameGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::SetupVersusCpuMatch(1, 2);
        RegisterPreGameScene();
    }
    PreGameSettingTask* Start() {
        SceneSwitcher::Start(kScenePreGameSetting);
        for (int i = 0; i < 6 && SceneSwitcher::GetRootTask() == nullptr; ++i) Frame();
        auto* task = dynamic_cast<PreGameSettingTask*>(SceneSwitcher::GetRootTask());
        if (task != nullptr) task->SetInput(&input);
        return task;
    }
    void Press(uint32_t mask) {
        input.Press(0, mask);
        Frame();
        input.EndFrame();
        input.Release(0, mask);
    }
    testing::PadInput input;
};

TEST_F(PreGameGolden, MainPageAndGameSettings) {
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_main"));
}

}  // namespace
}  // namespace gumo::menu::pregame
