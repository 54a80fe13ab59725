// The options menu in the menu sequence, drawn headless on the software rasteriser over the
// generated asset folder: tabs, stepping, saving to config.ini and the "GAME" block, a failed
// write, the display-mode countdown, key capture, and a golden frame of each tab (a quarter of
// the 1920x1080 frame). Regenerate goldens with GUMO_UPDATE_GOLDENS=1 and look at every changed
// picture before committing it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "menus/options/options_menu.h"
#include "menus/options/option_text_controls.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/file/localize.h"
#include "src/game/match/game_setting.h"
#include "src/platform/input/input_backend.h"
#include "src/system/config/config.h"
#include "src/system/core/text.h"
#include "src/system/input/input.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu::options {
namespace {

class KeyInput : public testing::ScriptedInput {
public:
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 1; }
    int CountPads() override { return 0; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class OptionsMenuTest : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        char tmpl[] = "/tmp/gumo_options_test_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_ + "/");
        save::SetSaveFileError(0);
        config::ResetSettingsForTest();
        auto backend = std::make_unique<input::FakeInputBackend>();
        keys_ = backend.get();
        CreateInput(std::move(backend));
        // The renderer's settings come from config.ini, as the host binds them.
        SetGraphicsConfigStore(
            [] {
                config::GraphicsConfig in;
                config::GetGraphicsConfig(&in);
                GraphicsConfig out;
                out.Width = static_cast<uint32_t>(in.Width);
                out.Height = static_cast<uint32_t>(in.Height);
                out.Description = EncodeUtf8(in.Description);
                out.FullScreen = in.FullScreen;
                out.Borderless = in.Borderless;
                out.FullScreenWidth = static_cast<uint32_t>(in.FullScreenWidth);
                out.FullScreenHeight = static_cast<uint32_t>(in.FullScreenHeight);
                out.VSync = in.VSync;
                return out;
            },
            [](const GraphicsConfig& in) {
                config::GraphicsConfig out;
                config::GetGraphicsConfig(&out);
                out.FullScreen = in.FullScreen;
                out.Borderless = in.Borderless;
                out.FullScreenWidth = static_cast<int32_t>(in.FullScreenWidth);
                out.FullScreenHeight = static_cast<int32_t>(in.FullScreenHeight);
                out.VSync = in.VSync;
                config::SetGraphicsConfig(out);
            });
    }
    void TearDown() override {
        RegisterMenuScreen(kScreenMainMenu, nullptr);
        MenuGoldenFixture::TearDown();
        SetGraphicsConfigStore(nullptr, nullptr);
        DestroyInput();
        save::ResetSaveAccounts();
        save::DestroyExtSaveDataUtility();
        config::ResetSettingsForTest();
        std::filesystem::remove_all(dir_);
    }
    // A save file of its own, with the game record's option words as a fresh save has them.
    void MakeSave() {
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
        save::LoadSaveFile();
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(save::LoadSaveFile());
        const uint32_t word = 0xFu << 9, word2 = 1u << 30;
        std::memcpy(Gumo::GetGameSaveRecord() + 72, &word, 4);
        std::memcpy(Gumo::GetGameSaveRecord() + 76, &word2, 4);
    }
    OptionsMenu* Start() {
        RegisterMenuScreen(kScreenMainMenu, CreateOptionsMenuScreen);
        SceneSwitcher::Start(kSceneMainMenu);
        for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr);
             ++i)
            RunUndrawn(1);
        auto* menu = MainMenuSeq::Get() ? dynamic_cast<OptionsMenu*>(MainMenuSeq::Get()->GetCurrentScreen()) : nullptr;
        if (menu == nullptr) return nullptr;
        menu->SetInput(&input_);
        Run(60);
        return menu;
    }
    void RunUndrawn(int frames) {
        for (int i = 0; i < frames; ++i) {
            // A click's button counts as pressed in the next frame, as the input facade does it.
            uint32_t kept = 0;
            for (uint32_t bits : input_.kept) kept |= bits;
            input_.kept.clear();
            input_.Press(kept);
            UpdateInput();
            SceneSwitcher::Step();
            TaskManager::Execute();
            ClearDrawLayerLists();
            TaskManager::DeleteKilled();
            input_.EndFrame();
            input_.Release(kept);
        }
    }
    // Frames drawn on the rasteriser (the goldens).
    void RunDrawn(int frames) {
        for (int i = 0; i < frames; ++i) {
            UpdateInput();
            Frame();
            input_.EndFrame();
        }
    }
    // The behaviour needs no pixels: frames in the frame loop's order, without drawing.
    void Run(int frames) { RunUndrawn(frames); }
    // A tap: pressed for one frame, released the next, then a few frames to settle.
    void Tap(uint32_t mask, int settle = 3) {
        input_.Press(mask);
        Run(1);
        input_.Release(mask);
        Run(settle);
    }
    void TapKey(uint8_t code) {
        keys_->keys[code] = 0x80;
        Run(2);
        keys_->keys[code] = 0;
        Run(2);
    }
    void GoToTab(OptionsMenu* menu, uint32_t tab) {
        while (menu->CurrentTab() != tab) Tap(kButtonRight);
    }
    std::string ConfigText() const {
        std::ifstream f(dir_ + "/config.ini");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    KeyInput input_;
    input::FakeInputBackend* keys_ = nullptr;
    std::string dir_;
};

