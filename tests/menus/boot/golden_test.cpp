// Frames of the boot road drawn headless on the software rasteriser and compared with PNG goldens
// (a quarter of the 1920x1080 frame): the logo, the title, the yes/no system dialog over the
// title (its veil dims what lies under it), the save icon over the loading screen, and a frame of
// the attract demo's match. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before
// committing it.
#include <gtest/gtest.h>

#include "src/graphic/graphic_funcs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "menus/boot/overlays.h"
#include "menus/boot/system_dialog.h"
#include "menus/frame/background.h"
#include "menus/frame/notice.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/system/core/random.h"
#include "src/system/core/subthread.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_io.h"
#include "tests/graphic/frame_capture.h"
#include "tests/graphic/png_image.h"
#include "tests/menus/boot/boot_fixture.h"

namespace gumo::boot::testing {
namespace {

using test::MatchesGolden;

class BootGolden : public BootFixture {
protected:
    void SetUp() override {
        SetMainWindowHandle(nullptr);
        ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
        SetFramePacer([] { return 1; });
        CreateGraphic();
        VramSystemInit(256);
        TideWalk::InitTideWalk();
        BootFixture::SetUp();
        Gumo::SetMatchAudio(nullptr);
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        Gumo::P2P::RegisterMatchScenes();
        // The match's stage pictures, as the host gives them.
        Gumo::P2P::SetStageBackgroundFactory([](TaskBase* owner, int id, bool wide) {
            struct Holder final : Gumo::P2P::StageBackground {
                std::unique_ptr<menu::BackgroundHolder> holder;
            };
            auto stage = std::make_unique<Holder>();
            stage->holder = menu::CreateBackground(owner, static_cast<uint32_t>(id), wide);
            return std::unique_ptr<Gumo::P2P::StageBackground>(std::move(stage));
        });
    }
    void TearDown() override {
        BootFixture::TearDown();
        RegisterSceneFactory(kSceneBattle2P, nullptr);
        Gumo::P2P::SetStageBackgroundFactory(nullptr);
        VramSystemShutdown();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
    }
    // A frame with its draw, as the frame loop ends it.
    void DrawnFrame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        Graphic* g = GetGraphic();
        g->BeginFrame();
        g->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
        ++frame;
    }
};

TEST_F(BootGolden, Logo) {
    SetScreenBrightness(0, -16.0f);
    auto* logo = StartScene<clLogo>(kSceneLogo);
    while (logo->GetState() != clLogo::kStateHold) Frame();
    Frames(60);
    DrawnFrame();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), "boot_logo"));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The save question over the title, from the error table of the language (English and Japanese).
class BootDialogGolden : public BootGolden, public ::testing::WithParamInterface<std::pair<uint32_t, const char*>> {
protected:
    void SetUp() override {
        BootGolden::SetUp();  // English, as every boot test
        before_ = file::GetLanguage();
        file::SetLanguage(GetParam().first);
    }
    void TearDown() override {
        BootGolden::TearDown();
        file::SetLanguage(before_);
    }
    uint32_t before_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Languages, BootDialogGolden,
                         ::testing::Values(std::make_pair(1u, "boot_yes_no_dialog"),
                                           std::make_pair(0u, "boot_yes_no_dialog_ja")));

// The title in English and Japanese: its items' painted labels and captions are the language's.
class BootTitleGolden : public BootDialogGolden {};

INSTANTIATE_TEST_SUITE_P(Languages, BootTitleGolden,
                         ::testing::Values(std::make_pair(1u, "boot_title"), std::make_pair(0u, "boot_title_ja")));

