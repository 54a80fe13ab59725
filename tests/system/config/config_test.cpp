#include "src/system/config/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/system/save/save_io.h"

namespace gumo::config {
namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_config_XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        save::SetSaveFolder(dir_);
        SetDesktopRect(0, 0, 1920, 1080);
        ResetSettingsForTest();
    }
    void TearDown() override {
        ResetSettingsForTest();
        std::filesystem::remove_all(dir_);
    }
    void WriteConfig(const std::string& text) { std::ofstream(dir_ + "/config.ini") << text; }
    std::string ReadConfig() {
        std::ifstream in(dir_ + "/config.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir_;
};

TEST_F(ConfigTest, DefaultsAndTheFileAfterFirstUse) {
    GraphicsConfig gc;
    GetGraphicsConfig(&gc);
    EXPECT_EQ(gc.Width, 960);
    EXPECT_EQ(gc.Height, 540);
    EXPECT_EQ(gc.FullScreenWidth, 1920);
    EXPECT_EQ(gc.FullScreenHeight, 1080);
    EXPECT_EQ(gc.Description, u"Default");
    EXPECT_EQ(gc.FullScreen, 1);
    EXPECT_EQ(gc.Borderless, 0);
    EXPECT_EQ(gc.VSync, 1);
    AudioConfig ac;
    GetAudioConfig(&ac);
    EXPECT_EQ(ac.DeviceID, u"Default");
    EXPECT_FLOAT_EQ(ac.BGMVolume, 1.0f);
    EXPECT_EQ(ac.JPAudio, 0);
    InputConfig ic;
    GetInputConfig(&ic);
    uint8_t keys[24];
    GetDefaultKeyBindings(keys);
    EXPECT_EQ(std::memcmp(ic.Keys, keys, 24), 0);
    EXPECT_EQ(ic.Keys[kLeft][0], 0xCB);
    EXPECT_EQ(ic.Keys[kHardDrop][2], 251);
    EXPECT_EQ(ic.D[3], 3u);
    EXPECT_FLOAT_EQ(ic.Hold, 0.5f);
    const std::string file = ReadConfig();
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << file;
    EXPECT_LT(file.find("<GraphicsConfig"), file.find("<AudioConfig"));
    EXPECT_LT(file.find("<AudioConfig"), file.find("<InputConfig"));
    EXPECT_NE(file.find("<Pause B0=\"1\" B1=\"59\" B2=\"0\"/>"), std::string::npos) << file;
    EXPECT_NE(file.find("BGMVolume=\"1\""), std::string::npos);
}

TEST_F(ConfigTest, RoundTrip) {
    GraphicsConfig gc;
    GetGraphicsConfig(&gc);
    gc.X = -40;
    gc.Width = 1600;
    gc.Height = 900;
    gc.FullScreen = 0;
    gc.Description = u"Adapter \u00e9\u3042";
    SetGraphicsConfig(gc);
    AudioConfig ac;
    GetAudioConfig(&ac);
    ac.BGMVolume = 0.123456789f;
    ac.JPAudio = 1;
    ac.DeviceID = u"dev-1";
    SetAudioConfig(ac);
    InputConfig ic;
    GetInputConfig(&ic);
    ic.Mode = 2;
    ic.Keys[kHold][1] = 0x99;
    ic.D[0] = 3;
    ic.Wheel = 0.25f;
    SetInputConfig(ic);

    ResetSettingsForTest();
    GraphicsConfig g2;
    AudioConfig a2;
    InputConfig i2;
    GetGraphicsConfig(&g2);
    GetAudioConfig(&a2);
    GetInputConfig(&i2);
    EXPECT_EQ(g2.X, -40);
    EXPECT_EQ(g2.Width, 1600);
    EXPECT_EQ(g2.FullScreen, 0);
    EXPECT_EQ(g2.Description, gc.Description);
    EXPECT_EQ(a2.BGMVolume, ac.BGMVolume);  // "%.8g" keeps a float exactly
    EXPECT_EQ(a2.JPAudio, 1);
    EXPECT_EQ(a2.DeviceID, u"dev-1");
    EXPECT_EQ(i2.Mode, 2u);
    EXPECT_EQ(i2.Keys[kHold][1], 0x99);
    EXPECT_EQ(i2.D[0], 3u);
    EXPECT_EQ(i2.Wheel, 0.25f);
}

struct FileCase {
    const char* name;
    const char* xml;
    void (*check)(const GraphicsConfig&, const AudioConfig&, const InputConfig&);
};

const FileCase kCases[] = {
    {"partial graphics keeps all four defaults",
     "<GraphicsConfig X=\"5\" Y=\"6\" Width=\"700\"/>",
     [](const GraphicsConfig& g, const AudioConfig&, const InputConfig&) {
         EXPECT_EQ(g.X, 0);
         EXPECT_EQ(g.Y, 0);
         EXPECT_EQ(g.Width, 960);
         EXPECT_EQ(g.Height, 540);
     }},
    {"JPAudio -1 is off", "<AudioConfig JPAudio=\"-1\"/>",
     [](const GraphicsConfig&, const AudioConfig& a, const InputConfig&) { EXPECT_EQ(a.JPAudio, 0); }},
    {"JPAudio 2 is on", "<AudioConfig JPAudio=\"2\"/>",
     [](const GraphicsConfig&, const AudioConfig& a, const InputConfig&) { EXPECT_EQ(a.JPAudio, 1); }},
    {"Pause always has escape", "<InputConfig><Pause B0=\"57\" B1=\"2\" B2=\"3\"/></InputConfig>",
     [](const GraphicsConfig&, const AudioConfig&, const InputConfig& i) {
         EXPECT_EQ(i.Keys[kPause][0], 0x01);
         EXPECT_EQ(i.Keys[kPause][1], 2);
     }},
    {"no InputConfig keeps the default keys", "<GraphicsConfig/>",
     [](const GraphicsConfig&, const AudioConfig&, const InputConfig& i) {
         EXPECT_EQ(i.Keys[kRotateRight][0], 0x2D);
         EXPECT_EQ(i.Mode, 0u);
     }},
    {"out-of-range values are clamped",
     "<GraphicsConfig X=\"-99999999\" Y=\"0\" Width=\"0\" Height=\"999999999\" FullScreenWidth=\"-5\" "
     "FullScreenHeight=\"7\"/><AudioConfig BGMVolume=\"7.5\" SFXVolume=\"-1\" VOVolume=\"nan\"/>"
     "<InputConfig Mode=\"12345\"><Devices D0=\"9\" D1=\"-3\" D2=\"1\" D3=\"2\"/>"
     "<Mouse Sensitivity=\"100\" Wheel=\"-100\" Hold=\"0.75\"/></InputConfig>",
     [](const GraphicsConfig& g, const AudioConfig& a, const InputConfig& i) {
         EXPECT_EQ(g.X, -32768);
         EXPECT_EQ(g.Width, 320);
         EXPECT_EQ(g.Height, 16384);
         EXPECT_EQ(g.FullScreenWidth, 320);
         EXPECT_EQ(g.FullScreenHeight, 180);
         EXPECT_EQ(a.BGMVolume, 1.0f);
         EXPECT_EQ(a.SFXVolume, 0.0f);
         EXPECT_EQ(a.VOVolume, 1.0f);
         EXPECT_EQ(i.Mode, 3u);
         EXPECT_EQ(i.D[0], 3u);
         EXPECT_EQ(i.D[1], 0u);
         EXPECT_EQ(i.Sensitivity, 1.0f);
         EXPECT_EQ(i.Wheel, 0.0f);
         EXPECT_EQ(i.Hold, 0.75f);
     }},
    {"garbage attributes keep defaults", "<GraphicsConfig X=\"a\" Y=\"b\" Width=\"c\" Height=\"d\" VSync=\"x\"/>",
     [](const GraphicsConfig& g, const AudioConfig&, const InputConfig&) {
         EXPECT_EQ(g.Width, 960);
         EXPECT_EQ(g.VSync, 1);
     }},
};

TEST_F(ConfigTest, FileContents) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ResetSettingsForTest();
        WriteConfig(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + c.xml);
        GraphicsConfig g;
        AudioConfig a;
        InputConfig i;
        GetGraphicsConfig(&g);
        GetAudioConfig(&a);
        GetInputConfig(&i);
        c.check(g, a, i);
        // The file is rewritten complete.
        EXPECT_NE(ReadConfig().find("<InputConfig"), std::string::npos);
    }
}

