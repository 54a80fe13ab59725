/*
 * Runs a menu screen's frame: it updates the footer glyphs, then waits for a motion or turns input
 * into an action or a cursor move, and ends with EndUpdate. The second class adds a set of popups,
 * at most one of them current. While one is current, Update feeds input to it instead of the
 * screen, passes its result to the owner and finishes its closing. Popups borrow the screen's
 * cursor and cursor table, which are saved on opening and given back after closing.
 */
#include "menus/frame/menu_tw_task.h"

#include <cstdio>
#include <cstring>

#include "src/graphic/draw_list.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace gumo::menu {

// ---- CommonMenuTWTask ----

CommonMenuTWTask::CommonMenuTWTask(TaskBase* parent) : MainMenuBaseTask(parent) {
    ResetDrawLayerDepths();
    SetState(kStateFadeIn);
    SceneSwitcher::SetReturnScene(kSceneAttention, 0);
}

CommonMenuTWTask::~CommonMenuTWTask() {
    // Only a screen that attached itself detaches, so one that never did leaves another screen's
    // button set in place.
    if (MenuFrame* frame = MainMenuSeq::GetMenuFrame(); frame != nullptr && attachedToFrame_) frame->SetButtonSet(-1);
}

void CommonMenuTWTask::Update() {
    UpdateFrameHint();
    PreStep();
    switch (GetState()) {
        case kStateStart:
            // The state changes before the hooks run, so a state that OnInputStart sets is not
            // overwritten.
            SetState(kStateInputLoop);
            BuildBackgroundAndFrame();
            OnInputStart();
            break;
        case kStateInputLoop: {
            // The motion wait is stepped first, so it goes on even while the screen accepts no
            // input.
            if (UpdateMotionWait() || !inputAccepted_) break;
            // A click on an area acts through its button in the next frame, not as this frame's decide.
            if (TakeClickOverArea()) break;
            uint32_t action = 0;
            if (ReadAction(&action)) {
                OnAction(action, GetCursor());
            } else {
                MoveCursorStep();
            }
            break;
        }
        // States other than start and input loop, such as the fade-in set by the constructor,
        // belong to the base class.
        default:
            OutgameTask::Update();
            break;
    }
    EndUpdate();
}

void CommonMenuTWTask::UpdateFrameHint() {
    if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->UpdateDeviceHintType(Input().IsKeyboardInUse());
}

void CommonMenuTWTask::PreStep() {
    // A second call before EndUpdate only clears the decide mark, so the repeat gate advances once
    // per frame.
    if (preStepDone_) {
        decidedThisFrame_ = false;
        return;
    }
    if (repeatGate_ < kRepeatGateFrames) ++repeatGate_;
    // A refresh requested by RepeatGatePasses waits until the direction is released, so it does
    // not disturb a running repeat.
    if (refreshPending_ && Input().GetDirectionHeld(0) == 0) {
        RefreshCursor(GetCursor());
        refreshPending_ = false;
    }
    preStepDone_ = true;
    decidedThisFrame_ = false;
}

void CommonMenuTWTask::EndUpdate() {
    PostUpdate();
    EndClickUpdate();
    preStepDone_ = false;
}

// Answers at most one action per frame: decide wins, then the table order counts. With B and X
// pressed together the action is cancel. *action is written only when the answer is true.
bool CommonMenuTWTask::ReadAction(uint32_t* action) {
    static constexpr struct {
        uint32_t mask;
        uint32_t action;
    } kButtons[] = {{kButtonB, kActionCancel},          {kButtonX, kActionX},
                    {kButtonY, kActionY},               {kButtonLeftShoulder, kActionLeftShoulder},
                    {kButtonRightShoulder, kActionRightShoulder}};
    bool found = false;
    if (IsDecidePressed()) {
        decidedThisFrame_ = true;
        *action = kActionDecide;
        found = true;
    } else {
        for (const auto& b : kButtons) {
            if (Input().IsTriggered(0, b.mask)) {
                *action = b.action;
                found = true;
                break;
            }
        }
    }
    // A decide or a cancel ends the move countdown, as the base input loop does.
    if (found && *action <= kActionCancel) StopMoveCountdown();
    return found;
}

void CommonMenuTWTask::MoveCursorStep() {
    // Through the base update: it gives back a finished loading-screen hold and holds the cursor
    // still while an accepted invitation waits to be handed over (the buttons above still act).
    OutgameTask::Update();
    if (!cursorMoved) return;
    // The base has already moved the cursor; a screen that refuses the move gets the previous
    // position back.
    if (!OnCursorMove(GetCursor())) SetCursor(GetPreviousCursor());
    // Cleared last, so the same move is not handled again in the next frame.
    cursorMoved = false;
}

