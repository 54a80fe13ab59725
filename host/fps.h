// Frame pacer: holds the main loop to its target rate by sleeping in 1 ms steps (no busy-wait).
//
// Times are kept in 1/4096 ms so the 60 fps period (68266) has no rounding drift worth speaking
// of; the clock itself is whole milliseconds. The clock is injected so tests can run the pacer
// on a manual clock.
#pragma once
#include <cstdint>

namespace gumo::fps {

// Millisecond time base and sleep used by the pacer.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The process's monotonic millisecond clock with real sleeps.
Clock& SystemClock();

class FpsChecker {
public:
    static constexpr uint32_t kHistorySize = 32;

    explicit FpsChecker(Clock& clock);

    // A non-zero fps or minimum replaces the stored one; both periods are recomputed.
    void Reset(uint32_t fps, uint32_t minimum);
    // Waits out the rest of the period since the last wait. Returns 1 when it waited, 2 when the
    // frame had already overrun the period (then it does not sleep).
    int Wait(uint32_t framesPerUpdate);
    // Adds whole periods to the next wait only.
    void AddExtraPeriods(uint32_t count) { extraPeriods_ += count; }

    uint64_t Period() const { return period_; }
    uint64_t LongestPeriod() const { return longestPeriod_; }
    uint64_t LastElapsedMs() const { return lastElapsed_; }
    uint64_t LastTimeMs() const { return lastTime_; }
    uint32_t TargetFps() const { return targetFps_; }
    uint32_t MinimumFps() const { return minimumFps_; }
    uint32_t HistoryCount() const { return historyCount_; }
    // Frame duration (wait plus work) in 1/4096 ms stored at ring index i (0-31).
    uint64_t History(uint32_t i) const { return history_[i % kHistorySize]; }

private:
    Clock& clock_;
    uint64_t lastTime_ = 0;
    uint64_t period_ = 0;
    uint64_t longestPeriod_ = 0;
    uint64_t lastElapsed_ = 0;
    uint32_t targetFps_ = 60;
    uint32_t minimumFps_ = 30;
    uint32_t extraPeriods_ = 0;
    uint64_t history_[kHistorySize] = {};
    uint32_t historyCount_ = 0;
};

}  // namespace gumo::fps
