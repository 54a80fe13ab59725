// The random generator.
//
// Rules of this system:
// - One linear congruential step: x = x * 1566083941 + 2531011 (mod 2^32); a draw of range n
//   returns ((x >> 16) * n) >> 16, or x >> 16 when n is 0.
// - The same step runs on separate state words: the process-wide one below (seeded once at
//   start-up from the time of day), and words owned by the match, each player and each CPU
//   opponent through SysRandWithState. The order of draws is part of replays and net play: never
//   add a draw to a rules path without meaning to.
// - The process-wide word is main-thread only.
#pragma once
#include <cstdint>

namespace gumo {

// One step of the process-wide generator; result in [0, n), or 0..65535 when n is 0.
uint32_t SysRand(uint16_t n);
// The same step and mapping on the caller's state word.
uint32_t SysRandWithState(uint32_t* state, uint16_t n);
// Seeds the process-wide word from the local time of day: ((h*60+m)*60+s)*999 + ms (ms is 0).
void SysRandSeed();
// Reads and replaces the process-wide word (tests, and code that must replay a draw sequence).
uint32_t SysRandGetState();
void SysRandSetState(uint32_t state);

}  // namespace gumo
