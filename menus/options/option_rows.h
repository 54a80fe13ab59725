// The row model of the options menu's tabs: what a row holds, the six tabs' row templates, how a
// value steps with the right and left buttons, the keyboard tab's key tables, and the display-mode
// revert countdown. Pure logic: the screen (options_menu.cpp) draws it and owns the cursor.
//
// Rules of the row model:
// - A tab is a list of rows followed by one OK row (index = row count). Each row has a kind, a
//   range min..max and a value; a value outside its range is never stored by a step.
// - Stepping: a fresh press wraps past either end of the range (max -> min, min -> max); the
//   repeats of a held button stop at the end and set "hit end", and nothing steps again until
//   right and left are both released (which allows wrapping again). Right and left held together
//   step nothing. Sliders never wrap: they stop at either end on a press too.
// - A step marks the tab changed even when the value stays (a range of one value, a key cell):
//   the player touched the row, so leaving asks before dropping it.
// - Key tables: 8 actions x 3 key codes per layout (Left, Right, HardDrop, SoftDrop, RotateRight,
//   RotateLeft, Hold, Pause). Layouts 0-2 are the input system's fixed ones, 3 the player's own.
//   Assigning a code to a cell empties every other cell of the layout that holds it. Bindings are
//   complete when Left, Right and at least one rotation have a key. A layout number read from the
//   settings file outside 0-3 reads as 0.
// - The revert countdown shows 20 and drops by one every 60 frames; at 0 it has run out (the
//   display goes back as if "no" was answered).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::menu::options {

enum RowKind : uint32_t {
    kRowLongText = 0,     // a long panel whose value is a named choice
    kRowShortToggle = 1,  // a short panel with two choices
    kRowSlider = 3,       // a seek bar of ten positions (10..19)
    kRowKeyCell = 4,      // one key of the keyboard tab
};

struct OptionRow {
    uint32_t kind = kRowLongText;
    // The anchor in "setteing_panel" the row's panel is placed on (a key cell's: the anchor in the
    // key label panel of its column).
    const char* anchor = "";
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
    bool textual = false;  // the value is a run-time text (adapter, resolution, audio device)
};

enum TabIndex : uint32_t {
    kTabBasic = 0,
    kTabGraphics = 1,
    kTabInputDevice = 2,
    kTabPadLayout = 3,
    kTabKeyboard = 4,
    kTabAudio = 5,
    kTabCount = 6,
};

// The rows of a tab at their default values (the templates).
std::vector<OptionRow> TemplateRows(uint32_t tab);
uint32_t TabRowCount(uint32_t tab);

// Stepping state shared by the rows of the shown tab (the menu keeps it).
struct StepState {
    bool wrapAllowed = true;  // the next step may wrap (a fresh press)
    bool hitEnd = false;      // a held step stopped at an end: nothing steps until both released
};

// The base step of a row value: +1 (up) or -1, wrapping when allowed, else stopping at the end
// and setting hitEnd. Sliders stop at either end always (hitEnd set).
int32_t StepRowValue(const OptionRow& row, bool up, StepState& state);
// One step of the row in direction dir (+1 / -1): the row takes the stepped value and wrapping
// is off until the buttons are released. True when the value changed.
bool StepRow(OptionRow& row, int dir, StepState& state);

// What one frame of the right/left buttons does to the cursor row (row index or -1 for none):
// held: the buttons held now; repeated: this frame's press or repeat pulses. Returns the step
// direction (+1, -1) or 0 for no step, and keeps the state's rules (both held: nothing; neither
// held: wrapping allowed again and hitEnd cleared).
int StepDirection(bool rightHeld, bool leftHeld, bool rightRepeated, bool leftRepeated, StepState& state);

// The picture cell a row's value shows: on the cursor row the lit picture of the value (two-choice
// values 0, 1, 4, 5 -> value + 2; named choices 9..17 -> value - 9, 18, 19 -> value - 10, 21..23 ->
// value - 3, 28..31 -> value - 4; slider positions 10..19 -> value - 10; any other value 0), on
// other rows the value itself. Key cells show their value either way.
int32_t ValueCell(uint32_t kind, int32_t value, bool cursorRow);

// The label lit for the cursor (-1: the tab bar has the focus): the cursor row's label while the
// cursor is below the tab's label count; on the keyboard tab the mode row lights label 0 and a key
// cell the label of its action row (cells 1..3 label 1 .. cells 19..21 label 7). -1: none.
int32_t HighlightedLabel(uint32_t tab, int32_t cursor);

// Slider positions (10..19) and stored values 0..1.
int32_t SliderFromValue(float v);
float ValueFromSlider(int32_t position);
// A click at x (fraction of the screen width) on a track that starts at trackLeft and is
// trackWidth wide: the value 0..1 in ninths.
float ValueFromTrackClick(float x, float trackLeft, float trackWidth);

// ---- the tabs' panels ----

// The template layer a row of the kind copies ("long_panel", "short_panel", "seekbar",
// "very_short_panel"), the cast of the copy placed on the row's anchor ("long_panel" for named
// choices and sliders, "short_panel" for two-choice rows and key cells) and the cast that shows
// the value picture ("long_panel_txt" / "short_panel_txt" likewise).
const char* RowTemplateLayer(uint32_t kind);
const char* RowRootCast(uint32_t kind);
const char* RowValueCast(uint32_t kind);
// The keyboard tab's mode row sits on an anchor of its own.
inline constexpr const char* kKeyModeAnchor = "pos_long_panel0_keycustom";

