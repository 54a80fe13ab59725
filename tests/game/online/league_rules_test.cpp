/*
 * Pins the arithmetic of league play: how a rating moves after a match, how ratings and win counts
 * map to ranks, and how member data is laid out and cleaned. Rule tests pass plain values to
 * functions, while the LeagueTest group works on the one global league record, which its fixture
 * resets before each test. Inside such a test the calls build on each other, so the order of steps
 * matters. Many cases sit on both sides of a limit, so moving a threshold by one shows up here.
 */
#include "src/game/online/league_rules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/game/match/league_record.h"

namespace Gumo::Online {
namespace {

// The record is reached through a global getter, so without this reset a rate or flag left by one
// test would change the next one's result.
class LeagueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameSettingServices({});
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetNetworkSaveRecord(GetNetworkSaveRecord());
  }
  // Looks the record up again on each use and dereferences it unchecked, so it relies on SetUp
  // having run.
  LeagueRecord& R() { return *GetLeagueRecord(); }
};

TEST(LeagueRules, UpdateRateMatchesTheFormulaByHand) {
  // new = floor((score - 1 / (10^((opp - own) / 400) + 1)) * 32 + own + 0.5), clamped to 0..50000.
  const struct {
    i32 own, opponent, h;
    bool win;
    i32 expected;
  } cases[] = {
      {2000, 2000, 0, true, 2018},    // (1.05 - 0.5) * 32 = 17.6
      {2000, 2000, 0, false, 1982},   // (-0.05 - 0.5) * 32 = -17.6
      {49990, 49990, 0, true, 50000}, // 50008 clamped
      {2000, 2400, 0, true, 2031},    // expected 1/11: (1.05 - 0.0909) * 32 = 30.69
      {2400, 2000, 0, false, 2369},   // expected 10/11: (-0.05 - 0.9091) * 32 = -30.69
      {10, 10, 0, false, 0},          // -7.1 clamped
      {2000, 2000, 2, true, 2014},    // a handicapped winner scores 0.95
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateRate(c.own, c.opponent, c.h, c.win), c.expected) << c.own << " " << c.opponent;
}

TEST(LeagueRules, TheNormalHandicapCountsAsZero) {
  PlayerSettingRecord r{};
  // The won flag shares the word with the handicap, so the handicap has to be separated from it
  // before the comparison with normal.
  r.flags = static_cast<u16>(kNormalHandicap | kFlagSetWon);
  EXPECT_EQ(RatingHandicap(r), 0);
  r.flags = 4;
  EXPECT_EQ(RatingHandicap(r), 2);
  r.flags = 7;  // out of range: clamped to 4
  EXPECT_EQ(RatingHandicap(r), 2);
}

// 2000, the rate of a fresh record, has a step to itself: 1999, 2000 and 2001 give 10, 11 and 12.
// The top step holds above 50000, yet 65535 drops to step 1.
TEST(LeagueRules, RankStepsFromRates) {
  const struct {
    u16 rate;
    u32 step;
  } cases[] = {{0, 1},     {199, 1},    {200, 2},    {1999, 10},  {2000, 11}, {2001, 12}, {3699, 21},
               {9998, 53}, {9999, 54},  {14999, 55}, {49999, 58}, {50000, 59}, {60000, 59}, {65535, 1}};
  for (const auto& c : cases) EXPECT_EQ(RateToDanni(c.rate), c.step) << c.rate;
}

TEST(LeagueRules, RatingClassesAndBonusAndSignal) {
  EXPECT_EQ(RatingClass(9998), 0);
  EXPECT_EQ(RatingClass(9999), 0);
  EXPECT_EQ(RatingClass(14999), 1);
  EXPECT_EQ(RatingClass(29999), 3);
  EXPECT_EQ(RatingClass(50000), 5);
  // The bonus is 32 points, capped at the second argument: 49970 + 32 = 50002 becomes 50000, while
  // 49967 + 32 = 49999 stays below the cap.
  EXPECT_EQ(AddRateBonus(50000 - 30, 50000), 50000u);
  EXPECT_EQ(AddRateBonus(50000 - 33, 50000), 50000u - 1);
  EXPECT_EQ(AddRateBonus(49990, 50000), 50000u);
  // Levels fall as latency grows, except that a latency of 0 gives level 0 and not the best level,
  // 4.
  const struct {
    u32 latency, level;
  } signal[] = {{0, 0}, {1, 4}, {149999, 4}, {150000, 3}, {199999, 3}, {200000, 2}, {449999, 2}, {450000, 1}};
  for (const auto& s : signal) EXPECT_EQ(LatencyToSignalLevel(s.latency), s.level) << s.latency;
}

