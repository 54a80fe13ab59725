// The academy menu and the drill menu under a mouse behind the game's input facade, from their
// rules.
// - Academy menu: the four panel areas (as the generated scene lays the panels out) and the
//   footer's decide and back hints. Hovering a panel moves the cursor there; a click on a panel
//   decides it (the drills panel opens the drill menu, a lesson panel leaves for its lesson); the
//   back hint goes back; a click on nothing does nothing.
// - Drill menu: the 35 cell regions of a page and the tab regions 50, 51, 52 and the footer. The
//   click of every frame is taken; hovering a cell in tab mode enters the list and moves the cursor
//   there; a click on a cell starts its drill; a click on the page arrows turns the page; a click
//   on nothing does nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/academy/academy_menus.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/pointer_desk.h"

namespace gumo::menu {
namespace {

class AcademyPointer : public testing::MenuFixture {
protected:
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
    // The academy's menus from their scene; the screens read the input facade.
    void OpenAt(uint32_t scene = kSceneLessonCategories) {
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        SceneSwitcher::Start(scene);
        for (int i = 0; i < 60; ++i) Tick();
    }
    void OpenDrills() {
        ClearMenuReturnMemory();
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.kind = 5;
        m.soloFlag = 0;
        OpenAt();
    }
    static CommonMenuTWTask* Screen() {
        const MainMenuSeq* s = MainMenuSeq::Get();
        return s != nullptr ? dynamic_cast<CommonMenuTWTask*>(s->GetCurrentScreen()) : nullptr;
    }
    static uint32_t Top() {
        const MainMenuSeq* s = MainMenuSeq::Get();
        return s != nullptr && s->GetStackCount() > 0 ? s->GetStackEntry(s->GetStackCount() - 1) : 0;
    }
    DrillMenuView View() {
        DrillMenuView v;
        EXPECT_TRUE(MainMenuSeq::Get() != nullptr && ReadDrillMenu(MainMenuSeq::Get()->GetCurrentScreen(), &v));
        return v;
    }
    void Tick() {
        desk.Update();
        Frame();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    void MoveTo(float fx, float fy) {
        desk.Place(fx * 1920 + 9, fy * 1080 + 9);
        Tick();
        desk.PlaceAt(fx, fy);
        Ticks(3);
    }
    void Click() {
        desk.Left(true);
        Tick();
        desk.Left(false);
        Ticks(12);
    }
    testing::PointerDesk desk;
};

constexpr float kPanelX[4] = {0.151f, 0.385f, 0.619f, 0.853f};
constexpr float kPanelY = 0.4535f;

TEST_F(AcademyPointer, AcademyMenuHoverMovesTheCursorOntoThePanelUnderThePointer) {
    OpenAt();
    ASSERT_EQ(Top(), kScreenAcademyMenu);
    for (int panel : {2, 0, 3, 1}) {
        MoveTo(kPanelX[panel], kPanelY);
        Ticks(12);
        EXPECT_EQ(Screen()->GetCursor(), panel);
    }
    MoveTo(0.5f, 0.8f);
    Ticks(12);
    EXPECT_EQ(Screen()->GetCursor(), 1) << "off the panels the cursor stays";
    EXPECT_EQ(Top(), kScreenAcademyMenu);
}

TEST_F(AcademyPointer, AcademyMenuClicksActByTheAreaUnderThePointer) {
    struct Case {
        const char* what;
        float x, y;
        uint32_t top;  // the screen on top afterwards (kScreenExitToLessons: the lesson scene)
        uint32_t category;  // of the lesson chosen
    };
    const Case cases[] = {
        {"drills panel", kPanelX[3], kPanelY, kScreenLessonTry, 0},
        {"advanced panel", kPanelX[1], kPanelY, kScreenExitToLessons, 1},
        {"footer decide hint: nothing", 0.85f, 0.912f, kScreenAcademyMenu, 0},
        {"nothing (under the panels)", 0.5f, 0.8f, kScreenAcademyMenu, 0},
        {"nothing (top strip)", 0.5f, 0.04f, kScreenAcademyMenu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenAt();
        ASSERT_EQ(Screen()->GetCursor(), 0);
        MoveTo(c.x, c.y);
        Ticks(12);
        Click();
        if (c.top == kScreenExitToLessons) {
            for (int i = 0; i < 120 && SceneSwitcher::GetRequestedScene() != kSceneAcademy; ++i) Tick();
            EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneAcademy);
            EXPECT_EQ(Gumo::GetLessonSelection()->category, c.category);
            continue;
        }
        for (int i = 0; i < 80 && Top() != c.top; ++i) Tick();
        Ticks(20);
        EXPECT_EQ(Top(), c.top);
        if (c.top == kScreenAcademyMenu) {
            ASSERT_NE(Screen(), nullptr);
            EXPECT_EQ(Screen()->GetCursor(), 0);
            EXPECT_TRUE(Screen()->IsIdle()) << "no panel was pressed";
        }
    }
}

// The middle of cell (row, column) of a page (the cell regions' table; rows as the generated
// page lays them out).
constexpr float kCellX[7] = {0.090f, 0.149f, 0.2085f, 0.2675f, 0.3275f, 0.3865f, 0.4465f};

TEST_F(AcademyPointer, DrillMenuCellsArrowsAndMisses) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    OpenDrills();
    ASSERT_EQ(Top(), kScreenLessonTry);
    ASSERT_TRUE(View().tabMode);
    // A click on nothing, in tab mode: nothing.
    MoveTo(0.7f, 0.05f);
    Click();
    EXPECT_TRUE(View().tabMode);
    EXPECT_EQ(View().page, 0u);
    EXPECT_EQ(Top(), kScreenLessonTry);
    // The next-page arrow (51) turns the page; the previous one (50) turns it back.
    MoveTo(0.4845f, 0.273f);
    Click();
    EXPECT_EQ(View().page, 1u);
    MoveTo(0.0505f, 0.2725f);
    Click();
    EXPECT_EQ(View().page, 0u);
    // Hovering the third cell of the first row enters the list and puts the cursor there.
    float cellY = -1;
    for (float y = 0.30f; y < 0.80f && cellY < 0; y += 0.005f) {
        MoveTo(kCellX[2], y);
        if (!View().tabMode) cellY = y;
    }
    ASSERT_GT(cellY, 0) << "no cell of the first row found down the column";
    EXPECT_EQ(View().cursor, 2);
    // A click on nothing in the list: nothing.
    MoveTo(0.7f, 0.05f);
    Click();
    EXPECT_FALSE(View().tabMode);
    EXPECT_EQ(View().cursor, 2);
    EXPECT_EQ(Top(), kScreenLessonTry);
    // A click on the cell starts its drill.
    MoveTo(kCellX[2], cellY + 0.01f);
    Click();
    for (int i = 0; i < 120 && Top() == kScreenLessonTry; ++i) Tick();
    EXPECT_NE(Top(), kScreenLessonTry) << "the drill starts";
}

// In tab mode the pointer over any of the 35 cell slots enters the list, also over a slot that a
// short page leaves empty (page 5 holds 25 drills); the cursor then stays on the first drill.
TEST_F(AcademyPointer, DrillMenuEmptySlotOfAShortPageEntersTheList) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    OpenDrills();
    ASSERT_EQ(Top(), kScreenLessonTry);
    ASSERT_TRUE(View().tabMode);
    // The rows' heights, read down the last column of the full first page: cells 6, 13, 20, 27.
    float rowY[4] = {-1, -1, -1, -1};
    for (float y = 0.30f; y < 0.85f && rowY[3] < 0; y += 0.005f) {
        MoveTo(kCellX[6], y);
        for (int row = 0; row < 4; ++row)
            if (rowY[row] < 0 && !View().tabMode && View().cursor == 6 + 7 * row) rowY[row] = y;
    }
    ASSERT_GT(rowY[3], 0) << "the fourth row was not found down the last column";
    // Back to the tabs (the pointer over the tab bar), then to page 5 by the previous-page arrow.
    MoveTo(0.25f, 0.26f);
    ASSERT_TRUE(View().tabMode);
    MoveTo(0.0505f, 0.2725f);
    Click();
    ASSERT_EQ(View().page, 5u);
    ASSERT_TRUE(View().tabMode);
    // Slot 27 of page 5 holds no drill.
    MoveTo(kCellX[6], rowY[3] + 0.01f);
    EXPECT_FALSE(View().tabMode) << "the empty slot entered the list";
    EXPECT_EQ(View().cursor, 0);
    EXPECT_EQ(View().page, 5u);
}

}  // namespace
}  // namespace gumo::menu
