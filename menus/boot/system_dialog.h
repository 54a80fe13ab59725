// System dialog: a message window with no button, one button or a yes/no pair, for screens that
// need a plain question or notice (the boot's save questions, the challenge ranking, the
// tournament).
//
// Rules:
// - Its owner creates it once (a child task), calls Setup with a message of the message table
//   given at construction and a button count, Open, and polls IsClosed; the answer is then
//   GetCursor: 0 yes, 1 no, 2 the single button.
// - Styles: 0 "menu/window01_popup.narc" (scene "window01_popup", button layer "ok_button": one
//   button at most), 1 "menu/window02_popup.narc" (scene "window02_popup", button layer
//   "window02__button"). The scene holds three button layers: the style's own and two copies;
//   one button shows the third, two buttons the first and second. Label casts show image cell
//   i on button layer i (cell 0 "Yes", 1 "No", 2 "OK").
// - A yes/no dialog opens on "no". Left and right (fresh presses) flip the cursor, the pointer
//   moves it over a button's hit cast while the mouse is the device in use; decide (A or Start,
//   or a click) answers. B does nothing.
//   Only the players of the input mask (player 0 at construction) may answer.
// - The window and its text draw on layer 80, the text box on layer 20 (front of the window).
//
// States:
//   7 idle (at construction, and without buttons once open)
//   1 opening: waits for a running "out", then fades the screen to normal (16 frames), plays "in"
//   2 waits for "window_popup_bg" "in" to end, places the message
//   3 choice (see the rules); decide plays "press" on the button under the cursor
//   4 waits for "press" to end
//   5 plays "out" on the window and the buttons, clears the text
//   6 waits for "out" to end
//   9 closed
// Motions: "window_popup_bg" "in", "loop", "out" (waited); button layers "in", "on", "off",
//   "press" (waited), "out".
// Sounds: 2004 cursor, 2001 decide (yes or the single button), 2002 decide on "no".
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "src/system/core/task.h"

namespace TideWalk {
class Layer;
}

namespace gumo {
class MessageManager;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu {
class CommonInput;
}  // namespace gumo::menu

namespace gumo::boot {

class SystemDialog final : public TaskBase {
public:
    enum State : uint32_t {
        kStateOpening = 1,
        kStateIn = 2,
        kStateChoice = 3,
        kStatePress = 4,
        kStateOut = 5,
        kStateClosing = 6,
        kStateIdle = 7,
        kStateClosed = 9,
    };
    enum Cursor : uint32_t { kCursorYes = 0, kCursorNo = 1, kCursorSingle = 2, kCursorNone = 3 };
    static constexpr uint8_t kDrawLayer = 80;
    static constexpr uint8_t kTextLayer = 20;

    SystemDialog(TaskBase* owner, uint32_t style, const char* fontArchive, const char* messageTable);
    ~SystemDialog() override;
    void Update() override;

    void Setup(uint16_t group, uint16_t index, uint32_t buttons);
    // As Setup, with a text the owner made (from messages of its table) in place of one message.
    void SetupText(const std::u16string& text, uint32_t buttons);
    void Open();
    void SetDrawLayers(uint8_t sceneLayer, uint8_t textLayer);
    void SetPlayerInput(int player, bool enabled);
    void SetAllPlayersInput(bool enabled);
    // Tests replace the input source (null: the input facade).
    void SetInput(menu::CommonInput* input);

    uint32_t GetState() const { return state_; }
    bool IsShown() const { return shown_; }
    bool IsClosed() const { return state_ == kStateClosed; }
    uint32_t GetCursor() const { return cursor_; }
    uint32_t GetButtons() const { return buttons_; }
    uint32_t GetInputMask() const { return inputMask_; }
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }

private:
    TideWalk::Layer* Window() const;
    void LayOutButtons();
    void PlaceMessage();
    bool AnyPlayerPressed(uint32_t mask);
    void ChoiceStep();
    void PointerStep();
    void PlayOnButtons(const char* motion);

    uint32_t state_ = kStateIdle;
    bool shown_ = false;
    uint32_t buttons_ = 0;
    uint32_t cursor_ = kCursorNone;
    uint16_t group_ = 0, index_ = 0;
    std::u16string ownText_;  // SetupText's text (empty: the table's message group_, index_)
    uint32_t style_;
    ResTideWalkProject* project_ = nullptr;  // work items of this task
    TideWalkScenePlayer* player_ = nullptr;
    std::array<TideWalk::Layer*, 3> buttonLayers_ = {};
    MessageManager* text_ = nullptr;  // a child task
    uint32_t inputMask_ = 1;
    menu::CommonInput* input_;
};

}  // namespace gumo::boot
