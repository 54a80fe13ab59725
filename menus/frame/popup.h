// A popup window over a menu screen: its own scene player, cursor table and result.
//
// Rules of a popup:
// - Life: closed (scene hidden) -> opening (busy, watched motion kind 1) -> open -> closing (busy,
//   kind 2) -> closed. The base plays "in" / "out" on the layer "window_popup_bg" and watches it;
//   a concrete popup may watch other layers (kinds 3 and up reach OnMotionEnd).
// - Its owner (CommonPopupOwnerMenuTask) feeds it the cursor and the actions while it is open and
//   settled, and calls its Update every frame while it is owner-driven.
// - A popup decides by SetResult (0 decided, 1 cancelled, or its own values); the owner hands the
//   result to its OnPopupResult exactly once. The base OnAction cancels and closes.
// - CloseToPopup closes this popup and asks the owner to open another once it has closed.
// - A watched layer that the scene lacks counts as ended (a popup never hangs on a missing name).
// - Hooks run in the owner's update pass, except OnScenePlayerUpdate (before a draw; it may only
//   change casts).
#pragma once
#include <cstdint>
#include <vector>

#include "menus/frame/outgame_task.h"

namespace gumo {
class MessageManager;
}

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu {

inline constexpr const char* kPopupWindowLayer = "window_popup_bg";

class PopupController {
public:
    enum MotionKind : uint32_t {
        kMotionNone = 0,
        kMotionOpen = 1,
        kMotionClose = 2,
        kMotionOwn = 3,  // first kind of a concrete popup's own motions
    };
    enum Result : uint32_t { kResultDecided = 0, kResultCancelled = 1 };
    // A pointer rectangle in target pixels (x right, y down).
    struct HitRect {
        float left, top, width, height;
    };

    // Takes the scene player (owned). startClosed puts "window_popup_bg" at its closed pose.
    // The player is hidden until the popup opens.
    PopupController(TideWalkScenePlayer* player, const MenuCursorLinkTable* links, bool startClosed);
    virtual ~PopupController();
    PopupController(const PopupController&) = delete;
    PopupController& operator=(const PopupController&) = delete;

    void Open();
    void Close();
    void CloseToPopup(int32_t index);
    // Plays "in" (open) or "out" on "window_popup_bg" and watches it.
    virtual void PlayOpenClose(bool open);
    // Busy until the layer's motion ends; kind says what the end means.
    void WaitForMotion(TideWalk::Layer* layer, uint32_t kind);
    // Ends a watched motion (see the rules).
    virtual void Update();

    virtual bool IsBusy() { return busy_; }
    bool IsInMotion() const { return busy_; }
    bool IsOpen() const { return open_; }
    virtual int32_t GetCursor() { return cursor_; }
    void SetCursor(int32_t cursor) { cursor_ = cursor; }
    const MenuCursorLinkTable* GetCursorTable() const { return links_; }
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }
    bool IsOwnerDriven() const { return ownerDriven_; }
    void SetOwnerDriven(bool driven) { ownerDriven_ = driven; }
    void SetItemIds(const uint32_t* ids, int32_t count);
    virtual int32_t GetItemIds(uint32_t* out, int32_t capacity) const;

    // The popup's answer; the owner delivers it once.
    void SetResult(uint32_t result);
    uint32_t GetResult() const { return result_; }
    bool IsResultReady() const { return resultReady_; }
    // The owner took the result.
    uint32_t TakeResult();

    bool IsCloseToPending() const { return closeToPending_; }
    int32_t GetCloseToIndex() const { return closeTo_; }
    void ClearCloseTo();

    // Hooks.
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnOpened() {}
    virtual void OnClosed() {}
    virtual void OnMotionEnd(uint32_t) {}
    virtual bool OnCursorMove(int32_t) { return true; }
    // Action numbers as the owner's OnAction; the base closes the popup.
    virtual void OnAction(uint32_t action, int32_t cursor);
    // False: the cursor goes back to 0 once the popup has closed.
    virtual bool KeepsCursor() { return true; }
    virtual void OnButtonPressed(uint32_t, uint32_t) {}
    virtual int32_t OnPointerEvent(uint32_t, int32_t, int32_t) { return 0; }
    virtual void OnScenePlayerUpdate(TideWalkScenePlayer*) {}
    virtual void BuildLayout() {}
    // Before HitTestRectList reads the rectangles.
    virtual void RefreshHitRects() {}

    const std::vector<HitRect>& GetHitRects() const { return hitRects_; }
    void SetHitRects(std::vector<HitRect> rects) { hitRects_ = std::move(rects); }

    // Set by the owner each frame it feeds input, and when decide acted on the popup.
    bool ownerDrivenCursor = false;
    bool decided = false;

private:
    uint32_t itemIds_[5] = {};
    int32_t itemCount_ = 0;
    bool ownerDriven_ = true;
    uint32_t result_ = 0;
    bool resultReady_ = false;
    int32_t cursor_ = 0;
    const MenuCursorLinkTable* links_;
    TideWalkScenePlayer* player_;
    TideWalk::Layer* watched_ = nullptr;
    uint32_t watchedKind_ = kMotionNone;
    bool busy_ = false;
    bool open_ = false;
    int32_t closeTo_ = -1;
    bool closeToPending_ = false;
    std::vector<HitRect> hitRects_;
};

// Index of the popup's first hit rectangle holding the point (target pixels), -1 for none.
int32_t HitTestRectList(PopupController* popup, float x, float y);
// Puts a popup's scene player on draw layer 19.
void SetPopupDrawOrder(TideWalkScenePlayer* player);
constexpr uint8_t kPopupDrawLayer = 19;

}  // namespace gumo::menu
