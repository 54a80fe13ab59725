// Table-driven checks of the field's rules: geometry and speed, the state machine, garbage drop,
// all clear and damage, motion effects, pieces, scoring and the digit counter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/game/rules/field/digit_counter.h"
#include "src/system/core/param.h"
#include "tests/game/rules/field/test_owner.h"

namespace fieldtest {
namespace {

class FieldFixture : public ::testing::Test {
protected:
    void SetUp() override { SetTuningSource(&tuning); }
    void TearDown() override { SetTuningSource(nullptr); }
    template <class F = GumoFieldClassic>
    F& Make() {
        auto f = std::make_unique<F>(&owner);
        F& ref = *f;
        field = std::move(f);
        owner.field = field.get();
        return ref;
    }
    TestTuning tuning;
    TestOwner owner;
    std::unique_ptr<GumoFieldBase> field;
};

// ----------------------------------------------------------------- geometry and speed

TEST_F(FieldFixture, FreshFieldHasWallsAndEmptyCells) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    EXPECT_EQ(f.GetColumnCount(), 8u);
    EXPECT_EQ(f.GetRowCount(), 16u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const Cell* c = f.GetCell(x, y);
            const bool wall = x == 0 || x == 7 || y == 15;
            EXPECT_EQ(c->kind, wall ? kWall : 0u) << x << "," << y;
            EXPECT_EQ(c->piece, nullptr);
        }
    EXPECT_EQ(f.CellIndex(3, 3), 27u);
    EXPECT_TRUE(f.IsDeathColumn(3));
    EXPECT_FALSE(f.IsDeathColumn(4));
    const uint8_t* order = f.GetGarbageOrder();
    EXPECT_EQ(std::vector<int>(order, order + 6), (std::vector<int>{0, 3, 2, 5, 1, 4}));
}

TEST_F(FieldFixture, FeverRuleHasTwoDeathColumns) {
    owner.rule = FeverRuleBlock();
    GumoFieldBase& f = Make<GumoFieldBase>();
    EXPECT_TRUE(f.IsDeathColumn(3));
    EXPECT_TRUE(f.IsDeathColumn(4));
}

struct SpeedCase {
    uint32_t level;
    float step;  // cells per frame
    uint32_t lockDelay;
};

class FallTable : public FieldFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FallTable, StepAndLockDelay) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.SetFallSpeedLevel(GetParam().level);
    EXPECT_FLOAT_EQ(f.GetFallStep(), GetParam().step);
    EXPECT_EQ(f.GetLockDelay(), GetParam().lockDelay);
}

INSTANTIATE_TEST_SUITE_P(Levels, FallTable,
                         ::testing::Values(SpeedCase{5, 10.0f / 256, 32}, SpeedCase{0, 8.0f / 256, 32},
                                           SpeedCase{19, 32.0f / 256, 32}, SpeedCase{79, 4.0f, 37},
                                           SpeedCase{89, 6.0f, 43}, SpeedCase{97, 8.0f, 48},
                                           SpeedCase{98, 12.0f, 60}, SpeedCase{99, 12.0f, 60}));

TEST_F(FieldFixture, LevelAboveNinetyNineRaisesTheSubLevel) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.SetFallSpeedLevel(100);
    EXPECT_EQ(f.GetSpeedLevel(), 99u);
    EXPECT_EQ(f.GetSubLevel(), 1u);
    f.SetSubLevel(99);
    f.SetFallSpeedLevel(100);
    EXPECT_EQ(f.GetSubLevel(), 90u);
}

TEST_F(FieldFixture, SubLevelSpeedUpStopsAt1024) {
    owner.rule.flags |= kRuleSubLevelSpeedUp;
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.SetSubLevel(99);
    EXPECT_FLOAT_EQ(f.GetSpeedUp(), 1024.0f);
    EXPECT_FLOAT_EQ(f.GetSpeed(), 4.0f);
}

