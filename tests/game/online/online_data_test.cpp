// The online-menu session state, the region table and the online record classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/online_records.h"
#include "src/game/online/region.h"

namespace Gumo::Online {
namespace {

TEST(OnlineMenuState, StartsWithBothRulesAndKeepsFlagsAndMaskInStep) {
  EXPECT_EQ(IsRuleAllowed(0), 1);
  EXPECT_EQ(IsRuleAllowed(1), 1);
  EXPECT_EQ(GetAllowedRuleMask(), 3u);
  EXPECT_EQ(GetLeagueSearchFilter(), 0u);
  SetRuleAllowed(1, 0);
  EXPECT_EQ(IsRuleAllowed(1), 0);
  EXPECT_EQ(GetAllowedRuleMask(), 1u);
  // Rule 2 does not exist, so the call is dropped: the mask stays 1 instead of gaining bit 2 and
  // becoming 5.
  SetRuleAllowed(2, 1);
  EXPECT_EQ(GetAllowedRuleMask(), 1u);
  SetRuleAllowed(1, 1);
  EXPECT_EQ(GetAllowedRuleMask(), 3u);
}

// The limit is applied so that a stored 5 or 4 comes back as 0, while 3, the largest mode, comes
// back unchanged.
TEST(OnlineMenuState, EntryModesOfFourOrMoreReadAsZero) {
  SetClubPrevCursor(5);
  EXPECT_EQ(GetClubPrevCursor(), 0u);
  SetClubPrevCursor(3);
  EXPECT_EQ(GetClubPrevCursor(), 3u);
  SetNetTopMenuEntryMode(4);
  EXPECT_EQ(GetNetTopMenuEntryMode(), 0u);
  u32 words[kSavedRuleWords];
  for (int i = 0; i < kSavedRuleWords; ++i) words[i] = static_cast<u32>(i * 3);
  // The second argument is kept beside the words and returned by the load. The words all differ
  // and the target starts zeroed, so a short or shifted copy would show in the comparison.
  StoreSavedRuleBlock(words, 1);
  u32 back[kSavedRuleWords] = {};
  EXPECT_EQ(LoadSavedRuleBlock(back), 1u);
  EXPECT_EQ(std::memcmp(words, back, sizeof words), 0);
}

TEST(OnlineMenuState, RoomMessagesAreConvertedOnce) {
  u8 m[16] = {0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D, 9, 9, 9, 9, 0, 7, 7, 7};
  ByteSwapRoomMessage(m);
  const u8 once[16] = {0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 9, 9, 9, 9, 1, 7, 7, 7};
  EXPECT_EQ(std::memcmp(m, once, 16), 0);
  // Reversing bytes is its own inverse, so a second pass would restore the old order. Byte 12,
  // turned from 0 to 1 by the first pass, marks the message as done and makes this call a no-op.
  ByteSwapRoomMessage(m);
  EXPECT_EQ(std::memcmp(m, once, 16), 0);
  EXPECT_EQ(ClampCharacterId(23), 23);
  EXPECT_EQ(ClampCharacterId(24), 0);
  // As an int this is -1, which a test against the upper bound alone would let through.
  EXPECT_EQ(ClampCharacterId(static_cast<int>(0xFFFFFFFFu)), 0);
}

// Row 0 ("CC", group 0) doubles as the answer for a failed lookup, so an unknown code still gives
// a usable record. Case and length must match: "de" and "DEU" both end at row 0. "DE" is in rows
// 54 and 61, and the lookup stops at 54.
TEST(Region, LookupTakesTheFirstExactRow) {
  const struct {
    const char* country;
    u16 index;
    u64 group;
  } cases[] = {{"DE", 54, 4}, {"GB", 55, 4}, {"BE", 56, 4}, {"NL", 57, 4}, {"US", 236, 19}, {"JP", 150, 10},
               {"SJ", 248, 20}, {"CC", 0, 0},  {"", 0, 0},   {"de", 0, 0},  {"XX", 0, 0},    {"DEU", 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindRegionIndex(c.country), c.index) << c.country;
    EXPECT_EQ(GetRegionRecord(FindRegionIndex(c.country))->group, c.group) << c.country;
  }
  // The later copies keep their rows.
  for (const auto& [row, code] : {std::pair{59, "BE"}, {61, "DE"}, {64, "GB"}, {75, "NL"}, {239, "US"}})
    EXPECT_STREQ(GetRegionRecord(static_cast<u16>(row))->code, code);
  // An index past the table falls back to row 0, the same row a failed lookup gives.
  EXPECT_STREQ(GetRegionRecord(300)->code, "CC");
  EXPECT_STREQ(GetRegionRecord(248)->code, "SJ");
}

// Ids outside a map's range get message 74. Hometowns mostly follow a fixed offset (1 gives 27, 47
// gives 73), but 19 and 20 take 42 and 43, ahead of 16 to 18, which take 44 to 46, and 100 takes
// 76. A plain offset would therefore name the wrong place for these ids.
TEST(OnlineRecords, MessageMaps) {
  const struct {
    i32 id;
    u32 message;
  } hometowns[] = {{-1, 74}, {0, 74},   {1, 27},   {15, 41},   {16, 44},  {18, 46},  {19, 42},  {20, 43},
                   {21, 47}, {47, 73},  {48, 77},  {99, 128},  {100, 76}, {101, 129}, {182, 210}, {183, 74}};
  for (const auto& h : hometowns) EXPECT_EQ(HometownTextId(h.id), h.message) << h.id;
  // Affiliations 1 to 15 are the id plus 377, and the rank steps below, 1 to 59, are the id plus
  // 210.
  EXPECT_EQ(AffiliationTextId(1), 378u);
  EXPECT_EQ(AffiliationTextId(15), 392u);
  EXPECT_EQ(AffiliationTextId(0), 74u);
  EXPECT_EQ(AffiliationTextId(16), 74u);
  EXPECT_EQ(DanniTextId(1), 211u);
  EXPECT_EQ(DanniTextId(59), 269u);
  EXPECT_EQ(DanniTextId(255), 74u) << "a peer's rank step of 255 asks for no message beyond the table";
  EXPECT_EQ(DanniTextId(0), 74u);
}

TEST(OnlineRecords, ListCountsCharactersAndRows) {
  RateListData lists;
  // Counts are cut to the list's own capacity, which differs: 21 rows for list 1, 20 for list 2.
  // An index that names no list is ignored by the setter and read as 0.
  lists.SetCount(1, 25);
  EXPECT_EQ(lists.GetCount(1), 21u);
  lists.SetCount(2, 25);
  EXPECT_EQ(lists.GetCount(2), 20u);
  lists.SetCount(4, 3);
  EXPECT_EQ(lists.GetCount(4), 0u);
  // Row 20 is the 21st, so it exists in list 3 but lies just past the end of list 2.
  EXPECT_EQ(lists.GetRow(3, 20) != nullptr, true);
  EXPECT_EQ(lists.GetRow(2, 20), nullptr);
  EXPECT_EQ(lists.GetFlagA(0, 0), 1);
  lists.SetPlayerCount(3, 77);
  EXPECT_EQ(lists.GetPlayerCount(2), 77u);
  EXPECT_EQ(lists.GetPlayerCount(9), 0u);
  RateUserData row;
  // Ids 24 and 25 are folded onto characters 2 and 6. One row is reused on purpose: 30 must read 0
  // after 23 was stored, so a bad id overwrites the old character instead of leaving it.
  for (const auto& [id, stored] : {std::pair{25, 6}, {24, 2}, {23, 23}, {30, 0}, {-1, 0}}) {
    row.SetCharacter(id);
    EXPECT_EQ(row.GetCharacter(), stored) << id;
  }
  BroadcasStationData station;
  EXPECT_NE(station.GetRanking(8), nullptr);
  EXPECT_EQ(station.GetRanking(9), nullptr);
  // The offset is added to the index asked for, so with nine rankings an offset of 9 puts even
  // index 0 past the end.
  station.SetRowOffset(9);
  EXPECT_EQ(station.GetRanking(0), nullptr);
  ReplayToukouList list(3);
  list.SetCount(3);
  // The pointer is taken before the removal to show that rows close up by moving pointers, not
  // contents: the object at index 1 is later found at index 0. Index 3 equals the count and is
  // refused.
  ReplayToukouData* second = list.GetRow(1);
  EXPECT_FALSE(list.RemoveAt(3));
  EXPECT_TRUE(list.RemoveAt(0));
  EXPECT_EQ(list.GetRow(0), second);
  EXPECT_EQ(list.GetRow(2), nullptr);
  EXPECT_EQ(list.GetCount(), 2u);
}

// A replay header with two players; player 1 is a CPU.
std::vector<u8> TwoPlayerHeader() {
  // Bytes not set below stay zero, which also supplies the high bytes and the terminators of the
  // names.
  std::vector<u8> h(368, 0);
  h[4] = 22;
  h[5] = 1;   // versus
  h[6] = 0;   // fever
  h[7] = 2;
  h[8] = 0;
  h[18] = 3;
  h[19] = 0;
  h[32] = 24;  // 2024-05-06 07:08
  h[34] = 5;
  h[35] = 6;
  h[36] = 7;
  h[37] = 8;
  const char16_t name0[] = u"Ann";
  for (int k = 0; k < 3; ++k) h[40 + 2 * k] = static_cast<u8>(name0[k]);
  // Player blocks are 64 bytes apart from offset 40, so player 1 starts at 104.
  h[40 + 36] = 12;  // character 12
  h[40 + 56] = 2;
  h[40 + 63] = 0x0A;
  h[104 + 45] = 3;  // player 1's CPU level (header byte 149)
  h[104 + 36] = 40; // a character id out of range
  h[22] = 0xF2;  // played 754 seconds (0x02F2)
  h[23] = 0x02;
  h[352] = 24;
  h[354] = 5;
  h[355] = 6;
  return h;
}

TEST(OnlineRecords, PostingRowFromAReplayHeader) {
  const std::vector<u8> h = TwoPlayerHeader();
  ReplayToukouData d;
  d.SetFromReplayHeader(h.data());
  EXPECT_EQ(d.GetRuleType(), 1u);
  EXPECT_EQ(d.GetMatchType(), 1u);
  // Side codes are stored one lower: 3 becomes 2, and 0 becomes -1.
  EXPECT_EQ(d.GetSideValue0(), 2);
  EXPECT_EQ(d.GetSideValue1(), -1);
  EXPECT_EQ(d.GetLayout(), 2u) << "two players, the second a CPU";
  EXPECT_EQ(d.GetVersionNumber(), 1);
  EXPECT_EQ(d.GetFirstHour(), 7);
  EXPECT_EQ(d.GetFirstMinute(), 8);
  EXPECT_TRUE(d.GetPlayer(0)->IsValid());
  EXPECT_EQ(std::u16string(d.GetPlayer(0)->GetName()), u"Ann");
  EXPECT_EQ(d.GetPlayer(0)->GetCharacter(), 12);
  EXPECT_EQ(d.GetPlayer(0)->GetCode(), 1);
  EXPECT_EQ(d.GetPlayer(0)->GetLowBits(), 2);
  EXPECT_EQ(d.GetPlayer(1)->GetCharacter(), -1) << "an id of 40 leaves the character unset";
  EXPECT_EQ(d.GetPlayer(1)->GetCpuFlag(), 1);
  EXPECT_FALSE(d.GetPlayer(2)->IsValid());
  EXPECT_EQ(d.GetPlayerCpuLevel(1), 3);
  EXPECT_EQ(d.IsListed(), 1);
  EXPECT_EQ(d.GetMinutes(), 12u) << "754 seconds of play";
  EXPECT_EQ(d.GetSeconds(), 34u);
  // 3599 is 59 * 60 + 59, the last second before the minutes reach 60.
  u32 seconds = 3599;
  d.SetPlayTime(&seconds);
  EXPECT_EQ(d.GetMinutes(), 59u);
  EXPECT_EQ(d.GetSeconds(), 59u);
  std::vector<u8> h21 = h;
  h21[4] = 21;
  d.SetFromReplayHeader(h21.data());
  // The number follows header byte 4: 22 gives 1 and 21 gives 0. The same row is filled again, so
  // the earlier 1 must be overwritten.
  EXPECT_EQ(d.GetVersionNumber(), 0);
  // The play time is a little-endian u16: the whole range reads back as minutes and seconds.
  struct PlayTime {
    u16 played;
    u32 minutes, seconds;
  };
  // Minutes are not carried into hours: 3600 gives 60:00, and 65535 gives 1092 * 60 + 15. The last
  // case would also fail if the field were read as signed.
  for (const PlayTime& t : {PlayTime{0, 0, 0}, PlayTime{59, 0, 59}, PlayTime{3600, 60, 0}, PlayTime{65535, 1092, 15}}) {
    std::vector<u8> timed = h;
    timed[22] = static_cast<u8>(t.played & 0xFF);
    timed[23] = static_cast<u8>(t.played >> 8);
    d.SetFromReplayHeader(timed.data());
    EXPECT_EQ(d.GetMinutes(), t.minutes) << t.played;
    EXPECT_EQ(d.GetSeconds(), t.seconds) << t.played;
  }
}

TEST(OnlineRecords, StationRowFromAReplayInfoHeader) {
  std::vector<u8> h = TwoPlayerHeader();
  // The header has room for four player blocks, ending at offset 296; walking nine would run to
  // 616, past its 368 bytes. The count is therefore cut to 4.
  h[7] = 9;   // a player count beyond four from another player
  h[8] = 1;   // league
  h[18] = 14; // a side code outside 0..11 leaves the value
  h[356] = 21;
  h[357] = 5;
  const char16_t poster[] = u"Poster";
  for (int k = 0; k < 6; ++k) h[316 + 2 * k] = static_cast<u8>(poster[k]);
  OwnerData o;
  // The value comes first and the slot second. It is set before the fill so that the refused code
  // 14 has something to leave in place, whereas the valid code 0 in byte 19 writes -1 to slot 1.
  o.SetSideValue(7, 0);
  o.SetFromReplayInfo(h.data());
  EXPECT_EQ(o.GetPlayerCount(), 4);
  EXPECT_EQ(o.GetMatchKind(), 2u);
  EXPECT_EQ(o.GetMatchKindCopy(), 2u);
  EXPECT_EQ(o.GetFeverFlag(), 1u);
  EXPECT_EQ(o.GetSideValue(0), 7);
  EXPECT_EQ(o.GetSideValue(1), -1);
  EXPECT_EQ(o.GetAnyCpu(), 1);
  EXPECT_EQ(std::u16string(o.GetPosterName()), u"Poster");
  // Bytes 356 and 357 are the hour and minute; the minute 5 is padded to two digits.
  EXPECT_EQ(std::u16string(o.GetTimeText()), u"21:05");
  EXPECT_EQ(o.GetVersionNumber(), 1);
}

}  // namespace
}  // namespace Gumo::Online