TEST_F(OptionsMenuTest, TabsWrapBothWaysAndDownEntersTheRows) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->CurrentTab(), 0u);
    EXPECT_TRUE(menu->IsTabBarFocused());
    Tap(kButtonLeft);
    EXPECT_EQ(menu->CurrentTab(), 5u);
    Tap(kButtonRight);
    EXPECT_EQ(menu->CurrentTab(), 0u);
    Tap(kButtonDown);
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->GetCursor(), 0);
    // Up from the first row without changes goes back to the tab bar.
    Tap(kButtonUp);
    EXPECT_TRUE(menu->IsTabBarFocused());
}

// Basic settings: vibration off and Japanese voices, OK: Saving, Saved, and the "GAME" block on
// disk holds the bits; config.ini's JPAudio follows the voice row.
TEST_F(OptionsMenuTest, BasicSettingsAreWrittenToTheGameBlock) {
    MakeSave();
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    Tap(kButtonA);
    EXPECT_EQ(menu->ValueText(0), "オン");
    Tap(kButtonRight);
    EXPECT_EQ(menu->ValueText(0), "オフ");
    for (int i = 0; i < 4; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->ValueText(4), "英語");
    Tap(kButtonLeft);
    EXPECT_EQ(menu->ValueText(4), "日本語");
    EXPECT_TRUE(menu->IsDirty());
    Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 5);
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaving));
    Run(20);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaving));  // at least 31 frames
    Run(20);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_TRUE(menu->IsTabBarFocused());

    uint8_t block[Gumo::kGameSaveSize];
    ASSERT_EQ(save::ReadSaveBlock(save::kBlockGame, block, sizeof block), save::kSaveOk);
    uint32_t word = 0, word2 = 0;
    std::memcpy(&word, block + 72, 4);
    std::memcpy(&word2, block + 76, 4);
    EXPECT_EQ((word >> 9) & 0xF, 0xEu);  // vibration (bit 9) off, the other three on
    EXPECT_EQ((word2 >> 30) & 1, 0u);    // Japanese voices
    EXPECT_NE(ConfigText().find("JPAudio=\"1\""), std::string::npos) << ConfigText();
}

