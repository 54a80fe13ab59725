// The academy menu (screen 9) on the generated asset folder, drawn headless on the software
// rasteriser: check marks from the lesson progress (a category cleared since the last visit plays
// its appearance once and is acknowledged), the ways out (a lesson leaves the menus for the lesson
// scene with its selection; the drills open screen 10; cancel goes back), the cursor restored on
// the way back from a lesson or the drill menu, and a golden picture.
// Regenerate the golden with GUMO_UPDATE_GOLDENS=1 and look at it before committing it.
#include <gtest/gtest.h>

#include "menus/academy/academy_menus.h"
#include "menus/frame/menu_tw_task.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/system/save/save_file.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

using Gumo::Lesson::LessonProgress;

// The keyboard alone; one button pressed for a frame when asked.
class Keys : public CommonInput {
public:
    uint32_t pressed = 0;
    bool IsHeld(int, uint32_t m) override { return (pressed & m) != 0; }
    bool IsTriggered(int, uint32_t m) override { return (pressed & m) != 0; }
    bool IsRepeated(int, uint32_t m) override { return (pressed & m) != 0; }
    uint32_t GetHeld(int) override { return pressed; }
    uint32_t GetTriggered(int) override { return pressed; }
    uint32_t GetRepeated(int) override { return pressed; }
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

class AcademyMenu : public MenuGoldenFixture {
protected:
    Keys keys_;

    void SetUp() override {
        MenuGoldenFixture::SetUp();
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        RegisterAcademyScreens();
    }
    void TearDown() override {
        RegisterMenuScreen(kScreenAcademyMenu, nullptr);
        RegisterMenuScreen(kScreenLessonTry, nullptr);
        MenuGoldenFixture::TearDown();
    }
    // Scene 11 opens the menus on the academy menu; the screen takes our keys.
    CommonMenuTWTask* Open() {
        SceneSwitcher::Start(kSceneLessonCategories);
        for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr); ++i)
            Frame();
        auto* screen = MainMenuSeq::Get() != nullptr ? dynamic_cast<CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen())
                                                     : nullptr;
        if (screen != nullptr) screen->SetInput(&keys_);
        return screen;
    }
    void Press(uint32_t button) {
        keys_.pressed = button;
        Frame();
        keys_.pressed = 0;
    }
    uint32_t Top() const {
        const MainMenuSeq* s = MainMenuSeq::Get();
        return s != nullptr && s->GetStackCount() > 0 ? s->GetStackEntry(s->GetStackCount() - 1) : 0;
    }
};

// Beginner shown before, expert cleared in the last lesson: both marks show, the expert's state
// becomes "shown", the others stay; the cursor starts on the beginner panel.
TEST_F(AcademyMenu, ShowsTheCheckMarksAndAcknowledgesANewOne) {
    LessonProgress progress;
    progress.MarkLessonCleared(0, 0);
    progress.AcknowledgeLesson(0, 0);
    progress.MarkLessonCleared(2, 0);
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 70; ++i) Frame();  // fade in, the panels' intro, the window, the new mark
    EXPECT_TRUE(screen->IsIdle());
    EXPECT_EQ(screen->GetCursor(), 0);
    EXPECT_EQ(progress.GetLessonState(0), 2u);
    EXPECT_EQ(progress.GetLessonState(1), 0u);
    EXPECT_EQ(progress.GetLessonState(2), 2u);
    EXPECT_EQ(Gumo::GetGameSaveRecord()[24], 0x22);  // bits 129 and 133
    EXPECT_TRUE(test::MatchesGolden(Capture(), "academy_menu"));
}

// The same screen on the recording renderer (no pixels): the ways out and the restored cursor.
class AcademyMenuRoads : public testing::MenuFixture {
protected:
    Keys keys_;

    void SetUp() override {
        MenuFixture::SetUp();
        TideWalk::InitTideWalk();
        file::FileSystemInit();
        file::ResDatInit();
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        RegisterMenuSequenceScenes();
        RegisterAcademyScreens();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        RegisterMenuScreen(kScreenAcademyMenu, nullptr);
        RegisterMenuScreen(kScreenLessonTry, nullptr);
        for (uint32_t scene = 0; scene < kSceneCount; ++scene) RegisterSceneFactory(scene, nullptr);
        file::ResDatTerm();
        file::FileSystemTerm();
    }
    CommonMenuTWTask* Open() {
        SceneSwitcher::Start(kSceneLessonCategories);
        for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr); ++i)
            Frame();
        auto* screen = MainMenuSeq::Get() != nullptr ? dynamic_cast<CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen())
                                                     : nullptr;
        if (screen != nullptr) screen->SetInput(&keys_);
        return screen;
    }
    void Press(uint32_t button) {
        keys_.pressed = button;
        Frame();
        keys_.pressed = 0;
    }
    uint32_t Top() const {
        const MainMenuSeq* s = MainMenuSeq::Get();
        return s != nullptr && s->GetStackCount() > 0 ? s->GetStackEntry(s->GetStackCount() - 1) : 0;
    }
};

// Decide on a lesson panel: the selection names the category and the sequencer leaves the menus
// for the lesson scene; on the drills panel it opens the drill menu.
struct DecideCase {
    int rights;
    uint32_t top;
};
class AcademyMenuDecide : public AcademyMenuRoads, public ::testing::WithParamInterface<DecideCase> {};

TEST_P(AcademyMenuDecide, LeavesForTheLessonOrOpensTheDrills) {
    const DecideCase& c = GetParam();
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 40; ++i) Frame();
    for (int r = 0; r < c.rights; ++r) {
        Press(kButtonRight);
        for (int i = 0; i < 10; ++i) Frame();
    }
    EXPECT_EQ(screen->GetCursor(), c.rights % 4);  // the panels form a ring
    Press(kButtonA);
    for (int i = 0; i < 40 && Top() != c.top; ++i) Frame();
    EXPECT_EQ(Top(), c.top);
    if (c.top != kScreenExitToLessons) return;
    EXPECT_EQ(Gumo::GetLessonSelection()->category, 1u);
    EXPECT_EQ(Gumo::GetLessonSelection()->number, 0u);
    for (int i = 0; i < 40 && SceneSwitcher::GetRequestedScene() != kSceneAcademy; ++i) Frame();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneAcademy);
}

INSTANTIATE_TEST_SUITE_P(Panels, AcademyMenuDecide,
                         ::testing::Values(DecideCase{1, kScreenExitToLessons}, DecideCase{3, kScreenLessonTry},
                                           DecideCase{5, kScreenExitToLessons}));

// Back from the drill menu (restore flag, item 3) the cursor stands on the drills; back from a
// lesson of category 2 on the expert panel. Cancel goes back to the main menu.
TEST_F(AcademyMenuRoads, RestoresTheCursorAndGoesBack) {
    for (uint32_t item : {3u, 2u}) {
        SCOPED_TRACE(item);
        SceneSwitcher::Reset();
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.soloFlag = 1;
        m.kind = 4;
        m.cursor = item;
        CommonMenuTWTask* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetCursor(), static_cast<int32_t>(item));
        EXPECT_EQ(m.soloFlag, 0);
        for (int i = 0; i < 40; ++i) Frame();
        Press(kButtonB);
        for (int i = 0; i < 40 && Top() != kScreenMainMenu; ++i) Frame();
        EXPECT_EQ(Top(), kScreenMainMenu);
        TaskManager::Term();
        TaskManager::Init();
    }
}

}  // namespace
}  // namespace gumo::menu
