/*
 * Reads the monotonic clock in two resolutions and sleeps on top of nanosleep, with the
 * millisecond sleep passing through the microsecond one.
 */
#include "src/platform/os/time.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace gumo::os {

uint64_t GetTickTimeUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t GetTickTimeMs(uint64_t* out) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t v = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    if (out) *out = v;
    return v;
}

void SleepUs(uint64_t us) {
    if (us == 0) {
        sched_yield();
        return;
    }
    // tv_nsec must stay below one billion, hence the split: 1500000 us becomes 1 s and 500000000
    // ns.
    timespec req{static_cast<time_t>(us / 1000000u), static_cast<long>(us % 1000000u) * 1000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// Widened first, because a 32-bit product would overflow from 4294968 ms on.
void SleepMs(uint32_t ms) { SleepUs(static_cast<uint64_t>(ms) * 1000u); }

}  // namespace gumo::os
