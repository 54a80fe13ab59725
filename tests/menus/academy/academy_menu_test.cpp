// The academy menu (screen 9) on the generated asset folder, drawn headless on the software
// rasteriser: check marks from the lesson progress (a category cleared since the last visit plays
// its appearance once and is acknowledged), the ways out (a lesson leaves the menus for the lesson
// scene with its selection; the drills open screen 10; cancel goes back), the cursor restored on
// the way back from a lesson or the drill menu, and a golden picture.
// Regenerate the golden with GUMO_UPDATE_GOLDENS=1 and look at it before committing it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "menus/academy/academy_menus.h"
#include "menus/academy/drill_tables.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/graphic/text_probe.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

using Gumo::Lesson::LessonProgress;

// A save file of its own in a temporary folder, made as the boot makes a fresh one.
class TempSave {
public:
    TempSave() {
        char tmpl[] = "/tmp/gumo_academy_save_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_ + "/");
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        ok_ = save::SelectPrimaryUserSaveAccount(77);
        save::LoadSaveFile();
        save::InitSaveData(save::kSaveFileSize);
        ok_ = ok_ && save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr) && save::LoadSaveFile();
    }
    ~TempSave() {
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::DestroyExtSaveDataUtility();
        std::filesystem::remove_all(dir_);
    }
    bool Ok() const { return ok_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    bool ok_ = false;
};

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

