/*
 * Runs the trophy system on two zeroed byte buffers that stand in for the statistics records.
 * Progress takes an event and a value, moves a counter in the record, sends the stat and unlocks
 * the achievements whose thresholds are reached; Unlock sets one directly with the current date.
 * The service hooks log what is reported, so tests can compare the record, the unlock state and
 * the outgoing calls. The clock is the member now, which a test may move.
 */
#include "src/system/user/trophy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/system/core/date.h"

namespace gumo {
namespace {

using namespace stats_layout;

class TrophyTest : public ::testing::Test {
 protected:
  TrophyTest() {
    TrophyServices s;
    s.statisticsRecord = [this] { return stats.data(); };
    s.statisticsExtRecord = [this] { return ext.data(); };
    s.setAchievement = [this](const char* n) { unlocked.push_back(n); };
    s.setStat = [this](const char* n, int32_t v) { statValues[n] = v; };
    s.packedNow = [this] { return now; };
    trophies = std::make_unique<TrophySystem>(s);
  }
  // Reads a counter stored low byte first; at + 1 must still lie inside the record.
  uint32_t U16(size_t at) const { return stats[at] | stats[at + 1] << 8; }

  std::vector<uint8_t> stats = std::vector<uint8_t>(kSize, 0);
  std::vector<uint8_t> ext = std::vector<uint8_t>(kExtSize, 0);
  std::vector<std::string> unlocked;
  std::map<std::string, int32_t> statValues;
  uint32_t now = PackDateTime(2026, 12, 13, 18, 5);
  // Declared last and so destroyed first, before the buffers and logs its services refer to.
  std::unique_ptr<TrophySystem> trophies;
};

TEST_F(TrophyTest, ChainCounterCapsAndUnlocks) {
  stats[kChains] = 298 & 0xFF;
  stats[kChains + 1] = 298 >> 8;
  // 298 is stored as 0x2A, 0x01. Adding 5 would make 303, but the counter stops at its cap of 300,
  // which is also the threshold of achievement 6.
  trophies->Progress(0, 6, 5);
  EXPECT_EQ(U16(kChains), 300u);
  EXPECT_TRUE(trophies->IsUnlocked(6));
  EXPECT_EQ(unlocked, std::vector<std::string>{"ID_06_GUMO3CHAIN_300"});
  int y, mo, d, h, mi;
  trophies->GetUnlockDate(6, &y, &mo, &d, &h, &mi);
  EXPECT_EQ(y, 2026);
  EXPECT_EQ(mo, 12);
  EXPECT_EQ(d, 13);
  EXPECT_EQ(h, 18);
  EXPECT_EQ(mi, 5);
}

TEST_F(TrophyTest, ThresholdTable) {
  struct Row {
    int event;
    uint32_t value;
    int times;
    std::vector<int> unlocked;
    const char* stat;
    int32_t statValue;
  } rows[] = {
      {2, 0, 9, {}, "NUM_PLAY_MATCH", 9},
      {3, 0, 10, {2}, "NUM_PLAY_MATCH", 10},
      {5, 0, 120, {2, 3, 4, 5}, "NUM_PLAY_MATCH", 100},
      {17, 49, 1, {}, "NUM_QUICKDROP", 49},
      {18, 200, 1, {17, 18, 19}, "NUM_QUICKDROP", 150},
      {26, 1, 1, {26}, "NUM_1CHAIN_FINISH", 1},
      {38, 99999, 1, {38, 39, 40}, "NUM_GUMO_ERASE", 99999},
      {40, 100007, 1, {38, 39, 40, 41}, "NUM_GUMO_ERASE", 100000},
      {11, 10, 1, {11}, nullptr, 0},
      {13, 2, 1, {}, nullptr, 0},
      {43, 0, 1, {43}, nullptr, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.event);
    // Unlock state lives in these records, so zeroing them locks everything again and a row sees
    // the effect of its own events alone.
    std::fill(stats.begin(), stats.end(), 0);
    std::fill(ext.begin(), ext.end(), 0);
    statValues.clear();
    // The play events 2, 3 and 5 add one per call even with value 0 and share a counter: 120 calls
    // stop at 100 and pass four thresholds. Events 17 and 18 add their value instead, so a single
    // 200 ends at the cap of 150.
    for (int i = 0; i < r.times; ++i) trophies->Progress(0, r.event, r.value);
    std::vector<int> got;
    for (int id = 0; id < kAchievementCount; ++id) {
      if (trophies->IsUnlocked(id)) got.push_back(id);
    }
    EXPECT_EQ(got, r.unlocked);
    if (r.stat != nullptr) { EXPECT_EQ(statValues[r.stat], r.statValue); }
  }
}

TEST_F(TrophyTest, EventsThatNeedAValueIgnoreZeroAndUnknownEventsAreIgnored) {
  trophies->Progress(0, 38, 0);
  trophies->Progress(0, 0, 5);
  trophies->Progress(0, 45, 5);
  trophies->Progress(0, -3, 5);
  // Event 38 needs a value above 0, and 0, 45 and -3 are not known events; the record must stay
  // untouched byte for byte.
  EXPECT_EQ(std::vector<uint8_t>(kSize, 0), stats);
  EXPECT_TRUE(statValues.empty());
}

TEST_F(TrophyTest, BothRulesUnlockAchievementOne) {
  // The value names the rule played. One rule alone is not enough; with both the byte reads 0xFF.
  trophies->Progress(0, 1, 0);
  EXPECT_FALSE(trophies->IsUnlocked(1));
  trophies->Progress(0, 1, 1);
  EXPECT_TRUE(trophies->IsUnlocked(1));
  EXPECT_EQ(stats[kRulesPlayed], 0xFF);
}

TEST_F(TrophyTest, UnlockingTheLastBaseAchievementUnlocksZero) {
  for (int id = 1; id <= 40; ++id) EXPECT_TRUE(trophies->Unlock(id));
  EXPECT_FALSE(trophies->IsUnlocked(0));
  // Ids 1 to 41 are the base set. The last one also unlocks 0, which is reported after it.
  EXPECT_TRUE(trophies->Unlock(41));
  EXPECT_TRUE(trophies->IsUnlocked(0));
  EXPECT_EQ(unlocked.back(), "ID_00_PLATINUM_ALL_GAT_TROPHY");
}

TEST_F(TrophyTest, SecondUnlockKeepsTheFirstDate) {
  EXPECT_TRUE(trophies->Unlock(12));
  now = PackDateTime(2027, 1, 2, 3, 4);
  // The clock has moved to 2027, so a rewritten date would show in the year.
  EXPECT_FALSE(trophies->Unlock(12));
  int y, mo, d, h, mi;
  trophies->GetUnlockDate(12, &y, &mo, &d, &h, &mi);
  EXPECT_EQ(y, 2026);
}

TEST_F(TrophyTest, EveryIdHasAFlagAndIdsOutsideTheRangeAreRefused) {
  EXPECT_TRUE(trophies->Unlock(57));  // the last challenge achievement has a flag of its own
  EXPECT_FALSE(trophies->Unlock(58));
  EXPECT_FALSE(trophies->Unlock(-1));
  EXPECT_EQ(trophies->GetUnlockFlags(), nullptr);  // disabled until the boot flow enables it
  // Enabling comes before the refresh: the flags pointer is null until then, and the refresh
  // carries over the unlock made earlier.
  trophies->Enable();
  trophies->RefreshUnlockFlags();
  ASSERT_NE(trophies->GetUnlockFlags(), nullptr);
  EXPECT_EQ(trophies->GetUnlockFlags()[57], 1);
  EXPECT_EQ(trophies->UnlockedCount(), 1u);
  EXPECT_FALSE(trophies->NeedsRefresh());
  EXPECT_TRUE(IsChallengeAchievement(57));
  EXPECT_FALSE(IsChallengeAchievement(58));
}

TEST(TrophyWithoutRecords, CountsNothing) {
  // With no services there is no record to count in, so Progress does nothing and Unlock reports
  // failure.
  TrophySystem t({});
  t.Progress(0, 2, 1);
  EXPECT_FALSE(t.Unlock(3));
}

}  // namespace
}  // namespace gumo