TEST_F(FieldFixture, ClassicFieldStartsAtOneThirtySecond) {
    GumoFieldClassic& f = Make();
    EXPECT_FLOAT_EQ(f.GetFallStep(), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(f.GetPieceFallStart(), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(f.GetPieceFallAcceleration(), 3.0f / 256.0f);
}

// ----------------------------------------------------------------- state machine

TEST_F(FieldFixture, WaitOfOneEndsAfterOneStepAtSpeedOneAndFour) {
    for (float base : {1.0f, 4.0f}) {
        GumoFieldClassic& f = Make();
        f.Start();
        f.SetBaseSpeed(base);
        f.StartTurn(false);
        f.SetPhase(8);
        f.SetWait(1.0f);
        owner.Step();
        EXPECT_NE(f.GetPhase(), 8u) << base;  // the phase ran in the next step
    }
}

TEST_F(FieldFixture, ResetReturnsToPlayingInTheSameStep) {
    GumoFieldClassic& f = Make();
    f.Start();
    f.Reset();
    EXPECT_EQ(f.GetState(), kResetting);
    owner.Step();
    EXPECT_EQ(f.GetState(), kPlaying);
    EXPECT_EQ(f.GetPhase(), 10u);
}

TEST_F(FieldFixture, KnockOutWhileTheOpponentAttacksWaits) {
    GumoFieldClassic& f = Make();
    f.Start();
    owner.mayBeDecided = false;
    f.KnockOut();
    EXPECT_EQ(f.GetState(), kKnockedOut);
    EXPECT_EQ(owner.rec.Count("knockedout"), 0);  // listener not attached
}

TEST_F(FieldFixture, LoseInALessonEndsAtOnce) {
    GumoFieldClassic& f = Make();
    f.Start();
    owner.gameType = 6;
    f.Lose();
    EXPECT_EQ(f.GetState(), kDone);
}

TEST_F(FieldFixture, LoseByAttackWithThreePlayersIsALoss) {
    GumoFieldClassic& f = Make();
    f.Start();
    owner.playerCount = 3;
    owner.opponentLastChain = 5;
    f.LoseByAttack();
    EXPECT_EQ(f.GetState(), kLosing);
    owner.playerCount = 2;
    GumoFieldClassic& g = Make();
    g.Start();
    g.LoseByAttack();
    EXPECT_EQ(g.GetState(), kBlownOut);
    EXPECT_EQ(g.GetSpinSpeed(), 0xEB00);
}

TEST_F(FieldFixture, BlownOutFieldEndsSettledNotBackInPlay) {
    GumoFieldClassic& f = Make();
    f.Start();
    owner.opponentLastChain = 5;
    f.LoseByAttack();
    ASSERT_EQ(f.GetState(), kBlownOut);
    int steps = 0;
    while (f.GetState() == kBlownOut && steps < 1000) {
        owner.Step();
        ++steps;
    }
    EXPECT_EQ(f.GetState(), kDone);
    EXPECT_TRUE(f.IsOut());
}

TEST_F(FieldFixture, LoseFallTakes78Steps) {
    GumoFieldClassic& f = Make();
    f.Start();
    f.Lose();
    ASSERT_EQ(f.GetState(), kLosing);
    std::vector<float> delays;
    for (int x = 1; x <= 6; ++x) delays.push_back(-f.GetLoseFallSpeed(x));
    std::sort(delays.begin(), delays.end());
    EXPECT_EQ(delays, (std::vector<float>{0, 2, 4, 6, 8, 10}));
    int steps = 0;
    while (f.GetState() == kLosing && steps < 1000) {
        owner.Step();
        ++steps;
    }
    EXPECT_EQ(steps, 78);
    EXPECT_EQ(f.GetState(), kDone);
}

struct HeldOwner : TestOwner {
    bool CanStepOnline() const override { return false; }
};

TEST_F(FieldFixture, HeldStepLeavesCountersAsTheyWere) {
    HeldOwner held;
    held.field = nullptr;
    GumoFieldClassic f(&held);
    held.field = &f;
    f.Start();
    f.StartTurn(true);
    f.SetTurnDelay(0);
    held.pairLands = false;
    // Walk to the control step, where an online gate holds the step.
    for (int i = 0; i < 3 && f.GetTurnStep() != 2; ++i) held.Step();
    ASSERT_EQ(f.GetTurnStep(), 2u);
    const uint32_t steps = f.GetStepCount();
    held.Step();
    EXPECT_EQ(f.GetStepCount(), steps);
    EXPECT_EQ(f.GetTurnStep(), 2u);
}

// A step held at the online gate (the remote player's operation not there yet) takes no pending
// death or finish: the step runs again once the operation came, with its turn, and only then is
// the death or finish taken, at the same step as on the machine that runs the player.
struct GateOwner : TestOwner {
    bool CanStepOnline() const override { return open; }
    bool IsOnline() const override { return true; }
    bool open = false;
};

TEST_F(FieldFixture, AHeldStepTakesNoPendingDeathOrFinish) {
    struct Case {
        const char* what;
        void (GumoFieldBase::*request)();
        uint32_t pending, after;
    };
    const Case cases[] = {
        {"finish", &GumoFieldBase::RequestFinish, kFinishPending, kFinished},
        {"death", &GumoFieldBase::RequestDeath, kDeathPending, kLosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GateOwner gate;
        GumoFieldClassic f(&gate);
        gate.field = &f;
        f.Start();
        f.StartTurn(true);
        f.SetTurnDelay(0);
        gate.pairLands = false;
        gate.open = true;
        for (int i = 0; i < 3 && f.GetTurnStep() != 2; ++i) gate.Step();
        ASSERT_EQ(f.GetTurnStep(), 2u);
        gate.open = false;
        (f.*c.request)();
        gate.Step();
        gate.Step();
        EXPECT_EQ(f.GetState(), c.pending);
        gate.open = true;
        gate.Step();
        EXPECT_EQ(f.GetState(), c.after);
    }
}

// Online, the group search waits for the frame lead only when a group is about to erase: a
// settled field without one moves past the check while the others lag behind.
TEST_F(FieldFixture, OnlineGroupCheckWaitsForTheLeadOnlyWhenAGroupErases) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;  // bottom up
        uint32_t phase;                 // where the lagging peer holds the field
    };
    const Case cases[] = {
        // Past the check; the garbage drop of the turn waits for the lead in its turn.
        {"no group", {"RRGB..", "G....."}, 8},
        {"a group", {"RRRR..", "G....."}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestOwner o;
        GumoFieldClassic f(&o);
        o.field = &f;
        o.online = true;
        o.leadOk = false;  // another player lags behind
        f.Start();
        std::string line(78, '.');
        for (size_t i = 0; i < c.rows.size(); ++i) line.replace((12 - i) * 6, 6, c.rows[i]);
        uint32_t kinds[78];
        ASSERT_TRUE(ParseFieldLine(line, kinds, nullptr));
        f.LoadPattern(kinds);
        for (int i = 0; i < 20; ++i) o.Step();
        EXPECT_EQ(f.GetChainCount(), 0u);
        EXPECT_EQ(f.GetPhase(), c.phase);
        EXPECT_TRUE(f.IsResolveMode());
    }
}

TEST_F(FieldFixture, TurnCycleSpawnsLandsAndResolves) {
    GumoFieldClassic& f = Make();
    f.Start();
    f.StartTurn(true);
    owner.pairLands = true;
    for (int i = 0; i < 10; ++i) owner.Step();
    EXPECT_GE(owner.spawns, 1);
}

// The match hears the turn's player states: 0 as the turn begins, 1 while the shape is controlled,
// 0 once it landed, and 2 when the field has settled and resolves; only then, once a turn, the
// input carried between machines drops the bytes its delay still holds.
TEST_F(FieldFixture, TurnTellsTheMatchItsStatesAndEndsTheInputDelayOnceSettled) {
    GumoFieldClassic& f = Make();
    f.Start();
    f.StartTurn(true);
    owner.pairLands = false;
    for (int i = 0; i < 10; ++i) owner.Step();
    EXPECT_EQ(owner.states, (std::vector<std::string>{"0", "1"})) << "the shape is still controlled";
    owner.pairLands = true;
    for (int i = 0; i < 200 && !f.IsResolveMode(); ++i) owner.Step();
    ASSERT_TRUE(f.IsResolveMode());
    EXPECT_EQ(owner.states, (std::vector<std::string>{"0", "1", "0", "2", "delay reset"}));
}

// The pieces still above the field go into a simulator grid above each column's highest occupied
// cell, the lowest first and never into row 0; each colour cell written hands out its index.
TEST_F(FieldFixture, HiddenRowsGoAboveEachColumnsTopIntoASimulatorGrid) {
    GumoFieldClassic& f = Make();
    const uint32_t w = f.GetColumnCount(), h = f.GetRowCount();
    std::vector<uint8_t> cells(w * h * 4, 0);
    auto cell = [&](uint32_t x, uint32_t y) { return &cells[(y * w + x) * 4]; };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* c = cell(x, y);
            if (x == 0 || x == w - 1 || y == h - 1) c[0] = 20;
            c[1] = 0x3F;
            c[2] = static_cast<uint8_t>((y * w + x) & 0xFF);
            c[3] = static_cast<uint8_t>((y * w + x) >> 8);
        }
    for (uint32_t y = 5; y < h - 1; ++y) cell(1, y)[0] = 1;  // column 1 filled to row 5
    cell(2, 2)[0] = 1;                                        // column 2: only row 1 is free
    cell(3, 1)[0] = 1;                                        // column 3: no room
    ASSERT_NE(f.DropPiece(1, 2, 0.0f), nullptr);
    ASSERT_NE(f.DropPiece(2, kGarbage, 0.0f), nullptr);
    ASSERT_NE(f.DropPiece(3, 3, 0.0f), nullptr);
    ASSERT_NE(f.DropPiece(4, 4, 0.0f), nullptr);
    ASSERT_NE(f.CreateAndPlace(5, 14, 5, Obj::kRest), nullptr);  // in the field: not exported
    uint16_t out[8] = {999};
    uint32_t count = 1;
    f.ExportHiddenRows(cells.data(), out, &count);
    EXPECT_EQ(cell(1, 4)[0], 2);
    EXPECT_EQ(cell(1, 4)[1], 0x30);
    EXPECT_EQ(cell(2, 1)[0], kGarbage);
    EXPECT_EQ(cell(3, 0)[0], 0) << "row 0 is never written";
    EXPECT_EQ(cell(4, h - 2)[0], 4);
    EXPECT_EQ(cell(5, h - 2)[0], 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(out[0], 999);
    EXPECT_EQ(out[1], 4 * w + 1);
    EXPECT_EQ(out[2], (h - 2) * w + 4);
}

TEST_F(FieldFixture, DeathCellOccupiedKnocksOut) {
    GumoFieldClassic& f = Make();
    RecordingListener listener(&owner.rec);
    f.AddListener(&listener);
    f.Start();
    uint32_t kinds[78] = {};
    // Column 3 filled up to the death row with alternating colours.
    for (int row = 3; row <= 14; ++row) kinds[(row - 2) * 6 + 2] = 1 + (row % 3);
    f.LoadPattern(kinds);
    RunUntilResolved(f, &TestOwner::StepThunk, &owner, 2000);
    for (int i = 0; i < 10 && f.GetState() == kPlaying; ++i) owner.Step();
    EXPECT_EQ(f.GetState(), kLosing);
    EXPECT_EQ(owner.rec.Count("knockedout"), 1);
    f.RemoveListener(&listener);
}

// ----------------------------------------------------------------- garbage drop

class GarbageFixture : public FieldFixture {
protected:
    // Drops `count` pieces onto the field, returns the pieces per column.
    std::vector<int> Drop(GumoFieldClassic& f, uint32_t count) {
        f.DropGarbagePieces(kGarbage, count);
        std::vector<int> n;
        for (int x = 1; x <= 6; ++x) n.push_back(static_cast<int>(f.GetColumnObjectCount(x)));
        return n;
    }
};

TEST_F(GarbageFixture, SmallDropsFollowTheColumnOrderAndKeepTheCursor) {
    owner.rule.flags &= ~kRuleShuffleGarbage;
    GumoFieldClassic& f = Make();
    EXPECT_EQ(Drop(f, 4), (std::vector<int>{1, 0, 1, 1, 0, 1}));
    // Columns 2, 5, 1, 4 next.
    EXPECT_EQ(Drop(f, 4), (std::vector<int>{2, 1, 1, 2, 1, 1}));
}

TEST_F(GarbageFixture, ThirtyFillsFiveRowsAndAFullColumnLosesTheRest) {
    owner.rule.flags &= ~kRuleShuffleGarbage;
    GumoFieldClassic& f = Make();
    uint32_t kinds[78] = {};
    for (int row = 3; row <= 14; ++row) kinds[(row - 2) * 6 + 0] = 1 + (row % 3);
    f.LoadPattern(kinds);
    f.Start();
    f.RebuildColumns();
    EXPECT_EQ(f.GetColumnHeight(1), 12u);
    const std::vector<int> n = Drop(f, 30);
    EXPECT_EQ(n, (std::vector<int>{14, 5, 5, 5, 5, 5}));
}

TEST_F(GarbageFixture, ThirtyOneGivesTheFirstColumnSixAndEffectKindEleven) {
    owner.rule.flags &= ~kRuleShuffleGarbage;
    GumoFieldClassic& f = Make();
    EXPECT_EQ(Drop(f, 31), (std::vector<int>{6, 5, 5, 5, 5, 5}));
    for (Obj::GumoObjBase* p = f.GetColumnObjects(1); p; p = p->GetListNext()) EXPECT_EQ(p->GetEffectKind(), 11u);
}

TEST_F(GarbageFixture, ClassicGarbageAcceleratesPerColumn) {
    owner.rule.flags &= ~kRuleShuffleGarbage;
    GumoFieldClassic& f = Make();
    Drop(f, 6);
    const float t[6] = {72, 76, 64, 84, 68, 80};
    for (int x = 1; x <= 6; ++x) {
        Obj::GumoObjBase* p = f.GetColumnObjects(x);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetFallAcceleration(), t[x - 1] / 8192.0f);
        EXPECT_FLOAT_EQ(p->GetFallVelocity(), 0.0f);
    }
}

TEST_F(GarbageFixture, ShuffleDrawsFromThePlayerGeneratorAndKeepsTheCursor) {
    GumoFieldClassic& f = Make();  // classic rule: shuffle on
    Drop(f, 4);
    EXPECT_EQ(owner.draws, 6u);
    EXPECT_EQ(f.GetGarbageCursor(), 4u);
    std::vector<int> order(f.GetGarbageOrder(), f.GetGarbageOrder() + 6);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(GarbageFixture, GarbageHoldUnderMinimumChainRule) {
    owner.rule = FeverRuleBlock();
    GumoFieldClassic& f = Make();
    f.Start();
    owner.due = 10;
    owner.SetGarbageHold(true);
    f.StartTurn(false);
    f.SetPhase(8);
    owner.Step();
    EXPECT_FALSE(f.GarbageDroppedThisTurn());
    EXPECT_EQ(owner.due, 10u);
}

// Online, a drop another peer described: nothing until its event arrives; then each attacker's
// count leaves the gauges and that many pieces fall, with the reaction; an empty event drops
// nothing and still counts as taken.
TEST_F(GarbageFixture, AnOnlineDropTakesTheEventsCountsFromTheGaugesAndDropsThem) {
    struct Case {
        const char* what;
        bool arrived;
        uint8_t counts[4];
        bool taken;
        uint32_t pieces;
    };
    const Case cases[] = {
        {"no event yet", false, {3, 0, 0, 0}, false, 0},
        {"from two attackers", true, {0, 4, 0, 3}, true, 7},
        {"an empty event", true, {0, 0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.rule.flags &= ~kRuleShuffleGarbage;
        owner.removed = 0;
        owner.rec.lines.clear();
        GumoFieldClassic& f = Make();
        owner.garbageEvent = c.arrived;
        std::copy(std::begin(c.counts), std::end(c.counts), owner.eventCounts);
        EXPECT_EQ(f.DropGarbageOnline(kGarbage), c.taken);
        uint32_t placed = 0;
        for (int x = 1; x <= 6; ++x) placed += f.GetColumnObjectCount(x);
        EXPECT_EQ(placed, c.pieces);
        EXPECT_EQ(owner.removed, c.arrived ? c.pieces : 0u);
        EXPECT_EQ(owner.rec.Count("reaction 1"), c.pieces != 0 ? 1 : 0);
        EXPECT_EQ(owner.rec.Count("garbagereaction " + std::to_string(c.pieces)), c.pieces != 0 ? 1 : 0);
    }
}

// Clearing all garbage marks every garbage piece, plain and hard, and sets it erasing; colour
// pieces stay; the first gauge drops what it holds.
TEST_F(GarbageFixture, ClearingAllGarbageErasesEveryGarbagePieceAndEmptiesTheGauge) {
    GumoFieldClassic& f = Make();
    Obj::GumoObjBase* colour = f.CreateAndPlace(1, 14, 2, Obj::kRest);
    Obj::GumoObjBase* plain = f.CreateAndPlace(2, 14, kGarbage, Obj::kRest);
    Obj::GumoObjBase* hard = f.CreateAndPlace(3, 14, kHardGarbage, Obj::kRest);
    Obj::GumoObjBase* above = f.CreateAndPlace(2, 13, kGarbage, Obj::kRest);
    ASSERT_TRUE(colour && plain && hard && above);
    f.ClearAllGarbage();
    for (Obj::GumoObjBase* p : {plain, hard, above}) {
        EXPECT_TRUE(p->IsMarked());
        EXPECT_TRUE(p->IsErasing());
    }
    EXPECT_FALSE(colour->IsMarked());
    EXPECT_FALSE(colour->IsErasing());
    EXPECT_EQ(owner.rec.Count("gaugecleared"), 1);
}

TEST_F(GarbageFixture, KindWithoutAPieceIsNotPlaced) {
    GumoFieldClassic& f = Make();
    f.DropGarbagePieces(8, 12);
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(f.GetColumnObjectCount(x), 0u);
    EXPECT_EQ(f.CreateAndPlace(2, 5, 17, 0), nullptr);
    EXPECT_EQ(f.DropPiece(2, 30, 0.0f), nullptr);
    EXPECT_EQ(f.GetColumnObjectCount(2), 0u);
}

TEST_F(GarbageFixture, DroppedGarbageLandsAndResolves) {
    GumoFieldClassic& f = Make();
    f.Start();
    owner.due = 8;
    f.StartTurn(false);
    f.SetPhase(8);
    RunUntilResolved(f, &TestOwner::StepThunk, &owner, 5000);
    EXPECT_EQ(f.CountKind(kGarbage), 8u);
    EXPECT_TRUE(f.GarbageDroppedThisTurn());
    EXPECT_EQ(owner.rec.Count("attackstate"), 0);
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back().kind, 4u);
    EXPECT_EQ(owner.events.back().value, 8u);
}

struct DamageCase {
    uint32_t pieces;
    bool placed;
    bool damage;
};

class FieldDamage : public GarbageFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FieldDamage, Thresholds) {
    GumoFieldClassic& f = Make();
    const DamageCase c = GetParam();
    const uint32_t power = f.GetFallPower(kGarbage, c.pieces);
    if (c.placed) {
        // A landing piece reports its impact: power x ratio.
        f.StartFieldShake(static_cast<uint32_t>(static_cast<float>(power) * 0.13f));
    } else {
        f.StartFieldShake(power);
    }
    EXPECT_EQ(owner.rec.Count("damage"), c.damage ? 1 : 0) << c.pieces;
}

INSTANTIATE_TEST_SUITE_P(Registered, FieldDamage,
                         ::testing::Values(DamageCase{29, true, false}, DamageCase{30, true, true},
                                           DamageCase{3, false, false}, DamageCase{4, false, true}));

TEST_F(GarbageFixture, UnregisteredRatioDoesNotDivideByZero) {
    tuning.Remove("OjamaFallPowerRatio");
    tuning.Remove("numOjamaForFieldDamage");
    GumoFieldClassic& f = Make();
    f.LoadTuning();
    EXPECT_EQ(f.GetFallPower(kGarbage, 15), 127u);  // 30 pieces by default
    f.CheckFieldDamage(0);
    f.CheckFieldDamage(40);
    EXPECT_EQ(owner.rec.Count("damage"), 1);
    tuning.entries.push_back({"OjamaFallPowerRatio", true, 0.0f, 0});
    tuning.entries.push_back({"numOjamaForFieldDamage", false, 0, 0});
    f.CheckFieldDamage(40);
    EXPECT_EQ(f.GetFallPower(kGarbage, 30), 255u);
}

TEST_F(GarbageFixture, AllClearIgnoresRowOne) {
    GumoFieldClassic& f = Make();
    EXPECT_TRUE(f.IsAllClear());
    f.CreateObject(2, 1, 1, Obj::kRest);
    EXPECT_TRUE(f.IsAllClear());
    f.CreateObject(2, 2, 1, Obj::kRest);
    EXPECT_FALSE(f.IsAllClear());
}

TEST_F(GarbageFixture, BigGarbageBlocks) {
    owner.rule = FeverRuleBlock();
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.Start();
    // A 2 x 4 area: two blocks; a 3 x 2 area: one block and two single pieces.
    for (int y = 11; y <= 14; ++y) { f.CreateObject(1, y, kGarbage, 0); f.CreateObject(2, y, kGarbage, 0); }
    for (int y = 13; y <= 14; ++y) for (int x = 4; x <= 6; ++x) f.CreateObject(x, y, kGarbage, 0);
    f.MergeBigGarbage();
    EXPECT_EQ(f.CountKind(kBigGarbage), 12u);
    EXPECT_EQ(f.CountKind(kGarbage), 2u);
    EXPECT_EQ(f.GetCell(6, 14)->kind, kGarbage);
    EXPECT_EQ(f.GetCell(1, 11)->piece->GetBigPart(), 1u);
    EXPECT_EQ(f.GetCell(1, 12)->piece->GetBigPart(), 3u);
    EXPECT_EQ(f.GetCell(2, 14)->piece->GetBigPart(), 4u);
}

// A piece standing on the top-left part of a big block squashes that part less than its
// bare top-right neighbour would be: the block's top row keeps the smaller squash on both halves.
TEST_F(GarbageFixture, BigBlockTopRowSquashesAlike) {
    owner.rule = FeverRuleBlock();  // big blocks and the stack squash
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.Start();
    for (int y = 13; y <= 14; ++y) { f.CreateObject(1, y, kGarbage, 0); f.CreateObject(2, y, kGarbage, 0); }
    f.CreateObject(1, 12, 1, Obj::kRest);  // one piece on the top-left part
    f.CreateObject(4, 14, kGarbage, 0);    // a lone garbage piece, nothing on it
    f.MergeBigGarbage();
    ASSERT_EQ(f.GetCell(2, 13)->piece->GetBigPart(), 2u);
    for (int i = 0; i < 30; ++i) f.RebuildColumns();
    // One piece above: 1.06; none above: 1.10.
    EXPECT_NEAR(f.GetCell(1, 13)->piece->GetDrawSquash(), 1.06f, 1e-4f);
    EXPECT_NEAR(f.GetCell(2, 13)->piece->GetDrawSquash(), 1.06f, 1e-4f);
    EXPECT_NEAR(f.GetCell(4, 14)->piece->GetDrawSquash(), 1.10f, 1e-4f);
    // The bottom row has the top row on it: two pieces above the left part, one above the right.
    EXPECT_NEAR(f.GetCell(1, 14)->piece->GetDrawSquash(), 1.02f, 1e-4f);
    EXPECT_NEAR(f.GetCell(2, 14)->piece->GetDrawSquash(), 1.06f, 1e-4f);
}

// ----------------------------------------------------------------- motion

TEST_F(FieldFixture, ColumnWobbleDiesAfter59Steps) {
    GumoFieldClassic& f = Make();
    f.StartColumnShake(1, 160);
    EXPECT_EQ(f.GetColumnWobble(2).amplitude, 80u);
    int steps = 0;
    while (f.GetColumnWobble(1).amplitude != 0 && steps < 200) {
        f.UpdateWobble();
        ++steps;
    }
    EXPECT_EQ(steps, 59);
    f.ShakeField(9);
    EXPECT_EQ(f.GetFieldShake().amplitude, 224u);
}

TEST_F(FieldFixture, BlinkSchedule) {
    GumoFieldClassic& f = Make();
    std::vector<uint32_t> frames;
    int start = -1;
    for (int i = 0; i < 5000 && frames.size() < 150; ++i) {
        f.UpdateBlink();
        if (start < 0 && f.GetBlinkFrame() != 160) start = i;
        if (start >= 0) frames.push_back(f.GetBlinkFrame());
    }
    ASSERT_GE(frames.size(), 137u);
    std::vector<uint32_t> expect;
    for (int i = 0; i < 4; ++i) expect.push_back(161);
    for (int i = 0; i < 8; ++i) expect.push_back(162);
    for (int i = 0; i < 4; ++i) expect.push_back(161);
    for (int i = 0; i < 121; ++i) expect.push_back(160);
    EXPECT_EQ(std::vector<uint32_t>(frames.begin(), frames.begin() + 137), expect);
}

// ----------------------------------------------------------------- pieces

TEST_F(FieldFixture, SpriteTablesAndAnimations) {
    EXPECT_EQ(Obj::GetGumoCellIndex(3), 64);
    EXPECT_EQ(Obj::GetGumoEraseCellIndex(3), 80);
    EXPECT_EQ(Obj::GetGumoCellIndex(11), 94);
    EXPECT_EQ(Obj::GetGumoCellIndex(25), 0);
    EXPECT_EQ(Obj::GetGumoAnimOffset(1, 22), 23);
    EXPECT_EQ(Obj::GetGumoAnimOffset(1, 3), 0);
    EXPECT_EQ(Obj::GetGumoAnimOffset(1, 23), 255);
    EXPECT_EQ(Obj::GetGumoAnimOffset(21, 14), 0);
    EXPECT_EQ(Obj::GetGumoAnimOffset(21, 15), 255);
    EXPECT_EQ(Obj::GetGumoAnimOffset(2, 24), 255);
    EXPECT_EQ(Obj::GetGumoAnimOffset(3, 4), 24);
}

TEST_F(FieldFixture, PieceFallsAtMostHalfACellPerStep) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* p = f.CreateObject(2, 3, 1, Obj::kRest);
    p->SetState(Obj::kFall);
    p->SetFallVelocity(0.49f);
    p->SetFallAcceleration(0.1f);
    float y = p->GetPosition().y;
    for (int i = 0; i < 5; ++i) {
        f.RebuildColumns();
        const float now = p->GetPosition().y;
        EXPECT_LE(now - y, 0.5f + 1e-6f);
        y = now;
    }
    EXPECT_FLOAT_EQ(p->GetFallVelocity(), 0.5f);
}

TEST_F(FieldFixture, SquashedPieceTakesTheStackAboveDownWithIt) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* bottom = f.CreateObject(2, 14, 1, Obj::kRest);
    Obj::GumoObjBase* middle = f.CreateObject(2, 13, 2, Obj::kRest);
    Obj::GumoObjBase* top = f.CreateObject(2, 12, 3, Obj::kRest);
    f.RebuildColumns();
    // Unsquashed: each piece fills its cell; the floor's top (row 15) is at y = 12.
    EXPECT_FLOAT_EQ(bottom->GetPosition().y, 11.0f);
    EXPECT_FLOAT_EQ(middle->GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(top->GetPosition().y, 9.0f);
    // A landing above squashes the bottom piece by 0.3; the next step eases it back by
    // 0.3 * 52 / 256, so it is 0.7609375 high and stands on the floor.
    bottom->Squash(0.3f);
    f.RebuildColumns();
    const float h = 0.7609375f;
    EXPECT_NEAR(bottom->GetScale().y, h, 1e-6f);
    EXPECT_NEAR(bottom->GetPosition().y, 12.0f - h, 1e-5f);
    // The pieces above sink with it, each on the one below, in position and draw position.
    EXPECT_NEAR(middle->GetPosition().y, 11.0f - h, 1e-5f);
    EXPECT_NEAR(top->GetPosition().y, 10.0f - h, 1e-5f);
    EXPECT_NEAR(middle->GetDrawPosition().y, 11.0f - h, 1e-5f);
    EXPECT_NEAR(top->GetDrawPosition().y, 10.0f - h, 1e-5f);
    // Still standing: nothing starts to fall.
    for (Obj::GumoObjBase* p : {bottom, middle, top}) EXPECT_TRUE(f.HasLanded(p));
    EXPECT_FALSE(f.HasUnsupported());
    EXPECT_FALSE(f.StartFalls(true));
}

TEST_F(FieldFixture, PieceLandsWhenItsBottomMeetsTheTopBelow) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* below = f.CreateObject(2, 14, 1, Obj::kRest);
    Obj::GumoObjBase* p = f.CreateObject(2, 13, 2, Obj::kRest);
    f.RebuildColumns();
    // A piece stretched to 1.3 by its landing bounce: its top is 0.3 above its cell and its
    // bottom on the piece below. Lifted 0.15 it is 0.15 off its support and not landed.
    p->SetState(Obj::kLand);
    for (int i = 0; i < 20 && p->GetScale().y < 1.2f; ++i) f.RebuildColumns();
    ASSERT_GT(p->GetScale().y, 1.2f);
    EXPECT_NEAR(p->GetPosition().y, below->GetPosition().y - p->GetScale().y, 1e-5f);
    EXPECT_TRUE(f.HasLanded(p));
    Vec2 pos = p->GetPosition();
    pos.y -= 0.15f;
    p->SetPosition(pos);
    EXPECT_FALSE(f.HasLanded(p));
    pos.y += 0.07f;
    p->SetPosition(pos);
    EXPECT_TRUE(f.HasLanded(p));
}

