// A whole best-of-3 match of two computer-run players on the real rules engine, driven by the
// match sequence from set-up to its exit.
#include <gtest/gtest.h>

#include "src/game/cpu/com.h"
#include "src/game/main/tutorial.h"
#include "src/game/rules/player/player.h"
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

class LessonHook : public Tutorial {
 public:
  LessonHook() : Tutorial(nullptr) {}
  void OnLessonCleared(u32 p) override { reports.push_back(static_cast<int>(p)); }
  void OnLessonFailed(u32 p) override { reports.push_back(-1 - static_cast<int>(p)); }
  std::vector<int> reports;  // cleared: the index; failed: -1 - the index
};

// A lesson's end reaches the hook with the reporting player's index, and that player's field
// stops; without a hook only the field stops.
TEST_F(CpuMatch, PlayersReportTheLessonEndThroughTheHook) {
  SetupVersus(0, 2);
  match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicMode, nullptr);
  for (int f = 0; f < 400 && match->GetState() != 14; ++f) match->Update();
  ASSERT_EQ(match->GetState(), 14u);
  Manager* m = match->GetMatchManager();
  auto* p0 = dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(0));
  auto* p1 = dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(1));
  ASSERT_NE(p0, nullptr);
  ASSERT_NE(p1, nullptr);
  struct Case {
    Player::GumoPlayerBase* player;
    bool cleared;
    bool withHook;
    std::vector<int> reports;
  };
  const Case cases[] = {
      {p1, true, true, {1}},
      {p0, false, true, {-1}},
      {p1, false, true, {-2}},
      {p0, true, false, {}},
  };
  for (const Case& c : cases) {
    c.player->GetField()->SetPaused(false);
    std::vector<int> reports;
    {
      std::unique_ptr<LessonHook> hook = c.withHook ? std::make_unique<LessonHook>() : nullptr;
      if (c.cleared) c.player->SetLessonCleared();
      else c.player->SetLessonFailed();
      if (hook != nullptr) reports = hook->reports;
    }
    EXPECT_EQ(reports, c.reports) << int(c.player->GetIndex()) << c.cleared << c.withHook;
    EXPECT_TRUE(c.player->GetField()->IsPaused());
  }
}

}  // namespace
}  // namespace Gumo::Main::Testing
