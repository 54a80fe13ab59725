// The options menu in the menu sequence, drawn headless on the software rasteriser over the
// generated asset folder: tabs, stepping, saving to config.ini and the "GAME" block, a failed
// write, the display-mode countdown, key capture, and a golden frame of each tab (a quarter of
// the 1920x1080 frame). Regenerate goldens with GUMO_UPDATE_GOLDENS=1 and look at every changed
// picture before committing it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menus/options/options_menu.h"
#include "menus/options/option_scene.h"
#include "menus/options/option_text_controls.h"
#include "menus/mydata/scene_helpers.h"
#include "host/frame_loop.h"
#include "host/settings_binding.h"
#include "src/graphic/window_mapping.h"
#include "src/graphic/text_probe.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/system/file/localize.h"
#include "src/game/match/game_setting.h"
#include "src/platform/input/input_backend.h"
#include "src/system/config/config.h"
#include "src/system/core/text.h"
#include "src/system/input/input.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/system/sound/audio_manager.h"
#include "src/platform/audio/engine.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu::options {
namespace {

class KeyInput : public testing::ScriptedInput {
public:
    // Keys (Return on a key cell, R) as the game reads them: from the keyboard behind the facade.
    bool IsKeyTriggered(uint8_t code) override { return CommonInput::IsKeyTriggered(code); }
    int CountInputDevices() override { return 1; }
    int CountPads() override { return 0; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class OptionsMenuTest : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        // Every test draws on a device of its own: no glyph of an earlier test's device is kept.
        ReleaseAllSharedGlyphs();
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
                out.Description = Utf8ToUtf16(in.Description);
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
        ReleaseAllSharedGlyphs();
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
    // A tap: pressed for one frame, released the next, then a few frames to settle, and while a
    // popup's window or button moves (in, press, out) or a tab's transition runs (the menu holds
    // the input), until it rests.
    void Tap(uint32_t mask, int settle = 3) {
        input_.Press(mask);
        Run(1);
        input_.Release(mask);
        Run(settle);
        SettlePopup();
    }
    void SettlePopup() {
        for (int i = 0; i < 60; ++i) {
            MainMenuSeq* seq = MainMenuSeq::Get();
            auto* menu = seq != nullptr ? dynamic_cast<OptionsMenu*>(seq->GetCurrentScreen()) : nullptr;
            // The menu's leaving is not waited for: a test looks at its out.
            if (menu == nullptr || (menu->IsWaitPending() && menu->GetWaitMotionId() == option_scene::kWaitLeave))
                return;
            const bool popupMoving = menu->PopupKind() != kPopupNone && menu->Popup()->IsClosing();
            if (!menu->IsWaitPending() && !popupMoving) return;
            Run(1);
        }
    }
    void TapKey(uint8_t code) {
        keys_->keys[code] = 0x80;
        Run(2);
        keys_->keys[code] = 0;
        Run(2);
        SettlePopup();
    }
    // Return, which on the keyboard is also the decide button.
    void TapReturn() {
        keys_->keys[0x1C] = 0x80;
        input_.Press(kButtonA);
        Run(1);
        input_.Release(kButtonA);
        Run(1);
        keys_->keys[0x1C] = 0;
        Run(2);
        SettlePopup();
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
    // Up from the second row comes to the first; up from the first row without changes goes back
    // to the tab bar.
    Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 1);
    Tap(kButtonUp);
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->GetCursor(), 0);
    Tap(kButtonUp);
    EXPECT_TRUE(menu->IsTabBarFocused());
    // With a change, up from the first row asks first; "no" keeps the rows, the cursor on the first.
    Tap(kButtonDown);
    Tap(kButtonRight);
    Tap(kButtonUp);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->GetCursor(), 0);
    EXPECT_TRUE(menu->IsDirty());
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

// The vibration row previews itself on the main player's pad: each time the row comes to on, and
// only then. A save with vibration on opens without a buzz; off then on buzzes once, again the
// second time; leaving the rows with "off" unsaved brings the stored "on" back, which buzzes too.
TEST_F(OptionsMenuTest, TheVibrationRowBuzzesThePadEachTimeItTurnsOn) {
    MakeSave();
    keys_->connected[0] = true;
    int buzzes = 0;
    uint16_t last = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Run(1);
            if (keys_->motors[0][1] != 0 && last == 0) ++buzzes;
            last = keys_->motors[0][1];
        }
    };
    auto tap = [&](uint32_t button) {
        input_.Press(button);
        frames(1);
        input_.Release(button);
        frames(12);
    };
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    frames(10);
    EXPECT_EQ(buzzes, 0);
    tap(kButtonA);
    tap(kButtonRight);
    EXPECT_EQ(menu->ValueText(0), "オフ");
    EXPECT_EQ(buzzes, 0);
    tap(kButtonRight);
    EXPECT_EQ(menu->ValueText(0), "オン");
    EXPECT_EQ(buzzes, 1);
    tap(kButtonLeft);
    tap(kButtonLeft);
    EXPECT_EQ(buzzes, 2);
    tap(kButtonRight);
    EXPECT_EQ(buzzes, 2);
    tap(kButtonB);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    tap(kButtonRight);
    tap(kButtonA);  // yes: the rows go and the stored "on" comes back
    frames(20);
    EXPECT_TRUE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->ValueText(0), "オン");
    EXPECT_EQ(buzzes, 3);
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

// The game's frame loop around the menu's frames, for what the window does outside the menu: its
// window reports the events the test gives it (a move, Alt+Enter), and the display output under
// the window is the one the test names.
class OptionsInFrameLoop : public OptionsMenuTest {
protected:
    class LoopWindow final : public host::WindowPort {
    public:
        void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
            std::vector<os::WindowEvent> now;
            now.swap(next);
            for (const os::WindowEvent& e : now) onEvent(e);
        }
        void PostQuit() override {}
        void GetClientSize(int* w, int* h) const override { *w = 1280, *h = 720; }
        void GetPosition(int* px, int* py) const override { *px = x, *py = y; }
        void Minimize() override {}
        std::vector<os::WindowEvent> next;
        int x = 40, y = 30;
    };
    class LoopRenderer final : public host::FrameRenderer {
    public:
        bool Init(void*, int, int) override { return true; }
        void Shutdown() override {}
        void Lock() override {}
        void Unlock() override {}
        void SetFramePacer(std::function<int()>) override {}
        bool PresentScene() override { return false; }
        void BeginScene() override {}
        void ApplyGraphicsConfig(const host::GraphicsConfig&, bool) override { ++applied; }
        void AdvanceFrameCounter() override {}
        void RecordOutputUnderWindow() override {
            GraphicsConfig c = GetGraphicsConfig();
            c.Description = outputUnderWindow;
            SetGraphicsConfig(c);
        }
        std::string outputUnderWindow;
        int applied = 0;
    };
    // The menu's frames as the loop runs them (the menu reads the test's input).
    class LoopServices final : public host::FrameServices {
    public:
        explicit LoopServices(KeyInput& input) : input_(input) {}
        void UpdateInput() override { gumo::UpdateInput(); }
        void StepSceneSwitch() override { SceneSwitcher::Step(); }
        void ExecuteTasks() override { TaskManager::Execute(); }
        void ClearDrawLayerLists() override { gumo::ClearDrawLayerLists(); }
        void DeleteKilledTasks() override {
            TaskManager::DeleteKilled();
            input_.EndFrame();
        }

    private:
        KeyInput& input_;
    };
    class ManualClock final : public fps::Clock {
    public:
        uint64_t NowMs() override { return now; }
        void SleepMs(uint32_t ms) override { now += ms; }
        uint64_t now = 1000;
    };
    void SetUp() override {
        OptionsMenuTest::SetUp();
        SetOutputListForTesting({OutputEntry{"gpu", "A", "gpu A", {0, 0, 1920, 1080},
                                             {{1280, 720, 60, 1, 0}, {1920, 1080, 60, 1, 0}}},
                                 OutputEntry{"gpu", "B", "gpu B", {1920, 0, 2560, 1440}, {{2560, 1440, 60, 1, 0}}}});
    }
    void TearDown() override {
        OptionsMenuTest::TearDown();
        RebuildOutputList();
    }
    // The stored display: full screen or a window on output A.
    void Store(bool fullScreen) {
        GraphicsConfig c = GetGraphicsConfig();
        c.Description = "gpu A";
        c.FullScreen = fullScreen ? 1 : 0;
        c.Borderless = 0;
        c.FullScreenWidth = 1920;
        c.FullScreenHeight = 1080;
        c.VSync = 1;
        SetGraphicsConfig(c);
    }
    // On the graphics tab's rows: output B and the other screen mode chosen, vertical sync off,
    // none of it confirmed.
    void EditEveryRow(OptionsMenu* menu) {
        GoToTab(menu, kTabGraphics);
        Tap(kButtonA);
        Tap(kButtonRight);  // the adapter: output B
        Tap(kButtonDown);
        Tap(kButtonDown);
        Tap(kButtonRight);  // vertical sync off
        Tap(kButtonDown);
        Tap(kButtonLeft);   // the screen mode
        ASSERT_EQ(menu->WorkingGraphics().Description, "gpu B");
        ASSERT_EQ(menu->WorkingGraphics().VSync, 0);
    }
    void RunLoop(host::FrameLoop& loop, int frames) {
        for (int i = 0; i < frames; ++i) loop.RunFrame();
    }

    LoopWindow window_;
    LoopRenderer renderer_;
    host::ConfigSettings settings_;
    ManualClock clock_;
};

