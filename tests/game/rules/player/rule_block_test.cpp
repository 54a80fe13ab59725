/*
 * Compares the classic and fever rule tables, settings and random generator with literal numbers.
 * Constant blocks, handicap rows, chain power rows and shapes are read straight from their
 * accessors. The settings tests work on a record that outlives a test: they copy it, change the
 * copy, set it back, then build a rule block or a byte descriptor from it. Because that record is
 * shared, they reset it before relying on its contents. The generator is checked on its own from
 * known states.
 */
#include "src/game/rules/player/rule_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Gumo {
namespace {

TEST(RuleBlock, ClassicAndFeverConstants) {
  const RuleBlock& c = ClassicRuleBlock();
  EXPECT_EQ(c.flags, 0x0001029Du);
  EXPECT_EQ(c.eraseCount, 4);
  EXPECT_EQ(c.minChain, 1);
  EXPECT_EQ(c.targetPoints, 70);
  EXPECT_EQ(c.marginTime, 96);
  const u8 cg[12] = {0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 10, 10};
  const u8 cc[5] = {0, 3, 6, 12, 24};
  EXPECT_EQ(std::memcmp(c.groupBonus, cg, 12), 0);
  EXPECT_EQ(std::memcmp(c.colourBonus, cc, 5), 0);
  const RuleBlock& f = FeverRuleBlock();
  EXPECT_EQ(f.flags, 0x00029C93u);
  EXPECT_EQ(f.targetPoints, 120);
  EXPECT_EQ(f.marginTime, 192);
  const u8 fg[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 8, 8};
  const u8 fc[5] = {0, 2, 4, 8, 16};
  EXPECT_EQ(std::memcmp(f.groupBonus, fg, 12), 0);
  EXPECT_EQ(std::memcmp(f.colourBonus, fc, 5), 0);
  // Everything past the bonuses is zero in both constant blocks.
  const u8* raw = reinterpret_cast<const u8*>(&c);
  // The zero tail starts at byte 27 and the scan stops at 64; printing i names the byte that
  // broke.
  for (int i = 27; i < 64; ++i) EXPECT_EQ(raw[i], 0) << i;
}

TEST(RuleBlock, HandicapRowsAndClamping) {
  struct Case {
    int level;
    u8 colours, speed, garbage;
    u16 feverPower;
    u8 feverColours;
  } cases[] = {
      {0, 3, 1, 0, 150, 3}, {1, 3, 3, 0, 125, 3}, {2, 4, 5, 0, 100, 4}, {3, 5, 7, 0, 75, 4},
      {4, 5, 19, 12, 50, 5},
      // Levels outside 0..4 (old menus stored 5, replays and peers carry 0-7) are clamped.
      {5, 5, 19, 12, 50, 5}, {7, 5, 19, 12, 50, 5}, {-1, 3, 1, 0, 150, 3},
  };
  for (const Case& k : cases) {
    // The classic rows hold power at 100 percent for each level, whereas the fever rows fall from
    // 150 at level 0 to 50 at level 4.
    const HandicapRow& c = ClassicHandicapRow(k.level);
    EXPECT_EQ(c.colourCount, k.colours) << k.level;
    EXPECT_EQ(c.speedLevel, k.speed) << k.level;
    EXPECT_EQ(c.garbage, k.garbage) << k.level;
    EXPECT_EQ(c.powerPercent, 100) << k.level;
    const HandicapRow& f = FeverHandicapRow(k.level);
    EXPECT_EQ(f.powerPercent, k.feverPower) << k.level;
    EXPECT_EQ(f.colourCount, k.feverColours) << k.level;
  }
  EXPECT_EQ(FeverHandicapRow(0).feverCount, 3);
  EXPECT_EQ(ClassicHandicapRow(0).byte10, 5);
}

TEST(RuleBlock, CharacterIdsOutsideTheRangeReadCharacterZero) {
  for (int id : {-1, 24, 200, -7}) {
    EXPECT_EQ(ClampCharacterId(id), 0);
    // Pointers are compared here, not contents, so an id outside 0..23 must return the very table
    // of character 0.
    EXPECT_EQ(GetCharacterChainPowerTable(id), GetCharacterChainPowerTable(0));
    // The 24 is character 0's parameter, expected for all four ids; it is not the id 24 handed
    // back.
    EXPECT_EQ(GetCharacterCpuParam(id), 24);
  }
  EXPECT_EQ(GetCharacterCpuParam(13), 144);
  EXPECT_EQ(GetCharacterCpuParam(23), 34);
}

TEST(RuleBlock, CharacterChainPowerRows) {
  const u16 row0[24] = {0,   8,   17,  23,  35,  71,  118, 178, 239, 300, 377, 454,
                        534, 613, 693, 699, 699, 699, 699, 699, 699, 699, 699, 699};
  EXPECT_EQ(std::memcmp(GetCharacterChainPowerTable(0), row0, sizeof row0), 0);
  EXPECT_EQ(GetCharacterChainPowerTable(5)[12], 661);
  EXPECT_EQ(GetCharacterChainPowerTable(5)[13], 699);
  EXPECT_EQ(GetCharacterChainPowerTable(3)[17], 655);
  for (int c = 0; c < 24; ++c) {
    const u16* r = GetCharacterChainPowerTable(c);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], c == 7 ? 9 : 8);
    // Set only after the check below, so the first 699 in a row passes as an ordinary entry. In
    // row 0 that is index 15, and indices 16 to 23 must then stay at 699.
    bool reached = false;
    for (int i = 1; i < 24; ++i) {
      EXPECT_GE(r[i], r[i - 1]) << c;
      EXPECT_LE(r[i], 699) << c;
      if (reached) { EXPECT_EQ(r[i], 699) << c; }
      reached = reached || r[i] == 699;
    }
    const u16* f = GetCharacterFeverChainPowerTable(c);
    EXPECT_GE(f[23], 448);
    EXPECT_LE(f[23], 672);
  }
  // Characters 2, 6 and 18 share one row, as do 10 and 11; every other pair of rows differs.
  auto group = [](int c) { return c == 6 || c == 18 ? 2 : c == 11 ? 10 : c; };
  for (int c = 0; c < 24; ++c) {
    for (int d = c + 1; d < 24; ++d) {
      const bool same = std::memcmp(GetCharacterChainPowerTable(c), GetCharacterChainPowerTable(d), 48) == 0;
      // Works in both directions: 6 and 18 both map to 2 and must match, while 6 and 7 map to 2
      // and 7 and must differ. An accidental duplicate row therefore fails too.
      EXPECT_EQ(same, group(c) == group(d)) << "characters " << c << " and " << d;
    }
  }
  EXPECT_EQ(GetCharacterFeverChainPowerTable(0)[23], 504);
  EXPECT_EQ(ClassicChainPowerTable()[3], 32);
  EXPECT_EQ(ClassicChainPowerTable()[23], 672);
}

