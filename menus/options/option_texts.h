// The options menu's texts (TextManagerOption): which message of the shared my-data table each
// description, popup, label and value shows, and the marquee that scrolls a run-time text (a
// display adapter or audio device name) too long for its place.
//
// Rules:
// - Every text of the menu is a message of the my-data table (menus/mydata/text_manager.h):
//   group 0 the descriptions and popup messages, group 7 the menu's words (row labels, value
//   names, key and layout names), group 8 the keys' names in the game's language. The only texts
//   not in the table are the run-time names that the system gives (display adapters, audio
//   devices, the keys group 8 leaves to the keyboard) and the figures.
// - Description of the cursor row by tab, row and the tab's state (the table below in
//   DescriptionIndex); a row outside a tab's table keeps the last index. Popup kinds map to
//   messages as PopupIndex says; the countdown of the display popup takes the place of the
//   message's circle.
// - Descriptions and popup messages are message boxes (CastTextBox) of the shared my-data font and
//   table on the casts of the menu's scenes; a popup's message stays hidden until the popup's
//   opening motion ends (FollowLayer). The tabs report their description every frame.
// - The marquee: a text that fits its place (by the width of its glyphs) is shown whole and
//   nothing scrolls. A longer text gets its separator appended (six spaces on the description
//   line, three on a long panel) and, once its wait has run out (60 frames), shows from an offset
//   that moves one character every 20 frames over the text and its separator (fitted again from
//   the text written twice), starting over (with the 60-frame wait) after the last. A text is cut
//   at 63 characters when it is fitted.
// - The countdown popup writes its seconds ("%2d") over the first circle (U+25CB) of its message.
// - Main thread only; the shared font and table are loaded by the menu's constructor and
//   released by its destructor (only one my-data menu exists at a time).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "menus/mydata/text_manager.h"
#include "src/graphic/window_mapping.h"
#include "src/system/config/config.h"

namespace gumo::menu::options {

inline constexpr uint32_t kOptionWordGroup = 7;
// Group 8 of the my-data table: the keyboard's key names in the game's language, by DirectInput
// code (an empty message leaves the key to the keyboard's own name).
inline constexpr uint32_t kKeyNameGroup = 8;

// Group 7 of the my-data table.
enum OptionWord : uint32_t {
    kWordOn = 0,
    kWordOff = 1,
    kWordEnglish = 2,
    kWordJapanese = 3,
    kWordScreenModes = 4,   // window, full screen, borderless
    kWordRowLabels = 7,     // basic 7-11, graphics 12-15, mouse 16-18, the pad and keyboard layouts 19, audio 21-24
    kWordKeyActions = 25,   // pause, right, left, rotate right, rotate left, soft drop, hard drop
    kWordPadLayouts = 32,   // nine
    kWordKeyLayouts = 41,   // A, B, mouse only, custom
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
    kMessageKeyCells = 85,
};

// The state a description depends on besides the tab and row.
struct DescriptionState {
    uint32_t keyMode = 0;       // keyboard tab: 0-3
    bool fullScreen = false;    // graphics tab
    bool borderless = false;
    int32_t padPreset = 9;      // pad tab: the row's value 9..17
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
// The same rule in pixels: lines no wider than `width`, where `measure` gives the width of a run
// of text (a word or character wider than a line stands on its own line); line breaks as '\n'.
std::u16string WrapToWidth(const std::u16string& text, float width,
                           const std::function<float(const std::u16string&)>& measure);

// The state of a text that scrolls because it does not fit its place.
struct Marquee {
    int32_t wait = 60;
    int32_t offset = 0;
    int32_t step = 1;
    int32_t interval = 20;
    int32_t restartWait = 60;

    // One frame of a text that does not fit: the wait runs down, the offset moves by the step when
    // it has run out and starts over (with the restart wait) past the end of `ringSize` characters
    // (the text and its separator). Returns the offset to show from.
    size_t Advance(size_t ringSize);
    // This frame's shown part of text in a place of `fit` characters.
    std::u16string Show(const std::u16string& text, size_t fit, const std::u16string& separator);
};

class OptionSystemTextControl;
class OptionOutlinedText;

// The options menu's text manager: the description box on the "sysfont_window" cast of the main
// scene's "message_window" layer (draw layer 79, left-aligned, line gap 1), popup box 1 on the
// "sysfont1" cast of the "window_popup_bg" layer of the popup scene "window01" and popup box 2 on
// the same cast of "window02_popup1" (draw layer 19; both hidden until shown), the description line
// (the device or adapter name under a description, on the "sysfont_line" cast of "message_window")
// and the three outlined run-time texts of the long panels (adapter, resolution, audio device),
// made on the "sysfont" cast of the "long_panel" layer and moved to the rows that show them.
class TextManagerOption final : public mydata::TextManagerBase {
public:
    static constexpr size_t kMaxShown = 63;
    static constexpr uint8_t kDescriptionDrawLayer = 79;
    static constexpr uint8_t kPopupDrawLayer = 19;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kYellow = 0xFFFF00FFu;

