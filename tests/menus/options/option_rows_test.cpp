// The options tabs' row model: stepping with wrap, hold and both buttons, sliders, key tables
// (assign with de-duplication, completeness, capture filter) and the revert countdown. Expected
// values are worked out by hand from the rules in option_rows.h.
#include "menus/options/option_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace gumo::menu::options {
namespace {

// One frame of the right/left buttons.
struct Press {
    bool rightHeld, leftHeld, rightPulse, leftPulse;
};
constexpr Press kRightPress{true, false, true, false};
constexpr Press kRightHold{true, false, false, false};   // held between repeat pulses
constexpr Press kLeftPress{false, true, false, true};
constexpr Press kBoth{true, true, true, true};
constexpr Press kNone{false, false, false, false};

struct StepCase {
    const char* name;
    OptionRow row;
    std::vector<Press> frames;
    std::vector<int32_t> values;  // the value after each frame
};

OptionRow Row(uint32_t kind, int32_t min, int32_t max, int32_t value) {
    OptionRow r;
    r.kind = kind;
    r.min = min;
    r.max = max;
    r.value = value;
    return r;
}

TEST(OptionRows, SteppingWrapsOnAFreshPressAndStopsWhileHeld) {
    const std::vector<StepCase> cases = {
        // A toggle at 1 held right: the press wraps to 0, the next pulse gives 1, then it stays.
        {"toggle held right", Row(kRowShortToggle, 0, 1, 1),
         {kRightPress, kRightPress, kRightPress, kRightPress}, {0, 1, 1, 1}},
        // Released between presses: every press wraps again.
        {"toggle tapped", Row(kRowShortToggle, 0, 1, 1), {kRightPress, kNone, kRightPress, kNone, kRightPress},
         {0, 0, 1, 1, 0}},
        // Both buttons held step nothing, and do not re-allow wrapping.
        {"both held", Row(kRowLongText, 9, 17, 12), {kBoth, kBoth}, {12, 12}},
        // Left from the minimum wraps to the maximum on a fresh press.
        {"preset left wraps", Row(kRowLongText, 9, 17, 9), {kLeftPress}, {17}},
        // The voice row (4..5) held left from 5: 4, then stays at 4 until released, then wraps.
        {"voice held left", Row(kRowShortToggle, 4, 5, 5), {kLeftPress, kLeftPress, kLeftPress, kNone, kLeftPress},
         {4, 4, 4, 4, 5}},
        // Held between pulses: nothing; the pulses step.
        {"preset held", Row(kRowLongText, 9, 17, 16), {kRightPress, kRightHold, kRightPress, kRightPress},
         {17, 17, 17, 17}},
        // Sliders never wrap, not even on a fresh press.
        {"slider right at the end", Row(kRowSlider, 10, 19, 19), {kRightPress, kNone, kRightPress}, {19, 19, 19}},
        {"slider left", Row(kRowSlider, 10, 19, 11), {kLeftPress, kLeftPress, kLeftPress}, {10, 10, 10}},
        // A range of one value: steps land on the same value.
        {"single value", Row(kRowLongText, 0, 0, 0), {kRightPress, kNone, kLeftPress}, {0, 0, 0}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        OptionRow row = c.row;
        StepState state;
        ASSERT_EQ(c.frames.size(), c.values.size());
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const Press& p = c.frames[f];
            const int dir = StepDirection(p.rightHeld, p.leftHeld, p.rightPulse, p.leftPulse, state);
            StepRow(row, dir, state);
            EXPECT_EQ(row.value, c.values[f]) << "frame " << f;
        }
    }
}

TEST(OptionRows, TemplatesOfEveryTab) {
    struct Expect {
        uint32_t tab;
        uint32_t rows;
        uint32_t kind0;
        int32_t min0, max0, value0;
    };
    const Expect expects[] = {
        {kTabBasic, 5, kRowShortToggle, 0, 1, 0},  {kTabGraphics, 4, kRowLongText, 21, 23, 21},
        {kTabInputDevice, 3, kRowSlider, 10, 19, 15}, {kTabPadLayout, 1, kRowLongText, 9, 17, 9},
        {kTabKeyboard, 22, kRowLongText, 28, 31, 28}, {kTabAudio, 4, kRowLongText, 0, 0, 0},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.tab);
        const std::vector<OptionRow> rows = TemplateRows(e.tab);
        ASSERT_EQ(rows.size(), e.rows);
        EXPECT_EQ(rows[0].kind, e.kind0);
        EXPECT_EQ(rows[0].min, e.min0);
        EXPECT_EQ(rows[0].max, e.max0);
        EXPECT_EQ(rows[0].value, e.value0);
    }
    EXPECT_EQ(TemplateRows(kTabBasic)[4].value, 5);  // English voices by default
    EXPECT_EQ(TemplateRows(kTabKeyboard)[21].kind, kRowKeyCell);
    EXPECT_TRUE(TemplateRows(kTabGraphics)[1].textual);
    EXPECT_FALSE(TemplateRows(kTabGraphics)[3].textual);
}