// A piece of the falling pair of a chosen height (its scale y), standing in a chosen cell.
struct ShapePiece : Obj::PairObj {
    ShapePiece(GumoFieldBase* f, int column, int row, float height) : PairObj(f) {
        SetColumn(column);
        SetRow(row);
        scale_.y = height;
    }
};

// The pair controller's tests measure with the moving piece's own height: the spans that block a
// sideways move overlap by more than a quarter cell, a blocked cell gives the y at which the
// piece rests on it (cell top minus the piece's height). Column 3 holds a resting piece on the
// floor (y 11 to 12); the floor's top is y 12.
struct SpanCase {
    float height;   // of the moving piece
    int dx;         // from column 2
    float y;        // the moving piece's top
    bool blocked;
};
class SpanTable : public FieldFixture, public ::testing::WithParamInterface<SpanCase> {};
TEST_P(SpanTable, SidewaysMoveIsBlockedByOverlapOverAQuarter) {
    const SpanCase c = GetParam();
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.CreateObject(3, 14, 1, Obj::kRest);
    f.RebuildColumns();
    ShapePiece piece(&f, 2, 13, c.height);
    EXPECT_EQ(f.IsSpanBlocked(&piece, c.dx, c.y), c.blocked) << "height " << c.height << " y " << c.y;
}
INSTANTIATE_TEST_SUITE_P(Heights, SpanTable,
                         ::testing::Values(SpanCase{1.0f, 1, 10.7f, true},     // 0.7 into the piece
                                           SpanCase{1.0f, 1, 10.25f, false},   // exactly a quarter
                                           SpanCase{0.5f, 1, 10.6f, false},    // reaches 0.1 into it
                                           SpanCase{0.5f, 1, 10.8f, true},     // reaches 0.3 into it
                                           SpanCase{1.3f, 1, 10.0f, true},     // a tall piece reaches 0.3
                                           SpanCase{1.3f, 1, 9.8f, false},     // and 0.1 from higher up
                                           SpanCase{0.5f, 0, 11.6f, false},    // 0.1 into its own column's floor
                                           SpanCase{0.5f, 0, 11.8f, true},     // 0.3 into it
                                           SpanCase{1.0f, -2, 5.0f, true}));   // the wall column

