// The chain simulator must predict what the real field does: same chains, score and garbage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/chains/chains.h"

namespace Gumo::Chains {
namespace {

std::string Grid(std::vector<std::string> bottomUp) {
    std::string line(78, '.');
    for (size_t i = 0; i < bottomUp.size() && i < 13; ++i) line.replace((12 - i) * 6, 6, bottomUp[i]);
    return line;
}

// A settled colour-only field: columns of random height (hidden row included), random colours.
std::string RandomSettledField(uint32_t& state, int colours) {
    const auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    static const char kColours[] = "RGBYP";
    std::string line(78, '.');
    for (int x = 0; x < 6; ++x) {
        const int h = static_cast<int>(next() % 14);
        for (int r = 0; r < h; ++r) line[static_cast<size_t>((12 - r) * 6 + x)] = kColours[next() % static_cast<uint32_t>(colours)];
    }
    return line;
}

void ExpectAgree(const std::string& line) {
    Outcome f, s;
    std::string error;
    ASSERT_TRUE(RunFieldLine(line, &f, &error)) << error;
    ASSERT_TRUE(RunSimLine(line, &s, &error)) << error;
    EXPECT_EQ(s.chains, f.chains) << line;
    EXPECT_EQ(s.score, f.score) << line;
    EXPECT_EQ(s.garbage, f.garbage) << line;
}

TEST(SimAgreesWithField, HandMadeCases) {
    const std::vector<std::vector<std::string>> cases = {
        {"RRRR..", "G....."},
        {"GRRRR.", "GY....", ".G....", ".G...."},
        {"RRGBYP", "RGBY..", "RGBY..", "GBY..."},
        {"RRRRGG", "P...GG"},
        {"RRRRO.", "OO...P"},
        {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB",
         "RBYGBY", "RYGBYG", "RGBYGB", "R....."},
        {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "RGBYGB",
         "RBYGBY", "RYGBYG", "RGBYGB"},
        // Pieces that fall before the first erasure, and a chain through falling pieces.
        {"RRR...", "G.....", "R.....", "......", "GGG..."},
    };
    for (const auto& c : cases) ExpectAgree(Grid(c));
}

// 10,000 random settled colour-only fields in 20 shards of 500, so ctest can run them side by side.
class RandomSettledColourFields : public ::testing::TestWithParam<int> {};

TEST_P(RandomSettledColourFields, Agree) {
    uint32_t state = 0x9E3779B9u + 7919u * static_cast<uint32_t>(GetParam());
    int chained = 0;
    for (int i = 0; i < 500; ++i) {
        const std::string line = RandomSettledField(state, 3 + i % 3);
        Outcome f, s;
        std::string error;
        ASSERT_TRUE(RunFieldLine(line, &f, &error)) << error;
        ASSERT_TRUE(RunSimLine(line, &s, &error)) << error;
        ASSERT_EQ(s.chains, f.chains) << line;
        ASSERT_EQ(s.score, f.score) << line;
        ASSERT_EQ(s.garbage, f.garbage) << line;
        if (f.chains > 1) ++chained;
    }
    EXPECT_GT(chained, 0);  // the shard really exercises chains, not just single erasures
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomSettledColourFields, ::testing::Range(0, 20));

}  // namespace
}  // namespace Gumo::Chains
