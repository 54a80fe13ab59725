// The match's pads and keys read from the input facade (the game's own input devices).
#pragma once
#include "src/game/main/services.h"

namespace Gumo::Main {

class FacadeMatchInput final : public IMatchInput {
 public:
  u32 GetHeld(u32 pad) const override;
  u32 GetTriggered(u32 pad) const override;
  u32 GetRepeat(u32 pad) const override;
  u32 GetMainPad() const override;
  // Key codes are the keyboard codes of the key layouts (1-239); pressed this frame.
  bool IsKeyTriggered(u32 key) const override;
  bool IsKeyHeld(u32 key) const override;
  void SetMouseControlMode(u32 mode) override;
  bool IsKeyboardPlayer(u32 pad) const override;
  void GetPointer(float* x, float* y) const override;
  bool TakeClick(bool consume) const override;
  bool IsPointerInUse() const override;
  bool IsKeyboardInUse() const override;
  void SetKeyboardInUse() const override;
  void KeepPointerDevice(u32 buttons) const override;
  void ClearPads() const override;
};

}  // namespace Gumo::Main
