/*
 * Holds the two live setting records, turns them into rule blocks or peer descriptors, and serves
 * the lookup tables for handicaps, characters, shapes and sprite cells. Settings flow one way into
 * a match: an edit or an import changes the live record, and a later build call overlays that
 * record on the rule's constant block. Blocks already built do not follow later edits. The
 * character tables are computed once, on first use, from a few base rows, and are read-only
 * afterwards. Level, id and kind arguments are brought into range before they index a table.
 */
#include "src/game/rules/player/rule_block.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "src/system/core/bytes.h"

namespace Gumo {
namespace {

// Starts from a zeroed record, so the pad bytes are 0 as well.
HandicapRow Row(u8 colours, u8 speed, u16 power, u8 garbage, u8 fever, u8 b10, u8 b12) {
  HandicapRow r{};
  r.colourCount = colours;
  r.speedLevel = speed;
  r.powerPercent = power;
  r.garbage = garbage;
  r.feverCount = fever;
  r.byte10 = b10;
  r.byte12 = b12;
  return r;
}

// One row per level, 0 to 4, in the argument order of Row(): level 4 has 5 colours, speed 19, 100
// percent power and 12 garbage.
const HandicapRow kClassicRows[kHandicapLevels] = {
    Row(3, 1, 100, 0, 0, 5, 1), Row(3, 3, 100, 0, 0, 4, 1), Row(4, 5, 100, 0, 0, 3, 1),
    Row(5, 7, 100, 0, 0, 2, 1), Row(5, 19, 100, 12, 0, 1, 1)};
const HandicapRow kFeverRows[kHandicapLevels] = {
    Row(3, 1, 150, 0, 3, 0, 0), Row(3, 3, 125, 0, 1, 0, 0), Row(4, 5, 100, 0, 0, 0, 0),
    Row(4, 7, 75, 0, 0, 0, 0), Row(5, 9, 50, 0, 0, 0, 0)};

// Fields not assigned here, quickDrop and boost among them, stay 0 from the value initialisation.
Gumo2ModeSetting DefaultGumo2() {
  Gumo2ModeSetting s{};
  s.eraseCount = 4;
  s.minimumChain = 1;
  s.targetPoints = 70;
  s.marginTime = 96;
  s.garbageKind = 6;
  s.winsToTakeSet = 2;
  s.setsToWin = 1;
  s.word16 = 1;
  s.challengeTimeLimit = 60;
  s.challengeTargetScore = 5000;
  s.word28 = 60;
  return s;
}

FeverModeSetting DefaultFever() {
  FeverModeSetting s{};
  s.minimumChain = 1;
  s.targetPoints = 120;
  s.marginTime = 192;
  s.feverGain = 1;
  s.feverPowerPercent = 100;
  s.winsToTakeSet = 2;
  s.setsToWin = 1;
  s.word12 = 1;
  return s;
}

// The live records that the build, export and import functions work on. The getters hand out their
// addresses, so a write through such a pointer takes effect at the next build or export.
Gumo2ModeSetting g_gumo2 = DefaultGumo2();
FeverModeSetting g_fever = DefaultFever();



// Balance data. Rows 0, 3 and 5 are the fixed rows; the others are blends of the slow row 3
// and the fast row 5 (characters 2, 6 and 18 share one row, as do 10 and 11).
constexpr u16 kRow0[24] = {0,   8,   17,  23,  35,  71,  118, 178, 239, 300, 377, 454,
                           534, 613, 693, 699, 699, 699, 699, 699, 699, 699, 699, 699};
constexpr u16 kRow3[24] = {0,   8,   15,  20,  30,  58,  95,  145, 190, 240, 289, 344,
                           397, 451, 504, 556, 608, 655, 699, 699, 699, 699, 699, 699};
constexpr u16 kRow5[24] = {0,   8,   16,  23,  36,  77,  132, 202, 274, 350, 447, 546,
                           661, 699, 699, 699, 699, 699, 699, 699, 699, 699, 699, 699};
// Blend weight toward row 5, in 64ths, per character (rows 0, 3 and 5 are taken as they are).
// Only characters 2, 6 and 18 share a weight, and 10 and 11: no other two rows are equal.
constexpr u8 kBlend[24] = {0,  32, 24, 0,  48, 64, 24, 41, 16, 56, 40, 40,
                           8,  50, 34, 18, 58, 27, 24, 10, 46, 30, 14, 43};

constexpr u16 kFeverRow0[24] = {0,   6,   11,  14,  19,  30,  50,  76,  101, 151, 176, 181,
                                216, 252, 277, 302, 328, 353, 378, 403, 428, 454, 479, 504};
// Final value of each character's fever row (448..672); row 0 ends at 504.
constexpr u16 kFeverEnd[24] = {504, 560, 480, 448, 600, 672, 480, 620, 520, 640, 540, 540,
                               460, 610, 530, 500, 650, 470, 480, 455, 590, 550, 510, 630};

struct CharacterTables {
  u16 power[24][24];
  u16 fever[24][24];
  ShapeTable shapes[24];
};

CharacterTables BuildCharacterTables() {
  CharacterTables t{};
  for (int c = 0; c < 24; ++c) {
    u16* row = t.power[c];
    if (c == 0) {
      std::memcpy(row, kRow0, sizeof kRow0);
    } else if (c == 3) {
      std::memcpy(row, kRow3, sizeof kRow3);
    } else if (c == 5) {
      std::memcpy(row, kRow5, sizeof kRow5);
    } else {
      // Weighted mean with truncation, computed in int so the products cannot overflow 16 bits.
      // Character 1 has weight 32, so its entry 4 is (30 * 32 + 36 * 32) / 64 = 33.
      for (int i = 0; i < 24; ++i) row[i] = static_cast<u16>((kRow3[i] * (64 - kBlend[c]) + kRow5[i] * kBlend[c]) / 64);
      row[0] = 0;
      // Both source rows hold 8 here, so the blend alone would give 8 for character 7 too.
      row[1] = c == 7 ? 9 : 8;
      // Keeps the row from ever falling as the chain grows and caps it at 699. The present source
      // rows already satisfy both, so this matters only when the balance data is edited.
      for (int i = 2; i < 24; ++i) row[i] = std::min<u16>(699, std::max(row[i], row[i - 1]));
    }
    u16* f = t.fever[c];
    // Scales row 0 so that its last entry, 504, lands on the character's end value; adding 252,
    // half the divisor, rounds to nearest. For character 5 (end 672), entry 3 is (14 * 672 + 252)
    // / 504 = 19, where plain truncation would give 18. Character 0 gets row 0 back unchanged.
    for (int i = 0; i < 24; ++i) f[i] = static_cast<u16>((kFeverRow0[i] * kFeverEnd[c] + 252) / 504);
    // Every cycle starts as sixteen two-piece words; character 0 keeps it that way.
    for (int i = 0; i < 16; ++i) t.shapes[c].words[i] = 0x200;
    if (c != 0) {
      // Three- and four-piece shapes at the fixed places 3, 7, 11 and 15 of the cycle.
      static const u32 kMixes[6][4] = {{0x300, 0x400, 0x301, 0x401}, {0x301, 0x401, 0x300, 0x400},
                                       {0x300, 0x301, 0x400, 0x401}, {0x401, 0x300, 0x401, 0x301},
                                       {0x400, 0x300, 0x300, 0x401}, {0x301, 0x300, 0x401, 0x400}};
      // Six patterns serve 23 characters, so ids six apart share one: 1, 7, 13 and 19 all use the
      // first.
      const u32* mix = kMixes[(c - 1) % 6];
      for (int k = 0; k < 4; ++k) t.shapes[c].words[3 + 4 * k] = mix[k];
    }
  }
  return t;
}

// The static local is built on the first call and lives until the program ends, so the row
// pointers handed out from it stay valid.
const CharacterTables& Tables() {
  static const CharacterTables t = BuildCharacterTables();
  return t;
}

constexpr u8 kCpuParam[24] = {24, 16, 26, 32, 40, 58, 24, 40, 32, 16, 56, 24,
                              25, 144, 32, 48, 152, 34, 9, 8, 49, 64, 40, 34};

// Indexed by object kind. Kinds 9 to 13 and 14 to 18 repeat the cells of kinds 1 to 5.
constexpr u16 kGuideCells[21] = {0,  22,  54,  86,  118, 150, 160, 176, 185, 22, 54,
                                 86, 118, 150, 22,  54,  86,  118, 150, 186, 179};
constexpr u16 kAltCells[21] = {0,  26,  58,  90,  122, 154, 163, 178, 185, 26, 58,
                               90, 122, 154, 26,  58,  90,  122, 154, 186, 179};

ShapeTable Fill(u32 word) {
  ShapeTable t{};
  for (auto& w : t.words) w = word;
  return t;
}

}  // namespace

// Goes to the nearest end, so 7 becomes 4; an out-of-range character id instead falls back to 0,
// so 24 becomes 0 and not 23.
int ClampHandicapLevel(int level) { return std::clamp(level, 0, kHandicapLevels - 1); }
int ClampCharacterId(int id) { return (id < 0 || id >= kCharacterCount) ? 0 : id; }

const HandicapRow& ClassicHandicapRow(int level) { return kClassicRows[ClampHandicapLevel(level)]; }
const HandicapRow& FeverHandicapRow(int level) { return kFeverRows[ClampHandicapLevel(level)]; }

Gumo2ModeSetting* GetGumo2ModeSetting() { return &g_gumo2; }
void SetGumo2ModeSetting(const Gumo2ModeSetting& s) { g_gumo2 = s; }
void ResetGumo2ModeSetting() { g_gumo2 = DefaultGumo2(); }
FeverModeSetting* GetFeverModeSetting() { return &g_fever; }
void SetFeverModeSetting(const FeverModeSetting& s) { g_fever = s; }
void ResetFeverModeSetting() { g_fever = DefaultFever(); }

// The constant block is copied first, so whatever the setting record does not cover keeps the
// rule's own value. Clearing apply also discards edits in the live record, not just for this
// block.
void BuildClassicRuleBlock(RuleBlock& block, bool apply) {
  block = ClassicRuleBlock();
  if (!apply) {
    ResetGumo2ModeSetting();
    return;
  }
  block.eraseCount = g_gumo2.eraseCount;
  block.minChain = g_gumo2.minimumChain;
  block.targetPoints = g_gumo2.targetPoints;
  block.marginTime = g_gumo2.marginTime;
  // The flag is only ever added: a quickDrop of 0 leaves the constant block's flags as they are.
  if (g_gumo2.quickDrop != 0) block.flags |= kRuleQuickDrop;
  block.challengeTimeLimit = g_gumo2.challengeTimeLimit;
  block.challengeTargetScore = g_gumo2.challengeTargetScore;
}

// Unlike the classic build, this leaves eraseCount at the constant block's value, as the fever
// record has no such field.
void BuildFeverRuleBlock(RuleBlock& block, bool apply) {
  block = FeverRuleBlock();
  if (!apply) {
    ResetFeverModeSetting();
    return;
  }
  block.minChain = g_fever.minimumChain;
  block.targetPoints = g_fever.targetPoints;
  block.marginTime = g_fever.marginTime;
  if (g_fever.quickDrop != 0) block.flags |= kRuleQuickDrop;
}

namespace {
using gumo::bytes::PutLe16;
u16 GetLe16(const u8* p) { return gumo::bytes::Le16(p); }
}  // namespace

// Bytes 0 and 1 are left for the caller to fill.
void ExportClassicSettings(u8 d[12]) {
  d[2] = g_gumo2.minimumChain;
  d[3] = g_gumo2.eraseCount;
  d[4] = static_cast<u8>(g_gumo2.garbageKind);
  // The option travels as bit 2 of this byte, and the import tests that bit alone.
  d[5] = g_gumo2.quickDrop != 0 ? 4 : 0;
  d[6] = g_gumo2.winsToTakeSet;
  d[7] = g_gumo2.setsToWin;
  // Low byte first: the default 70 goes out as 70, 0.
  PutLe16(d + 8, g_gumo2.targetPoints);
  PutLe16(d + 10, g_gumo2.marginTime);
}

void ImportClassicSettings(const u8 d[12]) {
  g_gumo2.minimumChain = d[2];
  g_gumo2.eraseCount = d[3];
  // Sign-extends the single byte to 32 bits: 6 stays 6, while 0xFF becomes 0xFFFFFFFF.
  g_gumo2.garbageKind = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(d[4])));
  g_gumo2.quickDrop = (d[5] & 4) != 0 ? 1 : 0;
  g_gumo2.winsToTakeSet = d[6];
  g_gumo2.setsToWin = d[7];
  g_gumo2.targetPoints = GetLe16(d + 8);
  g_gumo2.marginTime = GetLe16(d + 10);
}

