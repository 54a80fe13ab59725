// Fever display on a two-player fever match in play (fields standing still): the gauge's colour
// states outside and inside fever, its sparks, the timer's seconds and its moves, and the
// fever-time number's cells.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/round_effects.h"
#include "src/system/core/random.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class FeverDisplay : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    gumo::SysRandSetState(2718);
    StartVersus(0, 2, 2, 3);
    for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
    ASSERT_EQ(root->GetState(), 14u);
    mode = GetFeverMode2P();
    ASSERT_NE(mode, nullptr);
    for (u32 n = 0; n < 2; ++n) {
      players[n] = dynamic_cast<Player::FeverPlayer*>(root->GetFieldPanel(n)->GetPlayer());
      ASSERT_NE(players[n], nullptr);
      players[n]->PauseField();
    }
  }

  const FeverSegment& Segment(u32 player, int i) { return mode->GetGauge(static_cast<int>(player))->GetDraw()->segments[i]; }

  int CountSparks(u32 player) {
    int n = 0;
    for (gumo::TaskBase* c = root->GetFieldPanel(player)->FirstChild(); c != nullptr; c = c->NextSibling())
      n += dynamic_cast<FeverGaugeChargeEffTask*>(c) != nullptr ? 1 : 0;
    return n;
  }

  FeverMode2P* mode = nullptr;
  Player::FeverPlayer* players[2] = {};
};

TEST_F(FeverDisplay, LitSegmentsPulseThroughStatesThreeToFive) {
  Fever::FeverGauge* gauge = players[0]->GetFeverGauge();
  ASSERT_NE(gauge, nullptr);
  while (gauge->GetShownCount() < 7) gauge->AddShownCount();
  RunFrame(false);
  // Over one 180-frame cycle each segment spends 6 frames in state 4 and 6 in state 5.
  int fours[7] = {}, fives[7] = {};
  for (int f = 0; f < 180; ++f) {
    RunFrame(false);
    for (int i = 0; i < 7; ++i) {
      const int s = Segment(0, i).state;
      ASSERT_GE(s, 3);
      ASSERT_LE(s, 5);
      fours[i] += s == 4;
      fives[i] += s == 5;
    }
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(fours[i], 6) << i;
    EXPECT_EQ(fives[i], 6) << i;
  }
  // The other player's empty gauge pulses through 0-2.
  for (int i = 0; i < 7; ++i) EXPECT_LE(Segment(1, i).state, 2);
}

TEST_F(FeverDisplay, InFeverSegmentsCycleSevenFramesApartAndSpark) {
  players[0]->SetInFever(true);
  RunFrame(false);
  for (int f = 0; f < 98; ++f) {
    RunFrame(false);
    for (int i = 1; i < 7; ++i) {
      const int below = Segment(0, i - 1).state - 6, here = Segment(0, i).state - 6;
      ASSERT_GE(here, 0);
      ASSERT_LE(here, 6);
      ASSERT_EQ(here, (below + 6) % 7) << "segment " << i << " one step (7 frames) behind the one below";
    }
  }
  // Each of the seven throws one spark every 49 frames.
  for (int f = 0; f < 60; ++f) RunFrame(false);
  const int before = CountSparks(0);
  int made = 0;
  for (int f = 0; f < 49; ++f) {
    const int n = CountSparks(0);
    RunFrame(false);
    made += std::max(0, CountSparks(0) - n);
  }
  EXPECT_EQ(made, 7);
  (void)before;
}

TEST_F(FeverDisplay, TimerShowsWholeSecondsAndFliesBothWays) {
  EXPECT_EQ(FeverTimerSeconds(0), 0u);
  EXPECT_EQ(FeverTimerSeconds(60), 0u);
  EXPECT_EQ(FeverTimerSeconds(61), 1u);
  EXPECT_EQ(FeverTimerSeconds(120), 1u);
  EXPECT_EQ(FeverTimerSeconds(121), 2u);
  cFeverTimerDraw* timer = mode->GetTimer(0)->GetDraw();
  const Vec2 home = timer->home;
  mode->SetFeverTimeDisplay(0, 30);
  for (int f = 0; f < 30; ++f) RunFrame(false);
  EXPECT_EQ(timer->mode, 1);
  EXPECT_EQ(timer->moving, 0);
  EXPECT_EQ(timer->Layer(), 78);
  EXPECT_EQ(timer->current.x, timer->target.x);
  mode->SetFeverTimeDisplay(0, 30);  // a second call while on the field sends it home
  for (int f = 0; f < 30; ++f) RunFrame(false);
  EXPECT_EQ(timer->mode, 0);
  EXPECT_EQ(timer->current.x, home.x);
  EXPECT_EQ(timer->current.y, home.y);
  EXPECT_EQ(timer->Layer(), 88);
}

TEST_F(FeverDisplay, FeverTimeNumberCells) {
  // 120 frames: plus, 2, the whole-second suffix; 90: plus, 1, the other suffix; 600: plus, 1, 0.
  struct Case {
    uint32_t frames;
    std::vector<int> digits;
    bool whole;
  };
  for (const Case& c : {Case{120, {2}, true}, Case{90, {1}, false}, Case{600, {1, 0}, true}}) {
    SCOPED_TRACE(c.frames);
    PlacedCell cells[4];
    const int n = LayoutFeverTimeAdd(c.frames, cells);
    ASSERT_EQ(n, static_cast<int>(c.digits.size()) + 2);
    EXPECT_EQ(cells[0].cell.u, 164.0f);
    EXPECT_EQ(cells[0].x, -68.0f);
    for (size_t d = 0; d < c.digits.size(); ++d) {
      const int digit = c.digits[d];
      EXPECT_EQ(cells[1 + d].cell.u, 4.0f + 40.0f * static_cast<float>(digit % 6));
      EXPECT_EQ(cells[1 + d].cell.v, 4.0f + 72.0f * static_cast<float>(digit / 6));
    }
    EXPECT_EQ(cells[n - 1].cell.u, c.whole ? 4.0f : 52.0f);
    EXPECT_EQ(cells[n - 1].cell.v, 148.0f);
    EXPECT_EQ(cells[n - 1].x, cells[n - 2].x + 24);
  }
}

TEST_F(FeverDisplay, GaugeSegmentsMirrorOnTheRight) {
  EXPECT_EQ(mode->GetFeverGaugePos(0, 0).x, 757.0f);
  EXPECT_EQ(mode->GetFeverGaugePos(1, 0).x, 1920.0f - 757.0f);
  EXPECT_EQ(mode->GetFeverGaugePos(1, 6).y, 501.0f);
  // A segment number past the table reads as the top one (a full gauge's sparks aim there).
  EXPECT_EQ(mode->GetFeverGaugePos(0, 7).y, 501.0f);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