struct CellCase {
    float height;
    int dx, dy;
    bool blocked;
    float restY;  // the y given back when blocked
};
class CellTable : public FieldFixture, public ::testing::WithParamInterface<CellCase> {};
TEST_P(CellTable, BlockedCellGivesTheRestingYByThePiecesHeight) {
    const CellCase c = GetParam();
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.CreateObject(3, 14, 1, Obj::kRest);
    f.RebuildColumns();
    ShapePiece piece(&f, 2, 13, c.height);
    float y = -100.0f;
    EXPECT_EQ(f.IsCellBlocked(&piece, c.dx, c.dy, &y), c.blocked);
    if (c.blocked && c.dx >= -1) EXPECT_FLOAT_EQ(y, c.restY);
}
INSTANTIATE_TEST_SUITE_P(Heights, CellTable,
                         ::testing::Values(CellCase{1.0f, 1, 1, true, 10.0f},   // on the piece in (3, 14)
                                           CellCase{0.5f, 1, 1, true, 10.5f},
                                           CellCase{1.3f, 1, 1, true, 9.7f},
                                           CellCase{0.7f, 0, 2, true, 11.3f},   // on the floor (row 15)
                                           CellCase{1.0f, 1, 0, false, 0.0f},   // (3, 13) is empty
                                           CellCase{1.0f, -2, 0, true, 0.0f})); // the wall column

