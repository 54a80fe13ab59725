// The rules of character select that need no scene: grid lookups, the three link tables and the
// history rule that picks one, the random pick, the picker order, the team rule, the footer
// hints and the stack-label names. Expected values are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/charaselect/chara_grid.h"
#include "src/system/core/random.h"

namespace gumo::menu::charasel {
namespace {

TEST(CharaGrid, SlotsHoldTheirOwnCharacters) {
    EXPECT_EQ(GetCharacterAtGridSlot(0), 0);
    EXPECT_EQ(GetCharacterAtGridSlot(23), 23);
    EXPECT_EQ(GetCharacterAtGridSlot(24), -1);
    EXPECT_EQ(GetGridSlotOfCharacter(17), 17u);
    EXPECT_EQ(GetGridSlotOfCharacter(30), 24u);
    // Ids from records or the save file: anything outside the roster is character 0.
    EXPECT_EQ(CheckedCharacter(23), 23);
    EXPECT_EQ(CheckedCharacter(24), 0);
    EXPECT_EQ(CheckedCharacter(-1), 0);
    EXPECT_EQ(CheckedCharacter(0x7FFFFFFF), 0);
}

// Moves from a start with an empty history: each step pushes the new cell as the cursor does.
std::vector<int> Walk(int start, std::initializer_list<GridMove> moves, std::vector<int8_t> history = {}) {
    int8_t h[kCellHistory] = {-1, -1, -1, -1, -1, -1};
    auto push = [&](int8_t cell) {
        for (int i = kCellHistory - 1; i > 0; --i) h[i] = h[i - 1];
        h[0] = cell;
    };
    for (auto it = history.rbegin(); it != history.rend(); ++it) push(*it);
    push(static_cast<int8_t>(start));
    std::vector<int> visited;
    int8_t cell = static_cast<int8_t>(start);
    for (GridMove m : moves) {
        cell = GridNeighbour(ChooseGridLinks(h), cell, m);
        push(cell);
        visited.push_back(cell);
    }
    return visited;
}

constexpr GridMove U = GridMove::kUp, D = GridMove::kDown, L = GridMove::kLeft, R = GridMove::kRight;

TEST(CharaGrid, TableAMovesAndWraps) {
    struct Case {
        int cell;
        GridMove move;
        int to;
    } cases[] = {
        {0, L, 4},   {4, R, 0},   {0, U, 20},  {20, D, 0},  {23, R, 20}, {20, L, 23}, {1, U, 21}, {2, U, 21},
        {3, U, 22},  {4, U, 23},  {16, D, 21}, {17, D, 21}, {18, D, 22}, {19, D, 23}, {22, U, 18}, {22, D, 3},
        {21, U, 16}, {21, D, 1},  {12, R, 13}, {14, R, 10}, {10, L, 14}, {9, D, 14},
    };
    const int8_t none[kCellHistory] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(ChooseGridLinks(none), GridLinks::kA);
    for (const Case& c : cases)
        EXPECT_EQ(GridNeighbour(GridLinks::kA, static_cast<int8_t>(c.cell), c.move), c.to) << "from " << c.cell;
}

TEST(CharaGrid, VariantsDifferOnlyWhereTheyShould) {
    // B: 21 (up 17, down 2), 22 (up 17). C: 2 (up 22), 17 (down 22), 21 (up 17), 22 (up 17, down 2).
    struct Diff {
        GridLinks links;
        int cell;
        GridMove move;
        int to;
    } diffs[] = {
        {GridLinks::kB, 21, U, 17}, {GridLinks::kB, 21, D, 2},  {GridLinks::kB, 22, U, 17},
        {GridLinks::kC, 2, U, 22},  {GridLinks::kC, 17, D, 22}, {GridLinks::kC, 21, U, 17},
        {GridLinks::kC, 22, U, 17}, {GridLinks::kC, 22, D, 2},
    };
    for (int cell = 0; cell < kGridCells; ++cell) {
        for (GridMove m : {U, D, L, R}) {
            for (GridLinks links : {GridLinks::kB, GridLinks::kC}) {
                int expected = GridNeighbour(GridLinks::kA, static_cast<int8_t>(cell), m);
                for (const Diff& d : diffs)
                    if (d.links == links && d.cell == cell && d.move == m) expected = d.to;
                EXPECT_EQ(GridNeighbour(links, static_cast<int8_t>(cell), m), expected) << cell;
            }
        }
    }
}

TEST(CharaGrid, HistoryRuleBringsTheCursorBackTheWayItCame) {
    // Down the middle column from 2 and round again.
    EXPECT_EQ(Walk(2, {D, D, D, D, D}), (std::vector<int>{7, 12, 17, 21, 2}));
    // Up from 21 after coming down returns to 17 (table A would give 16).
    EXPECT_EQ(Walk(2, {D, D, D, D, U}), (std::vector<int>{7, 12, 17, 21, 17}));
    // Right from 21 to 22, then down reaches 2 and up from 2 returns to 22.
    EXPECT_EQ(Walk(12, {D, D, R, D, U}), (std::vector<int>{17, 21, 22, 2, 22}));
    // Into 22 from 18 (not the middle column): up returns to 18.
    EXPECT_EQ(Walk(18, {D, U}), (std::vector<int>{22, 18}));
    // From 21 reached sideways (20 is not a middle cell): table A, up goes to 16.
    EXPECT_EQ(Walk(20, {R, U}), (std::vector<int>{21, 16}));
}

TEST(CharaGrid, HistoryRuleScansForTheLastRowCells) {
    auto links = [](std::vector<int8_t> newestFirst) {
        int8_t h[kCellHistory] = {-1, -1, -1, -1, -1, -1};
        for (size_t i = 0; i < newestFirst.size(); ++i) h[i] = newestFirst[i];
        return ChooseGridLinks(h);
    };
    EXPECT_EQ(links({7, 2}), GridLinks::kB);
    EXPECT_EQ(links({7, 8}), GridLinks::kA);
    EXPECT_EQ(links({7, 2, 22, 21}), GridLinks::kC);
    EXPECT_EQ(links({7, 2, 21, 22}), GridLinks::kB);
    EXPECT_EQ(links({22, 21, 17}), GridLinks::kC);
    EXPECT_EQ(links({12, 7, 3, 22}), GridLinks::kC);  // the scan goes past non-middle cells
}

// The process-wide generator's draw, computed here from its definition.
uint32_t Draw(uint32_t* x, uint32_t n) {
    *x = *x * 1566083941u + 2531011u;
    return ((*x >> 16) * n) >> 16;
}

TEST(CharaGrid, RandomPickSkipsTheRecentRolls) {
    const int8_t recent[kRecentRolls] = {0, 5, 6, 23, -1};
    for (uint32_t seed : {1u, 77u, 123456u, 0xDEADBEEFu}) {
        SysRandSetState(seed);
        uint32_t x = seed;
        const uint32_t k = Draw(&x, 20);  // 24 cells minus the four recent ones
        // The k-th free cell in ascending order: 1, 2, 3, 4, 7, 8, ...
        std::vector<int> free;
        for (int c = 0; c < 24; ++c)
            if (c != 0 && c != 5 && c != 6 && c != 23) free.push_back(c);
        EXPECT_EQ(PickRandomCell(recent), free[k]) << seed;
    }
    const int8_t none[kRecentRolls] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < 200; ++i) {
        const int8_t cell = PickRandomCell(none);
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 24);
    }
}

