/*
 * Advances a 32-bit state word and scales its upper half to a range, on the shared word or the
 * caller's.
 */
#include "src/system/core/random.h"

#include "src/system/core/date.h"

namespace gumo {
namespace {
uint32_t g_state = 0;
}

uint32_t SysRandWithState(uint32_t* state, uint16_t n) {
    const uint32_t x = *state * 1566083941u + 2531011u;
    *state = x;
    const uint32_t hi = x >> 16;
    if (n == 0) return hi;
    // With hi = 32768 and n = 6 this is 196608 >> 16 = 3; even 65535 * 65535 fits 32 bits.
    return (hi * n) >> 16;
}

uint32_t SysRand(uint16_t n) { return SysRandWithState(&g_state, n); }

void SysRandSeed() {
    int64_t ms = 0;
    GetCurrentTimeMs(&ms);
    DateTimeRecord dt{};
    ToDateTime(ms, &dt);
    g_state = ((static_cast<uint32_t>(dt.hour) * 60u + dt.minute) * 60u + dt.second) * 999u + dt.millisecond;
}

uint32_t SysRandGetState() { return g_state; }
void SysRandSetState(uint32_t state) { g_state = state; }

}  // namespace gumo
