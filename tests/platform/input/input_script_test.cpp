// The input script: its lines, its refusals, and the keys a scripted backend reports by frame.
#include "src/platform/common/log.h"
#include "src/platform/input/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gumo::input {
namespace {

TEST(InputScriptTest, KeyNamesAndCodes) {
    const struct {
        const char* name;
        uint8_t code;
    } cases[] = {
        {"Return", 0x1C}, {"return", 0x1C}, {"Escape", 0x01}, {"Left", 0xCB}, {"Right", 0xCD},
        {"Up", 0xC8},     {"Down", 0xD0},   {"Space", 0x39},  {"A", 0x1E},    {"Keypad 4", 0x4B},
        {"0x1C", 0x1C},   {"28", 0x1C},     {"0xff", 0xFF},   {"0", 0},       {"256", 0},
        {"0x100", 0},     {"Nothing", 0},   {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
}

TEST(InputScriptTest, ParsesLinesInFrameOrder) {
    std::vector<ScriptedKeyEvent> events;
    std::string error;
    const char* text =
        "# comment\n"
        "\n"
        "  40 Return down\r\n"
        "10\tKeypad 4   down\n"
        "41 Return UP\n"
        "10 Keypad 4 up\n"
        "4294967295 0x39 down";
    ASSERT_TRUE(ParseInputScript(text, &events, &error)) << error;
    ASSERT_EQ(events.size(), 5u);
    const ScriptedKeyEvent expected[] = {
        {10, 0x4B, true}, {10, 0x4B, false}, {40, 0x1C, true}, {41, 0x1C, false}, {4294967295u, 0x39, true}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].code, expected[i].code) << i;
        EXPECT_EQ(events[i].down, expected[i].down) << i;
    }
}

TEST(InputScriptTest, RefusesBadScriptsWithTheLineNumber) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1 Return down\n2 Return\n", "line 2"},
        {"x Return down\n", "line 1: the frame"},
        {"-1 Return down\n", "line 1: the frame"},
        {"4294967296 Return down\n", "line 1: the frame"},
        {"1 Return pressed\n", "down\" or \"up"},
        {"1\n", "line 1"},
        {"1 Hyperkey down\n", "unknown key"},
        {std::string(kInputScriptMaxBytes + 1, '#'), "1 MiB"},
        {"1 Return down\nwait\n", "line 2: expected \"wait <text>\""},
        {"wait " + std::string(kInputScriptMaxWaitText + 1, 'x') + "\n", "longer than 200"},
        {"wait scene 5\n", "may not wait"},  // the reader without waits
    };
    for (const auto& c : cases) {
        std::vector<ScriptedKeyEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, &events, &error)) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(events.empty());
    }
    std::string many;
    for (size_t i = 0; i <= kInputScriptMaxEvents; ++i) many += "1 A down\n";
    std::vector<ScriptedKeyEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(many, &events, &error));
    EXPECT_NE(error.find("100000"), std::string::npos);
}

TEST(InputScriptTest, WaitLinesSplitTheScriptIntoParts) {
    std::vector<ScriptedKeyEvent> events;
    std::vector<std::string> waits;
    std::string error;
    const char* text =
        "5 Return down\n"
        "  wait   scene 5 (main menu)  \r\n"
        "3 Down down\n"
        "1 Down up\n"
        "WAIT online: lobby\n"
        "0 Return down\n";
    ASSERT_TRUE(ParseInputScript(text, &events, &waits, &error)) << error;
    EXPECT_EQ(waits, (std::vector<std::string>{"scene 5 (main menu)", "online: lobby"}));
    ASSERT_EQ(events.size(), 4u);
    const uint16_t parts[] = {0, 1, 1, 2};
    const uint32_t frames[] = {5, 1, 3, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].part, parts[i]) << i;
        EXPECT_EQ(events[i].frame, frames[i]) << i;
    }
    std::string many;
    for (size_t i = 0; i <= kInputScriptMaxWaits; ++i) many += "wait x\n";
    EXPECT_FALSE(ParseInputScript(many, &events, &waits, &error));
    EXPECT_NE(error.find("1000 waits"), std::string::npos) << error;
}

