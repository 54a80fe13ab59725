/*
 * Supplies two ready-made rule records and turns a chain link index into its power in 1/32 units.
 */
#include "src/game/rules/field/rule_block.h"

namespace Gumo {

const uint16_t kClassicChainPower[24] = {0,   8,   16,  32,  64,  96,  128, 160,
                                         192, 224, 256, 288, 320, 352, 384, 416,
                                         448, 480, 512, 544, 576, 608, 640, 672};

RuleBlock ClassicRuleBlock() {
    RuleBlock b;
    b.flags = 0x0001029D;
    b.eraseCount = 4;
    b.minChain = 1;
    b.targetPoints = 70;
    b.marginTime = 96;
    // Score::Base reads this at group size - 1, so a classic group of 4 gets 0, one of 5 gets 2,
    // and sizes from 11 up get 10.
    const uint8_t group[12] = {0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 10, 10};
    const uint8_t colour[6] = {0, 3, 6, 12, 24, 0};
    for (int i = 0; i < 12; ++i) b.groupBonus[i] = group[i];
    for (int i = 0; i < 6; ++i) b.colourBonus[i] = colour[i];
    return b;
}

RuleBlock FeverRuleBlock() {
    RuleBlock b;
    b.flags = 0x00029C93;
    b.eraseCount = 4;
    b.minChain = 1;
    b.targetPoints = 120;
    b.marginTime = 192;
    const uint8_t group[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 8, 8};
    const uint8_t colour[6] = {0, 2, 4, 8, 16, 0};
    for (int i = 0; i < 12; ++i) b.groupBonus[i] = group[i];
    for (int i = 0; i < 6; ++i) b.colourBonus[i] = colour[i];
    return b;
}

uint32_t ChainPowerFromTable(const uint16_t* table24, uint32_t linkIndex) {
    const uint32_t capped = linkIndex < 23 ? linkIndex : 23;
    // Past the table each link adds 32 whole units: with the classic table, index 25 gives 672 x
    // 32 + 2 x 1024 = 23552, which is 736 x 32.
    const uint32_t beyond = linkIndex > 23 ? linkIndex - 23 : 0;
    return static_cast<uint32_t>(table24[capped]) * 32u + 32u * beyond * 32u;
}

}  // namespace Gumo