// The label pictures of a tab (cells of "base_pink_panel_txt"): basic 0, 1, 2, 3, 16; graphics
// 4-7; mouse 8-10; pad layout 11; keyboard 11 (the mode row) then the seven action rows' 0-6 on
// the key label panels; audio 12-15.
std::vector<uint32_t> TabLabelCells(uint32_t tab);
// The anchor in "setteing_panel" of a tab's label: "pos_base_pink_panel0".."4"; on the keyboard
// tab "pos_base_pink_panel0_keycustom" for the mode row and "pos_panel_keycustom0".."6" for the
// action rows (labels 1..7), whose key cells sit at that anchor plus their column's anchor.
std::string LabelAnchor(uint32_t tab, uint32_t label);

// The anchor in "setteing_panel" of a row's right or left value arrow: named-choice rows r = 0..4
// "pos_arrow_right0", "pos_arrow_right0_1" .. "pos_arrow_right0_4"; other rows
// "pos_arrow_right1" .. "pos_arrow_right5" (r + 1); "left" in place of "right" for the left one.
std::string ValueArrowAnchor(uint32_t kind, uint32_t row, bool right);

// ---- the pad layout tab's diagram and the side art ----

// The motion of the pad diagram ("control" and "control_list") for a pad layout row value: 9..17
// name the nine presets ("normalA" .. "katate"); any other value shows "normalA".
const char* PadPresetMotion(int32_t value);
// Where "out" starts when the diagram leaves while "in" still plays: the frame that mirrors the
// progress of "in" (out end - out end x in frame / in end), so the fade turns round without a jump.
float MirroredOutFrame(float inFrame, float inEnd, float outEnd);
// The side art's next motion: "loop" once "in" has ended, "in" once "out" has ended; null: none.
const char* SideArtNextMotion(const char* current, bool ended);

// ---- keyboard keys ----

constexpr uint32_t kKeyActions = 8;
constexpr uint32_t kKeyColumns = 3;
constexpr uint32_t kKeyLayouts = 4;
constexpr uint32_t kCustomLayout = 3;
using KeyTable = std::array<std::array<uint8_t, kKeyColumns>, kKeyActions>;

// The action shown on each of the keyboard tab's seven rows, top to bottom (Hold has no row).
constexpr std::array<uint32_t, 7> kKeyRowActions = {7, 1, 0, 4, 5, 3, 2};
// The keyboard tab's cursor cell (1..21) <-> action row and column.
inline uint32_t CellActionRow(uint32_t cell) { return (cell - 1) / 3; }
inline uint32_t CellColumn(uint32_t cell) { return (cell - 1) % 3; }
// The first two Pause cells are fixed (Escape and F1 always pause): only cells 3..21 take a key.
inline bool IsEditableCell(uint32_t cell) { return cell >= 3 && cell <= 21; }

class KeyTables {
public:
    KeyTables();
    // Layout numbers outside 0-3 read as 0.
    static uint32_t ClampLayout(uint32_t layout) { return layout < kKeyLayouts ? layout : 0; }
    KeyTable& Layout(uint32_t layout) { return tables_[ClampLayout(layout)]; }
    const KeyTable& Layout(uint32_t layout) const { return tables_[ClampLayout(layout)]; }
    // Empties every cell of the layout holding code (0 empties nothing else), then puts code in
    // (action, column). Out-of-range action or column does nothing.
    void AssignKey(uint32_t layout, uint32_t action, uint32_t column, uint8_t code);
    bool BindingsComplete(uint32_t layout) const;

private:
    std::array<KeyTable, kKeyLayouts> tables_{};
};

// Whether a captured key code may be bound: Escape (1) binds "no key" (returns true and sets
// *assign to 0); the accepted codes bind as they are; anything else is ignored (capture goes on).
bool AcceptCapturedKey(uint8_t code, uint8_t* assign);

// The picture of a key code in a cell (mouse inputs and the cursor keys have pictures; 9 is a
// plain key cap that carries the key's name).
uint32_t KeyPicture(uint8_t code);
// The key name drawn over a plain key cap: none (false) for no key, the cursor keys and the mouse
// inputs, whose pictures say it all. Otherwise the message of the my-data table the key is given
// (*message, group 0) when it has one; a message that is missing or starts with "no_text["
// counts as none, and the keyboard's own name of the key is shown instead.
bool KeyHasName(uint8_t code);
bool KeyNameMessage(uint8_t code, uint32_t* message);
// The shown part of a key-name message: up to its end code, at most 256 characters; empty for a
// missing message or one that starts with "no_text[".
std::u16string KeyNameFromMessage(const char16_t* message);
// The place of a code that has a picture (mouse inputs, cursor keys) in the list of the pictures'
// names (the options' words from kWordKeyPictures on); -1 for the others.
int32_t KeyPictureOrder(uint8_t code);

// ---- the display-mode revert countdown ----

class RevertCountdown {
public:
    static constexpr uint16_t kSeconds = 20;
    static constexpr uint16_t kFramesPerSecond = 60;
    void Start() { count_ = kSeconds, frames_ = 0, running_ = true; }
    void Stop() { running_ = false; }
    // One frame; true on the frame the count reaches 0 (the countdown stops there).
    bool Tick();
    bool Running() const { return running_; }
    uint16_t Count() const { return count_; }

private:
    uint16_t count_ = kSeconds;
    uint16_t frames_ = 0;
    bool running_ = false;
};

}  // namespace gumo::menu::options