// A write that fails shows SaveFailed, keeps the rows and the edits, and leaves what was saved
// before as it was.
TEST_F(OptionsMenuTest, AFailedWriteIsShownAndLosesNothing) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    const std::string before = ConfigText();
    ASSERT_NE(before.find("BGMVolume=\"1\""), std::string::npos) << before;
    GoToTab(menu, kTabAudio);
    Tap(kButtonA);
    Tap(kButtonDown);
    Tap(kButtonDown);  // music
    Tap(kButtonLeft);
    Tap(kButtonLeft);
    EXPECT_EQ(menu->Rows()[2].value, 17);
    // The save folder becomes unwritable: a regular file stands where a folder is expected.
    const std::string blocker = dir_ + "/blocker";
    std::ofstream(blocker) << "x";
    save::SetSaveFolder(blocker + "/");
    Tap(kButtonDown);
    Tap(kButtonDown);
    Tap(kButtonA);
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaveFailed));
    EXPECT_NE(menu->PopupText().find("保存できませんでした"), std::string::npos);
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_TRUE(menu->IsDirty());
    EXPECT_EQ(menu->Rows()[2].value, 17);
    save::SetSaveFolder(dir_ + "/");
    EXPECT_EQ(ConfigText(), before);
}

// The basic tab without a save image: the block write fails and the record in memory keeps the
// words the disk holds.
TEST_F(OptionsMenuTest, AFailedBlockWriteRestoresTheRecord) {
    uint32_t word = 0xFu << 9;
    std::memcpy(Gumo::GetGameSaveRecord() + 72, &word, 4);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    Tap(kButtonA);
    Tap(kButtonRight);
    for (int i = 0; i < 5; ++i) Tap(kButtonDown);
    Tap(kButtonA);
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaveFailed));
    std::memcpy(&word, Gumo::GetGameSaveRecord() + 72, 4);
    EXPECT_EQ((word >> 9) & 0xF, 0xFu);
}

// Graphics: the screen mode tried; the countdown shows 20, 19, ... and at its end the stored
// display comes back, the rows keep the focus and the edit; "yes" then saves it.
TEST_F(OptionsMenuTest, DisplayModeRevertsUnlessKept) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    Tap(kButtonA);
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    Tap(kButtonLeft);
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    Tap(kButtonDown);
    Tap(kButtonA, 0);
    Run(1);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupKeepDisplay));
    EXPECT_NE(menu->PopupText().find("20 秒後"), std::string::npos) << menu->PopupText();
    Run(60);
    EXPECT_NE(menu->PopupText().find("19 秒後"), std::string::npos) << menu->PopupText();
    Run(18 * 60);
    EXPECT_NE(menu->PopupText().find(" 1 秒後"), std::string::npos) << menu->PopupText();
    Run(60);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_TRUE(menu->IsDirty());
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    EXPECT_NE(ConfigText().find("FullScreen=\"1\""), std::string::npos);
    // Again, and "yes".
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupKeepDisplay));
    Tap(kButtonRight);
    EXPECT_EQ(menu->GetCursor(), kPopupYes);
    Tap(kButtonA);
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    EXPECT_NE(ConfigText().find("FullScreen=\"0\""), std::string::npos) << ConfigText();
}

// Alt+Enter while the graphics tab is shown: the screen-mode row follows at once.
TEST_F(OptionsMenuTest, ScreenModeFollowsAToggleOutsideTheMenu) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    GraphicsConfig stored = GetGraphicsConfig();
    stored.FullScreen = 0;
    SetGraphicsConfig(stored);
    Run(1);
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    EXPECT_EQ(menu->Rows()[3].value, 21);
}