TEST(OptionRows, SliderPositionsAndClicks) {
    EXPECT_EQ(SliderFromValue(0.0f), 10);
    EXPECT_EQ(SliderFromValue(1.0f), 19);
    EXPECT_EQ(SliderFromValue(0.5f), 14);  // trunc(4.5) + 10
    EXPECT_EQ(SliderFromValue(5.0f / 9.0f), 15);
    EXPECT_EQ(SliderFromValue(-3.0f), 10);
    EXPECT_FLOAT_EQ(ValueFromSlider(19), 1.0f);
    EXPECT_FLOAT_EQ(ValueFromSlider(13), 3.0f / 9.0f);
    // The track starts at 0.225 and is 0.214 wide: left of it 0, right of 0.439 1.
    EXPECT_FLOAT_EQ(ValueFromTrackClick(0.2f, 0.225f, 0.214f), 0.0f);
    EXPECT_FLOAT_EQ(ValueFromTrackClick(0.45f, 0.225f, 0.214f), 1.0f);
    EXPECT_FLOAT_EQ(ValueFromTrackClick(0.225f + 0.214f * 0.5f, 0.225f, 0.214f), 4.0f / 9.0f);
}

TEST(OptionRows, AssigningAKeyEmptiesItsOtherCells) {
    KeyTables keys;
    KeyTable& custom = keys.Layout(kCustomLayout);
    custom[0] = {0xCB, 0x1E, 0};  // Left: cursor left, A
    custom[1] = {0xCD, 0x20, 0};  // Right: cursor right, D
    custom[4] = {0x2D, 0, 0};     // RotateRight: X
    // D goes to Left's third cell: Right loses it.
    keys.AssignKey(kCustomLayout, 0, 2, 0x20);
    EXPECT_EQ(custom[0][2], 0x20);
    EXPECT_EQ(custom[1][1], 0);
    EXPECT_EQ(custom[1][0], 0xCD);
    // The same code into its own cell keeps it.
    keys.AssignKey(kCustomLayout, 0, 2, 0x20);
    EXPECT_EQ(custom[0][2], 0x20);
    // No key (Escape during a capture) empties only that cell.
    keys.AssignKey(kCustomLayout, 4, 1, 0);
    EXPECT_EQ(custom[4][0], 0x2D);
    // Out of range does nothing; the fixed layouts are untouched.
    keys.AssignKey(kCustomLayout, 8, 0, 0x10);
    keys.AssignKey(kCustomLayout, 0, 3, 0x10);
    EXPECT_EQ(keys.Layout(0)[0][0], 0);
    // A layout number outside 0-3 reads as layout 0.
    EXPECT_EQ(&keys.Layout(7), &keys.Layout(0));
}

