// A whole best-of-3 match of two computer-run players on the real rules engine, driven by the
// match sequence from set-up to its exit.
#include <gtest/gtest.h>

#include "src/game/cpu/com.h"
#include "src/game/rules/player/game_mode.h"
#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

std::unique_ptr<IGameMode> MakeClassicMode(void*) {
  auto mode = std::make_unique<GameMode::Gumo2Mode>();
  mode->SetCpuFactory(&Think::SetupCpu, nullptr);
  return mode;
}

using CpuMatch = MatchFixture;

TEST_F(CpuMatch, BestOfThreeRunsFromSetUpToExit) {
  SetupVersus(0, 2);
  GetGumo2ModeSetting()->winsToTakeSet = 2;
  GetGumo2ModeSetting()->setsToWin = 1;
  for (u32 n = 0; n < 2; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    r->strength = static_cast<u16>((n == 0 ? 4 : 7) << 2);  // CPU levels 4 and 7
  }
  presentation.menu.PlanItem(7);  // the end menu: leave
  match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicMode, nullptr);
  ASSERT_TRUE(RunToEnd(400000));
  Manager* m = match->GetMatchManager();
  const int rounds = 1 + static_cast<int>(match->GetRoundsPlayed());
  ASSERT_GE(rounds, 2);
  EXPECT_EQ(match->GetPath(), LocalMatchPath(rounds));
  const int winner = m->GetRoundWins(0) == 2 ? 0 : 1;
  EXPECT_EQ(m->GetRoundWins(winner), 2);
  EXPECT_LE(m->GetRoundWins(1 - winner), 1);
  EXPECT_EQ(m->GetSetsWon(winner), 1);
  EXPECT_EQ(m->GetSetsWon(1 - winner), 0);
  EXPECT_EQ(match->GetMatchesDecided(), 1);
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
}

}  // namespace
}  // namespace Gumo::Main::Testing
