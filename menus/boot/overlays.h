// Overlays: three process-wide tasks that show status over everything else. The boot creates all
// three; the teardown releases the save icon and the notice (the connecting icon goes with the
// task manager).
//
// Rules:
// - The connecting icon ("internet/loading_logo.narc", default scene, layer "loading_logo"): a
//   spinning logo shown while the online layer works. Show opens it ("in", then "loop" with
//   sound 9005), Hide closes it ("out"; the sound stops once it has closed). States: 0 hidden,
//   1 showing, 2 closing. It draws on the popup layer 19.
// - The save icon (texture member 45 of "gumo/gumo2P/gumo2P.narc": icon {0, 0, 127, 127},
//   label {128, 0, 384, 127}): shown for at least 60 frames whenever the save file has been
//   written since it last hid; writes made while it shows are absorbed. It spins 1280 angle
//   units a frame. Draw layer 0, at the texture's size from the top-left corner of the screen:
//   the label at (64, 0), the icon turning about (64, 64).
// - The notice ("common/info_command.narc", scene "info_command", layer "info_command", text
//   cast "sysfont"): Show(id) slides in message (0, id) of "vosk/text/system/system_trick" +
//   language + ".mtx", holds it 180 frames and slides out. States: 0 idle, 1 in, 2 showing,
//   3 out. Draw layer 0; the task advances the scene itself in states 1-3.
// - The save icon and the notice register their sub-thread displays while they exist: while the
//   main thread is blocked in a file call the sub thread steps and draws the save icon (it starts
//   that drawing while it shows) and draws the notice over the frame (it never starts it). The
//   notice is the menus' notice (menus/frame/notice.h): ShowNotice(id) reaches Show(id).
// - Handles are weak: each accessor answers null once its task is gone. Main thread only,
//   except the Draw functions and the save icon's Update, which the sub thread's frame calls
//   while the main thread waits (they only touch the overlay's own state).
#pragma once
#include <array>
#include <cstdint>

#include "src/system/core/task.h"

namespace TideWalk {
class Layer;
}

namespace gumo {
class MessageManager;
class ResTex;
class ResTideWalkProject;
class Sprite;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu {
class PopupController;
}  // namespace gumo::menu

namespace gumo::boot {

// ---- connecting icon ----

class TNetworkConnectingIcon final : public TaskBase {
public:
    enum State : uint32_t { kStateHidden = 0, kStateShowing = 1, kStateClosing = 2 };
    TNetworkConnectingIcon();
    ~TNetworkConnectingIcon() override;
    void Update() override;

    static void Show();
    static void Hide();
    static bool IsHidden();
    uint32_t GetState() const { return state_; }
    menu::PopupController* GetPopup() const { return popup_; }

private:
    uint32_t state_ = kStateHidden;
    menu::PopupController* popup_ = nullptr;  // owned
};
void CreateConnectingIcon();
TNetworkConnectingIcon* GetConnectingIcon();

// ---- save icon ----

class SaveIconBase : public TaskBase {
public:
    static constexpr uint32_t kMinimumFrames = 60;
    static constexpr uint16_t kSpinStep = 1280;
    static constexpr uint32_t kShowOnWrite = 4;

    SaveIconBase(TaskBase* parent, const char* archive, int32_t textureEntry, const float labelSource[4],
                 uint8_t screen, uint8_t drawLayer);
    ~SaveIconBase() override;
    void Update() override;

    void SetSpritesVisible(bool visible);
    // Draws the visible sprites directly (the loading screen's frame).
    void DrawSprites();
    void SetShowFlags(uint32_t flags) { showFlags_ = flags; }
    bool Shown() const { return shown_; }
    uint32_t GetShownFrames() const { return shownFrames_; }
    uint16_t GetAngle() const { return angle_; }
    // The shown byte of the process-wide save icon (false without one).
    static bool IsShown();

private:
    void PlaceSprites();

    ResTex* texture_ = nullptr;  // owned
    Sprite* icon_ = nullptr;     // work items of this task
    Sprite* label_ = nullptr;
    float base_[2] = {0, 0};
    uint32_t shownFrames_ = 0;
    uint16_t angle_ = 0;
    uint32_t showFlags_ = 0;
    uint8_t screen_;
    bool shown_ = false;
    uint32_t lastWriteCount_;
};

class SaveIcon final : public SaveIconBase {
public:
    using SaveIconBase::SaveIconBase;
};
void CreateSaveIcon();
void ReleaseSaveIcon();
SaveIcon* GetSaveIcon();

// ---- notice ----

class TrickDisp final : public TaskBase {
public:
    enum State : uint32_t { kStateIdle = 0, kStateIn = 1, kStateShowing = 2, kStateOut = 3 };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kHoldFrames = 180;

    explicit TrickDisp(MessageManager* text);
    ~TrickDisp() override;
    void Update() override;

    void Show(uint32_t messageId);
    // Draws the scene and the visible text directly (the loading screen's frame).
    void Draw();
    uint32_t GetState() const { return state_; }
    uint32_t GetMessageId() const { return message_; }
    uint32_t GetTimer() const { return timer_; }

private:
    ResTideWalkProject* project_ = nullptr;  // work items of this task
    TideWalkScenePlayer* player_ = nullptr;
    TideWalk::Layer* layer_ = nullptr;
    MessageManager* Text() const;

    TaskHandle text_;  // the message box is a task of its own
    uint32_t state_ = kStateIdle;
    uint32_t message_ = kNone;
    uint32_t timer_ = 0;
};
void CreateTrickDisp();
void ReleaseTrickDisp();
TrickDisp* GetTrickDisp();
// While the loading screen is up the frame draws it in place of the draw lists: the save icon and
// the notice are then drawn directly over it (the frame loop's loading-screen draw calls this).
void DrawOverlaysOnLoadingScreen();

// The font and message table of the notice for a language (0-7).
const char* TrickFontPath(uint32_t language);
const char* TrickTablePath(uint32_t language);

}  // namespace gumo::boot