TEST_F(ConfigTest, UnreadableFileIsKeptAndReplaced) {
    WriteConfig("<GraphicsConfig X=\"1\"");  // not well-formed
    GraphicsConfig g;
    GetGraphicsConfig(&g);
    EXPECT_EQ(g.Width, 960);
    std::ifstream kept(dir_ + "/config.ini.broken");
    std::stringstream ss;
    ss << kept.rdbuf();
    EXPECT_EQ(ss.str(), "<GraphicsConfig X=\"1\"");
    EXPECT_NE(ReadConfig().find("<GraphicsConfig"), std::string::npos);
}

TEST_F(ConfigTest, ResetsKeepWhatTheyShould) {
    InputConfig ic;
    GetInputConfig(&ic);
    ic.Mode = 1;
    ic.Keys[kLeft][0] = 0x10;
    ic.D[0] = 2;
    ic.Sensitivity = 0.9f;
    SetInputConfig(ic);
    ResetInputConfig();
    GetInputConfig(&ic);
    EXPECT_EQ(ic.Mode, 0u);
    EXPECT_EQ(ic.Keys[kLeft][0], 0xCB);
    EXPECT_EQ(ic.D[0], 2u);
    EXPECT_EQ(ic.Sensitivity, 0.9f);
    ResetMouseConfig();
    GetInputConfig(&ic);
    EXPECT_EQ(ic.Sensitivity, 0.5f);
}

}  // namespace
}  // namespace gumo::config
