#include "host/fps.h"

#include <gtest/gtest.h>

#include <vector>

namespace gumo::fps {
namespace {

// A clock that moves only when slept on or advanced by the test.
class ManualClock final : public Clock {
public:
    uint64_t NowMs() override { return now; }
    void SleepMs(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    uint64_t now = 5000;
    std::vector<uint32_t> sleeps;
};

TEST(FpsChecker, DefaultPeriodsAreSixtyAndThirty) {
    ManualClock clock;
    FpsChecker pacer(clock);
    EXPECT_EQ(pacer.Period(), 68266u);
    EXPECT_EQ(pacer.LongestPeriod(), 132129u);
    EXPECT_EQ(pacer.TargetFps(), 60u);
    EXPECT_EQ(pacer.MinimumFps(), 30u);
}

TEST(FpsChecker, ResetReplacesOnlyNonZeroValues) {
    ManualClock clock;
    FpsChecker pacer(clock);
    pacer.Reset(60, 15);
    EXPECT_EQ(pacer.Period(), 68266u);
    EXPECT_EQ(pacer.LongestPeriod(), 256000u);
    pacer.Reset(30, 0);
    EXPECT_EQ(pacer.Period(), 136533u);
    EXPECT_EQ(pacer.MinimumFps(), 15u);
    pacer.Reset(0, 0);
    EXPECT_EQ(pacer.TargetFps(), 30u);
    EXPECT_EQ(pacer.LongestPeriod(), 256000u);
}

struct WaitCase {
    const char* name;
    uint64_t workMs;          // time spent since the previous wait
    uint32_t framesPerUpdate;
    uint32_t extraPeriods;
    int result;
    uint64_t sleptMs;         // total 1 ms sleeps
    uint64_t history;         // recorded frame duration in 1/4096 ms
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class FpsWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(FpsWait, SleepsOutTheRestOfThePeriod) {
    const WaitCase& c = GetParam();
    ManualClock clock;
    FpsChecker pacer(clock);
    pacer.AddExtraPeriods(c.extraPeriods);
    clock.now += c.workMs;
    uint64_t before = clock.now;
    EXPECT_EQ(pacer.Wait(c.framesPerUpdate), c.result);
    for (uint32_t s : clock.sleeps) EXPECT_EQ(s, 1u) << "sleeps are 1 ms steps";
    EXPECT_EQ(clock.now - before, c.sleptMs);
    EXPECT_EQ(pacer.LastElapsedMs(), c.workMs);
    EXPECT_EQ(pacer.LastTimeMs(), clock.now);
    EXPECT_EQ(pacer.History(0), c.history);
    EXPECT_EQ(pacer.HistoryCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FpsWait,
    ::testing::Values(
        // (period - e) / 4096 whole ms, e = work x 4096
        WaitCase{"idle", 0, 1, 0, 1, 16, 68266},
        WaitCase{"work5", 5, 1, 0, 1, 11, 68266},
        WaitCase{"work16", 16, 1, 0, 1, 0, 68266},       // 2730/4096 rounds down to no sleep
        WaitCase{"overrun17", 17, 1, 0, 2, 0, 69632},   // overran: no sleep, wait 0
        WaitCase{"overrun40", 40, 1, 0, 2, 0, 163840},
        WaitCase{"twoFrames", 5, 2, 0, 1, 28, 136532},  // 2 x period - e
        WaitCase{"zeroFramesCountsOne", 5, 0, 0, 1, 11, 68266},
        WaitCase{"extraPeriod", 5, 1, 1, 1, 28, 136532}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(FpsChecker, ExtraPeriodsLastOneWait) {
    ManualClock clock;
    FpsChecker pacer(clock);
    pacer.AddExtraPeriods(2);
    pacer.Wait(1);
    uint64_t before = clock.now;
    pacer.Wait(1);
    EXPECT_EQ(clock.now - before, 16u);
}

TEST(FpsChecker, SteadyIdleLoopRunsAtSixteenOrSeventeenMs) {
    ManualClock clock;
    FpsChecker pacer(clock);
    uint64_t start = clock.now;
    for (int i = 0; i < 60; ++i) {
        clock.now += 3;  // work
        EXPECT_EQ(pacer.Wait(1), 1);
    }
    // Whole-ms deadlines: each period is 16 ms (the fraction is dropped every frame).
    EXPECT_EQ(clock.now - start, 60u * 16u);
}

TEST(FpsChecker, HistoryCountFallsBackFrom65To32) {
    ManualClock clock;
    FpsChecker pacer(clock);
    for (int i = 0; i < 64; ++i) pacer.Wait(1);
    EXPECT_EQ(pacer.HistoryCount(), 64u);
    clock.now += 20;  // this one overruns: its entry lands at index 64 mod 32 = 0
    pacer.Wait(1);
    EXPECT_EQ(pacer.HistoryCount(), 32u);
    EXPECT_EQ(pacer.History(0), 20u * 4096u);
    clock.now += 30;
    pacer.Wait(1);  // count 32: index 0 again
    EXPECT_EQ(pacer.History(0), 30u * 4096u);
    EXPECT_EQ(pacer.HistoryCount(), 33u);
}

}  // namespace
}  // namespace gumo::fps
