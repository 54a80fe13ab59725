// The script world on a real lesson match: commands change the lesson player's rule block,
// field, next queue and controller, and read values back from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lesson/match_host.h"
#include "lesson/script/script_manager.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "tests/lesson/script/recording_host.h"

namespace Gumo::Lesson {
namespace {

using Player::GumoPlayerBase;

class MatchWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    gumo::TaskManager::Init();
    InitGameSettingStore();
    ResetGumo2ModeSetting();
    SetupLessonMatch();
    GameSettingRecord g = *GetGameSetting();
    g.rule = 1;
    SetGameSetting(g);
    manager = std::make_unique<Manager>(1, 1);
    mode = std::make_unique<GameMode::Gumo2Mode>();
    manager->SetGameMode(mode.get());
    manager->ResetMatch();
    manager->SetSeed(5);
    manager->ResetRound();
    manager->BeginPlay();
  }
  void TearDown() override {
    scripts.reset();
    manager->EndRound();
    mode.reset();
    manager.reset();
    gumo::TaskManager::Term();
  }
  // Runs a script's "main" against the match world (the stage is a recording fake).
  void Run(const std::string& text) {
    scripts = std::make_unique<Script::TScriptManager>(nullptr, "world.pss", text, Script::ScriptHost{&world, &stage});
    scripts->Run(0);
    ASSERT_FALSE(scripts->HasFailed()) << scripts->GetError();
  }
  std::int32_t Int(const char* name) const {
    const Script::ScriptVariable* v = scripts->GetScript()->FindVariable(name, Script::kVarInt);
    return v != nullptr ? v->intValue : -999;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) manager->Update();
  }
  GumoPlayerBase* P() const { return static_cast<GumoPlayerBase*>(manager->GetPlayer(0)); }
  Field::GumoFieldBase* F() const { return P()->GetField(); }

  MatchScriptHost world;
  Script::Testing::RecordingHost stage;
  std::unique_ptr<Manager> manager;
  std::unique_ptr<GameMode::Gumo2Mode> mode;
  std::unique_ptr<Script::TScriptManager> scripts;
};

std::string Field78(const std::string& bottomRows) {
  std::string s;
  for (int i = 0; i < 78 - 6; ++i) s += "0 ";
  return s + bottomRows + " ";
}

TEST_F(MatchWorld, RuleCommandsEditThePlayersRuleBlock) {
  Run(":main SetEnableTurn 0 SetAllClear 0 SetSousai 1 SetRate 120 SetMargin 30 SetRensaShibari 3 "
      "SetEnableQuickDrop 1 return");
  const RuleBlock& r = P()->GetRuleBlock();
  EXPECT_TRUE(r.Has(kRuleNoTurning));
  EXPECT_FALSE(r.Has(kRuleAllClear));
  EXPECT_TRUE(r.Has(kRuleOffset));
  EXPECT_TRUE(r.Has(kRuleQuickDrop));
  EXPECT_EQ(r.targetPoints, 120);
  EXPECT_EQ(r.marginTime, 30);
  EXPECT_EQ(r.minChain, 3);
  Run(":main SetEnableTurn 1 SetInitMode 0 return");
  EXPECT_FALSE(P()->GetRuleBlock().Has(kRuleNoTurning));
  EXPECT_EQ(GetGameSetting()->rule, 0u);
  EXPECT_EQ(manager->GetRuleKind(), 0u);
}

TEST_F(MatchWorld, FieldCommandsPlaceDropCountAndBreak) {
  Run(":main SetFallLevel 32 SetField " + Field78("1 1 1 0 2 0") + "int r GetGumoOnField 1 int g GetGumoOnField 2 return");
  EXPECT_EQ(Int("r"), 3);
  EXPECT_EQ(Int("g"), 1);
  EXPECT_FLOAT_EQ(F()->GetFallStep(), 32.0f / 512.0f);
  // Dropped cells fall in a resolve cycle: the field is busy until they have settled.
  Run(":main SetFallFieldEx 2 1 3 3 return");
  EXPECT_TRUE(world.IsFallFieldBusy());
  for (int i = 0; i < 600 && world.IsFallFieldBusy(); ++i) Steps(1);
  EXPECT_FALSE(world.IsFallFieldBusy());
  EXPECT_EQ(F()->CountKind(3), 2u);
  EXPECT_EQ(F()->GetCell(1, 13)->kind, 3u);  // on top of the red in column 1
  Run(":main BreakField int n GetGumoOnField 1 return");
  EXPECT_EQ(Int("n"), 0);
}

TEST_F(MatchWorld, TutorialTurnsWaitForTheScript) {
  Run(":main SetTutoreal 1 return");
  Steps(30);
  EXPECT_TRUE(F()->IsWaitingTurn());
  EXPECT_FALSE(P()->HasPairInPlay());
  EXPECT_TRUE(world.TryNextTurn());
  Steps(30);
  EXPECT_TRUE(P()->HasPairInPlay());
}

