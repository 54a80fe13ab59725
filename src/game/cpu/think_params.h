// CPU opponent parameters by table and level, and the small decision rules that read them.
#pragma once

#include <cstdint>

namespace Gumo::Think {

struct Params {
    uint16_t flags;
    uint8_t fireChain;
    uint8_t crowdedFireChain;
    uint8_t minWantedGarbage;
    uint8_t garbageCap;
    uint16_t noiseRange;
    uint16_t dropWait;
    uint8_t moveInterval;
    uint8_t eventWait;
    uint8_t eventWaitExtra;
    uint8_t attackPercent;
    uint8_t fireChainFloor;
};

constexpr int kParamTables = 3;
constexpr int kLevels = 10;

// The record of a character CPU byte (bits 0-2 table, bit 7 adds flag 0x1; the bytes are the
// rule tables' GetCharacterCpuParam) and a level 0-9. Out-of-range tables and levels are clamped.
Params GetParams(uint8_t characterCpuByte, int level);

// Shortest chain the CPU fires with, given the empty cells of its field and its playing columns.
int GetFireThreshold(const Params& p, int emptyCells, int playColumns);

// Turn toward a target rotation: 0 none, 1 clockwise, 2 counter-clockwise.
int ChooseTurn(int currentRotation, int targetRotation);

}  // namespace Gumo::Think
