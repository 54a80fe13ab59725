// The viewing menu (menu screen 8) and its pages: own replays (page 0), everyone's replays (1),
// the staff roll (2) and the music player (3). viewing_menu.cpp states the menu's rules, states
// and motions; replay_page.cpp and music_page.cpp those of the pages.
//
// What the pages may ask of the menu is declared here; the menu alone decides the focus (page
// tabs or the page's rows), the page shown, the popups and the hand-over to the staff roll.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/mydata_tab.h"
#include "menus/mydata/replay_list.h"
#include "menus/mydata/text_manager.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu::mydata {

class ReplayPage;
class MusicPage;
class ViewingPopup;

// Popup kinds of the replay pages.
enum PopupKind : uint32_t {
    kPopupReplayMenu = 0,       // watch, delete, close
    kPopupConfirmDelete = 1,    // delete the selected replay? (yes = button 4)
    kPopupWait = 2,             // while the page writes or deletes
    kPopupConfirmDeleteAll = 3, // delete every replay of the page that is not a favourite?
    kPopupFavouritesFull = 4,
    kPopupFavouriteNotice = 5,
    kPopupNone = 6,
    kPopupDeleteFailed = 7,     // a delete the save file did not take
    kPopupDamaged = 8,          // the replay cannot be played
    kPopupMarksFailed = 9,      // the favourite and viewed marks were not written
};

// Motion wait ids of the menu and its pages.
enum ViewingWait : uint32_t {
    kWaitOpening = 0,      // "setting_panel" in
    kWaitClosing = 1,      // "setting_panel" out
    kWaitRowPress = 2,     // the decided row's "press"
    kWaitPopupIn = 4,      // a popup's "window_popup_bg" in
    kWaitPopupOut = 5,     // ... out
    kWaitButtonPress = 6,  // a popup button's "press"
    kWaitPageChange = 11,  // "setting_panel" after a page change
};

class ViewingMenu final : public CommonPopupOwnerMenuTask {
public:
    static constexpr uint8_t kDrawLayer = 80;
    static constexpr uint8_t kPopupDrawLayer = 20;

    ViewingMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
    ~ViewingMenu() override;

    void Update() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override;
    // The menu tests its own pointer areas (the base's are off).
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // For the pages.
    void RequestPopup(uint32_t kind) { pendingPopup_ = kind; }
    void RequestTabBarFocus() { tabBarRequest_ = true; }
    void SetStepEndReached(bool v) { stepEndReached_ = v; }
    bool IsStepEndReached() const { return stepEndReached_; }
    void SetStepWrapAllowed(bool v) { stepWrapAllowed_ = v; }
    bool IsStepWrapAllowed() const { return stepWrapAllowed_; }
    void ShowNoteEffect(uint32_t mode);
    void HideNoteEffect();
    void PlayInOut(bool in, uint32_t argument);
    void SetMascotVisible(bool visible);
    void StartStaffRoll();
    // Action 0 (decide) or 1 (cancel) as if pressed; from the pointer too.
    void DoAction(uint32_t action, bool fromDecideButton);
    void SetActionsEnabled(bool on) { SetInputAccepted(on); }
    void ClosePopup();
    void SetFooter(uint32_t layout);
    // Plays a motion on a layer of the main scene without holding the input.
    void Play(const char* layer, const char* motion, bool restart = true);
    TideWalkLayerHandle Layer(const char* name) const;

    bool tabBarFocus = true;
    bool popupOpen = false;
    bool ready = false;
    bool inputLock = false;
    bool active = true;

    uint32_t CurrentPage() const;
    TideWalkScenePlayer* MainScene() const { return GetScenePlayer(); }
    TideWalkScenePlayer* PopupScene(int number) const;  // 1..4
    TextManagerKansyou* Texts() const { return texts_.get(); }
    ReplayPage* GetReplayPage() const { return replayPage_.get(); }
    MusicPage* GetMusicPage() const { return musicPage_.get(); }
    ViewingPopup* GetPopup() const { return popup_.get(); }
    MydataTab* CurrentHandler() const { return handler_; }
    uint32_t PendingPopup() const { return pendingPopup_; }
    bool IsLeavingForStaffRoll() const { return leaving_ || staffRoll_; }

private:
    void CreateScenes();
    void OpenPopup(uint32_t kind);
    void ChangePage(bool right);
    void UpdatePointer();
    void UpdatePageArrows();
    void UpdateSettingPanel();
    void UpdateNoteEffect();
    void UpdateMascot();
    MydataTab* PageHandler(uint32_t page) const;

    std::unique_ptr<MusicPage> musicPage_;
    std::unique_ptr<ReplayPage> replayPage_;
    std::unique_ptr<ViewingPopup> popup_;
    MydataTab* handler_ = nullptr;
    std::array<TideWalkScenePlayer*, 4> popups_ = {};  // popup scenes 1..4 (work items of this task)
    std::unique_ptr<TextManagerKansyou> texts_;
    bool tabBarRequest_ = false;
    bool stepEndReached_ = false;
    bool stepWrapAllowed_ = false;
    uint32_t pendingPopup_ = kPopupNone;
    uint32_t noteMode_ = 0;
    uint32_t pageAtPopup_ = 0;
    TaskHandle staffRollHandle_;
    bool staffRoll_ = false;
    bool leaving_ = false;
};


}  // namespace gumo::menu::mydata