// A moving piece that reaches a quarter cell or more into a piece of its column is put onto its
// top (from above) or under its bottom (from below), each by its own height.
struct SnapCase {
    float height;      // of the moving piece
    bool squashed;     // the piece in the column is squashed (0.7609375 high)
    bool above;        // the piece in the column is above the moving piece (row 13, no support)
    float y;
    bool snapped;
    float snappedY;
};
class SnapTable : public FieldFixture, public ::testing::WithParamInterface<SnapCase> {};
TEST_P(SnapTable, SnapsByBothHeights) {
    const SnapCase c = GetParam();
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* other = f.CreateObject(2, c.above ? 13 : 14, 1, Obj::kRest);
    f.RebuildColumns();
    if (c.squashed) {
        other->Squash(0.3f);
        f.RebuildColumns();
        ASSERT_NEAR(other->GetScale().y, 0.7609375f, 1e-6f);
    }
    ShapePiece piece(&f, 2, c.above ? 14 : 13, c.height);
    float y = c.y;
    EXPECT_EQ(f.SnapToNeighbour(&piece, &y), c.snapped) << "y " << c.y;
    EXPECT_NEAR(y, c.snapped ? c.snappedY : c.y, 1e-5f);
}
INSTANTIATE_TEST_SUITE_P(Heights, SnapTable,
                         ::testing::Values(SnapCase{1.0f, false, false, 10.5f, true, 10.0f},
                                           SnapCase{0.5f, false, false, 10.6f, false, 0.0f},  // 0.1 in
                                           SnapCase{0.5f, false, false, 10.7f, false, 0.0f},  // 0.2 in
                                           SnapCase{0.5f, false, false, 10.8f, true, 10.5f},  // 0.3 in
                                           SnapCase{1.3f, false, false, 10.0f, true, 9.7f},
                                           // the squashed piece stands on the floor: 11.2390625 to 12
                                           SnapCase{1.0f, true, false, 10.6f, true, 10.2390625f},
                                           // a piece at y 10 with nothing below: 10 to 10.7609375
                                           SnapCase{1.0f, true, true, 10.6f, false, 0.0f},      // 0.16 in
                                           SnapCase{1.0f, true, true, 10.5f, true, 10.7609375f},
                                           SnapCase{1.0f, false, true, 10.5f, true, 11.0f}));

