// The options menu (menu screen 7): six tabs of settings (basic, graphics, mouse, pad layout,
// keyboard keys, audio). options_menu.cpp states the screen's rules, states and motions; the row
// model is in option_rows.h. Declared here for the sequencer's factory table and for the tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/options/option_rows.h"
#include "menus/options/option_texts.h"
#include "src/graphic/window_mapping.h"
#include "src/system/config/config.h"

namespace gumo {
class MessageManager;
class TideWalkScenePlayer;
}

namespace gumo::menu {
class MainMenuSeq;
class MainMenuBaseTask;
}  // namespace gumo::menu

namespace gumo::menu::options {

// The menu's popups.
enum OptionPopupKind : uint32_t {
    kPopupDiscardChanges = 0,  // yes: the edits are dropped and the rows left
    kPopupSaving = 1,          // shown at least 31 frames while the write completes
    kPopupSaved = 2,
    kPopupNoChanges = 3,
    kPopupConfirmReset = 5,    // yes: the tab's defaults are written
    kPopupKeepDisplay = 8,     // the tried display mode goes back unless kept within 20 seconds
    kPopupCaptureKey = 9,      // the next accepted key goes into the chosen cell
    kPopupNone = 10,
    kPopupSaveFailed = 11,     // a write did not reach the disk; the edits stay for another try
};

// Popup buttons: the cursor while a popup is open.
enum PopupButton : int32_t { kPopupNo = 0, kPopupYes = 1, kPopupOk = 2 };

class OptionsMenu final : public CommonPopupOwnerMenuTask {
public:
    static constexpr uint32_t kSavingMinFrames = 31;

    OptionsMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
    ~OptionsMenu() override;

    void Update() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override;
    // Pointer: hovering over a row or a popup button moves the cursor there, a click decides it;
    // the footer's icons are decide and back.
    uint32_t HitTestPointer(int x, int y) override;

    // For the tests.
    uint32_t CurrentTab() const { return tab_; }
    bool IsTabBarFocused() const { return tabBarFocus_; }
    bool IsDirty() const { return dirty_; }
    uint32_t PopupKind() const { return popup_; }
    const std::vector<OptionRow>& Rows() const { return rows_; }
    const KeyTables& Keys() const { return keys_; }
    uint32_t KeyMode() const { return keyMode_; }
    const RevertCountdown& Countdown() const { return countdown_; }
    const config::AudioConfig& WorkingAudio() const { return audio_; }
    const GraphicsConfig& WorkingGraphics() const { return graphics_; }
    // The texts shown (value of a row, popup message, description).
    std::string ValueText(uint32_t row) const;
    std::string PopupText() const;
    std::string DescriptionText() const;
    TextManagerOption* Texts() const { return texts_.get(); }

private:
    // Focus and tabs.
    void ChangeTab(bool right);
    void EnterRows();
    void LeaveRows();
    void RequestLeaveRows();
    void LoadValues();
    void UpdateTabBar();
    void UpdateRows();
    void FollowStoredScreenMode();
    void StepCursorRow(int dir);
    void ApplyRowStep(uint32_t row, int dir, bool changed);
    void Confirm();
    void ResetToDefaults();
    bool CommitBasic();
    bool CommitPad();
    bool BindingsComplete() const;
    void StartCapture(uint32_t cell);
    void RestoreLiveAudio();
    void ApplyVolume(uint32_t row, bool preview);
    // Popups.
    void OpenPopup(uint32_t kind);
    void OpenSaving(bool written);
    void UpdatePopup();
    void ClosePopup(int32_t answer);
    void PollCapture();
    // Drawing.
    void Refresh();
    DescriptionState CurrentDescriptionState(int32_t cursor) const;
    void ShowDescriptions(int32_t cursor);
    void ShowRowLayers();
    void SetCastText(const char* layer, const char* cast, const std::string& text);
    void SetCastShown(const char* layer, const char* cast, bool shown);
    void SetLayerShown(const char* layer, bool shown);
    const MenuCursorLinkTable* TabTable() const;

    uint32_t tab_ = 0;
    bool tabBarFocus_ = true;
    bool dirty_ = false;
    bool leaving_ = false;
    StepState step_;
    std::vector<OptionRow> rows_;
    uint32_t popup_ = kPopupNone;
    uint32_t pendingPopup_ = kPopupNone;
    uint32_t popupFrames_ = 0;
    bool savingWritten_ = false;
    int32_t rowCursor_ = 0;  // the rows' cursor under a popup
    RevertCountdown countdown_;
    bool trialActive_ = false;
    KeyTables keys_;
    uint32_t keyMode_ = 0;
    uint32_t captureCell_ = 0;
    // What a click under the pointer does besides deciding: change tab, step the cursor row,
    // set a slider (kept by HitTestPointer, used by the decide the click gives).
    enum PointerAct : uint32_t { kPointNone, kPointTab, kPointStep, kPointSlider };
    uint32_t pointAct_ = kPointNone;
    int32_t pointValue_ = 0;
    bool DoPointerAct();
    GraphicsConfig graphics_;
    GraphicsConfig seenStored_;  // the stored graphics settings last seen (Alt+Enter changes them)
    config::AudioConfig audio_;
    config::AudioConfig storedAudio_;
    config::InputConfig input_;
    std::unique_ptr<TextManagerOption> texts_;
    // The popup scenes "window01" and "window02_popup1" (Saving), and the one the popup shows on.
    TideWalkScenePlayer* windows_[2] = {nullptr, nullptr};
    TideWalkScenePlayer* popupScene_ = nullptr;
    uint16_t shownCount_ = 0;  // the countdown's seconds the popup shows
};

MainMenuBaseTask* CreateOptionsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
// Puts the options menu into the sequencer's factory table (screen 7).
void RegisterOptionsScreen();

}  // namespace gumo::menu::options