TEST_P(BootTitleGolden, Title) {
    SetScreenBrightness(0, -16.0f);
    StartScene<TitleTask>(kSceneTitle);
    Frames(89);  // fade in, the intro of the items, into the loop of "mainmenu"
    DrawnFrame();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), GetParam().second));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_P(BootDialogGolden, YesNoDialogOverTheTitle) {
    SetScreenBrightness(0, -16.0f);
    auto* title = StartScene<TitleTask>(kSceneTitle);
    Frames(89);
    auto* dialog = new SystemDialog(title, 1, "vosk/text/error/errorJapanese.narc", "vosk/text/error/errorJapanese.mtx");
    dialog->SetInput(&input);
    dialog->Setup(0, 1, 2);  // the save question: "try to read it again?"
    dialog->Open();
    for (int i = 0; i < 60 && dialog->GetState() != SystemDialog::kStateChoice; ++i) Frame();
    ASSERT_EQ(dialog->GetState(), SystemDialog::kStateChoice);
    Frames(20);  // into the window's "loop"
    DrawnFrame();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), GetParam().second));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The dialog with nothing drawn under it, as the start-up save questions show it: the display's
// backdrop becomes orange (RGB555 255: red 31, green 7, blue 0), seen darkened through the
// window's veil.
TEST_F(BootGolden, DialogAloneOverItsBackdrop) {
    auto* owner = new TaskBase(0, nullptr);
    auto* dialog = new SystemDialog(owner, 1, "vosk/text/error/errorJapanese.narc", "vosk/text/error/errorJapanese.mtx");
    float r = 0, g = 0, b = 0;
    GetGraphic()->GetDisplay(0)->GetClearColor(&r, &g, &b);
    // The display keeps 8 bits a channel.
    EXPECT_NEAR(r, 1.0f, 1.0f / 255);
    EXPECT_NEAR(g, 7.0f / 31.0f, 1.0f / 255);
    EXPECT_NEAR(b, 0.0f, 1.0f / 255);
    dialog->SetInput(&input);
    dialog->Setup(0, 1, 2);
    dialog->Open();
    for (int i = 0; i < 60 && dialog->GetState() != SystemDialog::kStateChoice; ++i) Frame();
    ASSERT_EQ(dialog->GetState(), SystemDialog::kStateChoice);
    Frames(20);
    DrawnFrame();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), "boot_dialog_alone"));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// While the loading screen is up the draw lists are not drawn: the frame draws the loading screen
// and the save icon over it.
// The save icon's label is painted per language: once in English (golden "boot_save_icon_loading")
// and once in Japanese ("boot_save_icon_loading_ja").
class BootSaveIconGolden : public BootDialogGolden {};

INSTANTIATE_TEST_SUITE_P(Languages, BootSaveIconGolden,
                         ::testing::Values(std::make_pair(1u, "boot_save_icon_loading"),
                                           std::make_pair(0u, "boot_save_icon_loading_ja")));

TEST_P(BootSaveIconGolden, SaveIconOverTheLoadingScreen) {
    char folder[] = "/tmp/gumo_boot_icon_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    save::SetSaveFolder(folder);
    const uint8_t byte = 0;
    ASSERT_TRUE(save::SaveFileCreate("probe.bin", &byte, 1));
    ASSERT_TRUE(CreateNowloadingScreen());
    uint8_t hold = 0;
    AcquireNowloading(&hold, 2);
    CreateSaveIcon();
    ASSERT_TRUE(save::SaveFileWriteCopyAt("probe.bin", 0, &byte, 1));
    for (int i = 0; i < 20; ++i) {
        UpdateNowloading();
        Frame();
    }
    ASSERT_TRUE(SaveIconBase::IsShown());
    Graphic* g = GetGraphic();
    g->BeginFrame();
    g->SelectScreen(0, true);
    DrawNowloading();
    ClearDrawLayerLists();
    const test::Image plain = test::CaptureFrame(1);
    g->BeginFrame();
    g->SelectScreen(0, true);
    DrawNowloading();
    DrawOverlaysOnLoadingScreen();
    ClearDrawLayerLists();
    const test::Image shown = test::CaptureFrame(1);
    // What the icon and its label change lies in the top-left corner, at the texture's size: the
    // icon from (0, 0) turning about (64, 64), the 384 x 127 label from (64, 0).
    ASSERT_EQ(plain.rgba.size(), shown.rgba.size());
    int left = plain.width, top = plain.height, right = -1, bottom = -1;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * plain.width + x) * 4;
            if (std::equal(plain.rgba.begin() + at, plain.rgba.begin() + at + 4, shown.rgba.begin() + at)) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "the save icon drew nothing";
    EXPECT_LE(left, 10) << "the icon stands at the left edge";
    EXPECT_LE(top, 10) << "the icon stands at the top edge";
    EXPECT_GE(bottom, 100) << "the icon is drawn at full size (128 rows)";
    EXPECT_LT(bottom, 128);
    EXPECT_GE(right, 300) << "the label is drawn at full size";
    EXPECT_LT(right, 64 + 384);
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), GetParam().second));
    EXPECT_TRUE(problems.empty()) << problems.front();
    ReleaseSaveIcon();
    ReleaseNowloading(&hold);
    DeleteNowloadingScreen();
    std::filesystem::remove_all(folder);
}