// Alt+Enter while the graphics tab is shown: the edited display takes the stored screen mode and
// output at once, snapped to a mode of that output; the other edits stay. A change of the stored
// settings that the frame loop does not report (the tab's own trial) moves nothing.
TEST_F(OptionsInFrameLoop, AltEnterResetsTheEditedScreenModeAndOutput) {
    Store(true);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    EditEveryRow(menu);
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    EXPECT_EQ(menu->Rows()[3].value, 21);
    LoopServices services(input_);
    host::FrameLoop loop(window_, renderer_, settings_, services, clock_);
    RunLoop(loop, 3);
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu B") << "nothing happened outside the menu";
    window_.next.push_back({os::WindowEventType::AltEnter});
    RunLoop(loop, 2);
    EXPECT_EQ(GetGraphicsConfig().FullScreen, 0) << "Alt+Enter switched the stored mode to the window";
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    EXPECT_EQ(menu->Rows()[3].value, 21);
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu A");
    EXPECT_EQ(menu->WorkingGraphics().FullScreen, 0);
    EXPECT_EQ(menu->WorkingGraphics().VSync, 0) << "not a part of the screen mode";
    window_.next.push_back({os::WindowEventType::AltEnter});
    RunLoop(loop, 2);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    EXPECT_EQ(menu->Rows()[3].value, 22);
    EXPECT_EQ(menu->WorkingGraphics().FullScreenWidth, 1920u);
}

// The player moves the window onto the other output while the graphics tab is open: once the
// window rests the frame loop stores where it stands, and the tab's unconfirmed output and screen
// mode give way to the stored ones.
TEST_F(OptionsInFrameLoop, AMovedWindowResetsTheEditedScreenModeAndOutput) {
    Store(false);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    EditEveryRow(menu);  // output B, borderless full screen
    EXPECT_EQ(menu->Rows()[3].value, 23);
    EXPECT_EQ(menu->WorkingGraphics().FullScreen, 1);
    LoopServices services(input_);
    host::FrameLoop loop(window_, renderer_, settings_, services, clock_);
    renderer_.outputUnderWindow = "gpu A";
    window_.x = 300;
    window_.next.push_back({os::WindowEventType::Moved, 300, 30});
    RunLoop(loop, static_cast<int>(host::kWindowRestFrames));
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu B") << "the window may still be moving";
    RunLoop(loop, 2);
    EXPECT_EQ(renderer_.applied, 1);
    config::GraphicsConfig stored;
    config::GetGraphicsConfig(&stored);
    EXPECT_EQ(stored.X, 300) << "where the window stands is stored";
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu A");
    EXPECT_EQ(menu->WorkingGraphics().FullScreen, 0);
    EXPECT_EQ(menu->Rows()[3].value, 21);
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    EXPECT_EQ(menu->WorkingGraphics().VSync, 0);
}

// A held right on the graphics rows: each repeat steps the setting while the row's value (21..23
// for the adapter) climbs, once more when it stops at 23, and then nothing until released. From
// 21 that is three adapters: A -> B -> C -> D of five. Vertical sync from on: off at the first
// step, on again at the step that stops at the end of its 0..1 range, then it stays.
TEST_F(OptionsInFrameLoop, HeldStepsMoveTheSettingOnceMoreAtTheEndOfTheRowsRange) {
    SetOutputListForTesting({OutputEntry{"gpu", "A", "gpu A", {0, 0, 1920, 1080}, {{1920, 1080, 60, 1, 0}}},
                             OutputEntry{"gpu", "B", "gpu B", {0, 0, 1920, 1080}, {{1920, 1080, 60, 1, 0}}},
                             OutputEntry{"gpu", "C", "gpu C", {0, 0, 1920, 1080}, {{1920, 1080, 60, 1, 0}}},
                             OutputEntry{"gpu", "D", "gpu D", {0, 0, 1920, 1080}, {{1920, 1080, 60, 1, 0}}},
                             OutputEntry{"gpu", "E", "gpu E", {0, 0, 1920, 1080}, {{1920, 1080, 60, 1, 0}}}});
    Store(true);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    Tap(kButtonA);
    auto hold = [&](uint32_t button, int repeats) {
        input_.Press(button);
        Run(1);
        for (int i = 0; i < repeats; ++i) {
            input_.Repeat(button);
            Run(1);
        }
        input_.Release(button);
        Run(2);
    };
    hold(kButtonRight, 10);
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu D");
    EXPECT_EQ(menu->Rows()[0].value, 23);
    // Released: a fresh press may wrap the row's value again, and the adapter steps with it.
    hold(kButtonRight, 0);
    EXPECT_EQ(menu->WorkingGraphics().Description, "gpu E");
    EXPECT_EQ(menu->Rows()[0].value, 21);
    Tap(kButtonDown);
    Tap(kButtonDown);
    ASSERT_EQ(menu->WorkingGraphics().VSync, 1);
    input_.Press(kButtonRight);
    Run(1);
    EXPECT_EQ(menu->WorkingGraphics().VSync, 0);
    for (int i = 0; i < 10; ++i) {
        input_.Repeat(kButtonRight);
        Run(1);
    }
    input_.Release(kButtonRight);
    Run(2);
    EXPECT_EQ(menu->WorkingGraphics().VSync, 1);
    EXPECT_EQ(menu->Rows()[2].value, 0);
    EXPECT_TRUE(menu->IsDirty());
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
    EXPECT_EQ(menu->Texts()->DescriptionIndex(), 74u);  // the layout row in the custom layout
    Tap(kButtonDown);
    // Every cell of the custom layout, a fixed Pause cell too, tells how to bind a key.
    EXPECT_EQ(menu->GetCursor(), 1);
    EXPECT_EQ(menu->Texts()->DescriptionIndex(), 85u);
    Tap(kButtonDown);  // cell 4: Right, first key
    EXPECT_EQ(menu->GetCursor(), 4);
    EXPECT_EQ(menu->Texts()->DescriptionIndex(), 85u);
    TapReturn();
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
        TapReturn();
        TapKey(0x01);
        if (cell < 9) Tap(kButtonRight);
    }
    EXPECT_FALSE(menu->Keys().BindingsComplete(kCustomLayout));
    for (int i = 0; i < 6; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 21);  // OK refused
    EXPECT_EQ(menu->Texts()->DescriptionIndex(), 85u);
    // A key for Left again: OK can be reached and saves.
    Tap(kButtonUp);
    Tap(kButtonUp);
    Tap(kButtonUp);
    Tap(kButtonUp);  // cell 9
    EXPECT_EQ(menu->GetCursor(), 9);
    TapReturn();
    TapKey(0x1E);  // A
    for (int i = 0; i < 5; ++i) Tap(kButtonDown);
    EXPECT_EQ(menu->GetCursor(), 22);
    EXPECT_EQ(menu->Texts()->DescriptionIndex(), 16u);  // OK: saves the tab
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

// A decided popup button plays its press before the popup goes, and the answer is acted on only
// when the popup's closing motion has ended: the rows keep the focus until then. The popup's
// window holds the input while it slides in.
TEST_F(OptionsMenuTest, APopupButtonsPressPlaysBeforeTheAnswerActs) {
    using mydata::scene_helpers::IsOneOf;
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabInputDevice);
    Tap(kButtonA);
    Tap(kButtonRight);
    input_.Press(kButtonB);
    Run(1);
    input_.Release(kButtonB);
    Run(1);
    ASSERT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    const OptionPopup* popup = menu->Popup();
    ASSERT_NE(popup, nullptr);
    // "no" (button 0, on the left) lit, "yes" (button 1) not.
    EXPECT_TRUE(IsOneOf(popup->Button(0), {"on"}));
    EXPECT_TRUE(IsOneOf(popup->Button(1), {"off"}));
    EXPECT_TRUE(menu->IsWaitPending());  // the window slides in
    Tap(kButtonRight, 0);
    EXPECT_EQ(menu->GetCursor(), kPopupNo) << "no move while the window slides in";
    Run(12);
    Tap(kButtonRight);
    EXPECT_EQ(menu->GetCursor(), kPopupYes);
    EXPECT_TRUE(IsOneOf(popup->Button(1), {"on"}));
    EXPECT_TRUE(IsOneOf(popup->Button(0), {"off"}));
    input_.Press(kButtonA);
    Run(1);
    input_.Release(kButtonA);
    EXPECT_TRUE(IsOneOf(popup->Button(1), {"press"}));
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    EXPECT_FALSE(popup->IsClosing());
    Run(5);
    EXPECT_FALSE(popup->IsClosing()) << "the press still plays";
    EXPECT_FALSE(menu->IsTabBarFocused());
    Run(7);
    EXPECT_TRUE(popup->IsClosing());
    EXPECT_TRUE(IsOneOf(popup->Button(1), {"out_on"}));
    EXPECT_TRUE(IsOneOf(popup->Button(0), {"out_off"}));
    EXPECT_FALSE(menu->IsTabBarFocused()) << "the answer waits for the closing motion";
    Run(12);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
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

