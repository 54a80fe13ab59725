// Shared set-up of the match sequence tests: a fresh game-setting store and task system, the
// recording services, and a game mode of fake players whose rounds end as a test plans them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/game/main/headless.h"
#include "src/game/main/recording.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "tests/system/core/scene_stubs.h"

namespace Gumo::Main::Testing {

// How one round ends: the player that goes out (-1: nobody, -2: all at once, a draw) and when.
struct RoundPlan {
  int loser;
  u32 frame = 60;
};

struct PlannedPlayer : IMatchPlayer {
  u8 index = 0;
  u32 frame = 0, outAt = 0, outFrame = 0, score = 0;
  bool started = false, out = false, winner = false, stopped = false, flag = false, paused = false;
  bool cpu = false;

  void SetSeed(u32) override {}
  void ApplyHandicap(int, bool) override {}
  void InitPlayer() override {}
  void Start() override { started = true; }
  bool Step() override {
    if (started && !paused) frame++;
    if (!out && ((outAt != 0 && frame >= outAt) || stopped)) {
      out = true;
      outFrame = frame;
    }
    return false;
  }
  u8 GetIndex() const override { return index; }
  u8 GetTeam() const override { return index; }
  u32 GetFrame() const override { return frame; }
  bool IsCpu() const override { return cpu; }
  bool IsOut() const override { return out; }
  bool IsOutSettled() const override { return out; }
  bool IsFinished() const override { return winner; }
  bool IsWinSettled() const override { return winner; }
  bool IsDeathPending() const override { return stopped && !out; }
  bool IsKnockedOut() const override { return out; }
  bool IsDone() const override { return out; }
  bool IsAttackStarted() const override { return false; }
  void SetWinner() override { winner = true; }
  void StopField() override { stopped = true; }
  void LoseByAttack() override {}
  void PauseField() override { paused = true; }
  u32 GetOutFrame() const override { return outFrame; }
  u32 GetFinishFrame() const override { return frame; }
  bool GetFlag() const override { return flag; }
  void SetFlag(bool f) override { flag = f; }
  u32 GetScoreValue() const override { return score; }
};

class PlannedMode : public IGameMode {
 public:
  explicit PlannedMode(std::vector<RoundPlan> plan, u16 winsToTakeSet, u16 setsToWin)
      : plan_(std::move(plan)) {
    if (Manager* m = GetManager()) {
      m->SetWinsToTakeSet(winsToTakeSet);
      m->SetSetsToWin(setsToWin);
    }
  }
  void BuildRuleBlock(RuleBlock&, bool) override {}
  void OnRoundReset() override { round_++; }
  IMatchPlayer* CreatePlayer(int index) override {
    auto* p = new PlannedPlayer;
    p->index = static_cast<u8>(index);
    p->cpu = GetPlayerSetting(static_cast<u32>(index))->IsCpu();
    p->score = static_cast<u32>(index + 1) * 100;
    const RoundPlan r = round_ >= 1 && round_ <= plan_.size() ? plan_[round_ - 1] : RoundPlan{-1};
    if (r.loser == index || r.loser == -2) p->outAt = r.frame;
    players.push_back(p);
    return p;
  }
  size_t Round() const { return round_; }
  std::vector<PlannedPlayer*> players;  // owned by the manager; valid during their round

 private:
  std::vector<RoundPlan> plan_;
  size_t round_ = 0;
};

struct ModeConfig {
  std::vector<RoundPlan> plan;
  u16 winsToTakeSet = 2;
  u16 setsToWin = 1;
  PlannedMode* made = nullptr;
};

inline std::unique_ptr<IGameMode> MakePlannedMode(void* context) {
  auto* c = static_cast<ModeConfig*>(context);
  auto mode = std::make_unique<PlannedMode>(c->plan, c->winsToTakeSet, c->setsToWin);
  c->made = mode.get();
  return mode;
}

class MatchFixture : public ::testing::Test {
 protected:
  gumo::testing::StubScenes stubScenes_;  // where the screens lead
  void SetUp() override {
    gumo::TaskManager::Init();
    gumo::SceneSwitcher::Reset();
    gumo::SceneSwitcher::Start(gumo::kSceneBattle2P);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneBattle2P);
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    services.presentation = &presentation;
    services.system = &system;
    services.input = &pads;
  }
  void TearDown() override {
    match.reset();
    gumo::TaskManager::Term();
    gumo::SceneSwitcher::Reset();
  }

  // A local versus match of two players (CPUs unless people are asked for).
  void SetupVersus(int people = 0, int players = 2) {
    SetupVersusMatch(1, static_cast<u8>(players), static_cast<u32>(players - people));
  }
  HeadlessMatch& Start(std::vector<RoundPlan> plan, u16 winsToTakeSet = 2, u16 setsToWin = 1) {
    config.plan = std::move(plan);
    config.winsToTakeSet = winsToTakeSet;
    config.setsToWin = setsToWin;
    match = std::make_unique<HeadlessMatch>(nullptr, services, &MakePlannedMode, &config);
    return *match;
  }
  // One frame; buttons pressed with pads are seen during it.
  void Frame() {
    match->Update();
    pads.EndFrame();
  }
  // Runs until the state is reached (true) or the frame limit passes (false).
  bool RunUntilState(u32 state, u32 limit = 20000) {
    for (u32 i = 0; i < limit; ++i) {
      if (match->GetState() == state) return true;
      Frame();
    }
    return match->GetState() == state;
  }
  bool RunToEnd(u32 limit = 50000) { return RunUntilState(Base::kStopped, limit); }

  RecordingPresentation presentation;
  RecordingSystem system;
  ScriptedPads pads;
  Services services;
  ModeConfig config;
  std::unique_ptr<HeadlessMatch> match;
};

// The state path of a local match of the given rounds ending with the end menu and a leave.
inline std::vector<u32> LocalMatchPath(int rounds) {
  std::vector<u32> p = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15};
  for (int r = 1; r < rounds; ++r) {
    for (u32 s : {25u, 26u, 28u, 29u, 30u, 31u, 1u, 2u, 5u, 8u, 9u, 12u, 13u, 14u, 15u}) p.push_back(s);
  }
  for (u32 s : {20u, 21u, 23u, 26u, 27u, 16u, 28u, 29u, 30u, 32u, 38u}) p.push_back(s);
  return p;
}

}  // namespace Gumo::Main::Testing
