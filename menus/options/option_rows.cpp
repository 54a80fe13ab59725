/*
 * Holds the rules of the options tabs apart from any drawing: which rows a tab has, how their
 * values step, and which cells, anchors and motions show them. TemplateRows builds a tab's rows
 * from fixed templates, and StepDirection and StepRow then change a row's value through a shared
 * StepState. Key capture runs from AcceptCapturedKey to KeyTables::AssignKey, and the picture and
 * name functions turn the bound code into something to show. Row values double as picture cells,
 * so their ranges, ValueCell and the slider conversions must agree.
 */
#include "menus/options/option_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace gumo::menu::options {
namespace option_rows {

// Starting values for an OptionRow. Both ends of min..max are valid values, and they need not
// start at 0: a slider runs over 10..19, ten positions.
struct RowTemplate {
    uint32_t kind;
    int32_t min, max, value;
    bool textual;
};

constexpr RowTemplate kToggle{kRowShortToggle, 0, 1, 0, false};
constexpr RowTemplate kVoiceToggle{kRowShortToggle, 4, 5, 5, false};
constexpr RowTemplate kGraphicsText{kRowLongText, 21, 23, 21, true};
constexpr RowTemplate kScreenMode{kRowLongText, 21, 23, 21, false};
constexpr RowTemplate kSlider{kRowSlider, 10, 19, 15, false};
constexpr RowTemplate kPadPreset{kRowLongText, 9, 17, 9, false};
constexpr RowTemplate kKeyMode{kRowLongText, 28, 31, 28, false};
constexpr RowTemplate kKeyCell{kRowKeyCell, 0, 1, 0, false};
// With min and max both 0, a step always lands back on 0 until the row is given a wider range.
constexpr RowTemplate kAudioDevice{kRowLongText, 0, 0, 0, true};

constexpr const char* kShortAnchors[5] = {"pos_short_panel0", "pos_short_panel1", "pos_short_panel2",
                                          "pos_short_panel3", "pos_short_panel4"};
constexpr const char* kLongAnchors[4] = {"pos_long_panel0", "pos_long_panel1", "pos_long_panel2", "pos_long_panel3"};
constexpr const char* kCellAnchors[3] = {"pos_very_short_panel0", "pos_very_short_panel1", "pos_very_short_panel2"};

OptionRow Make(const RowTemplate& t, const char* anchor) {
    OptionRow r;
    r.kind = t.kind;
    r.anchor = anchor;
    r.min = t.min;
    r.max = t.max;
    r.value = t.value;
    r.textual = t.textual;
    return r;
}

// Codes a capture binds as they are: the main block, the keypad, the cursor keys and the mouse.
constexpr std::pair<uint8_t, uint8_t> kAcceptedRanges[] = {
    {2, 13},    {16, 40},   {42, 55},   {57, 57},   {71, 83},   {86, 86},   {115, 115}, {125, 126},
    {141, 141}, {144, 147}, {156, 157}, {179, 179}, {181, 181}, {200, 200}, {203, 203}, {205, 205},
    {208, 208}, {242, 255},
};

struct Picture {
    uint8_t code;
    uint8_t picture;
};
// In the order of their names in the options' words (mouse moves and clicks, the cursor keys, the
// mouse buttons, the wheel, the X buttons).
constexpr Picture kPictures[] = {
    {254, 0},  {255, 1},  {251, 2},  {252, 3},  {253, 4},  {203, 5},  {208, 6},  {205, 7},  {200, 8},
    {248, 10}, {249, 11}, {250, 12}, {247, 13}, {246, 14}, {242, 15}, {244, 16}, {243, 17}, {245, 18},
};
// The one number that kPictures leaves out, between 8 and 10, so no code in the table can be
// mistaken for a plain key.
constexpr uint32_t kPlainKeyCap = 9;

}  // namespace option_rows