// Keyboard keys: the custom layout, a key captured into a cell takes it from the cell that had
// it; emptying Left greys OK out and the cursor cannot reach it; the saved keys reach config.ini.
TEST_F(OptionsMenuTest, KeyCaptureAssignsAndDeduplicates) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabKeyboard);
    Tap(kButtonA);
    Tap(kButtonLeft);  // layout A wraps to Custom
    EXPECT_EQ(menu->KeyMode(), kCustomLayout);
    const KeyTable& custom = menu->Keys().Layout(kCustomLayout);
    ASSERT_EQ(custom[4][0], 0x2D);  // rotate right: X
    Tap(kButtonDown);
    Tap(kButtonDown);  // cell 4: Right, first key
    EXPECT_EQ(menu->GetCursor(), 4);
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupCaptureKey));
    TapKey(0x0F);  // Tab is not accepted: the capture goes on
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupCaptureKey));
    TapKey(0x2D);  // X
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_EQ(custom[1][0], 0x2D);
    EXPECT_EQ(custom[4][0], 0);
    EXPECT_EQ(menu->ValueText(4), "X");
    // Left's three cells (7, 8, 9) emptied with Escape.
    Tap(kButtonDown);
    for (int cell = 7; cell <= 9; ++cell) {
        EXPECT_EQ(menu->GetCursor(), cell);
        Tap(kButtonA);
        TapKey(0x01);
        if (cell < 9) Tap(kButtonRight);
    }
    EXPECT_FALSE(menu->Keys().BindingsComplete(kCustomLayout));
    for (int i = 0; i < 6; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 21);  // OK refused
    // A key for Left again: OK can be reached and saves.
    Tap(kButtonUp);
    Tap(kButtonUp);
    Tap(kButtonUp);
    Tap(kButtonUp);  // cell 9
    EXPECT_EQ(menu->GetCursor(), 9);
    Tap(kButtonA);
    TapKey(0x1E);  // A
    for (int i = 0; i < 5; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 22);
    Tap(kButtonA);
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    config::InputConfig stored;
    config::GetInputConfig(&stored);
    EXPECT_EQ(stored.Mode, 3u);
    EXPECT_EQ(stored.Keys[0][2], 0x1E);
    EXPECT_EQ(stored.Keys[1][0], 0x2D);
    EXPECT_NE(ConfigText().find("Mode=\"3\""), std::string::npos) << ConfigText();
}

// Cancel with a change asks first; "no" keeps the edit, "yes" drops it.
TEST_F(OptionsMenuTest, DiscardChangesAsksFirst) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabInputDevice);
    Tap(kButtonA);
    Tap(kButtonRight);
    EXPECT_EQ(menu->Rows()[0].value, 15);
    Tap(kButtonB);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    Tap(kButtonA);  // "no" is the default
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->Rows()[0].value, 15);
    Tap(kButtonB);
    Tap(kButtonRight);
    Tap(kButtonA);
    EXPECT_TRUE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->Rows()[0].value, 14);
}

// The output device steps through the device list ("No Audio", "Default", then the devices the
// sound system lists); OK stores it in config.ini, leaving without OK puts the stored one back.
TEST_F(OptionsMenuTest, AudioDeviceStepsThroughTheDeviceList) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabAudio);
    Tap(kButtonA);
    EXPECT_EQ(menu->ValueText(0), "既定");
    Tap(kButtonLeft);
    EXPECT_EQ(menu->ValueText(0), "音声なし");
    EXPECT_TRUE(menu->IsDirty());
    Tap(kButtonB);
    Tap(kButtonRight);
    Tap(kButtonA);  // discard: yes
    EXPECT_TRUE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->ValueText(0), "既定");
    Tap(kButtonA);
    Tap(kButtonLeft);
    for (int i = 0; i < 4; ++i) Tap(kButtonDown);
    Tap(kButtonA);
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    EXPECT_NE(ConfigText().find("<Description>No Audio</Description>"), std::string::npos) << ConfigText();
}

// Button X asks first, then writes the tab's defaults (the mouse values back to the middle).
TEST_F(OptionsMenuTest, RestoringDefaultsAsksAndWrites) {
    config::InputConfig input;
    config::GetInputConfig(&input);
    input.Sensitivity = 1.0f;
    config::SetInputConfig(input);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabInputDevice);
    Tap(kButtonA);
    EXPECT_EQ(menu->Rows()[0].value, 19);
    Tap(kButtonX);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupConfirmReset));
    Tap(kButtonA);  // "no"
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_EQ(menu->Rows()[0].value, 19);
    Tap(kButtonX);
    Tap(kButtonRight);
    Tap(kButtonA);  // "yes"
    Run(40);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    config::GetInputConfig(&input);
    EXPECT_FLOAT_EQ(input.Sensitivity, 0.5f);
    EXPECT_NE(ConfigText().find("Sensitivity=\"0.5\""), std::string::npos) << ConfigText();
}

