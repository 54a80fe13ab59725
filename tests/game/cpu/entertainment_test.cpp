// Chain hint search on hand-made fields.
#include "src/game/cpu/entertainment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gumo::ChainSimulate {
namespace {

// Rows from the bottom up, 6 characters each: . empty, R G B Y P colours.
std::vector<uint32_t> Kinds(const std::vector<std::string>& bottomUp) {
    std::vector<uint32_t> k(78, 0);
    const std::string colours = "RGBYP";
    for (size_t i = 0; i < bottomUp.size() && i < 13; ++i)
        for (size_t x = 0; x < 6; ++x) {
            const size_t c = colours.find(bottomUp[i][x]);
            if (c != std::string::npos) k[(12 - i) * 6 + x] = static_cast<uint32_t>(c + 1);
        }
    return k;
}

struct Hints {
    Hints() { e.InitHints(8, 16, 2, 4, nullptr); }
    int RunToEnd(const std::vector<std::string>& rows) {
        const auto k = Kinds(rows);
        e.LoadKinds(k.data());
        e.StartHintSearchOnGrid();
        int steps = 0;
        while (!e.IsHintSearchIdle() && steps < 100) {
            e.StepHintSearch();
            ++steps;
        }
        return steps;
    }
    bool Marked(int column, int rowFromBottom) const { return e.GetMarks()[e.CellIndex(column, 14 - rowFromBottom)] != 0; }
    Entertainment e;
};

TEST(ChainHints, MarksTheGroupThatStartsTheLongestChain) {
    // Erasing the reds drops the green on top of them onto the other greens: a two-chain. Every
    // other group erases alone.
    Hints h;
    const int steps = h.RunToEnd({"RGG..Y", "RG....", "R.....", "G....."});
    EXPECT_TRUE(h.e.IsDone());
    EXPECT_EQ(h.e.GetBestChain(), 2);
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(h.Marked(1, row)) << row;
    EXPECT_FALSE(h.Marked(1, 3));
    EXPECT_FALSE(h.Marked(2, 0));
    EXPECT_FALSE(h.Marked(6, 0));
    // Four groups, two per step, then the step that finds the scan at its end.
    EXPECT_EQ(steps, 3);
}

TEST(ChainHints, EqualChainsMarkEveryGroupAndResetClears) {
    Hints h;
    h.RunToEnd({"R....G"});
    EXPECT_EQ(h.e.GetBestChain(), 1);
    EXPECT_TRUE(h.Marked(1, 0));
    EXPECT_TRUE(h.Marked(6, 0));
    h.e.ResetHints();
    EXPECT_FALSE(h.Marked(1, 0));
    EXPECT_TRUE(h.e.IsHintSearchIdle());
    // A buried group (covered on every side) is never a hint.
    Hints b;
    b.RunToEnd({"BRB...", "GBG..."});
    EXPECT_FALSE(b.Marked(2, 0));
    EXPECT_TRUE(b.Marked(2, 1));
}

}  // namespace
}  // namespace Gumo::ChainSimulate
