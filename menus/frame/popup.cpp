/*
 * Runs a popup's window by starting a motion and polling for its end. Open and Close only start
 * the motion and mark the popup busy; Update later sees the end and calls the matching hook. The
 * open flag rises as opening starts and falls only after closing has ended, so Open does nothing
 * during the closing motion. Item ids, result and close-to request are kept for the owner to read.
 */
#include "menus/frame/popup.h"

#include <algorithm>

#include "menus/frame/menu_scene.h"
#include "src/graphic/tidewalk/layer.h"

namespace gumo::menu {

PopupController::PopupController(TideWalkScenePlayer* player, const MenuCursorLinkTable* links, bool startClosed)
    : links_(links), player_(player) {
    if (player_ == nullptr) return;
    if (startClosed) {
        if (TideWalk::Layer* window = FindLayer(player_, kPopupWindowLayer)) {
            window->SetAnimationByName(kMotionOut);
            window->SetFrame(1.0f);
            player_->UpdateAnimation();
        }
    }
    player_->SetVisible(false);
}

PopupController::~PopupController() { delete player_; }

void PopupController::Open() {
    if (open_) return;
    open_ = true;
    if (player_ != nullptr) player_->SetVisible(true);
    PlayOpenClose(true);
    OnOpen();
}

void PopupController::Close() {
    if (!open_) return;
    PlayOpenClose(false);
    OnClose();
}

void PopupController::CloseToPopup(int32_t index) {
    // Recorded before Close, so an OnClose hook can already see the request.
    closeToPending_ = true;
    closeTo_ = index;
    Close();
}

void PopupController::ClearCloseTo() {
    closeToPending_ = false;
    closeTo_ = -1;
}

void PopupController::PlayOpenClose(bool open) {
    TideWalk::Layer* window = FindLayer(player_, kPopupWindowLayer);
    if (window != nullptr) window->SetAnimationByName(open ? kMotionIn : kMotionOut);
    // A null window is still waited on: the next Update treats it as ended and runs the hook.
    WaitForMotion(window, open ? kMotionOpen : kMotionClose);
}

void PopupController::WaitForMotion(TideWalk::Layer* layer, uint32_t kind) {
    busy_ = true;
    watched_ = layer;
    watchedKind_ = kind;
}

void PopupController::Update() {
    if (!busy_ || (watched_ != nullptr && !watched_->IsAnimationEnded())) return;
    // Cleared before the hook, so the hook can start another wait without it being wiped here.
    busy_ = false;
    watched_ = nullptr;
    switch (watchedKind_) {
        case kMotionOpen:
            OnOpened();
            break;
        case kMotionClose:
            // During OnClosed the scene is not yet hidden and IsOpen still answers true.
            OnClosed();
            if (player_ != nullptr) player_->SetVisible(false);
            open_ = false;
            break;
        case kMotionNone:
            break;
        default:
            OnMotionEnd(watchedKind_);
            break;
    }
}

void PopupController::SetItemIds(const uint32_t* ids, int32_t count) {
    // Ids past the fifth are dropped (7 become 5); a negative count stores none.
    itemCount_ = std::clamp<int32_t>(count, 0, 5);
    for (int32_t i = 0; i < itemCount_; ++i) itemIds_[i] = ids[i];
}

int32_t PopupController::GetItemIds(uint32_t* out, int32_t capacity) const {
    const int32_t n = std::min(itemCount_, capacity);
    for (int32_t i = 0; i < n; ++i) out[i] = itemIds_[i];
    // Returns the stored count, not the copied one: with 5 ids and capacity 3, it writes 3 and
    // returns 5.
    return itemCount_;
}

void PopupController::SetResult(uint32_t result) {
    result_ = result;
    resultReady_ = true;
}

uint32_t PopupController::TakeResult() {
    // Only the flag is cleared; GetResult keeps answering the old value.
    resultReady_ = false;
    return result_;
}

void PopupController::OnAction(uint32_t, int32_t) { Close(); }

int32_t HitTestRectList(PopupController* popup, float x, float y) {
    if (popup == nullptr) return -1;
    popup->RefreshHitRects();
    const auto& rects = popup->GetHitRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const PopupController::HitRect& r = rects[i];
        // Edges count as inside: left 10, width 20 holds x from 10 to 30. On a shared edge the
        // earlier rectangle wins.
        if (r.left <= x && x <= r.left + r.width && r.top <= y && y <= r.top + r.height) return static_cast<int32_t>(i);
    }
    return -1;
}

void SetPopupDrawOrder(TideWalkScenePlayer* player) {
    if (player != nullptr) player->SetLayer(kPopupDrawLayer);
}

}  // namespace gumo::menu
