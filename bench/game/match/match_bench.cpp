// Game steps per second of a 4-player classic match driven by scripted input (no CPU search).
#include <benchmark/benchmark.h>

#include "tools/matchsim/matchsim.h"

namespace {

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
  // One game step advances all four players.
  state.counters["game_steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourPlayerClassicMatch)->Unit(benchmark::kMillisecond);

}  // namespace