bool CommonMenuTWTask::UpdateMotionWait() {
    if (!waitPending_) return false;
    // OnWaitMotionEnd answers true to keep waiting, for example after it has started a new wait,
    // which DropMotionWait would erase.
    if (IsWaitMotionDone() && !OnWaitMotionEnd(waitName_, waitId_)) DropMotionWait();
    // Also true in the frame in which the wait ends, so input resumes one frame later.
    return true;
}

// A missing player or layer counts as done; otherwise the screen would stay locked waiting for a
// motion that cannot end.
bool CommonMenuTWTask::IsWaitMotionDone() {
    if (waitByLayer_) return waitLayer_ == nullptr || waitLayer_->IsAnimationEnded();
    if (waitPlayer_ == nullptr) return true;
    TideWalk::Layer* layer = FindLayer(waitPlayer_, waitName_);
    return layer == nullptr || layer->IsAnimationEnded();
}

void CommonMenuTWTask::WaitMotionByName(TideWalkScenePlayer* player, const char* layer, uint32_t id) {
    const size_t length = layer != nullptr ? std::strlen(layer) : 0;
    // A name that is too long starts no wait and leaves an earlier one untouched. Cutting it could
    // name a different layer.
    if (length > kWaitNameCapacity) {
        log::Warn("menu: the layer name \"%.40s\" is too long to wait for", layer);
        return;
    }
    std::memcpy(waitName_, layer, length);
    waitName_[length] = '\0';
    waitPlayer_ = player;
    waitId_ = id;
    waitByLayer_ = false;
    waitPending_ = true;
    if (player != nullptr && FindLayer(player, waitName_) == nullptr)
        log::Warn("menu: waiting for the layer \"%s\", which the scene does not have", waitName_);
}

void CommonMenuTWTask::DropMotionWait() {
    waitPending_ = false;
    waitPlayer_ = nullptr;
    waitLayer_ = nullptr;
}

// Keeps the layer pointer itself, so the layer must live until the wait ends. The name is copied
// only for OnWaitMotionEnd and may be cut to the buffer's size.
void CommonMenuTWTask::WaitMotion(TideWalk::Layer* layer, uint32_t id) {
    waitLayer_ = layer;
    waitName_[0] = '\0';
    if (layer != nullptr) std::snprintf(waitName_, sizeof waitName_, "%s", layer->GetName().c_str());
    waitId_ = id;
    waitByLayer_ = true;
    waitPending_ = true;
}

void CommonMenuTWTask::OnButtonPressed(uint32_t, uint32_t id) {
    if (MainMenuSeq::GetMenuFrame() != nullptr) OnButtonCommand(id);
}

void CommonMenuTWTask::AttachToMenuFrame(int32_t buttonSet) {
    MenuFrame* frame = MainMenuSeq::GetMenuFrame();
    if (attachedToFrame_ || frame == nullptr) return;
    // Makes later calls do nothing and tells the destructor to detach.
    attachedToFrame_ = true;
    frame->AttachDelegate(this);
    frame->SetButtonSet(buttonSet);
}

void CommonMenuTWTask::BuildBackgroundAndFrame() {
    if (noFrame_) return;
    // A sequencer's screen only adjusts the shared frame. Any other screen builds its own
    // background and frame, once, with itself as the owner of their scene players.
    if (IsOwnedBySequencer()) {
        ChangeHintLayout(GetHintLayout());
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->SetControllerPanelHidden(controllerPanelHidden_);
        return;
    }
    if (!ownBackground_) ownBackground_ = CreateMenuBackground(this);
    if (!ownFrame_) {
        ownFrame_ = std::make_unique<MenuFrame>(this, controllerPanelHidden_);
        ownFrame_->SetHintLayout(GetHintLayout());
    }
}

// ---- CommonPopupOwnerMenuTask ----

CommonPopupOwnerMenuTask::CommonPopupOwnerMenuTask(TaskBase* parent) : CommonMenuTWTask(parent) {}

CommonPopupOwnerMenuTask::~CommonPopupOwnerMenuTask() { DestroyPopups(); }

void CommonPopupOwnerMenuTask::ReservePopups(int32_t count) {
    // Slots can be reserved only while there are none; DestroyPopups sets the count back to 0 and
    // allows it again.
    if (count_ != 0 || count < 0 || count > kMaxPopups) return;
    for (int32_t i = 0; i < count; ++i) popups_[i].reset();
    count_ = count;
}