MemberInfo Member(int rank, u16 rate, u16 wins, u16 losses, u8 chances) {
  MemberInfo m{};
  m.leagueRank = static_cast<u8>(rank);
  m.rate = rate;
  m.rankWins = wins;
  m.rankLosses = losses;
  m.promotionChances = chances;
  return m;
}

TEST(LeagueRules, MatchStakes) {
  // Stake 1 is a promotion match, 2 a demotion match and 0 neither. Each chance already used
  // lowers the demand on the opponent: at rank 7 a lead of 2150 - 2000 = 150 fails the first time
  // and is enough the second.
  const struct {
    MemberInfo self;
    u16 opponentRate;
    u32 stake;
  } cases[] = {
      {Member(7, 2000, 9, 0, 0), 2150, 0},   // first chance needs +200
      {Member(7, 2000, 9, 0, 1), 2150, 1},   // second chance +150
      {Member(7, 2000, 9, 0, 2), 1000, 1},   // chance limit 3: any opponent from the third
      {Member(7, 2000, 8, 0, 2), 3000, 0},   // not eligible yet
      {Member(4, 2000, 3, 0, 1), 1000, 1},   // limit 2
      {Member(13, 2000, 24, 0, 0), 100, 1},  // limit 0: every match
      {Member(15, 2000, 99, 4, 0), 100, 0},  // no promotion at the top
      {Member(15, 2000, 0, 5, 0), 100, 2},   // demotion match
      {Member(3, 2000, 0, 99, 0), 100, 0},   // no demotion in ranks 1..3
      {Member(0, 2000, 3, 0, 0), 100, 1},    // a rank of 0 from a peer reads as rank 1
  };
  for (const auto& c : cases) {
    // Only the opponent's rate varies; its rank and counters are the same in each case.
    MemberInfo opponent = Member(1, c.opponentRate, 0, 0, 0);
    EXPECT_EQ(LeagueMatchStake(c.self, opponent), c.stake) << int(c.self.leagueRank) << " " << c.self.rankWins;
  }
}

TEST_F(LeagueTest, FreshRecordAndReset) {
  EXPECT_EQ(R().rate, 2000);
  EXPECT_EQ(R().rank, 1);
  R().byte7 = 9;
  // Setting all bits shows which ones a reset clears: 0xFF becomes 0xFC, so just the lowest two
  // go. The reset is partial, and byte7 and the league wins survive it.
  R().leagueFlags = 0xFF;
  R().leagueWins = 77;
  R().rate = 123;
  ResetLeagueRecord(&R());
  EXPECT_EQ(R().rate, 2000);
  EXPECT_EQ(R().word2, 20);
  EXPECT_EQ(R().byte7, 9);
  EXPECT_EQ(R().leagueFlags, 0xFC);
  EXPECT_EQ(R().leagueWins, 77);
}

// Ids up to 47 are stored in one field and ids from 48 in the other; setting either clears its
// counterpart, so the getter has a single answer.
TEST_F(LeagueTest, Hometowns) {
  SetRecordHometown(&R(), 47);
  EXPECT_EQ(R().hometown, 47);
  EXPECT_EQ(R().otherHometown, 0);
  SetRecordHometown(&R(), 48);
  EXPECT_EQ(R().hometown, 0);
  EXPECT_EQ(R().otherHometown, 48);
  EXPECT_EQ(GetRecordHometown(R()), 48u);
  // 182 does not fit a signed byte and arrives as -74, so the check must read the id as unsigned
  // to accept 1 to 182.
  EXPECT_TRUE(IsValidHometownId(static_cast<i8>(182)));
  EXPECT_FALSE(IsValidHometownId(static_cast<i8>(183)));
  EXPECT_FALSE(IsValidHometownId(0));
  EXPECT_TRUE(IsValidHometownId(127));
  EXPECT_TRUE(IsPrimaryHometownId(47));
  EXPECT_FALSE(IsPrimaryHometownId(48));
}

TEST_F(LeagueTest, LostDemotionMatchDropsTheRankAndClearsTheCounters) {
  R().rank = 4;
  R().rankWins = 2;
  R().rankLosses = 15;
  R().promotionChances = 1;
  // The fourth value is the stake, here a demotion match, and the last one freezes the win streak.
  ApplyLeagueResult(&R(), {false, 2000, 0, 2, false});
  EXPECT_EQ(R().rank, 3);
  EXPECT_EQ(R().rankWins, 0);
  EXPECT_EQ(R().rankLosses, 0);
  EXPECT_EQ(R().promotionChances, 0);
  EXPECT_EQ(R().rate, 1982);
  EXPECT_EQ(R().leagueMatches, 1);
  EXPECT_EQ(R().leagueWins, 0);
  EXPECT_EQ(R().winStreak, 0);
}

