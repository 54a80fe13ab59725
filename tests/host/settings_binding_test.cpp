#include "host/settings_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/system/save/save_io.h"

namespace gumo::host {
namespace {

TEST(SettingsBinding, GraphicsRoundTripKeepsTheOutputDescription) {
    struct Case {
        int x, y, w, h, fw, fh;
        bool full, borderless, vsync;
    };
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
    c.fullScreen = !c.fullScreen;
    settings.SetGraphicsConfig(c);
    config::ResetSettingsForTest();
    EXPECT_EQ(settings.GetGraphicsConfig().fullScreen, c.fullScreen);
    EXPECT_TRUE(std::filesystem::exists(dir + "config.ini"));
    config::ResetSettingsForTest();
    save::SetSaveFolder("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gumo::host
