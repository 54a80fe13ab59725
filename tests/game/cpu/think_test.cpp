// CPU opponent search, evaluation and decision on small hand-made fields.
#include "src/game/cpu/think.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/game/rules/field/rule_block.h"

namespace Gumo::Think {
namespace {

// Rows from the bottom up, 6 characters each: . empty, R G B Y P colours, O garbage.
std::vector<uint32_t> Kinds(const std::vector<std::string>& bottomUp) {
    std::vector<uint32_t> k(78, 0);
    const std::string colours = "RGBYP";
    for (size_t i = 0; i < bottomUp.size() && i < 13; ++i)
        for (size_t x = 0; x < 6; ++x) {
            const char c = bottomUp[i][x];
            uint32_t v = 0;
            if (colours.find(c) != std::string::npos) v = static_cast<uint32_t>(colours.find(c)) + 1;
            if (c == 'O') v = 6;
            k[(12 - i) * 6 + x] = v;
        }
    return k;
}

Next::PairRecord Pair(uint32_t a, uint32_t b) {
    Next::PairRecord r;
    r.kind = 0x200;
    r.colour[0] = a;
    r.colour[1] = b;
    return r;
}

Situation Shapes(Next::PairRecord current, Next::PairRecord next) {
    Situation s;
    s.current = current;
    s.next = next;
    return s;
}

// Table 0 parameters of a level, with chosen flags changed for the case at hand.
Params Level(int level, uint16_t setFlags = 0, uint16_t clearFlags = 0) {
    Params p = GetParams(0x18, level);
    p.flags = static_cast<uint16_t>((p.flags | setFlags) & ~clearFlags);
    return p;
}

struct Search {
    Search(const Params& p, uint32_t seed = 1) : cpu(p, seed, ClassicRuleBlock()) {}
    void Run(const std::vector<std::string>& rows, const Situation& s) {
        const auto k = Kinds(rows);
        cpu.BeginOn(s, k.data());
        ASSERT_TRUE(cpu.ThinkUntilReady());
    }
    // Column and row (from the bottom, 0 = bottom row) of the committed axis piece.
    int ChosenColumn() const { return cpu.GetChosen().cell % cpu.GetWidth(); }
    Base cpu;
};

// A two-chain ready to go: a red pair dropped into column 2 completes the reds of column 1, the
// green on top of them falls and completes the greens.
// The yellow in the corner stays, so the chain does not empty the field.
std::vector<std::string> TwoChain() { return {"RGG..Y", "RG....", "R.....", "G....."}; }

// The same chain beside a crowded stack (18 empty cells) that links nowhere.
std::vector<std::string> CrowdedTwoChain() {
    std::vector<std::string> rows(12, "......");
    const auto base = TwoChain();
    for (size_t i = 0; i < base.size(); ++i) rows[i] = base[i];
    for (size_t i = 0; i < 12; ++i) {
        for (size_t x = 3; x < 6; ++x) rows[i][x] = ((i + x) % 2 == 0) ? 'B' : 'P';
        if (i >= 1 && i < 10) rows[i][2] = ((i + 2) % 2 == 0) ? 'B' : 'P';
        if (i >= 4 && i < 6) rows[i][0] = (i % 2 == 0) ? 'B' : 'P';
    }
    return rows;
}

// With its fire chain out of reach on a roomy field the CPU keeps building; the same chain is
// fired once the field is crowded.
TEST(ThinkDecision, FiresOnlyAtItsThreshold) {
    Search s(Level(6, 0, 0x20));  // fire chain 5
    s.Run(TwoChain(), Shapes(Pair(1, 1), Pair(3, 4)));
    ASSERT_TRUE(s.cpu.GetDecision(3 + 2).Valid());
    EXPECT_EQ(s.cpu.GetFireThreshold(), 5);
    EXPECT_EQ(s.cpu.ChooseEntry(), 0);  // builds
    ASSERT_TRUE(s.cpu.Commit());
    EXPECT_EQ(s.cpu.GetChosen().chain, 0);

    Search c(Level(6, 0, 0x20));
    c.Run(CrowdedTwoChain(), Shapes(Pair(1, 1), Pair(3, 4)));
    EXPECT_EQ(c.cpu.GetEmptyCells(), 18);
    EXPECT_EQ(c.cpu.GetFireThreshold(), 2);
    ASSERT_TRUE(c.cpu.Commit());
    EXPECT_EQ(c.cpu.GetChosen().chain, 2);
}

TEST(ThinkDecision, ChainsAtTheGarbageCapAreNeverValid) {
    // Levels 0-2 cap the garbage of a chain (8, 12, 20): a chain that reaches the cap is found
    // but recorded as invalid; without a cap (level 3) the same chain is a valid choice.
    Search free(Level(3));
    free.Run(TwoChain(), Shapes(Pair(1, 1), Pair(2, 2)));
    const Entry& chain = free.cpu.GetDecision(3 + 2);
    ASSERT_TRUE(chain.Valid());
    Params p = Level(0, 0, 0x40);
    p.garbageCap = 1;
    Search s(p);
    s.Run(TwoChain(), Shapes(Pair(1, 1), Pair(2, 2)));
    const Entry& capped = s.cpu.GetDecision(3 + 2);
    ASSERT_TRUE(capped.HasPlacement());
    EXPECT_FALSE(capped.Valid());
    p.garbageCap = static_cast<uint8_t>(chain.garbage + 1);  // every two-chain here stays under it
    Search under(p);
    under.Run(TwoChain(), Shapes(Pair(1, 1), Pair(2, 2)));
    EXPECT_TRUE(under.cpu.GetDecision(3 + 2).Valid());
}

TEST(ThinkDecision, CommitWithNothingPlaceableDropsAtTheSpawnColumn) {
    // Row 2 of every column is taken: no placement passes the path test.
    std::vector<std::string> rows(13);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = (i % 2 == 0) ? "BYBYBY" : "YBYBYB";
    Search s(Level(3));
    s.Run(rows, Shapes(Pair(1, 2), Pair(3, 4)));
    ASSERT_TRUE(s.cpu.Commit());
    EXPECT_EQ(s.ChosenColumn(), 3);
    EXPECT_EQ(s.cpu.GetChosen().cell / s.cpu.GetWidth(), s.cpu.GetHeight() - 2);
    EXPECT_EQ(s.cpu.GetChosen().Marker(), 1);
}

// Placements tried per full search on an empty field (no lookahead, one placement per step):
// each column uses one unit per rotation tried plus one for the check that ends it.
TEST(ThinkSearch, RotationsTriedPerShape) {
    struct Case {
        const char* what;
        uint16_t setFlags;
        Next::PairRecord pair;
        uint64_t tried;
    };
    const Case cases[] = {
        // Column 1 skips rotation 4 (piece to the left), the last column ends after rotation 1.
        {"two colours", 0, Pair(1, 2), 4 + 4 * 5 + 2},
        {"equal colours: rotations 1 and 2 only", 0, Pair(3, 3), 3 + 4 * 3 + 2},
        {"flag 0x1: the spawn rotation only", 0x1, Pair(1, 2), 6 * 2},
    };
    for (const auto& c : cases) {
        Search s(Level(3, c.setFlags));
        s.Run({}, Shapes(c.pair, Pair(4, 5)));
        EXPECT_EQ(s.cpu.GetPlacementsTried(), c.tried) << c.what;
        EXPECT_EQ(s.cpu.GetBudgetReload(), 1);
        const int marker = s.cpu.GetDecision(0).Marker();
        if (c.setFlags & 0x1) { EXPECT_EQ(marker, 1) << c.what; }
        if (c.pair.colour[0] == c.pair.colour[1]) { EXPECT_LE(marker, 2) << c.what; }
    }
}

TEST(ThinkSearch, LookaheadTriesTheNextShapeForEveryFirstPlacement) {
    Search s(Level(9, 0, 0x20));
    s.Run({"RGBYRG"}, Shapes(Pair(1, 2), Pair(3, 4)));
    EXPECT_TRUE(s.cpu.IsLookaheadEnabled());
    EXPECT_EQ(s.cpu.GetBudgetReload(), 12);
    // 22 first placements, each followed by a full search of the next shape.
    EXPECT_GT(s.cpu.GetPlacementsTried(), 22u * 22u);
    EXPECT_TRUE(s.cpu.GetDecision(0).HasPlacement());
}

TEST(ThinkSearch, LookaheadIsOffWithMoreThanTwoPlayers) {
    Base cpu(Level(9), 1, ClassicRuleBlock(), 4);
    const auto k = Kinds({"RGBYRG"});
    cpu.BeginOn(Shapes(Pair(1, 2), Pair(3, 4)), k.data());
    EXPECT_FALSE(cpu.IsLookaheadEnabled());
    EXPECT_EQ(cpu.GetBudgetReload(), 1);
}

// Placements of equal score are decided by the CPU's own generator: the same seed always gives
// the same choice, and different seeds break the ties differently.
TEST(ThinkSearch, TiesAreBrokenByTheCpuGenerator) {
    std::set<int> columns;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Search a(Level(3), seed), b(Level(3), seed);
        a.Run({}, Shapes(Pair(1, 2), Pair(3, 4)));
        b.Run({}, Shapes(Pair(1, 2), Pair(3, 4)));
        EXPECT_EQ(a.cpu.GetDecision(0).cell, b.cpu.GetDecision(0).cell);
        EXPECT_EQ(a.cpu.GetDecision(0).flags, b.cpu.GetDecision(0).flags);
        EXPECT_EQ(a.cpu.GetRandomState(), b.cpu.GetRandomState());
        EXPECT_NE(a.cpu.GetRandomState(), seed);  // ties did draw from it
        columns.insert(a.cpu.GetDecision(0).cell);
    }
    EXPECT_GT(columns.size(), 1u);
}

TEST(ThinkSearch, GeneratorFollowsTheSharedRecurrence) {
    Base cpu(Level(3), 0x12345678, ClassicRuleBlock());
    uint32_t x = 0x12345678;
    for (int i = 0; i < 5; ++i) {
        x = x * 1566083941u + 2531011u;
        EXPECT_EQ(cpu.Rand(0), x >> 16);
    }
    x = x * 1566083941u + 2531011u;
    EXPECT_EQ(cpu.Rand(10), ((x >> 16) * 10) >> 16);
}

// Evaluation of settled fields, as the search rates a placement without a chain.
TEST(ThinkEvaluation, HandMadeFields) {
    struct Case {
        const char* what;
        std::vector<std::string> better, worse;
    };
    std::vector<std::string> deathColumn(11, "..B...");
    for (size_t i = 0; i < deathColumn.size(); ++i) deathColumn[i][2] = "BY"[i % 2];
    std::vector<std::string> lowMiddle(10, "......");
    for (size_t i = 0; i < lowMiddle.size(); ++i) lowMiddle[i][2] = "BY"[i % 2];
    std::vector<std::string> wall(12, "B.....");
    for (size_t i = 0; i < wall.size(); ++i) wall[i][0] = "BY"[i % 2];
    std::vector<std::string> wallLow(11, "B.....");
    for (size_t i = 0; i < wallLow.size(); ++i) wallLow[i][0] = "BY"[i % 2];
    wallLow.push_back("......");
    wallLow[11] = "......";
    wallLow[0] = "BB....";
    const Case cases[] = {
        // The death column filled up to its second visible row costs a million.
        {"death column", lowMiddle, deathColumn},
        // A full column beside an empty one cannot be climbed over: the field is cut in two.
        {"cut field", wallLow, wall},
        // Pieces of one colour in a stair (the makings of a chain) rate above a scatter.
        {"stairs", {"RG....", "GR...."}, {"R.G...", "..R..G"}},
        // The template prefers pieces against the walls.
        {"template", {"RG...."}, {"..RG.."}},
    };
    for (const auto& c : cases) {
        Base cpu(Level(3), 1, ClassicRuleBlock());
        const auto b = Kinds(c.better), w = Kinds(c.worse);
        const int32_t rb = cpu.RateGrid(b.data());
        const int32_t rw = cpu.RateGrid(w.data());
        EXPECT_GT(rb, rw) << c.what;
    }
    Base cpu(Level(3), 1, ClassicRuleBlock());
    const auto d = Kinds(deathColumn), l = Kinds(lowMiddle);
    EXPECT_LE(cpu.RateGrid(d.data()) - cpu.RateGrid(l.data()), -1000000);
}

TEST(ThinkEvaluation, TriggerPotentialRewardsAChainReadyToGo) {
    // Nearly the same pieces: on the left, erasing the reds drops a green onto three greens (a
    // two-chain); on the right nothing follows.
    Base cpu(Level(6), 1, ClassicRuleBlock());
    const auto ready = Kinds({"GGBYBY", "GRRRYB", "YG...."});
    const auto none = Kinds({"GBGYBY", "RGRYRB", "YG...."});
    EXPECT_GT(cpu.RateGrid(ready.data()), cpu.RateGrid(none.data()));
}

TEST(ThinkDecision, ReactionWaitAndDropWait) {
    Base cpu(Level(5), 1, ClassicRuleBlock());  // eventWait 20, eventWaitExtra 50, dropWait 40
    EXPECT_EQ(cpu.GetDropWait(), 40);
    cpu.AddReactionWait(1);
    EXPECT_EQ(cpu.GetReactionWait(), 50);
    cpu.AddReactionWait(3);
    EXPECT_EQ(cpu.GetReactionWait(), 90);
    EXPECT_EQ(cpu.GetDropWait(), 45 + 40);
    cpu.AddReactionWait(0);
    EXPECT_EQ(cpu.GetReactionWait(), 90);
    // A search start halves it (flag 0x8 clear).
    const auto k = Kinds({});
    cpu.BeginOn(Shapes(Pair(1, 2), Pair(3, 4)), k.data());
    EXPECT_EQ(cpu.GetReactionWait(), 45);
    Base fast(Level(9), 1, ClassicRuleBlock());
    EXPECT_EQ(fast.GetDropWait(), 0);
    EXPECT_EQ(fast.GetMoveInterval(), 0);
    fast.SetSlowMoves(true);
    EXPECT_EQ(fast.GetMoveInterval(), 30);
}

TEST(ThinkDecision, AttackModeFollowsIncomingGarbage) {
    Search s(Level(6, 0, 0x20));
    Situation sit = Shapes(Pair(1, 2), Pair(3, 4));
    sit.pendingGarbage = 3;
    s.Run({"RGBYRG"}, sit);
    EXPECT_EQ(s.cpu.GetAttackMode(), 1);
    EXPECT_EQ(s.cpu.GetWantedGarbage(), 18u);  // raised to the level's minimum
    Search h(Level(6, 0, 0x20));
    sit.pendingGarbage = 20;
    sit.readyGarbage = 20;
    h.Run({"RGBYRG"}, sit);
    EXPECT_EQ(h.cpu.GetAttackMode(), 3);
    EXPECT_EQ(h.cpu.GetWantedGarbage(), 20u);
}

// The room the CPU sees beside its death columns is the empty cells of the column to the left of
// each death column (12 playing rows), the fewest of them; with 4 garbage ready a classic CPU
// answers at once when that room is 2 or less.
TEST(ThinkDecision, DangerSpaceCountsTheColumnLeftOfEachDeathColumn) {
    struct Case {
        const char* name;
        bool fever;  // death columns 3 and 4 instead of 3 alone
        int column2, column3;  // pieces stacked in grid columns 2 and 3
        int dangerSpace;
        int attackMode;  // classic only
    };
    const Case cases[] = {
        {"empty field", false, 0, 0, 12, 0},
        {"column 2 crowded", false, 10, 0, 2, 2},
        {"column 2 one higher than the limit", false, 9, 0, 3, 0},
        {"only the death column crowded", false, 0, 9, 12, 0},
        {"fever: columns 2 and 3 both count", true, 4, 7, 5, -1},
        {"fever: column 2 the fuller", true, 8, 2, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(12, "......");
        for (int i = 0; i < c.column2; ++i) rows[static_cast<size_t>(i)][1] = i % 2 == 0 ? 'R' : 'G';
        for (int i = 0; i < c.column3; ++i) rows[static_cast<size_t>(i)][2] = i % 2 == 0 ? 'B' : 'Y';
        Base cpu(Level(5), 1, c.fever ? FeverRuleBlock() : ClassicRuleBlock());
        Situation sit = Shapes(Pair(1, 2), Pair(3, 4));
        sit.readyGarbage = 4;
        const auto k = Kinds(rows);
        cpu.BeginOn(sit, k.data());
        EXPECT_EQ(cpu.GetDangerSpace(), c.dangerSpace);
        if (c.attackMode >= 0) EXPECT_EQ(cpu.GetAttackMode(), c.attackMode);
    }
}

}  // namespace
}  // namespace Gumo::Think