TEST(RuleBlock, ShapeTables) {
  for (u32 w : ClassicShapeTable().words) EXPECT_EQ(w, 0x201u);
  for (u32 w : FeverShapeTable().words) EXPECT_EQ(w, 0x200u);
  for (u32 w : GetCharacterShapeTable(0).words) EXPECT_EQ(w, 0x200u);
  const ShapeTable& one = GetCharacterShapeTable(1);
  for (int i = 0; i < 16; ++i) {
    // In character 1's table only every fourth word, at 3, 7, 11 and 15, departs from 0x200.
    u32 expect = i == 3 ? 0x300 : i == 7 ? 0x400 : i == 11 ? 0x301 : i == 15 ? 0x401 : 0x200;
    EXPECT_EQ(one.words[i], expect) << i;
  }
}

TEST(RuleBlock, SettingsApplyAndReset) {
  // Clears whatever an earlier test left in the shared record, so the defaults read next are the
  // real ones.
  ResetGumo2ModeSetting();
  Gumo2ModeSetting s = *GetGumo2ModeSetting();
  EXPECT_EQ(s.garbageKind, 6u);
  EXPECT_EQ(s.challengeTargetScore, 5000u);
  s.eraseCount = 3;
  s.targetPoints = 50;
  s.quickDrop = 1;
  SetGumo2ModeSetting(s);
  RuleBlock b;
  BuildClassicRuleBlock(b, true);
  EXPECT_EQ(b.eraseCount, 3);
  EXPECT_EQ(b.targetPoints, 50);
  EXPECT_EQ(b.flags, 0x0001029Du | kRuleQuickDrop);
  // This field was not touched in the copy, so the block carries the record's default.
  EXPECT_EQ(b.challengeTimeLimit, 60);
  BuildClassicRuleBlock(b, false);  // not applied: the record goes back to its defaults
  EXPECT_EQ(b.eraseCount, 4);
  // Passing false changes the shared record as well as the block, so custom settings are lost and
  // must be set again before the next build with true.
  EXPECT_EQ(GetGumo2ModeSetting()->eraseCount, 4);
  ResetFeverModeSetting();
  BuildFeverRuleBlock(b, true);
  EXPECT_EQ(b.flags, 0x00029C93u);
  EXPECT_EQ(b.eraseCount, 4);
}

TEST(RuleBlock, DescriptorRoundTripAndSignExtendedGarbageKind) {
  ResetGumo2ModeSetting();
  Gumo2ModeSetting s = *GetGumo2ModeSetting();
  s.minimumChain = 2;
  s.quickDrop = 1;
  s.marginTime = 0xFFFF;
  SetGumo2ModeSetting(s);
  u8 d[12] = {};
  // A marker in a byte the export does not write; it must survive the call.
  d[1] = 0x55;
  ExportClassicSettings(d);
  EXPECT_EQ(d[1], 0x55);
  EXPECT_EQ(d[2], 2);
  EXPECT_EQ(d[5], 4);
  // Without this reset the record would still hold the exported values, and the checks after the
  // import would pass even if it did nothing.
  ResetGumo2ModeSetting();
  // Byte 4 is read as signed: 0xFE is -2, which widens to 0xFFFFFFFE in the 32-bit field.
  d[4] = 0xFE;
  ImportClassicSettings(d);
  EXPECT_EQ(GetGumo2ModeSetting()->minimumChain, 2);
  EXPECT_EQ(GetGumo2ModeSetting()->quickDrop, 1);
  EXPECT_EQ(GetGumo2ModeSetting()->marginTime, 0xFFFF);
  EXPECT_EQ(GetGumo2ModeSetting()->garbageKind, 0xFFFFFFFEu);
  EXPECT_EQ(GetGumo2ModeSetting()->challengeTargetScore, 5000u);  // kept
  ResetGumo2ModeSetting();
}

TEST(RuleBlock, RandomMatchesTheSystemGenerator) {
  Random r;
  r.state = 0;
  // An argument of 0 returns the high half of the new state unscaled instead of a number below a
  // limit.
  EXPECT_EQ(r.Rand(0), 38);  // x = 2531011, x >> 16 = 38
  EXPECT_EQ(r.state, 2531011u);
  // The next state is 1906254514 (high half 29087), worked out apart from the code.
  Random q{2531011u};
  // 29087 * 10 is 290870, and dropping the low 16 bits leaves 4, so the result stays in 0..9.
  EXPECT_EQ(q.Rand(10), 4);  // (29087 * 10) >> 16
  EXPECT_EQ(q.state, 1906254514u);
}

}  // namespace
}  // namespace Gumo