// The audio tab's voice preview is its own: once another tab is shown its voice bank is gone,
// so the favourite character's line no longer plays.
class OptionsWithSoundTest : public OptionsMenuTest {
protected:
    void SetUp() override {
        OptionsMenuTest::SetUp();
        SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
        SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
        CreateAudioManager();
    }
    void TearDown() override {
        OptionsMenuTest::TearDown();
        DestroyAudioManager();
        SetAudioEngineFactory(nullptr);
        SetAudioDeviceLister(nullptr);
    }
};

TEST_F(OptionsWithSoundTest, LeavingTheAudioTabFreesItsVoiceBank) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabAudio);
    PlayCharacterVoice(0, 0, 22, false);
    EXPECT_TRUE(IsVoicePlaying(0)) << "the tab loads the voice it previews";
    StopVoiceChannel(0, false);
    Tap(kButtonRight);
    ASSERT_EQ(menu->CurrentTab(), 0u);
    PlayCharacterVoice(0, 0, 22, false);
    EXPECT_FALSE(IsVoicePlaying(0));
}

// A tab change plays the tab bar's transition onto the new tab ("next_on" with its number) with the
// cursor sound; until the transition ends the tab bar takes no key, then the tab stands lit.
TEST_F(OptionsWithSoundTest, ATabChangePlaysItsTransitionAndHoldsTheKeysUntilItEnds) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    auto tabBarMotion = [&] {
        const char* name = menu->GetScenePlayer()->GetLayer("setteing_panel").Get()->GetCurrentAnimationName();
        return std::string(name != nullptr ? name : "");
    };
    auto cursorSounds = [] {
        int n = 0;
        for (int c = 0; c < kSeChannels; ++c)
            if (GetChannelSoundId(1, c) == 2004 && IsSePlaying(GetChannelHandle(1, c))) ++n;
        return n;
    };
    ASSERT_EQ(tabBarMotion(), "on0");
    StopAllSeImmediately();
    input_.Press(kButtonRight);
    Run(1);
    input_.Release(kButtonRight);
    EXPECT_EQ(menu->CurrentTab(), 1u);
    EXPECT_EQ(tabBarMotion(), "next_on1");
    EXPECT_EQ(cursorSounds(), 1);
    input_.Press(kButtonRight);
    Run(1);
    input_.Release(kButtonRight);
    EXPECT_EQ(menu->CurrentTab(), 1u) << "held while the transition runs";
    input_.Press(kButtonDown);
    Run(1);
    input_.Release(kButtonDown);
    EXPECT_TRUE(menu->IsTabBarFocused());
    for (int i = 0; i < 30 && menu->IsWaitPending(); ++i) Run(1);
    Run(1);
    EXPECT_EQ(tabBarMotion(), "on1");
    input_.Press(kButtonRight);
    Run(1);
    input_.Release(kButtonRight);
    EXPECT_EQ(menu->CurrentTab(), 2u);
}

// On a key cell of the custom layout decide alone (a pad's A) does nothing; Return starts the
// capture without a sound. On a fixed cell Return does nothing either.
TEST_F(OptionsWithSoundTest, ReturnNotDecideStartsAKeyCaptureSilently) {
    config::InputConfig input;
    config::GetInputConfig(&input);
    input.Mode = 3;
    config::SetInputConfig(input);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabKeyboard);
    Tap(kButtonA);
    Tap(kButtonDown);
    ASSERT_EQ(menu->GetCursor(), 1);  // a fixed Pause cell
    auto playing = [](int32_t id) {
        for (int c = 0; c < kSeChannels; ++c)
            if (GetChannelSoundId(1, c) == id && IsSePlaying(GetChannelHandle(1, c))) return true;
        return false;
    };
    StopAllSeImmediately();
    TapReturn();
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_FALSE(playing(2005));
    Tap(kButtonRight);
    Tap(kButtonRight);
    ASSERT_EQ(menu->GetCursor(), 3);  // Pause's third key
    StopAllSeImmediately();
    Tap(kButtonA);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    EXPECT_FALSE(playing(2001));
    keys_->keys[0x1C] = 0x80;
    input_.Press(kButtonA);
    Run(1);
    input_.Release(kButtonA);
    EXPECT_FALSE(playing(2001));
    Run(1);
    keys_->keys[0x1C] = 0;
    Run(2);
    SettlePopup();
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupCaptureKey));
    TapKey(0x48);
    EXPECT_EQ(menu->Keys().Layout(kCustomLayout)[7][2], 0x48);
}

// A volume step at the end of its slider still applies the volume and plays the voice preview.
TEST_F(OptionsWithSoundTest, AVolumeStepAtTheEndStillPlaysItsPreview) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabAudio);
    Tap(kButtonA);
    Tap(kButtonDown);  // the voice volume
    ASSERT_EQ(menu->GetCursor(), 1);
    for (int i = 0; i < 12; ++i) Tap(kButtonRight);
    ASSERT_EQ(menu->Rows()[1].value, 19);
    StopVoiceChannel(0, false);
    Run(2);
    ASSERT_FALSE(IsVoicePlaying(0));
    Tap(kButtonRight);
    EXPECT_EQ(menu->Rows()[1].value, 19);
    EXPECT_TRUE(IsVoicePlaying(0));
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
    // "yes": the tab is shown afresh, with the tab bar's transition onto it.
    const std::string transition = "next_on" + std::to_string(kTabInputDevice);
    bool transitionSeen = false;
    input_.Press(kButtonA);
    for (int i = 0; i < 60; ++i) {
        Run(1);
        input_.Release(kButtonA);
        const char* name = menu->GetScenePlayer()->GetLayer("setteing_panel").Get()->GetCurrentAnimationName();
        transitionSeen = transitionSeen || (name != nullptr && transition == name);
    }
    EXPECT_TRUE(transitionSeen);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupSaved));
    config::GetInputConfig(&input);
    EXPECT_FLOAT_EQ(input.Sensitivity, 0.5f);
    EXPECT_NE(ConfigText().find("Sensitivity=\"0.5\""), std::string::npos) << ConfigText();
}

// The pointer, at fractions of the screen (the menu's and the tabs' areas are given so).
class OptionsPointerTest : public OptionsMenuTest {
protected:
    void PointAt(float fx, float fy, int frames = 2) {
        input_.pointerX = fx * 1920.0f, input_.pointerY = fy * 1080.0f;
        Run(frames);
    }
    // A click: the pointer there for a frame, the click, then its kept button's frame and a rest.
    void ClickAt(float fx, float fy) {
        PointAt(fx, fy, 1);
        input_.mouseClick = true;
        Run(4);
        SettlePopup();
    }
    void PointAway() { PointAt(0.97f, 0.05f); }
};

// Hover over a row from the tab bar enters the rows with the cursor on that row; hover over the
// tab strip leaves them again (the tab arrows and the strip, "hover cancels the rows").
TEST_F(OptionsPointerTest, HoverEntersTheRowsAndTheTabBarLeavesThem) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    PointAway();
    EXPECT_TRUE(menu->IsTabBarFocused());
    PointAt(0.33f, 0.545f);  // basic row 2 (0.275..0.386, 0.518..0.573)
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->GetCursor(), 2);
    PointAt(0.33f, 0.72f);  // row 4 (0.692..0.740)
    EXPECT_EQ(menu->GetCursor(), 4);
    PointAt(0.27f, 0.82f);  // OK (0.048..0.493, 0.780..0.868)
    EXPECT_EQ(menu->GetCursor(), 5);
    // Between the rows (0.400..0.434) nothing moves.
    PointAt(0.33f, 0.42f);
    EXPECT_EQ(menu->GetCursor(), 5);
    PointAt(0.30f, 0.28f);  // the tab strip (0.088..0.450, 0.253..0.307)
    EXPECT_TRUE(menu->IsTabBarFocused());
    PointAt(0.33f, 0.37f);  // row 0
    EXPECT_FALSE(menu->IsTabBarFocused());
    PointAt(0.077f, 0.28f);  // the left tab arrow (0.066..0.088)
    EXPECT_TRUE(menu->IsTabBarFocused());
    // With a change the tab bar asks first; "no" keeps the rows and the change.
    PointAt(0.33f, 0.37f);
    Tap(kButtonRight);
    EXPECT_TRUE(menu->IsDirty());
    PointAt(0.461f, 0.28f);  // the right tab arrow (0.450..0.472, 0.250..0.303)
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    PointAway();  // (resting there, the pointer would ask again once the popup has gone)
    Tap(kButtonA);  // "no"
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_TRUE(menu->IsDirty());
    // A keyboard key makes the keyboard the device in use: the pointer then moves nothing.
    input_.mouse = false;
    PointAt(0.30f, 0.28f);
    EXPECT_FALSE(menu->IsTabBarFocused());
}

