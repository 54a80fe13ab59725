// Hand-made classic fields with known outcomes, and the chain rules they exercise.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/rules/field/test_owner.h"

namespace fieldtest {
namespace {

// Rows from the bottom up, each 6 characters; missing rows above are empty. Builds the 78-cell
// line of rows 2..14 from the top.
std::string Grid(std::vector<std::string> bottomUp) {
    std::string line(78, '.');
    for (size_t i = 0; i < bottomUp.size() && i < 13; ++i) line.replace((12 - i) * 6, 6, bottomUp[i]);
    return line;
}

struct Outcome {
    uint32_t chains;
    uint32_t score;
    uint32_t garbage;
};

class ChainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetTuningSource(&tuning);
        field = std::make_unique<GumoFieldClassic>(&owner);
        owner.field = field.get();
        field->Start();
    }
    void TearDown() override { SetTuningSource(nullptr); }

    Outcome Run(const std::string& line) {
        uint32_t kinds[78];
        std::string error;
        EXPECT_TRUE(ParseFieldLine(line, kinds, &error)) << error;
        field->LoadPattern(kinds);
        EXPECT_TRUE(RunUntilResolved(*field, &TestOwner::StepThunk, &owner, 20000));
        return {field->GetMaxChain(), owner.score.GetScore(), field->GetTotalAttack()};
    }

    TestTuning tuning;
    TestOwner owner;
    std::unique_ptr<GumoFieldClassic> field;
};

struct Case {
    const char* name;
    std::vector<std::string> rows;  // bottom up
    Outcome expected;
};

class HandMadeFields : public ChainFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(HandMadeFields, ResolveToKnownOutcome) {
    const Case& c = GetParam();
    const Outcome o = Run(Grid(c.rows));
    EXPECT_EQ(o.chains, c.expected.chains);
    EXPECT_EQ(o.score, c.expected.score);
    EXPECT_EQ(o.garbage, c.expected.garbage);
}

