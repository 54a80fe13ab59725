/*
 * Checks how the settings file's records are converted to and from the host's own structs, and how
 * the settings live in a real config.ini. The first two tests are plain conversions in memory. The
 * last two write to a temporary save folder and drop the loaded settings between steps, so that
 * the next read has to come from the file or from the defaults. The save folder, loaded settings,
 * desktop rectangle, default rules and output list outlive a test, so these tests put back what
 * they change.
 */
#include "host/settings_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "src/graphic/window_mapping.h"
#include "src/system/save/save_io.h"

namespace gumo::host {
namespace {

// GraphicsToConfig writes the host's values over a base record. The output's name is set only in
// that base, so it must come through untouched.
TEST(SettingsBinding, GraphicsRoundTripKeepsTheOutputDescription) {
    struct Case {
        int x, y, w, h, fw, fh;
        bool full, borderless, vsync;
    };
    // The second case flips all three flags, so a flag stuck at one value fails one of the cases;
    // its x of -300 must keep its sign.
    const Case cases[] = {{0, 0, 1280, 720, 1920, 1080, true, false, true},
                          {-300, 40, 640, 360, 2560, 1440, false, true, false}};
    for (const Case& c : cases) {
        config::GraphicsConfig base;
        base.Description = u"Adapter DISPLAY2";
        GraphicsConfig host;
        host.x = c.x;
        host.y = c.y;
        host.width = c.w;
        host.height = c.h;
        host.fullScreenWidth = c.fw;
        host.fullScreenHeight = c.fh;
        host.fullScreen = c.full;
        host.borderless = c.borderless;
        host.vsync = c.vsync;
        const config::GraphicsConfig stored = GraphicsToConfig(host, base);
        EXPECT_EQ(stored.Description, u"Adapter DISPLAY2");
        EXPECT_EQ(stored.FullScreen, c.full ? 1 : 0);
        const GraphicsConfig back = GraphicsFromConfig(stored);
        EXPECT_EQ(back.x, c.x);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(back.height, c.h);
        EXPECT_EQ(back.fullScreenWidth, c.fw);
        EXPECT_EQ(back.fullScreenHeight, c.fh);
        EXPECT_EQ(back.fullScreen, c.full);
        EXPECT_EQ(back.borderless, c.borderless);
        EXPECT_EQ(back.vsync, c.vsync);
    }
}

// The file and the input code name their key slots with separate constants, so a hold key written
// under one must be found under the other. 253 also needs an unsigned or wider type: a signed byte
// would give -3.
TEST(SettingsBinding, InputAndAudioReadTheFileRecords) {
    config::InputConfig in;
    in.Mode = 3;
    in.Keys[config::kHold][2] = 253;
    in.Keys[config::kRotateLeft][0] = 0x2C;
    in.D[0] = 2;
    in.Sensitivity = 0.25f;
    const Input::InputSettings s = InputSettingsFromConfig(in);
    EXPECT_EQ(s.mode, 3u);
    EXPECT_EQ(s.keys[Input::kActHold][2], 253);
    EXPECT_EQ(s.keys[Input::kActRotateLeft][0], 0x2C);
    EXPECT_EQ(s.devices[0], 2u);
    EXPECT_FLOAT_EQ(s.sensitivity, 0.25f);

    config::AudioConfig a;
    a.DeviceID = u"dev-7";
    a.VOVolume = 0.5f;
    a.JPAudio = 1;
    const AudioSettings as = AudioSettingsFromConfig(a);
    EXPECT_EQ(as.deviceId, u"dev-7");
    EXPECT_FLOAT_EQ(as.voVolume, 0.5f);
    EXPECT_TRUE(as.jpAudio);
}

// A change the frame loop stores (Alt+Enter) reaches config.ini and comes back after a reload.
TEST(SettingsBinding, FrameLoopSettingsLiveInTheSettingsFile) {
    const std::string dir = ::testing::TempDir() + "settings_binding_test/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    save::SetSaveFolder(dir);
    config::ResetSettingsForTest();
    ConfigSettings settings;
    GraphicsConfig c = settings.GetGraphicsConfig();
    // Toggled from whatever was loaded, so the test does not depend on the default.
    c.fullScreen = !c.fullScreen;
    settings.SetGraphicsConfig(c);
    // Without this the read below could be answered from memory and prove nothing about the file.
    config::ResetSettingsForTest();
    EXPECT_EQ(settings.GetGraphicsConfig().fullScreen, c.fullScreen);
    EXPECT_TRUE(std::filesystem::exists(dir + "config.ini"));
    config::ResetSettingsForTest();
    save::SetSaveFolder("");
    std::filesystem::remove_all(dir);
}

// The settings' graphics defaults with the display's rules the host hands in: the window is half
// the desktop's width fitted to a standard 16:9 size; a reset also names the configured output
// (the first when none matches) and takes its display mode nearest to the desktop's size.
TEST(SettingsBinding, GraphicsDefaultsFitAStandardSizeAndAResetSnapsToADisplayMode) {
    const std::string dir = ::testing::TempDir() + "graphics_defaults_test/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    save::SetSaveFolder(dir);
    BindGraphicsDefaultRules();
    struct Case {
        int32_t deskW, deskH, width, height;
    } cases[] = {{1366, 768, 800, 450},   {1440, 900, 800, 450},    {1280, 1024, 800, 450},
                 {1920, 1080, 960, 540},  {2560, 1440, 1280, 720},  {3840, 2160, 1920, 1080}};
    config::GraphicsConfig g;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deskW) + " x " + std::to_string(c.deskH));
        config::SetDesktopRect(0, 0, c.deskW, c.deskH);
        config::ResetSettingsForTest();
        // A stored file would supply its own values in place of the defaults for this desktop.
        std::filesystem::remove(dir + "config.ini");
        config::GetGraphicsConfig(&g);
        EXPECT_EQ(g.Width, c.width);
        EXPECT_EQ(g.Height, c.height);
        EXPECT_EQ(g.FullScreenWidth, c.deskW);
    }

    // No mode has the desktop's 1440 x 900. The widths are off by 160, 74 and 480, so 1366 x 768
    // is the nearest.
    const OutputEntry a{"gpu", "A", "gpu A", {0, 0, 1440, 900},
                        {{1280, 720, 60, 1, 0}, {1366, 768, 60, 1, 0}, {1920, 1080, 60, 1, 0}}};
    SetOutputListForTesting({a});
    config::SetDesktopRect(0, 0, 1440, 900);
    config::ResetSettingsForTest();
    config::GetGraphicsConfig(&g);
    // Every value set here differs from what the reset must produce, so a field it skipped would
    // show.
    g.Description = u"an output unplugged since";
    g.FullScreen = 0;
    g.Width = 1000;
    g.Height = 700;
    g.FullScreenWidth = 640;
    g.FullScreenHeight = 480;
    config::SetGraphicsConfig(g);
    config::ResetGraphicsConfig();
    config::ResetSettingsForTest();  // read back from the file
    config::GetGraphicsConfig(&g);
    EXPECT_EQ(g.Description, u"gpu A");
    EXPECT_EQ(g.FullScreenWidth, 1366);
    EXPECT_EQ(g.FullScreenHeight, 768);
    EXPECT_EQ(g.Width, 800);
    EXPECT_EQ(g.Height, 450);
    EXPECT_EQ(g.FullScreen, 1);

    // Takes the rules and the made-up output away again before the settings are dropped, so later
    // tests do not build defaults from them.
    config::SetGraphicsDefaultRules({});
    RebuildOutputList();
    config::SetDesktopRect(0, 0, 1920, 1080);
    config::ResetSettingsForTest();
    save::SetSaveFolder("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gumo::host