// Reaching rank 15 sets the master flag by itself, although the new rate of 2018 is far below
// 9999. The rank counters restart, but the win streak carries on from 3 to 4.
TEST_F(LeagueTest, WonPromotionMatchToTheTopSetsTheMasterFlag) {
  R().rank = 14;
  R().rankWins = 24;
  R().winStreak = 3;
  ApplyLeagueResult(&R(), {true, 2000, 0, 1, false});
  EXPECT_EQ(R().rank, 15);
  EXPECT_NE(R().leagueFlags & kLeagueMaster, 0);
  EXPECT_EQ(R().rankWins, 0);
  EXPECT_EQ(R().winStreak, 4);
  EXPECT_EQ(R().leagueWins, 1);
  EXPECT_EQ(R().rate, 2018);
}

// A chance is used up whether the match is won or lost. The loss leaves the player eligible, so
// the second match raises the count to 2.
TEST_F(LeagueTest, EligibleWithoutStakeCountsAPromotionChance) {
  R().rank = 7;
  R().rankWins = 9;
  ApplyLeagueResult(&R(), {false, 2000, 0, 0, false});
  EXPECT_EQ(R().promotionChances, 1);
  EXPECT_EQ(R().rankLosses, 1);
  ApplyLeagueResult(&R(), {true, 2000, 0, 0, true});
  EXPECT_EQ(R().winStreak, 0) << "a frozen streak does not grow";
  EXPECT_EQ(R().promotionChances, 2);
}

// The master flag and best class follow the newly computed rating even when the size of the change
// keeps it from being stored.
TEST_F(LeagueTest, AChangeOf200OrMoreIsNotAppliedButItsMarksAre) {
  R().rate = 65000;  // damaged save: the formula clamps to 50000, a change of 15000
  ApplyLeagueResult(&R(), {true, 65000, 0, 0, false});
  EXPECT_EQ(R().rate, 65000);
  EXPECT_NE(R().leagueFlags & kLeagueMaster, 0) << "a new rating of 9999 or more marks the master";
  EXPECT_EQ(R().bestClass, 5);
  // Clears the marks set above, since the next checks expect neither master flag nor best class
  // after an ordinary win.
  ResetLeagueRecord(&R());
  R().rate = 2000;
  ApplyLeagueResult(&R(), {true, 2000, 0, 0, false});
  EXPECT_EQ(R().rate, 2018);
  EXPECT_EQ(R().leagueFlags & kLeagueMaster, 0);
  EXPECT_EQ(R().bestClass, 0);
  R().rate = 49990;
  ApplyLeagueResult(&R(), {true, 49990, 0, 0, false});
  EXPECT_EQ(R().rate, 50000);
  EXPECT_NE(R().leagueFlags & kLeagueMaster, 0);
  EXPECT_EQ(R().bestClass, 5);
}

// Win counts stop at 9999 and the streak at 0xFFFF instead of wrapping to 0. For room wins, 9998
// takes one of the two wins, and the loss changes nothing.
TEST_F(LeagueTest, CountersSaturate) {
  R().rankWins = 9999;
  R().leagueWins = 9999;
  R().winStreak = 0xFFFF;
  ApplyLeagueResult(&R(), {true, 2000, 0, 0, false});
  EXPECT_EQ(R().rankWins, 9999);
  EXPECT_EQ(R().leagueWins, 9999);
  EXPECT_EQ(R().winStreak, 0xFFFF);
  R().roomWins = 9998;
  ApplyRoomResult(&R(), true);
  ApplyRoomResult(&R(), true);
  ApplyRoomResult(&R(), false);
  EXPECT_EQ(R().roomWins, 9999);
}

// The penalty takes 32 points and adds 3 to the abandon counter, both held at their limits: 20 -
// 32 becomes 0, and 254 + 3 becomes 255.
TEST_F(LeagueTest, UnfinishedMatchPenalty) {
  EXPECT_FALSE(ApplyUnfinishedMatchPenalty(&R()));
  EXPECT_EQ(R().rate, 2000);
  R().leagueFlags = kLeagueMatchInProgress;
  R().rate = 20;
  R().abandonCounter = 254;
  R().rank = 5;
  R().rankLosses = 15;  // demotion due
  EXPECT_TRUE(ApplyUnfinishedMatchPenalty(&R()));
  EXPECT_EQ(R().rate, 0);
  EXPECT_EQ(R().abandonCounter, 255);
  EXPECT_EQ(R().rank, 4);
  EXPECT_EQ(R().leagueFlags & kLeagueMatchInProgress, 0);
  // The penalty cleared this flag so that one match is charged once; it must be set again for the
  // second case.
  R().leagueFlags = kLeagueMatchInProgress;
  R().rate = 2000;
  R().abandonCounter = 0;
  R().rank = 2;
  R().rankWins = 5;  // promotion due: the counters are cleared
  R().rankLosses = 1;
  EXPECT_TRUE(ApplyUnfinishedMatchPenalty(&R()));
  EXPECT_EQ(R().rate, 1968);
  EXPECT_EQ(R().abandonCounter, 3);
  EXPECT_EQ(R().rankWins, 0);
  EXPECT_EQ(R().rankLosses, 0);
  EXPECT_EQ(R().rank, 2);
}

