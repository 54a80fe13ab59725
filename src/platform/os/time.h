// Time base and sleeps of the operating system layer.
//
// Rules of this system:
// - GetTickTimeMs is a monotonic millisecond clock (CLOCK_MONOTONIC): it never jumps with the
//   wall clock and starts at an arbitrary value; only differences mean anything.
// - Sleeps block the calling thread at least the given time (signals do not cut them short).
// - Thread-safe.
#pragma once
#include <cstdint>

namespace gumo::os {

// Current milliseconds of the monotonic clock; writes *out when given and returns the value.
uint64_t GetTickTimeMs(uint64_t* out = nullptr);
// Current microseconds of the same clock (the frame pacer needs finer steps than 1 ms).
uint64_t GetTickTimeUs();
// Blocks the calling thread for ms milliseconds (0 yields).
void SleepMs(uint32_t ms);
// Blocks the calling thread for us microseconds.
void SleepUs(uint64_t us);

}  // namespace gumo::os