// The check marks shown, each checked to stand clear of the titles, captions and pieces of
// the four panels (boxes by world position, size and scale).
int CheckMarksClearOfThePanels(CommonMenuTWTask* screen) {
    TideWalkScenePlayer* player = screen != nullptr ? screen->GetScenePlayer() : nullptr;
    if (player == nullptr || !player->GetScene()) {
        ADD_FAILURE() << "no scene";
        return 0;
    }
    struct Box {
        std::string name;
        float left, top, right, bottom;
    };
    const auto box = [](const TideWalkCastHandle& c, const std::string& name) {
        float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
        c.GetWorldPositionAndScale(pos, scale);
        c.GetImageSize(size);
        const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
        return Box{name, pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
    };
    std::vector<Box> words;
    for (const char* panel : {"beginner_panel", "advanced_panel", "expert_panel", "try_panel"}) {
        const TideWalkLayerHandle layer = player->GetLayer(panel);
        EXPECT_TRUE(layer) << panel;
        std::vector<std::string> casts = {"title", "caption"};
        for (int i = 0; i < 3; ++i) casts.push_back("piece_" + std::to_string(i));
        for (int i = 0; i < 9; ++i) casts.push_back("cell_" + std::to_string(i));
        for (const std::string& name : casts)
            if (const TideWalkCastHandle c = layer.GetCast(name.c_str()))
                words.push_back(box(c, std::string(panel) + "/" + name));
    }
    int shown = 0;
    for (const TideWalk::LayerRef& layer : player->GetScene()->Layers()) {
        const TideWalkLayerHandle check(layer);
        if (layer->GetName() != "check" || !check.IsVisible()) continue;
        ++shown;
        const Box mark = box(check.GetCast("check"), "check");
        for (const Box& w : words)
            EXPECT_TRUE(mark.right <= w.left || w.right <= mark.left || mark.bottom <= w.top || w.bottom <= mark.top)
                << "a check mark at " << mark.left << " " << mark.top << " covers " << w.name;
    }
    return shown;
}

// What a check outside the fixture drives of it.
class AcademyMenuFixtureAccess {
public:
    virtual ~AcademyMenuFixtureAccess() = default;
    virtual CommonMenuTWTask* OpenMenu() = 0;
    virtual void NextFrame() = 0;
    virtual void PressButton(uint32_t button) = 0;
    virtual test::Image CaptureQuarter() = 0;
};

class AcademyMenu : public MenuGoldenFixture, public AcademyMenuFixtureAccess {
public:
    CommonMenuTWTask* OpenMenu() override { return Open(); }
    void NextFrame() override { Frame(); }
    void PressButton(uint32_t button) override { Press(button); }
    test::Image CaptureQuarter() override { return Capture(); }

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
    CommonMenuTWTask* Open(uint32_t scene = kSceneLessonCategories) {
        SceneSwitcher::Start(scene);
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
    // The drill menu as opened from the academy menu, with a cleared, a failed and a guided drill
    // on its first page and the cursor in the list on the cleared one, against a golden.
    void DrillMenuMatchesGolden(const char* golden) {
        std::memset(Gumo::GetDrillStateArray(), 0, 256);
        Gumo::GetDrillStateArray()[0] = 0x26;  // drill 1 cleared, drill 2 failed
        Gumo::GetDrillStateArray()[1] = 0x04;  // drill 3 cleared with the guide
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.kind = 5;
        CommonMenuTWTask* screen = Open();
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < 40; ++i) Frame();
        Press(kButtonDown);
        for (int i = 0; i < 20; ++i) Frame();
        EXPECT_TRUE(test::MatchesGolden(Capture(), golden));
    }
    // Beginner shown before, expert cleared in the last lesson: both marks show, the expert's
    // state becomes "shown", the others stay; the cursor starts on the beginner panel. Each mark
    // shown stands clear of the words and pieces of every panel (the title "Beginner" under the
    // cursor, its panel enlarged, included).
    void CheckMarksShowAndANewOneIsAcknowledged(const char* golden) {
        TempSave save;  // the acknowledgement is written at once
        ASSERT_TRUE(save.Ok());
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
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
        EXPECT_EQ(CheckMarksClearOfThePanels(screen), 2);
        EXPECT_TRUE(test::MatchesGolden(Capture(), golden));
    }
    uint32_t Top() const {
        const MainMenuSeq* s = MainMenuSeq::Get();
        return s != nullptr && s->GetStackCount() > 0 ? s->GetStackEntry(s->GetStackCount() - 1) : 0;
    }
    bool IsWaiting() const {
        const MainMenuSeq* s = MainMenuSeq::Get();
        const auto* t = s != nullptr ? dynamic_cast<const CommonMenuTWTask*>(s->GetCurrentScreen()) : nullptr;
        return t != nullptr && t->IsWaitPending();
    }
};

TEST_F(AcademyMenu, ShowsTheCheckMarksAndAcknowledgesANewOne) {
    CheckMarksShowAndANewOneIsAcknowledged("academy_menu");
}

// The same in English, whose titles are wider ("Beginner").
TEST_F(AcademyMenu, ShowsTheCheckMarksAndAcknowledgesANewOneInEnglish) {
    struct Restore {
        uint32_t language = file::GetLanguage();
        ~Restore() { file::SetLanguage(language); }
    } restore;
    file::SetLanguage(1);
    CheckMarksShowAndANewOneIsAcknowledged("academy_menu_en");
}

// The description under the panels, for every panel in the language: its lines stand inside the
// window's frame, clear of its rim, no smaller than the window's text (each panel's text as drawn,
// glyph quads as the renderer was handed them). The advanced lessons' description, the longest,
// against a golden.
void DescriptionsStandInsideTheWindow(AcademyMenuFixtureAccess* t, uint32_t language, const char* golden) {
    struct Restore {
        uint32_t language = file::GetLanguage();
        ~Restore() {
            file::SetLanguage(language);
            SetTextBoxObserver(nullptr, nullptr);
        }
    } restore;
    struct Drawn {
        std::vector<TextDrawBox> boxes;
    } drawn;
    file::SetLanguage(language);
    CommonMenuTWTask* screen = t->OpenMenu();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 70; ++i) t->NextFrame();
    for (int panel = 0; panel < 4; ++panel) {
        SCOPED_TRACE(panel);
        ASSERT_EQ(screen->GetCursor(), panel);
        for (int i = 0; i < 30; ++i) t->NextFrame();
        drawn.boxes.clear();
        SetTextBoxObserver(
            [](TextDrawPath path, const std::u16string&, const TextDrawBox& box, void* user) {
                if (path == TextDrawPath::kMessageBox && !box.Empty()) static_cast<Drawn*>(user)->boxes.push_back(box);
            },
            &drawn);
        t->NextFrame();
        SetTextBoxObserver(nullptr, nullptr);
        ASSERT_EQ(drawn.boxes.size(), 1u) << "the description alone is a message box";
        const TextDrawBox& text = drawn.boxes.front();
        float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
        const TideWalkCastHandle window = screen->GetScenePlayer()->GetLayer("message_window").GetCast("window");
        window.GetWorldPositionAndScale(pos, scale);
        window.GetImageSize(size);
        // The window's rounded rim is 24 px wide: the text stands inside it.
        constexpr float kRim = 24;
        const float left = pos[0] - size[0] * scale[0] / 2 + kRim, right = pos[0] + size[0] * scale[0] / 2 - kRim;
        const float top = pos[1] - size[1] * scale[1] / 2 + kRim / 2, bottom = pos[1] + size[1] * scale[1] / 2 - kRim / 2;
        EXPECT_TRUE(text.left >= left && text.right <= right && text.top >= top && text.bottom <= bottom)
            << "the description at " << text.left << " " << text.top << " " << text.right << " " << text.bottom
            << " reaches the window's rim (inside " << left << " " << top << " " << right << " " << bottom << ")";
        float tallest = 0;
        for (const TextDrawGlyph& g : text.glyphs) tallest = std::max(tallest, g.bottom - g.top);
        EXPECT_GE(tallest, 36.0f) << "the description's glyphs are squeezed: " << tallest;
        if (panel == 1) EXPECT_TRUE(test::MatchesGolden(t->CaptureQuarter(), golden));
        t->PressButton(kButtonRight);
    }
}

TEST_F(AcademyMenu, EveryDescriptionStandsInsideItsWindow) {
    DescriptionsStandInsideTheWindow(this, 0, "academy_menu_advanced");
}

TEST_F(AcademyMenu, EveryDescriptionStandsInsideItsWindowInEnglish) {
    DescriptionsStandInsideTheWindow(this, 1, "academy_menu_advanced_en");
}

// The drill menu as opened from the academy menu, with a cleared, a failed and a guided drill on
// its first page and the cursor in the list on the cleared one.
TEST_F(AcademyMenu, DrillMenuGolden) {
    DrillMenuMatchesGolden("drill_menu");
}

