/*
 * Follows the rules of an online room from menu items, through the bytes of a room record, to the
 * settings a match reads. An item holds a stored value that often differs from the game value, and
 * the conversion happens only when the room is applied. The path is: reset the item list, build
 * the working states, write them into a record, make that record the current room, then apply it.
 * The list, the current room and the two mode settings are shared state outside the fixture, so
 * each test rebuilds what it relies on. Other tests cover stepping through the menu, the lookup
 * tables and the room number text.
 */
#include "src/game/online/room_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Gumo::Online {
namespace {

// The stored value of an item, looked up by its id in the working list.
i32 Stored(const ClubRuleItemState* s, i32 item) { return GetClubRuleStoredValueById(s, item); }

class RoomRules : public ::testing::Test {
 protected:
  // Applying a room overwrites these shared settings, so without the reset one test's room would
  // become the next test's local settings.
  void SetUp() override {
    ResetGumo2ModeSetting();
    ResetFeverModeSetting();
  }
  // A room record made as the room making screen makes one, from the default item values.
  RoomInfo MakeRoom(u8 ruleType) {
    // The order matters. The reset selects the list that the states are built from, and the item
    // values go in last because InitRoomRule fills the same bytes from the local settings in game
    // form.
    ResetClubRuleSettings(ruleType, true);
    InitClubRuleStates(states_);
    RoomInfo info{};
    InitRoomRule(&info, ruleType, 4);
    WriteClubRuleValues(&info, states_);
    return info;
  }
  ClubRuleItemState states_[kRuleStates] = {};
};

TEST_F(RoomRules, DefaultClassicRoomStoresAndAppliesTheDefaults) {
  const RoomInfo info = MakeRoom(0);
  const struct {
    i32 item, stored;
  } stored[] = {{9, 0}, {0, 1}, {1, 1}, {10, 1}, {3, 96}, {4, 0}, {5, 60}, {6, 2}};
  for (const auto& s : stored) EXPECT_EQ(Stored(states_, s.item), s.stored) << "item " << s.item;
  // Byte by byte: 54 item 1, 55 item 10, 56 item 4, 57 item 6, 58 item 0, 59 item 9, u16 60 item 3,
  // u16 62 item 5.
  const u8* v = reinterpret_cast<const u8*>(&info);
  // The two u16 values are low byte first. The last two bytes lie past the classic values and are
  // zero only because the record started zeroed.
  const u8 expected[12] = {1, 1, 0, 2, 1, 0, 96, 0, 60, 0, 0, 0};
  EXPECT_EQ(std::memcmp(v + 54, expected, 12), 0);

  EXPECT_EQ(SetClubRoomInfo(info), 1u);
  // Clears the settings so that the values below must come from the room. Expected conversions:
  // item 3 stores 96 for 95, item 5 stores 60 for 70, and item 6 stores 2 for 4.
  SetGumo2ModeSetting(Gumo2ModeSetting{});
  ApplyClubRuleToGame();
  const Gumo2ModeSetting& g = *GetGumo2ModeSetting();
  EXPECT_EQ(g.setsToWin, 1);
  EXPECT_EQ(g.winsToTakeSet, 2);
  EXPECT_EQ(g.quickDrop, 0);
  EXPECT_EQ(g.boost, 0);
  EXPECT_EQ(g.marginTime, 95);
  EXPECT_EQ(g.minimumChain, 0);
  EXPECT_EQ(g.targetPoints, 70);
  EXPECT_EQ(g.eraseCount, 4);
  EXPECT_EQ(g.garbageKind, 6u) << "fields no item covers keep their defaults";
}

TEST_F(RoomRules, DefaultFeverRoomStoresAndAppliesTheDefaults) {
  const RoomInfo info = MakeRoom(1);
  // 54 item 1, 55 item 10, 56 item 4, 57 item 7, 58 item 8, 59 item 0, 60 item 9, u16 62 item 3,
  // u16 64 item 5.
  const u8* v = reinterpret_cast<const u8*>(&info);
  // This layout has seven single bytes, 54 to 60, so byte 61 is a gap that keeps the u16 values at
  // even offsets. Reading a fever record with the classic offsets would mix up the items.
  const u8 expected[12] = {1, 1, 0, 1, 100, 1, 0, 0, 192, 0, 110, 0};
  EXPECT_EQ(std::memcmp(v + 54, expected, 12), 0);
  EXPECT_EQ(SetClubRoomInfo(info), 2u);
  ApplyClubRuleToGame();
  const FeverModeSetting& f = *GetFeverModeSetting();
  EXPECT_EQ(f.setsToWin, 1);
  EXPECT_EQ(f.winsToTakeSet, 2);
  EXPECT_EQ(f.marginTime, 191);
  EXPECT_EQ(f.targetPoints, 120);
  EXPECT_EQ(f.feverGain, 1);
  EXPECT_EQ(f.feverPowerPercent, 100);
  EXPECT_EQ(f.minimumChain, 0);
}

// The game value is the stored one minus 1 in 16 bits, so 0 wraps to 65535 while 256 gives 255. A
// change to a wider type would turn the first case into -1.
TEST_F(RoomRules, MarginTimeZeroIsTheLargestGameValue) {
  RoomInfo info = MakeRoom(0);
  u8* v = reinterpret_cast<u8*>(&info);
  for (const auto& [stored, game] : {std::pair{0, 65535}, std::pair{256, 255}}) {
    v[60] = static_cast<u8>(stored);
    v[61] = static_cast<u8>(stored >> 8);
    SetClubRoomInfo(info);
    ApplyClubRuleToGame();
    EXPECT_EQ(GetGumo2ModeSetting()->marginTime, game) << stored;
  }
}

TEST_F(RoomRules, ARoomFromAnotherPlayerIsClampedToTheItemRanges) {
  RoomInfo info{};
  // Every value is set to its maximum; only the rule type and byte order are then made valid, so
  // the layout is known and the clamps alone decide the result.
  std::memset(&info, 0xFF, sizeof info);
  info.ruleType = 0;
  info.valueOrder = 0;
  SetClubRoomInfo(info);
  const RoomInfo& r = GetClubRoomInfo();
  EXPECT_EQ(r.title[17], 0);
  EXPECT_EQ(r.memberLimit, 4);
  ApplyClubRuleToGame();
  const Gumo2ModeSetting& g = *GetGumo2ModeSetting();
  // Clamping happens on stored values, before conversion: item 6 is cut to 4 and gives 6, item 5
  // is cut to 980 and gives 990, and item 3 is cut to 256 and gives 255.
  EXPECT_EQ(g.eraseCount, 6);
  EXPECT_EQ(g.winsToTakeSet, 100);
  EXPECT_EQ(g.setsToWin, 99);
  EXPECT_EQ(g.minimumChain, 20);
  EXPECT_EQ(g.targetPoints, 990);
  EXPECT_EQ(g.marginTime, 255);
  EXPECT_EQ(g.quickDrop, 0);
  EXPECT_EQ(g.boost, 0);
  info.ruleType = 7;  // no such rule type: classic
  EXPECT_EQ(SetClubRoomInfo(info), 1u);
}

TEST_F(RoomRules, LeagueRecordValuesAreSwappedBackBeforeUse) {
  RoomInfo info = MakeRoom(1);
  // Only the two u16 values change, since single bytes have no order. The record remembers its
  // order in valueOrder, which makes a repeated swap harmless and tells SetClubRoomInfo to swap
  // back. Without that, 110 would be read as 28160.
  SwapRoomInfoValues(&info, 1);
  const u8* v = reinterpret_cast<const u8*>(&info);
  EXPECT_EQ(v[62], 0);
  EXPECT_EQ(v[63], 192);
  EXPECT_EQ(v[64], 0);
  EXPECT_EQ(v[65], 110);
  EXPECT_EQ(info.valueOrder, 1);
  SwapRoomInfoValues(&info, 1);  // already in that order
  EXPECT_EQ(v[63], 192);
  SetClubRoomInfo(info);
  ApplyClubRuleToGame();
  EXPECT_EQ(GetFeverModeSetting()->targetPoints, 120);
}

TEST_F(RoomRules, InitRoomRuleTakesTheLocalSettingsAsTheyAre) {
  Gumo2ModeSetting g = *GetGumo2ModeSetting();
  g.eraseCount = 5;
  g.quickDrop = 1;
  g.targetPoints = 300;
  SetGumo2ModeSetting(g);
  RoomInfo info{};
  // The filler shows which bytes InitRoomRule leaves alone: byte 53, those from 64 on, and
  // valueOrder. A caller must therefore zero the record first, as MakeRoom does.
  std::memset(&info, 0xEE, sizeof info);
  InitRoomRule(&info, 0, 2);
  const u8* v = reinterpret_cast<const u8*>(&info);
  // These are game values, not stored ones: an erase count of 5 is written as 5, where item 6
  // would store 3, and 300 is written as 0x2C, 1, where item 5 would store 290.
  const u8 expected[] = {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0, 1, 1, 5, 2, 1, 96, 0, 0x2C, 1};
  EXPECT_EQ(std::memcmp(v + 36, expected, sizeof expected), 0);
  EXPECT_EQ(v[64], 0xEE);
  EXPECT_EQ(info.ownerCountry, 0);
  EXPECT_EQ(info.valueOrder, 0xEE);
}

TEST_F(RoomRules, ItemFourWalksTextThenNumbersAndWrapsOnlyOnAFreshPress) {
  ResetClubRuleSettings(0, true);
  InitClubRuleStates(states_);
  const i32 pos = 5;  // item 4 in the classic list
  ASSERT_EQ(GetClubRuleList()[pos].entry, 4);
  EXPECT_EQ(states_[pos].value, 3) << "the text choice";
  // Item 4 is spread over two linked entries: 4 for the text choice and 12 for the numbers.
  // Leaving the text lands on 2, because no stored value stands for 1: stored 0 is the text and
  // stored 1 means 2.
  EXPECT_EQ(StepClubRuleValue(states_, pos, true, true), RuleStep::kMoved);
  EXPECT_EQ(states_[pos].value, 2);
  EXPECT_EQ(GetClubRuleStoredValue(states_, pos), 1);
  for (int v = 3; v <= 20; ++v) {
    EXPECT_EQ(StepClubRuleValue(states_, pos, true, false), RuleStep::kChanged);
    EXPECT_EQ(GetClubRuleStoredValue(states_, pos), v - 1);
    EXPECT_EQ(MapClubRuleValue(4, GetClubRuleStoredValue(states_, pos), -9), v);
  }
  // A held button stops at 20, and only a fresh press goes round to the text. Stepping back from
  // the text with a fresh press returns to 20 and switches the list to entry 12 again.
  EXPECT_EQ(StepClubRuleValue(states_, pos, true, false), RuleStep::kAtEnd);
  EXPECT_EQ(states_[pos].value, 20);
  EXPECT_EQ(StepClubRuleValue(states_, pos, true, true), RuleStep::kWrapped);
  EXPECT_EQ(GetClubRuleList()[pos].entry, 4);
  EXPECT_EQ(GetClubRuleStoredValue(states_, pos), 0);
  EXPECT_EQ(StepClubRuleValue(states_, pos, false, true), RuleStep::kWrapped);
  EXPECT_EQ(states_[pos].value, 20);
  EXPECT_EQ(GetClubRuleList()[pos].entry, 12);
  EXPECT_EQ(GetClubRuleDisplayKinds()[pos], 1u);
}

TEST_F(RoomRules, StoredValuesSetBackAlongTheChain) {
  ResetClubRuleSettings(0, true);
  InitClubRuleStates(states_);
  // Stored 25 is above the item's top of 19, so it is cut to 19, shown as 20. The list entry has
  // to switch to 12 as well, or the number would be read as a text choice.
  SetClubRuleStoredValue(states_, 5, 25);  // item 4
  EXPECT_EQ(GetClubRuleList()[5].entry, 12);
  EXPECT_EQ(states_[5].value, 20);
  SetClubRuleStoredValue(states_, 0, 98);  // item 9
  EXPECT_EQ(states_[0].value, 99);
  EXPECT_EQ(MapClubRuleValue(9, GetClubRuleStoredValue(states_, 0), -9), 99);
  SetClubRuleStoredValue(states_, 0, 0);
  EXPECT_EQ(GetClubRuleList()[0].entry, 9);
  EXPECT_EQ(MapClubRuleValue(9, GetClubRuleStoredValue(states_, 0), -9), 1);
  SetClubRuleStoredValue(states_, 6, 3);  // item 5
  EXPECT_EQ(states_[6].value, 13);
  EXPECT_EQ(GetClubRuleStoredValue(states_, 11), -1);
  // The classic list has eight items, at positions 0 to 7, so 8 is the first one past it.
  EXPECT_EQ(GetClubRuleStoredValue(states_, 8), -1) << "beyond the classic list";
}

// Items 1 and 10 are inverted, so stored 1 means off. Item 4 adds one except at 0, which stays 0.
// Items 2 and 11 have no conversion and return the caller's fallback, -7.
TEST(RoomRuleValues, MapClubRuleValue) {
  const struct {
    i32 item, stored, game;
  } cases[] = {{0, 1, 2},  {9, 0, 1},   {1, 0, 1},   {1, 1, 0},   {10, 0, 1}, {3, 96, 95}, {4, 0, 0},
               {4, 19, 20}, {5, 60, 70}, {6, 2, 4},  {7, 2, 2},   {8, 150, 150}, {2, 1, -7}, {11, 1, -7}};
  for (const auto& c : cases) EXPECT_EQ(MapClubRuleValue(c.item, c.stored, -7), c.game) << c.item;
}

TEST(RoomRuleValues, ListsAndChoices) {
  EXPECT_EQ(CountClubRuleItems(0, 0), 8u);
  EXPECT_EQ(CountClubRuleItems(1, 0), 9u);
  EXPECT_EQ(CountClubRuleItems(0, kSelectInfo), 7u);
  EXPECT_EQ(CountClubRuleItems(1, kSelectPlay), 4u);
  EXPECT_EQ(CountClubRuleItems(1, kSelectGame), 5u);
  EXPECT_EQ(FindClubRuleListPosition(1, kSelectGame, 0), 4);
  // -1 means the item is not in the chosen part, even if the full rule list has it.
  EXPECT_EQ(FindClubRuleListPosition(1, kSelectGame, 5), -1);
  EXPECT_EQ(FindClubRuleListPosition(0, kSelectInfo, 0), -1);
  ResetClubRuleSettings(1, false);
  u32 out[6] = {9, 9, 9, 9, 9, 9};
  // The return value is the number of positions found; the rest of the array is zeroed, so out[5]
  // turns from 9 to 0. That 0 is also a valid position, so callers must go by the count.
  EXPECT_EQ(GetClubRuleListPositions(kSelectGame, out, 6), 5u);
  const u32 expected[6] = {4, 5, 6, 7, 8, 0};
  EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
  EXPECT_EQ(GetClubRuleDisplayKinds()[0], 3u) << "kinds are not shown";
  for (const auto& [choice, type] : {std::pair{0u, 2u}, {1u, 0u}, {2u, 1u}, {3u, 2u}})
    EXPECT_EQ(RoomRuleTypeFromChoice(choice), type);
  u32 count = 0;
  EXPECT_STREQ(GetClubRuleRowAnchors(0, kSelectGame, &count)[0], "pos_ule_gumo2_0");
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(GetClubRuleRowAnchors(1, kSelectInfo, &count)[7], std::string("pos_info_fever_7"));
  EXPECT_EQ(GetClubRuleRowAnchors(1, 9, &count), nullptr);
  EXPECT_STREQ(GetClubRulePanelAnchor(1, kSelectGame), "pos_setting_rule_fever");
}

TEST(RoomNumber, Text) {
  // Two digits, three groups of four and three dashes make 17 characters, plus the terminator.
  char16_t text[18];
  const struct {
    std::uint64_t number;
    const char16_t* text;
  } cases[] = {{0, u"-"},
               {42, u"00-0000-0000-0042"},
               {12345678901234ull, u"12-3456-7890-1234"},
               {99912345678901234ull, u"12-3456-7890-1234"}};
  for (const auto& c : cases) {
    FormatRoomNumber(c.number, text);
    EXPECT_EQ(std::u16string(text), c.text) << c.number;
  }
}

}  // namespace
}  // namespace Gumo::Online