// Writes bytes 2 to 4 and 6 to 9 only; the others keep what the caller's buffer held.
void ExportFeverSettings(u8 d[12]) {
  d[2] = g_fever.minimumChain;
  d[3] = g_fever.feverGain;
  d[4] = g_fever.feverPowerPercent;
  PutLe16(d + 6, g_fever.targetPoints);
  PutLe16(d + 8, g_fever.marginTime);
}

// Fields the descriptor does not carry, such as quickDrop and the win counts, keep their local
// values.
void ImportFeverSettings(const u8 d[12]) {
  g_fever.minimumChain = d[2];
  g_fever.feverGain = d[3];
  g_fever.feverPowerPercent = d[4];
  g_fever.targetPoints = GetLe16(d + 6);
  g_fever.marginTime = GetLe16(d + 8);
}

const u16* ClassicChainPowerTable() { return kClassicChainPower; }
const u16* GetCharacterChainPowerTable(int c) { return Tables().power[ClampCharacterId(c)]; }
const u16* GetCharacterFeverChainPowerTable(int c) { return Tables().fever[ClampCharacterId(c)]; }
u8 GetCharacterCpuParam(int c) { return kCpuParam[ClampCharacterId(c)]; }

const ShapeTable& ClassicShapeTable() {
  static const ShapeTable t = Fill(0x201);
  return t;
}
const ShapeTable& FeverShapeTable() {
  static const ShapeTable t = Fill(0x200);
  return t;
}
const ShapeTable& GetCharacterShapeTable(int c) { return Tables().shapes[ClampCharacterId(c)]; }

u16 GetGumoGuideCellIndex(int kind) { return (kind >= 0 && kind <= 20) ? kGuideCells[kind] : 0; }
u16 GetGumoAltCellIndex(int kind) { return (kind >= 0 && kind <= 20) ? kAltCells[kind] : 0; }

}  // namespace Gumo
