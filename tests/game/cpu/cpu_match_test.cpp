// Whole headless matches between CPU players: every level plays a round to a decision, and the
// same options always give the same play.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/matchsim/matchsim.h"

namespace Gumo::MatchSim {
namespace {

struct MatchCase {
  std::vector<int> levels;  // -1: scripted player
  uint32_t seed;
};

Result Play(const MatchCase& c, uint32_t maxSteps = 60000) {
  Options o;
  o.players = static_cast<int>(c.levels.size());
  o.cpuLevels = c.levels;
  o.seed = c.seed;
  o.maxRounds = 1;
  o.maxRoundSteps = maxSteps;
  return Run(o);
}

TEST(CpuMatch, EveryLevelPlaysToADecision) {
  const MatchCase cases[] = {
      {{0, 9}, 1}, {{1, 8}, 2}, {{2, 7}, 3}, {{3, 6}, 4}, {{4, 5}, 5},
      {{9, 6, 3, 0}, 6},  // four players
      {{7, -1}, 7},       // against a scripted player
  };
  for (const auto& c : cases) {
    const Result r = Play(c);
    ASSERT_EQ(r.lines.size(), 1u);
    int winner = -2;
    unsigned steps = 0;
    ASSERT_EQ(std::sscanf(r.lines[0].c_str(), "round 1 winner %d steps %u", &winner, &steps), 2) << r.lines[0];
    EXPECT_GE(winner, 0) << "seed " << c.seed << ": " << r.lines[0];
    EXPECT_LT(steps, 60000u) << r.lines[0];
  }
}

TEST(CpuMatch, SameOptionsSamePlay) {
  // The first 1200 steps of a round are plenty to tell two plays apart.
  for (const MatchCase& c : {MatchCase{{9, 1}, 11}, MatchCase{{5, 2, 7, 4}, 12}}) {
    const Result a = Play(c, 1200), b = Play(c, 1200);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.hash, b.hash);
  }
}

}  // namespace
}  // namespace Gumo::MatchSim
