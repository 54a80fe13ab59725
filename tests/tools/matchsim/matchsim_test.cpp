#include "tools/matchsim/matchsim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Gumo::MatchSim {
namespace {

std::string Text(const Result& r) {
  std::string s;
  for (const auto& l : r.lines) s += l + "\n";
  return s + r.HashLine() + "\n";
}

TEST(MatchSim, TwoAndFourPlayerMatchesReachADecisionTheSameWayTwice) {
  for (int players : {2, 4}) {
    Options o;
    o.players = players;
    o.seed = 7;
    const Result a = MatchSim::Run(o);
    const Result b = MatchSim::Run(o);
    EXPECT_EQ(Text(a), Text(b));
    ASSERT_FALSE(a.lines.empty());
    // The last round of a decided match has a winner.
    EXPECT_EQ(a.lines.back().find("winner -1"), std::string::npos) << Text(a);
  }
}

TEST(MatchSim, PinnedTwoPlayerMatch) {
  // Scripts: player 0 stacks in the middle with soft drop; player 1 does nothing at all.
  Options o;
  o.players = 2;
  o.seed = 1;
  o.scripts = {std::vector<uint8_t>(20000, 0x08), std::vector<uint8_t>(1, 0)};
  const Result r = MatchSim::Run(o);
  // Each locked pair finishes its flash (15 steps at most) before the next turn, not a 23-step bounce.
  EXPECT_EQ(Text(r), "round 1 winner 1 steps 337\nround 2 winner 1 steps 337\nhash 61068faea4cbba93\n");
}

// A replay that holds its whole match is not reported as cut, written or played back, and plays
// back to the same hash. (A cut one, and the tool's status for it, is the ctest
// MatchSim.CutReplayExitsWithThree.)
TEST(MatchSim, WholeReplayIsNotReportedAsCut) {
  std::vector<uint8_t> replay;
  Options o;
  o.replayOut = &replay;
  const Result written = MatchSim::Run(o);
  Options in;
  in.replayIn = &replay;
  const Result played = MatchSim::Run(in);
  EXPECT_EQ(written.replayCut, "");
  EXPECT_EQ(played.replayCut, "");
  EXPECT_EQ(Text(played), Text(written));
}

// Every seat plays seat 0's character unless told otherwise, so that swapping seats is fair; the
// characters given do change the CPUs' play.
TEST(MatchSim, SeatsPlaySeatZerosCharacterUnlessGiven) {
  const auto hash = [](std::vector<int> characters) {
    Options o;
    o.cpuLevels = {5, 5};
    o.characters = std::move(characters);
    o.seed = 3;
    o.maxRounds = 1;
    o.maxRoundSteps = 1200;
    return MatchSim::Run(o).hash;
  };
  EXPECT_EQ(hash({}), hash({0, 0}));
  EXPECT_EQ(hash({7}), hash({7, 7}));
  EXPECT_NE(hash({0, 13}), hash({0, 0}));
}

TEST(MatchSim, DifferentSeedsGiveDifferentHashes) {
  Options a, b;
  a.seed = 1;
  b.seed = 2;
  EXPECT_NE(MatchSim::Run(a).hash, MatchSim::Run(b).hash);
}

}  // namespace
}  // namespace Gumo::MatchSim
