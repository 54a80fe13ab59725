// A whole best-of-3 match of two computer-run players on the real rules engine, driven by the
// match sequence from set-up to its exit.
#include <gtest/gtest.h>

#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/input.h"
#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

// A deterministic placer per player: shift, turn, then hold soft drop until the pair lands.
std::vector<u8> PlacerScript(int player, u32 length) {
  Random r{0x9E3779B9u + static_cast<u32>(player) * 7919u};
  std::vector<u8> out;
  while (out.size() < length) {
    const int shift = static_cast<int>(r.Rand(6)) - 3;
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
      out.push_back(shift < 0 ? Input::kLeft : Input::kRight);
      out.push_back(0);
    }
    for (int i = r.Rand(4); i > 0; --i) {
      out.push_back(Input::kTurnRight);
      out.push_back(0);
    }
    for (int i = 0; i < 16; ++i) out.push_back(Input::kSoftDrop);
    out.push_back(0);
  }
  return out;
}

std::unique_ptr<Input::IActionInput> MakeInput(int index, void*) {
  return std::make_unique<Input::ScriptedInput>(PlacerScript(index, 60000));
}

std::unique_ptr<IGameMode> MakeClassicMode(void*) {
  auto mode = std::make_unique<GameMode::Gumo2Mode>();
  mode->SetInputFactory(&MakeInput, nullptr);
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