// The pointer: hovering over a row moves the cursor there, a click on OK decides it; the footer's
// back icon leaves the rows.
TEST_F(OptionsMenuTest, PointerHoversRowsAndClicksOk) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabPadLayout);
    Tap(kButtonA);
    input_.pointerX = 100, input_.pointerY = 100;
    Run(2);
    input_.pointerX = 700, input_.pointerY = 900;  // OK
    Run(2);
    EXPECT_EQ(menu->GetCursor(), 1);
    input_.mouseClick = true;
    Run(3);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNoChanges));
    Run(12);  // the pointer rests after a click
    input_.pointerX = 960, input_.pointerY = 640;  // its OK button
    Run(2);
    input_.mouseClick = true;
    Run(3);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    input_.pointerX = 1440, input_.pointerY = 985;  // footer: back
    Run(12);
    input_.mouseClick = true;
    Run(3);
    EXPECT_TRUE(menu->IsTabBarFocused());
}

// Clicks on a tab plate, a slider and a value arrow.
TEST_F(OptionsMenuTest, PointerChangesTabsSlidersAndValues) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    auto clickAt = [&](float x, float y) {
        input_.pointerX = x - 3, input_.pointerY = y;
        Run(2);
        input_.pointerX = x, input_.pointerY = y;
        Run(2);
        input_.mouseClick = true;
        Run(14);  // the click, its decide, the pointer's rest
    };
    input_.pointerX = 10, input_.pointerY = 10;
    Run(2);
    clickAt(330 + 252 * 2, 232);  // "Mouse"
    EXPECT_EQ(menu->CurrentTab(), static_cast<uint32_t>(kTabInputDevice));
    EXPECT_TRUE(menu->IsTabBarFocused());
    clickAt(330 + 252 * 2, 232);  // the shown tab: its rows
    EXPECT_FALSE(menu->IsTabBarFocused());
    clickAt(600 + 40 * 2 + 10, 372);  // the third block of the first slider
    EXPECT_EQ(menu->Rows()[0].value, 12);
    EXPECT_TRUE(menu->IsDirty());
    clickAt(960, 372 + 96);  // the second row: the cursor moves there
    EXPECT_EQ(menu->GetCursor(), 1);
    clickAt(600 + 40 * 9 + 10, 372 + 96);
    EXPECT_EQ(menu->Rows()[1].value, 19);
    // Graphics: the screen-mode row's right arrow.
    Tap(kButtonB);
    Tap(kButtonRight);  // discard: yes
    Tap(kButtonA);
    EXPECT_TRUE(menu->IsTabBarFocused());
    Tap(kButtonLeft);
    Tap(kButtonDown);
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    clickAt(1052, 372 + 96 * 3);
    EXPECT_EQ(menu->ValueText(3), "ボーダーレス");
    clickAt(548, 372 + 96 * 3);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
}

struct GoldenTab {
    uint32_t tab;
    const char* golden;
    uint32_t language = 0;  // 0 Japanese, 1 English
};

class OptionsGolden : public OptionsMenuTest, public ::testing::WithParamInterface<GoldenTab> {};

// Each tab with its rows focused and the cursor on the first row (the keyboard tab in the custom
// layout on its second Right cell).
TEST_P(OptionsGolden, TabWithItsRowsFocused) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(GetParam().language);
    MakeSave();
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, GetParam().tab);
    Tap(kButtonA);
    if (GetParam().tab == kTabKeyboard) {
        Tap(kButtonLeft);
        Tap(kButtonDown);
        Tap(kButtonDown);
        Tap(kButtonRight);
    }
    RunDrawn(30);
    file::SetLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Capture(), GetParam().golden));
}

