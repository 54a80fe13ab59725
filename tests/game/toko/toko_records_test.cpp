// Challenge records and the endless opponent series, against values worked out by hand from the
// rules: tables and fallbacks, insertion (ties, zero scores, full lists), the clock, letters and
// ids read from the save, ranking pages, and the opponent draws per tier.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "src/game/toko/challenge_records.h"
#include "src/game/toko/endless_series.h"

namespace Gumo::Toko {
namespace {

constexpr std::size_t kBlock = 409600;

// Writes a record by its bytes, as the save file holds it.
void PutRecord(u8* list, int n, u32 value, u8 a, u8 b, u8 c, u8 chain, int character, u8 flags) {
  u8* p = list + n * 12;
  p[0] = static_cast<u8>(value);
  p[1] = static_cast<u8>(value >> 8);
  p[2] = static_cast<u8>(value >> 16);
  p[3] = static_cast<u8>(value >> 24);
  p[4] = a;
  p[5] = b;
  p[6] = c;
  p[7] = chain;
  p[8] = static_cast<u8>(character);
  p[9] = flags;
}

u32 ValueAt(const u8* list, int n) { return ReadChallengeRecord(list, n).value; }

TEST(ChallengeTables, SettingsAndFallbacks) {
  const std::vector<std::pair<u16, i32>> limits = {{0, 60}, {1, 90}, {2, 120}, {3, 180}, {4, 240}, {5, 60}, {999, 60}};
  for (auto [index, seconds] : limits) EXPECT_EQ(GetChallengeTimeLimit(index), seconds) << index;
  const std::vector<std::pair<u16, u32>> targets = {{0, 5000}, {3, 40000}, {6, 10000000}, {7, 5000}};
  for (auto [index, points] : targets) EXPECT_EQ(GetChallengeScoreTarget(index), points) << index;
  EXPECT_EQ(FindChallengeTimeIndex(180), 3);
  EXPECT_EQ(FindChallengeTimeIndex(100), 0);
  EXPECT_EQ(FindChallengeScoreIndex(300000), 5);
  EXPECT_EQ(FindChallengeScoreIndex(12345), 0);
  const u8 groups[8] = {0, 0, 1, 0, 2, 0, 0, 0};
  for (u16 level = 0; level < 8; ++level) EXPECT_EQ(GetChallengeRecordGroup(level), groups[level]) << level;
}

TEST(ChallengeTables, ClockFromFrames) {
  struct Case {
    u32 frames, m, s, h;
  };
  const Case cases[] = {{0, 0, 0, 0},         {59, 0, 0, 98},        {60, 0, 1, 0},        {3661, 1, 1, 1},
                        {359999, 99, 59, 98}, {360000, 99, 59, 99}, {4000000, 99, 59, 99}};
  for (const Case& c : cases) {
    u32 m, s, h;
    FramesToClock(c.frames, &m, &s, &h);
    EXPECT_EQ(m, c.m) << c.frames;
    EXPECT_EQ(s, c.s) << c.frames;
    EXPECT_EQ(h, c.h) << c.frames;
  }
  EXPECT_EQ(FormatChallengeTime(3661, true), "01:01.01");
  EXPECT_EQ(FormatChallengeTime(3661, false), "--:--.--");
  EXPECT_EQ(FormatChallengeScore(1234), "00001234");
  EXPECT_EQ(FormatChallengeScore(123456789), "99999999");
}

TEST(ChallengeTables, ListPlacementInTheBlock) {
  std::vector<u8> block(kBlock);
  const u8* base = block.data();
  EXPECT_EQ(ChallengeList(base, kChallengeScore, 0, 0) - base, 8);
  EXPECT_EQ(ChallengeList(base, kChallengeTime, 0, 0) - base, 54188);
  EXPECT_EQ(ChallengeList(base, kChallengeOfficial, 0, 0) - base, 130040);
  EXPECT_EQ(ChallengeList(base, kChallengeScore, 2, 4) - base, 8 + 14 * 3612);
  EXPECT_EQ(ChallengeList(base, kChallengeTime, 2, 6) - base, 54188 + 20 * 3612);
  // The last official list ends where the style record begins.
  EXPECT_EQ(ChallengeList(base, kChallengeOfficial, 2, 4) - base + 3612, 184220);
  // Kinds, groups and indexes outside their ranges pick nothing.
  EXPECT_EQ(ChallengeList(base, -1, 0, 0), nullptr);
  EXPECT_EQ(ChallengeList(base, 3, 0, 0), nullptr);
  EXPECT_EQ(ChallengeList(base, kChallengeScore, 3, 0), nullptr);
  EXPECT_EQ(ChallengeList(base, kChallengeScore, 0, 5), nullptr);
  EXPECT_EQ(ChallengeList(base, kChallengeTime, 0, 7), nullptr);
  EXPECT_EQ(ChallengeList(base, kChallengeTime, -1, 0), nullptr);
}

// Insertion: each case is a list (values of occupied entries, best first), a result and the
// position it must take.
TEST(ChallengeRecords, InsertionTable) {
  struct Case {
    i32 kind;
    std::vector<u32> list;
    u32 value;
    int position;
  };
  const Case cases[] = {
      {kChallengeScore, {}, 0, 0},                    // an empty list takes any score at the top
      {kChallengeScore, {}, 500, 0},
      {kChallengeScore, {900, 500, 100}, 500, 2},     // behind the equal score
      {kChallengeScore, {900, 500, 100}, 1000, 0},
      {kChallengeScore, {900, 500, 100}, 50, 3},
      {kChallengeScore, {900, 0, 0}, 0, 3},           // behind every zero score
      {kChallengeOfficial, {300, 200}, 250, 1},
      {kChallengeTime, {}, 9000, 0},
      {kChallengeTime, {600, 900, 1200}, 900, 2},     // behind the equal time
      {kChallengeTime, {600, 900, 1200}, 100, 0},
      {kChallengeTime, {600, 900, 1200}, 5000, 3},
      {kChallengeTime, {0, 600}, 0, 0},               // a zero time goes before an occupied zero
  };
  for (const Case& c : cases) {
    std::vector<u8> list(kListSize);
    for (std::size_t i = 0; i < c.list.size(); ++i) PutRecord(list.data(), static_cast<int>(i), c.list[i], 1, 2, 3, 4, 5, 1);
    const int at = InsertChallengeRecord(list.data(), c.kind, c.value, 7, 9, true);
    EXPECT_EQ(at, c.position) << "kind " << c.kind << " value " << c.value;
    const ChallengeRecord r = ReadChallengeRecord(list.data(), at);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.character, 7);
    EXPECT_EQ(r.bestChain, 9);
    EXPECT_EQ(r.flags, 3);  // occupied and "qd"
    EXPECT_EQ(CountChallengeRecords(list.data()), c.list.size() + 1);
    // The entries behind it moved down by one.
    for (std::size_t i = at; i < c.list.size(); ++i) EXPECT_EQ(ValueAt(list.data(), static_cast<int>(i) + 1), c.list[i]);
  }
}

TEST(ChallengeRecords, AFullListKeepsTheLosingResultInEntry300) {
  std::vector<u8> block(kBlock);
  u8* list = ChallengeList(block.data(), kChallengeScore, 1, 2);
  u8* next = ChallengeList(block.data(), kChallengeScore, 1, 3);
  for (int i = 0; i < 300; ++i) PutRecord(list, i, 100000 - 100 * static_cast<u32>(i), 0, 1, 2, 3, 4, 1);
  PutRecord(next, 0, 777, 0, 0, 0, 0, 0, 1);
  const std::vector<u8> before(block);
  // Equal to entry 299: no rank.
  EXPECT_EQ(InsertChallengeRecord(list, kChallengeScore, 100000 - 29900, 3, 5, false), 300);
  EXPECT_EQ(std::memcmp(block.data() + (list - block.data()), before.data() + (list - block.data()), 300 * 12), 0);
  EXPECT_EQ(ValueAt(list, 300), 100000u - 29900u);
  EXPECT_EQ(std::memcmp(next, before.data() + (next - block.data()), kListSize), 0) << "the next list is untouched";
  EXPECT_EQ(CountChallengeRecords(list), 300u);
  // A result that ranks pushes the old entry 299 into entry 300.
  EXPECT_EQ(InsertChallengeRecord(list, kChallengeScore, 100001, 3, 5, false), 0);
  EXPECT_EQ(ValueAt(list, 300), 100000u - 29900u);
  EXPECT_EQ(ValueAt(list, 299), 100000u - 29800u);
  EXPECT_EQ(ValueAt(next, 0), 777u);
}

TEST(ChallengeRecords, NamesAndRemembering) {
  ResetChallengeMemory();
  std::vector<u8> list(kListSize);
  const int at = InsertChallengeRecord(list.data(), kChallengeScore, 10, 0, 0, false);
  WriteChallengeRecordName(list.data(), at, {25, 36, 68});
  EXPECT_EQ(FormatChallengeName(ReadChallengeRecord(list.data(), at)), "Z ~");
  EXPECT_EQ(ChallengeLetter(37), std::string("!"));
  EXPECT_EQ(ChallengeLetter(49), std::string("-"));
  EXPECT_EQ(GetRememberedName(), (std::array<u8, 3>{0, 0, 0}));
  SetRememberedName({1, 2, 3});
  EXPECT_EQ(GetRememberedName(), (std::array<u8, 3>{1, 2, 3}));
  EXPECT_EQ(GetOfficialChallengeTimeIndex(), 2);
  SetOfficialChallengeTimeIndex(9);
  EXPECT_EQ(GetOfficialChallengeTimeIndex(), 2) << "an index outside the table keeps the default";
  ResetChallengeMemory();
}

// Letters, ids and counts come from the save file: out-of-range values show safely.
TEST(ChallengeRecords, ValuesFromTheSaveAreRangeChecked) {
  std::vector<u8> list(kListSize);
  PutRecord(list.data(), 0, 1234, 69, 200, 255, 3, 100, 1);
  PutRecord(list.data(), 1, 1000, 0, 1, 2, 3, -5, 0xFF);
  const ChallengeRecord r = ReadChallengeRecord(list.data(), 0);
  EXPECT_EQ(FormatChallengeName(r), "---");
  EXPECT_EQ(r.character, 100);
  EXPECT_EQ(ChallengeLetter(255), std::string("-"));
  // Entries past 300 read as empty and take no writes.
  EXPECT_FALSE(ReadChallengeRecord(list.data(), 301).Occupied());
  EXPECT_FALSE(ReadChallengeRecord(list.data(), -1).Occupied());
  WriteChallengeRecordName(list.data(), 301, {1, 1, 1});
  WriteChallengeRecordName(list.data(), -1, {1, 1, 1});
  // Letters written are kept inside the alphabet.
  WriteChallengeRecordName(list.data(), 0, {70, 200, 68});
  EXPECT_EQ(ReadChallengeRecord(list.data(), 0).name[0], 1);
  EXPECT_EQ(ReadChallengeRecord(list.data(), 0).name[1], 200 % 69);
  // A list whose occupied run is broken counts up to the gap; a full one at most 300.
  std::vector<u8> full(kListSize);
  for (int i = 0; i < 301; ++i) PutRecord(full.data(), i, 5, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(CountChallengeRecords(full.data()), 300u);
  EXPECT_EQ(CountChallengeRecords(nullptr), 0u);
}

TEST(ChallengeRecords, PagesOfTenRanks) {
  const std::pair<u32, u32> pages[] = {{0, 0}, {1, 0}, {10, 0}, {11, 1}, {299, 29}, {300, 29}};
  for (auto [count, last] : pages) EXPECT_EQ(LastRankingPage(count), last) << count;
  EXPECT_EQ(StepRankingPage(29, 1, 29), 0u);
  EXPECT_EQ(StepRankingPage(0, -1, 29), 29u);
  EXPECT_EQ(StepRankingPage(3, 1, 29), 4u);
  EXPECT_EQ(StepRankingPage(0, 1, 0), 0u);
}

TEST(ChallengeBonus, Formulas) {
  // Handicap 4 (difficulty 2) with three all clears: 9000; level 0: 4500; level 2 (difficulty 1): 6000.
  EXPECT_EQ(AllClearBonus(2, 3), 9000u);
  EXPECT_EQ(AllClearBonus(0, 3), 4500u);
  EXPECT_EQ(AllClearBonus(1, 3), 6000u);
  EXPECT_EQ(AllClearBonus(3, 3), 0u);
  EXPECT_EQ(ChainBonus(5), 50000u);
  EXPECT_EQ(ChainBonus(255), 99999999u);  // 130050000 capped
  EXPECT_EQ(ChallengeScore(1000, 2, 1, 0), 1000u + 8000u + 1000u);
  EXPECT_EQ(ChallengeScore(99999990, 10, 0, 0), 99999999u);
}

// ---- The endless series

TEST(EndlessSeries, Tiers) {
  const std::pair<int, int> choice[] = {{0, 0}, {1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {30, 5}, {31, 6}, {50, 6}, {51, 6}, {999, 6}};
  for (auto [wins, tier] : choice) EXPECT_EQ(EndlessChoiceTier(wins), tier) << wins;
  const std::pair<u32, u8> levels[] = {{0, 0}, {4, 0}, {5, 1}, {10, 1}, {15, 3}, {74, 73}, {75, 83}, {79, 83}, {80, 83}, {999, 83}};
  for (auto [wins, level] : levels) EXPECT_EQ(EndlessFieldLevel(EndlessSpeedTier(wins)), level) << wins;
  EXPECT_EQ(EndlessSpeedTier(80), 16);
  EXPECT_EQ(EndlessCpuType(3, 99), 3);
  EXPECT_EQ(EndlessCpuType(3, 100), 4);
  EXPECT_EQ(EndlessCpuType(3, 500), 4);
  EXPECT_EQ(EndlessCpuType(3, 501), 5);
  // Every character once in the groups; each weight row sums to 100.
  std::map<int, int> seen;
  for (const auto& group : kEndlessOpponentGroups)
    for (u8 id : group)
      if (id != 255) seen[id]++;
  EXPECT_EQ(seen.size(), 24u);
  for (auto [id, n] : seen) EXPECT_EQ(n, 1) << id;
  for (const auto& row : kEndlessOpponentWeights) {
    int sum = 0;
    for (u8 w : row) sum += w;
    EXPECT_EQ(sum, 100);
  }
}

// A small linear congruential generator stands in for the match generator.
struct Lcg {
  u32 state;
  u16 operator()(u16 n) {
    state = state * 1103515245u + 12345u;
    return n == 0 ? 0 : static_cast<u16>(((state >> 16) & 0x7FFF) % n);
  }
};

int GroupOf(int id) {
  for (int g = 0; g < kEndlessGroups; ++g)
    for (u8 m : kEndlessOpponentGroups[g])
      if (m == id) return g;
  return -1;
}

TEST(EndlessSeries, OpponentGroupsFollowTheWeightsOfEachTier) {
  const int winsOfTier[kEndlessTiers] = {0, 6, 11, 16, 21, 26, 40};
  constexpr int kDraws = 40000;
  for (int tier = 0; tier < kEndlessTiers; ++tier) {
    Lcg rng{static_cast<u32>(1234 + tier)};
    int counts[kEndlessGroups] = {};
    // A user without a roster character and no history: every draw is a group draw.
    for (int i = 0; i < kDraws; ++i) counts[GroupOf(ChooseEndlessOpponent(-1, {-1, -1, -1}, winsOfTier[tier], std::ref(rng)))]++;
    for (int g = 0; g < kEndlessGroups; ++g) {
      const double share = 100.0 * counts[g] / kDraws;
      EXPECT_NEAR(share, kEndlessOpponentWeights[tier][g], 1.0) << "tier " << tier << " group " << g;
      if (kEndlessOpponentWeights[tier][g] == 0) {
        EXPECT_EQ(counts[g], 0) << "tier " << tier << " group " << g;
      }
    }
  }
}

TEST(EndlessSeries, ExclusionsAndMappedCharacters) {
  Lcg rng{99};
  // The first opponent comes from group 0; the user's own character there never comes.
  for (int i = 0; i < 2000; ++i) {
    const int id = ChooseEndlessOpponent(13, {-1, -1, -1}, 0, std::ref(rng));
    EXPECT_EQ(GroupOf(id), 0);
    EXPECT_NE(id, 13);
  }
  // The last three opponents do not come back; in tier 1 group 0 then holds only two candidates.
  for (int i = 0; i < 2000; ++i) {
    const int id = ChooseEndlessOpponent(1, {13, 9, 2}, 7, std::ref(rng));
    EXPECT_NE(id, 1);
    EXPECT_NE(id, 13);
    EXPECT_NE(id, 9);
    EXPECT_NE(id, 2);
  }
  // Ids 24 and 25 count as 2 and 6.
  for (int i = 0; i < 4000; ++i) {
    EXPECT_NE(ChooseEndlessOpponent(24, {-1, -1, -1}, 8, std::ref(rng)), 2);
    EXPECT_NE(ChooseEndlessOpponent(25, {-1, -1, -1}, 8, std::ref(rng)), 6);
  }
  EXPECT_EQ(MapEndlessCharacter(24), 2);
  EXPECT_EQ(MapEndlessCharacter(25), 6);
  EXPECT_EQ(MapEndlessCharacter(26), -1);
  EXPECT_EQ(MapEndlessCharacter(23), 23);
  // Four exclusions in group 0 of tier 0 leave one candidate: it always comes.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ChooseEndlessOpponent(1, {13, 9, 19}, 0, std::ref(rng)), 18);
}

}  // namespace
}  // namespace Gumo::Toko