// Clicks: the tab arrows change tabs from the tab bar; the value arrows of the cursor row step
// it; OK decides; the footer's reset hint asks ConfirmReset; the footer's back leaves the rows.
TEST_F(OptionsPointerTest, ClicksOnArrowsOkResetAndBack) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    PointAway();
    ClickAt(0.461f, 0.28f);  // right tab arrow: graphics
    EXPECT_EQ(menu->CurrentTab(), static_cast<uint32_t>(kTabGraphics));
    ClickAt(0.077f, 0.28f);  // left tab arrow: basic
    ClickAt(0.077f, 0.28f);  // audio (wraps)
    EXPECT_EQ(menu->CurrentTab(), static_cast<uint32_t>(kTabAudio));
    ClickAt(0.461f, 0.28f);
    ClickAt(0.461f, 0.28f);
    EXPECT_EQ(menu->CurrentTab(), static_cast<uint32_t>(kTabGraphics));
    // The screen-mode row (3): its arrows are at 0.188..0.214 and 0.449..0.477 (0.600..0.656).
    PointAt(0.33f, 0.626f);
    ASSERT_EQ(menu->GetCursor(), 3);
    ASSERT_EQ(menu->ValueText(3), "フルスクリーン");
    ClickAt(0.463f, 0.626f);
    EXPECT_EQ(menu->ValueText(3), "ボーダーレス");
    ClickAt(0.201f, 0.628f);
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    ClickAt(0.201f, 0.628f);
    EXPECT_EQ(menu->ValueText(3), "ウィンドウ");
    // An arrow of another row than the cursor's does nothing (row 2's right arrow: 0.396..0.426).
    PointAt(0.41f, 0.545f);
    const bool vsync = menu->WorkingGraphics().VSync;
    ClickAt(0.41f, 0.545f);
    EXPECT_EQ(menu->WorkingGraphics().VSync, vsync);
    // Reset hint (0.639..0.664, 0.893..0.933): ConfirmReset; "no".
    ClickAt(0.65f, 0.91f);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupConfirmReset));
    Tap(kButtonA);
    Run(12);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    // Back: the DiscardChanges popup (the screen mode changed); its right button is "yes".
    ClickAt(0.75f, 0.94f);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupDiscardChanges));
    PointAt(0.35f, 0.67f);  // the left button (0.225..0.473, 0.609..0.736): "no"
    EXPECT_EQ(menu->GetCursor(), kPopupNo);
    PointAt(0.65f, 0.67f);  // the right button (0.523..0.773, 0.616..0.738): "yes"
    EXPECT_EQ(menu->GetCursor(), kPopupYes);
    ClickAt(0.65f, 0.67f);
    PointAway();
    EXPECT_TRUE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->ValueText(3), "フルスクリーン");
    // OK with nothing changed: NoChanges, whose OK button a click answers at once.
    PointAt(0.27f, 0.82f);
    ClickAt(0.27f, 0.82f);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNoChanges));
    ClickAt(0.5f, 0.68f);  // its OK (0.370..0.625, 0.613..0.738)
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
}

// The pointer with the sound engine running (no device): which effects a frame starts.
class OptionsPointerSoundTest : public OptionsPointerTest {
protected:
    void SetUp() override {
        OptionsPointerTest::SetUp();
        SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
        SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
        CreateAudioManager();
    }
    void TearDown() override {
        OptionsPointerTest::TearDown();
        DestroyAudioManager();
        SetAudioEngineFactory(nullptr);
        SetAudioDeviceLister(nullptr);
    }
    // How many effects with this id the pointer resting at (fx, fy) starts in one frame.
    int SoundsPointingAt(float fx, float fy, int32_t id) {
        StopAllSeImmediately();
        PointAt(fx, fy, 1);
        int n = 0;
        for (int c = 0; c < kSeChannels; ++c)
            if (GetChannelSoundId(1, c) == id && IsSePlaying(GetChannelHandle(1, c))) ++n;
        return n;
    }
};

// The OK button of the "no changes" popup: the pointer's arrival on it sounds the cursor once;
// resting there and coming back stay silent; a click still answers it.
TEST_F(OptionsPointerSoundTest, ThePointerArrivingOnAnOkButtonSoundsTheCursorOnce) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    PointAway();
    PointAt(0.27f, 0.82f);
    ClickAt(0.27f, 0.82f);  // OK of the rows with nothing changed
    ASSERT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNoChanges));
    PointAt(0.95f, 0.5f, 12);  // beside the popup while it slides in
    EXPECT_EQ(SoundsPointingAt(0.5f, 0.68f, 2004), 1);  // onto OK (0.370..0.625, 0.613..0.738)
    EXPECT_EQ(SoundsPointingAt(0.5f, 0.68f, 2004), 0);
    EXPECT_EQ(SoundsPointingAt(0.95f, 0.5f, 2004), 0);
    EXPECT_EQ(SoundsPointingAt(0.45f, 0.66f, 2004), 0);
    ClickAt(0.5f, 0.68f);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
}

// A click on a slider sets its value from where it lands: v = trunc((x - 0.225) / 0.214 x 9) / 9,
// shown as trunc(9 v) + 10. The mouse tab's sliders take it without a sound, the audio tab's too.
TEST_F(OptionsPointerTest, SliderClicksSetTheValueWhereTheyLand) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    PointAway();
    GoToTab(menu, kTabAudio);
    struct Click {
        float x, y;
        uint32_t row;
        int32_t value;
        float volume;
    };
    // x 0.30: (0.075 / 0.214) x 9 = 3.15 -> 3/9; 0.21 is left of the track: 0; 0.46 past its end
    // (0.439): 9.88 -> 1; 0.33: 4.42 -> 4/9.
    const Click clicks[] = {{0.30f, 0.46f, 1, 13, 3.0f / 9}, {0.21f, 0.548f, 2, 10, 0.0f}, {0.46f, 0.63f, 3, 19, 1.0f},
                            {0.33f, 0.46f, 1, 14, 4.0f / 9}};
    for (const Click& c : clicks) {
        ClickAt(c.x, c.y);
        EXPECT_EQ(menu->GetCursor(), static_cast<int32_t>(c.row)) << c.x;
        EXPECT_EQ(menu->Rows()[c.row].value, c.value) << c.x;
        const config::AudioConfig& a = menu->WorkingAudio();
        const float volume = c.row == 1 ? a.VOVolume : c.row == 2 ? a.BGMVolume : a.SFXVolume;
        EXPECT_NEAR(volume, c.volume, 1e-5f) << c.x;
    }
    EXPECT_TRUE(menu->IsDirty());
    PointAway();
    Tap(kButtonB);
    Tap(kButtonRight);
    Tap(kButtonA);  // discard
    Run(12);
    ASSERT_TRUE(menu->IsTabBarFocused());
    GoToTab(menu, kTabInputDevice);
    ClickAt(0.30f, 0.367f);  // mouse row 0 (0.210..0.450, 0.341..0.393)
    EXPECT_EQ(menu->Rows()[0].value, 13);
    EXPECT_TRUE(menu->IsDirty());
}

