// The player profile (menu screen 5): three tabs of value rows (player icon; favourite character,
// hometown and league rule; match decoration) with an OK row that saves, and the popups that ask,
// save and confirm. profile_menu.cpp states the screen's rules, states and motions;
// profile_values.h what each row means in the save records.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/decoration_list.h"
#include "menus/mydata/mydata_tab.h"
#include "menus/mydata/text_manager.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu::mydata {

class ProfileMenu;

enum ProfilePopupKind : uint32_t {
    kProfilePopupDiscard = 0,    // leave the rows without saving? (button 1 leaves)
    kProfilePopupSaving = 1,     // saving, closes by itself
    kProfilePopupSaved = 2,
    kProfilePopupNoChanges = 3,
    kProfilePopupReset = 5,      // reset the tab to its defaults? (button 1 resets and saves)
    kProfilePopupAskSave = 7,    // save this decoration? (button 1 saves)
    kProfilePopupFailed = 9,     // the save file did not take the settings
    kProfilePopupNone = 8,
};

enum ProfileWait : uint32_t {
    kProfileWaitOpen = 0,       // "setteing_panel" next_on (a tab opened)
    kProfileWaitClose = 1,      // "setteing_panel" out
    kProfileWaitPopupIn = 6,    // "window_popup_bg" in
    kProfileWaitPopupOut = 7,   // "window_popup_bg" out
    kProfileWaitButton = 8,     // a popup button's press
    kProfileWaitTab = 11,       // "setteing_panel" after a tab change
};

// The description line and the two popup texts of the profile menu.
class TextManagerPlayer final : public TextManagerBase {
public:
    TextManagerPlayer(TaskBase* owner, TideWalkScenePlayer* scene, TideWalkScenePlayer* window1,
                      TideWalkScenePlayer* window2);
    ~TextManagerPlayer() override;
    void Update() override;
    void ShowTabDescription(uint32_t tab);
    void ShowRowDescription(uint32_t tab, int32_t row);
    void ShowPopupMessage(uint32_t kind);
    void HidePopupTexts();
    void FollowPopup(const TideWalkLayerHandle& layer, bool visibleAtEnd, bool popupMode, uint32_t popupNumber);
    uint32_t DescriptionIndex() const { return description_; }
    uint32_t PopupIndex() const { return popupIndex_; }

private:
    std::unique_ptr<CastTextBox> description_box_, popup1_, popup2_;
    uint32_t description_ = 0;
    uint32_t popupIndex_ = 0;
    bool popupMode_ = false;
    bool visibleAtEnd_ = false;
    uint32_t popupNumber_ = 0;
};

struct ProfileRow {
    int32_t kind, min, max, value;
};

// The common part of the three tabs: value rows stepped with left and right, an OK row.
class ProfileTab : public MydataTab {
public:
    ProfileTab(ProfileMenu* menu, uint32_t tab);
    ~ProfileTab() override;

    void Open(uint32_t tab) override;
    void Update() override;
    void Hide() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SaveCursor() override;
    void RestoreCursor() override;
    void SetPanelsVisible(bool visible) override;
    void PlayInOut(bool in, uint32_t argument) override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;

    // Writes the rows into the save records and the save blocks; false when a write failed.
    bool Commit();
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t OkRow() const { return RowCount(); }
    int32_t Value(int32_t row) const { return rows_.at(static_cast<size_t>(row)).value; }
    // A row whose panel shows a message of a table of its own in that table's font instead.
    struct RowMessageRef {
        message::ResText* table = nullptr;
        ResArchiveFont* font = nullptr;
        uint32_t group = 0, index = 0;
    };
    virtual bool RowMessage(int32_t, RowMessageRef*) const { return false; }
    // One step of a row (Step of the row model): the next allowed value, wrapping when allowed.
    virtual int32_t Step(int32_t row, bool up);
    uint32_t TabIndex() const { return tab_; }
    // A row's panel (tests; empty before the panels are built).
    TideWalkLayerHandle RowPanel(int32_t row) const {
        return row >= 0 && static_cast<size_t>(row) < panels_.size() ? panels_[static_cast<size_t>(row)] : TideWalkLayerHandle();
    }

protected:
    virtual void LoadValues() = 0;
    virtual bool SaveValues() = 0;
    virtual bool IsValueAllowed(int32_t, int32_t) const { return true; }
    virtual void ShowPreview() {}
    virtual void HidePreview() {}
    virtual void UpdatePreview() {}
    virtual void OnDecideRow(int32_t) {}
    void FillRows();
    // A row's value as loaded (clamped into the row's range).
    void SetValue(int32_t row, int32_t value);
    ProfileMenu* menu_;

private:
    void BuildPanels();
    void PlacePanels();
    void UpdateArrows();
    void StepRows();
    void UpdatePointer();

