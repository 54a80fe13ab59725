// The handler interface of every page, tab and popup of the my-data menus.
//
// Rules:
// - A my-data menu (viewing, options, profile, records) routes its input to exactly one current
//   handler: a page of the menu or the popup shown over it. The menu calls the operations below;
//   an operation a handler does not need does nothing (the defaults).
// - Focus: a menu's page tabs hold the focus until the player enters a page's rows (EnterRows);
//   LeaveRows gives it back. SaveCursor / RestoreCursor keep a page's cursor around a popup.
// - Answers: OnCursorMoved answers whether the move was taken (the menu then plays the cursor
//   sound); OnMotionEnd answers whether the menu keeps waiting (as OnWaitMotionEnd of the menu
//   base).
// - Families add their own operations after these; main thread only.
#pragma once
#include <cstdint>

namespace gumo::menu {
class CommonPopupOwnerMenuTask;
}

namespace gumo::menu::mydata {

class MydataTab {
public:
    explicit MydataTab(CommonPopupOwnerMenuTask* owner) : owner_(owner) {}
    virtual ~MydataTab() = default;
    MydataTab(const MydataTab&) = delete;
    MydataTab& operator=(const MydataTab&) = delete;

    // The page index (or the popup kind) this handler opens with.
    virtual void Open(uint32_t) {}
    // A records page became the current one.
    virtual void Activate() {}
    // Once a frame while current.
    virtual void Update() {}
    virtual void Hide() {}
    // The page's rows take the focus from the page tabs, and give it back.
    virtual void EnterRows() {}
    virtual void LeaveRows() {}
    // The menu is left (option and profile tabs write back here).
    virtual void PlayExit() {}
    virtual void SaveCursor() {}
    virtual void RestoreCursor() {}
    virtual void SetPanelsVisible(bool) {}
    // Plays the page's in or out motions (argument: the page's own use).
    virtual void PlayInOut(bool, uint32_t) {}
    virtual void OnAction(uint32_t) {}
    // True: the move was taken.
    virtual bool OnCursorMoved(int32_t) { return false; }
    // True: the menu keeps waiting.
    virtual bool OnMotionEnd(const char*, uint32_t) { return false; }

    CommonPopupOwnerMenuTask* Owner() const { return owner_; }

private:
    CommonPopupOwnerMenuTask* owner_;
};

}  // namespace gumo::menu::mydata