// The display-mode popup about five seconds into its countdown, "yes" highlighted.
TEST_F(OptionsMenuTest, KeepDisplayPopupGolden) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    Tap(kButtonA);
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    Tap(kButtonLeft);
    Tap(kButtonDown);
    Tap(kButtonA);
    Tap(kButtonRight);
    Run(5 * 60 - 40);
    RunDrawn(30);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupKeepDisplay));
    EXPECT_TRUE(test::MatchesGolden(Capture(), "options_keep_display"));
}

INSTANTIATE_TEST_SUITE_P(Tabs, OptionsGolden,
                         ::testing::Values(GoldenTab{kTabBasic, "options_basic"},
                                           GoldenTab{kTabGraphics, "options_graphics"},
                                           GoldenTab{kTabInputDevice, "options_mouse"},
                                           GoldenTab{kTabPadLayout, "options_pad"},
                                           GoldenTab{kTabKeyboard, "options_keyboard"},
                                           GoldenTab{kTabAudio, "options_audio"},
                                           GoldenTab{kTabBasic, "options_basic_en", 1},
                                           GoldenTab{kTabPadLayout, "options_pad_en", 1},
                                           GoldenTab{kTabGraphics, "options_graphics_en", 1},
                                           GoldenTab{kTabAudio, "options_audio_en", 1}),
                         [](const ::testing::TestParamInfo<GoldenTab>& info) { return std::string(info.param.golden); });

// The settings' name of the system's adapter ("Default", as a new settings file holds it) and an
// empty name show the table's word in the player's language; any other name stands as it is.
TEST_F(OptionsMenuTest, TheSystemAdapterShowsTheTablesWord) {
    const uint32_t language = file::GetLanguage();
    struct Case {
        uint32_t language;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {{0, "Default", "\u65E2\u5B9A"}, {0, "", "\u65E2\u5B9A"}, {1, "Default", "Default"},
                          {0, "Radeon 7", "Radeon 7"}, {1, "Default GPU", "Default GPU"}};
    for (const Case& c : cases) {
        file::SetLanguage(c.language);
        mydata::TextManagerBase::LoadSharedResources();
        EXPECT_EQ(EncodeUtf8(TextManagerOption::AdapterName(c.name)), c.shown) << c.language << " " << c.name;
        mydata::TextManagerBase::ReleaseSharedResources();
    }
    file::SetLanguage(language);
}

// A player who picks English gets the English table: the values and the description of the
// vibration row in English words.
TEST_F(OptionsMenuTest, AnEnglishPlayerSeesTheEnglishTable) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    MakeSave();
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    Tap(kButtonA);
    const std::string value = menu->ValueText(0);
    const std::string description = menu->DescriptionText();
    file::SetLanguage(language);
    EXPECT_EQ(value, "On");
    EXPECT_EQ(description, "Pads vibrate during matches.");
}

}  // namespace
}  // namespace gumo::menu::options

namespace gumo::menu::options {
namespace {

// A popup's message is a message box of the table on the popup scene's "sysfont1": hidden while
// the popup slides in, shown when its opening motion has ended, hidden again when it closes. The
// saving message has the second popup scene's box.
TEST_F(OptionsMenuTest, APopupMessageAppearsOnceThePopupHasSlidIn) {
    MakeSave();
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    TextManagerOption* texts = menu->Texts();
    ASSERT_NE(texts, nullptr);
    CastTextBox* box1 = texts->PopupBox(0);
    CastTextBox* box2 = texts->PopupBox(1);
    ASSERT_TRUE(box1 != nullptr && box1->IsBound() && box1->Manager() != nullptr);
    ASSERT_TRUE(box2 != nullptr && box2->IsBound() && box2->Manager() != nullptr);
    Tap(kButtonA);
    input_.Press(kButtonDown);  // to the OK row of the basic tab
    Run(1);
    input_.Release(kButtonDown);
    for (int i = 0; i < 5; ++i) Tap(kButtonDown);
    input_.Press(kButtonA);
    Run(1);
    input_.Release(kButtonA);
    Run(1);
    ASSERT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNoChanges));
    EXPECT_EQ(texts->PopupMessageIndex(), 22u);
    EXPECT_FALSE(box1->Manager()->IsVisible());  // still sliding in
    Run(12);
    EXPECT_TRUE(box1->Manager()->IsVisible());
    EXPECT_FALSE(box2->Manager()->IsVisible());
    Tap(kButtonA);
    EXPECT_FALSE(box1->Manager()->IsVisible());
}

}  // namespace
}  // namespace gumo::menu::options

