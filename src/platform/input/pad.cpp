/*
 * Keeps short key and mouse presses until the next read, and turns raw pad states into the game's
 * button bits. Each latch collects presses in atomic bit sets, which a read empties into its
 * state.
 */
#include <cstdlib>

#include "src/platform/input/dik.h"
#include "src/platform/input/input_backend.h"

namespace gumo::input {

void KeyPressLatch::NotePress(uint8_t code) {
  if (code == 0) return;
  // The top two bits pick the word, the low six the bit: 0xC8 is word 3, bit 8, and ApplyAndClear
  // gets back 3 * 64 + 8 = 200.
  pressed_[code >> 6].fetch_or(uint64_t{1} << (code & 63), std::memory_order_relaxed);
}

void KeyPressLatch::ApplyAndClear(uint8_t state[256]) {
  for (int word = 0; word < 4; ++word) {
    // Taking and clearing in one step loses no press: one noted meanwhile lands in this read or
    // the next.
    uint64_t bits = pressed_[word].exchange(0, std::memory_order_relaxed);
    for (int bit = 0; bits != 0; ++bit, bits >>= 1) {
      if (bits & 1u) state[word * 64 + bit] |= 0x80;
    }
  }
}

void MouseButtonLatch::NotePress(int button) {
  if (button < 0 || button >= kMouseButtons) return;
  pressed_.fetch_or(uint32_t{1} << button, std::memory_order_relaxed);
}

void MouseButtonLatch::ApplyAndClear(bool buttons[kMouseButtons]) {
  const uint32_t bits = pressed_.exchange(0, std::memory_order_relaxed);
  for (int b = 0; b < kMouseButtons; ++b)
    if (bits & (uint32_t{1} << b)) buttons[b] = true;
}

uint32_t PadStateToMask(const PadState& s) {
  // As int, -32768 can be passed to std::abs without overflow.
  int x = s.leftX, y = s.leftY;
  if (std::abs(x) <= kStickDeadZone && std::abs(y) <= kStickDeadZone) x = y = 0;
  uint32_t m = 0;
  const uint16_t b = s.buttons;
  if (b & kPadA) m |= kButtonA;
  if (b & kPadB) m |= kButtonB;
  if (b & kPadBack) m |= kButtonBack;
  if (b & kPadStart) m |= kButtonStart;
  if ((b & kPadDpadRight) || x > kStickThreshold) m |= kButtonRight;
  if ((b & kPadDpadLeft) || x < -kStickThreshold) m |= kButtonLeft;
  if ((b & kPadDpadUp) || y > kStickUpThreshold) m |= kButtonUp;
  if ((b & kPadDpadDown) || y < -kStickThreshold) m |= kButtonDown;
  if (b & kPadRightShoulder) m |= kButtonRightShoulder;
  if (b & kPadLeftShoulder) m |= kButtonLeftShoulder;
  if (b & kPadX) m |= kButtonX;
  if (b & kPadY) m |= kButtonY;
  // Pressing the right stick counts as the left trigger too.
  if (s.leftTrigger > 0 || (b & kPadRightStick)) m |= kButtonLeftTrigger;
  if (s.rightTrigger > 0) m |= kButtonRightTrigger;
  return m;
}

bool FakeInputBackend::GetKeyName(uint8_t code, std::string* name) {
  const char* n = DikKeyName(code);
  if (n == nullptr) return false;
  *name = n;
  return true;
}

}  // namespace gumo::input
