// The options menu's handlers: the tab base (OptionTab), the six tabs, and the popup
// (OptionPopup). The menu (options_menu.h) routes its input to one current handler, the shown tab
// or the popup over it.
//
// Rules:
// - A tab owns its rows (the templates of option_rows.h, then the stored values), loads them from
//   the stored settings, writes them back when OK is decided with changes, writes its defaults on a
//   confirmed reset, and adds its own per-frame work. The base owns stepping (right/left on the
//   cursor row), the OK row, leaving the rows, the reset request, and drawing the rows' values.
// - A tab does not own the cursor or the popups: the menu does; a tab requests a popup and reads
//   or writes the menu's shared state (dirty, stepping state, tab-bar focus).
// - Commit and leave: a write that reached storage marks the tab committed; when the Saving popup
//   has closed the mark turns into "leave after the next popup", and when the Saved popup has
//   closed the tab asks the menu to go back to the tab bar. A popup without a commit (NoChanges,
//   DiscardChanges "no", ConfirmReset "no", SaveFailed) returns the cursor to where it was.
// - The popup: yes/no popups open on "no"; OK-only popups on OK; Saving closes by itself after at
//   least 31 frames once the save-block writes are idle; the display-mode popup counts 20 seconds
//   down and answers "no" at 0; CaptureKey waits for an accepted key (Escape: no key).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/outgame_task.h"
#include "menus/mydata/mydata_tab.h"
#include "menus/options/option_rows.h"
#include "menus/options/option_texts.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/window_mapping.h"
#include "src/system/config/config.h"

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu::options {

class OptionsMenu;

// A pointer area of a tab (fractions of the screen; left and top inclusive). Ids: a row or the OK
// row by its index, kResetArea the footer's reset hint, kArrowAreas + row x 0x10000 a row's left
// value arrow and + 1 its right one.
struct TabArea {
    uint32_t id;
    float left, top, right, bottom;
};
inline constexpr uint32_t kResetArea = 90;
inline constexpr uint32_t kArrowAreas = 0x80000000u;
inline constexpr uint32_t ArrowArea(uint32_t row, bool right) { return kArrowAreas + row * 0x10000u + (right ? 1 : 0); }

// The pointer areas of a tab (tests read them): rows, OK, value arrows and reset; the keyboard
// tab's 21 key cells are a grid of 3 x 7 between x 0.24..0.465 and y 0.42..0.74 with gaps of
// 0.015, cell (action row r, column c) with id 1 + 3 r + c.
std::vector<TabArea> TabPointerAreas(uint32_t tab);
// The slider track the clicks map onto (x from 0.225, 0.214 wide).
inline constexpr float kTrackLeft = 0.225f, kTrackWidth = 0.214f;

// The common part of the six tabs.
class OptionTab : public mydata::MydataTab {
public:
    OptionTab(OptionsMenu* menu, uint32_t tab);
    ~OptionTab() override;

    // The tab becomes the shown one: rows from the templates and the stored settings, its panels.
    void Open(uint32_t tab) override;
    // Another tab is shown instead.
    void Hide() override;
    // The menu is left: the tab's own leaving, then the side art goes.
    void PlayExit() override;
    // The menu's panels ("setteing_panel", the title, the description window and its caption,
    // OK) come in or go out; on "out" the menu leaves once "setteing_panel" has ended.
    void PlayInOut(bool in, uint32_t argument = 0) override;
    // Once a frame while the tab is shown and no popup covers it: the side art shows, "in" ended
    // turns to "loop", "out" ended comes in again.
    virtual void UpdateSideArt();
    // Once a frame while its rows have the focus and no popup is open.
    void Update() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SaveCursor() override;
    void RestoreCursor() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;

    // Once a frame while the tab is shown and no popup covers it, whatever has the focus: the
    // tab's pointer areas. Hover (mouse in use) over a row or OK enters the rows from the tab bar
    // and moves the cursor there; a click on the cursor row's value arrow steps it, on OK decides,
    // on the reset hint asks to reset (as the R key does).
    void UpdatePointer();
    // Once a frame while the tab is shown, whatever has the focus.
    virtual void EveryFrame() {}
    // The row and label panels (copies of the templates) shown or hidden.
    void SetPanelsVisible(bool visible) override;
    // The panels onto their anchors of "setteing_panel" (every frame: the anchors move with the
    // tab bar's motions).
    void PlacePanels();
    const std::vector<TideWalkLayerHandle>& Panels() const { return panels_; }
    const std::vector<TideWalkLayerHandle>& Labels() const { return labels_; }
    // Rows from the templates and the stored settings; the tab is unchanged again.
    void ReloadValues();
    // Writes the tab's defaults (after ConfirmReset "yes"), then Saving.
    virtual void ResetToDefaults();
    // One step of the cursor row in direction dir (+1 / -1).
    void StepValue(int dir);
    // The text of a row's value (for the tests and the value casts).
    virtual std::string ValueText(uint32_t row) const = 0;
    // The row panels' values, glows and arrows, and the description of this frame.
    void ShowRowValues(int32_t cursor);
    virtual void ShowDescriptions(int32_t cursor);
    // The value arrows: on the cursor row's anchors (hidden with the tab bar focused, on OK, on
    // sliders and key cells, on a row that does not step, and while the rows are being left);
    // a finished press turns back into the loop in step with the other arrow.
    void PlaceArrows(int32_t cursor);
    void UpdateArrowMotions();
    // OK is greyed (keyboard keys incomplete).
    virtual bool OkRefused() const { return false; }

    uint32_t TabIndex() const { return tab_; }
    const std::vector<OptionRow>& Rows() const { return rows_; }
    int32_t OkRow() const { return static_cast<int32_t>(rows_.size()); }
    // The rows' cursor kept while a popup covers the tab.
    int32_t SavedCursor() const { return savedCursor_; }
    // The cursor link table of the tab's rows.
    virtual const MenuCursorLinkTable* CursorTable() const;

protected:
    // Loads the rows' values from the stored settings (rows hold the templates).
    virtual void LoadValues() {}
    // OK decided with changes: writes the values (or starts the trial); false plays no decide sound.
    virtual bool ConfirmChanges() = 0;
    // Writes the defaults; false when a write failed.
    virtual bool WriteDefaults() = 0;
    // A step of a row took place (changed: the value moved); false: no step sound.
    virtual bool ApplyStep(uint32_t, bool /*up*/, bool /*changed*/) { return true; }
    // The row steps (the graphics tab's resolution row only in full-screen mode).
    virtual bool IsStepAllowed(uint32_t) const { return true; }
    // The row's value never moves: a step only changes its setting (the audio device row).
    virtual bool KeepsRowValue(uint32_t) const { return false; }
    // Own work of the rows' frame; true: the frame's input is used up.
    virtual bool UpdateRows() { return false; }
    // The keyboard tab's key cells.
    virtual void ShowCells(int32_t) {}
    // A hover may move the cursor onto the row (the keyboard tab keeps it off fixed cells).
    virtual bool HoverAllowed(uint32_t) const { return true; }
    // A click on a row's area besides moving the cursor (a slider takes the position, a key cell
    // starts a capture); x is the pointer's fraction of the screen width.
    virtual void OnRowClicked(uint32_t, float) {}
    // The run-time texts on the rows' panels (graphics and audio).
    virtual void AttachTextPanels() {}
    virtual void OnOpened() {}
    virtual void OnHidden() {}
    virtual void OnExit() {}
    // Saving opens with the result of a write; a write that reached storage commits.
    void Saved(bool written);
    DescriptionState BaseDescriptionState() const;

    OptionsMenu* menu_;
    uint32_t tab_;
    std::vector<OptionRow> rows_;

    std::vector<TideWalkLayerHandle> panels_;  // one per row, copies of the row kinds' templates
    std::vector<TideWalkLayerHandle> labels_;  // copies of the label templates

private:
    // Once, when the tab is made: the copies, hidden, in their idle motions.
    void BuildPanels();
    void HighlightLabels(int32_t cursor);

    int32_t savedCursor_ = 0;
    bool committed_ = false;
    bool leaveAfterNextPopup_ = false;
};

// The vibration row previews itself: whenever the row's value turns to on (a step, a reset, the
// stored value coming back as the rows are left) the main player's pad vibrates for 8 frames.
class BasicSettingsTab final : public OptionTab {
public:
    explicit BasicSettingsTab(OptionsMenu* menu);
    std::string ValueText(uint32_t row) const override;
    void EveryFrame() override;

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;

private:
    bool Commit();
    bool vibrationSeen_ = false;  // the vibration row's on/off as last seen
};

// The pad layout tab shows its preset on a pad diagram that replaces the side art. Fade states:
// 0 not shown yet; 1 opened (the diagram's casts transparent); 2 a frame later; 3 "in" on the pad
// and "next" on the list are playing (casts opaque); 4 both ended: the preset's motion plays on
// both layers every frame. Hidden mid-fade, "out" starts from the frame that mirrors "in".
class PadLayoutTab final : public OptionTab {
public:
    explicit PadLayoutTab(OptionsMenu* menu);
    std::string ValueText(uint32_t row) const override;
    void UpdateSideArt() override;
    uint32_t FadeState() const { return fade_; }
    bool Exiting() const { return exiting_; }

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    void OnOpened() override;
    void OnHidden() override;
    void OnExit() override;

private:
    bool Commit();
    // The diagram's layers sampled at the row's preset.
    void ShowPreset();
    bool exiting_ = false;
    uint32_t fade_ = 0;
};

class GraphicsTab final : public OptionTab {
public:
    explicit GraphicsTab(OptionsMenu* menu) : OptionTab(menu, kTabGraphics) {}
    ~GraphicsTab() override;
    std::string ValueText(uint32_t row) const override;
    void EveryFrame() override;
    void ShowDescriptions(int32_t cursor) override;
    const GraphicsConfig& Edited() const { return graphics_; }
    // The screen mode is full screen (the resolution row steps).
    bool ResolutionSteps() const { return graphics_.FullScreen && !graphics_.Borderless; }
    // The KeepDisplay popup answered yes: the tried display is stored.
    void KeepTrial();

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    bool ApplyStep(uint32_t row, bool up, bool changed) override;
    bool IsStepAllowed(uint32_t row) const override;
    void AttachTextPanels() override;

private:
    GraphicsConfig graphics_;
};

class InputDeviceTab final : public OptionTab {
public:
    explicit InputDeviceTab(OptionsMenu* menu) : OptionTab(menu, kTabInputDevice) {}
    std::string ValueText(uint32_t row) const override;

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    bool ApplyStep(uint32_t row, bool up, bool changed) override;
    void OnRowClicked(uint32_t row, float x) override;

private:
    config::InputConfig input_;
};

class OptionSystemTextControl;

// The keyboard tab: each cell shows its key's picture, and a plain key cap the key's name (a text
// on the cell's "sysfont" cast while the tab is shown).
class KeyboardTab final : public OptionTab {
public:
    explicit KeyboardTab(OptionsMenu* menu);
    ~KeyboardTab() override;
    void Open(uint32_t tab) override;
    void Hide() override;
    // The name shown over a cell's key cap (empty: none).
    std::u16string CellName(uint32_t cell) const;
    const OptionSystemTextControl* CellText(uint32_t cell) const;
    std::string ValueText(uint32_t row) const override;
    const MenuCursorLinkTable* CursorTable() const override;
    bool OkRefused() const override { return !keys_.BindingsComplete(keyMode_); }
    bool OnCursorMoved(int32_t cursor) override;
    const KeyTables& Keys() const { return keys_; }
    uint32_t KeyMode() const { return keyMode_; }
    // The code of a key cell (1..21) in the shown layout; 0 for none.
    uint8_t CellCode(uint32_t cell) const;
    // The capture popup's accepted code goes into the cell that started it.
    void AssignCapturedKey(uint8_t code);
    // Starts a capture of a cell (decide, Enter or a click on an editable cell in the custom mode).
    void StartCapture(uint32_t cell);
    bool CanCapture(int32_t cursor) const {
        return keyMode_ == kCustomLayout && cursor >= 1 && IsEditableCell(static_cast<uint32_t>(cursor));
    }

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    bool ApplyStep(uint32_t row, bool up, bool changed) override;
    bool UpdateRows() override;
    void ShowCells(int32_t cursor) override;
    bool HoverAllowed(uint32_t row) const override;
    void OnRowClicked(uint32_t row, float x) override;

private:
    // The names over the key caps, after the keys changed.
    void RefreshKeyTexts();
    config::InputConfig input_;
    std::vector<std::unique_ptr<OptionSystemTextControl>> keyTexts_;  // one per cell while shown
    KeyTables keys_;
    uint32_t keyMode_ = 0;
    uint32_t captureCell_ = 0;
};

class AudioTab final : public OptionTab {
public:
    explicit AudioTab(OptionsMenu* menu);
    std::string ValueText(uint32_t row) const override;
    void LeaveRows() override;
    void ShowDescriptions(int32_t cursor) override;
    const config::AudioConfig& Working() const { return audio_; }
    // The stored device and volumes are heard again (unsaved changes dropped).
    void RestoreLiveAudio();

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    bool ApplyStep(uint32_t row, bool up, bool changed) override;
    bool KeepsRowValue(uint32_t row) const override { return row == 0; }
    void AttachTextPanels() override;
    void OnOpened() override;
    void OnHidden() override;
    void OnRowClicked(uint32_t row, float x) override;

private:
    void ApplyVolume(uint32_t row, bool preview);
    config::AudioConfig audio_;
    config::AudioConfig storedAudio_;
};

// The menu's popup: its kind, answer buttons, and its own per-frame work.
class OptionPopup final : public mydata::MydataTab {
public:
    static constexpr uint32_t kSavingMinFrames = 31;
    // The menu's motion waits for the popup: the window's opening, its closing (the answer is
    // acted on once it has ended), a decided button's press.
    static constexpr uint32_t kWaitIn = 6;
    static constexpr uint32_t kWaitOut = 7;
    static constexpr uint32_t kWaitButton = 8;

    explicit OptionPopup(OptionsMenu* menu);
    ~OptionPopup() override;
    void Open(uint32_t kind) override;
    void Update() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    // The popup goes: the window and its buttons play their closing motions and the texts hide;
    // the answer (the menu's cursor) is acted on when the window's motion has ended.
    void Close();
    // The frame's buttons placed on the window's anchors; the window's loop.
    void Draw();
    uint32_t Kind() const { return kind_; }
    bool IsClosing() const { return closing_; }
    const RevertCountdown& Countdown() const { return countdown_; }
    std::string Text() const;
    // The popup's buttons are shown.
    bool HasYesNo() const;
    bool HasOk() const;
    // Button 0 (no, the default), 1 (yes), 2 (OK): layers of the popup scene "window01".
    const TideWalkLayerHandle& Button(uint32_t b) const { return buttons_[b < 3 ? b : 2]; }

private:
    void PollCapture();
    void UpdatePointer();
    void LayoutButtons();
    void Finish();
    OptionsMenu* menu_;
    uint32_t kind_ = 10;
    uint32_t frames_ = 0;
    bool closeRequested_ = false;
    bool closing_ = false;
    RevertCountdown countdown_;
    uint16_t shownCount_ = 0;  // the countdown's seconds the popup shows
    TideWalkScenePlayer* scene_ = nullptr;
    TideWalkLayerHandle buttons_[3];
};

}  // namespace gumo::menu::options
