/*
 * Holds the tuning records of the CPU opponent and the small rules that read them. A character
 * byte and a level select one record, which is handed out as a copy; the other two functions are
 * pure arithmetic on their arguments, so the same input gives the same answer.
 */
#include "src/game/cpu/think_params.h"

#include <algorithm>

namespace Gumo::Think {
namespace {

// flags, fireChain, crowdedFireChain, minWantedGarbage, garbageCap, noiseRange, dropWait,
// moveInterval, eventWait, eventWaitExtra, attackPercent, fireChainFloor
constexpr Params kTables[kParamTables][kLevels] = {
    {{0x014E, 2, 1, 4, 8, 4000, 600, 30, 30, 0, 100, 2},
     {0x014C, 2, 1, 6, 12, 2000, 140, 20, 40, 0, 80, 2},
     {0x014C, 2, 1, 18, 20, 500, 120, 20, 40, 0, 70, 3},
     {0x0104, 2, 1, 18, 0, 0, 80, 10, 40, 0, 70, 3},
     {0x0504, 3, 2, 18, 0, 0, 60, 8, 30, 0, 50, 3},
     {0x1400, 4, 2, 18, 0, 0, 40, 8, 20, 50, 50, 0},
     {0x1620, 5, 2, 18, 0, 0, 20, 6, 40, 0, 30, 0},
     {0x1620, 5, 2, 18, 0, 0, 10, 4, 20, 10, 20, 0},
     {0x7620, 6, 3, 30, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xF620, 8, 4, 60, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{0x014E, 2, 1, 4, 8, 4000, 600, 30, 30, 0, 100, 2},
     {0x014C, 2, 1, 6, 12, 2000, 140, 20, 40, 0, 80, 2},
     {0x014C, 2, 1, 12, 20, 500, 120, 20, 40, 0, 70, 3},
     {0x0104, 2, 1, 12, 0, 0, 80, 10, 40, 0, 70, 3},
     {0x0504, 3, 2, 12, 0, 0, 60, 8, 30, 0, 50, 3},
     {0x1400, 3, 2, 12, 0, 0, 40, 8, 20, 50, 50, 0},
     {0x1620, 3, 2, 12, 0, 0, 20, 6, 40, 0, 30, 0},
     {0x1620, 3, 2, 16, 0, 0, 10, 4, 20, 10, 20, 0},
     {0x7620, 3, 2, 18, 0, 0, 0, 0, 0, 0, 0, 3},
     {0xF6A0, 8, 4, 60, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{0x014E, 2, 1, 4, 8, 4000, 600, 30, 30, 0, 100, 2},
     {0x014C, 2, 1, 6, 12, 2000, 140, 20, 40, 0, 80, 2},
     {0x014C, 3, 1, 12, 20, 500, 120, 20, 40, 0, 70, 3},
     {0x0104, 4, 2, 12, 0, 8, 80, 40, 40, 0, 70, 3},
     {0x0504, 5, 2, 30, 0, 0, 60, 20, 30, 0, 50, 3},
     {0x1400, 5, 2, 30, 0, 0, 40, 16, 20, 50, 50, 0},
     {0x1620, 6, 3, 30, 0, 0, 20, 12, 40, 0, 30, 0},
     {0x1620, 6, 3, 30, 0, 0, 16, 8, 26, 10, 20, 0},
     {0x7620, 7, 4, 30, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xF6A0, 8, 4, 60, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Row is the current rotation, column the target. A half turn goes clockwise, and 0 to 3 takes one
// counter-clockwise step instead of three clockwise.
constexpr int kTurnTable[4][4] = {{0, 1, 1, 2}, {2, 0, 1, 1}, {1, 2, 0, 1}, {1, 1, 2, 0}};

}  // namespace

Params GetParams(uint8_t cpuByte, int level) {
    // Table numbers 3-7 have no records: they read table 2, the last one.
    const int table = std::min(cpuByte & 0x7, kParamTables - 1);
    // A copy, so the flag added below never reaches the shared table. Level 12 reads row 9.
    Params p = kTables[table][std::clamp(level, 0, kLevels - 1)];
    if (cpuByte & 0x80) p.flags = static_cast<uint16_t>(p.flags | 0x1);
    return p;
}

int GetFireThreshold(const Params& p, int e, int w) {
    // Multiplying before dividing keeps the fraction: 6 columns give limits of 31, 27 and 19 empty
    // cells. With fireChain 5, 31 cells give 5, 28 give 4, 20 give 3, and 18 give
    // crowdedFireChain.
    const int t = e >= w * 53 / 10 ? p.fireChain : p.fireChain - 1;
    int t2 = e >= w * 46 / 10 ? t : t - 1;
    if (e < w * 33 / 10) t2 = p.crowdedFireChain;
    return std::max(t2, 1);
}

// The masks keep the indexes inside the table, so -1 counts as 3.
int ChooseTurn(int current, int target) { return kTurnTable[current & 3][target & 3]; }

}  // namespace Gumo::Think
