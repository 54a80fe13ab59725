// Input facade: the free functions through which screens, menus and the match read input.
//
// Rules:
// - A player is 0-3; which device a player reads follows the player-to-device map (player 0
//   reads keyboard, mouse and the first pad together while the map is not in force).
// - Queries read the records as the last UpdateInput left them: a press is triggered for every
//   caller during the one frame after it happened.
// - The calls are serialised by a lock, because the sub-thread loop updates input while the
//   main thread waits inside a frame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "src/system/input/input_pf.h"

namespace gumo {

// Where the input object reads its settings (key bindings, controller order, mouse); it is
// handed to the object before Init. Unset: the built-in defaults.
void SetInputSettingsSource(std::function<Input::InputSettings()> source);
// Creates the input object once over the devices of backend (the game gives the SDL backend,
// tests a fake one), Init, ResetAllPads. Without a backend nothing is created and every query
// answers as with no input.
void CreateInput(std::unique_ptr<input::InputBackend> backend);
void DestroyInput();
void UpdateInput();
Input::InputPf* GetInputPf();  // null before CreateInput

int GetMainPlayer();
uint32_t GetHeldButtons(int player);
uint32_t GetTriggeredButtons(int player);
uint32_t GetRepeatButtons(int player);
uint32_t GetReleasedButtons(int player);
bool IsButtonHeld(int player, uint32_t mask);
bool IsButtonTriggered(int player, uint32_t mask);
bool IsButtonRepeat(int player, uint32_t mask);
int GetDirectionHeld(int player);
void ClearInputState(int pad);
void ClearAllInputStates();
void SetDefaultRepeat(int pad);
bool IsPadConnected(int pad);
void GetPointerPosition(float* x, float* y);
int GetPointerX();
int GetPointerY();
bool IsPointerInRect(float x, float y, float width, float height);
void SetMouseControlMode(uint32_t mode);
void StartPadVibration(int player, uint16_t frames);
void SetPadVibration(int pad, int motor, uint16_t frames, uint8_t level);
// The window's focus (from the window's event handling).
void SetInputFocus(bool focus);
// Keyboard action bits of a player (the game input ORs them in).
uint8_t GetKeyboardActionBits(int player);
// A keyboard key (keyboard code) that went down this frame.
bool IsKeyTriggered(uint8_t code);
// The menus' pointer services: this frame's left click (consume takes its button bit out of this
// frame's records), bits that count as keyboard-and-mouse buttons in the next frame, and whether
// keyboard and mouse are the device in use.
bool TakeMouseClick(bool consume);
void KeepPointerDevice(uint32_t bits);
bool IsKeyboardAndMouseInUse();
// Makes keyboard and mouse the device in use (InputPf::SetKeyboardInUse).
void SetKeyboardInUse();
// Keyboard and mouse are in use and the mouse, not a key, was used last.
bool IsMouseInUse();
// An overlay takes the input (InputPf::SetCaptured): the game reads nothing pressed until the
// overlay lets go and every button is released; the overlay reads the menu buttons here.
void SetInputCaptured(bool captured);
bool IsInputCaptured();
uint32_t GetCapturedHeld();
uint32_t GetCapturedTriggered();
uint32_t GetCapturedRepeat();

}  // namespace gumo
