// Rule block, handicap rows, the editable setting records of the two rules and the fixed
// per-character tables.
//
// Rules of this header:
// - `RuleBlock` is the 64-byte little-endian record every rule decision consults; the match manager
//   builds one per round and every player keeps a copy.
// - Rule 0 is the fever rule, rule 1 the classic rule, everywhere.
// - Handicap levels are 0-4 (2 = normal); a level outside that range is clamped before any table is
//   read. Character ids are 0-23; -1 and any id outside that range read the tables of character 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/game/rules/field/rule_block.h"
#include "src/system/core/random.h"

namespace Gumo {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// The rule block itself (RuleBlock, the rule flags, ClassicRuleBlock, FeverRuleBlock and the
// classic chain power) lives with the field, which reads it most.

struct HandicapRow {
  u8 colourCount;     // next-queue colours, 3..5
  u8 speedLevel;      // starting fall speed level
  u16 powerPercent;   // chain power percent (forced to 100 under the classic rule)
  u8 garbage;         // garbage preset into the player's own gauge source
  u8 pad5[3];
  u8 feverCount;      // initial fever gauge count
  u8 pad9;
  u8 byte10;
  u8 pad11;
  u8 byte12;
  u8 pad13[3];
};
static_assert(sizeof(HandicapRow) == 16);

constexpr int kHandicapLevels = 5;
constexpr int kNormalHandicap = 2;
constexpr int kCharacterCount = 24;

// Levels read from set-up records, replays or peers: clamped into 0..4.
int ClampHandicapLevel(int level);
// Ids read from files or peers: anything outside 0..23 (including -1) reads as 0.
int ClampCharacterId(int id);

const HandicapRow& ClassicHandicapRow(int level);
const HandicapRow& FeverHandicapRow(int level);

// Editable option record of the classic rule (32 bytes).
struct Gumo2ModeSetting {
  u8 eraseCount;
  u8 minimumChain;
  u16 targetPoints;
  u16 marginTime;
  u16 zero6;
  u32 garbageKind;
  u8 winsToTakeSet;
  u8 setsToWin;
  u8 quickDrop;       // rule option
  u8 boost;           // boost option
  u16 word16;
  u16 challengeTimeLimit;
  u32 challengeTargetScore;
  u32 zero24;
  u16 word28;
  u16 zero30;
};
static_assert(sizeof(Gumo2ModeSetting) == 32);

// Editable option record of the fever rule (16 bytes).
struct FeverModeSetting {
  u8 minimumChain;
  u8 zero1;
  u16 targetPoints;
  u16 marginTime;
  u8 feverGain;
  u8 feverPowerPercent;
  u8 winsToTakeSet;
  u8 setsToWin;
  u8 quickDrop;
  u8 boost;
  u16 word12;
  u16 zero14;
};
static_assert(sizeof(FeverModeSetting) == 16);

Gumo2ModeSetting* GetGumo2ModeSetting();
void SetGumo2ModeSetting(const Gumo2ModeSetting& s);
void ResetGumo2ModeSetting();
FeverModeSetting* GetFeverModeSetting();
void SetFeverModeSetting(const FeverModeSetting& s);
void ResetFeverModeSetting();

// Builds the rule block of a rule from its constant block and, when apply is set, its setting
// record; when apply is clear the setting record is reset to its defaults instead.
void BuildClassicRuleBlock(RuleBlock& block, bool apply);
void BuildFeverRuleBlock(RuleBlock& block, bool apply);

// 12-byte rule descriptor exchanged with peers. Byte 1 (the part index) is not touched.
void ExportClassicSettings(u8 descriptor[12]);
void ImportClassicSettings(const u8 descriptor[12]);
void ExportFeverSettings(u8 descriptor[12]);
void ImportFeverSettings(const u8 descriptor[12]);

// Chain power per chain link 1..24 (index link - 1).
const u16* ClassicChainPowerTable();
const u16* GetCharacterChainPowerTable(int character);
const u16* GetCharacterFeverChainPowerTable(int character);
u8 GetCharacterCpuParam(int character);

// Shape tables: 16 kind words (bits 0-3 shape kind, bits 8-15 piece count).
struct ShapeTable {
  u32 words[16];
};
const ShapeTable& ClassicShapeTable();  // 16 x 0x201
const ShapeTable& FeverShapeTable();    // 16 x 0x200
const ShapeTable& GetCharacterShapeTable(int character);

// Landing-guide and second alternative sprite cells of field object kinds 0..20 (0 beyond).
u16 GetGumoGuideCellIndex(int kind);
u16 GetGumoAltCellIndex(int kind);

// A state word of the program's generator (gumo::SysRandWithState): the match's and each
// player's own sequence of draws.
struct Random {
  u32 state = 0;
  u16 Rand(u16 n) { return static_cast<u16>(gumo::SysRandWithState(&state, n)); }
};

}  // namespace Gumo
