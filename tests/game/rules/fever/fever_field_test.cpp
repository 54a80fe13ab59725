// The fever field: rush timings, the fever cycle (save, pattern, chain, refill, restore), the
// pattern sizes with their voices, and all-clear time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "tests/game/rules/fever/fever_owner.h"

namespace fevertest {
namespace {

class TestFeverField : public Field::FeverField {
public:
    using FeverField::FeverField;
    void SetLastChain(uint32_t c) { lastFinishedChain_ = static_cast<uint8_t>(c); }
};

class FeverFieldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Field::SetTuningSource(&tuning);
        field.reset();
        owner = std::make_unique<FeverOwner>(&patterns);
        field = std::make_unique<TestFeverField>(owner.get(), owner.get());
        owner->field = field.get();
        field->Start();
    }
    void TearDown() override {
        field.reset();
        Field::SetTuningSource(nullptr);
    }
    void Step() { owner->Step(); }
    // Steps until `done` holds; false after `limit` steps.
    template <class F>
    bool StepUntil(F done, int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void FillGauge() {
        for (int i = 0; i < 7; ++i) {
            owner->gauge.AddCount();
            owner->gauge.AddShownCount();
        }
    }
    uint32_t CountPieces() const {
        uint32_t n = 0;
        for (int x = 1; x <= 6; ++x) n += field->GetColumnObjectCount(x);
        return n;
    }

    fieldtest::TestTuning tuning;
    ChainSeed::Manager patterns{0};
    std::unique_ptr<FeverOwner> owner;
    std::unique_ptr<TestFeverField> field;
};

TEST_F(FeverFieldFixture, PatternSizesAndVoices) {
    struct Case {
        int32_t lastSize;
        uint32_t chain;
        bool allClear;
        uint32_t timeLeft;
        int32_t size;
        int voice;  // 0: none
    };
    const std::vector<Case> cases = {
        {5, 5, false, 960, 6, 34}, {5, 2, false, 960, 3, 35}, {5, 4, false, 960, 5, 35},
        {3, 2, false, 960, 3, 0},  {3, 1, false, 960, 3, 35}, {5, 1, false, 960, 3, 35},
        {5, 12, true, 960, 15, 34}, {9, 14, true, 960, 15, 34}, {9, 1, false, 960, 7, 35},
        {5, 5, false, 30, 6, 0},   {5, 5, false, 31, 6, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last " + std::to_string(c.lastSize) + " chain " + std::to_string(c.chain));
        SetUp();
        owner->gauge.DecreaseFeverTime(owner->gauge.GetTime() - c.timeLeft);
        field->SetFeverPatternSize(c.lastSize);
        field->SetLastChain(c.chain);
        field->SetAllClearPending(c.allClear);
        field->ChooseFeverPatternSize();
        EXPECT_EQ(field->GetPatternSize(), c.size);
        EXPECT_EQ(field->GetLastSize(), c.size);
        // The voice comes 20 frames later.
        for (int i = 0; i < 19; ++i) {
            ++owner->frame;
            field->RunWorkTasks();
        }
        EXPECT_EQ(owner->rec.Count("voice"), 0);
        ++owner->frame;
        field->RunWorkTasks();
        EXPECT_EQ(owner->rec.Count("voice 34"), c.voice == 34 ? 1 : 0);
        EXPECT_EQ(owner->rec.Count("voice 35"), c.voice == 35 ? 1 : 0);
        TearDown();
    }
}

TEST_F(FeverFieldFixture, RushTimingsAndTheWholeFeverCycle) {
    // A settled field that fires nothing, and a full gauge: the next settle starts the rush.
    uint32_t kinds[78] = {};
    const uint32_t bottom[6] = {1, 2, 3, 4, 1, 6};
    for (int c = 0; c < 6; ++c) kinds[12 * 6 + c] = bottom[c];
    kinds[11 * 6 + 5] = 6;
    kinds[11 * 6 + 4] = 6;
    kinds[10 * 6 + 5] = 6;
    kinds[10 * 6 + 4] = 6;  // a 2 x 2 of garbage becomes a big block
    FillGauge();
    field->LoadPattern(kinds);
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 12; }));
    EXPECT_EQ(owner->gauge.GetTime(), 960u);
    ASSERT_TRUE(StepUntil([&] { return field->GetRushStep() == 1; }));
    const uint32_t f0 = owner->frame;  // the turn away begins
    EXPECT_EQ(owner->rec.Count("voice 30"), 1);
    ASSERT_TRUE(StepUntil([&] { return field->IsSwapped(); }));
    EXPECT_EQ(owner->frame, f0 + 15);
    EXPECT_TRUE(owner->inFever);
    EXPECT_EQ(owner->currentGauge, 1);
    EXPECT_EQ(CountPieces(), 0u);
    ASSERT_TRUE(StepUntil([&] { return field->GetFieldMode() == Field::kModeFever; }));
    EXPECT_EQ(owner->frame, f0 + 30);
    EXPECT_FLOAT_EQ(field->GetSpeed(), 1.31f);
    // The first pattern (5) drops after the wait of 12, which runs down twice per step and
    // already at the fever speed: 12 / (2 x 1.31) -> 5 steps.
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 5; }));
    EXPECT_EQ(owner->frame, f0 + 35);
    EXPECT_EQ(owner->rec.Count("select 5"), 1);
    ASSERT_TRUE(StepUntil([&] { return field->IsControllerMode(); }));
    ASSERT_GT(CountPieces(), 0u);

    // Fire the pattern: a 5-chain in fever time adds 90 frames and a 6 comes next.
    const ChainSeed::KeyCell key = owner->chainSeed.GetKeyCell();
    const uint32_t keyKind = field->GetCell(key.column + 1, key.row + 3)->kind;
    ASSERT_NE(keyKind, 0u);
    const uint32_t endBefore = owner->gauge.GetEndFrame();
    field->CreateObject(key.column + 1, key.row + 2, keyKind, Obj::kRest);
    ASSERT_TRUE(StepUntil([&] { return field->GetLastSize() != 5; }));
    EXPECT_EQ(field->GetMaxChain(), 5u);
    EXPECT_EQ(owner->gauge.GetEndFrame(), endBefore + 90);
    // An all clear with the chain makes the next pattern 2 longer.
    const int32_t next = 6 + (field->GetAllClearCount() != 0 ? 2 : 0);
    EXPECT_EQ(field->GetLastSize(), next);
    ASSERT_TRUE(StepUntil([&] { return owner->rec.Count("select " + std::to_string(next)) == 1 && field->IsControllerMode(); }));
    EXPECT_EQ(owner->rec.Count("voice 34"), 1);

    // Fever time runs out: at the next settle the field rushes back and the old content returns.
    owner->gauge.SetInitialCount(0);
    owner->gauge.DecreaseFeverTime(owner->gauge.GetTime());
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 13; }));
    ASSERT_TRUE(StepUntil([&] { return field->GetRushStep() == 1; }));
    const uint32_t f1 = owner->frame;
    ASSERT_TRUE(StepUntil([&] { return !field->IsSwapped(); }));
    EXPECT_EQ(owner->frame, f1 + 15);
    EXPECT_FALSE(owner->inFever);
    EXPECT_EQ(owner->currentGauge, 0);
    EXPECT_EQ(owner->merges, 1);
    EXPECT_EQ(owner->gauge.GetTime(), 960u);
    EXPECT_EQ(owner->gauge.GetCount(), 0);
    ASSERT_TRUE(StepUntil([&] { return field->IsControllerMode(); }));
    EXPECT_FLOAT_EQ(field->GetSpeed(), 1.0f);
    EXPECT_EQ(field->GetFieldMode(), Field::kModeNormal);
    uint32_t after[78];
    ReadKinds(*field, after);
    for (int i = 0; i < 78; ++i) {
        const uint32_t k = after[i] == Field::kBigGarbage ? Field::kGarbage : after[i];
        EXPECT_EQ(k, kinds[i]) << i;
    }
    // The next fever starts from the size chosen last.
    EXPECT_EQ(field->GetLastSize(), next);
}

