/*
 * Checks the records that the setup functions leave in the shared setting store for local,
 * eight-player, demo, online, lesson and challenge matches. SetUp puts two fake users and fake
 * system texts behind the services, then resets the store and the save record. A test may then
 * write a few save or setting bytes, calls a setup function and compares the records slot by slot.
 * Because the store outlives a setup call, values planted beforehand show which fields a setup
 * overwrites and which it keeps.
 */
#include "src/game/match/match_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "src/system/core/random.h"

namespace Gumo {
namespace {

class MatchSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameSettingServices svc;
    // Every id but 84 gives the person pattern, so a CPU named through the wrong text would show
    // up as P instead of COM.
    svc.systemText = [](int id) { return std::string(id == 84 ? "COM%d" : "P%d"); };
    // Slots 0 and 1 get users 100 and 101; from slot 2 on the id is 0, meaning no user, which
    // leads to a numbered name.
    svc.userIdForSlot = [](u32 slot) -> u64 { return slot < 2 ? 100 + slot : 0; };
    svc.userNames = [](u64 id, std::u16string& n, std::u16string& n2) {
      n = id == 100 ? u"Ann" : u"Ben";
      n2 = n;
      return true;
    };
    SetGameSettingServices(svc);
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    RegisterUserDataBlock(100, 0);
    RegisterUserDataBlock(101, 0);
  }
  // The services are global, so empty ones replace the fakes before another test can run with
  // them.
  void TearDown() override { SetGameSettingServices({}); }
};

TEST_F(MatchSetupTest, VersusAllCpus) {
  GetGameSaveRecord()[kGameOptionWordOffset] = 9;  // the favourite character
  SetupVersusMatch(1, 4, 4);
  EXPECT_EQ(GetGameSetting()->gameType, 1u);
  // Player 0 takes the favourite, a CPU there too; the others the CPU table's 13, 15 and 19.
  const i32 characters[4] = {9, 13, 15, 19};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(GetPlayerSetting(i)->character, characters[i]) << i;
  EXPECT_EQ(GetGameSetting()->playerCount, 4);
  // All four players are CPUs, so the name number is the slot plus one: slot 3 is COM4.
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_TRUE(GetPlayerSetting(i)->IsCpu()) << i;
    EXPECT_EQ(NameOf(GetPlayerSetting(i)->name), FormatNameText("COM%d", static_cast<int>(i) + 1));
  }
}

TEST_F(MatchSetupTest, VersusTwoPeople) {
  SetupVersusMatch(0, 2, 0);
  EXPECT_FALSE(GetPlayerSetting(0)->IsCpu());
  EXPECT_FALSE(GetPlayerSetting(1)->IsCpu());
  EXPECT_EQ(NameOf(GetPlayerSetting(0)->name), u"Ann");
  EXPECT_EQ(NameOf(GetPlayerSetting(1)->name), u"Ben");
  EXPECT_EQ(GetGameSetting()->rule, 0u);
}

// A third person has no local user behind the slot: the name is system text 85 with the player
// number (in the player's language), not the store's built-in "Player 3".
TEST_F(MatchSetupTest, APersonWithoutAUserGoesByTheNumberedNameText) {
  SetupVersusMatch(0, 3, 0);
  EXPECT_EQ(NameOf(GetPlayerSetting(0)->name), u"Ann");
  EXPECT_EQ(NameOf(GetPlayerSetting(1)->name), u"Ben");
  EXPECT_EQ(NameOf(GetPlayerSetting(2)->name), u"P3");
  EXPECT_EQ(NameOf(GetPlayerSetting(2)->name2), u"P3");
}

TEST_F(MatchSetupTest, VersusCpuLeavesLaterRecordsButRenamesThem) {
  PlayerSettingRecord keep{};
  keep.character = 9;
  keep.flags = 3 << kFlagCpuShift;
  SetPlayerSetting(2, keep);
  *GetGameSaveOptions() = 0x1E00 | 5;
  SetupVersusCpuMatch(1, 2);
  // The option word was set to 0x1E05, and just the 5 may come through: bits 9 to 12 are no part
  // of the character.
  EXPECT_EQ(GetPlayerSetting(0)->character, 5);
  EXPECT_FALSE(GetPlayerSetting(0)->IsCpu());
  EXPECT_EQ(GetPlayerSetting(1)->CpuNumber(), 1);
  EXPECT_EQ(GetPlayerSetting(1)->character, 13);
  // The strength sits above the two low bits, which are zero here: a strength of 2 is stored as 8.
  EXPECT_EQ(GetPlayerSetting(1)->strength, CharacterCpuStrength(13) << 2);
  // 144 >> 3 is 18, and its low four bits give 2.
  EXPECT_EQ(CharacterCpuStrength(13), (144 >> 3) & 15);
  EXPECT_EQ(GetPlayerSetting(2)->character, 9);  // left as it was
  // The record was stored with CPU number 3, so COM2 shows that the name does not use the stored
  // number.
  EXPECT_EQ(NameOf(GetPlayerSetting(2)->name), u"COM2");  // but renamed
}

