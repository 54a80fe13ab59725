// Chain simulator rules on small hand-made grids.
#include "src/game/cpu/chain_simulate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/rules/field/field.h"

namespace Gumo::ChainSimulate {
namespace {

// Rows from the bottom up, 6 characters each: . empty, R G B Y P colours, O garbage, H two-hit
// garbage, r g b y p hardened colours (field codes).
std::vector<uint32_t> Kinds(std::vector<std::string> bottomUp) {
    std::vector<uint32_t> k(78, 0);
    for (size_t i = 0; i < bottomUp.size() && i < 13; ++i)
        for (size_t x = 0; x < 6; ++x) {
            const char c = bottomUp[i][x];
            const std::string colours = "RGBYP", hard = "rgbyp";
            uint32_t v = 0;
            if (colours.find(c) != std::string::npos) v = static_cast<uint32_t>(colours.find(c)) + 1;
            if (hard.find(c) != std::string::npos) v = Field::kHardColour1 + static_cast<uint32_t>(hard.find(c));
            if (c == 'O') v = Field::kGarbage;
            if (c == 'H') v = Field::kHardGarbage;
            k[(12 - i) * 6 + x] = v;
        }
    return k;
}

class Sim : public ::testing::Test {
protected:
    void SetUp() override { sim.Init(8, 16, 2, 4, nullptr); }
    int Run(std::vector<std::string> rows, int32_t* penalty = nullptr) {
        const auto k = Kinds(rows);
        sim.LoadKinds(k.data());
        return sim.RunChains(0, nullptr, penalty);
    }
    uint8_t KindAt(int column, int rowFromBottom) const { return sim.GetCell(sim.CellIndex(column, 14 - rowFromBottom)).kind; }
    GumoChainSimulateBase sim;
};

struct PenaltyCase {
    std::vector<std::string> rows;
    int chains;
    int32_t penalty;
};

TEST_F(Sim, Penalties) {
    const PenaltyCase cases[] = {
        {{"RRRR.."}, 1, -100},            // group of exactly four: only the one-colour step penalty
        {{"RRRRRR"}, 1, -400 - 100},      // group of six: -(6-4)^2 x 100
        {{"RRRRGG", "....GG"}, 1, -400},  // two colours in one step: -2^2 x 100
    };
    for (const auto& c : cases) {
        int32_t penalty = 0;
        EXPECT_EQ(Run(c.rows, &penalty), c.chains);
        EXPECT_EQ(penalty, c.penalty);
    }
}

TEST_F(Sim, TwoHitGarbageSurvivesOneGroupAndBreaksUnderTwo) {
    Run({"RRRRH."});
    EXPECT_EQ(KindAt(5, 0), kGarbage);  // hit once: now plain garbage
    Run({"RRHGGG", "RR.G.."});           // hit by a red and a green group in the same step
    EXPECT_EQ(KindAt(3, 0), kEmpty);
}

TEST_F(Sim, HardenedColourTranslatesAndSoftensWhenHit) {
    const auto k = Kinds({"RRRRr."});
    sim.LoadKinds(k.data());
    EXPECT_EQ(sim.GetCell(sim.CellIndex(5, 14)).kind, kHardColour1);
    sim.RunChains(0, nullptr, nullptr);
    EXPECT_EQ(KindAt(5, 0), kColour1);  // softened next to the erased reds
}

TEST_F(Sim, PiecesInHiddenRowsNeverLink) {
    // Column 1 filled to row 2; the fourth red rests in row 2 and must not join the three below.
    std::vector<std::string> rows = {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY",
                                     "BYGBYG", "YGBYGB", "RBYGBY", "RYGBYG", "RGBYGB", "R....."};
    EXPECT_EQ(Run(rows), 0);
}

TEST_F(Sim, DropIntoFullColumnChangesNothing) {
    const auto k = Kinds({"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY",
                          "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY"});
    sim.LoadKinds(k.data());
    std::vector<SimCell> before(sim.GetGrid(), sim.GetGrid() + 128);
    EXPECT_EQ(sim.DropPiece(1, 2, kColour1), -1);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(sim.GetCell(i).kind, before[static_cast<size_t>(i)].kind);
    EXPECT_EQ(sim.DropPiece(2, 0, kColour1), 1);  // from row 0 it rests in row 1, above the stack
}

TEST_F(Sim, GravityLeavesNoLinkToTheCellAPieceLeft) {
    // The red on the blue falls when the blue erases; the red beside its old place must not keep
    // a link into the emptied cell.
    const auto k = Kinds({"BBBB..", "R.....", "RR...."});
    sim.LoadKinds(k.data());
    sim.RunChains(0, nullptr, nullptr);
    for (int i = 0; i < 128; ++i) {
        const SimCell& c = sim.GetCell(i);
        if (c.kind != kEmpty && c.kind != kWall) continue;
        const int w = sim.GetWidth();
        if (i + w < 128) { EXPECT_EQ(sim.GetCell(i + w).links & kLinkAbove, 0) << i; }
        if (i - w >= 0) { EXPECT_EQ(sim.GetCell(i - w).links & kLinkBelow, 0) << i; }
        if (i + 1 < 128) { EXPECT_EQ(sim.GetCell(i + 1).links & kLinkLeft, 0) << i; }
        if (i - 1 >= 0) { EXPECT_EQ(sim.GetCell(i - 1).links & kLinkRight, 0) << i; }
    }
}

TEST_F(Sim, TriggerSearchFindsTheLongestChainAndTheEmptyFlag) {
    // Completing the three reds lets the green on top fall onto the green trio: two chains, and
    // nothing is left. Completing the greens instead gives one chain.
    const auto k = Kinds({"GGG...", "RRR...", "G....."});
    sim.LoadKinds(k.data());
    const std::vector<SimCell> before(sim.GetGrid(), sim.GetGrid() + 128);
    TriggerRecord rec;
    EXPECT_EQ(sim.FindBestTrigger(16, &rec), 2);
    EXPECT_EQ(rec.chain, 2);
    EXPECT_EQ(rec.empty, 1);
    EXPECT_EQ(rec.stacked, 4);
    EXPECT_EQ(rec.cell, sim.CellIndex(2, 13));
    for (int i = 0; i < 128; ++i) EXPECT_EQ(sim.GetCell(i).kind, before[static_cast<size_t>(i)].kind);
}

}  // namespace
}  // namespace Gumo::ChainSimulate