// The keyboard tab: the pointer moves the cursor onto the mode row, OK and (in the custom layout)
// the cells that take a key, never onto the two fixed Pause cells; a click on such a cell starts
// a capture. Cell (row r, column c) spans x 0.24 + 0.08 c .. + 0.065, y 0.42 + 0.04786 r .. +
// 0.03286.
TEST_F(OptionsPointerTest, KeyCellsTakeThePointerOnlyInTheCustomLayout) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    PointAway();
    GoToTab(menu, kTabKeyboard);
    auto cellAt = [](int cell, float* fx, float* fy) {
        const int r = (cell - 1) / 3, c = (cell - 1) % 3;
        *fx = 0.24f + 0.08f * static_cast<float>(c) + 0.03f;
        *fy = 0.42f + 0.0478571f * static_cast<float>(r) + 0.016f;
    };
    float x = 0, y = 0;
    PointAt(0.33f, 0.37f);  // the mode row
    EXPECT_FALSE(menu->IsTabBarFocused());
    EXPECT_EQ(menu->GetCursor(), 0);
    cellAt(8, &x, &y);
    PointAt(x, y);  // layout A: cells do not take the pointer
    EXPECT_EQ(menu->GetCursor(), 0);
    ClickAt(x, y);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupNone));
    PointAt(0.33f, 0.37f);
    Tap(kButtonLeft);  // the custom layout
    ASSERT_EQ(menu->KeyMode(), kCustomLayout);
    for (int cell : {1, 2}) {
        cellAt(cell, &x, &y);
        PointAt(x, y);
        EXPECT_EQ(menu->GetCursor(), 0) << cell;
    }
    cellAt(3, &x, &y);
    PointAt(x, y);
    EXPECT_EQ(menu->GetCursor(), 3);
    cellAt(20, &x, &y);
    PointAt(x, y);
    EXPECT_EQ(menu->GetCursor(), 20);
    ClickAt(x, y);
    EXPECT_EQ(menu->PopupKind(), static_cast<uint32_t>(kPopupCaptureKey));
    TapKey(0x1E);  // A into hard drop's second key
    EXPECT_EQ(menu->Keys().Layout(kCustomLayout)[2][1], 0x1E);
}

// A description fills its window: its lines break where the next word or character would pass the
// description cast's width, never earlier (the table's messages once carried line breaks for a
// box two thirds as wide), and never past it. The description of a custom key cell in both
// languages; the glyphs as the renderer was handed them.
TEST_F(OptionsMenuTest, DescriptionsBreakAtTheWidthOfTheirWindow) {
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
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(language);
        file::SetLanguage(language);
        OptionsMenu* menu = Start();
        ASSERT_NE(menu, nullptr);
        GoToTab(menu, kTabKeyboard);
        Tap(kButtonA);
        Tap(kButtonLeft);  // the custom layout
        Tap(kButtonDown);
        Tap(kButtonDown);
        Tap(kButtonRight);  // a cell that takes a key: how to set it, the keyboard tab's longest line
        RunDrawn(20);
        TextManagerOption* texts = menu->Texts();
        ASSERT_NE(texts, nullptr);
        const TideWalkCastHandle cast = menu->GetScenePlayer()->GetLayer("message_window").GetCast("sysfont_window");
        float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
        cast.GetWorldPositionAndScale(pos, scale);
        cast.GetImageSize(size);
        // The cast is placed by its top left corner.
        const float left = pos[0], right = pos[0] + size[0] * scale[0];
        drawn.boxes.clear();
        SetTextBoxObserver(
            [](TextDrawPath path, const std::u16string&, const TextDrawBox& box, void* user) {
                if (path == TextDrawPath::kMessageBox && !box.glyphs.empty()) static_cast<Drawn*>(user)->boxes.push_back(box);
            },
            &drawn);
        RunDrawn(1);
        SetTextBoxObserver(nullptr, nullptr);
        const TextDrawBox* description = nullptr;
        for (const TextDrawBox& b : drawn.boxes)
            if (b.left >= left - 2 && b.left <= left + 40) description = &b;
        ASSERT_NE(description, nullptr) << "the description drawn on its cast";
        // Its lines by the glyphs' tops, each line's right end and its last glyph's width.
        std::vector<std::pair<float, float>> lines;  // top, right
        float glyph = 0;
        for (const TextDrawGlyph& g : description->glyphs) {
            glyph = std::max(glyph, g.right - g.left);
            if (lines.empty() || g.top > lines.back().first + 8) lines.push_back({g.top, g.right});
            else lines.back().second = std::max(lines.back().second, g.right);
        }
        ASSERT_GE(lines.size(), 2u) << "a description of two lines: " << texts->DescriptionIndex();
        // (Glyph quads carry a pixel or two of padding around the ink.)
        for (size_t l = 0; l < lines.size(); ++l) {
            EXPECT_LE(lines[l].second, right + 4) << "line " << l << " passes the cast's width: " << lines[l].second << " of " << left << ".." << right << " from " << description->left;
            // A line that goes on below reaches the width but for about a word or a character.
            if (l + 1 < lines.size())
                EXPECT_GE(lines[l].second, right - (language == 0 ? 2 * glyph : 140)) << "line " << l << " breaks early";
        }
        SceneSwitcher::Reset();
        Run(3);
    }
}

struct GoldenTab {
    uint32_t tab;
    const char* golden;
    uint32_t language = 0;  // 0 Japanese, 1 English
};
// Printed by its golden's name: the default byte dump holds a pointer and padding, which made the
// listed test names (and so ctest's) change from run to run.
[[maybe_unused]] void PrintTo(const GoldenTab& tab, std::ostream* os) { *os << tab.golden; }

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

// The full-screen size row reads the full-screen size while the game is in full screen, and in a
// window says that the size is one of full screen only (not "Window", which the screen-mode row
// below it says).
TEST_F(OptionsMenuTest, TheFullScreenSizeRowInAWindowSaysItIsForFullScreenOnly) {
    const uint32_t language = file::GetLanguage();
    struct Case {
        uint32_t language;
        bool fullScreen;
        const char* shown;
    };
    for (const Case& c : {Case{0, false, "フルスクリーン時のみ"}, Case{1, false, "Full screen only"},
                          Case{0, true, "1920 x 1080"}, Case{1, true, "1920 x 1080"}}) {
        SCOPED_TRACE(c.shown);
        file::SetLanguage(c.language);
        config::GraphicsConfig stored;
        config::GetGraphicsConfig(&stored);
        stored.FullScreen = c.fullScreen ? 1 : 0;
        stored.FullScreenWidth = 1920;
        stored.FullScreenHeight = 1080;
        config::SetGraphicsConfig(stored);
        OptionsMenu* menu = Start();
        ASSERT_NE(menu, nullptr);
        GoToTab(menu, kTabGraphics);
        Run(2);
        OptionOutlinedText* size = menu->Texts()->ResolutionText();
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(EncodeUtf8(size->Control(OptionOutlinedText::kMain).ShownText()), c.shown);
        if (TaskBase* root = SceneSwitcher::GetRootTask()) root->Kill();
        Run(2);
    }
    file::SetLanguage(language);
}

// The graphics tab registers the record it edits, and its texts show that record: a name put into
// the registered record is the adapter text the next frame. The menu's end leaves none registered.
TEST_F(OptionsMenuTest, TheGraphicsTextsShowTheRegisteredEditedRecord) {
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabGraphics);
    Run(2);
    GraphicsConfig* target = GetGraphicsConfigEditTarget();
    ASSERT_EQ(target, &menu->WorkingGraphics());
    target->Description = "Edited Adapter 9";
    target->FullScreen = 1;
    target->Borderless = 0;
    target->FullScreenWidth = 1600;
    target->FullScreenHeight = 900;
    Run(2);
    EXPECT_EQ(EncodeUtf8(menu->Texts()->AdapterText()->Control(OptionOutlinedText::kMain).ShownText()), "Edited Adapter 9");
    EXPECT_EQ(EncodeUtf8(menu->Texts()->ResolutionText()->Control(OptionOutlinedText::kMain).ShownText()), "1600 x 900");
    if (TaskBase* root = SceneSwitcher::GetRootTask()) root->Kill();
    Run(2);
    EXPECT_EQ(GetGraphicsConfigEditTarget(), nullptr);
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

