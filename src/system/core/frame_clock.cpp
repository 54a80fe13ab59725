#include "src/system/core/frame_clock.h"

#include <atomic>

namespace gumo {
namespace {

std::atomic<uint64_t> g_frameStartMs{0};

}  // namespace

void SetFrameStartTimeMs(uint64_t ms) { g_frameStartMs.store(ms, std::memory_order_relaxed); }

uint64_t GetFrameStartTimeMs() { return g_frameStartMs.load(std::memory_order_relaxed); }

int64_t GetSecondsSinceFrameStart(int64_t timeMs) {
    // Signed difference, rounded toward zero: a time after the frame start gives 0 or less.
    return (static_cast<int64_t>(GetFrameStartTimeMs()) - timeMs) / 1000;
}

}  // namespace gumo