// A falling piece placed into its cell rests on the piece below by its own height, both where the
// column's list keeps it off the piece below and where the cells do.
TEST_F(FieldFixture, FallingPieceLandsOnThePieceBelowByItsOwnHeight) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    struct Case {
        bool squashed;
        float height;
    };
    for (const Case c : {Case{false, 1.0f}, Case{true, 0.7609375f}}) {
        f.ClearField();
        Obj::GumoObjBase* below = f.CreateObject(2, 14, 1, Obj::kRest);
        Obj::GumoObjBase* p = f.CreateObject(2, 13, 2, Obj::kRest);
        f.RebuildColumns();
        if (c.squashed) {
            p->Squash(0.3f);
            f.RebuildColumns();
        }
        ASSERT_NEAR(p->GetScale().y, c.height, 1e-6f);
        p->SetState(Obj::kFall);
        Vec2 pos = p->GetPosition();
        pos.y = 10.6f;  // reaching into the piece below
        p->SetPosition(pos);
        f.InsertLanding(p, true);
        EXPECT_NEAR(p->GetPosition().y, below->GetPosition().y - c.height, 1e-5f) << "height " << c.height;
        EXPECT_EQ(p->GetRow(), 13);
        EXPECT_EQ(f.GetCell(2, 13)->piece, p);
    }
}

// A piece taken out of its column leaves resting on the piece below it, not inside it.
TEST_F(FieldFixture, DetachedPieceRestsOnThePieceBelow) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* below = f.CreateObject(2, 14, 1, Obj::kRest);
    Obj::GumoObjBase* p = f.CreateObject(2, 13, 2, Obj::kRest);
    f.RebuildColumns();
    Vec2 pos = p->GetPosition();
    pos.y = below->GetPosition().y - 0.5f;  // reaching into the piece below
    p->SetPosition(pos);
    f.DetachFromColumn(p);
    EXPECT_FLOAT_EQ(p->GetPosition().y, below->GetPosition().y - p->GetScale().y);
    EXPECT_EQ(f.GetCell(2, 13)->piece, nullptr);
    EXPECT_EQ(f.GetColumnObjects(2), below);
    EXPECT_EQ(below->GetListNext(), nullptr);
    delete p;
}

TEST_F(FieldFixture, BaseEraseFramesEstimate) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* p = f.CreateObject(2, 14, 1, Obj::kRest);
    EXPECT_EQ(p->GetEraseFrames(), 22u);
}

TEST_F(FieldFixture, BlowAwayDrawsFiveAndFadesOut) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    Obj::GumoObjBase* p = f.CreateObject(2, 14, 1, Obj::kRest);
    const uint32_t before = owner.draws;
    p->SetState(Obj::kBlow);
    EXPECT_EQ(owner.draws - before, 5u);
    int outside = 0;
    bool removed = false;
    for (int i = 0; i < 400 && !removed; ++i) {
        const uint8_t alpha = p->GetAlpha();
        const bool alive = p->Update();
        if (!alive) { removed = true; break; }
        if (p->GetAlpha() != alpha) ++outside;
    }
    EXPECT_TRUE(removed);
    EXPECT_EQ(outside, 8);
}

TEST_F(FieldFixture, HardGarbageTakesTwoHits) {
    GumoFieldClassic& f = Make();
    Obj::GumoObjBase* p = f.CreateObject(2, 14, kHardGarbage, Obj::kRest);
    p->SetState(Obj::kErase);
    for (int i = 0; i < 60; ++i) f.RebuildColumns();
    ASSERT_EQ(f.GetCell(2, 14)->kind, kGarbage);  // one hit: plain garbage in its place
    Obj::GumoObjBase* q = f.CreateObject(3, 14, kHardGarbage, Obj::kRest);
    q->SetState(Obj::kErase);
    q->SetState(Obj::kErase);
    for (int i = 0; i < 60; ++i) f.RebuildColumns();
    EXPECT_EQ(f.GetCell(3, 14)->kind, 0u);  // two hits: broken
    EXPECT_EQ(owner.score.GetGarbageErased(), 6u);  // only the break counts, as six units
}