namespace gumo::menu::options {
namespace {

// The pad layout tab's diagram and the side art, frame by frame. Frames are counted from the
// frame whose input changes the tab (f0); the menu updates before the scene advances, so a motion
// started in a frame shows frame 1 at its end. Motion lengths of the generated project: the side
// art's "in" 16 and "out" 10 frames, the pad's "in" 12 and "out" 8, the list's "next" 10.
class PadDiagramTest : public OptionsMenuTest {
protected:
    // A fresh save whose option word holds the preset in bits 13-16.
    OptionsMenu* StartWithPreset(uint32_t preset) {
        MakeSave();
        const uint32_t word = (0xFu << 9) | (preset << 13);
        std::memcpy(Gumo::GetGameSaveRecord() + 72, &word, 4);
        return Start();
    }
    // One frame with the button pressed (the tab bar acts on the press).
    void PressFrame(uint32_t button) {
        input_.Press(button);
        Run(1);
        input_.Release(button);
    }
    TideWalkLayerHandle Layer(OptionsMenu* menu, const char* name) { return menu->GetScenePlayer()->GetLayer(name); }
    std::string Motion(OptionsMenu* menu, const char* layer) {
        const char* name = Layer(menu, layer).Get()->GetCurrentAnimationName();
        return name != nullptr ? name : "";
    }
    float Frame(OptionsMenu* menu, const char* layer) { return menu->GetLayerFrame(layer); }
    // The alpha of the pad's four casts (all equal, else -1).
    int PadAlpha(OptionsMenu* menu) {
        int alpha = -2;
        for (const char* cast : {"contorol_pic", "btn_l", "btn_LR", "btn_r"}) {
            const int a = Layer(menu, "control").GetCast(cast).GetAlpha();
            if (alpha != -2 && a != alpha) return -1;
            alpha = a;
        }
        return alpha;
    }
    // Where the list's root stands across.
    float ListX(OptionsMenu* menu) {
        float pos[3] = {}, scale[3] = {};
        Layer(menu, "control_list").GetCast("root").GetPositionAndScale(pos, scale);
        return pos[0];
    }
    static PadLayoutTab* Pad(OptionsMenu* menu) { return dynamic_cast<PadLayoutTab*>(menu->CurrentTabObject()); }
};

TEST_F(PadDiagramTest, OpeningFadesTheDiagramInAndTheSideArtOut) {
    OptionsMenu* menu = StartWithPreset(5);  // table B
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabInputDevice);  // next to the pad layout tab
    PressFrame(kButtonRight);  // f0
    PadLayoutTab* pad = Pad(menu);
    ASSERT_NE(pad, nullptr);
    // f0: state 1, the diagram shown at the stored preset with its casts transparent; the side
    // art went from the end of "in" into "out".
    EXPECT_EQ(pad->FadeState(), 1u);
    EXPECT_TRUE(Layer(menu, "control").IsVisible());
    EXPECT_TRUE(Layer(menu, "control_list").IsVisible());
    EXPECT_EQ(Motion(menu, "control"), "tableB");
    EXPECT_EQ(Motion(menu, "control_list"), "tableB");
    const float listX = ListX(menu);
    EXPECT_EQ(PadAlpha(menu), 0);
    EXPECT_EQ(Motion(menu, "gumo"), "out");
    EXPECT_FLOAT_EQ(Frame(menu, "gumo"), 1);
    Run(1);  // f1
    EXPECT_EQ(pad->FadeState(), 2u);
    EXPECT_EQ(PadAlpha(menu), 0);
    Run(1);  // f2: "in" and "next" start, the casts opaque
    EXPECT_EQ(pad->FadeState(), 3u);
    EXPECT_EQ(Motion(menu, "control"), "in");
    EXPECT_FLOAT_EQ(Frame(menu, "control"), 1);
    EXPECT_EQ(Motion(menu, "control_list"), "next");
    EXPECT_EQ(PadAlpha(menu), 255);
    // "in" reaches its end (12) at f13; f14 sees both ended: state 4; f15 plays the preset.
    Run(11);  // f13
    EXPECT_EQ(pad->FadeState(), 3u);
    EXPECT_TRUE(Layer(menu, "control").IsAnimationEnded());
    Run(1);  // f14
    EXPECT_EQ(pad->FadeState(), 4u);
    Run(1);  // f15
    EXPECT_EQ(Motion(menu, "control"), "tableB");
    EXPECT_EQ(Motion(menu, "control_list"), "tableB");
    // Before its "next" the list stood in the preset's pose, where it comes to rest.
    EXPECT_FLOAT_EQ(listX, ListX(menu));
    // The side art's "out" ended (f9) and stays: the pad tab does not bring it back.
    EXPECT_EQ(Motion(menu, "gumo"), "out");
    EXPECT_TRUE(Layer(menu, "gumo").IsAnimationEnded());
}

// Leaving while "in" runs (the tab bar's transition onto the pad tab holds the keys for its first
// frames) starts "out" (8 frames) at the frame that mirrors the progress of "in" (12 frames),
// 8 - 8 x f / 12, shown one frame further after the frame's advance; leaving after "in" has ended
// starts "out" at 0.
TEST_F(PadDiagramTest, LeavingMidFadeTurnsFromTheMirroredFrame) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabInputDevice);
    PressFrame(kButtonRight);  // f0
    for (int i = 0; i < 30 && menu->IsWaitPending(); ++i) Run(1);
    ASSERT_FALSE(menu->IsWaitPending());
    ASSERT_EQ(Motion(menu, "control"), "in");
    const float inFrame = Frame(menu, "control");
    ASSERT_GT(inFrame, 0.0f);
    ASSERT_LT(inFrame, 12.0f);
    PressFrame(kButtonRight);  // to the keyboard tab
    EXPECT_EQ(menu->CurrentTab(), static_cast<uint32_t>(kTabKeyboard));
    EXPECT_EQ(Motion(menu, "control"), "out");
    EXPECT_NEAR(Frame(menu, "control"), 8.0f - 8.0f * inFrame / 12.0f + 1.0f, 1e-4);
    EXPECT_FALSE(Layer(menu, "control_list").IsVisible());
    EXPECT_EQ(Motion(menu, "gumo"), "in");
    EXPECT_FLOAT_EQ(Frame(menu, "gumo"), 1);

    // Back on the pad tab until the diagram is shown, then away: "out" from its start.
    Run(10);
    PressFrame(kButtonLeft);
    Run(20);
    ASSERT_EQ(Pad(menu)->FadeState(), 4u);
    PressFrame(kButtonLeft);
    EXPECT_EQ(Motion(menu, "control"), "out");
    EXPECT_FLOAT_EQ(Frame(menu, "control"), 1);
}

// The row's value picks the diagram's motion: right steps through the nine presets and wraps.
TEST_F(PadDiagramTest, EachPresetPlaysItsMotion) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabPadLayout);
    Run(20);
    Tap(kButtonDown);  // the rows
    const char* expected[] = {"normalB", "arcadeA", "arcadeB", "tableA", "tableB",
                              "expertA", "expertB", "katate", "normalA"};
    for (const char* motion : expected) {
        Tap(kButtonRight);
        EXPECT_EQ(Motion(menu, "control"), motion);
        EXPECT_EQ(Motion(menu, "control_list"), motion);
    }
}

// A stored preset outside 0-8 shows the first one.
TEST_F(PadDiagramTest, AStoredPresetOutOfRangeShowsNormalA) {
    OptionsMenu* menu = StartWithPreset(13);
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabPadLayout);
    Run(20);
    EXPECT_EQ(menu->Rows()[0].value, 9);
    EXPECT_EQ(Motion(menu, "control"), "normalA");
}

// The side art: "in" (16 frames) then "loop" on every other tab; gone on the pad tab; back with
// "in" when the pad tab is left; "out" when the menu is left.
TEST_F(PadDiagramTest, SideArtComesInLoopsAndGoes) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Layer(menu, "gumo").IsVisible());
    EXPECT_EQ(Motion(menu, "gumo"), "loop");
    GoToTab(menu, kTabPadLayout);
    Run(20);
    EXPECT_EQ(Motion(menu, "gumo"), "out");
    PressFrame(kButtonRight);  // f0: "in" at 1
    EXPECT_EQ(Motion(menu, "gumo"), "in");
    Run(14);  // f14: "in" at 15
    EXPECT_EQ(Motion(menu, "gumo"), "in");
    Run(1);  // f15: "in" ended at 16
    EXPECT_TRUE(Layer(menu, "gumo").IsAnimationEnded());
    Run(1);  // f16: "loop" at 1
    EXPECT_EQ(Motion(menu, "gumo"), "loop");
    EXPECT_FLOAT_EQ(Frame(menu, "gumo"), 1);
    // Leaving the menu from the tab bar: the panels go out, then the side art.
    PressFrame(kButtonB);
    EXPECT_EQ(Motion(menu, "gumo"), "out");
    EXPECT_EQ(Motion(menu, "setteing_panel"), "out");
    EXPECT_EQ(Motion(menu, "ok_panel"), "out");
    Run(4);
    EXPECT_EQ(Motion(menu, "gumo"), "out");
}

// Leaving the menu from the pad tab: the pad and its list go out, the finished side art stays out.
TEST_F(PadDiagramTest, LeavingTheMenuFromThePadTab) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabPadLayout);
    Run(20);
    PadLayoutTab* pad = Pad(menu);
    ASSERT_EQ(pad->FadeState(), 4u);
    PressFrame(kButtonB);
    EXPECT_TRUE(pad->Exiting());
    EXPECT_EQ(Motion(menu, "control"), "out");
    EXPECT_EQ(Motion(menu, "control_list"), "out");
    EXPECT_TRUE(Layer(menu, "control_list").IsVisible());
    EXPECT_EQ(Motion(menu, "gumo"), "out");
    EXPECT_TRUE(Layer(menu, "gumo").IsAnimationEnded());
    Run(3);
    EXPECT_EQ(pad->FadeState(), 4u);
    EXPECT_EQ(Motion(menu, "control"), "out");
    // "setteing_panel" ends its "out" (8 frames) and the menu is gone.
    Run(8);
    EXPECT_NE(MainMenuSeq::Get() != nullptr ? MainMenuSeq::Get()->GetCurrentScreen() : nullptr, menu);
}

