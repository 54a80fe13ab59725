// The attack hand-off of a chain link: offsetting, the attack path, travel times and tunables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/rules/field/test_owner.h"

namespace fieldtest {
namespace {

// Runs a single chain-effect task against a real field and reads the results from the owner's
// recorded lines, without resolving a whole chain.
class AttackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetTuningSource(&tuning);
        field = std::make_unique<GumoFieldClassic>(&owner);
        owner.field = field.get();
        field->Start();
    }
    void TearDown() override { SetTuningSource(nullptr); }

    // Runs a chain-effect task of one link until it finishes.
    void RunTask(const LinkRecord& r) {
        // The waits are read from the field here, so a test must set its speed before calling
        // this.
        ChainEffectTask task(field.get(), Vec2{}, r, field->GetSeWait(), field->GetEffectWait(), field->GetFireWait(),
                             false);
        // The bound turns a task that never finishes into a failure; at speed one the default
        // schedule needs about 54 steps.
        for (int i = 0; i < 200; ++i) {
            if (!task.Execute()) return;
            // The frame advances only after a step that did not end the task, so the first step
            // runs at frame 0.
            ++owner.frame;
        }
        ADD_FAILURE() << "the task did not end";
    }

    // Members are destroyed in reverse order: the field goes before the owner and the tuning it
    // was built on.
    TestTuning tuning;
    TestOwner owner;
    std::unique_ptr<GumoFieldClassic> field;
};

TEST_F(AttackFixture, AttackLeavesWithTravel24AtSpeedOne) {
    RunTask(LinkRecord{3, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("attack 3 chain 2 frame 24 travel 24"), 1);
    EXPECT_EQ(owner.rec.Count("reaction 3"), 1);
}

// Both the waits and the travel time divide by the speed: 24 / 2 = 12 and 24 / 8 = 3, but the
// travel is then raised to 4.
TEST_F(AttackFixture, TravelShrinksWithSpeedButNotBelowFour) {
    field->SetBaseSpeed(2.0f);
    RunTask(LinkRecord{3, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("attack 3 chain 2 frame 12 travel 12"), 1);
    owner.rec.lines.clear();
    // Back to 0, so that the recorded frame again counts from the start of the task.
    owner.frame = 0;
    field->SetBaseSpeed(8.0f);
    RunTask(LinkRecord{3, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("attack 3 chain 2 frame 3 travel 4"), 1);
}

TEST_F(AttackFixture, StoppedSpeedCountsWaitsAtSpeedOne) {
    // A speed of 0 would make the waits endless and the travel time undefined.
    field->SetBaseSpeed(0.0f);
    RunTask(LinkRecord{3, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("attack 3 chain 2 frame 24 travel 24"), 1);
}

// The 6 pending pieces exceed the attack of 3, so all of it goes into the offset and nothing is
// left to launch.
TEST_F(AttackFixture, PendingGarbageTurnsTheAttackIntoAnOffset) {
    owner.pending = 6;
    RunTask(LinkRecord{3, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("offset 3"), 1);
    EXPECT_EQ(owner.rec.Count("offsetcutin 6"), 1);
    EXPECT_EQ(owner.rec.Count("attack "), 0);
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].kind, 2u);
}

// The first run has a field chain count of 0, below the minimum of 3. In the second the attack of
// 0 is raised to 1, which shows as an offset because garbage is still pending.
TEST_F(AttackFixture, ZeroAttackBelowTheMinimumChainLaunchesNothing) {
    owner.pending = 6;
    owner.rule.minChain = 3;
    owner.rule.flags |= kRuleMinChainAttack;
    RunTask(LinkRecord{0, 2, 0, 0});
    EXPECT_EQ(owner.rec.Count("offset"), 0);
    owner.frame = 0;
    field->SetChainCount(3);  // the field's chain count decides
    RunTask(LinkRecord{0, 3, 0, 0});
    EXPECT_EQ(owner.rec.Count("offset 1"), 1);  // reached the minimum: an attack of 1
}

// Link 3 of a predicted 3 is the last and gets the cut-in; link 2 of 3 gets the plain voice.
TEST_F(AttackFixture, PredictedChainPlaysTheCutInAtItsLastLink) {
    RunTask(LinkRecord{3, 3, 3, 0});
    EXPECT_EQ(owner.rec.Count("cutin 2 5 30"), 1);
    EXPECT_EQ(owner.rec.Count("delayedvoice 22 1 8"), 1);
    RunTask(LinkRecord{3, 2, 3, 0});
    EXPECT_EQ(owner.rec.Count("voice 1"), 1);
}

TEST_F(AttackFixture, ChangedTunableTakesEffectAtTheNextStep) {
    tuning.SetInt("FireWaitFrame", 5);
    // The field keeps its own copy of the value, so the old 30 stands until a step reads the
    // source again.
    EXPECT_EQ(field->GetFireWait(), 30u);
    owner.Step();
    EXPECT_EQ(field->GetFireWait(), 5u);
}

}  // namespace
}  // namespace fieldtest
