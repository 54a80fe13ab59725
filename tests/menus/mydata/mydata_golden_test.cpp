// The my-data menus drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), on the generated menu background, frame and my-data projects.
// Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/viewing_menu.h"
#include "menus/mydata/viewing_pages.h"
#include "src/game/replay/replay_format.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tests/game/replay/synthetic_replay.h"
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
        mydata::ResetViewingSavedState();
        if (!dir_.empty()) {
            save::ResetSaveAccounts();
            save::DestroyExtSaveDataUtility();
            std::filesystem::remove_all(dir_);
        }
        mydata::SavedReplayStore::Destroy();
        mydata::GetMydataMenuMemory() = {};
        MenuGoldenFixture::TearDown();
    }
    // A save folder of its own holding replays recorded by the recorder: (own, players, year, flags).
    struct Stored {
        bool own;
        uint8_t players;
        uint16_t year;
        uint32_t flags;
    };
    void SaveWith(const std::vector<Stored>& replays) {
        char tmpl[] = "/tmp/gumo_mydata_golden_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
        save::LoadSaveFile();
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(save::LoadSaveFile());
        auto* u = save::ExtSaveDataUtility::GetInstance();
        u->RefreshWorkingCopy();
        Gumo::Replay::InstallReplaySaveHooks();
        uint8_t minute = 0;
        for (const Stored& r : replays) {
            std::vector<uint8_t> image = Gumo::Replay::Testing::MakeSyntheticReplay(r.players, 1, 90);
            image[16] = r.own ? 0 : 1;
            image[12] = static_cast<uint8_t>(r.flags);
            image[32] = static_cast<uint8_t>(r.year & 0xFF);
            image[33] = static_cast<uint8_t>(r.year >> 8);
            image[34] = 6;
            image[35] = 15;
            image[36] = 18;
            image[37] = minute++;
            image[352] = image[32];  // posted on the day it was recorded, at 21:mm
            image[353] = image[33];
            image[354] = 6;
            image[355] = 15;
            image[356] = 21;
            image[357] = minute;
            image[22] = static_cast<uint8_t>(75 + 20 * minute);  // play time in seconds
            ASSERT_TRUE(u->RequestSaveNewReplay(image.data()));
            for (int i = 0; i < 100 && u->IsBusy(); ++i) u->Update();
        }
    }
    void FrameWithSave() {
        Frame();
        if (auto* u = save::ExtSaveDataUtility::GetInstance()) u->Update();
    }
    std::string dir_;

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

// The own replays' page with the list focused on the second entry: rows with dates and new marks,
// a favourite star, the information panel of a four-player replay, the totals.
TEST_F(MydataGolden, ReplayListWithTheSecondEntrySelected) {
    SaveWith({{true, 2, 2024, 0}, {true, 4, 2025, 2}, {true, 3, 2023, 1}, {false, 2, 2025, 0}, {true, 2, 2026, 1}});
    mydata::SetViewingPage(mydata::kPageOwnReplays);
    CommonMenuTWTask* screen = Start(mydata::CreateViewingMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) FrameWithSave();
    auto* menu = dynamic_cast<mydata::ViewingMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetReplayPage()->GetOwnReplayCount(), 4);
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) FrameWithSave();
    menu->GetReplayPage()->MoveCursorBy(1);
    for (int i = 0; i < 40; ++i) FrameWithSave();
    EXPECT_EQ(menu->GetReplayPage()->Window().cursor, 1);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "mydata_replay_list"));
}

// The same page in English: the painted tabs, kinds, rule logos and tags are the English ones.
TEST_F(MydataGolden, ReplayListInEnglish) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    SaveWith({{true, 2, 2024, 0}, {true, 4, 2025, 2}, {true, 3, 2023, 1}, {false, 2, 2025, 0}, {true, 2, 2026, 1}});
    mydata::SetViewingPage(mydata::kPageOwnReplays);
    CommonMenuTWTask* screen = Start(mydata::CreateViewingMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) FrameWithSave();
    auto* menu = dynamic_cast<mydata::ViewingMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) FrameWithSave();
    menu->GetReplayPage()->MoveCursorBy(1);
    for (int i = 0; i < 40; ++i) FrameWithSave();
    file::SetLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "mydata_replay_list_en"));
}

// Everyone's replays in English with the list focused: the poster's name on each row, and the
// panel's poster with the posting date and time under it.
TEST_F(MydataGolden, EveryonesReplaysInEnglish) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    SaveWith({{false, 2, 2024, 0}, {true, 2, 2025, 0}, {false, 4, 2025, 2}});
    mydata::SetViewingPage(mydata::kPageOthersReplays);
    CommonMenuTWTask* screen = Start(mydata::CreateViewingMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) FrameWithSave();
    auto* menu = dynamic_cast<mydata::ViewingMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetReplayPage()->GetOthersReplayCount(), 2);
    menu->DoAction(0, true);
    for (int i = 0; i < 50; ++i) FrameWithSave();
    file::SetLanguage(language);
    EXPECT_EQ(menu->GetReplayPage()->GetPage(), 1u);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "mydata_everyones_replays_en"));
}

// The music player with its rows focused and the sound-effect row on number 12.
TEST_F(MydataGolden, MusicPlayerOnTheSoundEffectRow) {
    SaveWith({});
    mydata::SetViewingPage(mydata::kPageMusic);
    CommonMenuTWTask* screen = Start(mydata::CreateViewingMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) FrameWithSave();
    auto* menu = dynamic_cast<mydata::ViewingMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) FrameWithSave();
    mydata::MusicPage* music = menu->GetMusicPage();
    music->OnCursorMoved(mydata::MusicPage::kRowSe);
    for (int i = 0; i < 11; ++i) {
        menu->SetStepWrapAllowed(true);
        music->StepValue(kButtonRight);
    }
    for (int i = 0; i < 40; ++i) FrameWithSave();
    EXPECT_EQ(music->SeIndex(), 11);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "mydata_music_player"));
}

}  // namespace
}  // namespace gumo::menu