TEST_F(FieldFixture, HardenedColourTurnsBackIntoItsColour) {
    GumoFieldClassic& f = Make();
    Obj::GumoObjBase* p = f.CreateObject(2, 14, 11, Obj::kRest);
    p->SetState(Obj::kErase);
    for (int i = 0; i < 60; ++i) f.RebuildColumns();
    EXPECT_EQ(f.GetCell(2, 14)->kind, 3u);
}

// Garbage that lands above the field is removed, but its drop still shakes the field and the
// column, tests for field damage and plays the drop effect.
TEST_F(FieldFixture, GarbageRemovedAsItLandsInTheHiddenRowStillShakes) {
    GumoFieldBase& f = Make<GumoFieldBase>();
    f.LoadTuning();
    for (int y = 2; y <= 14; ++y) f.CreateObject(2, y, kGarbage, Obj::kRest);
    f.RebuildColumns();
    ASSERT_EQ(f.GetColumnObjectCount(2), 13u);
    Obj::GumoObjBase* g = f.SpawnGarbage(2, kGarbage, 9, 2000, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->GetFallPower(), 0u);
    for (int i = 0; i < 200 && f.GetColumnObjectCount(2) > 13; ++i) f.RebuildColumns();
    EXPECT_EQ(f.GetColumnObjectCount(2), 13u);  // removed as it landed
    EXPECT_EQ(f.GetCell(2, 1)->kind, 0u);
    EXPECT_GT(f.GetDamageShake().amplitude, 0u);
    EXPECT_GT(f.GetColumnWobble(2).amplitude, 0u);
    EXPECT_EQ(owner.rec.Count("damage"), 1);
    EXPECT_EQ(owner.rec.Count("garbagedrop"), 1);
}

TEST_F(FieldFixture, ClassicGarbageLandingInRowOneIsRemovedColourStays) {
    GumoFieldClassic& f = Make();
    for (int y = 2; y <= 14; ++y) f.CreateObject(2, y, y % 2 ? 1 : 2, Obj::kRest);
    for (int y = 2; y <= 14; ++y) f.CreateObject(3, y, y % 2 ? 1 : 2, Obj::kRest);
    Obj::GumoObjBase* g = f.DropPiece(2, kGarbage, 0.0f);
    Obj::GumoObjBase* c = f.DropPiece(3, 1, 0.0f);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 200; ++i) f.RebuildColumns();
    EXPECT_EQ(f.GetCell(2, 1)->kind, 0u);
    EXPECT_EQ(f.GetCell(3, 1)->kind, 1u);
}

// ----------------------------------------------------------------- scoring

struct ScoreStep {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> erased;  // (kind, count)
    uint32_t chain;
    uint32_t expectScore;
};

class Scoring : public ::testing::TestWithParam<ScoreStep> {};

TEST_P(Scoring, OneStep) {
    TestOwner owner;
    const ScoreStep& s = GetParam();
    owner.score.BeginStep();
    for (auto [k, n] : s.erased) owner.score.AddErased(k, n);
    owner.score.EndErase();
    owner.score.ComputeScore(s.chain);
    EXPECT_EQ(owner.score.GetLastStepScore(), s.expectScore);
}

INSTANTIATE_TEST_SUITE_P(
    Classic, Scoring,
    ::testing::Values(ScoreStep{"first_link_of_four", {{1, 4}}, 1, 40},
                      ScoreStep{"second_link", {{1, 4}}, 2, 320},
                      ScoreStep{"group_of_12", {{1, 12}}, 1, 120 * 10},
                      ScoreStep{"group_of_20_uses_the_12_bonus", {{1, 20}}, 1, 200 * 10},
                      ScoreStep{"two_colours", {{1, 4}, {2, 4}}, 1, 80 * 3},
                      ScoreStep{"five_colours", {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}, 1, 200 * 24},
                      ScoreStep{"garbage_counts_ten", {{1, 4}, {6, 1}, {6, 1}}, 1, 60},
                      ScoreStep{"hard_garbage_counts_sixty", {{1, 4}, {7, 1}}, 1, 100 * 1},
                      ScoreStep{"caps", {{1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}}, 99, 9990u * 999u}),
    [](const ::testing::TestParamInfo<ScoreStep>& i) { return std::string(i.param.name); });

// A step that erased only special pieces has no colour: no colour bonus (the classic group
// bonus of 12 or more, 10, sits just before the colour bonus table and must not be read as one).
TEST(ScoreColourBonus, SpecialOnlyStepHasNone) {
    TestOwner owner;
    owner.score.BeginStep();
    owner.score.AddSpecial(5);
    owner.score.EndErase();
    EXPECT_EQ(owner.score.GetColourCount(), 0u);
    owner.score.ComputeScore(1);
    EXPECT_EQ(owner.score.GetBonus(), 32u);  // the floor: no bonus at all
}

TEST(ScoreGarbage, ClassicFourChainSendsZeroFiveNineEighteen) {
    TestOwner owner;
    std::vector<uint32_t> g;
    for (uint32_t chain = 1; chain <= 4; ++chain) {
        owner.score.BeginStep();
        owner.score.AddErased(1, 4);
        owner.score.EndErase();
        owner.score.ComputeScore(chain);
        g.push_back(owner.score.ComputeGarbage(chain, false));
    }
    EXPECT_EQ(g, (std::vector<uint32_t>{0, 5, 9, 18}));
    EXPECT_EQ(owner.score.GetPending(), 40u);
}

TEST(ScoreGarbage, MinimumChainDiscardsAndBoostTriples) {
    TestOwner owner;
    owner.rule.minChain = 2;
    owner.score.BeginStep();
    owner.score.AddScore(700, true);
    EXPECT_EQ(owner.score.ComputeGarbage(1, false), 0u);
    EXPECT_EQ(owner.score.GetPending(), 0u);
    EXPECT_EQ(owner.score.GetScore(), 700u);
    owner.score.SetBoostLevel(5);
    owner.score.AddScore(745, true);
    EXPECT_EQ(owner.score.ComputeGarbage(2, false), 30u);
    EXPECT_EQ(owner.score.GetPending(), 45u);
}

TEST(ScoreGarbage, ScoreAndDigits) {
    TestOwner owner;
    owner.score.AddScore(120000000u, true);
    EXPECT_EQ(owner.score.GetScore(), 99999999u);
    owner.score.MakeScoreDigits();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(owner.score.GetDigits()[i], 10u);
    owner.score.BeginStep();
    owner.score.AddErased(1, 4);
    owner.score.EndErase();
    owner.score.ComputeScore(2);
    owner.score.MakeStepDigits();
    const uint32_t* d = owner.score.GetDigits();
    EXPECT_EQ(std::vector<uint32_t>(d, d + 8), (std::vector<uint32_t>{0, 0, 5, 1, 11, 0, 0, 9}));
}

// ----------------------------------------------------------------- events and counters

