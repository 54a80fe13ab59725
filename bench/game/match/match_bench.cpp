// Game steps per second of whole headless matches: four scripted players (no CPU search), and CPU
// players of level 9, every seat the same character.
#include <benchmark/benchmark.h>

#include <vector>

#include "src/game/cpu/popcount.h"
#include "tools/matchsim/matchsim.h"

namespace {

void Report(benchmark::State& state, uint64_t steps) {
  // One game step advances every player.
  state.counters["game_steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_FourPlayerClassicMatch(benchmark::State& state) {
  uint64_t steps = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    Gumo::MatchSim::Options o;
    o.players = 4;
    o.seed = seed++;
    const Gumo::MatchSim::Result r = Gumo::MatchSim::Run(o);
    steps += r.totalSteps;
    benchmark::DoNotOptimize(r.hash);
  }
  Report(state, steps);
}
BENCHMARK(BM_FourPlayerClassicMatch)->Unit(benchmark::kMillisecond);

// A whole match (one set) of level-9 CPUs, all character 0; argument 0: players, 1: rule (1
// classic, 0 fever), 2: 1 to let the CPU search use the processor's population-count
// instruction where it has one, 0 to run the version without it. Seeds 1-8 in turn.
void BM_CpuMatch(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  Gumo::Cpu::g_machinePopcount = state.range(2) != 0;
  uint64_t steps = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    Gumo::MatchSim::Options o;
    o.rule = static_cast<uint32_t>(state.range(1));
    o.players = players;
    o.cpuLevels.assign(static_cast<size_t>(players), 9);
    o.characters.assign(static_cast<size_t>(players), 0);
    o.seed = seed;
    seed = seed % 8 + 1;
    const Gumo::MatchSim::Result r = Gumo::MatchSim::Run(o);
    steps += r.totalSteps;
    benchmark::DoNotOptimize(r.hash);
  }
  Gumo::Cpu::g_machinePopcount = true;
  Report(state, steps);
}
BENCHMARK(BM_CpuMatch)
    ->Args({4, 1, 1})
    ->Args({2, 1, 1})
    ->Args({2, 1, 0})
    ->Args({4, 0, 1})
    ->Args({2, 0, 1})
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);

}  // namespace