// An anchor's index is the row's place in the tab, not a count within its kind: the graphics
// toggle is the third row and takes kShortAnchors[2]. An unknown tab gives no rows.
std::vector<OptionRow> TemplateRows(uint32_t tab) {
    using namespace option_rows;
    std::vector<OptionRow> rows;
    switch (tab) {
        case kTabBasic:
            for (int i = 0; i < 4; ++i) rows.push_back(Make(kToggle, kShortAnchors[i]));
            rows.push_back(Make(kVoiceToggle, kShortAnchors[4]));
            break;
        case kTabGraphics:
            rows = {Make(kGraphicsText, kLongAnchors[0]), Make(kGraphicsText, kLongAnchors[1]),
                    Make(kToggle, kShortAnchors[2]), Make(kScreenMode, kLongAnchors[3])};
            break;
        case kTabInputDevice:
            rows = {Make(kSlider, kShortAnchors[0]), Make(kSlider, kShortAnchors[1]), Make(kSlider, kShortAnchors[2])};
            break;
        case kTabPadLayout:
            rows = {Make(kPadPreset, kLongAnchors[0])};
            break;
        case kTabKeyboard:
            rows.push_back(Make(kKeyMode, kKeyModeAnchor));
            // 21 cells after the mode row make 22 rows, three cells to each of seven labels;
            // HighlightedLabel relies on this.
            for (uint32_t cell = 1; cell <= 21; ++cell) rows.push_back(Make(kKeyCell, kCellAnchors[CellColumn(cell)]));
            break;
        case kTabAudio:
            rows = {Make(kAudioDevice, kLongAnchors[0]), Make(kSlider, kShortAnchors[1]), Make(kSlider, kLongAnchors[2]),
                    Make(kSlider, kLongAnchors[3])};
            break;
        default:
            break;
    }
    return rows;
}

const char* RowTemplateLayer(uint32_t kind) {
    switch (kind) {
        case kRowShortToggle: return "short_panel";
        case kRowSlider: return "seekbar";
        case kRowKeyCell: return "very_short_panel";
        default: return "long_panel";
    }
}

// Differs from the layer name for two kinds: a slider's layer is seekbar but its root cast is
// long_panel, and a key cell uses the short_panel casts.
const char* RowRootCast(uint32_t kind) {
    return kind == kRowShortToggle || kind == kRowKeyCell ? "short_panel" : "long_panel";
}

const char* RowValueCast(uint32_t kind) {
    return kind == kRowShortToggle || kind == kRowKeyCell ? "short_panel_txt" : "long_panel_txt";
}

std::vector<uint32_t> TabLabelCells(uint32_t tab) {
    switch (tab) {
        case kTabBasic: return {0, 1, 2, 3, 16};
        case kTabGraphics: return {4, 5, 6, 7};
        case kTabInputDevice: return {8, 9, 10};
        case kTabPadLayout: return {11};
        case kTabKeyboard: return {11, 0, 1, 2, 3, 4, 5, 6};
        case kTabAudio: return {12, 13, 14, 15};
        default: return {};
    }
}

// On the keyboard tab label 0 has its own anchor and the others count from 0 again, so label 3
// gives pos_panel_keycustom2.
std::string LabelAnchor(uint32_t tab, uint32_t label) {
    if (tab != kTabKeyboard) return "pos_base_pink_panel" + std::to_string(label);
    if (label == 0) return "pos_base_pink_panel0_keycustom";
    return "pos_panel_keycustom" + std::to_string(label - 1);
}

uint32_t TabRowCount(uint32_t tab) { return static_cast<uint32_t>(TemplateRows(tab).size()); }

// Leaves the row itself alone but sets state.hitEnd when the step is stopped at an end. Sliders
// are stopped even when wrapping is allowed.
int32_t StepRowValue(const OptionRow& row, bool up, StepState& state) {
    int32_t v = row.value + (up ? 1 : -1);
    const bool wrap = state.wrapAllowed && row.kind != kRowSlider;
    if (v > row.max) {
        if (wrap) {
            v = row.min;
        } else {
            v = row.max;
            state.hitEnd = true;
        }
    } else if (v < row.min) {
        if (wrap) {
            v = row.max;
        } else {
            v = row.min;
            state.hitEnd = true;
        }
    }
    return v;
}

// Each step uses up the permission to wrap, so a held button runs to the end and stops. With a
// range of 21..23 and a value of 22, holding right gives 23 and stays there; after a release, the
// next press right wraps to 21.
bool StepRow(OptionRow& row, int dir, StepState& state) {
    if (dir == 0) return false;
    const int32_t v = StepRowValue(row, dir > 0, state);
    const bool changed = v != row.value;
    row.value = v;
    state.wrapAllowed = false;
    return changed;
}

