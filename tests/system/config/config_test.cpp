/*
 * Runs the settings code against a real config.ini in a temporary folder and checks the records it
 * returns, the file it leaves and the copies it keeps of damaged files. The records live in
 * process-wide memory: the first Get after ResetSettingsForTest loads the file, corrects it and
 * writes it where needed, and a Set changes both memory and file. So a test prepares the file and
 * the desktop size, resets, and only then calls a Get. Many tests reset and load again to prove
 * that values come from the file and not from memory.
 */
#include "src/system/config/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>
#include <fstream>
#include <sstream>

#include "src/system/core/log.h"
#include "src/system/save/save_io.h"

namespace gumo::config {
namespace {

// Gives each test its own empty folder and a known desktop. Settings, save folder and desktop size
// outlive a test object, so SetUp sets all of them again whatever the test before it left behind.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/gumo_config_XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        save::SetSaveFolder(dir_);
        // The desktop size is where the full-screen defaults come from, so it has to be known
        // before the first Get of a test.
        SetDesktopRect(0, 0, 1920, 1080);
        // Forgets records loaded by an earlier test; otherwise the first Get would answer from
        // memory and never look into the new folder.
        ResetSettingsForTest();
    }
    void TearDown() override {
        ResetSettingsForTest();
        std::filesystem::remove_all(dir_);
    }
    // Replaces the whole file. The temporary stream is destroyed at the end of the statement, so
    // the text is flushed and the file closed before the caller goes on to load it.
    void WriteConfig(const std::string& text) { std::ofstream(dir_ + "/config.ini") << text; }
    // Gives the file's text as it is now, or an empty string if it cannot be opened.
    std::string ReadConfig() {
        std::ifstream in(dir_ + "/config.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir_;
};

// There is no config.ini yet, so the first Get has to supply defaults and also create the file,
// which is read back at the end.
TEST_F(ConfigTest, DefaultsAndTheFileAfterFirstUse) {
    GraphicsConfig gc;
    GetGraphicsConfig(&gc);
    EXPECT_EQ(gc.Width, 960);
    EXPECT_EQ(gc.Height, 540);
    // The size SetUp gave as the desktop, unlike the window size above, which is a fixed default.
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
    // Compares all 24 bytes of the key table at once; the two checks after it pin single entries,
    // so a wrong default shows even if both sides changed together.
    EXPECT_EQ(std::memcmp(ic.Keys, keys, 24), 0);
    EXPECT_EQ(ic.Keys[kLeft][0], 0xCB);
    EXPECT_EQ(ic.Keys[kHardDrop][2], 251);
    EXPECT_EQ(ic.D[3], 3u);
    EXPECT_FLOAT_EQ(ic.Hold, 0.5f);
    const std::string file = ReadConfig();
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the XML declaration.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << file;
    EXPECT_LT(file.find("<GraphicsConfig"), file.find("<AudioConfig"));
    EXPECT_LT(file.find("<AudioConfig"), file.find("<InputConfig"));
    // Key codes are written in decimal, one attribute for each of the three slots of an action.
    EXPECT_NE(file.find("<Pause B0=\"1\" B1=\"59\" B2=\"0\"/>"), std::string::npos) << file;
    EXPECT_NE(file.find("BGMVolume=\"1\""), std::string::npos);
}

// Changes values in all three records, drops them from memory and loads them again, so whatever
// comes back has passed through the file.
TEST_F(ConfigTest, RoundTrip) {
    GraphicsConfig gc;
    GetGraphicsConfig(&gc);
    // A window may lie left of the desktop's origin, so a negative position has to survive.
    gc.X = -40;
    gc.Width = 1600;
    gc.Height = 900;
    gc.FullScreen = 0;
    // The two characters take two and three bytes in UTF-8, which tests the conversion from UTF-16
    // and back.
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

    // Without this reset the Gets below would return the records just set, and the file would go
    // untested.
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

// One file body and the check of the records loaded from it. The check is a plain function
// pointer, so its lambda cannot capture anything; FileContents puts the XML declaration in front
// of the body.
struct FileCase {
    const char* name;
    const char* xml;
    void (*check)(const GraphicsConfig&, const AudioConfig&, const InputConfig&);
};

const FileCase kCases[] = {
    {"partial graphics keeps all four defaults",
     "<GraphicsConfig X=\"5\" Y=\"6\" Width=\"700\"/>",
     [](const GraphicsConfig& g, const AudioConfig&, const InputConfig&) {
         // Position and window size count as one group: Height is missing, so the X, Y and Width
         // that are there are dropped too, instead of mixing 700 with a default height of 540.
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
         // The first slot of Pause is forced to 0x01 whatever the file says, here 57, so the
         // player cannot lose that key. The other slots are taken from the file.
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
         // Window values are clamped one by one to the nearest limit: X to -32768, Width 0 to 320,
         // Height 999999999 to 16384.
         EXPECT_EQ(g.X, -32768);
         EXPECT_EQ(g.Width, 320);
         EXPECT_EQ(g.Height, 16384);
         EXPECT_EQ(g.FullScreenWidth, 1920);  // -5 x 7 is no screen size: the desktop's size
         EXPECT_EQ(g.FullScreenHeight, 1080);
         EXPECT_EQ(a.BGMVolume, 1.0f);
         EXPECT_EQ(a.SFXVolume, 0.0f);
         // NaN has no nearest limit, since every ordered comparison with it is false, so the
         // volume expected is 1, not a clamped value.
         EXPECT_EQ(a.VOVolume, 1.0f);
         EXPECT_EQ(i.Mode, 3u);
         // Device entries run from 0 to 3, so 9 becomes 3 and -3 becomes 0. The mouse values are
         // held to 0 to 1 in the same way, and Hold at 0.75 passes unchanged.
         EXPECT_EQ(i.D[0], 3u);
         EXPECT_EQ(i.D[1], 0u);
         EXPECT_EQ(i.Sensitivity, 1.0f);
         EXPECT_EQ(i.Wheel, 0.0f);
         EXPECT_EQ(i.Hold, 0.75f);
     }},
    {"garbage attributes keep defaults", "<GraphicsConfig X=\"a\" Y=\"b\" Width=\"c\" Height=\"d\" VSync=\"x\"/>",
     [](const GraphicsConfig& g, const AudioConfig&, const InputConfig&) {
         // Text that is no number leaves the default in place instead of reading as 0, which would
         // have given a width of 320 after clamping.
         EXPECT_EQ(g.Width, 960);
         EXPECT_EQ(g.VSync, 1);
     }},
};

TEST_F(ConfigTest, FileContents) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case has to start unloaded, or it would be checked against the records of the case
        // before it.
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

// A file that does not parse contributes no values at all. Its exact bytes move to
// config.ini.broken and a full default file takes its place.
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
    // Restores the layout and the keys only; device entries and mouse values stay as the player
    // set them. ResetMouseConfig below is what brings Sensitivity back, to 0.5.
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

// Values a hand-edited or damaged file may hold: each is clamped or reset with a warning that
// names its element and attribute, the other values of the file stay, and the file as it was is
// kept beside the rewritten one.
TEST_F(ConfigTest, BadValuesAreCorrectedWithAWarningAndTheFileSurvives) {
    struct Case {
        const char* name;
        std::string xml;       // besides SFXVolume="0.25", which must survive every case
        const char* warning;   // the warning names this
        std::function<void(const GraphicsConfig&, const AudioConfig&, const InputConfig&)> check;
    };
    const Case cases[] = {
        {"key code beyond a byte", "<InputConfig><Left B0=\"300\"/></InputConfig>", "Left B0=\"300\"",
         [](auto&, auto&, const InputConfig& i) { EXPECT_EQ(i.Keys[kLeft][0], 0xCB); }},  // not 300 & 255 = 44 (Z)
        {"key code beyond a byte whose default is taken",
         "<InputConfig><Left B0=\"205\"/><Right B0=\"-1\"/></InputConfig>", "Right B0=\"-1\"",
         [](auto&, auto&, const InputConfig& i) {
             // 205 is 0xCD, a valid code, so Left takes it. Right's -1 is invalid and its default
             // is already in use by Left, so Right ends with 0 instead of sharing a key.
             EXPECT_EQ(i.Keys[kLeft][0], 0xCD);
             EXPECT_EQ(i.Keys[kRight][0], 0);
         }},
        {"window width beyond int", "<GraphicsConfig X=\"0\" Y=\"0\" Width=\"2147483648\" Height=\"600\"/>",
         "GraphicsConfig Width=\"2147483648\"",
         [](const GraphicsConfig& g, auto&, auto&) {
             // 2147483648 is 2^31, one more than a 32-bit int holds. It must clamp to the upper
             // limit; wrapped to a negative number it would have become 320. Height 600 is valid
             // and stays.
             EXPECT_EQ(g.Width, 16384);
             EXPECT_EQ(g.Height, 600);
         }},
        {"full screen of no screen size",
         "<GraphicsConfig FullScreenWidth=\"16385\" FullScreenHeight=\"100\"/>", "FullScreenWidth=\"16385\"",
         [](const GraphicsConfig& g, auto&, auto&) {
             // Width and height of the full screen are judged as a pair: if either is out of
             // range, both come from the desktop.
             EXPECT_EQ(g.FullScreenWidth, 1920);
             EXPECT_EQ(g.FullScreenHeight, 1080);
         }},
        {"volume beyond 1", "<AudioConfig BGMVolume=\"7.5\"/>", "BGMVolume=\"7.5\"",
         [](auto&, const AudioConfig& a, auto&) { EXPECT_EQ(a.BGMVolume, 1.0f); }},
        {"device name that is not UTF-8", "<AudioConfig><DeviceID>\xC0\x80" "dev</DeviceID></AudioConfig>", "DeviceID",
         [](auto&, const AudioConfig& a, auto&) { EXPECT_EQ(a.DeviceID, u"Default"); }},
        {"layout beyond the four", "<InputConfig Mode=\"9\"/>", "InputConfig Mode=\"9\"",
         [](auto&, auto&, const InputConfig& i) { EXPECT_EQ(i.Mode, 3u); }},
        {"controller entry that is no number", "<InputConfig><Devices D0=\"abc\" D1=\"2\"/></InputConfig>",
         "Devices D0=\"abc\"",
         [](auto&, auto&, const InputConfig& i) {
             EXPECT_EQ(i.D[0], 0u);
             EXPECT_EQ(i.D[1], 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case in an empty folder, so its damaged copy gets the plain name
        // config.ini.broken, without a number.
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.xml;
        // The surviving volume goes into the case's own AudioConfig element if it has one, so that
        // the file never holds two. The 12 is the length of "<AudioConfig", which puts the
        // attribute right after the element name.
        const size_t audio = xml.find("<AudioConfig");
        if (audio == std::string::npos) {
            xml += "<AudioConfig SFXVolume=\"0.25\"/>";
        } else {
            xml.insert(audio + 12, " SFXVolume=\"0.25\"");
        }
        WriteConfig(xml);
        // Loads the records (first use), with the warnings logged meanwhile.
        GraphicsConfig g;
        AudioConfig a;
        InputConfig i;
        std::vector<std::string> warnings;
        // Loads all three records from the file and leaves the warnings of this load alone in the
        // list.
        auto load = [&] {
            ResetSettingsForTest();
            warnings.clear();
            log::SetSink([&](log::Level level, const std::string& line) {
                if (level == log::Level::Warn) warnings.push_back(line);
            });
            GetGraphicsConfig(&g);
            GetAudioConfig(&a);
            GetInputConfig(&i);
            // The sink refers to a local list, so it is removed before that list can go out of
            // scope.
            log::SetSink(nullptr);
        };
        load();
        c.check(g, a, i);
        EXPECT_EQ(a.SFXVolume, 0.25f);
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.find(c.warning) != std::string::npos; }))
            << (warnings.empty() ? "no warning" : warnings.front());
        // The file as it was is kept; the rewritten one reads back with the same values, silently.
        std::ifstream kept(dir_ + "/config.ini.broken", std::ios::binary);
        std::stringstream ss;
        ss << kept.rdbuf();
        EXPECT_EQ(ss.str(), xml);
        // The second load reads the file the first one wrote. Equal values and no warnings show
        // that a corrected file is itself valid and is not corrected again at each start.
        load();
        c.check(g, a, i);
        EXPECT_EQ(a.SFXVolume, 0.25f);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

// What the display reports when the game starts is no test of the file: the desktop (and so the
// display's modes) may be reported smaller than the display the file was written on, or not yet.
// A file of valid values keeps them and stays as it is, byte for byte, with no copy kept as
// damaged; any screen size from 320 x 180 to 16384 x 16384 is one.
TEST_F(ConfigTest, AValidFileStaysWhateverTheDisplayReports) {
    // The game's own file, written on a 1920 x 1080 desktop: full screen 1920 x 1080, a 1280 x 720
    // window.
    GraphicsConfig g;
    GetGraphicsConfig(&g);
    g.Width = 1280;
    g.Height = 720;
    g.X = 200;
    g.Y = 100;
    SetGraphicsConfig(g);
    const std::string written = ReadConfig();
    // Makes sure the file really holds the full-screen size of the large desktop; otherwise the
    // loop below would prove nothing.
    ASSERT_NE(written.find("FullScreenWidth=\"1920\" FullScreenHeight=\"1080\""), std::string::npos) << written;
    struct Desktop {
        int32_t w, h;
    };
    // 640 x 480 is smaller than even the saved window, and 3840 x 2160 is larger than the saved
    // full screen. Neither may change a value.
    for (const Desktop d : {Desktop{1920, 1080}, Desktop{1024, 768}, Desktop{640, 480}, Desktop{3840, 2160}}) {
        SCOPED_TRACE(std::to_string(d.w) + " x " + std::to_string(d.h));
        SetDesktopRect(0, 0, d.w, d.h);
        ResetSettingsForTest();
        std::vector<std::string> warnings;
        log::SetSink([&](log::Level level, const std::string& line) {
            if (level == log::Level::Warn) warnings.push_back(line);
        });
        GetGraphicsConfig(&g);
        log::SetSink(nullptr);
        EXPECT_EQ(g.FullScreenWidth, 1920);
        EXPECT_EQ(g.FullScreenHeight, 1080);
        EXPECT_EQ(g.Width, 1280);
        EXPECT_EQ(g.Height, 720);
        EXPECT_EQ(g.X, 200);
        EXPECT_EQ(ReadConfig(), written);
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/config.ini.broken")) << "a valid file is no damage";
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    // Sizes of other displays are kept too; a size no display has gets the desktop's and the file
    // as it was is kept.
    SetDesktopRect(0, 0, 1024, 768);
    // Each tuple holds the size in the file, the size expected and whether a damaged copy is
    // expected. 319 is one below the smallest width and 16385 one above the largest height; in
    // both cases the valid other side is replaced as well.
    for (auto [w, h, want_w, want_h, damaged] :
         {std::tuple{1366, 768, 1366, 768, false}, std::tuple{7680, 4320, 7680, 4320, false},
          std::tuple{320, 180, 320, 180, false}, std::tuple{319, 180, 1024, 768, true},
          std::tuple{1920, 16385, 1024, 768, true}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Clears the copy an earlier tuple may have left, since its mere existence is checked at
        // the end.
        std::filesystem::remove(dir_ + "/config.ini.broken");
        ResetSettingsForTest();
        WriteConfig("<GraphicsConfig FullScreenWidth=\"" + std::to_string(w) + "\" FullScreenHeight=\"" +
                    std::to_string(h) + "\"/>");
        GetGraphicsConfig(&g);
        EXPECT_EQ(g.FullScreenWidth, want_w);
        EXPECT_EQ(g.FullScreenHeight, want_h);
        EXPECT_EQ(std::filesystem::exists(dir_ + "/config.ini.broken"), damaged);
    }
}

// Any UTF-8, four-byte sequences included, comes back exactly; so does the file.
TEST_F(ConfigTest, DeviceNamesOfAnyUtf8) {
    const std::string name = "Kopfh\xC3\xB6rer \xF0\x9F\x8E\xA7 \xE3\x81\x82";
    WriteConfig("<AudioConfig><DeviceID>" + name + "</DeviceID><Description>" + name + "</Description></AudioConfig>");
    AudioConfig a;
    GetAudioConfig(&a);
    // The four-byte character becomes a surrogate pair in UTF-16, the others one unit each.
    EXPECT_EQ(a.DeviceID, u"Kopfh\u00f6rer \U0001F3A7 \u3042");
    EXPECT_EQ(a.Description, a.DeviceID);
    // The name is written back as plain UTF-8, not as numeric character references.
    EXPECT_NE(ReadConfig().find("<DeviceID>" + name + "</DeviceID>"), std::string::npos) << ReadConfig();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/config.ini.broken")) << "nothing was wrong";
    // A name cut at 255 units never keeps half a pair.
    std::u16string longName(254, u'a');
    // The pair brings the name to 256 units. A cut at 255 would keep its first half alone, so the
    // whole pair goes and 254 units remain.
    longName += u"\U0001F3A7";
    a.DeviceID = longName;
    SetAudioConfig(a);
    // No reset comes before this, so the record in memory must already be the shortened one.
    GetAudioConfig(&a);
    EXPECT_EQ(a.DeviceID, std::u16string(254, u'a'));
}

// A huge file is not read at all: it is moved aside (no copy of its bytes) and the defaults take
// its place. So is something that is not a file.
TEST_F(ConfigTest, HugeOrUnreadableFilesAreMovedAsideUnread) {
    {
        std::ofstream(dir_ + "/config.ini") << "x";
        std::filesystem::resize_file(dir_ + "/config.ini", 512ull << 20);  // sparse
    }
    struct stat before{};
    ASSERT_EQ(stat((dir_ + "/config.ini").c_str(), &before), 0);
    GraphicsConfig g;
    GetGraphicsConfig(&g);
    EXPECT_EQ(g.Width, 960);
    struct stat kept{};
    ASSERT_EQ(stat((dir_ + "/config.ini.broken").c_str(), &kept), 0);
    // The same inode shows that the file was renamed; a copy would have a new one.
    EXPECT_EQ(kept.st_ino, before.st_ino);
    EXPECT_NE(ReadConfig().find("<InputConfig"), std::string::npos);

    ResetSettingsForTest();
    std::filesystem::remove(dir_ + "/config.ini");
    std::filesystem::create_directory(dir_ + "/config.ini");
    GetGraphicsConfig(&g);
    // The plain name is taken by the huge file from above, so the folder found in place of
    // config.ini moves to number 2.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/config.ini.broken2"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/config.ini"));
    // A folder among the copies keeps its number: the next copy takes the one after it.
    ResetSettingsForTest();
    WriteConfig("<GraphicsConfig");
    GetGraphicsConfig(&g);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/config.ini.broken3"));
}

// Copies of broken files do not pile up: the numbering goes on and only the newest few stay.
TEST_F(ConfigTest, CopiesAreBoundedWhateverIsThere) {
    std::ofstream(dir_ + "/config.ini.broken") << "old 1";
    // Fills the numbers up to 999; the copy without a number counts as the first.
    for (int n = 2; n <= 999; ++n) std::ofstream(dir_ + "/config.ini.broken" + std::to_string(n)) << "old " << n;
    WriteConfig("<GraphicsConfig");
    GraphicsConfig g;
    GetGraphicsConfig(&g);
    // The new copy takes number 1000 and four remain in all, so 1 to 996 are deleted. The order is
    // by number: sorted as text, broken1000 would come before broken997.
    const std::vector<std::string> want{"config.ini.broken997", "config.ini.broken998", "config.ini.broken999",
                                        "config.ini.broken1000"};
    EXPECT_EQ(save::ListDamagedCopies("config.ini"), want);
    std::ifstream kept(dir_ + "/config.ini.broken1000");
    std::stringstream ss;
    ss << kept.rdbuf();
    EXPECT_EQ(ss.str(), "<GraphicsConfig");
}

// When nothing can be kept, the file stays as it is and no setting is written this session.
TEST_F(ConfigTest, AFileThatCannotBeKeptIsNeverReplaced) {
    WriteConfig("<GraphicsConfig");
    // A folder with the name of the temporary file stops the copy from being written, so the
    // damaged original is the only one there is.
    std::filesystem::create_directory(dir_ + "/config.ini.broken.tmp");  // the copy cannot be made
    AudioConfig a;
    GetAudioConfig(&a);
    a.BGMVolume = 0.5f;
    SetAudioConfig(a);
    // Neither the load nor the Set may overwrite the file, although the Set asked for a new
    // volume.
    EXPECT_EQ(ReadConfig(), "<GraphicsConfig");
    GetAudioConfig(&a);
    EXPECT_EQ(a.BGMVolume, 0.5f) << "the session keeps its settings in memory";
}

}  // namespace
}  // namespace gumo::config