INSTANTIATE_TEST_SUITE_P(
    Classic, HandMadeFields,
    ::testing::Values(
        // Four in a row: 40 points, below one garbage piece (70 points).
        Case{"one_chain", {"RRRR..", "G....."}, {1, 40, 0}},
        // 40 + 8 x 40 = 360; the pool of 360 gives 5 pieces.
        Case{"two_chain", {"GRRRR.", "GY....", ".G....", ".G...."}, {2, 360, 5}},
        // 40, 320, 640, 1280: 2280 points and 0 + 5 + 9 + 18 garbage.
        Case{"four_chain", {"RRGBYP", "RGBY..", "RGBY..", "GBY..."}, {4, 2280, 32}},
        // Two colours at once: colour bonus 3, 80 x 3 = 240, 3 pieces.
        Case{"two_colours", {"RRRRGG", "P...GG"}, {1, 240, 3}},
        // Three garbage pieces erase with the group but score nothing: 40 points, no garbage.
        Case{"garbage_next_to_group", {"RRRRO.", "OO...P"}, {1, 40, 0}},
        // The fourth red stands in hidden row 2: no link into it, nothing erases.
        Case{"group_reaching_hidden_row",
             {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG",
              "YGBYGB", "RBYGBY", "RYGBYG", "RGBYGB", "R....."},
             {0, 0, 0}},
        // The same column with all four reds in visible rows erases them.
        Case{"group_in_top_rows",
             {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG",
              "RGBYGB", "RBYGBY", "RYGBYG", "RGBYGB"},
             {1, 40, 0}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(ChainFixture, FourChainRecordsLinkScoresAndGarbage) {
    Run(Grid({"RRGBYP", "RGBY..", "RGBY..", "GBY..."}));
    std::vector<std::string> attacks;
    for (const auto& l : owner.rec.lines) if (l.rfind("attack ", 0) == 0) attacks.push_back(l.substr(0, l.find(" frame")));
    // The first link's 40 points stay in the pool; every later link sends what the pool holds.
    EXPECT_EQ(attacks, (std::vector<std::string>{"attack 5 chain 2", "attack 9 chain 3", "attack 18 chain 4"}));
    EXPECT_EQ(owner.score.GetPending(), 40u);
    EXPECT_EQ(field->GetChainsDone(), 1u);
    EXPECT_EQ(field->GetChainStats()[0], 1u);  // chains of 3 or more
    EXPECT_EQ(field->GetChainStats()[1], 1u);  // 4 or more
    EXPECT_EQ(field->GetChainStats()[2], 0u);
}

// A lesson hears of every erasing link of a chain and, after the last, of its end.
TEST_F(ChainFixture, LessonChainHooksAtEveryLink) {
    const struct {
        std::vector<std::string> rows;
        int links;
        int ends;
    } cases[] = {{{"RRGBYP", "RGBY..", "RGBY..", "GBY..."}, 4, 1}, {{"RRRR..", "G....."}, 1, 1}, {{"RRR...", "G....."}, 0, 0}};
    for (const auto& c : cases) {
        owner.rec.lines.clear();
        Run(Grid(c.rows));
        EXPECT_EQ(owner.rec.Count("chain start hook"), c.links);
        EXPECT_EQ(owner.rec.Count("chain end hook"), c.ends);
        std::vector<std::string> order;
        for (const auto& l : owner.rec.lines)
            if (l.find("hook") != std::string::npos || l.rfind("attack ", 0) == 0) order.push_back(l.substr(0, l.find(" chain ")));
        if (c.links == 4) {
            EXPECT_EQ(order, (std::vector<std::string>{"chain start hook", "chain start hook", "attack 5", "chain start hook",
                                                       "attack 9", "chain start hook", "attack 18", "chain end hook"}));
        }
    }
}

TEST_F(ChainFixture, ChainEffectScheduleAtSpeedOne) {
    Run(Grid({"RRRR..", "G....."}));
    // The link erased at frame E: the chain sound at E + 22, the counter at E + 24 and the next
    // fall not before E + 54.
    uint32_t se = 0, counter = 0;
    for (const auto& l : owner.rec.lines) {
        if (l.rfind("se 0 frame ", 0) == 0) se = std::stoul(l.substr(11));
        if (l.rfind("chaincount 0 1 0 frame ", 0) == 0) counter = std::stoul(l.substr(23));
    }
    ASSERT_NE(se, 0u);
    EXPECT_EQ(counter - se, 2u);
    ASSERT_FALSE(owner.events.empty());
    const uint32_t erased = owner.events.front().frame;  // first-link event, at the erase
    EXPECT_EQ(owner.events.front().kind, 0u);
    EXPECT_EQ(se - erased, 22u);
    EXPECT_EQ(counter - erased, 24u);
}

TEST_F(ChainFixture, EraseHoldLastsFiftyFourSteps) {
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR..", "G....."}), kinds, nullptr));
    field->LoadPattern(kinds);
    uint32_t erasedAt = 0;
    uint32_t releasedAt = 0;
    for (int i = 0; i < 400 && !field->IsControllerMode(); ++i) {
        owner.Step();
        if (!erasedAt && field->GetEraseHold()) erasedAt = owner.frame;
        if (erasedAt && !releasedAt && !field->GetEraseHold()) releasedAt = owner.frame;
    }
    ASSERT_NE(erasedAt, 0u);
    EXPECT_EQ(releasedAt - erasedAt, 54u);
}

TEST_F(ChainFixture, ZeroWaitsRunTheWholeEffectInOneStep) {
    tuning.SetInt("SeWaitFrame", 0);
    tuning.SetInt("EffectWaitFrame", 0);
    tuning.SetInt("FireWaitFrame", 0);
    field->LoadTuning();
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR..", "G....."}), kinds, nullptr));
    field->LoadPattern(kinds);
    for (int i = 0; i < 400 && !field->GetEraseHold() && field->GetChainCount() == 0; ++i) owner.Step();
    EXPECT_EQ(field->GetChainCount(), 1u);
    EXPECT_FALSE(field->GetEraseHold());
    EXPECT_EQ(field->GetChainEffectTaskCount(), 0u);
}

TEST_F(ChainFixture, GroupScanOrderAndLatestErasePosition) {
    // Two red groups in one link: upper-left and lower-right. Both erase, one colour counted,
    // and the latest erase position is the lower-right group's first cell.
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"GB.RRR", "BG...R", "RR....", "RR...."}), kinds, nullptr));
    field->LoadPattern(kinds);
    for (int i = 0; i < 400 && field->GetChainCount() == 0; ++i) owner.Step();
    EXPECT_EQ(field->GetChainCount(), 1u);
    EXPECT_EQ(field->GetErasedInLink(), 8u);
    EXPECT_EQ(owner.score.GetColourCount(), 1u);
    // Scan top-down, left to right: the lower group starts at (6, 13), position (5, 10) + 0.5.
    EXPECT_FLOAT_EQ(field->GetLatestErasePosition().x, 5.5f);
    EXPECT_FLOAT_EQ(field->GetLatestErasePosition().y, 10.5f);
    EXPECT_EQ(field->GetColourEraseStats()[0], 0u);
}

