/*
 * Checks the fever gauge on its own, with no field or player behind it. Each test builds a gauge
 * on a stub owner, sets the remaining time by subtracting from the initial 960 frames, and then
 * reads back the time, the counts or the owner's log. The gauge has no clock of its own: once
 * counting is on, time passes only when a test moves the owner's frame and calls UpdateTime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/player/rule_block.h"

namespace {

using Gumo::Fever::FeverGauge;

// Frame starts at 1000 rather than 0, so an end frame (1000 + time left) cannot be mistaken for
// the time left. Index 2 reappears in the "add 2 ..." log entries.
struct Owner : Gumo::Fever::IGaugeOwner {
    uint32_t frame = 1000;
    bool playing = true;
    std::vector<std::string> log;
    uint32_t GetFrame() const override { return frame; }
    uint8_t GetIndex() const override { return 2; }
    bool IsStatePlaying() const override { return playing; }
    void PlayPlayerSe(uint32_t kind) override { log.push_back("se " + std::to_string(kind)); }
    void PlayFeverTimeAdd(uint8_t index, uint32_t frames) override {
        log.push_back("add " + std::to_string(index) + " " + std::to_string(frames));
    }
};

TEST(FeverGauge, ChainTimeByLength) {
    struct Case { uint32_t chain, added; };
    // From a chain of 3 on, the gain is 30 x (chain - 2): 10 gives 240. Shorter chains add nothing
    // and must not log an addition either.
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 30}, Case{4, 60}, Case{5, 90}, Case{10, 240}, Case{19, 510}}) {
        Owner owner;
        FeverGauge gauge(&owner);
        gauge.DecreaseFeverTime(960 - 100);
        gauge.AddChainTime(c.chain);
        EXPECT_EQ(gauge.GetTime(), 100 + c.added) << c.chain;
        EXPECT_EQ(owner.log.size(), c.added ? 1u : 0u) << c.chain;
    }
}

TEST(FeverGauge, TimeIsCappedButTheFullAmountIsShown) {
    Owner owner;
    FeverGauge gauge(&owner);
    gauge.AddBonusTime();  // 1020
    gauge.AddAllClearTime();  // 1320
    gauge.AddChainTime(20);  // 1860
    gauge.DecreaseFeverTime(10);
    gauge.SetCounting(true);
    ASSERT_EQ(gauge.GetTime(), 1850u);
    ASSERT_EQ(gauge.GetEndFrame(), 1000u + 1850u);
    owner.log.clear();
    // 1850 + 90 would be 1940; the cap of 1860 lets only 10 frames in, and the end frame moves by
    // the same 10, yet the owner is told 90.
    gauge.AddChainTime(5);
    EXPECT_EQ(gauge.GetTime(), 1860u);
    EXPECT_EQ(gauge.GetEndFrame(), 1000u + 1860u);
    EXPECT_TRUE(gauge.IsTimeFull());
    EXPECT_EQ(owner.log, std::vector<std::string>{"add 2 90"});
}

TEST(FeverGauge, OnlyBonusTimeIsAddedWithNoTimeLeftAndNothingWhilePaused) {
    Owner owner;
    FeverGauge gauge(&owner);
    // Taking 5000 from 960 must stop at 0, not wrap the unsigned time.
    gauge.DecreaseFeverTime(5000);
    EXPECT_EQ(gauge.GetTime(), 0u);
    gauge.AddChainTime(5);
    gauge.AddAllClearTime();
    EXPECT_EQ(gauge.GetTime(), 0u);
    gauge.AddBonusTime();
    EXPECT_EQ(gauge.GetTime(), 60u);
    gauge.SetPaused(true);
    gauge.AddBonusTime();
    gauge.AddChainTime(5);
    EXPECT_EQ(gauge.GetTime(), 60u);
}

TEST(FeverGauge, CountsStopAtSevenAndResetToTheInitialCount) {
    Gumo::GetFeverModeSetting()->feverGain = 3;
    Owner owner;
    FeverGauge gauge(&owner);
    gauge.SetInitialCount(2);
    gauge.AddCount();
    gauge.AddShownCount();
    EXPECT_EQ(gauge.GetCount(), 5);
    // 5 + 3 would be 8, so this step reaches the cap of 7.
    gauge.AddCount();
    gauge.AddShownCount();
    EXPECT_EQ(gauge.GetCount(), 7);
    EXPECT_EQ(gauge.GetShownCount(), 7);
    gauge.DecreaseFeverTime(500);
    gauge.Reset();
    EXPECT_EQ(gauge.GetCount(), 2);
    EXPECT_EQ(gauge.GetShownCount(), 2);
    EXPECT_EQ(gauge.GetTime(), 960u);
    // The setting is global, so the gain goes back to 1 for the tests that follow.
    Gumo::GetFeverModeSetting()->feverGain = 1;
}

TEST(FeverGauge, CountdownWarnsEachSecondBelowSixAndEndsOnce) {
    Owner owner;
    FeverGauge gauge(&owner);
    gauge.DecreaseFeverTime(960 - 430);
    gauge.SetCounting(true);
    std::vector<uint32_t> warnedAt;
    bool ended = false;
    for (int step = 0; step < 500 && !ended; ++step) {
        ++owner.frame;
        const size_t before = owner.log.size();
        ended = gauge.UpdateTime();
        if (owner.log.size() > before && owner.log.back() == "se 20") warnedAt.push_back(gauge.GetTime());
    }
    ASSERT_TRUE(ended);
    // The first warning comes on the first frame below 360 (6 x 60), then one every 60 frames.
    EXPECT_EQ(warnedAt, (std::vector<uint32_t>{359, 299, 239, 179, 119, 59}));
    EXPECT_EQ(owner.log.back(), "se 21");
    EXPECT_EQ(gauge.GetTime(), 0u);
    owner.log.clear();
    EXPECT_TRUE(gauge.UpdateTime());  // already over: no second end sound
    EXPECT_TRUE(owner.log.empty());
}

TEST(FeverGauge, PausedTimeDoesNotRun) {
    Owner owner;
    FeverGauge gauge(&owner);
    gauge.SetCounting(true);
    gauge.SetPaused(true);
    owner.frame += 300;
    EXPECT_FALSE(gauge.UpdateTime());
    gauge.SetPaused(false);
    owner.frame += 60;
    EXPECT_FALSE(gauge.UpdateTime());
    // The 300 paused frames cost nothing: 960 - 60 = 900.
    EXPECT_EQ(gauge.GetTime(), 900u);
}

}  // namespace