// A part starts on the frame after the log line that it waits on, and only a line written after
// the part before it started counts; the log watcher goes with the backend.
TEST(InputScriptTest, BackendPlaysAPartFromTheFrameItsWaitWasSeen) {
    std::vector<ScriptedKeyEvent> events = {{1, 0x1C, true, 0}, {2, 0x1C, false, 0}, {0, 0x01, true, 1},
                                            {1, 0x01, false, 1}, {2, 0x39, true, 2}};
    std::vector<std::string> lines;
    {
        ScriptedInputBackend backend(std::make_unique<FakeInputBackend>(), events, {"menu open", "lobby found"});
        log::Info("lobby found before its part");  // not watched yet: part 1 waits on "menu open"
        backend.Begin();
        uint8_t keys[256];
        std::string seen;
        for (int frame = 0; frame < 12; ++frame) {
            if (frame == 4) log::Info("the menu open at last");
            if (frame == 7) log::Info("lobby found");
            backend.ReadKeyboard(keys);
            seen += (keys[0x1C] & 0x80) ? 'R' : (keys[0x01] & 0x80) ? 'E' : (keys[0x39] & 0x80) ? 'S' : '.';
        }
        // Return on frame 1 (released on 2), Escape on frame 4 (its part's frame 0, released on 5),
        // Space from frame 9 (7 + 2).
        EXPECT_EQ(seen, ".R..E....SSS");
        EXPECT_TRUE(backend.Finished());
    }
    // The watcher went with the backend: logging now reaches nothing that is gone.
    log::Info("menu open");
}

// Two parts that wait on the same text wait for two of the program's lines: the script's own
// line that the first wait was seen (it quotes the text) does not start the second part.
TEST(InputScriptTest, AWaitIsNotSeenInTheScriptsOwnLines) {
    std::vector<ScriptedKeyEvent> events = {{0, 0x1C, true, 1}, {1, 0x1C, false, 1}, {0, 0x01, true, 2},
                                            {1, 0x01, false, 2}};
    ScriptedInputBackend backend(std::make_unique<FakeInputBackend>(), events, {"end menu open", "end menu open"});
    backend.Begin();
    uint8_t keys[256];
    std::string seen;
    for (int frame = 0; frame < 12; ++frame) {
        if (frame == 2 || frame == 8) log::Info("match: end menu open (kind 39)");
        backend.ReadKeyboard(keys);
        seen += (keys[0x1C] & 0x80) ? 'R' : (keys[0x01] & 0x80) ? 'E' : '.';
    }
    // Return on the frame after the first line, Escape on the frame after the second.
    EXPECT_EQ(seen, "..R.....E...");
    EXPECT_TRUE(backend.Finished());
}

TEST(InputScriptTest, BackendHoldsScriptedKeysFromTheirFrames) {
    auto fake = std::make_unique<FakeInputBackend>();
    FakeInputBackend* real = fake.get();
    real->keys[0x39] = 0x80;  // Space held on the real keyboard
    std::vector<ScriptedKeyEvent> events = {{2, 0x1C, true}, {3, 0x1C, false}, {3, 0x39, false}, {5, 0x01, true}};
    ScriptedInputBackend backend(std::move(fake), events);
    uint8_t keys[256];
    // Before Begin the frame count does not run.
    backend.ReadKeyboard(keys);
    EXPECT_EQ(backend.NextFrame(), 0u);
    backend.Begin();
    std::vector<std::string> seen;
    for (int frame = 0; frame < 7; ++frame) {
        backend.ReadKeyboard(keys);
        std::string s;
        if (keys[0x1C] & 0x80) s += "Return ";
        if (keys[0x39] & 0x80) s += "Space ";
        if (keys[0x01] & 0x80) s += "Escape ";
        seen.push_back(s);
    }
    // The scripted release of Space leaves the real key held.
    EXPECT_EQ(seen, (std::vector<std::string>{"Space ", "Space ", "Return Space ", "Space ", "Space ",
                                              "Space Escape ", "Space Escape "}));
    EXPECT_TRUE(backend.Finished());
    // A failing keyboard reads as nothing held, plus the script.
    real->keyboardOk = false;
    backend.ReadKeyboard(keys);
    EXPECT_EQ(keys[0x39], 0);
    EXPECT_EQ(keys[0x01], 0x80);
}

}  // namespace
}  // namespace gumo::input
