// The input source of a menu screen.
//
// Rules:
// - Every menu screen reads its buttons and the pointer only through a CommonInput. The default
//   forwards to the input facade and the pointer services of the input object; tests and
//   mirrored screens replace it with OutgameTask::SetInput.
// - Player 0 is the menu player. Masks are the facade's button bits (1 A, 2 B, 8 Start,
//   16/32/64/128 right/left/up/down, 256/512 shoulders, 1024 X, 2048 Y, 8192 pointer button).
// - The pointer is in 1920 x 1080 target pixels: the window position is mapped through the
//   letterbox that shows the picture (the screen mapping of the renderer), so a click on the
//   black bars lands outside 0..1920 / 0..1080.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/platform/input/input_backend.h"

namespace gumo::menu {

// The facade's button bits (kButtonA, kButtonB, ... kButtonPointer), and two masks of the menus.
using enum input::ButtonBit;
inline constexpr uint32_t kButtonDecide = kButtonA | kButtonStart;
inline constexpr uint32_t kButtonDirections = kButtonRight | kButtonLeft | kButtonUp | kButtonDown;

class CommonInput {
public:
    virtual ~CommonInput() = default;
    virtual void ClearAll();
    virtual void Clear(int player);
    virtual bool IsHeld(int player, uint32_t mask);
    // Newly pressed this frame.
    virtual bool IsTriggered(int player, uint32_t mask);
    // The press and then the auto-repeat pulses of a held button.
    virtual bool IsRepeated(int player, uint32_t mask);
    virtual uint32_t GetHeld(int player);
    virtual uint32_t GetTriggered(int player);
    virtual uint32_t GetRepeated(int player);
    // 1 while any direction button of the player is held, else 0.
    virtual int GetDirectionHeld(int player);
    // Pointer position in target pixels.
    virtual void GetPointerPosition(float* x, float* y);
    int GetPointerX();
    int GetPointerY();
    // This frame's left click; with consume the click's button bit leaves this frame's records.
    virtual bool TakeMouseClick(bool consume);
    // The bits count as buttons of the keyboard-and-mouse device in the next frame.
    virtual void KeepPointerDevice(uint32_t bits);
    // Keyboard and mouse are the device in use (the footer shows key glyphs).
    virtual bool IsKeyboardInUse();
    // ... and the mouse, not a key, was used last (pointer hover may move a cursor).
    virtual bool IsMouseInUse();
    // A keyboard key (DirectInput key code: 1 Escape, 28 Return, 0x23 H, ...) went down this frame.
    virtual bool IsKeyTriggered(uint8_t code);
    // The key is held down.
    virtual bool IsKeyHeld(uint8_t code);
    // Input devices: the keyboard plus the connected pads (1..5); the connected pads (0..4).
    virtual int CountInputDevices();
    virtual int CountPads();
    // The player-to-device map: off restores the default map; on maps keyboardPlayer (0-3, -1
    // none) to the keyboard and the other players, in order, to the connected pads.
    virtual void SetPlayerDeviceMap(bool on, int keyboardPlayer);
    // This frame's right click; with consume it is taken from the frame.
    virtual bool TakeRightClick(bool consume);
    // The player that reads keyboard and mouse; a player whose device is the keyboard.
    virtual bool IsKeyboardPlayer(int player);
    virtual bool IsPlayerMappedToKeyboard(int player);
    // The player whose device steers the menus.
    virtual int GetMainPlayer();
};

}  // namespace gumo::menu