TEST_F(MatchWorld, PiecesAndControllerCommands) {
  P()->SetInput(std::make_unique<Input::ScriptedInput>(std::vector<u8>{}));
  Run(":main SetColors 5 SetGumoColors 4 3 4 5 1 RestoreNextGumo 0 0 SetGumoPattern 2 513 513 "
      "int n GetGumoPatternNum SetKeyMask 1 SetGumoPause 1 return");
  EXPECT_EQ(P()->GetNext()->GetColourCount(), 5);
  const Next::PairRecord* first = P()->GetNext()->GetPair(0);
  EXPECT_EQ(first->colour[0], 3u);
  EXPECT_EQ(first->colour[1], 4u);
  EXPECT_EQ(Int("n"), 2);
  EXPECT_EQ(P()->GetInput(), nullptr);
  EXPECT_TRUE(P()->IsPairPaused());
  Run(":main SetKeyMask 0 SetGumoPause 0 int u GetUsedGumoSet int o ChkFail 0 return");
  EXPECT_NE(P()->GetInput(), nullptr);
  EXPECT_FALSE(P()->IsPairPaused());
  EXPECT_EQ(Int("u"), 1);
  EXPECT_EQ(Int("o"), 0);
}

TEST_F(MatchWorld, OutcomeReachesThePlayerAndEndsPlay) {
  Run(":main SetFailIf ExitTutorial return");
  EXPECT_TRUE(F()->IsPaused());
  EXPECT_TRUE(manager->IsPhaseFinished());
  EXPECT_EQ(stage.Calls("SetCleared"), std::vector<std::string>{"0:SetCleared(0)"});
  EXPECT_EQ(stage.Calls("ExitTutorial"), std::vector<std::string>{"0:ExitTutorial()"});
}


// A hook that hands the match's phases to one script manager (the lesson match's own hook is the
// presentation's; this test has no scene).
struct ScriptHook : Tutorial {
  explicit ScriptHook(ITutorialScripts* scripts) : Tutorial(nullptr) { SetScriptManager(scripts); }
  void OnLessonCleared(u32) override {}
  void OnLessonFailed(u32) override {}
};

// 13 rows of 6 cell codes from the hidden row down; `bottomUp` are the lowest rows, bottom first,
// in the letters R G B Y P (colours 1-5) and '.'.
std::string Cells78(const std::vector<std::string>& bottomUp) {
  std::string cells[78];
  for (std::string& c : cells) c = "0";
  for (size_t i = 0; i < bottomUp.size(); ++i)
    for (size_t x = 0; x < 6; ++x) {
      const size_t k = std::string(".RGBYP").find(bottomUp[i][x]);
      cells[(12 - i) * 6 + x] = std::to_string(k);
    }
  std::string s;
  for (const std::string& c : cells) s += c + " ";
  return s;
}

// Player 1 of a two-player match sets off a 4-chain. The script is told of every erasing link,
// each time pointed at player 1: the link count it reads there is player 1's, 1, 2, 3 and 4
// (player 0, held still, never chains), and at the end it reads the chain of 4.
TEST(LessonChainPhases, EveryLinkOfAFourChainReachesTheScriptForItsPlayer) {
  gumo::TaskManager::Init();
  InitGameSettingStore();
  ResetGumo2ModeSetting();
  SetupVersusMatch(1, 2, 0);
  {
    auto manager = std::make_unique<Manager>(1, 2);
    auto mode = std::make_unique<GameMode::Gumo2Mode>();
    manager->SetGameMode(mode.get());
    manager->ResetMatch();
    manager->SetSeed(5);
    manager->ResetRound();
    manager->BeginPlay();
    MatchScriptHost world;
    Script::Testing::RecordingHost stage;
    const std::string text = ":main int links 0 int ended 0 int starts 0 return\n"
                             ":setfield SetField " + Cells78({"RRGBYP", "RGBY..", "RGBY..", "GBY..."}) + "return\n"
                             ":phase_chain_start mul links links 10 add links links GetChainCounter add starts starts 1 return\n"
                             ":phase_chain_end int ended GetChainCount return\n";
    Script::TScriptManager scripts(nullptr, "chain.pss", text, Script::ScriptHost{&world, &stage});
    ScriptHook hook(&scripts);
    scripts.Run(0);
    auto* p0 = static_cast<GumoPlayerBase*>(manager->GetPlayer(0));
    p0->SetSuspended(true);
    world.SetScriptPlayer(1);
    ASSERT_TRUE(scripts.GetScript()->RunFrom("setfield"));
    world.SetScriptPlayer(0);  // the phases must point the script at player 1 themselves
    auto intVar = [&](const char* name) {
      const Script::ScriptVariable* v = scripts.GetScript()->FindVariable(name, Script::kVarInt);
      return v != nullptr ? v->intValue : -999;
    };
    for (int i = 0; i < 2000 && intVar("ended") == 0; ++i) manager->Update();
    ASSERT_FALSE(scripts.HasFailed()) << scripts.GetError();
    EXPECT_EQ(intVar("starts"), 4);
    EXPECT_EQ(intVar("links"), 1234);
    EXPECT_EQ(intVar("ended"), 4);
    EXPECT_EQ(world.GetScriptPlayer(), 1u);
    manager->EndRound();
  }
  gumo::TaskManager::Term();
}

}  // namespace
}  // namespace Gumo::Lesson