TEST_F(ChainFixture, EraseDelaysRepeatEveryFivePieces) {
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRRRR", "RRRRR."}), kinds, nullptr));
    field->LoadPattern(kinds);
    for (int i = 0; i < 400 && field->GetChainCount() == 0; ++i) owner.Step();
    ASSERT_EQ(field->GetChainCount(), 1u);
    std::vector<float> delays;
    for (uint16_t index : field->GetGroupQueue()) delays.push_back(field->CellAtIndex(index)->piece->GetDelay());
    EXPECT_EQ(delays, (std::vector<float>{0, 2, 4, 6, 8, 0, 2, 4, 6, 8, 0}));
}

TEST_F(ChainFixture, GarbageTouchingTwoErasedPiecesCountsTwiceInTheLink) {
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRR..P", "RO...."}), kinds, nullptr));
    field->LoadPattern(kinds);
    for (int i = 0; i < 400 && field->GetChainCount() == 0; ++i) owner.Step();
    ASSERT_EQ(field->GetChainCount(), 1u);
    EXPECT_EQ(field->GetErasedInLink(), 6u);
    // Plain garbage scores nothing: the four reds alone, 4 x 10.
    EXPECT_EQ(owner.score.GetGarbageErased(), 0u);
    EXPECT_EQ(owner.score.GetLastStepScore(), 40u);
}

TEST_F(ChainFixture, GarbageLeftByHardGarbageScoresOnceWhenErased) {
    // Hard garbage beside the reds is hit once and turns into plain garbage; that garbage counts
    // for the score when a later group erases it, once although two of the group's pieces touch
    // it: (4 + 1) x 10.
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR.."}), kinds, nullptr));
    field->LoadPattern(kinds);
    field->CreateObject(5, 14, kHardGarbage, Obj::kRest);
    for (int i = 0; i < 400 && !field->IsControllerMode(); ++i) owner.Step();
    ASSERT_EQ(field->GetCell(5, 14)->kind, kGarbage);
    EXPECT_EQ(owner.score.GetScore(), 40u);

    // Greens at (3, 14), (4, 14), (4, 13) and (5, 13): two of them touch the garbage.
    field->CreateObject(3, 14, 2, Obj::kRest);
    field->CreateObject(4, 14, 2, Obj::kRest);
    field->CreateObject(4, 13, 2, Obj::kRest);
    field->CreateObject(5, 13, 2, Obj::kRest);
    field->StartTurn(false);
    const uint32_t before = owner.score.GetScore();
    for (int i = 0; i < 400 && field->GetChainCount() == 0; ++i) owner.Step();
    ASSERT_EQ(field->GetChainCount(), 1u);
    EXPECT_EQ(owner.score.GetGarbageErased(), 1u);
    EXPECT_EQ(owner.score.GetScore() - before, 50u);
}

