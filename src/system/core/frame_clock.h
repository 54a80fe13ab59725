// The time the current frame began, in milliseconds of the program's steady clock.
//
// Rules:
// - The frame loop stamps it at the start of every frame; anything that counts clock time over
//   frames (a countdown in seconds) reads the stamp, so a slow or long frame does not stretch it.
// - 0 until the first frame. Read from any thread.
#pragma once
#include <cstdint>

namespace gumo {

void SetFrameStartTimeMs(uint64_t ms);
uint64_t GetFrameStartTimeMs();
// Whole seconds from timeMs to the frame start, rounded toward zero: negative for a later time.
int64_t GetSecondsSinceFrameStart(int64_t timeMs);

}  // namespace gumo