TEST_F(FeverFieldFixture, AnAllClearBeforeTheRushMakesTheFirstPatternTwoLonger) {
    uint32_t kinds[78] = {};
    for (int c = 0; c < 4; ++c) kinds[12 * 6 + c] = 2;  // four of a colour: erased, field empty
    FillGauge();
    field->LoadPattern(kinds);
    ASSERT_TRUE(StepUntil([&] { return field->IsSwapped(); }));
    EXPECT_EQ(field->GetAllClearCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 5; }));
    EXPECT_EQ(owner->rec.Count("select 7"), 1);
    EXPECT_EQ(owner->chainSeed.GetChain(), 7);
}

TEST_F(FeverFieldFixture, PulseOrderIsAPermutationDrawnFiveTimes) {
    for (uint32_t seed : {1u, 2u, 99u}) {
        owner->seed = seed;
        owner->draws = 0;
        Field::FeverField f(owner.get(), owner.get());
        EXPECT_EQ(owner->draws, 5u);
        bool seen[5] = {};
        for (int k = 0; k < 5; ++k) seen[f.GetPulseVariants()[k]] = true;
        for (bool s : seen) EXPECT_TRUE(s);
    }
}

TEST_F(FeverFieldFixture, AChainWithNoFeverTimeLeftDropsNoFurtherPattern) {
    uint32_t kinds[78] = {};
    kinds[12 * 6] = 1;
    FillGauge();
    field->LoadPattern(kinds);
    ASSERT_TRUE(StepUntil([&] { return owner->inFever && field->IsControllerMode(); }));
    const ChainSeed::KeyCell key = owner->chainSeed.GetKeyCell();
    const uint32_t keyKind = field->GetCell(key.column + 1, key.row + 3)->kind;
    ASSERT_NE(keyKind, 0u);
    owner->gauge.DecreaseFeverTime(owner->gauge.GetTime());
    field->CreateObject(key.column + 1, key.row + 2, keyKind, Obj::kRest);
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 13; }));
    EXPECT_EQ(field->GetMaxChain(), 5u);
    EXPECT_EQ(owner->rec.Count("select 5"), 1);
    EXPECT_EQ(owner->rec.Count("select"), 1) << "no pattern after the first";
    ASSERT_TRUE(StepUntil([&] { return !owner->inFever && field->IsControllerMode(); }));
    EXPECT_EQ(field->GetCell(1, 14)->kind, 1u) << "the saved field is back";
}