// The same drill menu in English: the English art (its title, "Drill No.", "Level", "Goal") and the
// English drill texts, where the Japanese run shows the Japanese ones.
TEST_F(AcademyMenu, DrillMenuGoldenInEnglish) {
    struct Restore {
        uint32_t language = file::GetLanguage();
        ~Restore() { file::SetLanguage(language); }
    } restore;
    file::SetLanguage(1);
    DrillMenuMatchesGolden("drill_menu_en");
}

// Every lesson archive with painted words is opened in the player's language: the "_en" one in
// English, the plain (Japanese) one in Japanese.
TEST_F(AcademyMenu, LessonArtIsOpenedInThePlayersLanguage) {
    struct Restore {
        uint32_t language = file::GetLanguage();
        ~Restore() { file::SetLanguage(language); }
    } restore;
    struct Case {
        const char* path;
        const char* english;
    };
    const Case cases[] = {
        {"lesson/lesson_menu.narc", "lesson/lesson_menu_en.narc"},
        {"lesson/lesson_try.narc", "lesson/lesson_try_en.narc"},
        {"lesson/lesson_finish.narc", "lesson/lesson_finish_en.narc"},
        {"lesson/lesson_ingame.narc", "lesson/lesson_ingame_en.narc"},
        {"lesson/lesson_call.narc", "lesson/lesson_call_en.narc"},
    };
    for (const Case& c : cases) {
        file::SetLanguage(1);
        EXPECT_EQ(file::LocalizeAssetPath(c.path, 0), c.english);
        file::SetLanguage(0);
        EXPECT_EQ(file::LocalizeAssetPath(c.path, 0), c.path);
    }
}

// Every page tab shows its number, selected or not, in tab mode and in the list: the label is
// drawn visibly lighter than its tab (a label that took the tab's own colour vanished on the
// selected tab). One opening, then each step's key.
struct DrillTabStep {
    uint32_t button;  // pressed first (0: none)
    uint32_t page;
    bool list;
};
const DrillTabStep kDrillTabSteps[] = {
    {0, 0, false}, {kButtonDown, 0, true}, {kButtonB, 0, false}, {kButtonLeft, 7, false}, {kButtonDown, 7, true}};
// Bodies and labels of the eight tabs as the page panel names them.
const char* const kDrillTabBodies[] = {"tab_0", "tab_1", "tab_2", "tab_3", "tab_4", "tab_5", "tab_off_panel6l", "tab_off_panel7r"};
const char* const kDrillTabLabels[] = {"tab_label_0", "tab_label_1", "tab_label_2", "tab_label_3",
                                       "tab_label_4", "tab_label_5", "tab_off_panel6r", "tab_label_7"};

TEST_F(AcademyMenu, EveryDrillTabShowsItsNumber) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    Gumo::GetGameProgressFlags()[17] |= 1;  // the hard drills announced: all eight tabs show
    MenuReturnMemory& m = GetMenuReturnMemory();
    m.active = 1;
    m.kind = 5;
    CommonMenuTWTask* screen = Open();
    ASSERT_TRUE(screen != nullptr && screen->GetScenePlayer() != nullptr);
    for (int i = 0; i < 30; ++i) Frame();
    for (const DrillTabStep& c : kDrillTabSteps) {
        SCOPED_TRACE("page " + std::to_string(c.page) + (c.list ? " list" : " tabs"));
        if (c.button != 0) Press(c.button);
        for (int i = 0; i < 16; ++i) Frame();
        DrillMenuView v;
        ASSERT_TRUE(ReadDrillMenu(screen, &v));
        ASSERT_EQ(v.page, c.page);
        ASSERT_EQ(v.tabMode, !c.list);
        const TideWalkLayerHandle panel = screen->GetScenePlayer()->GetLayer("try_panel");
        for (size_t t = 0; t < std::size(kDrillTabBodies); ++t) {
            SCOPED_TRACE(kDrillTabLabels[t]);
            const TideWalkCastHandle body = panel.GetCast(kDrillTabBodies[t]);
            const TideWalkCastHandle label = panel.GetCast(kDrillTabLabels[t]);
            ASSERT_TRUE(body && label);
            EXPECT_FALSE(body.Get()->IsHidden() || label.Get()->IsHidden());
            uint8_t br = 0, bg = 0, bb = 0, lr = 0, lg = 0, lb = 0, la = 0;
            body.GetGlobalColor(&br, &bg, &bb, nullptr);
            label.GetGlobalColor(&lr, &lg, &lb, &la);
            EXPECT_GT(lr + lg + lb, br + bg + bb + 300) << "the number in its tab's colour";
            EXPECT_GE(la, 128) << "the number all but transparent";
        }
    }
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
    CommonMenuTWTask* Open(uint32_t scene = kSceneLessonCategories) {
        SceneSwitcher::Start(scene);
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
    // A click where the pointer is (the input layer reports it as decide too), then frames until
    // done() holds, at most `frames` of them.
    template <class Done>
    void ClickUntil(int frames, Done done) {
        input.mouseClick = true;
        input.Press(kButtonA);
        for (int i = 0; i < frames && !done(); ++i) {
            Frame();
            input.Release(kButtonA);
            input.PressKeptButtons();
        }
    }
    bool IsWaiting() const {
        const MainMenuSeq* s = MainMenuSeq::Get();
        const auto* t = s != nullptr ? dynamic_cast<const CommonMenuTWTask*>(s->GetCurrentScreen()) : nullptr;
        return t != nullptr && t->IsWaitPending();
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

// The drill menu puts out the frame's controller icons that an earlier screen lit.
TEST_F(AcademyMenuRoads, TheDrillMenuPutsOutTheControllerIcons) {
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 40; ++i) Frame();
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
    for (int r = 0; r < 3; ++r) {
        Press(kButtonRight);
        for (int i = 0; i < 10; ++i) Frame();
    }
    Press(kButtonA);
    for (int i = 0; i < 40 && Top() != kScreenLessonTry; ++i) Frame();
    ASSERT_EQ(Top(), kScreenLessonTry);
    Frame();
    EXPECT_EQ(motion(), "off");
}

// Back from the drill menu (restore flag, item 3, the drill menu's way back already ended) the
// cursor stands on the drills; back from a lesson of category 2 on the expert panel. Either way
// the memory's item becomes the main menu's lesson panel (2), where the main menu opens later.
// Cancel goes back to the main menu.
TEST_F(AcademyMenuRoads, RestoresTheCursorAndGoesBack) {
    const struct {
        uint32_t item, kind;
    } cases[] = {{3, 0}, {2, 4}};
    for (const auto& c : cases) {
        const uint32_t item = c.item;
        SCOPED_TRACE(item);
        SceneSwitcher::Reset();
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.soloFlag = 1;
        m.kind = c.kind;
        m.cursor = item;
        CommonMenuTWTask* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetCursor(), static_cast<int32_t>(item));
        EXPECT_EQ(m.soloFlag, 0);
        EXPECT_EQ(m.cursor, 2u);
        for (int i = 0; i < 40; ++i) Frame();
        Press(kButtonB);
        for (int i = 0; i < 40 && Top() != kScreenMainMenu; ++i) Frame();
        EXPECT_EQ(Top(), kScreenMainMenu);
        TaskManager::Term();
        TaskManager::Init();
    }
}


