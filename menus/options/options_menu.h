// The options menu (menu screen 7): six tabs of settings (basic, graphics, mouse, pad layout,
// keyboard keys, audio). options_menu.cpp states the screen's rules, states and motions; the tabs
// and the popup are in option_tabs.h, the row model in option_rows.h. Declared here for the
// sequencer's factory table and for the tests.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/options/option_rows.h"
#include "menus/options/option_tabs.h"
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
    static constexpr uint32_t kSavingMinFrames = OptionPopup::kSavingMinFrames;

    OptionsMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
    ~OptionsMenu() override;

    void Update() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override;

    // ---- for the tabs and the popup ----
    // Shared state: the tab's values changed since loaded or committed; the stepping state.
    bool dirty = false;
    StepState step;
    bool IsTabBarFocused() const { return tabBarFocus_; }
    // A popup opens at the start of the next frame's popup work.
    void RequestPopup(uint32_t kind) { pendingPopup_ = kind; }
    // Saving opens; `written`: the write reached storage (else SaveFailed follows it).
    void OpenSaving(bool written);
    bool SavingWritten() const { return savingWritten_; }
    // Back to the tab bar this frame (after the handler's work).
    void RequestLeaveRows() { leaveRowsRequest_ = true; }
    bool LeaveRowsRequested() const { return leaveRowsRequest_; }
    // Cancel or up from the first row: DiscardChanges first when the tab changed; else back to the
    // tab bar with the sound (none: 0).
    void AskLeaveRows(int32_t se);
    // A pointer over a tab's row: the rows take the focus (as decide does, without its sound).
    void EnterRowsByPointer();
    // This frame's click (taken by the menu at the start of the frame).
    bool FrameClick() const { return frameClick_; }
    // The rows give the focus back to the tab bar.
    void ReturnToTabBar();
    // The graphics tab's edited display on trial; kept (stored) or dropped by the popup's answer.
    void TryGraphicsConfig(const GraphicsConfig& trial);
    bool TrialActive() const { return trialActive_; }
    // The cursor link table while the tab bar has the focus.
    static const MenuCursorLinkTable* TabBarTable();
    // The popup of a kind has closed (its closing motion ended) with an answer: its result, the
    // tab's cursor back.
    void ClosePopup(uint32_t kind, int32_t answer);
    // The cursor of the action being handled.
    int32_t ActionCursor() const { return actionCursor_; }
    TideWalkScenePlayer* PopupScene(uint32_t number) const { return windows_[number == 1 ? 1 : 0]; }
    void SetCastShown(const char* layer, const char* cast, bool shown);
    void SetLayerShown(const char* layer, bool shown);
    OptionTab* CurrentTabObject() const { return tabs_[tab_].get(); }
    GraphicsTab* Graphics() const;
    KeyboardTab* Keyboard() const;
    AudioTab* Audio() const;

    // For the tests.
    uint32_t CurrentTab() const { return tab_; }
    bool IsDirty() const { return dirty; }
    uint32_t PopupKind() const { return popup_->Kind(); }
    const OptionPopup* Popup() const { return popup_.get(); }
    const std::vector<OptionRow>& Rows() const { return CurrentTabObject()->Rows(); }
    const KeyTables& Keys() const;
    uint32_t KeyMode() const;
    const RevertCountdown& Countdown() const { return popup_->Countdown(); }
    const config::AudioConfig& WorkingAudio() const;
    const GraphicsConfig& WorkingGraphics() const;
    // The texts shown (value of a row, popup message, description).
    std::string ValueText(uint32_t row) const { return CurrentTabObject()->ValueText(row); }
    std::string PopupText() const { return popup_->Text(); }
    std::string DescriptionText() const;
    TextManagerOption* Texts() const { return texts_.get(); }

private:
    void ChangeTab(bool right);
    void EnterRows();
    void UpdateTabBar();
    void OpenPopup(uint32_t kind);
    void Refresh();

    uint32_t tab_ = 0;
    bool tabBarFocus_ = true;
    bool leaving_ = false;
    // The first opening transition has ended: a tab change sounds from then on.
    bool ready_ = false;
    bool leaveRowsRequest_ = false;
    bool savingWritten_ = false;
    bool trialActive_ = false;
    int32_t actionCursor_ = 0;
    uint32_t pendingPopup_ = kPopupNone;
    mydata::MydataTab* handler_ = nullptr;  // the shown tab, or the popup while it is open
    std::array<std::unique_ptr<OptionTab>, kTabCount> tabs_;
    std::unique_ptr<OptionPopup> popup_;
    // The menu's pointer areas (the tab arrows, the tab strip, the footer's decide and back): a
    // hover over the tab bar's areas leaves the rows, a click gives the area's button.
    void UpdatePointer();
    bool frameClick_ = false;
    std::unique_ptr<TextManagerOption> texts_;
    // The popup scenes "window01" and "window02_popup1" (Saving).
    TideWalkScenePlayer* windows_[2] = {nullptr, nullptr};
};

MainMenuBaseTask* CreateOptionsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
// Puts the options menu into the sequencer's factory table (screen 7).
void RegisterOptionsScreen();

}  // namespace gumo::menu::options
