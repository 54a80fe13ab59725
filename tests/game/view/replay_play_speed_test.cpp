// The play-speed overlay's fading: the frames at which its pictogram shows and at what alpha, and
// the control banner around the round start.
#include "src/game/view/replay_play_speed.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/system/core/task.h"

namespace Gumo::P2P {
namespace {

struct Owner : gumo::TaskBase {
  Owner() : gumo::TaskBase(3, nullptr) {}
};

TEST(ReplayPlaySpeed, BannerBeforeTheRoundAndPictogramAfterAChange) {
  Owner owner;
  ReplayPlaySpeed s(&owner, nullptr);
  EXPECT_EQ(s.Step(false, 2, true), 0);
  EXPECT_EQ(s.GetHintAlpha(), 0) << "hidden while seeking";
  EXPECT_EQ(s.Step(false, 2, false), 0);
  EXPECT_EQ(s.GetHintAlpha(), 31);
  // Normal speed: no pictogram at all; the banner fades out over 31 frames.
  for (int f = 1; f <= 40; ++f) {
    EXPECT_EQ(s.Step(true, 2, false), 0) << f;
    EXPECT_EQ(s.GetHintAlpha(), std::max(0, 31 - f)) << f;
  }
  // Double speed (index 4): in over 31 frames, full for 61 (the arrival frame and 60 held),
  // then out over 30 more.
  std::vector<int> alphas;
  for (int f = 0; f < 130; ++f) alphas.push_back(s.Step(true, 4, false));
  for (int f = 0; f < 31; ++f) EXPECT_EQ(alphas[f], f + 1) << f;
  for (int f = 31; f < 91; ++f) EXPECT_EQ(alphas[f], 31) << f;
  for (int f = 91; f < 121; ++f) EXPECT_EQ(alphas[f], 121 - f) << f;
  for (int f = 121; f < 130; ++f) EXPECT_EQ(alphas[f], 0) << f;
  EXPECT_EQ(s.GetShownIndex(), 4);
}

TEST(ReplayPlaySpeed, PausingDuringTheHoldShowsAtOnceAndRestartsTheHold) {
  Owner owner;
  ReplayPlaySpeed s(&owner, nullptr);
  for (int f = 0; f < 50; ++f) s.Step(true, 0, false);
  ASSERT_EQ(s.GetSpeedAlpha(), 31);
  ASSERT_EQ(s.GetHoldCounter(), 40);
  EXPECT_EQ(s.Step(true, -1, false), 31);
  EXPECT_EQ(s.GetShownIndex(), -1);
  EXPECT_EQ(s.GetHoldCounter(), 59);
  // The next round resets the pictogram.
  s.Step(false, -1, false);
  EXPECT_EQ(s.GetSpeedAlpha(), 0);
  EXPECT_EQ(s.Step(true, -1, false), 0) << "the shown index stays paused";
}

}  // namespace
}  // namespace Gumo::P2P