TEST_F(FeverFieldFixture, SavedFieldDropsRowZeroAndSplitsBigGarbage) {
    field->CreateObject(2, 0, 1, Obj::kRest);
    field->CreateObject(2, 14, 2, Obj::kRest);
    for (int x : {3, 4})
        for (int y : {13, 14}) field->CreateObject(x, y, Field::kGarbage, Obj::kRest);
    field->MergeBigGarbage();
    field->SaveFieldKinds();
    EXPECT_EQ(CountPieces(), 0u);
    field->RestoreFieldKinds();
    EXPECT_EQ(field->GetCell(2, 0)->kind, 0u);
    EXPECT_EQ(field->GetCell(2, 14)->kind, 2u);
    for (int x : {3, 4})
        for (int y : {13, 14}) EXPECT_NE(field->GetCell(x, y)->kind, 0u);
}

TEST_F(FeverFieldFixture, AllClearAddsFeverTimeLaterEvenOutsideFever) {
    while (owner->gauge.GetTime() < 1700) owner->gauge.AddBonusTime();
    owner->gauge.DecreaseFeverTime(owner->gauge.GetTime() - 1700);
    ASSERT_EQ(owner->gauge.GetTime(), 1700u);
    field->OnAllClear();
    for (int i = 0; i < 15; ++i) {
        ++owner->frame;
        field->RunWorkTasks();
    }
    EXPECT_EQ(owner->gauge.GetTime(), 1700u);
    ++owner->frame;
    field->RunWorkTasks();
    EXPECT_EQ(owner->gauge.GetTime(), 1860u);
}

TEST_F(FeverFieldFixture, AFullShownCountWaitsForTheCount) {
    for (int i = 0; i < 7; ++i) owner->gauge.AddShownCount();
    uint32_t kinds[78] = {};
    kinds[12 * 6] = 1;
    field->LoadPattern(kinds);
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_EQ(field->GetPhase(), 10u);
    EXPECT_FALSE(field->IsControllerMode());
    for (int i = 0; i < 7; ++i) owner->gauge.AddCount();
    ASSERT_TRUE(StepUntil([&] { return field->GetPhase() == 12; }, 10));
}

