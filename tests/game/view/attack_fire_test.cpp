// Attack fire: the path of a launch (worked out from its closed form), and on two CPUs playing,
// every burst of an arriving attack finds the fire that carried it landing on that very frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/game/main/base.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/attack_fire.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/system/core/random.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using AttackFire = MatchViewFixture;

void Collect(gumo::TaskBase* t, std::vector<gumo::TaskBase*>* out) {
  for (gumo::TaskBase* c = t->FirstChild(); c != nullptr; c = c->NextSibling()) {
    out->push_back(c);
    Collect(c, out);
  }
}

FireEffectGumoTask* LaunchOne(cGumo2P* root, uint8_t from, uint8_t to, Vec2 cell, uint32_t frames, uint32_t colour) {
  std::vector<gumo::TaskBase*> before, after;
  Collect(root->GetFieldPanel(from), &before);
  GetMatchEffect()->PlayEraseFire(from, to, cell, frames, 2, colour);
  Collect(root->GetFieldPanel(from), &after);
  for (gumo::TaskBase* t : after) {
    if (std::find(before.begin(), before.end(), t) == before.end()) return dynamic_cast<FireEffectGumoTask*>(t);
  }
  return nullptr;
}

TEST_F(AttackFire, PathLeavesAtTheColoursAngleAndEndsOnTheTarget) {
  gumo::SysRandSetState(5);
  StartVersus(1, 2, 2, 3);
  for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
  ASSERT_EQ(root->GetState(), 14u);
  for (u32 n = 0; n < 2; ++n) root->GetFieldPanel(n)->GetPlayer()->PauseField();
  // From the right-hand player to the left-hand one (a player that steps before the attacker: the
  // flight keeps all its frames).
  GumoField2P* from = root->GetFieldPanel(1);
  GumoField2P* to = root->GetFieldPanel(0);
  const float k = 10.0f / std::sqrt(2.0f);
  struct Case {
    uint32_t colour;
    Vec2 cell;
    Vec2 velocity;  // pixels a frame, y down
  };
  // The target's top centre lies above an erased group low in the field: the ball first dips
  // (no flip of y); from the hidden row above the field it lies lower: the ball first rises.
  const Case cases[] = {
      {1, {2, 8}, {k, k}},     // 8192: 45 degrees
      {5, {2, 8}, {-k, k}},    // 24576: 135 degrees
      {1, {2, -3}, {k, -k}},   // the target is lower: y turned upwards
      {3, {4, -3}, {0, -10}},  // 16384: straight up (cosine 0 up to the table's rounding)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    FireEffectGumoTask* fire = LaunchOne(root, 1, 0, c.cell, 30, c.colour);
    ASSERT_NE(fire, nullptr);
    const Vec2 start = from->CellToScreen(c.cell), end = to->GetTopCentre();
    if (c.colour == 3) {
      EXPECT_NEAR(fire->GetVelocity().x, 0.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(fire->GetVelocity().y), 10.0f, 1e-3f);
    } else {
      EXPECT_NEAR(fire->GetVelocity().x, c.velocity.x, 1e-3f);
      EXPECT_NEAR(fire->GetVelocity().y, c.velocity.y, 1e-3f);
    }
    const Vec2 at = fire->PathAt(30);
    EXPECT_NEAR(at.x, end.x, 1e-2f);
    EXPECT_NEAR(at.y, end.y, 1e-2f);
    const Vec2 zero = fire->PathAt(0);
    EXPECT_EQ(zero.x, start.x);
    EXPECT_EQ(zero.y, start.y);
    EXPECT_NEAR(fire->DepthAt(30), 0.0f, 1e-4f) << "the depth arc comes back down";
  }
}

// Each tail point reaches the target on top of the point ahead of it: with no segment to take a
// direction from, its edges keep the direction of its own approach from the frame before.
TEST_F(AttackFire, ATailPointOnTopOfThePointAheadKeepsItsOwnAngle) {
  gumo::SysRandSetState(5);
  StartVersus(1, 2, 2, 3);
  ASSERT_TRUE(RunUntilState(14, 1500));
  for (u32 n = 0; n < 2; ++n) root->GetFieldPanel(n)->GetPlayer()->PauseField();
  FireEffectGumoTask* fire = LaunchOne(root, 1, 0, {2, 8}, 30, 1);
  ASSERT_NE(fire, nullptr);
  const gumo::TaskHandle alive(fire);
  int kept = 0;
  for (int f = 0; f < 60 && alive; ++f) {
    uint16_t before[TailEffectTask::kMaxPoints];
    for (int k = 0; k < TailEffectTask::kMaxPoints; ++k) before[k] = fire->GetPoint(k).angle;
    RunFrame(true);
    if (!alive) break;
    for (int k = 1; k < fire->GetPointCount() && k <= fire->GetActiveCount(); ++k) {
      const TailEffectTask::TailPoint& p = fire->GetPoint(k);
      const TailEffectTask::TailPoint& q = fire->GetPoint(k - 1);
      if (p.active == 0 || p.x != q.x || p.y != q.y) continue;
      EXPECT_EQ(p.angle, before[k]) << "point " << k << " on frame " << f;
      EXPECT_NE(p.angle, 0) << "point " << k << " had flown along a bent path";
      ++kept;
    }
  }
  EXPECT_GT(kept, 0) << "a tail point arrived on top of the one ahead";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(AttackFire, EveryHitMeetsItsFireOnTheSameFrame) {
  gumo::SysRandSetState(1234);
  StartVersus(1, 2, 2, 9);
  int hits = 0, landed = 0;
  for (int f = 0; f < 20000 && root->GetState() != Main::Base::kStopped && hits < 6; ++f) {
    RunFrame(false);
    std::vector<gumo::TaskBase*> now;
    Collect(root, &now);
    for (gumo::TaskBase* t : now) {
      auto* hit = dynamic_cast<FireHitEffectGumoTask1*>(t);
      if (hit == nullptr || hit->GetElapsed() != 1.0f) continue;  // made on an earlier frame
      ++hits;
      // A fire aimed at this panel whose head reached the end on this frame.
      auto* panel = dynamic_cast<GumoField2P*>(hit->Parent());
      ASSERT_NE(panel, nullptr);
      bool found = false;
      for (gumo::TaskBase* u : now) {
        auto* fire = dynamic_cast<FireEffectGumoTask*>(u);
        if (fire == nullptr || fire->IsKilled()) continue;
        const TailEffectTask::TailPoint& head = fire->GetPoint(0);
        const Vec2 end = panel->GetTopCentre();
        if (head.x == end.x && head.y == end.y && head.time == static_cast<float>(fire->GetFrames())) found = true;
      }
      landed += found ? 1 : 0;
      std::string fires;
      for (gumo::TaskBase* u : now) {
        auto* fire = dynamic_cast<FireEffectGumoTask*>(u);
        if (fire == nullptr) continue;
        const TailEffectTask::TailPoint& head = fire->GetPoint(0);
        fires += " [to " + std::to_string(head.x) + "," + std::to_string(head.y) + " t " + std::to_string(head.time) +
                 "/" + std::to_string(fire->GetFrames()) + " killed " + std::to_string(fire->IsKilled()) + "]";
      }
      EXPECT_TRUE(found) << "hit on frame " << f << " with no fire landing; panel top " << panel->GetTopCentre().x
                         << "," << panel->GetTopCentre().y << fires;
    }
  }
  EXPECT_GE(hits, 6) << "the CPUs attack in that time";
  EXPECT_EQ(landed, hits);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