TEST_F(ChainFixture, ProbeMarksNothing) {
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR..", "G....."}), kinds, nullptr));
    field->LoadPattern(kinds);
    EXPECT_TRUE(field->CheckErase(true));
    EXPECT_EQ(field->GetChainCount(), 0u);
    EXPECT_EQ(field->GetCell(1, 14)->piece->GetState(), Obj::kRest);
}

// The online probe before a link begins the link afresh, as the real check does: what the
// previous link erased is not carried into the held frames.
TEST_F(ChainFixture, ProbeStartsTheLinkCountsAfresh) {
    uint32_t kinds[78];
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR..", "G....."}), kinds, nullptr));
    field->LoadPattern(kinds);
    ASSERT_TRUE(field->CheckErase(false));
    ASSERT_EQ(field->GetErasedInLink(), 4u);
    ASSERT_EQ(field->GetLinkColourFlags(1), 1u);
    EXPECT_FALSE(field->CheckErase(true));  // the reds are erasing now
    EXPECT_EQ(field->GetErasedInLink(), 0u);
    EXPECT_EQ(field->GetLinkColourFlags(1), 0u);
}

TEST_F(ChainFixture, ChainCountStopsAt99) {
    field->SetChainCount(100);
    EXPECT_EQ(field->GetChainCount(), 99u);
}

TEST_F(ChainFixture, ClassicAllClearAddsBonusPoints) {
    Run(Grid({"RRRR.."}));
    EXPECT_EQ(field->GetAllClearCount(), 1u);
    EXPECT_TRUE(field->GetAllClearPending());
    EXPECT_EQ(owner.score.GetScore(), 40u + 2100u);
    EXPECT_EQ(owner.rec.Count("allclearclassic"), 1);
}

TEST_F(ChainFixture, AllClearBonusFactorCanBeChanged) {
    field->SetAllClearBonus(10);
    Run(Grid({"RRRR.."}));
    EXPECT_EQ(owner.score.GetScore(), 40u + 700u);
}

TEST_F(ChainFixture, GarbageFallingOntoAColumnFilledToRowOneVanishesAndTheFieldSettles) {
    // Column 1 filled from the bottom to the hidden row with alternating colours (no group), a
    // piece resting above it in row 1, and garbage dropped from above onto that piece.
    std::vector<std::string> rows;
    for (int i = 0; i < 13; ++i) rows.push_back(i % 2 == 0 ? "R....." : "G.....");
    uint32_t kinds[78];
    std::string error;
    ASSERT_TRUE(ParseFieldLine(Grid(rows), kinds, &error)) << error;
    field->LoadPattern(kinds);
    ASSERT_NE(field->CreateObject(1, 1, kColour1 + 2, Obj::kRest), nullptr);
    ASSERT_NE(field->DropPiece(1, kGarbage, 0.0f), nullptr);
    EXPECT_TRUE(RunUntilResolved(*field, &TestOwner::StepThunk, &owner, 2000));
    EXPECT_FALSE(field->IsMoving());
    EXPECT_EQ(field->CountKind(kGarbage), 0u);
    EXPECT_EQ(field->GetColumnObjectCount(1), 14u);
}

