// Whole matches of computer-run players on the real rules engine, driven by the match sequence
// from set-up to its exit; persons handed to the computer by auto play; lesson reports.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/cpu/com.h"
#include "src/game/cpu/think.h"
#include "src/game/cpu/think_params.h"
#include "src/game/rules/player/operate.h"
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

// The game mode as the match scene makes it: the CPU factory and the switch that hands a person
// to the CPU.
std::unique_ptr<IGameMode> MakeClassicModeWithSwitch(void*) {
  auto mode = std::make_unique<GameMode::Gumo2Mode>();
  mode->SetCpuFactory(&Think::SetupCpu, nullptr, &Think::HandOverToCpu);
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

Player::GumoPlayerBase* RulesPlayer(HeadlessMatch& match, int n) {
  return dynamic_cast<Player::GumoPlayerBase*>(match.GetMatchManager()->GetPlayer(n));
}

// Auto play: SetAutoPlay marks the person's record (bit 1 of the strength word); the mark hands
// the person to a CPU when the next round's handicap is applied, of the record's level: handicap
// level 4 adds 2 to the strength 5, so level 7, with a CPU pair controller. Unmarked, the person
// plays himself again from the round after. The other person stays a person throughout.
TEST_F(CpuMatch, SetAutoPlayHandsThePersonToTheCpuFromTheNextRound) {
  SetupVersus(2, 2);
  GetGumo2ModeSetting()->winsToTakeSet = 3;
  PlayerSettingRecord* r0 = GetPlayerSetting(0);
  r0->flags = static_cast<u16>((r0->flags & ~kFlagHandicapMask) | 4);
  r0->strength = static_cast<u16>(5 << 2);
  GetPlayerSetting(1)->strength = static_cast<u16>(5 << 2);
  match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicModeWithSwitch, nullptr);
  ASSERT_TRUE(RunUntilState(14, 400));
  Player::GumoPlayerBase* p0 = RulesPlayer(*match, 0);
  ASSERT_NE(p0, nullptr);
  p0->SetAutoPlay(true);
  EXPECT_EQ(GetPlayerSetting(0)->strength, (5 << 2) | kStrengthAutoPlay);
  EXPECT_FALSE(p0->IsCpu()) << "this round stays the person's";
  // Nobody presses anything: one of them tops out, and the next round starts.
  for (int f = 0; f < 30000 && match->GetState() == 14; ++f) Frame();
  ASSERT_TRUE(RunUntilState(14, 3000));
  p0 = RulesPlayer(*match, 0);
  Player::GumoPlayerBase* p1 = RulesPlayer(*match, 1);
  EXPECT_TRUE(p0->IsCpu());
  EXPECT_NE(dynamic_cast<Operate::Com*>(p0->GetOperate()), nullptr);
  auto* think = dynamic_cast<Think::Base*>(p0->GetThink());
  ASSERT_NE(think, nullptr);
  const Think::Params level7 = Think::GetParams(GetCharacterCpuParam(p0->GetCharacterId()), 7);
  EXPECT_EQ(std::memcmp(&think->GetParams(), &level7, sizeof level7), 0) << "level 7";
  EXPECT_FALSE(p1->IsCpu());
  EXPECT_EQ(p1->GetThink(), nullptr);
  EXPECT_EQ(dynamic_cast<Operate::Com*>(p1->GetOperate()), nullptr);
  // The CPU plays the person's pairs without a key pressed.
  const u32 locks = p0->GetOperate()->GetLockCount();
  for (int f = 0; f < 900 && match->GetState() == 14; ++f) Frame();
  EXPECT_GT(p0->GetOperate()->GetLockCount(), locks + 5);
  p0->SetAutoPlay(false);
  EXPECT_EQ(GetPlayerSetting(0)->strength, 5 << 2);
  for (int f = 0; f < 30000 && match->GetState() == 14; ++f) Frame();
  ASSERT_TRUE(RunUntilState(14, 3000));
  EXPECT_FALSE(RulesPlayer(*match, 0)->IsCpu());
}

// F3 in play marks every person for auto play (the first person was unmarked), F3 again unmarks
// them; the mark takes effect from the next round. A match a replay records takes no mark, and a
// new match starts without it.
TEST_F(CpuMatch, F3MarksThePersonsOfAnUnrecordedMatchForAutoPlay) {
  SetupVersus(2, 2);
  GetGumo2ModeSetting()->winsToTakeSet = 3;
  RecordingRecorder recorder;
  for (const bool recorded : {true, false}) {
    services.recorder = recorded ? &recorder : nullptr;
    match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicModeWithSwitch, nullptr);
    ASSERT_TRUE(RunUntilState(14, 400));
    for (const bool marked : {true, false, true}) {
      pads.PressKey(Base::kAutoPlayKey);
      Frame();
      for (u32 n = 0; n < 2; ++n)
        EXPECT_EQ((GetPlayerSetting(n)->strength & kStrengthAutoPlay) != 0, marked && !recorded) << n << recorded;
    }
    if (recorded) {
      match.reset();
      continue;
    }
    EXPECT_FALSE(RulesPlayer(*match, 0)->IsCpu()) << "this round stays the persons'";
    for (int f = 0; f < 30000 && match->GetState() == 14; ++f) Frame();
    ASSERT_TRUE(RunUntilState(14, 3000));
    EXPECT_TRUE(RulesPlayer(*match, 0)->IsCpu());
    EXPECT_TRUE(RulesPlayer(*match, 1)->IsCpu());
    // The next match clears the marks when it starts.
    match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicModeWithSwitch, nullptr);
    ASSERT_TRUE(RunUntilState(14, 400));
    EXPECT_EQ(GetPlayerSetting(0)->strength & kStrengthAutoPlay, 0);
    EXPECT_FALSE(RulesPlayer(*match, 0)->IsCpu());
  }
  services.recorder = nullptr;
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