// A blocking load with a notice up and the save icon showing: the frame the sub thread draws
// (through the displays the overlays registered) shows the loading screen, the notice sliding in
// at the top right and the save icon, in that order.
TEST_F(BootGolden, NoticeAndSaveIconOverTheLoadingScreen) {
    char folder[] = "/tmp/gumo_boot_notice_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    save::SetSaveFolder(folder);
    const uint8_t byte = 0;
    ASSERT_TRUE(save::SaveFileCreate("probe.bin", &byte, 1));
    ASSERT_TRUE(CreateNowloadingScreen());
    uint8_t hold = 0;
    AcquireNowloading(&hold, 2);
    CreateSaveIcon();
    CreateTrickDisp();
    ASSERT_TRUE(menu::ShowNotice(7));  // "Strongest computer: on"
    ASSERT_TRUE(save::SaveFileWriteCopyAt("probe.bin", 0, &byte, 1));
    for (int i = 0; i < 20; ++i) {
        UpdateNowloading();
        Frame();
    }
    ASSERT_TRUE(SaveIconBase::IsShown());
    ASSERT_EQ(GetTrickDisp()->GetState(), TrickDisp::kStateShowing);
    Graphic* g = GetGraphic();
    g->BeginFrame();
    g->SelectScreen(0, true);
    ClearDrawLayerLists();  // the frame of a blocking load draws no lists
    DrawSubThreadDisplays();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), "boot_notice_save_icon_loading"));
    EXPECT_TRUE(problems.empty()) << problems.front();
    ReleaseTrickDisp();
    ReleaseSaveIcon();
    ReleaseNowloading(&hold);
    DeleteNowloadingScreen();
    std::filesystem::remove_all(folder);
}

// The notice in each language, from its own table: the unlock notice of the pre-game screen.
TEST_F(BootGolden, NoticeInEnglishAndJapanese) {
    struct Case {
        uint32_t language;
        const char* golden;
    };
    for (const Case& c : {Case{1, "boot_notice_en"}, Case{0, "boot_notice_ja"}}) {
        file::SetLanguage(c.language);
        CreateTrickDisp();
        ASSERT_TRUE(menu::ShowNotice(5));
        for (int i = 0; i < 40 && GetTrickDisp()->GetState() != TrickDisp::kStateShowing; ++i) Frame();
        ASSERT_EQ(GetTrickDisp()->GetState(), TrickDisp::kStateShowing);
        SetClearColor555(0, 0);  // on black, whatever an earlier screen chose
        DrawnFrame();
        EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), c.golden)) << c.golden;
        ReleaseTrickDisp();
        Frame();
    }
    file::SetLanguage(1);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootGolden, AttractDemoMatch) {
    SysRandSetState(20240611);
    StartScene<DemoPlay>(kSceneDemoPlay);
    ASSERT_TRUE(RunUntilScene(kSceneBattle2P, 10));
    Frames(599);
    DrawnFrame();
    EXPECT_TRUE(MatchesGolden(test::CaptureFrame(4), "boot_demo_match", 6, 0.01));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace gumo::boot::testing
