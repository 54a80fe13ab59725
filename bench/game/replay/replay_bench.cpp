// Time to seek 36,000 game steps (ten minutes of play) into a replay.
//
// The replay is recorded from a headless match of several sets between CPU players (level 6;
// or scripted players for comparison). CPU players think during playback too, so their search
// is part of the seek's cost. The seek runs through the replay
// player's own fast-forward (RequestSeek, then Execute once per displayed frame) round after
// round until 36,000 logic steps have been run, as a seek across that much play would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "src/game/cpu/com.h"
#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/game/replay/replay_player.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "tools/matchsim/matchsim.h"

namespace {

using namespace Gumo;

constexpr uint32_t kSeekSteps = 36000;

std::vector<uint8_t> RecordLongMatch(int players, bool cpu, uint64_t* steps) {
  std::vector<uint8_t> image;
  MatchSim::Options o;
  o.players = players;
  o.seed = 1;
  o.sets = cpu ? 12 : 40;
  if (cpu) o.cpuLevels.assign(static_cast<size_t>(players), 6);
  o.replayOut = &image;
  *steps = MatchSim::Run(o).totalSteps;
  return image;
}

// Returns the logic steps run and the displayed frames it took.
std::pair<uint64_t, uint32_t> Seek(const std::vector<uint8_t>& image) {
  SetMatchAudio(nullptr);
  ResetMatchFeedback();
  Replay::Player player;
  std::string error;
  if (!player.ReadHeader(image.data(), image.size(), &error)) return {0, 0};
  Manager manager(GetGameSetting()->rule, GetGameSetting()->playerCount);
  std::unique_ptr<GameMode::Base> mode = GameMode::CreateGameMode(GetGameSetting()->rule);
  mode->SetCpuFactory(&Think::SetupCpu, nullptr);
  manager.SetGameMode(mode.get());
  player.ApplyToManager();
  player.StartPlayback();
  manager.ResetMatch();
  uint64_t steps = 0;
  uint32_t frames = 0;
  while (steps < kSeekSteps && player.HasMoreRounds()) {
    // Each round is sought to its recorded end, the last one to the remaining steps. The seek
    // is asked for before the round begins, as the match flow restarts a round for a seek.
    player.BeginRound();
    const uint64_t target = std::min<uint64_t>(kSeekSteps - steps, player.GetRoundStepCount());
    player.RequestSeek(static_cast<uint32_t>(target), 0);
    player.EndRound();
    player.BeginRound();
    manager.SetSeed(player.GetRoundSeed());
    manager.ResetRound();
    manager.ApplyPlayerColors();
    manager.BeginPlay();
    while (player.IsSeeking()) {
      player.Execute();
      manager.Update();
      ++frames;
    }
    steps += manager.GetStepCount();
    player.EndRound();
    manager.EndRound();
    if (manager.IsMatchDecided()) manager.ResetMatch();
  }
  return {steps, frames};
}

void BM_SeekReplay36000Steps(benchmark::State& state) {
  uint64_t recorded = 0;
  const std::vector<uint8_t> image = RecordLongMatch(static_cast<int>(state.range(0)), state.range(1) != 0, &recorded);
  if (recorded < kSeekSteps) {
    state.SkipWithError("the recorded match is shorter than the seek");
    return;
  }
  uint64_t steps = 0;
  uint32_t frames = 0;
  for (auto _ : state) {
    const auto r = Seek(image);
    steps += r.first;
    frames = r.second;
  }
  state.counters["steps_per_seek"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.counters["frames_per_seek"] = frames;
  state.counters["game_steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
// Arguments: players, CPU players (1) or scripted players (0).
BENCHMARK(BM_SeekReplay36000Steps)->Args({2, 1})->Args({4, 1})->Args({2, 0})->Args({4, 0})->Unit(benchmark::kMillisecond);

}  // namespace