void CommonPopupOwnerMenuTask::RegisterPopup(int32_t index, std::unique_ptr<PopupController> popup) {
    // An index outside the reserved slots is refused, and the popup passed in is destroyed with
    // the parameter.
    if (index < 0 || index >= count_) return;
    // A popup's scene starts hidden.
    if (popup && popup->GetScenePlayer() != nullptr) popup->GetScenePlayer()->SetVisible(false);
    popups_[index] = std::move(popup);
}

void CommonPopupOwnerMenuTask::DestroyPopups() {
    for (auto& p : popups_) p.reset();
    count_ = 0;
    // Without this, current_ would go on naming an emptied slot and a queued popup would stay
    // queued.
    current_ = pending_ = -1;
}

PopupController* CommonPopupOwnerMenuTask::GetPopup(int32_t index) const {
    // Bounds are checked here, so callers can pass current_ even when it is -1 and get null.
    return index >= 0 && index < count_ ? popups_[index].get() : nullptr;
}

bool CommonPopupOwnerMenuTask::IsPopupOpen() const {
    const PopupController* p = GetPopup(current_);
    return p != nullptr && p->IsOpen();
}

bool CommonPopupOwnerMenuTask::IsPopupSettled() const {
    const PopupController* p = GetPopup(current_);
    return p != nullptr && !p->IsInMotion();
}

int32_t CommonPopupOwnerMenuTask::OnPointerEvent(uint32_t kind, int32_t x, int32_t y) {
    PopupController* p = GetPopup(current_);
    // With no open popup to take the event, the answer is the current index, -1 for none.
    if (p == nullptr || !p->IsOpen()) return current_;
    return p->OnPointerEvent(kind, x, y);
}

void CommonPopupOwnerMenuTask::OnScenePlayerUpdate(TideWalkScenePlayer* player) {
    if (PopupController* p = GetPopup(current_)) p->OnScenePlayerUpdate(player);
}

bool CommonPopupOwnerMenuTask::IsButtonAvailable() {
    if (!AreButtonsEnabled()) return false;
    // A motion wait blocks the screen's buttons, but not those of a popup open above it.
    return !IsWaitPending() || IsPopupOpen();
}

void CommonPopupOwnerMenuTask::Update() {
    PopupController* p = GetPopup(current_);
    if (GetState() != kStateInputLoop || p == nullptr) {
        if (GetState() == kStateInputLoop) openedNotified_ = false;
        CommonMenuTWTask::Update();
        return;
    }
    UpdateFrameHint();
    PreStep();
    // Owner-driven popups get their update from this call.
    if (p->IsOwnerDriven()) p->Update();
    // A result that is already waiting goes out before new input is read. The pointer is fetched
    // again because the owner's handler may replace or destroy popups.
    p = DeliverResult();
    if (p != nullptr) StepPopup(p);
    EndUpdate();
}

void CommonPopupOwnerMenuTask::StepPopup(PopupController* p) {
    if (p->IsInMotion()) return;  // input held while it opens or closes
    // No longer moving and not open means the closing motion has finished.
    if (!p->IsOpen()) {
        ClosePopupStep(p);
        return;
    }
    // The owner hears of the opening once, and the popup gets its first input no earlier than the
    // next frame.
    if (!openedNotified_) {
        OnPopupOpened(current_);
        openedNotified_ = true;
        return;
    }
    if (p->IsBusy() || !inputAccepted_) return;
    FeedPopup(p);
    // Hands over a result caused by this frame's input without waiting a frame.
    DeliverResult();
}

PopupController* CommonPopupOwnerMenuTask::DeliverResult() {
    PopupController* p = GetPopup(current_);
    if (p != nullptr && p->IsResultReady()) {
        OnPopupResult(current_, p->TakeResult());
        p = GetPopup(current_);  // the owner may have changed its popups
    }
    return p;
}

