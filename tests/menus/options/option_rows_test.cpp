// The options tabs' row model: stepping with wrap, hold and both buttons, sliders, key tables
// (assign with de-duplication, completeness, capture filter) and the revert countdown. Expected
// values are worked out by hand from the rules in option_rows.h.
#include "menus/options/option_rows.h"
#include "menus/options/option_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// The pad diagram's motion of each row value; values outside 9..17 show "normalA".
TEST(OptionRows, PadPresetMotionOfEachValue) {
    const std::pair<int32_t, const char*> cases[] = {
        {9, "normalA"}, {10, "normalB"}, {11, "arcadeA"}, {12, "arcadeB"}, {13, "tableA"}, {14, "tableB"},
        {15, "expertA"}, {16, "expertB"}, {17, "katate"}, {8, "normalA"},  {18, "normalA"}, {0, "normalA"},
        {-9, "normalA"},
    };
    for (const auto& [value, motion] : cases) EXPECT_STREQ(PadPresetMotion(value), motion) << value;
}

// "out" starts where it mirrors the progress of "in": in 12 frames, out 8.
TEST(OptionRows, MirroredOutFrame) {
    struct Case {
        float inFrame, inEnd, outEnd, start;
    };
    const Case cases[] = {{0, 12, 8, 8},  {3, 12, 8, 6},  {6, 12, 8, 4},  {12, 12, 8, 0},
                          {9, 12, 8, 2},  {5, 10, 10, 5}, {20, 12, 8, 0}, {4, 0, 8, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MirroredOutFrame(c.inFrame, c.inEnd, c.outEnd), c.start) << c.inFrame << " of " << c.inEnd;
}

// The side art: "in" ended -> "loop", "out" ended -> "in", nothing else.
TEST(OptionRows, SideArtNextMotion) {
    struct Case {
        const char* current;
        bool ended;
        const char* next;
    };
    const Case cases[] = {{"in", true, "loop"},   {"in", false, nullptr}, {"out", true, "in"},
                          {"out", false, nullptr}, {"loop", true, nullptr}, {nullptr, true, nullptr}};
    for (const Case& c : cases) {
        const char* next = SideArtNextMotion(c.current, c.ended);
        if (c.next == nullptr) EXPECT_EQ(next, nullptr) << (c.current ? c.current : "none");
        else EXPECT_STREQ(next, c.next) << c.current;
    }
}

// The value arrows' anchors: named-choice rows on the "0" anchors, other rows on row + 1.
TEST(OptionRows, ValueArrowAnchorOfEachRowKind) {
    struct Case {
        uint32_t kind, row;
        bool right;
        const char* anchor;
    };
    const Case cases[] = {
        {kRowLongText, 0, true, "pos_arrow_right0"},      {kRowLongText, 1, true, "pos_arrow_right0_1"},
        {kRowLongText, 4, false, "pos_arrow_left0_4"},    {kRowShortToggle, 0, true, "pos_arrow_right1"},
        {kRowShortToggle, 4, false, "pos_arrow_left5"},   {kRowShortToggle, 2, true, "pos_arrow_right3"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueArrowAnchor(c.kind, c.row, c.right), c.anchor) << c.kind << " " << c.row;
}


// Which keys carry a name over their key cap, and which message of the table names them.
TEST(OptionRows, KeyNamesFromTheTableOrTheKeyboard) {
    // No name: no key, the cursor keys and the mouse inputs (their pictures say it).
    for (int code : {0, 200, 203, 205, 208, 242, 246, 251, 254, 255}) EXPECT_FALSE(KeyHasName(static_cast<uint8_t>(code))) << code;
    for (int code : {1, 2, 42, 57, 181, 199, 201, 204, 207, 209, 241}) EXPECT_TRUE(KeyHasName(static_cast<uint8_t>(code))) << code;
    // The 18 keys the table names: Shift, Ctrl, Space, the keypad and "@".
    const std::pair<int, uint32_t> named[] = {
        {42, 86}, {54, 87}, {157, 88}, {57, 89}, {156, 90}, {83, 91},  {82, 92},  {79, 93},  {80, 94},
        {81, 95}, {75, 96}, {76, 97},  {77, 98}, {71, 99},  {72, 100}, {73, 101}, {181, 102}, {145, 103},
    };
    for (const auto& [code, message] : named) {
        uint32_t m = 0;
        EXPECT_TRUE(KeyNameMessage(static_cast<uint8_t>(code), &m)) << code;
        EXPECT_EQ(m, message) << code;
    }
    // Their neighbours are left to the keyboard.
    for (int code : {29, 41, 43, 53, 55, 56, 58, 70, 74, 78, 84, 144, 146, 155, 158, 180, 182}) {
        uint32_t m = 7;
        EXPECT_FALSE(KeyNameMessage(static_cast<uint8_t>(code), &m)) << code;
        EXPECT_EQ(m, 7u) << code;
    }
}

// A key-name message is used up to its end code, at most 256 characters; one that starts with
// "no_text[" is no name.
TEST(OptionRows, KeyNameMessageRules) {
    EXPECT_EQ(KeyNameFromMessage(u"L Shift\uF8FFafter"), u"L Shift");
    EXPECT_EQ(KeyNameFromMessage(u"テンキー7"), u"テンキー7");
    EXPECT_EQ(KeyNameFromMessage(u"no_text[Space]"), u"");
    EXPECT_EQ(KeyNameFromMessage(u"no_text["), u"");
    EXPECT_EQ(KeyNameFromMessage(u"no_text"), u"no_text");
    EXPECT_EQ(KeyNameFromMessage(u"xno_text[Space]"), u"xno_text[Space]");
    EXPECT_EQ(KeyNameFromMessage(u"\uF8FF"), u"");
    EXPECT_EQ(KeyNameFromMessage(nullptr), u"");
    const std::u16string longName(300, u'k');
    EXPECT_EQ(KeyNameFromMessage(longName.c_str()), std::u16string(256, u'k'));
}

// The rows' anchors and templates, and the labels' pictures and anchors, of every tab.
TEST(OptionRows, PanelsOfEachTab) {
    struct Row {
        uint32_t tab, row;
        const char* anchor;
        const char* layer;
        const char* root;
        const char* value;
    };
    const Row rows[] = {
        {kTabBasic, 0, "pos_short_panel0", "short_panel", "short_panel", "short_panel_txt"},
        {kTabBasic, 4, "pos_short_panel4", "short_panel", "short_panel", "short_panel_txt"},
        {kTabGraphics, 0, "pos_long_panel0", "long_panel", "long_panel", "long_panel_txt"},
        {kTabGraphics, 2, "pos_short_panel2", "short_panel", "short_panel", "short_panel_txt"},
        {kTabGraphics, 3, "pos_long_panel3", "long_panel", "long_panel", "long_panel_txt"},
        {kTabInputDevice, 1, "pos_short_panel1", "seekbar", "long_panel", "long_panel_txt"},
        {kTabPadLayout, 0, "pos_long_panel0", "long_panel", "long_panel", "long_panel_txt"},
        {kTabKeyboard, 0, "pos_long_panel0_keycustom", "long_panel", "long_panel", "long_panel_txt"},
        {kTabKeyboard, 1, "pos_very_short_panel0", "very_short_panel", "short_panel", "short_panel_txt"},
        {kTabKeyboard, 17, "pos_very_short_panel1", "very_short_panel", "short_panel", "short_panel_txt"},
        {kTabKeyboard, 21, "pos_very_short_panel2", "very_short_panel", "short_panel", "short_panel_txt"},
        {kTabAudio, 0, "pos_long_panel0", "long_panel", "long_panel", "long_panel_txt"},
        {kTabAudio, 1, "pos_short_panel1", "seekbar", "long_panel", "long_panel_txt"},
        {kTabAudio, 3, "pos_long_panel3", "seekbar", "long_panel", "long_panel_txt"},
    };
    for (const Row& r : rows) {
        const OptionRow row = TemplateRows(r.tab).at(r.row);
        EXPECT_STREQ(row.anchor, r.anchor) << r.tab << " " << r.row;
        EXPECT_STREQ(RowTemplateLayer(row.kind), r.layer) << r.tab << " " << r.row;
        EXPECT_STREQ(RowRootCast(row.kind), r.root) << r.tab << " " << r.row;
        EXPECT_STREQ(RowValueCast(row.kind), r.value) << r.tab << " " << r.row;
    }
    EXPECT_EQ(TabLabelCells(kTabBasic), (std::vector<uint32_t>{0, 1, 2, 3, 16}));
    EXPECT_EQ(TabLabelCells(kTabGraphics), (std::vector<uint32_t>{4, 5, 6, 7}));
    EXPECT_EQ(TabLabelCells(kTabInputDevice), (std::vector<uint32_t>{8, 9, 10}));
    EXPECT_EQ(TabLabelCells(kTabPadLayout), (std::vector<uint32_t>{11}));
    EXPECT_EQ(TabLabelCells(kTabKeyboard), (std::vector<uint32_t>{11, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(TabLabelCells(kTabAudio), (std::vector<uint32_t>{12, 13, 14, 15}));
    EXPECT_EQ(LabelAnchor(kTabBasic, 4), "pos_base_pink_panel4");
    EXPECT_EQ(LabelAnchor(kTabKeyboard, 0), "pos_base_pink_panel0_keycustom");
    EXPECT_EQ(LabelAnchor(kTabKeyboard, 1), "pos_panel_keycustom0");
    EXPECT_EQ(LabelAnchor(kTabKeyboard, 7), "pos_panel_keycustom6");
}

// The tabs' pointer areas: the keyboard's cells are a grid of 3 x 7 between x 0.24..0.465 and y
// 0.42..0.74 with gaps of 0.015 (a cell 0.065 x 0.0328571), and the other areas as listed.
TEST(OptionRows, PointerAreasOfTheTabs) {
    auto find = [](const std::vector<TabArea>& areas, uint32_t id) {
        for (const TabArea& a : areas)
            if (a.id == id) return a;
        return TabArea{0xFFFFFFFFu, -1, -1, -1, -1};
    };
    const std::vector<TabArea> keys = TabPointerAreas(kTabKeyboard);
    struct Cell {
        uint32_t id;
        float left, top, right, bottom;
    };
    const Cell cells[] = {{1, 0.24f, 0.42f, 0.305f, 0.4528571f},
                          {2, 0.32f, 0.42f, 0.385f, 0.4528571f},
                          {6, 0.40f, 0.4678571f, 0.465f, 0.5007143f},
                          {21, 0.40f, 0.7071429f, 0.465f, 0.74f}};
    for (const Cell& c : cells) {
        const TabArea a = find(keys, c.id);
        EXPECT_NEAR(a.left, c.left, 1e-5f) << c.id;
        EXPECT_NEAR(a.top, c.top, 1e-5f) << c.id;
        EXPECT_NEAR(a.right, c.right, 1e-5f) << c.id;
        EXPECT_NEAR(a.bottom, c.bottom, 1e-5f) << c.id;
    }
    EXPECT_FLOAT_EQ(find(keys, 22).left, 0.048f);   // OK
    EXPECT_FLOAT_EQ(find(keys, 0).right, 0.435f);   // the mode row
    EXPECT_FLOAT_EQ(find(keys, 0x80000001u).left, 0.449f);
    EXPECT_FLOAT_EQ(find(keys, 90).top, 0.893f);
    const std::vector<TabArea> basic = TabPointerAreas(kTabBasic);
    EXPECT_FLOAT_EQ(find(basic, 5).bottom, 0.868f);  // OK after the five rows
    EXPECT_FLOAT_EQ(find(basic, 0x80030000u).right, 0.268f);
    EXPECT_FLOAT_EQ(find(basic, 0x80040001u).top, 0.690f);
    const std::vector<TabArea> audio = TabPointerAreas(kTabAudio);
    EXPECT_FLOAT_EQ(find(audio, 2).top, 0.528f);
    EXPECT_EQ(find(audio, 0x80010000u).id, 0xFFFFFFFFu);  // sliders have no arrows
    EXPECT_FLOAT_EQ(find(TabPointerAreas(kTabGraphics), 0x80010000u).left, 0.186f);
    EXPECT_FLOAT_EQ(find(TabPointerAreas(kTabInputDevice), 3).top, 0.780f);
    EXPECT_FLOAT_EQ(find(TabPointerAreas(kTabPadLayout), 1).top, 0.780f);
}

}  // namespace
}  // namespace gumo::menu::options
