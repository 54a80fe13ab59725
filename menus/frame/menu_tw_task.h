// Scene-driven menu screens: one UI scene, input as numbered actions, motion waits, popups.
//
// Rules of a scene-driven screen (CommonMenuTWTask):
// - Created by the sequencer in state 2 (fade in), then 4 (start: background and frame are
//   built, OnInputStart) and 7 (input loop); it leaves with GoToMenu / BackMenu.
// - Each update, in this order: the frame's footer follows the device in use; the pre-step
//   (repeat gate counts, a pending RefreshCursor runs once no direction is held); then in state 7,
//   unless a motion wait holds the input or input is not accepted: the frame's left click is taken
//   (the input layer also reports it as decide): over an area of HitTestPointer it ends the step
//   and its button is pressed in the next frame, over no area it is dropped; decide gives OnAction(0),
//   else B, X, Y, left shoulder, right shoulder give actions 1-5 (the first pressed wins); with
//   none of them the base input loop moves the cursor and OnCursorMove may veto the move; last
//   PostUpdate.
// - Motion wait: one at a time, armed with a screen-chosen id on a layer (by name in a scene
//   player, or by layer). While armed the input is held; once the layer's motion has ended,
//   OnWaitMotionEnd(layer, id) decides: false ends the wait, true keeps holding. A layer that the
//   scene lacks counts as ended.
//
// Rules of a popup owner (CommonPopupOwnerMenuTask):
// - Up to 9 popups, reserved once and registered by index; at most one is current. Opening one
//   while another is current closes that one first; the new one opens in the frame after the old
//   one's close has been handled.
// - While a popup is current the owner feeds it: the popup's cursor table replaces the owner's,
//   decide/B/X/Y reach the popup's OnAction, cursor moves pass its OnCursorMove (a move of the
//   hover hit test stands when the popup already took that cursor); a click that the popup's own
//   update left is taken as on the screen (an area's button, else dropped). A held left or right
//   steps a popup at most once every 8 frames (the repeat gate); RefreshCursor follows the
//   release.
// - A popup's result reaches OnPopupResult(index, result) exactly once, and the owner keeps its
//   input (the result does not lock it). OnPopupClosed follows the close.
// - The cursor of the screen is pushed when a popup opens (stack of 6); when the last popup of a
//   chain closes, the cursor returns to where it was before the first one opened.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "menus/frame/menu_frame.h"
#include "menus/frame/popup.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"

namespace gumo::menu {

class CommonMenuTWTask : public MainMenuBaseTask, public TWCObserverProtocol, public CommonButtonDelegate {
public:
    enum Action : uint32_t {
        kActionDecide = 0,
        kActionCancel = 1,
        kActionX = 2,
        kActionY = 3,
        kActionLeftShoulder = 4,
        kActionRightShoulder = 5,
    };
    static constexpr int8_t kRepeatGateFrames = 8;
    static constexpr size_t kWaitNameCapacity = 28;

    explicit CommonMenuTWTask(TaskBase* parent);
    ~CommonMenuTWTask() override;
    void Update() override;

    // Hooks of the update pass.
    virtual void OnButtonPressed(uint32_t kind, uint32_t id);
    virtual void PostUpdate() {}
    virtual void OnButtonCommand(uint32_t) {}
    virtual void OnPointerArea() {}
    virtual int32_t OnPointerEvent(uint32_t, int32_t, int32_t) { return 0; }
    // False: the wait holds this frame's input. Ends the wait when its motion is done.
    virtual bool UpdateMotionWait();
    // False vetoes the move (the cursor goes back).
    virtual bool OnCursorMove(int32_t) { return true; }
    virtual void OnAction(uint32_t, int32_t) {}
    // After a repeated horizontal move once the direction is released.
    virtual void RefreshCursor(int32_t) {}
    // A waited motion has ended; true keeps waiting.
    virtual bool OnWaitMotionEnd(const char*, uint32_t) { return false; }
    virtual void OnInputStart() {}
    virtual bool IsWaitMotionDone();
    // Pre-draw hook (the draw of the frame): may only change casts.
    void OnScenePlayerUpdate(TideWalkScenePlayer*) override {}
    bool IsButtonAvailable() override { return !waitPending_ && buttonsEnabled_; }