// The value arrows sit on the cursor row's anchors in "setteing_panel" and hide where a row does
// not step by them.
TEST_F(PadDiagramTest, ValueArrowsFollowTheCursorRow) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    // Both arrows visible, on the anchors (or hidden: "").
    auto check = [&](const char* right, const char* left, const char* what) {
        for (int side = 0; side < 2; ++side) {
            const char* anchor = side == 0 ? right : left;
            TideWalkLayerHandle arrow = Layer(menu, side == 0 ? "setting_arrow_right" : "setting_arrow_left");
            EXPECT_EQ(arrow.IsVisible(), anchor[0] != 0) << what << " " << side;
            if (anchor[0] == 0) continue;
            float at[3] = {}, scale[3] = {}, want[3] = {}, wantScale[3] = {};
            arrow.GetCast(side == 0 ? "null_arrow_R" : "null_arrow_L").GetWorldPositionAndScale(at, scale);
            Layer(menu, "setteing_panel").GetCast(anchor).GetWorldPositionAndScale(want, wantScale);
            EXPECT_NEAR(at[0], want[0], 0.01f) << what << " " << anchor;
            EXPECT_NEAR(at[1], want[1], 0.01f) << what << " " << anchor;
        }
    };
    check("", "", "tab bar");
    Tap(kButtonDown);
    check("pos_arrow_right1", "pos_arrow_left1", "basic row 0");
    Tap(kButtonDown);
    Tap(kButtonDown);
    check("pos_arrow_right3", "pos_arrow_left3", "basic row 2");
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    check("", "", "basic OK");
    Tap(kButtonB);
    Tap(kButtonUp);  // back to the tab bar if still in the rows
    ASSERT_TRUE(menu->IsTabBarFocused());
    GoToTab(menu, kTabGraphics);
    Tap(kButtonDown);
    check("pos_arrow_right0", "pos_arrow_left0", "graphics row 0");
    Tap(kButtonDown);  // the full-screen size: locked outside full-screen mode
    if (!menu->Graphics()->ResolutionSteps()) check("", "", "locked size row");
    Tap(kButtonB);
    GoToTab(menu, kTabInputDevice);
    Tap(kButtonDown);
    check("", "", "slider");
}

// A step restarts the press on its arrow; the finished press (8 frames) loops in step with the
// other arrow.
TEST_F(PadDiagramTest, AValueArrowPressRejoinsTheLoop) {
    OptionsMenu* menu = StartWithPreset(0);
    ASSERT_NE(menu, nullptr);
    Tap(kButtonDown);
    Run(10);
    PressFrame(kButtonRight);  // P
    EXPECT_EQ(Motion(menu, "setting_arrow_right"), "press_r");
    EXPECT_FLOAT_EQ(Frame(menu, "setting_arrow_right"), 1);
    EXPECT_EQ(Motion(menu, "setting_arrow_left"), "loop");
    Run(7);  // P + 7: the press at its end
    EXPECT_EQ(Motion(menu, "setting_arrow_right"), "press_r");
    Run(1);  // P + 8: back in the loop, at the left arrow's frame
    EXPECT_EQ(Motion(menu, "setting_arrow_right"), "loop");
    EXPECT_FLOAT_EQ(Frame(menu, "setting_arrow_right"), Frame(menu, "setting_arrow_left"));
    PressFrame(kButtonLeft);
    EXPECT_EQ(Motion(menu, "setting_arrow_left"), "press_l");
    Run(8);
    EXPECT_EQ(Motion(menu, "setting_arrow_left"), "loop");
    EXPECT_FLOAT_EQ(Frame(menu, "setting_arrow_left"), Frame(menu, "setting_arrow_right"));
}

}  // namespace
}  // namespace gumo::menu::options

