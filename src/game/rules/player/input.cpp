/*
 * Derives press and repeat bits from held actions with one step counter per bit, and lets a script
 * read the same step again with the same result.
 */
#include "src/game/rules/player/input.h"

namespace Gumo::Input {

void HeldTracker::Feed(u16 held) {
  const u16 before = state_.held;
  state_.held = held;
  state_.pressed = static_cast<u16>(held & ~before);
  state_.repeated = 0;
  for (int b = 0; b < 16; ++b) {
    const u16 bit = static_cast<u16>(1u << b);
    if ((held & bit) == 0) {
      heldSteps_[b] = 0;
      continue;
    }
    const u16 n = heldSteps_[b];
    // Fires on the press, 10 steps after it and on every step after that.
    if (n == 0 || n >= 10) state_.repeated |= bit;
    // Stops at 0xFFFF: a wrap to 0 would pause the repeat during counts 1 to 9.
    if (heldSteps_[b] < 0xFFFF) heldSteps_[b]++;
  }
}

void ScriptedInput::Update() {
  if (stepsTaken_) {
    const u32 step = stepsTaken_();
    if (stepRead_ && step == lastStep_) {
      // Feeding the same held bits twice would clear the pressed bits, so a repeated step starts
      // from the saved tracker.
      tracker_ = beforeStep_;
    } else {
      beforeStep_ = tracker_;
    }
    lastStep_ = step;
    stepRead_ = true;
    tracker_.Feed(step < script_.size() ? script_[step] : 0);
    return;
  }
  const u16 held = pos_ < script_.size() ? script_[pos_] : 0;
  if (pos_ < script_.size()) ++pos_;
  tracker_.Feed(held);
}

}  // namespace Gumo::Input
