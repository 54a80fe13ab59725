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
#include <string>
#include <vector>

#include "menus/frame/outgame_task.h"
#include "menus/mydata/mydata_tab.h"
#include "menus/options/option_rows.h"
#include "menus/options/option_texts.h"
#include "src/graphic/window_mapping.h"
#include "src/system/config/config.h"

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu::options {

class OptionsMenu;

// The common part of the six tabs.
class OptionTab : public mydata::MydataTab {
public:
    OptionTab(OptionsMenu* menu, uint32_t tab);

    // The tab becomes the shown one: rows from the templates and the stored settings, its panels.
    void Open(uint32_t tab) override;
    // Once a frame while its rows have the focus and no popup is open.
    void Update() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SaveCursor() override;
    void RestoreCursor() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;

    // Once a frame while the tab is shown, whatever has the focus.
    virtual void EveryFrame() {}
    // Rows from the templates and the stored settings; the tab is unchanged again.
    void ReloadValues();
    // Writes the tab's defaults (after ConfirmReset "yes"), then Saving.
    virtual void ResetToDefaults();
    // One step of the cursor row in direction dir (+1 / -1).
    void StepValue(int dir);
    // A slider row takes a clicked position (10..19).
    void SetSliderPosition(uint32_t row, int32_t position);
    // The text of a row's value (for the tests and the value casts).
    virtual std::string ValueText(uint32_t row) const = 0;
    // The row panels' values, glows and arrows, and the description of this frame.
    void ShowRowValues(int32_t cursor);
    virtual void ShowDescriptions(int32_t cursor);
    // OK is greyed (keyboard keys incomplete).
    virtual bool OkRefused() const { return false; }
    // A tab-bar step onto this tab: the tab's panels (label texts and run-time texts).
    void ShowPanels();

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
    // A decide on a value row (the keyboard tab's cells).
    virtual void OnDecideRow(int32_t) {}
    // Own work of the rows' frame; true: the frame's input is used up.
    virtual bool UpdateRows() { return false; }
    // The keyboard tab's key cells.
    virtual void ShowCells(int32_t) {}
    // The run-time texts on the rows' panels (graphics and audio).
    virtual void AttachTextPanels() {}
    virtual void OnOpened() {}
    // Saving opens with the result of a write; a write that reached storage commits.
    void Saved(bool written);
    DescriptionState BaseDescriptionState(int32_t cursor) const;

    OptionsMenu* menu_;
    uint32_t tab_;
    std::vector<OptionRow> rows_;

private:
    int32_t savedCursor_ = 0;
    bool committed_ = false;
    bool leaveAfterNextPopup_ = false;
};

class BasicSettingsTab final : public OptionTab {
public:
    explicit BasicSettingsTab(OptionsMenu* menu) : OptionTab(menu, kTabBasic) {}
    std::string ValueText(uint32_t row) const override;

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;
    bool ApplyStep(uint32_t row, bool up, bool changed) override;

private:
    bool Commit();
};

class PadLayoutTab final : public OptionTab {
public:
    explicit PadLayoutTab(OptionsMenu* menu) : OptionTab(menu, kTabPadLayout) {}
    std::string ValueText(uint32_t row) const override;

protected:
    void LoadValues() override;
    bool ConfirmChanges() override;
    bool WriteDefaults() override;

private:
    bool Commit();
};

class GraphicsTab final : public OptionTab {
public:
    explicit GraphicsTab(OptionsMenu* menu) : OptionTab(menu, kTabGraphics) {}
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
    GraphicsConfig seenStored_;  // the stored graphics settings last seen (Alt+Enter changes them)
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

private:
    config::InputConfig input_;
};

class KeyboardTab final : public OptionTab {
public:
    explicit KeyboardTab(OptionsMenu* menu) : OptionTab(menu, kTabKeyboard) {}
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
    void OnDecideRow(int32_t cursor) override;
    bool UpdateRows() override;
    void ShowCells(int32_t cursor) override;

private:
    config::InputConfig input_;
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
    void AttachTextPanels() override;
    void OnOpened() override;

private:
    void ApplyVolume(uint32_t row, bool preview);
    config::AudioConfig audio_;
    config::AudioConfig storedAudio_;
};

// The menu's popup: its kind, answer buttons, and its own per-frame work.
class OptionPopup final : public mydata::MydataTab {
public:
    static constexpr uint32_t kSavingMinFrames = 31;

    explicit OptionPopup(OptionsMenu* menu);
    void Open(uint32_t kind) override;
    void Update() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    // The popup goes: its closing motion plays and its texts hide.
    void Close();
    // The frame's buttons and glows.
    void Draw();
    uint32_t Kind() const { return kind_; }
    const RevertCountdown& Countdown() const { return countdown_; }
    std::string Text() const;
    // The popup's buttons are shown.
    bool HasYesNo() const;
    bool HasOk() const;

private:
    void PollCapture();
    OptionsMenu* menu_;
    uint32_t kind_ = 10;
    uint32_t frames_ = 0;
    RevertCountdown countdown_;
    uint16_t shownCount_ = 0;  // the countdown's seconds the popup shows
    TideWalkScenePlayer* scene_ = nullptr;
};

}  // namespace gumo::menu::options
