/*
 * Paces frames on an injected clock: Reset turns rates into periods, and Wait measures the time
 * since its last return and sleeps off what is left of the period.
 */
#include "host/fps.h"

#include <algorithm>

#include "src/platform/os/time.h"

namespace gumo::fps {
namespace {

class OsClock final : public Clock {
public:
    uint64_t NowMs() override { return os::GetTickTimeMs(); }
    void SleepMs(uint32_t ms) override { os::SleepMs(ms); }
};

}  // namespace

Clock& SystemClock() {
    static OsClock clock;
    return clock;
}

FpsChecker::FpsChecker(Clock& clock) : clock_(clock) {
    Reset(0, 0);
    lastTime_ = clock_.NowMs();
}

void FpsChecker::Reset(uint32_t fps, uint32_t minimum) {
    if (fps != 0) targetFps_ = fps;
    if (minimum != 0) minimumFps_ = minimum;
    // 60 gives 68266, about 16.67 ms. A stored rate is never 0, because a zero argument is skipped
    // above.
    period_ = 4096000u / targetFps_;
    // A minimum of 15 gives 4096000 / 16 = 256000, or 62.5 ms.
    longestPeriod_ = 4096000u / (minimumFps_ + 1);
}

int FpsChecker::Wait(uint32_t framesPerUpdate) {
    uint64_t now = clock_.NowMs();
    // A clock that stepped back counts as no time passed rather than a huge unsigned gap.
    lastElapsed_ = now >= lastTime_ ? now - lastTime_ : 0;
    uint64_t e = lastElapsed_ * 4096u;
    bool early = e < period_;
    uint64_t wait = 0;
    if (early) {
        // At 60 fps with 10 ms elapsed, 68266 - 40960 leaves 27306, cut to 6 whole ms for the
        // deadline; one extra period makes it 95572, or 23 ms.
        wait = uint64_t{std::max(framesPerUpdate, 1u)} * (uint64_t{extraPeriods_} + 1) * period_ - e;
        uint64_t deadline = now + wait / 4096u;
        while (clock_.NowMs() < deadline) clock_.SleepMs(1);
    }
    lastTime_ = clock_.NowMs();
    history_[historyCount_ % kHistorySize] = wait + e;
    if (++historyCount_ == 65) historyCount_ = 32;
    extraPeriods_ = 0;
    return early ? 1 : 2;
}

}  // namespace gumo::fps