    uint32_t tab_;
    std::vector<ProfileRow> rows_;
    std::vector<TideWalkLayerHandle> panels_, labels_;
    std::vector<std::unique_ptr<CastTextBox>> valueBoxes_;
    std::vector<MenuCursorLink> links_;
    MenuCursorLinkTable linkTable_{};
    TideWalkLayerHandle arrowRight_, arrowLeft_, okPanel_;
    int32_t savedCursor_ = 0;
    bool afterCommit_ = false;
    bool leaveAfterPopup_ = false;
    bool rowsEntered_ = false;
    bool built_ = false;
};

class ProfilePopup final : public MydataTab {
public:
    explicit ProfilePopup(ProfileMenu* menu);
    ~ProfilePopup() override;
    void Open(uint32_t kind) override;
    void Update() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    uint32_t Kind() const { return kind_; }
    // A button's layer (tests): 0 no, 1 yes, 2 OK.
    TideWalkLayerHandle Button(size_t b) const { return b < buttons_.size() ? buttons_[b] : TideWalkLayerHandle(); }

private:
    void RequestClose();
    void PlaceButtons();
    ProfileMenu* menu_;
    uint32_t kind_ = kProfilePopupNone;
    TideWalkScenePlayer* window_ = nullptr;
    std::array<TideWalkLayerHandle, 3> buttons_;  // 0 no, 1 yes (confirms), 2 OK
    int32_t frames_ = 0;
    bool closeRequest_ = false;
    bool closing_ = false;
    bool saveFailed_ = false;
};

class ProfileMenu final : public CommonPopupOwnerMenuTask {
public:
    static constexpr uint8_t kDrawLayer = 80;
    static constexpr uint8_t kPopupDrawLayer = 20;
    static constexpr uint32_t kTabCount = 3;

    ProfileMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
    ~ProfileMenu() override;

    void Update() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override;
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // For the tabs and the popup.
    void RequestPopup(uint32_t kind) { pendingPopup_ = kind; }
    void RequestLeaveRows() { leaveRowsRequest_ = true; }
    void ClosePopup();
    void DoAction(uint32_t action, bool fromButton);
    void Play(const char* layer, const char* motion, bool restart = true);
    void PlayOn(TideWalkScenePlayer* scene, const char* layer, const char* motion);
    TideWalkLayerHandle Layer(const char* name) const;
    TideWalkScenePlayer* MainScene() const { return GetScenePlayer(); }
    TideWalkScenePlayer* Window(int number) const { return number == 1 ? window2_ : window1_; }
    TextManagerPlayer* Texts() const { return texts_.get(); }
    void SetHint(uint32_t layout);
    // The catalogue the decoration tab offers (built with the menu).
    const DecorationItemList& Decorations() const { return decorations_; }

    bool dirty = false;
    bool resetAfterPopup = false;
    bool stepHitEnd = false;
    bool wrapAllowed = true;
    bool tabBarFocus = true;
    bool popupOpen = false;
    bool ready = false;

    uint32_t Tab() const { return tab_; }
    ProfileTab* GetTab(uint32_t tab) const { return tab < kTabCount ? tabs_[tab].get() : nullptr; }
    ProfileTab* CurrentTab() const { return tabs_[tab_].get(); }
    MydataTab* CurrentHandler() const { return handler_; }
    ProfilePopup* GetPopup() const { return popup_.get(); }
    uint32_t PendingPopup() const { return pendingPopup_; }

private:
    void CreateScenes();
    void OpenPopup(uint32_t kind);
    void ChangeTab(bool right);
    void UpdatePointer();

    uint32_t tab_ = 0;
    MydataTab* handler_ = nullptr;
    std::array<std::unique_ptr<ProfileTab>, kTabCount> tabs_;
    std::unique_ptr<ProfilePopup> popup_;
    std::unique_ptr<TextManagerPlayer> texts_;
    TideWalkScenePlayer* window1_ = nullptr;  // "window01": the popup with buttons
    TideWalkScenePlayer* window2_ = nullptr;  // "window02_popup1": the saving popup
    DecorationItemList decorations_;
    uint32_t pendingPopup_ = kProfilePopupNone;
    bool leaveMenuRequest_ = false;
    bool leaveRowsRequest_ = false;
};

MainMenuBaseTask* CreateProfileMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);

}  // namespace gumo::menu::mydata