// A click on the footer's hints, like a click on no hint and no panel, does nothing: the click
// (which the input layer also reports as decide) is taken, and neither goes back to the main menu
// nor opens the lesson under the cursor, for 60 frames.
struct FooterClick {
    const char* what;
    float x, y;    // target pixels
    uint32_t top;  // the screen on top of the stack afterwards
};

const FooterClick kFooterClicks[] = {
    {"back hint's key", 1400, 1040, kScreenAcademyMenu},
    {"back hint's label", 1540, 1040, kScreenAcademyMenu},
    {"decide hint's key", 1640, 1040, kScreenAcademyMenu},
    {"decide hint's label", 1850, 1040, kScreenAcademyMenu},
    {"the footer left of the hints", 1000, 1040, kScreenAcademyMenu},
};

TEST_F(AcademyMenuRoads, FooterHintsAnswerNoClick) {
    for (const FooterClick& c : kFooterClicks) {
        SCOPED_TRACE(c.what);
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        CommonMenuTWTask* screen = Open();
        ASSERT_NE(screen, nullptr);
        screen->SetInput(&input);
        for (int i = 0; i < 40; ++i) Frame();
        ASSERT_TRUE(screen->IsIdle());
        input.mouse = true;
        input.pointerX = c.x;
        input.pointerY = c.y;
        Frame();  // the pointer comes to rest over the hint
        ClickUntil(60, [&] { return Top() != c.top; });
        EXPECT_EQ(Top(), c.top);
        input = testing::ScriptedInput{};
        TaskManager::Term();
        TaskManager::Init();
    }
}

// Back from a cleared lesson (category 2): the menus start on the academy menu with the cursor on
// the lesson's panel, its check mark appears once and the state becomes "shown".
TEST_F(AcademyMenuRoads, ReturnFromAClearedLessonShowsItsCheckMark) {
    Gumo::Lesson::LessonProgress progress;
    progress.MarkLessonCleared(2, 0);
    MenuReturnMemory& m = GetMenuReturnMemory();
    m.active = 1;
    m.soloFlag = 1;
    m.kind = 4;
    m.cursor = 2;
    CommonMenuTWTask* screen = Open(kSceneMainMenu);  // where the lesson scene goes back to
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Top(), kScreenAcademyMenu);
    EXPECT_EQ(screen->GetCursor(), 2);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(progress.GetLessonState(2), 2u);
    EXPECT_TRUE(screen->IsIdle()) << "the screen takes input";
}

// ---- the drill menu (screen 10)

