/*
 * Checks the process-wide store of match settings, user blocks, music lists and save records
 * through its free functions. SetUp empties the services, initialises the store and resets the
 * game and additional save records, so each test starts from known defaults. Tests then change a
 * setting, a service or a raw save word and read the effect back through the getters. Save layouts
 * are checked by byte offset, so moving a field breaks these tests.
 */
#include "src/game/match/game_setting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Gumo {
namespace {

class GameSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameSettingServices({});
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
  }
  void TearDown() override { SetGameSettingServices({}); }
};

TEST_F(GameSettingTest, ResetValues) {
  const GameSettingRecord* g = GetGameSetting();
  EXPECT_EQ(g->gameType, 0u);
  EXPECT_EQ(g->playKind, 0u);
  EXPECT_EQ(g->rule, 1u);
  EXPECT_EQ(g->challengeKind, -1);
  EXPECT_EQ(g->playerCount, 0);
  // Default names exist before anyone registers and count from one, so slot 2 reads "Player 3". An
  // index beyond the slots gives an empty string.
  EXPECT_EQ(GetUserName(2), u"Player 3");
  EXPECT_EQ(GetUserName(5), u"");
  EXPECT_EQ(GetRegisteredUserCount(), 0u);
}

TEST_F(GameSettingTest, NamesAreCutTo17Characters) {
  const char16_t* longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN";
  // Zero and negative lengths do not mean an empty name: like 40, they copy up to the limit of 17
  // characters. Element 17 must stay the terminator.
  for (int length : {0, 40, -3}) {
    SetPlayerSettingName(1, longName, length);
    EXPECT_EQ(NameOf(GetPlayerSetting(1)->name), std::u16string(longName, 17)) << length;
    EXPECT_EQ(GetPlayerSetting(1)->name[17], 0);
  }
  SetPlayerSettingName2(1, u"Bo", 5);  // stops at the source's end
  EXPECT_EQ(NameOf(GetPlayerSetting(1)->name2), u"Bo");
  EXPECT_EQ(GetPlayerSetting(4), nullptr);
  SetPlayerSettingName(9, u"x", 1);  // ignored
}

TEST_F(GameSettingTest, RegisteringUsers) {
  // Slot 0 yields user 42 and slot 1 user 500, matching the order in which the test registers
  // them. The second callback knows only user 42.
  SetGameSettingServices({[](u32 slot) -> u64 { return slot == 1 ? 500 : slot == 0 ? 42 : 0; },
                          [](u64 id, std::u16string& n, std::u16string& n2) {
                            if (id != 42) return false;
                            n = u"Alice";
                            n2 = u"A2";
                            return true;
                          },
                          nullptr});
  RegisterUserDataBlock(42, 1);
  RegisterUserDataBlock(42, 1);  // same user: one block
  EXPECT_EQ(GetRegisteredUserCount(), 1u);
  RegisterUserDataBlock(500, 2);
  RegisterUserDataBlock(600, 2);
  RegisterUserDataBlock(700, 2);
  RegisterUserDataBlock(800, 2);  // a fifth user is ignored
  EXPECT_EQ(GetRegisteredUserCount(), 4u);
  EXPECT_EQ(GetUserName(0), u"Alice");
  // The second name reads back as "Alice" too, although the callback supplied "A2".
  EXPECT_EQ(GetUserName2(0), u"Alice");
  // User 500 is unknown to the id manager: its block keeps the names it had.
  EXPECT_EQ(GetUserName(1), u"Player 2");
  EXPECT_EQ(GetUserDataBlock(1)->kind, 2);
}

