// Rule block: the 64-byte record of rule values that every rule decision of the engine reads.
//
// The game modes fill it at every round start; the match manager keeps one and every player a
// copy. The field and the score only read it. The two built-in blocks (classic and fever) are
// given here so that the rules engine, its tests and its tools share one copy of the values.
#pragma once

#include <cstdint>
#include <cstring>

namespace Gumo {

// Rule flag bits.
enum RuleFlag : uint32_t {
    kRuleOffset = 0x1,             // an attack first cancels the attacker's pending garbage
    kRuleMinChainAttack = 0x2,     // used-up offset still sends 1; garbage hold during chains
    kRuleShuffleGarbage = 0x4,     // garbage columns shuffled before every drop
    kRuleWholeCell = 0x8,          // whole-cell rule of the pair controller and CPU
    kRuleAllClear = 0x10,          // all clears exist
    kRuleLevelUpByErase = 0x20,    // speed level rises with pieces a person erases
    kRuleSpeedScaledPoints = 0x40, // erase points multiplied by the speed level
    kRuleQuickTurn = 0x80,
    kRuleQuickDrop = 0x100,
    kRuleNoTopKick = 0x200,
    kRuleClimbKick = 0x400,
    kRuleBigGarbage = 0x800,       // 2x2 garbage squares merge into big blocks
    kRuleCharacterTables = 0x1000, // per-character tables; second death column
    kRuleNoTurning = 0x2000,
    kRuleSubLevelSpeedUp = 0x4000,
    kRuleShuffleVariantA = 0x8000,
    kRuleClassicMarker = 0x10000,
    kRuleStackSquash = 0x20000,
    kRuleNoGarbageHold = 0x1000000,
};

// 64 bytes, little-endian, laid out as stored and exchanged.
struct RuleBlock {
    uint32_t flags = 0;
    uint8_t eraseCount = 4;          // pieces of one colour that erase
    uint8_t minChain = 1;            // shortest link number that sends garbage
    uint16_t targetPoints = 70;      // score points per garbage piece
    uint16_t marginTime = 96;
    uint8_t groupBonus[12] = {};     // by group size 1..11, 12 or more
    uint8_t colourBonus[6] = {};     // by colours erased in one step 1..5 (6th always 0)
    uint16_t endless = 0;
    uint8_t reserved30[18] = {};
    uint16_t challengeTimes[2] = {};
    uint16_t challengeTimeLimit = 0;
    uint8_t challengeSpeedLevel = 0;
    uint8_t reserved55 = 0;
    uint32_t challengeTimeValue = 0;
    uint32_t challengeTargetScore = 0;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    // Byte view as the original offsets name them (byte 9 + size is the group bonus etc.).
    uint8_t Byte(unsigned offset) const {
        uint8_t b[64];
        std::memcpy(b, this, sizeof b);
        return offset < 64 ? b[offset] : 0;
    }
};
static_assert(sizeof(RuleBlock) == 64, "RuleBlock is a 64-byte record");

// The built-in classic (flags 0x0001029D) and fever (0x00029C93) blocks.
RuleBlock ClassicRuleBlock();
RuleBlock FeverRuleBlock();

// Classic chain power table by link number - 1 (24 entries).
extern const uint16_t kClassicChainPower[24];

// Chain power of a link index (link number - 1) from a 24-entry table, in 1/32 units: the entry
// x 32, and 32 x 32 more for each link beyond the 24th.
uint32_t ChainPowerFromTable(const uint16_t* table24, uint32_t linkIndex);

}  // namespace Gumo