class DrillMenu : public AcademyMenuRoads {
protected:
    // The menus resume at the drill menu: from a drill (restore flag set, its script number) or,
    // with restore false, as opened from the academy menu.
    CommonMenuTWTask* OpenDrills(bool restore, uint32_t number = 0) {
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 1;
        m.kind = 5;
        m.soloFlag = restore ? 1 : 0;
        m.cursor = number;
        return Open();
    }
    DrillMenuView View() {
        DrillMenuView v;
        const MainMenuSeq* s = MainMenuSeq::Get();
        EXPECT_TRUE(s != nullptr && ReadDrillMenu(s->GetCurrentScreen(), &v));
        return v;
    }
    void Settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    static void SetAllNormalDrills(uint32_t state) {
        for (uint32_t n = 0; n < 200; ++n) {
            uint8_t& b = Gumo::GetDrillStateArray()[n / 2];
            b = static_cast<uint8_t>((b & ~(0xF << (n % 2 * 4))) | (state << (n % 2 * 4)));
        }
    }
};

// A fresh save: six pages in reach, the pages turn round in both directions, tab mode, cursor 0.
TEST_F(DrillMenu, FreshSaveTurnsSixPages) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    ASSERT_NE(OpenDrills(false), nullptr);
    Settle();
    DrillMenuView v = View();
    EXPECT_TRUE(v.tabMode);
    EXPECT_FALSE(v.hardAvailable);
    EXPECT_EQ(v.page, 0u);
    EXPECT_EQ(v.cursor, 0);
    for (uint32_t expected : {1u, 2u, 3u, 4u, 5u, 0u}) {
        Press(kButtonRight);
        Settle(12);
        EXPECT_EQ(View().page, expected);
        EXPECT_EQ(View().drill, drill::kPageStarts[expected]);
    }
    Press(kButtonLeft);
    Settle(12);
    EXPECT_EQ(View().page, 5u);
    // Up in tab mode enters the list on the first cell of the last row: page 5 has 25 cells.
    Press(kButtonUp);
    Settle(12);
    v = View();
    EXPECT_FALSE(v.tabMode);
    EXPECT_EQ(v.cursor, 21);
    EXPECT_EQ(v.drill, 196u);
    // Pushing the cursor off the bottom row goes back to the tabs.
    Press(kButtonDown);
    Settle(12);
    EXPECT_TRUE(View().tabMode);
    EXPECT_EQ(View().cursor, 0);
}

// Back from hard drill 10049 (the hard drills announced): its page in list mode, cursor on it.
TEST_F(DrillMenu, ReturnFromTheLastHardDrill) {
    Gumo::GetGameProgressFlags()[17] |= 1;  // bit 136
    ASSERT_NE(OpenDrills(true, 10049), nullptr);
    const DrillMenuView v = View();
    EXPECT_EQ(v.drill, 249u);
    EXPECT_EQ(v.page, 7u);
    EXPECT_EQ(v.cursor, 14);
    EXPECT_FALSE(v.tabMode);
    EXPECT_TRUE(v.hardAvailable);
    EXPECT_EQ(GetMenuReturnMemory().soloFlag, 0);
}

// Back from the last normal drill, cleared after a failure: its stamp, then the flash that
// announces the hard drills; page 6 opens, the flag is set and the result shown.
TEST_F(DrillMenu, ClearingTheLastNormalDrillAnnouncesTheHardDrills) {
    SetAllNormalDrills(6);
    Gumo::GetDrillStateArray()[99] = 0x56;  // drill 199: 5 (cleared, not shown), drill 198: 6
    Gumo::LessonSelection sel{3, 199, 2};
    Gumo::SetLessonSelection(sel);
    ASSERT_NE(OpenDrills(true, 199), nullptr);
    EXPECT_TRUE(View().hardAvailable) << "every normal drill is cleared";
    EXPECT_EQ(View().page, 5u);
    // The waits in order: the opening motion (0), the stamp (6), the flash in (7) and out (8).
    std::vector<uint32_t> waits;
    for (int i = 0; i < 300 && !(View().page == 6 && !IsWaiting()); ++i) {
        Frame();
        const auto* t = dynamic_cast<const CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen());
        if (t != nullptr && t->IsWaitPending() && (waits.empty() || waits.back() != t->GetWaitMotionId()))
            waits.push_back(t->GetWaitMotionId());
    }
    EXPECT_EQ(waits, (std::vector<uint32_t>{0, 6, 7, 8}));
    const DrillMenuView v = View();
    EXPECT_EQ(v.page, 6u);
    EXPECT_EQ(v.drill, 200u);
    EXPECT_TRUE(v.tabMode);
    EXPECT_EQ(Gumo::Lesson::LessonProgress().GetDrillState(199, false), 6u);
    EXPECT_TRUE(Gumo::Lesson::LessonProgress().IsHardDrillsAnnounced());
}

// Back from a drill whose result changed nothing (every normal drill already cleared and shown,
// the hard drills never announced): no stamp is revealed, so no announcement plays; the hard
// pages are in reach all the same.
TEST_F(DrillMenu, NoAnnouncementWithoutARevealedResult) {
    SetAllNormalDrills(6);
    Gumo::LessonSelection sel{3, 199, 6};
    Gumo::SetLessonSelection(sel);
    ASSERT_NE(OpenDrills(true, 199), nullptr);
    std::vector<uint32_t> waits;
    for (int i = 0; i < 300; ++i) {
        Frame();
        const auto* t = dynamic_cast<const CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen());
        if (t != nullptr && t->IsWaitPending() && (waits.empty() || waits.back() != t->GetWaitMotionId()))
            waits.push_back(t->GetWaitMotionId());
    }
    EXPECT_EQ(waits, (std::vector<uint32_t>{0}));
    const DrillMenuView v = View();
    EXPECT_EQ(v.page, 5u);
    EXPECT_FALSE(v.tabMode);
    EXPECT_EQ(v.resultStage, 3u);
    EXPECT_TRUE(v.hardAvailable);
    EXPECT_FALSE(Gumo::Lesson::LessonProgress().IsHardDrillsAnnounced());
}