TEST(OptionRows, BindingsCompleteNeedLeftRightAndARotation) {
    struct Case {
        const char* name;
        uint8_t left, right, rotRight, rotLeft;
        bool complete;
    };
    const Case cases[] = {
        {"all", 1 + 0xCA, 0xCD, 0x2D, 0x2C, true},  {"one rotation right", 0xCB, 0xCD, 0x2D, 0, true},
        {"one rotation left", 0xCB, 0xCD, 0, 0x2C, true}, {"no rotation", 0xCB, 0xCD, 0, 0, false},
        {"no left", 0, 0xCD, 0x2D, 0x2C, false},     {"no right", 0xCB, 0, 0x2D, 0x2C, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTables keys;
        KeyTable& t = keys.Layout(kCustomLayout);
        t[0][1] = c.left;
        t[1][2] = c.right;
        t[4][0] = c.rotRight;
        t[5][1] = c.rotLeft;
        EXPECT_EQ(keys.BindingsComplete(kCustomLayout), c.complete);
    }
}

TEST(OptionRows, CapturedKeysAreFiltered) {
    struct Case {
        uint8_t code;
        bool accepted;
        uint8_t assigned;
    };
    const Case cases[] = {
        {1, true, 0},       {2, true, 2},       {13, true, 13},   {14, false, 0},  {15, false, 0},  // Backspace, Tab
        {28, true, 28},     {41, false, 0},     {56, false, 0},   {57, true, 57},  {59, false, 0},  // F1
        {71, true, 71},     {83, true, 83},     {84, false, 0},   {200, true, 200}, {201, false, 0},
        {203, true, 203},   {239, false, 0},    {242, true, 242}, {255, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        uint8_t assigned = 99;
        EXPECT_EQ(AcceptCapturedKey(c.code, &assigned), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(assigned, c.assigned);
        }
    }
}

TEST(OptionRows, KeyPictures) {
    EXPECT_EQ(KeyPicture(254), 0u);
    EXPECT_EQ(KeyPicture(200), 8u);
    EXPECT_EQ(KeyPicture(245), 18u);
    EXPECT_EQ(KeyPicture(0), 9u);
    EXPECT_EQ(KeyPicture(0x1E), 9u);
    EXPECT_EQ(KeyPictureOrder(254), 0);   // move left, the first name
    EXPECT_EQ(KeyPictureOrder(247), 12);  // wheel up
    EXPECT_EQ(KeyPictureOrder(245), 17);  // X2 button, the last
    EXPECT_EQ(KeyPictureOrder(0x1E), -1);
}

TEST(OptionRows, RevertCountdownDropsOncePerSecondAndRunsOut) {
    RevertCountdown c;
    EXPECT_FALSE(c.Tick());  // not started
    c.Start();
    EXPECT_EQ(c.Count(), 20);
    std::vector<uint16_t> seen;
    int frames = 0;
    bool ranOut = false;
    while (!ranOut && frames < 2000) {
        ++frames;
        ranOut = c.Tick();
        if (frames % 60 == 0) seen.push_back(c.Count());
    }
    EXPECT_TRUE(ranOut);
    EXPECT_EQ(frames, 20 * 60);
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), 19);
    EXPECT_EQ(seen[18], 1);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_FALSE(c.Running());
    EXPECT_FALSE(c.Tick());
}

// The picture cell of a value: lit pictures on the cursor row, the value's own cell elsewhere.
TEST(OptionRows, ValueCellPicksTheLitPictureOnTheCursorRow) {
    struct Case {
        uint32_t kind;
        int32_t value;
        bool cursor;
        int32_t cell;
    };
    const Case cases[] = {
        {kRowShortToggle, 0, true, 2},  {kRowShortToggle, 1, true, 3},  {kRowShortToggle, 4, true, 6},
        {kRowShortToggle, 5, true, 7},  {kRowShortToggle, 3, true, 0},  {kRowShortToggle, 5, false, 5},
        {kRowLongText, 9, true, 0},     {kRowLongText, 17, true, 8},    {kRowLongText, 18, true, 8},
        {kRowLongText, 19, true, 9},    {kRowLongText, 21, true, 18},   {kRowLongText, 23, true, 20},
        {kRowLongText, 28, true, 24},   {kRowLongText, 31, true, 27},   {kRowLongText, 20, true, 0},
        {kRowLongText, 0, true, 0},     {kRowLongText, 22, false, 22},  {kRowSlider, 10, true, 0},
        {kRowSlider, 19, true, 9},      {kRowSlider, 20, true, 0},      {kRowSlider, 15, false, 15},
        {kRowKeyCell, 7, true, 7},      {kRowKeyCell, 9, false, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueCell(c.kind, c.value, c.cursor), c.cell) << c.kind << " " << c.value << " " << c.cursor;
}

// The lit label follows the cursor row; on the keyboard tab the action row of the cursor cell.
TEST(OptionRows, HighlightedLabelFollowsTheCursorRow) {
    struct Case {
        uint32_t tab;
        int32_t cursor;
        int32_t label;
    };
    const Case cases[] = {
        {kTabBasic, -1, -1},   {kTabBasic, 0, 0},     {kTabBasic, 4, 4},     {kTabBasic, 5, -1},
        {kTabGraphics, 3, 3},  {kTabGraphics, 4, -1}, {kTabInputDevice, 2, 2}, {kTabInputDevice, 3, -1},
        {kTabPadLayout, 0, 0}, {kTabPadLayout, 1, -1}, {kTabAudio, 3, 3},    {kTabAudio, 4, -1},
        {kTabKeyboard, -1, -1}, {kTabKeyboard, 0, 0}, {kTabKeyboard, 1, 1},  {kTabKeyboard, 3, 1},
        {kTabKeyboard, 4, 2},  {kTabKeyboard, 19, 7}, {kTabKeyboard, 21, 7}, {kTabKeyboard, 22, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HighlightedLabel(c.tab, c.cursor), c.label) << c.tab << " " << c.cursor;
}

}  // namespace
}  // namespace gumo::menu::options