TEST_F(GameSettingTest, MusicLists) {
  struct Case {
    i32 id;
    int select, full;
  } cases[] = {{15, 0, -1}, {50, 47, -1}, {34, 0, -1}, {1, 1, 1}, {16, 15, 16}, {46, 43, 46}, {-2, 0, -1}, {0, 0, -1}};
  // For an unknown id the select index falls back to 0 while the full list reports -1. A select
  // result of 0 is therefore ambiguous: -2 really is entry 0, but id 0 is merely absent.
  for (const Case& c : cases) {
    EXPECT_EQ(GetBgmSelectIndex(c.id), c.select) << c.id;
    EXPECT_EQ(FindBgmListIndex(c.id), c.full) << c.id;
  }
  EXPECT_EQ(FindBgmListIndex(-1), 0);
  EXPECT_EQ(GetSelectableBgmId(0), -2);
  // Gaps in the ids shift the positions: id 16 sits at index 15, id 35 at 33 and id 37 at 34.
  EXPECT_EQ(GetSelectableBgmId(33), 35);
  EXPECT_EQ(GetSelectableBgmId(34), 37);
  EXPECT_EQ(GetSelectableBgmId(99), -2);
}

TEST_F(GameSettingTest, CurrentStyleRecord) {
  GameSettingRecord g = *GetGameSetting();
  struct Case {
    u32 gameType;
    u32 rule;
    i32 kind;
    std::ptrdiff_t offset;  // -1: none
    bool additional;
  } cases[] = {{5, 1, 3, -1, false}, {5, 1, 1, kAddiStyleOffset, true}, {5, 0, 2, kAddiStyleOffset, true},
               {1, 1, -1, kGameStyleClassicOffset, false}, {0, 0, -1, kGameStyleFeverOffset, false},
               {1, 7, -1, -1, false}};
  // For game type 5 the challenge kind decides, and kinds 1 and 2 share one record whatever the
  // rule. For types 0 and 1 the rule picks the record, and rule 7 has none.
  for (const Case& c : cases) {
    g.gameType = c.gameType;
    g.rule = c.rule;
    g.challengeKind = c.kind;
    SetGameSetting(g);
    StyleOptionRecord* r = GetCurrentStyleOptionRecord();
    if (c.offset < 0) {
      EXPECT_EQ(r, nullptr);
    } else {
      u8* base = c.additional ? GetAdditionalSaveRecord() : GetGameSaveRecord();
      // Comparing addresses proves that the getter points into the live save record, so writes
      // through it reach the save.
      EXPECT_EQ(reinterpret_cast<u8*>(r), base + c.offset);
    }
  }
}

TEST_F(GameSettingTest, FreshSaveRecords) {
  const u8* game = GetGameSaveRecord();
  u32 w1, w2;
  std::memcpy(&w1, game + 72, 4);
  std::memcpy(&w2, game + 76, 4);
  EXPECT_EQ(w1, 0x00001E00u);
  EXPECT_EQ(w2, 0x40000000u);
  StyleOptionRecord s;
  std::memcpy(&s, game + 100, sizeof s);
  EXPECT_EQ(s.background, -1);
  EXPECT_EQ(s.music, -1);
  EXPECT_EQ(s.musicOn, 1);
  EXPECT_EQ(s.soundOn, 1);
  EXPECT_EQ(s.randomBackground, 0);
  const StyleOptionRecord& d = GetDefaultStyleOptionRecord();
  EXPECT_EQ(d.background, 3);
  EXPECT_EQ(d.music, 6);
  EXPECT_EQ(d.randomMusic, -1);
  std::memcpy(&s, GetAdditionalSaveRecord() + kAddiStyleOffset, sizeof s);
  EXPECT_EQ(std::memcmp(&s, &d, sizeof s), 0);
  u32 version;
  std::memcpy(&version, GetAdditionalSaveRecord() + kAddiVersionOffset, 4);
  EXPECT_EQ(version, 3u);
  // The 0xAA fill exposes bytes a reset fails to write, which would otherwise pass as zeros.
  std::vector<u8> netw(kNetworkSaveSize, 0xAA), sstm(kSystemStateSaveSize, 0xAA);
  ResetNetworkSaveRecord(netw.data());
  // A fresh league record: rate 2000, word 20, rank 1, and the starting rate (its u16 at 28) 2000.
  EXPECT_EQ(netw[1512] | netw[1513] << 8, 2000);
  EXPECT_EQ(netw[1514], 20);
  EXPECT_EQ(netw[1518], 1);
  // The rate is stored low byte first: 2000 is 0x07D0, so the bytes are 0xD0 and 0x07. Offset 1540
  // is 1512 plus 28.
  EXPECT_EQ(netw[1540] | netw[1541] << 8, 2000);
  EXPECT_EQ(netw[1564], 1);
  EXPECT_EQ(netw[1600], 0xFF);
  EXPECT_EQ(netw[1603], 0);
  EXPECT_EQ(netw[1608], 1);
  EXPECT_EQ(netw[6438], 0xFF);
  EXPECT_EQ(netw[6439], 0);
  ResetSystemStateSaveRecord(sstm.data());
  // Checking both neighbours pins the 0xFF run to start at byte 8 and end at byte 15.
  EXPECT_EQ(sstm[7], 0);
  EXPECT_EQ(sstm[8], 0xFF);
  EXPECT_EQ(sstm[15], 0xFF);
  EXPECT_EQ(sstm[16], 0);
  EXPECT_EQ(GetFavouriteCharacter(), 0);
}