void CommonPopupOwnerMenuTask::FeedPopup(PopupController* p) {
    // The screen's cursor leads while a popup is current; the popup's copy is brought into line
    // before it sees input.
    p->SetCursor(GetCursor());
    p->ownerDrivenCursor = true;
    if (TakeClickOverArea()) return;
    uint32_t action = 0;
    if (IsDecidePressed()) {
        decidedThisFrame_ = true;
        p->decided = true;
        action = kActionDecide;
    } else if (Input().IsTriggered(0, kButtonB)) {
        action = kActionCancel;
    } else if (Input().IsTriggered(0, kButtonX)) {
        action = kActionX;
    } else if (Input().IsTriggered(0, kButtonY)) {
        action = kActionY;
    } else {
        OutgameTask::Update();  // as MoveCursorStep
        if (cursorMoved) {
            // Without a direction held the hover hit test moved the cursor: the popup may already
            // have followed it (its own hit test), else it is asked as for a direction.
            const bool byPointer = Input().GetDirectionHeld(0) == 0;
            // A pointer move skips the repeat gate. A direction move must pass the gate first, so
            // the popup is not asked about a repeat that comes too early.
            const bool accepted = byPointer ? p->GetCursor() == GetCursor() || p->OnCursorMove(GetCursor())
                                            : RepeatGatePasses() && p->OnCursorMove(GetCursor());
            if (accepted) {
                p->SetCursor(GetCursor());
            } else {
                SetCursor(GetPreviousCursor());
            }
            cursorMoved = false;
        }
        return;
    }
    p->OnAction(action, GetCursor());
    // The popup may have moved its cursor while handling the action, so the screen follows it.
    if (p->GetCursor() != GetCursor()) SetCursor(p->GetCursor());
}

bool CommonPopupOwnerMenuTask::RepeatGatePasses() {
    // Moves other than horizontal repeats pass at once and set the counter to -1, which PreStep
    // raises to 0 in the next frame.
    if (!horizontalRepeatMove) {
        repeatGate_ = -1;
        return true;
    }
    // PreStep adds 1 per frame, so after a passed repeat the next one has to wait until
    // kRepeatGateFrames is reached. A refused repeat does not restart the count.
    if (repeatGate_ < kRepeatGateFrames) return false;
    refreshPending_ = true;
    repeatGate_ = 0;
    return true;
}

void CommonPopupOwnerMenuTask::ClosePopupStep(PopupController* p) {
    const int32_t index = current_;
    // Undoes the hiding that OpenPopup does for popups that are not owner-driven.
    if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->SetVisible(true);
    p->OnClosed();
    OnPopupClosed(index, p->GetResult());
    // The screen's own cursor table returns before a follow-up popup can install its own.
    if (linksSaved_) SetCursorTable(savedLinks_);
    if (!p->KeepsCursor()) p->SetCursor(0);
    // A follow-up named by the closing popup replaces one queued by OpenPopup.
    if (p->IsCloseToPending() && p->GetCloseToIndex() != -1) pending_ = p->GetCloseToIndex();
    p->ClearCloseTo();
    // Must come before OpenPopup: with a popup still current, that call would only queue the next
    // one, or ignore the same index.
    current_ = -1;
    if (pending_ != -1) {
        const int32_t next = pending_;
        pending_ = -1;
        OpenPopup(next);
        return;
    }
    if (cursorDepth_ > 0) {
        // Entry 0 is the screen's cursor from before the first popup. If the screen stood on 5 and
        // two popups followed one another, the cursor returns to 5, not to the first popup's
        // position.
        InitCursor(cursorStack_[0]);
        cursorDepth_ = 0;
    }
}

void CommonPopupOwnerMenuTask::PushCursor() {
    // A full stack drops further entries; entry 0, the one that is restored, is kept.
    if (cursorDepth_ < kCursorStackSize) cursorStack_[cursorDepth_++] = GetCursor();
}

void CommonPopupOwnerMenuTask::OpenPopup(int32_t index) {
    if (index == current_) return;
    const bool valid = index >= 0 && index < count_ && popups_[index] != nullptr;
    // With another popup current, the open ones are told to close and the new index waits in
    // pending_; ClosePopupStep opens it once the closing has finished.
    if (current_ != -1 && valid) {
        for (int32_t i = 0; i < count_; ++i)
            if (popups_[i] && popups_[i]->IsOpen()) popups_[i]->Close();
        pending_ = index;
        return;
    }
    // An index without a popup, such as -1, opens nothing and closes whatever is open.
    for (int32_t i = 0; i < count_; ++i) {
        PopupController* p = popups_[i].get();
        if (p == nullptr) continue;
        if (valid && i == index) {
            openedNotified_ = false;
            p->Open();
        } else if (p->IsOpen()) {
            p->Close();
        }
    }
    // current_ stays as it is here, so Update keeps stepping the closing popup until
    // ClosePopupStep has run.
    if (!valid) return;
    PopupController* p = popups_[index].get();
    // The cursor and the table must both be saved before the popup's own values replace them
    // below.
    PushCursor();
    if (!linksSaved_) {
        savedLinks_ = GetCursorTable();
        linksSaved_ = true;
    }
    SetCursorTable(p->GetCursorTable());
    InitCursor(p->GetCursor());
    current_ = index;
    if (!p->IsOwnerDriven()) {
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->SetVisible(false);
    }
}

}  // namespace gumo::menu