TEST(CharaGrid, PickerGoesThroughTheComputersInPlayerOrder) {
    // One person and three computers.
    const bool oneAndThree[kMaxPlayers] = {false, true, true, true};
    EXPECT_EQ(NextPicker(0, 4, false, oneAndThree), 1);
    EXPECT_EQ(NextPicker(1, 4, false, oneAndThree), 2);
    EXPECT_EQ(NextPicker(3, 4, false, oneAndThree), 3);  // none left: stays
    EXPECT_EQ(PreviousPicker(2, false, oneAndThree), 1);
    EXPECT_EQ(PreviousPicker(1, false, oneAndThree), 0);
    // People between the computers are skipped; player 0 is always the way back.
    const bool mixed[kMaxPlayers] = {false, false, true, false, true};
    EXPECT_EQ(NextPicker(0, 5, false, mixed), 2);
    EXPECT_EQ(NextPicker(2, 5, false, mixed), 4);
    EXPECT_EQ(PreviousPicker(4, false, mixed), 2);
    EXPECT_EQ(PreviousPicker(2, false, mixed), 0);
    // The tournament takes every player in turn.
    const bool people[kMaxPlayers] = {};
    EXPECT_EQ(NextPicker(0, 3, true, people), 1);
    EXPECT_EQ(NextPicker(2, 3, true, people), 2);
    EXPECT_EQ(PreviousPicker(2, true, people), 1);
    EXPECT_EQ(NextPicker(0, 3, false, people), 0);
}