    // Arms the wait on a layer found by name in the player (a name over 28 characters is not
    // waited for).
    void WaitMotionByName(TideWalkScenePlayer* player, const char* layer, uint32_t id);
    void WaitMotion(TideWalk::Layer* layer, uint32_t id);
    bool IsWaitPending() const { return waitPending_; }
    uint32_t GetWaitMotionId() const { return waitId_; }
    // Drops a pending wait: the input is free again in this frame's input step and its
    // OnWaitMotionEnd is never called (for a wait whose layer a screen has moved on to another,
    // possibly looping, motion).
    void DropMotionWait();
    // State 7, no wait armed and the input unlocked.
    bool IsIdle() const { return GetState() == kStateInputLoop && !waitPending_ && !IsInputLocked(); }
    // Once, with a frame: this screen becomes the frame's delegate and picks the button set.
    void AttachToMenuFrame(int32_t buttonSet);
    void EnableFrameButtons(bool) {}
    bool IsPointerAreaBlocked(uint32_t) const { return false; }

    void SetInputAccepted(bool accepted) { inputAccepted_ = accepted; }
    bool IsInputAccepted() const { return inputAccepted_; }
    bool IsDecidedThisFrame() const { return decidedThisFrame_; }
    void SetNoFrame(bool noFrame) { noFrame_ = noFrame; }
    void SetControllerPanelHidden(bool hidden) { controllerPanelHidden_ = hidden; }
    void SetButtonsEnabled(bool enabled) { buttonsEnabled_ = enabled; }
    bool AreButtonsEnabled() const { return buttonsEnabled_; }
    void SetRefreshPending() { refreshPending_ = true; }

protected:
    // The repeat-gate counter and a pending refresh; a second call in one update only clears
    // decided-this-frame.
    void PreStep();
    // The footer glyphs follow the device in use.
    void UpdateFrameHint();
    void EndUpdate();
    // The actions of the input step (decide, B, X, Y, shoulders); false when none was pressed.
    bool ReadAction(uint32_t* action);
    // The base input loop, then the OnCursorMove veto.
    void MoveCursorStep();
    int8_t repeatGate_ = -1;
    bool refreshPending_ = false;
    bool decidedThisFrame_ = false;
    bool inputAccepted_ = true;

private:
    void BuildBackgroundAndFrame();

    bool waitPending_ = false;
    uint32_t waitId_ = 0;
    char waitName_[kWaitNameCapacity + 2] = {};
    TideWalkScenePlayer* waitPlayer_ = nullptr;
    TideWalk::Layer* waitLayer_ = nullptr;
    bool waitByLayer_ = false;
    bool noFrame_ = false;
    bool controllerPanelHidden_ = true;
    bool buttonsEnabled_ = true;
    bool attachedToFrame_ = false;
    bool preStepDone_ = false;
};

class CommonPopupOwnerMenuTask : public CommonMenuTWTask {
public:
    static constexpr int32_t kMaxPopups = 9;
    static constexpr int32_t kCursorStackSize = 6;

    explicit CommonPopupOwnerMenuTask(TaskBase* parent);
    ~CommonPopupOwnerMenuTask() override;
    void Update() override;

    int32_t OnPointerEvent(uint32_t kind, int32_t x, int32_t y) override;
    void OnScenePlayerUpdate(TideWalkScenePlayer* player) override;
    bool IsButtonAvailable() override;

    // Hooks of the update pass.
    virtual void OnPopupClosed(int32_t, uint32_t) {}
    virtual void OnPopupOpened(int32_t) {}
    // A popup's result, delivered once.
    virtual void OnPopupResult(int32_t, uint32_t) {}

    // Only while none are reserved, and count < 10.
    void ReservePopups(int32_t count);
    // For 0 <= index < count: takes the popup (owned) and hides its scene.
    void RegisterPopup(int32_t index, std::unique_ptr<PopupController> popup);
    void DestroyPopups();
    void OpenPopup(int32_t index);
    bool IsPopupOpen() const;
    bool IsPopupSettled() const;
    int32_t GetCurrentPopup() const { return current_; }
    PopupController* GetPopup(int32_t index) const;
    int32_t GetPopupCount() const { return count_; }

private:
    // The current popup's step of the owner's input loop.
    void StepPopup(PopupController* popup);
    void ClosePopupStep(PopupController* popup);
    // Hands a ready result of the current popup to OnPopupResult; the current popup after it.
    PopupController* DeliverResult();
    void FeedPopup(PopupController* popup);
    bool RepeatGatePasses();
    void PushCursor();

    bool openedNotified_ = false;
    int32_t pending_ = -1;
    const MenuCursorLinkTable* savedLinks_ = nullptr;
    bool linksSaved_ = false;
    int32_t current_ = -1;
    int32_t count_ = 0;
    std::array<int32_t, kCursorStackSize> cursorStack_ = {};
    int8_t cursorDepth_ = 0;
    std::array<std::unique_ptr<PopupController>, kMaxPopups + 1> popups_;
};

}  // namespace gumo::menu