TEST_F(MatchSetupTest, EndlessWritesTwoRecords) {
  SetupEndlessMatch(1);
  EXPECT_EQ(GetGameSetting()->playerCount, 1);
  EXPECT_EQ(GetGameSetting()->gameType, 2u);
  EXPECT_EQ(GetPlayerSetting(0)->flags & kFlagEndlessOpponent, 0);
  // The player count is 1, yet record 1 is filled as well: it holds the opponent, marked by this
  // flag.
  EXPECT_NE(GetPlayerSetting(1)->flags & kFlagEndlessOpponent, 0);
  EXPECT_EQ(GetPlayerSetting(1)->CpuNumber(), 1);
  EXPECT_EQ(GetPlayerSetting(1)->character, 1);
}

TEST_F(MatchSetupTest, EightPlayers) {
  Setup8PMatch(1, 8, 3);
  // The ordinary setting record says 2 while the eight-player record beside it holds the real
  // count.
  EXPECT_EQ(GetGameSetting()->playerCount, 2);
  EXPECT_EQ(GetGameSetting8P()->playerCount, 8);
  EXPECT_EQ(GetGameSetting8P()->cpuCount, 3);
  const i32 chars[8] = {0, 13, 15, 19, 6, 8, 11, 4};
  for (u32 i = 0; i < 8; ++i) {
    const PlayerSettingRecord* p = GetPlayerSetting8P(i);
    // Three CPUs out of eight take the last slots, so the first CPU is slot 8 - 3 = 5.
    EXPECT_EQ(p->IsCpu(), i >= 5) << i;
    EXPECT_EQ(p->character, chars[i]);
    // CPU numbers start again at 1, so slot 5 is COM1 and slot 7 is COM3. Slots 0 and 1 go by P1
    // and P2 here, not by their users' names.
    std::u16string expect = i >= 5 ? FormatNameText("COM%d", static_cast<int>(i) - 4) : FormatNameText("P%d", static_cast<int>(i) + 1);
    EXPECT_EQ(NameOf(p->name), expect) << i;
  }
}

TEST_F(MatchSetupTest, DemoCharactersDifferAndStrengthIsFiveToSeven) {
  for (u32 seed = 0; seed < 40; ++seed) {
    gumo::SysRandSetState(seed * 7919u);
    SetupDemoMatch({0, 4});
    std::set<i32> seen;
    for (u32 i = 0; i < 4; ++i) {
      const PlayerSettingRecord* p = GetPlayerSetting(i);
      seen.insert(p->character);
      // Shifting out the two low bits leaves the strength itself, which is 5 plus a draw of 0 to
      // 2.
      EXPECT_GE(p->strength >> 2, 5);
      EXPECT_LE(p->strength >> 2, 7);
      EXPECT_EQ(p->HandicapLevel(), 2);
      EXPECT_EQ(p->CpuNumber(), static_cast<int>(i) + 1);
    }
    // A set drops duplicates, so four entries mean that no two players share a character.
    EXPECT_EQ(seen.size(), 4u);
  }
  EXPECT_EQ(GetGameSetting()->gameType, 3u);
}