TEST(CharaGrid, TheLastTeamDecisionMayNotPutEveryoneOnOneTeam) {
    const int32_t decided[4] = {6, 6, 6, 5};
    const int8_t sameTeam[4] = {1, 1, 1, 0};
    EXPECT_TRUE(IsTeamDecisionRefused(3, 4, decided, sameTeam, 1));
    EXPECT_FALSE(IsTeamDecisionRefused(3, 4, decided, sameTeam, 2));
    const int8_t mixedTeams[4] = {1, 2, 1, 0};
    EXPECT_FALSE(IsTeamDecisionRefused(3, 4, decided, mixedTeams, 1));
    // Someone still choosing: no refusal yet.
    const int32_t open[4] = {6, 5, 6, 5};
    EXPECT_FALSE(IsTeamDecisionRefused(3, 4, open, sameTeam, 1));
}

TEST(CharaGrid, HintBitsChooseTheFooter) {
    struct Row {
        uint8_t bits;
        int32_t layout;
    } rows[] = {{0, 26},  {1, 16},  {2, 17},  {3, 15},  {7, 12},  {9, 14},  {11, 13},
                {15, 8},  {33, 33}, {35, 32}, {39, 29}, {41, 31}, {43, 30}, {47, 28}};
    for (const Row& r : rows) EXPECT_EQ(HintLayoutOfBits(r.bits), r.layout) << int(r.bits);
    for (uint8_t other : {4, 5, 6, 32, 36, 40, 48, 63}) EXPECT_EQ(HintLayoutOfBits(other), -1) << int(other);
}

TEST(CharaGrid, StackLabelsNameTheFourLowestPlayers) {
    char name[16];
    const struct {
        uint32_t mask;
        const char* motion;
    } cases[] = {
        {0x01, "1p"}, {0x03, "1_2p"}, {0x0D, "1_3_4p"}, {0x96, "2_3_5_8p"}, {0x56, "2_3_5_7p"},
        {0xFF, "1_2_3_4p"}, {0x80, "8p"}, {0xF0, "5_6_7_8p"}, {0, ""},
    };
    for (const auto& c : cases) {
        StackLabelMotion(c.mask, name);
        EXPECT_STREQ(name, c.motion) << c.mask;
    }
    // Every label an 8-player screen can show: 8 + 28 + 56 + 70 subsets of up to four players.
    std::vector<std::string> all;
    for (uint32_t mask = 1; mask < 256; ++mask) {
        if (__builtin_popcount(mask) > 4) continue;
        StackLabelMotion(mask, name);
        all.push_back(name);
    }
    EXPECT_EQ(all.size(), 162u);
}

}  // namespace
}  // namespace gumo::menu::charasel
