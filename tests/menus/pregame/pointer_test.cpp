// The pre-game settings under a mouse behind the game's input facade, from the screen's rules: the
// main page's hit codes (the five buttons on their row, the rule items' rows) and its pages'.
// Hovering a button moves the cursor there; a click on a button presses it, on a rule item opens
// that item's editor, and a click on nothing of the page is taken and counts for nothing (the
// input layer's decide press of that click must not press the button under the cursor).
// Positions are those of the generated layout: the rule rows from y 318 in steps of 74 (x 900),
// the buttons at y 770 from x 270 in steps of 345 in the order start, handicap, game setting,
// reset, presentation options.
#include <gtest/gtest.h>

#include "menus/pregame/pregame_task.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/pointer_desk.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::pregame {
namespace {

using menu::testing::PointerDesk;

class PreGamePointer : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;
    void SetUp() override {
        ASSERT_TRUE(CreateGraphicDeviceWith(std::make_unique<gpu::RecordingDevice>(1920, 1080)));
        SetFramePacer([] { return 1; });
        SetMainWindowHandle(nullptr);
        CreateGraphic();
        file::FileSystemInit();
        file::ResDatInit();
        PreGameSettingTask::SetSaveWriter([] { return true; });
    }
    void TearDown() override {
        PreGameSettingTask::SetSaveWriter(nullptr);
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
    }
    // A fresh screen over a one-player match against the computer, run to its first input; it
    // reads the input facade.
    PreGameSettingTask* Open() {
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        SetScreenBrightness(0, 0.0f);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::SetupVersusCpuMatch(1, 2);
        ResetRulesOnEntry() = 0;
        SceneSwitcher::Start(kSceneCharacterSelect);
        auto* root = new TaskBase(0, nullptr);
        task = new PreGameSettingTask(root, nullptr, nullptr);
        for (int i = 0; i < 80 && task->GetState() != PreGameSettingTask::kStateInput; ++i) Tick();
        EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput);
        return task;
    }
    void Tick() {
        desk.Update();
        SceneSwitcher::Step();
        TaskManager::Execute();
        GetGraphic()->BeginFrame();
        GetGraphic()->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        GetGraphic()->FlushBatches();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    void MoveTo(float x, float y) {
        desk.Place(x + 9, y + 9);
        Tick();
        desk.Place(x, y);
        Ticks(3);
    }
    void Click() {
        desk.Left(true);
        Tick();
        desk.Left(false);
        Tick();
    }
    // Frames until the screen reads input again (or leaves).
    void Settle() {
        for (int i = 0; i < 120 && task->GetState() != PreGameSettingTask::kStateInput &&
                        task->GetState() != PreGameSettingTask::kStateGone;
             ++i)
            Tick();
    }
    PointerDesk desk;
    PreGameSettingTask* task = nullptr;
};

constexpr float kButtonY = 770;
constexpr float kButtonX[5] = {270, 615, 960, 1305, 1650};

TEST_F(PreGamePointer, HoverMovesTheCursorOntoEachMainButton) {
    Open();
    for (int b : {1, 4, 2, 0, 3, 2}) {
        MoveTo(kButtonX[b], kButtonY);
        EXPECT_EQ(task->GetCursor(), b);
        EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput) << "hovering presses nothing";
        EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    }
    MoveTo(20, 20);
    EXPECT_EQ(task->GetCursor(), 2) << "off the buttons the cursor stays";
}

TEST_F(PreGamePointer, MainPageClicksActByWhatIsUnderThePointer) {
    struct Case {
        const char* what;
        float x, y;
        uint32_t page;  // the page reading input afterwards
        int itemCursor;  // in the item editor
    };
    const Case cases[] = {
        {"handicap button", kButtonX[1], kButtonY, PreGameSettingTask::kPageHandicap, -1},
        {"game-setting button", kButtonX[2], kButtonY, PreGameSettingTask::kPageGameSetting, -1},
        {"presentation-options button", kButtonX[4], kButtonY, PreGameSettingTask::kPageOption, -1},
        {"first rule row", 900, 318, PreGameSettingTask::kPageItemEditor, 0},
        {"second rule row", 900, 392, PreGameSettingTask::kPageItemEditor, 1},
        {"nothing (top left)", 20, 20, PreGameSettingTask::kPageMain, -1},
        {"nothing (between the rows and the buttons)", 200, 660, PreGameSettingTask::kPageMain, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        ASSERT_EQ(task->GetCursor(), PreGameSettingTask::kButtonStartMatch);
        MoveTo(c.x, c.y);
        Click();
        Ticks(2);
        Settle();
        EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput) << "the match does not start";
        EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
        EXPECT_EQ(task->GetPage(), c.page);
        if (c.itemCursor >= 0) { EXPECT_EQ(task->GetItemCursor(), c.itemCursor); }
        if (c.page == PreGameSettingTask::kPageMain) {
            EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonStartMatch);
        }
    }
}

// A click on the start button starts the match.
TEST_F(PreGamePointer, AClickOnStartStartsTheMatch) {
    Open();
    MoveTo(kButtonX[0], kButtonY);
    Click();
    for (int i = 0; i < 400 && task->GetState() != PreGameSettingTask::kStateGone; ++i) Tick();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
}

}  // namespace
}  // namespace gumo::menu::pregame