TEST_F(LeagueTest, SummaryAndOwnMemberInfoBytes) {
  u8* game = GetGameSaveRecord();
  game[72] = 5;   // favourite character
  game[75] = 100; // icon character
  game[76] = 7;   // icon background
  game[77] = 9;   // icon frame
  SetHometownPosition(0x01020304);
  SetNationalPosition(0x0A0B0C0D);
  R().rate = 2345;
  R().leagueMatches = 0x0102;
  R().rank = 6;
  R().rankWins = 3;
  R().rankLosses = 4;
  R().promotionChances = 2;
  R().leagueFlags = kLeagueMaster;
  R().bestClass = 1;
  SetRecordHometown(&R(), 120);
  MemberInfo m;
  MakeOwnMemberInfo(&m, u"Gumo");
  const u8* b = reinterpret_cast<const u8*>(&m);
  // Compared as raw bytes, so field order and little-endian storage both count: rate 2345 is
  // 0x0929, stored as 0x29, 0x09. The icon frame precedes the background here, the reverse of the
  // save record.
  const u8 expected[28] = {5, 13, 0, 6, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x29, 0x09,
                           0x02, 0x01, 3, 0, 4, 0, 2, 1, 120, 1, 100, 9, 7, 0};
  EXPECT_EQ(std::memcmp(b + 36, expected, 28), 0);
  EXPECT_EQ(b[0], 'G');
  EXPECT_EQ(b[2], 'u');
  EXPECT_EQ(m.name[4], 0);
}

// Values with a natural top are clamped to it, while out-of-range ids such as characters and
// hometowns become 0. The last name unit is forced to 0 so the text always ends.
TEST(LeagueRules, SanitizedMemberInfoHasNoValueOutsideItsRange) {
  MemberInfo m;
  std::memset(&m, 0xFF, sizeof m);
  SanitizeMemberInfo(&m);
  EXPECT_EQ(m.name[17], 0);
  EXPECT_EQ(m.character, 0);
  EXPECT_EQ(m.leagueRank, 15);
  EXPECT_EQ(m.hometown, 0);
  EXPECT_EQ(m.otherHometown, 0);
  EXPECT_EQ(m.rate, 50000);
  EXPECT_EQ(m.rankStep, 59);
  EXPECT_EQ(m.bestClass, 5);
  EXPECT_EQ(m.master, 1);
  EXPECT_EQ(m.iconCharacter, 0);
  EXPECT_EQ(m.iconFrame, 0);
  EXPECT_EQ(m.iconBackground, 0);
  m.hometown = 20;
  m.otherHometown = 100;
  SanitizeMemberInfo(&m);
  EXPECT_EQ(m.hometown, 20);
  EXPECT_EQ(m.otherHometown, 0) << "a hometown lives in one field only";
}

// Byte 0 records the order the data is in. The swap runs only when it differs from the requested
// order and then updates it, so a second call cannot undo the first. Two 32-bit positions and the
// 16-bit rate are reversed: 0x07, 0xD0 becomes 0xD0, 0x07, which is 2000.
TEST(LeagueRules, MemberProfileByteOrder) {
  u8 profile[kMemberProfileSize] = {};
  profile[0] = 0;  // a big-endian sender
  const u8 positions[] = {0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x07, 0x07, 0xD0};
  std::memcpy(profile + 44, positions, sizeof positions);
  profile[54] = 0xAB;  // leagueMatches: not swapped
  SwapMemberProfile(profile, 1);
  const u8 expected[] = {0x02, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xD0, 0x07};
  EXPECT_EQ(std::memcmp(profile + 44, expected, sizeof expected), 0);
  EXPECT_EQ(profile[0], 1);
  EXPECT_EQ(profile[54], 0xAB);
  SwapMemberProfile(profile, 1);  // already in order
  EXPECT_EQ(std::memcmp(profile + 44, expected, sizeof expected), 0);
}

}  // namespace
}  // namespace Gumo::Online
