#include "src/game/cpu/think_params.h"

#include <gtest/gtest.h>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Think {
namespace {

TEST(FireThreshold, StepsDownAsTheFieldFills) {
    // Level 9 of table 0: fireChain 8, crowdedFireChain 4. For 6 columns the limits are 31, 27
    // and 19 empty cells.
    const Params p = GetParams(0x18, 9);
    struct Case { int empty; int expected; };
    const Case cases[] = {{72, 8}, {31, 8}, {30, 7}, {27, 7}, {26, 6}, {19, 6}, {18, 4}, {0, 4}};
    for (const auto& c : cases) EXPECT_EQ(GetFireThreshold(p, c.empty, 6), c.expected) << c.empty;
    // Never below one, even where the crowded value is lower.
    Params low = GetParams(0x18, 0);
    low.crowdedFireChain = 0;
    EXPECT_EQ(GetFireThreshold(low, 0, 6), 1);
}

TEST(Params, CharacterByteSelectsTableAndFlag) {
    EXPECT_EQ(GetParams(GetCharacterCpuParam(13), 9).flags, 0xF621);  // 0x90: table 0 and flag 0x1
    EXPECT_EQ(GetParams(0x02, 3).noiseRange, 8);
    EXPECT_EQ(GetParams(0x07, 3).noiseRange, 8);   // tables beyond the last read the last
    EXPECT_EQ(GetParams(0x00, 42).fireChain, 8);   // level clamped to 9
    EXPECT_EQ(GetParams(0x18, 8).dropWait, 0);
    EXPECT_EQ(GetParams(0x18, 0).flags & 0x2, 0x2);  // level 0 never soft-drops
}

TEST(Rotation, ReachesEveryTargetInAtMostTwoTurns) {
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 4; ++t) {
            int r = c, turns = 0;
            while (r != t && turns < 4) {
                const int turn = ChooseTurn(r, t);
                ASSERT_NE(turn, 0);
                r = (r + (turn == 1 ? 1 : 3)) % 4;
                ++turns;
            }
            EXPECT_EQ(r, t);
            EXPECT_LE(turns, 2) << c << "->" << t;
            EXPECT_EQ(ChooseTurn(t, t), 0);
        }
}

}  // namespace
}  // namespace Gumo::Think