// The page number panel takes its Asian pose in Japanese, traditional Chinese, Korean and
// simplified Chinese, and its other pose in English, French, German and Spanish.
TEST_F(DrillMenu, PageNumberPoseFollowsTheLanguage) {
    struct Restore {
        uint32_t language = file::GetLanguage();
        ~Restore() { file::SetLanguage(language); }
    } restore;
    const struct {
        uint32_t language;
        const char* pose;
    } cases[] = {{0, "pos_asia_normal"}, {1, "pos_en_normal"}, {2, "pos_asia_normal"}, {3, "pos_asia_normal"},
                 {4, "pos_en_normal"},   {5, "pos_en_normal"}, {6, "pos_en_normal"},   {7, "pos_asia_normal"}};
    for (const auto& c : cases) {
        file::SetLanguage(c.language);
        CommonMenuTWTask* screen = OpenDrills(false);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetScenePlayer(), nullptr);
        // A page shown after the opening motion (which plays the panel's "in") takes the pose.
        Settle();
        Press(kButtonRight);
        Settle(12);
        const TideWalkLayerHandle panel = screen->GetScenePlayer()->GetLayer("sub_index_panel0");
        ASSERT_TRUE(panel);
        ASSERT_NE(panel.GetAnimationId("pos_asia_normal"), panel.GetAnimationId("pos_en_normal"));
        EXPECT_EQ(panel.GetCurrentAnimationId(), panel.GetAnimationId(c.pose)) << "language " << c.language;
    }
}

// With every normal drill cleared but no announcement yet, the hard pages are in reach at once;
// the announcement waits for a revealed result.
TEST_F(DrillMenu, HardPagesReachableBeforeTheAnnouncement) {
    SetAllNormalDrills(6);
    ASSERT_NE(OpenDrills(false), nullptr);
    Settle();
    EXPECT_TRUE(View().hardAvailable);
    Press(kButtonLeft);
    Settle(12);
    EXPECT_EQ(View().page, 7u);
    EXPECT_FALSE(Gumo::Lesson::LessonProgress().IsHardDrillsAnnounced());
}

// Decide starts a drill (the selection takes its number and state); every drill is written.
TEST_F(DrillMenu, StartsWrittenDrillsAndGoesBack) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    Gumo::GetDrillStateArray()[0] = 0x20;  // drill 1 (display 2): failed
    ASSERT_NE(OpenDrills(false), nullptr);
    Settle();
    Press(kButtonDown);  // enter the list on drill 0
    Settle(12);
    for (int i = 0; i < 4; ++i) {
        Press(kButtonRight);
        Settle(8);
    }
    EXPECT_EQ(View().drill, 4u);
    for (int i = 0; i < 3; ++i) {
        Press(kButtonLeft);
        Settle(8);
    }
    EXPECT_EQ(View().drill, 1u);
    Press(kButtonA);
    for (int i = 0; i < 40 && Top() != kScreenExitToLessons; ++i) Frame();
    EXPECT_EQ(Top(), kScreenExitToLessons);
    EXPECT_EQ(Gumo::GetLessonSelection()->category, 3u);
    EXPECT_EQ(Gumo::GetLessonSelection()->number, 1u);
    EXPECT_EQ(Gumo::GetLessonSelection()->stateBefore, 2u);
}

// The footer's hints answer a click as their keys do (the click is taken before the buttons are
// read, which also report it as decide): back leaves the drill menu from the tabs and goes back
// to the tabs from the list; decide enters the list.
struct DrillHintClick {
    const char* what;
    bool list;  // the cursor in the list first
    float x;    // target pixels, on the footer's row
    bool tabModeAfter;
    uint32_t top;  // the screen on top of the stack afterwards
};

const DrillHintClick kDrillHintClicks[] = {
    {"tabs: back hint's key", false, 1400, true, kScreenAcademyMenu},
    {"tabs: back hint's label", false, 1540, true, kScreenAcademyMenu},
    {"list: back hint", true, 1400, true, kScreenLessonTry},
    {"tabs: decide hint", false, 1700, false, kScreenLessonTry},
};

TEST_F(DrillMenu, FooterHintsAnswerAClick) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    for (const DrillHintClick& c : kDrillHintClicks) {
        SCOPED_TRACE(c.what);
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        CommonMenuTWTask* screen = OpenDrills(false);
        ASSERT_NE(screen, nullptr);
        Settle();
        if (c.list) {
            Press(kButtonDown);
            Settle(12);
            ASSERT_FALSE(View().tabMode);
        }
        screen->SetInput(&input);
        input.mouse = true;
        input.pointerX = c.x;
        input.pointerY = 1040;
        Frame();  // the pointer comes to rest over the hint
        ClickUntil(40, [&] { return Top() != kScreenLessonTry; });
        EXPECT_EQ(Top(), c.top);
        if (c.top == kScreenLessonTry) { EXPECT_EQ(View().tabMode, c.tabModeAfter); }
        input = testing::ScriptedInput{};
        TaskManager::Term();
        TaskManager::Init();
    }
}

