// The menu frame: the footer of button hints, the controller icons and the name panel drawn in
// front of the menu screens (draw layer 110), from background row 2 ("common/button.narc").
//
// Rules:
// - Layers of its scene: "menu" (the footer; one motion per hint layout, and the poses
//   "typ_keyboard" / "typ_gamepad" that pick key or pad glyphs), "controller_1p" ..
//   "controller_4p" (motions "on", "off"; "controller_1p" also carries the name panel casts
//   "blue_panel_name", "activeuser", "txt_1p_name" and the button "change_btn"), "white_box".
// - A hint layout 0..36 plays its motion on "menu" (restarted); 27 hides the footer; 37 and more
//   change nothing. Every layout but 27 then applies the device pose, and every scene-driven
//   screen applies it each frame, so the glyphs follow the device in use.
// - Controller icons: bits 1..4 of a mask are players 1..4; a pending mask becomes the shown one
//   when UpdateControllerIcons finds it changed.
// - The footer only shows hints: nothing reads the button set or asks the delegate; screens
//   take their buttons from the input.
// - One frame belongs to the sequencer and is shared by its screens; a screen running on its own
//   builds its own. Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "menus/frame/background.h"
#include "src/system/core/task.h"

namespace gumo {
class SystemTextControl;
}

namespace gumo::menu {

// What a screen tells the frame about its footer buttons.
class CommonButtonDelegate {
public:
    virtual ~CommonButtonDelegate() = default;
    virtual bool IsButtonAvailable() { return false; }
    virtual bool IsButtonEnabled() { return true; }
};

constexpr uint32_t kHintLayoutCount = 37;
constexpr uint32_t kHintLayoutHidden = 27;
constexpr uint32_t kHintLayoutNone = 37;
inline constexpr const char* kFrameFooterLayer = "menu";
inline constexpr const char* kFrameWhiteBoxLayer = "white_box";
inline constexpr const char* kFrameGameSetBoxLayer = "white_box_gameset";
inline constexpr const char* kPoseKeyboard = "typ_keyboard";
inline constexpr const char* kPoseGamepad = "typ_gamepad";
// Hints of the footer motions whose clicks screens answer.
inline constexpr const char* kFooterHintMakeRoom = "roommake";
inline constexpr const char* kFooterHintRandom = "random";

// The footer motion of a hint layout; null for 27 (hidden) and for 37 and above.
const char* HintLayoutMotion(uint32_t layout);
// "controller_1p" .. "controller_4p" for players 1..4, else null.
const char* ControllerLayerName(int player);

class MenuFrame {
public:
    MenuFrame(TaskBase* owner, bool controllerPanelHidden);
    ~MenuFrame();
    MenuFrame(const MenuFrame&) = delete;
    MenuFrame& operator=(const MenuFrame&) = delete;

    bool IsReady() const { return holder_ != nullptr && holder_->IsReady(); }
    void SetVisible(bool visible);
    TideWalkScenePlayer* GetScenePlayer() const { return holder_ ? holder_->GetScenePlayer() : nullptr; }

    void SetHintLayout(uint32_t layout);
    uint32_t GetHintLayout() const { return hintLayout_; }
    // The footer's glyphs for keyboard and mouse, or for pads.
    void UpdateDeviceHintType(bool keyboard);
    // Whether a point (target pixels) lies on a hint of the shown footer as it is drawn: its glyph
    // or its label. A hint is named by its word in the footer motions ("roommake", "random", ...).
    bool IsPointOnHint(const char* word, float x, float y) const;

    // player 1..4 (others ignored): into the pending mask while one is pending, else the shown one.
    void SetControllerBit(int player);
    void SetControllerMaskPending(bool pending) { maskPending_ = pending; }
    // A changed pending mask (or force) plays "on"/"off" on the four controller layers.
    void UpdateControllerIcons(bool force);
    void ResetControllerMasks();
    uint8_t GetShownControllerMask() const { return shownMask_; }
    void SetControllerPanelHidden(bool hidden);
    bool IsControllerPanelHidden() const { return controllerPanelHidden_; }
    void SetControllerLayersVisible(bool visible);
    void SetUserPanelVisible(bool visible);
    // Shows the user panel; the first time a signed-in user exists, the active user's name goes
    // into the cast "txt_1p_name" (draw layer 81) as a text of the owner task. Later calls only
    // show the panel.
    void UpdateUserNamePanel(TaskBase* owner);
    // The name text follows its cast (once a frame); answers false.
    bool UpdateNameText();
    bool HasUserName() const { return static_cast<bool>(nameOwner_); }
    void HideChangeButton();
    void SetWhiteBoxVisible(bool visible);
    // The pre-game settings' box ("white_box_gameset" with its cast "pos_white_box_gameset").
    void SetGameSetBoxVisible(bool visible);

    void AttachDelegate(CommonButtonDelegate* delegate) { delegate_ = delegate; }
    void SetDelegateEnabled(bool enabled) {
        if (delegate_ != nullptr) delegateEnabled_ = enabled;
    }
    // -1 also detaches the delegate.
    void SetButtonSet(int32_t set);
    int32_t GetButtonSet() const { return buttonSet_; }
    CommonButtonDelegate* GetDelegate() const { return delegate_; }
    bool IsUserNoticeActive() const { return false; }
    void AckUserNotice() {}

private:
    void SetCastVisible(const char* layer, const char* cast, bool visible);

    std::unique_ptr<BackgroundHolder> holder_;
    std::unique_ptr<SystemTextControl> nameText_;
    TaskHandle nameOwner_;  // the task whose text shows the name
    uint32_t hintLayout_ = kHintLayoutNone;
    bool controllerPanelHidden_ = false;
    bool maskPending_ = false;
    uint8_t pendingMask_ = 0;
    uint8_t shownMask_ = 0;
    int32_t buttonSet_ = -1;
    CommonButtonDelegate* delegate_ = nullptr;
    bool delegateEnabled_ = true;
    bool keyboard_ = true;
};

}  // namespace gumo::menu