namespace gumo::menu::options {
namespace {

// The tabs' panels: copies of the row and label templates, placed on the anchors of
// "setteing_panel", showing the value pictures of the row model and the keys' pictures and names.
class OptionPanelsTest : public OptionsMenuTest {
protected:
    static int32_t CellOf(const TideWalkLayerHandle& layer, const char* cast) {
        TideWalkCastHandle c = layer ? layer.GetCast(cast) : TideWalkCastHandle();
        TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
        return image != nullptr ? image->GetCellIndex(0) : -1;
    }
    static void WorldOf(const TideWalkCastHandle& cast, float* at) {
        float scale[3] = {};
        at[0] = at[1] = at[2] = -1e9f;
        if (cast) cast.GetWorldPositionAndScale(at, scale);
    }
    static std::string Motion(const TideWalkLayerHandle& layer) {
        const char* name = layer ? layer.Get()->GetCurrentAnimationName() : nullptr;
        return name != nullptr ? name : "";
    }
    // The panel's root cast stands on the anchor of "setteing_panel".
    void ExpectOnAnchor(OptionsMenu* menu, const TideWalkLayerHandle& panel, const char* root, const std::string& anchor,
                        const std::string& what) {
        float at[3], want[3];
        WorldOf(panel ? panel.GetCast(root) : TideWalkCastHandle(), at);
        WorldOf(menu->GetScenePlayer()->GetLayer("setteing_panel").GetCast(anchor.c_str()), want);
        EXPECT_GT(want[0], -1e8f) << what << ": no anchor " << anchor;
        EXPECT_NEAR(at[0], want[0], 0.01f) << what << " on " << anchor;
        EXPECT_NEAR(at[1], want[1], 0.01f) << what << " on " << anchor;
    }
};

// Every row and label panel of a tab is a copy of its kind's template, shown while its tab is,
// and stands on the anchor its row names (hand-listed from the row templates).
TEST_F(OptionPanelsTest, RowsAndLabelsStandOnTheirAnchors) {
    struct Row {
        const char* root;
        const char* anchor;
    };
    struct Tab {
        uint32_t tab;
        std::vector<Row> rows;
        std::vector<int32_t> labelCells;
    };
    const Tab tabs[] = {
        {kTabBasic,
         {{"short_panel", "pos_short_panel0"}, {"short_panel", "pos_short_panel1"}, {"short_panel", "pos_short_panel2"},
          {"short_panel", "pos_short_panel3"}, {"short_panel", "pos_short_panel4"}},
         {0, 1, 2, 3, 16}},
        {kTabGraphics,
         {{"long_panel", "pos_long_panel0"}, {"long_panel", "pos_long_panel1"}, {"short_panel", "pos_short_panel2"},
          {"long_panel", "pos_long_panel3"}},
         {4, 5, 6, 7}},
        {kTabInputDevice,
         {{"long_panel", "pos_short_panel0"}, {"long_panel", "pos_short_panel1"}, {"long_panel", "pos_short_panel2"}},
         {8, 9, 10}},
        {kTabPadLayout, {{"long_panel", "pos_long_panel0"}}, {11}},
        {kTabAudio,
         {{"long_panel", "pos_long_panel0"}, {"long_panel", "pos_short_panel1"}, {"long_panel", "pos_long_panel2"},
          {"long_panel", "pos_long_panel3"}},
         {12, 13, 14, 15}},
    };
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    for (const Tab& t : tabs) {
        GoToTab(menu, t.tab);
        Run(12);  // the tab bar's "in" and the tab change have settled
        OptionTab* tab = menu->CurrentTabObject();
        ASSERT_EQ(tab->Panels().size(), t.rows.size());
        for (size_t r = 0; r < t.rows.size(); ++r) {
            EXPECT_TRUE(tab->Panels()[r].IsVisible()) << t.tab << " row " << r;
            ExpectOnAnchor(menu, tab->Panels()[r], t.rows[r].root, t.rows[r].anchor,
                           "tab " + std::to_string(t.tab) + " row " + std::to_string(r));
        }
        ASSERT_EQ(tab->Labels().size(), t.labelCells.size());
        for (size_t l = 0; l < t.labelCells.size(); ++l) {
            EXPECT_EQ(CellOf(tab->Labels()[l], "base_pink_panel_txt"), t.labelCells[l]) << t.tab << " label " << l;
            ExpectOnAnchor(menu, tab->Labels()[l], "null_base_pink_panel", "pos_base_pink_panel" + std::to_string(l),
                           "tab " + std::to_string(t.tab) + " label " + std::to_string(l));
        }
    }
    // The keyboard: the mode row and its label on anchors of their own, each action row's label
    // on its row's anchor and its three cells at that anchor plus their column's anchor in the key
    // label panel.
    GoToTab(menu, kTabKeyboard);
    Run(12);
    OptionTab* keys = menu->CurrentTabObject();
    ASSERT_EQ(keys->Panels().size(), 22u);
    ASSERT_EQ(keys->Labels().size(), 8u);
    ExpectOnAnchor(menu, keys->Panels()[0], "long_panel", "pos_long_panel0_keycustom", "mode row");
    ExpectOnAnchor(menu, keys->Labels()[0], "null_base_pink_panel", "pos_base_pink_panel0_keycustom", "mode label");
    EXPECT_EQ(CellOf(keys->Labels()[0], "base_pink_panel_txt"), 11);
    const TideWalkLayerHandle keyLabel = menu->GetScenePlayer()->GetLayer("base_pink_panel_keycustom");
    for (int r = 0; r < 7; ++r) {
        const std::string anchor = "pos_panel_keycustom" + std::to_string(r);
        ExpectOnAnchor(menu, keys->Labels()[1 + r], "null_base_pink_panel", anchor, "action label " + std::to_string(r));
        EXPECT_EQ(CellOf(keys->Labels()[1 + r], "base_pink_panel_txt"), r);
        float row[3];
        WorldOf(menu->GetScenePlayer()->GetLayer("setteing_panel").GetCast(anchor.c_str()), row);
        for (int c = 0; c < 3; ++c) {
            float local[3] = {}, scale[3] = {}, at[3];
            keyLabel.GetCast(("pos_very_short_panel" + std::to_string(c)).c_str()).GetPositionAndScale(local, scale);
            WorldOf(keys->Panels()[static_cast<size_t>(1 + 3 * r + c)].GetCast("short_panel"), at);
            EXPECT_NEAR(at[0], row[0] + local[0], 0.01f) << "cell " << 1 + 3 * r + c;
            EXPECT_NEAR(at[1], row[1] + local[1], 0.01f) << "cell " << 1 + 3 * r + c;
        }
    }
    // Leaving the tab hides its panels; the next tab's show.
    Tap(kButtonRight);
    for (const TideWalkLayerHandle& p : keys->Panels()) EXPECT_FALSE(p.IsVisible());
    for (const TideWalkLayerHandle& l : keys->Labels()) EXPECT_FALSE(l.IsVisible());
    for (const TideWalkLayerHandle& p : menu->CurrentTabObject()->Panels()) EXPECT_TRUE(p.IsVisible());
}

// The value pictures: off the cursor a row shows its value's cell, on the cursor the lit cell of
// its kind (two choices value + 2, named choices 9..17 value - 9, 21..23 value - 3, sliders value
// - 10), and the cursor's panel and label play "on", the others "off".
TEST_F(OptionPanelsTest, ValuePicturesAndGlowsFollowTheCursor) {
    MakeSave();
    // Vibration off (bit 9 clear), the pad layout "tableB" (preset 5), English voices.
    const uint32_t word = (0xEu << 9) | (5u << 13);
    std::memcpy(Gumo::GetGameSaveRecord() + 72, &word, 4);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    OptionTab* basic = menu->CurrentTabObject();
    // The tab bar has the focus: every row off the cursor.
    const int32_t offCells[5] = {1, 0, 0, 0, 5};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(CellOf(basic->Panels()[r], "short_panel_txt"), offCells[r]) << r;
    Tap(kButtonDown);
    Run(2);
    EXPECT_EQ(CellOf(basic->Panels()[0], "short_panel_txt"), 3);  // off (1) lit
    EXPECT_EQ(Motion(basic->Panels()[0]), "on");
    EXPECT_EQ(Motion(basic->Labels()[0]), "on");
    EXPECT_EQ(Motion(basic->Panels()[1]), "off");
    EXPECT_EQ(Motion(basic->Labels()[1]), "off");
    for (int i = 0; i < 4; ++i) Tap(kButtonDown);
    EXPECT_EQ(CellOf(basic->Panels()[4], "short_panel_txt"), 7);  // English (5) lit
    EXPECT_EQ(CellOf(basic->Panels()[0], "short_panel_txt"), 1);
    EXPECT_EQ(Motion(basic->Labels()[4]), "on");
    Tap(kButtonB);
    // The pad layout row: tableB is 14, lit 5.
    GoToTab(menu, kTabPadLayout);
    OptionTab* pad = menu->CurrentTabObject();
    Run(2);
    EXPECT_EQ(CellOf(pad->Panels()[0], "long_panel_txt"), 14);
    Tap(kButtonDown);
    EXPECT_EQ(CellOf(pad->Panels()[0], "long_panel_txt"), 5);
    Tap(kButtonB);
    // Graphics: the screen mode (full screen, 22) lit is 19; the adapter and resolution rows show
    // their names as texts, not pictures.
    GoToTab(menu, kTabGraphics);
    OptionTab* graphics = menu->CurrentTabObject();
    Tap(kButtonDown);
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    EXPECT_EQ(CellOf(graphics->Panels()[3], "long_panel_txt"), 19);
    EXPECT_TRUE(graphics->Panels()[0].GetCast("long_panel_txt").Get()->IsHidden());
    EXPECT_TRUE(graphics->Panels()[1].GetCast("long_panel_txt").Get()->IsHidden());
    Tap(kButtonB);
    // A mouse slider at 0.5: trunc(4.5) + 10 = 14, lit 4.
    GoToTab(menu, kTabInputDevice);
    OptionTab* mouse = menu->CurrentTabObject();
    Run(2);
    EXPECT_EQ(CellOf(mouse->Panels()[1], "long_panel_txt"), 14);
    Tap(kButtonDown);
    Tap(kButtonDown);
    EXPECT_EQ(CellOf(mouse->Panels()[1], "long_panel_txt"), 4);
}

// The keyboard's custom layout as the settings hold it by default: each cell shows its key's
// picture, a plain key cap (9) the key's name - the table's name where it gives one (the keypad,
// Space in Japanese; the English table leaves Space to the keyboard's own name), else the
// keyboard's own - and no name on an empty cell or a picture.
class KeyCellsTest : public OptionPanelsTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(KeyCellsTest, ShowPicturesAndNames) {
    struct Cell {
        uint32_t cell;
        int32_t picture;
        const char16_t* japanese;
        const char16_t* english;
    };
    // Rows: Pause (cells 1-3: Escape, F1, none), Right (right arrow, keypad 6, mouse right), Left
    // (left arrow, keypad 4, mouse left), rotate right (X, up arrow, right click), rotate left
    // (Z, left Ctrl, none), soft drop (down arrow, V, left button held), hard drop (Space, none,
    // left click).
    const Cell cells[] = {
        {1, 9, u"Esc", u"Escape"},    {2, 9, u"F1", u"F1"},                {3, 9, u"", u""},
        {4, 7, u"", u""},             {5, 9, u"テンキー6", u"Num 6"},       {6, 1, u"", u""},
        {7, 5, u"", u""},             {8, 9, u"テンキー4", u"Num 4"},       {9, 0, u"", u""},
        {10, 9, u"X", u"X"},          {11, 8, u"", u""},                   {12, 3, u"", u""},
        {13, 9, u"Z", u"Z"},          {14, 9, u"左Ctrl", u"Left Ctrl"},    {15, 9, u"", u""},
        {16, 6, u"", u""},            {17, 9, u"V", u"V"},                 {18, 10, u"", u""},
        {19, 9, u"スペース", u"Space"}, {20, 9, u"", u""},                   {21, 2, u"", u""},
    };
    const uint32_t language = GetParam();
    const uint32_t before = file::GetLanguage();
    file::SetLanguage(language);
    config::InputConfig input;
    config::GetInputConfig(&input);
    input.Mode = 3;
    config::SetInputConfig(input);
    OptionsMenu* menu = Start();
    ASSERT_NE(menu, nullptr);
    GoToTab(menu, kTabKeyboard);
    Run(2);
    KeyboardTab* keys = menu->Keyboard();
    ASSERT_EQ(keys->KeyMode(), kCustomLayout);
    for (const Cell& c : cells) {
        const std::u16string name = language == 0 ? c.japanese : c.english;
        EXPECT_EQ(CellOf(keys->Panels()[c.cell], "short_panel_txt"), c.picture) << "cell " << c.cell;
        EXPECT_EQ(keys->CellName(c.cell), name) << "cell " << c.cell;
        ASSERT_NE(keys->CellText(c.cell), nullptr);
        EXPECT_EQ(keys->CellText(c.cell)->ShownText(), name) << "cell " << c.cell;
    }
    // The names follow a change of the keys: keypad 8 into the empty Pause cell.
    Tap(kButtonA);
    Tap(kButtonDown);
    Tap(kButtonRight);
    Tap(kButtonRight);
    ASSERT_EQ(menu->GetCursor(), 3);
    TapReturn();
    TapKey(0x48);
    EXPECT_EQ(keys->CellText(3)->ShownText(), language == 0 ? u"テンキー8" : u"Num 8");
    EXPECT_EQ(CellOf(keys->Panels()[3], "short_panel_txt"), 9);
    // The texts go with the tab.
    Tap(kButtonB);
    Tap(kButtonRight);
    Tap(kButtonA);  // discard
    Run(12);
    ASSERT_TRUE(menu->IsTabBarFocused());
    Tap(kButtonRight);
    EXPECT_EQ(keys->CellText(3), nullptr);
    file::SetLanguage(before);
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyCellsTest, ::testing::Values(0u, 1u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::string(info.param == 0 ? "japanese" : "english");
                         });

}  // namespace
}  // namespace gumo::menu::options