// Call it on frames with nothing held too, since only those allow wrapping again and clear hitEnd.
// Until then hitEnd blocks both directions, not just the one that ran into the end.
int StepDirection(bool rightHeld, bool leftHeld, bool rightRepeated, bool leftRepeated, StepState& state) {
    if (rightHeld && leftHeld) return 0;
    if (!rightHeld && !leftHeld) {
        state.wrapAllowed = true;
        state.hitEnd = false;
    }
    if (state.hitEnd) return 0;
    if (rightRepeated) return 1;
    if (leftRepeated) return -1;
    return 0;
}

// The negated test also turns NaN into 0. The small addition keeps a ninth that rounds just below
// a whole step from being cut down: 5/9 comes back as position 15, while 0.5 gives 4.5, cut to 4,
// and position 14.
int32_t SliderFromValue(float v) {
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return static_cast<int32_t>(9.0f * v + 1e-4f) + 10;
}

float ValueFromSlider(int32_t position) {
    const float v = static_cast<float>(position - 10) / 9.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

// Cuts down to whole ninths, so a click 52 into a track 90 wide gives 5.2, then 5/9. The value 1
// takes a click at the right edge or past it; clicks left of the track give 0.
float ValueFromTrackClick(float x, float trackLeft, float trackWidth) {
    if (!(trackWidth > 0.0f)) return 0.0f;
    const float steps = std::trunc((x - trackLeft) / trackWidth * 9.0f);
    return std::clamp(steps / 9.0f, 0.0f, 1.0f);
}

KeyTables::KeyTables() = default;

// A key serves one place per layout: the code is removed wherever it stands before it is stored.
// This can leave another action with no key, which BindingsComplete is there to detect. Code 0
// means empty and must skip the removal; it clears just the given place.
void KeyTables::AssignKey(uint32_t layout, uint32_t action, uint32_t column, uint8_t code) {
    if (action >= kKeyActions || column >= kKeyColumns) return;
    KeyTable& t = Layout(layout);
    if (code != 0)
        for (auto& a : t)
            for (uint8_t& k : a)
                if (k == code) k = 0;
    t[action][column] = code;
}

// Actions 0 and 1 each need a key, and 4 and 5 need one between them; other actions may stay
// empty.
bool KeyTables::BindingsComplete(uint32_t layout) const {
    const KeyTable& t = Layout(layout);
    auto any = [&t](uint32_t action) { return t[action][0] != 0 || t[action][1] != 0 || t[action][2] != 0; };
    return any(0) && any(1) && (any(4) || any(5));
}

// Code 1 is accepted as a request to clear, giving 0 for AssignKey. A refused code, such as 41
// between two ranges, returns false and leaves the output unwritten.
bool AcceptCapturedKey(uint8_t code, uint8_t* assign) {
    if (code == 1) {
        *assign = 0;
        return true;
    }
    for (const auto& [lo, hi] : option_rows::kAcceptedRanges) {
        if (code >= lo && code <= hi) {
            *assign = code;
            return true;
        }
    }
    return false;
}

uint32_t KeyPicture(uint8_t code) {
    for (const option_rows::Picture& p : option_rows::kPictures)
        if (p.code == code) return p.picture;
    return option_rows::kPlainKeyCap;
}

// False for 0 and for exactly the codes listed in kPictures, which are shown by picture instead. A
// code added to that table must be excluded here as well.
bool KeyHasName(uint8_t code) {
    return code != 0 && code != 200 && code != 203 && code != 205 && code != 208 && code < 242;
}

bool KeyNameMessage(uint8_t code, uint32_t* message) {
    // Shift, Space, Ctrl, the keypad and "@": names of the game's own.
    static constexpr std::pair<uint8_t, uint8_t> kMessages[] = {
        {42, 86}, {54, 87},  {57, 89},  {71, 99},  {72, 100}, {73, 101}, {75, 96},  {76, 97},  {77, 98},
        {79, 93}, {80, 94},  {81, 95},  {82, 92},  {83, 91},  {145, 103}, {156, 90}, {157, 88}, {181, 102},
    };
    for (const auto& [key, index] : kMessages) {
        if (key != code) continue;
        *message = index;
        return true;
    }
    return false;
}

// Copies up to the terminator, the 0xF8FF mark or 256 characters, whichever comes first. A text
// that begins with the no_text[ marker counts as missing and gives an empty name.
std::u16string KeyNameFromMessage(const char16_t* message) {
    static constexpr char16_t kNoText[] = u"no_text[";
    std::u16string name;
    if (message == nullptr) return name;
    for (size_t i = 0; i < 256 && message[i] != 0 && message[i] != 0xF8FF; ++i) name.push_back(message[i]);
    if (name.compare(0, std::size(kNoText) - 1, kNoText) == 0) name.clear();
    return name;
}

// The position in the table, not the picture number: the two part after the skipped 9, so code 245
// has picture 18 but position 17.
int32_t KeyPictureOrder(uint8_t code) {
    for (size_t i = 0; i < std::size(option_rows::kPictures); ++i)
        if (option_rows::kPictures[i].code == code) return static_cast<int32_t>(i);
    return -1;
}

// Call once a frame. It returns true a single time, on the tick that finds the count at 0 after a
// full second, and stops itself there.
bool RevertCountdown::Tick() {
    if (!running_) return false;
    if (++frames_ < kFramesPerSecond) return false;
    frames_ = 0;
    if (count_ > 0) --count_;
    if (count_ == 0) {
        running_ = false;
        return true;
    }
    return false;
}

// Rows without the cursor show the value itself as the cell; the cursor row uses a second set of
// cells. A toggle at 4 moves to 6, a long text at 22 to 19 and a slider at 15 to 5. Values outside
// the known ranges fall back to cell 0.
int32_t ValueCell(uint32_t kind, int32_t value, bool cursorRow) {
    if (!cursorRow || kind == kRowKeyCell) return value;
    switch (kind) {
        case kRowShortToggle:
            return value == 0 || value == 1 || value == 4 || value == 5 ? value + 2 : 0;
        case kRowLongText:
            if (value >= 9 && value <= 17) return value - 9;
            if (value >= 21 && value <= 23) return value - 3;
            if (value >= 28 && value <= 31) return value - 4;
            if (value == 18 || value == 19) return value - 10;
            return 0;
        case kRowSlider:
            return value >= 10 && value <= 19 ? value - 10 : 0;
        default:
            return 0;
    }
}

int32_t HighlightedLabel(uint32_t tab, int32_t cursor) {
    if (cursor < 0) return -1;
    // Three cells share a label: cursors 1 to 3 give (1 + 2) / 3 = 1 up to 5 / 3 = 1, and 21 gives
    // 23 / 3 = 7.
    if (tab == kTabKeyboard) return cursor == 0 ? 0 : cursor <= 21 ? (cursor + 2) / 3 : -1;
    // Indexed by tab and equal to the sizes TabLabelCells returns, so both must change together.
    constexpr int32_t kLabelCounts[kTabCount] = {5, 4, 3, 1, 8, 4};
    return tab < kTabCount && cursor < kLabelCounts[tab] ? cursor : -1;
}

// Long text rows add a suffix from the second row on, as in pos_arrow_right0 and
// pos_arrow_right0_2; the other kinds number from 1, so row 0 gives pos_arrow_right1.
std::string ValueArrowAnchor(uint32_t kind, uint32_t row, bool right) {
    std::string name = right ? "pos_arrow_right" : "pos_arrow_left";
    if (kind == kRowLongText) return name + "0" + (row == 0 ? std::string() : "_" + std::to_string(row));
    return name + std::to_string(row + 1);
}

const char* PadPresetMotion(int32_t value) {
    static constexpr const char* kMotions[9] = {"normalA", "normalB", "arcadeA", "arcadeB", "tableA",
                                                "tableB",  "expertA", "expertB", "katate"};
    return value >= 9 && value <= 17 ? kMotions[value - 9] : kMotions[0];
}

// Lets a leaving motion start at the point the entering one had reached. Stopped at frame 15 of
// 20, with an out motion of 40 frames, it starts at 40 - 40 * 0.75 = 10; a finished entry starts
// at 0 and plays in full.
float MirroredOutFrame(float inFrame, float inEnd, float outEnd) {
    if (inEnd <= 0) return 0;
    const float progress = std::clamp(inFrame / inEnd, 0.0f, 1.0f);
    return outEnd - outEnd * progress;
}

// Null means keep the current motion, which is also the answer for loop. After out comes in again,
// so the art returns by itself.
const char* SideArtNextMotion(const char* current, bool ended) {
    if (current == nullptr || !ended) return nullptr;
    if (std::strcmp(current, "in") == 0) return "loop";
    if (std::strcmp(current, "out") == 0) return "in";
    return nullptr;
}

}  // namespace gumo::menu::options