namespace gumo::menu::options {
namespace {

// The audio device's name on its panel is yellow while the cursor is on its row, white on other
// rows and with the tab bar focused; the name stands under the description only on its row; back
// in the tab bar the description is the tab's.
TEST_F(OptionsMenuTest, TheDeviceNameFollowsTheCursorAndTheFocus) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabAudio);
    TextManagerOption* texts = menu->Texts();
    ASSERT_NE(texts, nullptr);
    OptionOutlinedText* device = texts->AudioDeviceText();
    ASSERT_NE(device, nullptr);
    auto mainColor = [&] {
        const SystemTextDraw* d = device->Control(OptionOutlinedText::kMain).Drawable();
        return d != nullptr ? d->Parameter().color : 0u;
    };
    EXPECT_EQ(mainColor(), TextManagerOption::kWhite);
    EXPECT_EQ(texts->DescriptionIndex(), 76u);
    EXPECT_EQ(EncodeUtf8(device->Control(OptionOutlinedText::kMain).ShownText()), "既定");
    Tap(kButtonA);
    EXPECT_EQ(mainColor(), TextManagerOption::kYellow);
    EXPECT_EQ(texts->DescriptionIndex(), 77u);
    EXPECT_EQ(EncodeUtf8(texts->DescriptionLine()->ShownText()), "既定");
    Tap(kButtonDown);
    EXPECT_EQ(mainColor(), TextManagerOption::kWhite);
    EXPECT_EQ(texts->DescriptionIndex(), 78u);
    EXPECT_EQ(texts->DescriptionLine()->Drawable(), nullptr);
    Tap(kButtonUp);
    Tap(kButtonUp);  // back to the tab bar
    ASSERT_TRUE(menu->IsTabBarFocused());
    EXPECT_EQ(mainColor(), TextManagerOption::kWhite);
    EXPECT_EQ(texts->DescriptionIndex(), 76u);
    EXPECT_EQ(texts->DescriptionLine()->Drawable(), nullptr);
}

}  // namespace
}  // namespace gumo::menu::options

namespace gumo::menu::options {
namespace {

// An adapter name too long for its panel shows its start for 60 frames, then moves one character
// every 20 frames; the same name under the description (on its row) scrolls the same way.
TEST_F(OptionsMenuTest, ALongAdapterNameScrollsAfterItsWait) {
    config::GraphicsConfig g;
    config::GetGraphicsConfig(&g);
    g.Description = u"Virtual Display Adapter On The Test Machine With A Long Name";
    config::SetGraphicsConfig(g);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    input_.Press(kButtonA);
    Run(1);
    input_.Release(kButtonA);
    TextManagerOption* texts = menu->Texts();
    ASSERT_NE(texts, nullptr);
    const std::u16string name = g.Description;
    auto shown = [&] { return texts->AdapterText()->Control(OptionOutlinedText::kMain).ShownText(); };
    Run(1);
    const std::u16string first = shown();
    ASSERT_GT(first.size(), 3u);
    ASSERT_LT(first.size(), name.size()) << "the name must not fit its panel";
    EXPECT_EQ(first, name.substr(0, first.size()));
    Run(40);
    EXPECT_EQ(shown(), first);
    Run(30);  // past the 60-frame wait: one character on
    EXPECT_EQ(shown().substr(0, 5), name.substr(1, 5));
    Run(20);
    EXPECT_EQ(shown().substr(0, 5), name.substr(2, 5));
    const std::u16string line = texts->DescriptionLine()->ShownText();
    ASSERT_GT(line.size(), 5u);
    EXPECT_EQ(line.substr(0, 5), name.substr(2, 5));
}

}  // namespace
}  // namespace gumo::menu::options
