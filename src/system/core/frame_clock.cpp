#include "src/system/core/frame_clock.h"

#include <atomic>

namespace gumo {
namespace {

std::atomic<uint64_t> g_frameStartMs{0};

}  // namespace

void SetFrameStartTimeMs(uint64_t ms) { g_frameStartMs.store(ms, std::memory_order_relaxed); }

uint64_t GetFrameStartTimeMs() { return g_frameStartMs.load(std::memory_order_relaxed); }

uint32_t GetSecondsSinceFrameStart(uint64_t timeMs) {
    const int64_t diff = static_cast<int64_t>(GetFrameStartTimeMs() - timeMs);
    return diff > 0 ? static_cast<uint32_t>(diff / 1000) : 0;
}

}  // namespace gumo
