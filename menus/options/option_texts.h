// The options menu's texts (TextManagerOption): which message of the shared my-data table each
// description, popup, label and value shows, and the marquee that scrolls a run-time text (a
// display adapter or audio device name) too long for its place.
//
// Rules:
// - Every text of the menu is a message of the my-data table (menus/mydata/text_manager.h):
//   group 0 the descriptions and popup messages, group 7 the menu's words (row labels, value
//   names, key and layout names). The only texts not in the table are the run-time names that
//   the system gives (display adapters, audio devices, keys) and the figures.
// - Description of the cursor row by tab, row and the tab's state (the table below in
//   DescriptionIndex); a row outside a tab's table keeps the last index. Popup kinds map to
//   messages as PopupIndex says; the countdown of the display popup takes the place of the
//   message's circle.
// - The marquee: a text that fits its place is shown whole and nothing scrolls. A longer text
//   gets its separator appended (three spaces for a value) and,
//   once its wait has run out (60 frames), shows a window of `fit` characters that moves one
//   character every 20 frames over the text and its separator, starting over (with the 60-frame
//   wait) after the last. A text is cut at 63 characters before it is fitted.
// - Main thread only; the table is loaded by the menu's constructor and released by its
//   destructor (only one my-data menu exists at a time).
#pragma once
#include <cstdint>
#include <string>

#include "src/system/config/config.h"

namespace gumo::menu::options {

inline constexpr uint32_t kOptionWordGroup = 7;

// Group 7 of the my-data table.
enum OptionWord : uint32_t {
    kWordOn = 0,
    kWordOff = 1,
    kWordEnglish = 2,
    kWordJapanese = 3,
    kWordScreenModes = 4,   // window, full screen, borderless
    kWordRowLabels = 7,     // basic 7-11, graphics 12-15, mouse 16-18, pad 19, keyboard 20, audio 21-24
    kWordKeyActions = 25,   // pause, right, left, rotate right, rotate left, soft drop, hard drop
    kWordPadLayouts = 32,   // nine
    kWordKeyLayouts = 41,   // A, B, mouse only, custom
    kWordKeyCode = 45,      // a key without a name; the circle takes its code
    kWordKeyPictures = 46,  // the names of the key pictures, in their picture order
};

// Message indexes of group 0.
enum OptionMessage : uint32_t {
    kMessageOk = 16,
    kMessageWindowSize = 82,
    kMessageDefaultDevice = 83,
    kMessageNoAudio = 84,
    kMessageKeepDisplay = 65,
    kMessageSaveFailed = 56,
    kMessagePauseCells = 86,
    kMessageKeysIncomplete = 87,
};

// The state a description depends on besides the tab and row.
struct DescriptionState {
    uint32_t keyMode = 0;       // keyboard tab: 0-3
    bool fullScreen = false;    // graphics tab
    bool borderless = false;
    int32_t padPreset = 9;      // pad tab: the row's value 9..17
    bool pauseCell = false;     // keyboard tab: the cursor is on a fixed pause cell
    bool keysIncomplete = false;
};

// The description of a tab while the tab bar has the focus.
uint32_t TabDescriptionIndex(uint32_t tab);
// The description of the cursor row (the OK row is the tab's row count); `previous` is kept when
// the row is outside the tab's table.
uint32_t DescriptionIndex(uint32_t tab, int32_t row, int32_t rowCount, const DescriptionState& s, uint32_t previous);
// The message of a popup kind (OptionPopupKind).
uint32_t PopupIndex(uint32_t kind);

// Breaks a UTF-8 text into lines of at most `columns` columns (an ASCII character one column, any
// other two): at spaces between words, and between any two characters past ASCII (Japanese has no
// spaces), never before a closing mark ("、", "。", "）", "」", "？", "！", "…", "：") and never
// inside a word of ASCII (a word wider than a line stands on its own line). Its own line breaks
// are kept.
std::string WrapText(const std::string& text, size_t columns);

struct Marquee {
    int32_t wait = 60;
    int32_t offset = 0;
    int32_t step = 1;
    int32_t interval = 20;
    int32_t restartWait = 60;

    // This frame's shown part of text in a place of `fit` characters.
    std::u16string Show(const std::u16string& text, size_t fit, const std::u16string& separator);
};

class TextManagerOption {
public:
    static constexpr size_t kMaxShown = 63;
    // Loads the shared my-data font and table.
    TextManagerOption();
    ~TextManagerOption();
    TextManagerOption(const TextManagerOption&) = delete;
    TextManagerOption& operator=(const TextManagerOption&) = delete;

    // A message without its control codes (a line break as '\n'), as UTF-8; empty when missing.
    static std::string Message(uint32_t index);
    static std::string Word(uint32_t index);
    // Message `index` with the number written over its circle.
    static std::string NumberMessage(uint32_t group, uint32_t index, int value);

    // The adapter and audio device names as the rows show them: the table's default and no-audio
    // names for the system's (an empty name or the settings' "Default"), any other name as it stands, scrolled by its marquee.
    std::string AdapterText(const std::string& name, size_t fit);
    std::string AudioDeviceText(const std::u16string& name, size_t fit);
    // The marquees start over (a new tab or row).
    void ResetMarquees();

private:
    Marquee adapter_, device_;
};

}  // namespace gumo::menu::options