// Where a piece that comes to rest in hidden row 1 stays, by field kind. Column 1 holds 13 pieces
// (rows 2-14); one more piece dropped into it comes to rest in row 1. Every field removes a piece
// as it lands above row 2, except the classic field, which keeps a colour piece in row 1 (a
// classic garbage piece there goes). The chain simulators let row 1 fall in the rush and fever
// fields only, and online the fever field's garbage drop waits for a frame lead of 17 where the
// others wait for 23 (offline for none).
TEST(FieldKinds, HiddenRowOneSimulatorTopRowAndDropLead) {
    enum Kind { kBase, kClassic, kRush, kFever };
    struct Case {
        const char* name;
        Kind kind;
        bool colourKept, garbageKept;
        int simTopRow;
        uint32_t onlineLead;
    };
    const Case cases[] = {
        {"base", kBase, false, false, 2, 23},
        {"classic", kClassic, true, false, 2, 23},
        {"rush", kRush, false, false, 1, 23},
        {"fever", kFever, false, false, 1, 17},
    };
    fieldtest::TestTuning tuning;
    Field::SetTuningSource(&tuning);
    ChainSeed::Manager patterns{0};
    for (const Case& c : cases) {
        // dropped: 0 nothing (the lead is watched through a whole resolve), else the kind dropped.
        for (uint32_t dropped : {0u, 3u, static_cast<uint32_t>(Field::kGarbage)}) {
            for (bool online : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " dropped " + std::to_string(dropped) + (online ? " online" : ""));
                fieldtest::TestOwner plain;
                FeverOwner fever(&patterns);
                const bool feverKinds = c.kind == kRush || c.kind == kFever;
                fieldtest::TestOwner& owner = feverKinds ? static_cast<fieldtest::TestOwner&>(fever) : plain;
                owner.rule.flags &= ~static_cast<uint32_t>(kRuleShuffleGarbage);  // the fixed column order
                owner.online = online;
                std::unique_ptr<Field::GumoFieldBase> field;
                switch (c.kind) {
                    case kBase: field = std::make_unique<Field::GumoFieldBase>(&owner); break;
                    case kClassic: field = std::make_unique<Field::GumoFieldClassic>(&owner); break;
                    case kRush: field = std::make_unique<Field::RushField>(&owner, &fever); break;
                    case kFever: field = std::make_unique<Field::FeverField>(&owner, &fever); break;
                }
                owner.field = field.get();
                field->Start();
                uint32_t kinds[78] = {};
                for (int row = 2; row <= 14; ++row) kinds[(row - 2) * 6] = row % 2 == 0 ? 1u : 2u;
                field->LoadPattern(kinds);
                ASSERT_TRUE(Field::RunUntilResolved(*field, &fieldtest::TestOwner::StepThunk, &owner, 5000));
                ASSERT_EQ(field->GetColumnObjectCount(1), 13u);
                if (dropped == Field::kGarbage) {
                    field->DropGarbagePieces(Field::kGarbage, 1);  // the first column of the order: 1
                } else if (dropped != 0) {
                    field->DropPiece(1, dropped, 0.0f);
                }
                for (int i = 0; i < 300; ++i) owner.Step();
                const bool kept = dropped == Field::kGarbage ? c.garbageKept : dropped != 0 && c.colourKept;
                EXPECT_EQ(field->GetCell(1, 1)->kind, kept ? dropped : 0u);
                EXPECT_EQ(field->GetColumnObjectCount(1), kept ? 14u : 13u);
                EXPECT_EQ(field->GetCell(1, 2)->kind, 1u) << "the column below stays";
                // Every resolve waited once for the drop's lead.
                const uint32_t lead = online ? c.onlineLead : 0u;
                EXPECT_GT(std::count(owner.leads.begin(), owner.leads.end(), lead), 0);
                for (uint32_t other : {17u, 23u})
                    if (other != lead) EXPECT_EQ(std::count(owner.leads.begin(), owner.leads.end(), other), 0);
                ChainSimulate::GumoChainSimulateBase sim;
                sim.Init(field.get());
                EXPECT_EQ(sim.GetTopRow(), c.simTopRow);
                field.reset();
            }
        }
    }
    Field::SetTuningSource(nullptr);
}

}  // namespace
}  // namespace fevertest