// A click on a cell, a page arrow or the tab bar answers there, not first as decide of the old
// cursor (the input layer also reports the click as decide), also when the pointer moved there in
// the same frame: from the list on drill 1, or from the tabs.
struct DrillAreaClick {
    const char* what;
    bool list;      // the cursor in the list on the first cell first
    float x, y;     // target pixels
    uint32_t top;   // the screen on top of the stack afterwards
    bool tabModeAfter;
    uint32_t page;  // afterwards, when still on the drill menu
    int32_t cursor;
    uint32_t started;  // the script number started, when it left for the lessons
};

const DrillAreaClick kDrillAreaClicks[] = {
    {"list: the fifth cell", true, 629, 401, kScreenExitToLessons, false, 0, 4, 4},
    {"list: a written cell", true, 400, 401, kScreenExitToLessons, false, 0, 2, 2},
    {"list: the right arrow", true, 930, 295, kScreenLessonTry, true, 1, 0, 0},
    {"list: the tab bar", true, 384, 284, kScreenLessonTry, true, 0, 0, 0},
    {"tabs: the left arrow", false, 97, 295, kScreenLessonTry, true, 5, 0, 0},
};

TEST_F(DrillMenu, ClicksOnCellsArrowsAndTabsAnswerThere) {
    std::memset(Gumo::GetDrillStateArray(), 0, 256);
    for (const DrillAreaClick& c : kDrillAreaClicks) {
        SCOPED_TRACE(c.what);
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        Gumo::SetLessonSelection(Gumo::LessonSelection{});
        CommonMenuTWTask* screen = OpenDrills(false);
        ASSERT_NE(screen, nullptr);
        Settle();
        if (c.list) {
            Press(kButtonDown);
            Settle(12);
            ASSERT_FALSE(View().tabMode);
            ASSERT_EQ(View().cursor, 0);
        }
        screen->SetInput(&input);
        input.mouse = true;
        input.pointerX = c.x;
        input.pointerY = c.y;
        // Moved there and clicked in one frame.
        ClickUntil(40, [&] { return Top() != kScreenLessonTry; });
        EXPECT_EQ(Top(), c.top);
        if (c.top == kScreenLessonTry) {
            const DrillMenuView v = View();
            EXPECT_EQ(v.tabMode, c.tabModeAfter);
            EXPECT_EQ(v.page, c.page);
            EXPECT_EQ(v.cursor, c.cursor);
        } else {
            EXPECT_EQ(Gumo::GetLessonSelection()->number, c.started);
        }
        input = testing::ScriptedInput{};
        TaskManager::Term();
        TaskManager::Init();
    }
}

// Scene 12 is the drill menu on its own, with its own frame and background.
TEST_F(DrillMenu, SceneTwelveIsTheDrillMenu) {
    SceneSwitcher::Start(kSceneLessonTry);
    for (int i = 0; i < 40; ++i) Frame();
    DrillMenuView v;
    ASSERT_TRUE(ReadDrillMenu(SceneSwitcher::GetRootTask(), &v));
    EXPECT_TRUE(v.tabMode);
    EXPECT_EQ(v.page, 0u);
    EXPECT_EQ(MainMenuSeq::Get(), nullptr);
}

TEST_F(DrillMenu, CancelInTabModeGoesBackToTheDrillsPanel) {
    ASSERT_NE(OpenDrills(false), nullptr);
    Settle();
    Press(kButtonB);
    for (int i = 0; i < 40 && Top() != kScreenAcademyMenu; ++i) Frame();
    EXPECT_EQ(Top(), kScreenAcademyMenu);
    CommonMenuTWTask* academy = dynamic_cast<CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen());
    ASSERT_NE(academy, nullptr);
    EXPECT_EQ(academy->GetCursor(), 3);
}

}  // namespace
}  // namespace gumo::menu

namespace gumo::menu {
namespace {

// ---- saves: written while the save service runs; a failed one is told to the player

class AcademySaves : public DrillMenu {
protected:
    std::unique_ptr<TempSave> save_;
    std::string dir_;

