// The input script: its lines, its refusals, and the keys a scripted backend reports by frame.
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
