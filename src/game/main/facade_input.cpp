/*
 * Answers the match's input questions through the gumo input facade and keeps no state of its own.
 * Pad and key numbers are checked here first, so one that is out of range reads as no input and
 * does not reach the device code. Pointer positions are converted to normalised screen coordinates
 * on the way.
 */
#include "src/game/main/facade_input.h"

#include "src/system/core/screen.h"
#include "src/system/input/input.h"

namespace Gumo::Main {
namespace {
// -1 marks a pad number of 4 or more, which the callers answer with 0 or false: pad 3 stays 3, pad
// 4 becomes -1.
int Pad(u32 pad) { return pad < 4 ? static_cast<int>(pad) : -1; }
}  // namespace

u32 FacadeMatchInput::GetHeld(u32 pad) const { return Pad(pad) < 0 ? 0 : gumo::GetHeldButtons(Pad(pad)); }

u32 FacadeMatchInput::GetTriggered(u32 pad) const {
  return Pad(pad) < 0 ? 0 : gumo::GetTriggeredButtons(Pad(pad));
}

u32 FacadeMatchInput::GetRepeat(u32 pad) const { return Pad(pad) < 0 ? 0 : gumo::GetRepeatButtons(Pad(pad)); }

u32 FacadeMatchInput::GetMainPad() const {
  const int p = gumo::GetMainPlayer();
  // Without a main player in 0-3 this answers pad 0, so the result is a valid pad index.
  return p >= 0 && p < 4 ? static_cast<u32>(p) : 0;
}

bool FacadeMatchInput::IsKeyTriggered(u32 key) const {
  // The range test must come before the cast, which keeps the low 8 bits: 0x13D would otherwise
  // read as key 0x3D.
  return key != 0 && key < 256 && gumo::IsKeyTriggered(static_cast<uint8_t>(key));
}

bool FacadeMatchInput::IsKeyHeld(u32 key) const {
  const gumo::Input::InputPf* in = gumo::GetInputPf();
  return in != nullptr && key != 0 && key < 256 && in->IsKeyHeld(static_cast<uint8_t>(key));
}

void FacadeMatchInput::SetMouseControlMode(u32 mode) { gumo::SetMouseControlMode(mode); }

bool FacadeMatchInput::IsKeyboardPlayer(u32 pad) const {
  const gumo::Input::InputPf* in = gumo::GetInputPf();
  return in != nullptr && Pad(pad) >= 0 && in->IsKeyboardPlayer(Pad(pad));
}

void FacadeMatchInput::GetPointer(float* x, float* y) const {
  float wx = 0, wy = 0;
  gumo::GetPointerPosition(&wx, &wy);
  *x = gumo::NormalizeScreenX(wx);
  *y = gumo::NormalizeScreenY(wy);
}

bool FacadeMatchInput::TakeClick(bool consume) const { return gumo::TakeMouseClick(consume); }
// The mouse is the device in use: keyboard and mouse in use, and the last input was the mouse's.
bool FacadeMatchInput::IsPointerInUse() const { return gumo::IsMouseInUse(); }
bool FacadeMatchInput::IsKeyboardInUse() const { return gumo::IsKeyboardAndMouseInUse(); }
void FacadeMatchInput::SetKeyboardInUse() const { gumo::SetKeyboardInUse(); }
void FacadeMatchInput::KeepPointerDevice(u32 buttons) const { gumo::KeepPointerDevice(buttons); }
void FacadeMatchInput::ClearPads() const { gumo::ClearAllInputStates(); }

}  // namespace Gumo::Main