    void SetUp() override {
        DrillMenu::SetUp();
        save_ = std::make_unique<TempSave>();
        ASSERT_TRUE(save_->Ok());
        dir_ = save_->Dir();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        std::memset(Gumo::GetDrillStateArray(), 0, 256);
        Gumo::Lesson::LessonProgress::TakeUnsavedResult(Gumo::Lesson::LessonProgress::kUnsavedLesson);
        Gumo::Lesson::LessonProgress::TakeUnsavedResult(Gumo::Lesson::LessonProgress::kUnsavedDrill);
    }
    void TearDown() override {
        DrillMenu::TearDown();
        save_.reset();
    }
    // The save folder cannot be written: a regular file stands where the folder is expected.
    void BreakSaveFolder() {
        const std::string blocker = dir_ + "/blocker";
        std::ofstream(blocker) << "x";
        save::SetSaveFolder(blocker + "/");
    }
    void MendSaveFolder() { save::SetSaveFolder(dir_ + "/"); }
    // The game block as data.bin holds it now (read back from the file, not from memory).
    std::vector<uint8_t> GameBlockOnDisk() {
        std::ifstream in(dir_ + "/data.bin", std::ios::binary);
        std::vector<uint8_t> block(Gumo::kGameSaveSize);
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        return block;
    }
    std::vector<uint8_t> DrillBytesOnDisk() {
        std::ifstream in(dir_ + "/data.bin", std::ios::binary);
        in.seekg(8752 + 184324);
        std::vector<uint8_t> bytes(128);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    const void* Current() const { return MainMenuSeq::Get() != nullptr ? MainMenuSeq::Get()->GetCurrentScreen() : nullptr; }
};

// The window closed while the academy menu shows a new check mark: the game tears the tasks down
// after the save service has stopped, and the mark is already in data.bin (state 2 of the beginner
// category: bit 129, byte 24 of the block, at byte 24 of the file).
TEST_F(AcademySaves, CheckMarksAreWrittenWhileTheGameRuns) {
    Gumo::Lesson::LessonProgress progress;
    progress.MarkLessonCleared(0, 0);
    ASSERT_EQ(GameBlockOnDisk()[24], 0x00);
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 70; ++i) Frame();
    EXPECT_EQ(progress.GetLessonState(0), 2u);
    EXPECT_EQ(GameBlockOnDisk()[24], 0x02);
    EXPECT_EQ(ReadAcademySaveFailure(screen), 0u);
    save::ResetSaveDataReady();  // the save service stops, then the tasks go
    TaskManager::Term();
    TaskManager::Init();
    EXPECT_EQ(GameBlockOnDisk()[24], 0x02);
}

// A write that fails is told in the message window (message 7) until the cursor moves, and tried
// again when the screen leaves; what the file held stays.
TEST_F(AcademySaves, AFailedCheckMarkWriteIsToldAndTriedAgainOnLeaving) {
    Gumo::Lesson::LessonProgress progress;
    progress.MarkLessonCleared(1, 0);
    BreakSaveFolder();
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 70; ++i) Frame();
    EXPECT_EQ(ReadAcademySaveFailure(screen), 7u);
    EXPECT_EQ(GameBlockOnDisk()[24], 0x00);
    Press(kButtonRight);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ReadAcademySaveFailure(screen), 0u) << "told until the cursor moves";
    MendSaveFolder();
    Press(kButtonB);
    for (int i = 0; i < 40 && Top() != kScreenMainMenu; ++i) Frame();
    EXPECT_EQ(Top(), kScreenMainMenu);
    EXPECT_EQ(GameBlockOnDisk()[24], 0x08);  // bit 131: category 1 shown
}

// A lesson or drill whose result the lesson scene could not save: the menu it comes back to tells
// it (the academy menu for a lesson, the drill menu for a drill), once.
TEST_F(AcademySaves, AnUnsavedResultIsToldByTheMenuItComesBackTo) {
    using Gumo::Lesson::LessonProgress;
    LessonProgress::NoteUnsavedResult(LessonProgress::kUnsavedLesson);
    CommonMenuTWTask* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(ReadAcademySaveFailure(screen), 10u);
    TaskManager::Term();
    TaskManager::Init();
    SceneSwitcher::Reset();

    LessonProgress::NoteUnsavedResult(LessonProgress::kUnsavedDrill);
    ASSERT_NE(OpenDrills(true, 4), nullptr);
    Settle(60);
    EXPECT_EQ(View().saveFailure, 11u);
    EXPECT_FALSE(LessonProgress::TakeUnsavedResult(LessonProgress::kUnsavedDrill)) << "told once";
}

// Back from a drill whose result is new: the reveal writes the drill states; when that fails the
// info panel tells it (message 8) until the cursor leaves the drill, and the file keeps its bytes.
TEST_F(AcademySaves, AFailedDrillResultWriteIsTold) {
    struct Case {
        bool broken;
        uint32_t drill;     // odd: the high nibble of byte drill / 2
        uint8_t onDisk;     // that byte in data.bin afterwards
    };
    for (const Case c : {Case{false, 5, 0x60}, Case{true, 7, 0x00}}) {
        const bool broken = c.broken;
        SCOPED_TRACE(broken);
        SceneSwitcher::Reset();
        std::memset(Gumo::GetDrillStateArray(), 0, 256);
        Gumo::GetDrillStateArray()[c.drill / 2] = 0x50;  // cleared, not shown yet
        if (broken) BreakSaveFolder();
        ASSERT_NE(OpenDrills(true, c.drill), nullptr);
        Settle(90);
        EXPECT_EQ(View().saveFailure, broken ? 8u : 0u);
        EXPECT_EQ(DrillBytesOnDisk()[c.drill / 2], c.onDisk);
        if (broken) {
            Press(kButtonRight);
            Settle(10);
            EXPECT_EQ(View().saveFailure, 0u);
        }
        MendSaveFolder();
        TaskManager::Term();
        TaskManager::Init();
    }
}

}  // namespace
}  // namespace gumo::menu