// The demo draws every player's character first and every strength after them: from a known
// generator state, two players' characters come from the first two draws (24 and 23 choices) and
// their strengths from the next two.
TEST_F(MatchSetupTest, DemoDrawsTheCharactersBeforeTheStrengths) {
  for (u32 seed : {1u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    gumo::SysRandSetState(seed);
    // Declarators in one declaration are initialised from left to right, so the draws happen in
    // the order written; as arguments of a single call they would have no fixed order.
    const u32 c0 = gumo::SysRand(24), c1 = gumo::SysRand(23), s0 = gumo::SysRand(3), s1 = gumo::SysRand(3);
    // Winding the generator back makes the setup see the same four draws.
    gumo::SysRandSetState(seed);
    SetupDemoMatch({0, 2});
    EXPECT_EQ(GetPlayerSetting(0)->character, static_cast<i32>(c0));
    // The second draw picks among the 23 characters left, so results from c0 upwards move up by
    // one: with c0 = 5, a draw of 4 stays 4 and a draw of 5 becomes 6.
    EXPECT_EQ(GetPlayerSetting(1)->character, static_cast<i32>(c1 >= c0 ? c1 + 1 : c1));
    EXPECT_EQ(GetPlayerSetting(0)->strength >> 2, 5 + static_cast<int>(s0));
    EXPECT_EQ(GetPlayerSetting(1)->strength >> 2, 5 + static_cast<int>(s1));
  }
}

TEST_F(MatchSetupTest, OnlineLocalSlot) {
  // Local slot 1 is asked for both times, but play kind 0 puts the local player in slot 0 and kind
  // 2 keeps slot 1.
  SetupOnlineMatch(0, 2, 1);
  EXPECT_EQ(GetGameSetting()->localSlot, 0);
  SetupOnlineMatch(2, 2, 1);
  EXPECT_EQ(GetGameSetting()->localSlot, 1);
  EXPECT_EQ(GetGameSetting()->playKind, 2u);
  EXPECT_EQ(GetGameSetting()->rule, 1u);
  EXPECT_EQ(GetPlayerSetting(0)->character, 2);
  EXPECT_EQ(GetPlayerSetting(1)->character, 15);
}

TEST_F(MatchSetupTest, LessonAndChallenge) {
  // Both fields get nonzero values first, so a lesson setup that cleared the whole record would be
  // caught.
  GameSettingRecord g = *GetGameSetting();
  g.challengeKind = 2;
  g.replayListFlag = 1;
  SetGameSetting(g);
  SetupLessonMatch();
  EXPECT_EQ(GetGameSetting()->gameType, 6u);
  EXPECT_EQ(GetGameSetting()->rule, 0u);
  EXPECT_EQ(GetGameSetting()->challengeKind, 2);  // kept
  EXPECT_EQ(GetGameSetting()->replayListFlag, 1);  // other bytes kept
  EXPECT_EQ(GetPlayerSetting(0)->character, -1);
  EXPECT_EQ(GetPlayerSetting(0)->HandicapLevel(), 2);
  SetupChallengeMatch(1, 1);
  EXPECT_EQ(GetGameSetting()->challengeKind, 1);
  EXPECT_EQ(NameOf(GetPlayerSetting(0)->name), u"Ann");
  EXPECT_EQ(GetPlayerSetting(0)->strength, 0);
}

// Player 0 carries the active user's online profile into local matches (and their replays): both
// ranking positions, the rate, the hometown (the primary one, else the other), the rank word and
// byte 6 of the league record. Offsets and values written by hand into the network save block.
TEST_F(MatchSetupTest, LocalProfileComesFromTheNetworkSaveBlock) {
  struct Case {
    u8 primary, other, hometown;
  };
  // The third case has both hometowns set and expects the primary one; the last has neither and
  // expects 0.
  for (const Case c : {Case{12, 0, 12}, Case{0, 150, 150}, Case{7, 150, 7}, Case{0, 0, 0}}) {
    u8* netw = GetNetworkSaveRecord();
    // Clearing the block keeps one case's hometowns out of the next.
    std::memset(netw, 0, kNetworkSaveSize);
    // Numbers are stored low byte first: 0x39 + 0x30 * 256 = 12345.
    const u8 national[4] = {0x39, 0x30, 0, 0};  // 12345
    const u8 local[4] = {0x2A, 0, 0, 0};        // 42
    std::memcpy(netw + 752, national, 4);
    std::memcpy(netw + 1504, local, 4);
    netw[1512] = 0xD0;  // rate 2000
    netw[1513] = 0x07;
    netw[1516] = 0x05;  // rank word 5
    netw[1518] = 9;     // byte 6
    netw[1512 + 13] = c.primary;
    netw[1512 + 15] = c.other;
    for (int kind = 0; kind < 3; ++kind) {
      if (kind == 0) SetupVersusCpuMatch(1, 2);
      if (kind == 1) SetupVersusMatch(1, 2, 0);
      if (kind == 2) SetupEndlessMatch(1);
      const PlayerSettingRecord* p = GetPlayerSetting(0);
      EXPECT_EQ(p->ranking1, 12345u) << kind;
      EXPECT_EQ(p->ranking2, 42u) << kind;
      EXPECT_EQ(p->leagueRate, 2000) << kind;
      EXPECT_EQ(p->hometown, c.hometown) << kind << " primary " << int(c.primary);
      EXPECT_EQ(p->leagueRank, 5) << kind;
      EXPECT_EQ(p->leagueByte, 9) << kind;
    }
  }
}

TEST_F(MatchSetupTest, NameTextIsNeverAFormatString) {
  // Just the first %d is replaced; other percent sequences stay as plain text.
  EXPECT_EQ(FormatNameText("%s%n%d", 3), u"%s%n3");
  EXPECT_EQ(FormatNameText("CPU", 3), u"CPU");
  EXPECT_EQ(FormatNameText("%d-%d", 3), u"3-%d");
  // The pattern is read as UTF-8: the three bytes E3 81 82 become the single UTF-16 unit 3042.
  EXPECT_EQ(FormatNameText("\xE3\x81\x82%d", 1), u"\u3042" u"1");
}

}  // namespace
}  // namespace Gumo