// The character shares its word with the 0x1E00 bits, which a fresh record also has set. An index
// of 200 reads as 0 instead of being clamped to the last character.
TEST_F(GameSettingTest, FavouriteCharacterOutOfRangeReadsZero) {
  *GetGameSaveOptions() = 0x1E00 | 7;
  EXPECT_EQ(GetFavouriteCharacter(), 7);
  *GetGameSaveOptions() = 0x1E00 | 200;
  EXPECT_EQ(GetFavouriteCharacter(), 0);
}

TEST_F(GameSettingTest, EndlessRecordKeepsTheBetterRun) {
  EndlessRecord c{};
  c.defeated = 0;
  // A run must defeat strictly more than the stored count, so zero does not replace a fresh
  // record.
  EXPECT_FALSE(UpdateEndlessRecord(c, 1));
  c.defeated = 12;
  c.longestChain = 3;
  EXPECT_TRUE(UpdateEndlessRecord(c, 1));
  EXPECT_EQ(GetEndlessRecords()[1].characterPlusOne, 1);
  c.longestChain = 9;
  c.seconds = 1;
  EXPECT_FALSE(UpdateEndlessRecord(c, 1));  // equal count keeps the stored run
  EXPECT_EQ(GetEndlessRecords()[1].longestChain, 3);
  c.defeated = 13;
  c.characterPlusOne = 4;
  EXPECT_TRUE(UpdateEndlessRecord(c, 1));
  // The update adds the one itself: callers pass the plain character number, so 4 is stored as 5.
  EXPECT_EQ(GetEndlessRecords()[1].characterPlusOne, 5);
  EXPECT_EQ(GetEndlessRecords()[0].defeated, 0);  // the fever record is untouched
  EXPECT_FALSE(UpdateEndlessRecord(c, 2));        // no record for other rules
}

// Both options stay switched on throughout, so only the change of rule can flip the two results.
TEST_F(GameSettingTest, BoostAndRuleOptionFollowTheRule) {
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
  GetGumo2ModeSetting()->boost = 1;
  GetFeverModeSetting()->quickDrop = 1;
  GameSettingRecord g = *GetGameSetting();
  g.rule = 1;
  SetGameSetting(g);
  EXPECT_TRUE(IsBoostEnabled());
  EXPECT_FALSE(GetRuleOptionFlag());
  g.rule = 0;
  SetGameSetting(g);
  EXPECT_FALSE(IsBoostEnabled());
  EXPECT_TRUE(GetRuleOptionFlag());
  // SetUp does not reset these two mode settings, so they would leak into later tests.
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
}

}  // namespace
}  // namespace Gumo