// The presentation's lookups: a tail's two colours are equal, and colours outside 0-7 have none;
// the win and lose font texture (row 3) is the one built later, the burst texture goes to pool 1.
TEST(EffectTables, TailColoursAndTextureRows) {
    EXPECT_EQ(Effect::GetTailEffectColor(-1), nullptr);
    EXPECT_EQ(Effect::GetTailEffectColor(8), nullptr);
    const uint16_t* red = Effect::GetTailEffectColor(1);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red[0], 0x35BF);
    EXPECT_EQ(red[1], 0x35BF);
    EXPECT_EQ(Effect::GetTailEffectColor(7)[0], 0x63F8);
    const Effect::EffectTextureRow* rows = Effect::GetEffectTextureTable();
    EXPECT_EQ(rows[0].fileIndex, 44u);
    EXPECT_EQ(rows[1].pool, 1u);
    EXPECT_EQ(rows[3].fileIndex, 63u);
    EXPECT_EQ(rows[3].buildNow, 0);
    for (int i = 0; i < Effect::kEffectTextureCount; ++i) EXPECT_EQ(rows[i].buildNow, i == 3 ? 0 : 1) << i;
}

TEST(ChainCutIn, Selection) {
    auto c = CutIn::SelectChainCutIn(3, 3);
    EXPECT_TRUE(c.cutIn);
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.voice, 22u);
    EXPECT_EQ(c.repeats, 1u);
    c = CutIn::SelectChainCutIn(10, 10);
    EXPECT_EQ(c.kind, 4);
    EXPECT_EQ(c.voice, 26u);
    EXPECT_EQ(c.repeats, 2u);
    const uint32_t chains[4] = {1, 20, 22, 25};
    const uint32_t voices[4] = {0, 19, 20, 21};
    for (int i = 0; i < 4; ++i) {
        c = CutIn::SelectChainCutIn(chains[i], 2);
        EXPECT_FALSE(c.cutIn);
        EXPECT_EQ(c.voice, voices[i]);
    }
}

struct Digits : DigitCounter {
    std::vector<int> digit = std::vector<int>(3, -1);
    std::vector<int> shown = std::vector<int>(3, -1);
    void SetDigit(uint32_t i, uint32_t d) override { digit[i] = static_cast<int>(d); }
    void SetDigitVisible(uint32_t i, bool v) override { shown[i] = v; }
};

TEST(DigitCounterTest, LeadingZerosAndCap) {
    Digits d;
    d.digitCount = 3;
    d.SetDigitCounterValue(7);
    EXPECT_EQ(d.shown, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(d.digit[2], 7);
    d.SetDigitCounterValue(0);
    EXPECT_EQ(d.shown, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(d.digit[2], 0);
    d.SetDigitCounterValue(1234);
    EXPECT_EQ(d.digit, (std::vector<int>{9, 3, 4}));
    d.SetDigitCounterValue(7);
    d.SetDigitCounterVisible(false);
    EXPECT_EQ(d.shown, (std::vector<int>{0, 0, 0}));
}

// ----------------------------------------------------------------- tuning from the registry

// The field reads the registry again only when it changed: every change made through the
// registry, and a change of source, must still reach the next step.
TEST(FieldTuningFromRegistry, EveryChangeReachesTheNextStep) {
    using gumo::ParamEdit::ParameterEditor;
    SetTuningSource(nullptr);
    ParameterEditor* registry = ParameterEditor::GetOrCreate();
    registry->RegisterDefaults();
    TestOwner owner;
    GumoFieldClassic field(&owner);
    owner.field = &field;
    field.Start();
    owner.Step();
    EXPECT_EQ(field.GetSeWait(), 22u);
    EXPECT_FLOAT_EQ(field.GetFallPowerRatio(), 0.13f);
    EXPECT_FLOAT_EQ(field.GetObjectTuning().eraseSpeedRatio, 1.03f);

    ASSERT_TRUE(registry->SetInt("SeWaitFrame", 5));
    ASSERT_TRUE(registry->SetFloat("GumoEraseSpeedRatio", 2.0f));
    owner.Step();
    EXPECT_EQ(field.GetSeWait(), 5u);
    EXPECT_FLOAT_EQ(field.GetObjectTuning().eraseSpeedRatio, 2.0f);

    // Refilled with other values: read at the next step (a name that is gone keeps its value).
    registry->Clear();
    registry->RegisterInt("SeWaitFrame", 9, 120, 0, 1);
    owner.Step();
    EXPECT_EQ(field.GetSeWait(), 9u);
    EXPECT_FALSE(field.GetObjectTuning().hasErase);

    // Another source in its place, then the registry again.
    TestTuning fake;
    fake.SetInt("SeWaitFrame", 3);
    SetTuningSource(&fake);
    owner.Step();
    EXPECT_EQ(field.GetSeWait(), 3u);
    SetTuningSource(nullptr);
    owner.Step();
    EXPECT_EQ(field.GetSeWait(), 9u);

    ParameterEditor::DestroyInstance();
}

// Every piece takes the field's ratios at the next step after each change, keeps its own when the
// name is gone, and a piece made later takes what the field holds.
TEST(FieldTuningFromRegistry, PiecesTakeEachChangeAtTheNextStep) {
    using gumo::ParamEdit::ParameterEditor;
    SetTuningSource(nullptr);
    ParameterEditor* registry = ParameterEditor::GetOrCreate();
    registry->RegisterDefaults();
    TestOwner owner;
    GumoFieldClassic field(&owner);
    owner.field = &field;
    field.Start();
    uint32_t kinds[78] = {};
    kinds[77] = kColour1;
    kinds[76] = kGarbage;
    field.LoadPattern(kinds);
    Obj::GumoObjBase* colour = field.GetCell(6, 14)->piece;
    Obj::GumoObjBase* garbage = field.GetCell(5, 14)->piece;
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(garbage, nullptr);
    const auto ratios = [&](const Obj::GumoObjBase* p) {
        const float s = field.GetAnimSpeed();
        return std::pair<float, float>{p->GetEraseSpeed() / s, p->GetGroundAnimSpeed() / s};
    };
    owner.Step();
    EXPECT_FLOAT_EQ(ratios(colour).first, 1.03f);
    for (float v : {2.0f, 3.0f}) {
        ASSERT_TRUE(registry->SetFloat("GumoEraseSpeedRatio", v));
        ASSERT_TRUE(registry->SetFloat("GroundAnimSpeedRatio", v / 2.0f));
        owner.Step();
        for (const Obj::GumoObjBase* p : {colour, garbage}) {
            EXPECT_FLOAT_EQ(ratios(p).first, v);
            EXPECT_FLOAT_EQ(ratios(p).second, v / 2.0f);
        }
    }
    registry->Clear();
    registry->RegisterFloat("GroundAnimSpeedRatio", 0.75f, 8.0f, 0.0f, 0.01f);
    owner.Step();
    EXPECT_FLOAT_EQ(ratios(colour).first, 3.0f);  // the name is gone: the piece keeps its value
    EXPECT_FLOAT_EQ(ratios(colour).second, 0.75f);
    Obj::GumoObjBase* later = field.CreateObject(1, 14, kColour1 + 1, Obj::kRest);
    ASSERT_NE(later, nullptr);
    owner.Step();
    EXPECT_FLOAT_EQ(ratios(later).first, 1.03f);
    EXPECT_FLOAT_EQ(ratios(later).second, 0.75f);
    ParameterEditor::DestroyInstance();
}

}  // namespace
}  // namespace fieldtest