    TextManagerOption(TaskBase* owner, TideWalkScenePlayer* scene, TideWalkScenePlayer* window1,
                      TideWalkScenePlayer* window2);
    ~TextManagerOption() override;

    void Update() override;

    // A message without its control codes (a line break as '\n'), as UTF-8; empty when missing.
    static std::string Message(uint32_t index);
    static std::string Word(uint32_t index);
    // Message `index` with the number written over its circle.
    static std::string NumberMessage(uint32_t group, uint32_t index, int value);
    // The name a graphics or audio row shows for the settings' name: the table's default word for
    // the system's own ("Default", or no name), the table's no-audio word for "No Audio" (audio
    // only), any other name as it stands.
    static std::u16string AdapterName(const std::string& description);
    static std::u16string AudioDeviceName(const std::u16string& description);

    // Descriptions (the row the tab reports; the indexes are DescriptionIndex's).
    void ShowTabDescription(uint32_t tab);
    void ShowRowDescription(uint32_t tab, int32_t row, int32_t rowCount, const DescriptionState& state);
    // The graphics tab: the description of the row, the adapter name on the description line
    // (row 0), the adapter and resolution texts of rows 0 and 1 (the cursor row's in yellow), all
    // of the record the tab registered as the one it edits (GetGraphicsConfigEditTarget); with
    // none registered only the row's description.
    void ShowGraphicDescription(int32_t row);
    // The audio tab: with the tab bar focused only the device text (white); else the description
    // of the row, the device name on the description line (row 0) and the device text.
    void ShowAudioDescription(int32_t row, const std::u16string& device, bool tabBarFocus);
    // Popup messages by kind (OptionPopupKind): Saving on popup box 2, the countdown on popup box 1
    // with its number, every other kind on popup box 1.
    void ShowPopupMessage(uint32_t kind);
    // Message (0, index) on popup box 1 with the value ("%2d") over the first marker character.
    void ShowPopupNumberMessage(uint32_t index, char16_t marker, int value);
    void HidePopupTexts();
    // The long-panel texts of a tab (1 graphics: adapter and resolution; 5 audio: device).
    void ShowLongPanels(uint32_t tab);
    void HideLongPanels(uint32_t tab);
    void AttachAdapterPanel(const TideWalkLayerHandle& layer);
    void AttachResolutionPanel(const TideWalkLayerHandle& layer);
    void AttachAudioDevicePanel(const TideWalkLayerHandle& layer);
    // Follows a layer's motion (the popup's "window_popup_bg", or "ok_panel"); in popup mode the
    // popup box (2 when the number is not 0) becomes visibleAtEnd when the motion ends.
    void FollowLayer(const TideWalkLayerHandle& layer, bool visibleAtEnd, bool popupMode, uint32_t popupNumber);
    // Hides the description line and the three marquees start over (a new tab).
    void ResetMarquees();

    CastTextBox* DescriptionBox() const { return description_.get(); }
    CastTextBox* PopupBox(uint32_t n) const { return n == 0 ? popup1_.get() : popup2_.get(); }
    uint32_t DescriptionIndex() const { return descriptionIndex_; }
    uint32_t PopupMessageIndex() const { return popupIndex_; }
    OptionSystemTextControl* DescriptionLine() const { return line_.get(); }
    OptionOutlinedText* AdapterText() const { return adapter_.get(); }
    OptionOutlinedText* ResolutionText() const { return resolution_.get(); }
    OptionOutlinedText* AudioDeviceText() const { return device_.get(); }
    const Marquee& LineMarquee() const { return lineMarquee_; }

private:
    void ShowDescription(uint32_t index);
    // The text fitted on the control (or outlined text), scrolled by the marquee when it is longer.
    void ShowScrolled(OptionSystemTextControl& control, const std::u16string& text, const std::u16string& separator,
                      Marquee& marquee);
    void ShowScrolled(OptionOutlinedText& text, const std::u16string& name, Marquee& marquee);
    void ShowLine(const std::u16string& text);

    std::unique_ptr<CastTextBox> description_, popup1_, popup2_;
    float descriptionWidth_ = 0;  // the description cast's width on the screen (its lines fill it)
    std::unique_ptr<OptionSystemTextControl> line_;
    std::unique_ptr<OptionOutlinedText> adapter_, resolution_, device_;
    Marquee lineMarquee_, adapterMarquee_, deviceMarquee_;
    uint32_t descriptionIndex_ = 16;
    uint32_t popupIndex_ = 20;
    bool popupMode_ = false;
    bool visibleAtEnd_ = false;
    uint32_t popupNumber_ = 0;
};

}  // namespace gumo::menu::options