// The kept column counts must equal a walk of the column lists after every step: pieces created,
// falling, erased, removed above the field and deleted all at once.
TEST_F(ChainFixture, ColumnCountsFollowTheColumnListsThroughEveryStep) {
    const auto walked = [this](int x) {
        uint32_t n = 0;
        for (Obj::GumoObjBase* p = field->GetColumnObjects(x); p; p = p->GetListNext()) ++n;
        return n;
    };
    const auto check = [&](const char* when) {
        for (int x = -1; x <= static_cast<int>(field->GetColumnCount()); ++x)
            ASSERT_EQ(field->GetColumnObjectCount(x), walked(x)) << when << " column " << x;
    };
    std::vector<std::string> full;
    for (int i = 0; i < 13; ++i) full.push_back(i % 2 == 0 ? "R....." : "G.....");
    const std::vector<std::vector<std::string>> fields = {
        {"RRGBYP", "RGBY..", "RGBY..", "GBY..."},
        {"RRRRO.", "OO...P", "OOOOOO", "RRGGBB", ".RGB.."},
        full,
    };
    for (const auto& rows : fields) {
        uint32_t kinds[78];
        std::string error;
        ASSERT_TRUE(ParseFieldLine(Grid(rows), kinds, &error)) << error;
        field->LoadPattern(kinds);
        check("after loading");
        ASSERT_NE(field->DropPiece(2, kGarbage, 0.0f), nullptr);
        ASSERT_NE(field->DropPiece(1, kGarbage, 0.0f), nullptr);
        check("after dropping");
        for (int step = 0; step < 2000 && !field->IsControllerMode() && !field->IsOut(); ++step) {
            TestOwner::StepThunk(&owner);
            check("during the resolve");
        }
    }
    field->ClearField();
    check("after clearing");
    EXPECT_EQ(field->GetColumnObjectCount(1), 0u);
}

// The erase callback hears every cell whose coloured piece starts to erase, link by link, and
// not the garbage beside them: the four reds of the bottom row (the two garbage pieces beside
// them erase unheard), then the four greens that fall into the same cells once the reds and the
// garbage under one of them are gone.
TEST_F(ChainFixture, EraseCallbackHearsEachErasedCellOfEveryLink) {
    std::vector<std::pair<int, int>> erased;
    uint32_t kinds[78];
    std::string error;
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRRO.", "GOGG..", ".G...."}), kinds, &error)) << error;
    field->LoadPattern(kinds);
    field->SetEraseCallback(
        [](Cell* cell, void* context) {
            static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({cell->x, cell->y});
        },
        &erased);
    ASSERT_TRUE(RunUntilResolved(*field, &TestOwner::StepThunk, &owner, 20000));
    field->SetEraseCallback(nullptr, nullptr);
    ASSERT_EQ(erased.size(), 8u);
    std::vector<std::pair<int, int>> first(erased.begin(), erased.begin() + 4), second(erased.begin() + 4, erased.end());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{1, 14}, {2, 14}, {3, 14}, {4, 14}}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(field->GetMaxChain(), 2u);
}

// The landing callback hears every piece that comes to rest after a fall, with its cell, and
// nothing of the erasure: the reds under the green and yellow vanish, the two fall one row and
// land where the reds were.
TEST_F(ChainFixture, LandingCallbackHearsEachPieceThatFallsAndLands) {
    std::vector<std::pair<int, int>> landed;
    uint32_t kinds[78];
    std::string error;
    ASSERT_TRUE(ParseFieldLine(Grid({"RRRR..", "GY...."}), kinds, &error)) << error;
    field->LoadPattern(kinds);
    field->SetLandCallback(
        [](int column, int row, void* context) {
            static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({column, row});
        },
        &landed);
    ASSERT_TRUE(RunUntilResolved(*field, &TestOwner::StepThunk, &owner, 20000));
    std::sort(landed.begin(), landed.end());
    EXPECT_EQ(landed, (std::vector<std::pair<int, int>>{{1, 14}, {2, 14}}));
    field->SetLandCallback(nullptr, nullptr);
}

TEST(FieldLine, RejectsBadLines) {
    uint32_t kinds[78];
    std::string error;
    EXPECT_FALSE(ParseFieldLine("RRR", kinds, &error));
    EXPECT_NE(error.find("78"), std::string::npos);
    EXPECT_FALSE(ParseFieldLine(std::string(77, '.') + "X", kinds, &error));
    EXPECT_TRUE(ParseFieldLine(std::string(72, '.') + "RGBYPO", kinds, &error));
    EXPECT_EQ(kinds[72], 1u);
    EXPECT_EQ(kinds[77], 6u);
}

}  // namespace
}  // namespace fieldtest
