// Chain resolutions per second of the chain simulator: load a settled field and play its chain out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "src/game/cpu/chain_simulate.h"

namespace {

using Gumo::ChainSimulate::GumoChainSimulateBase;

// A crowded field whose staircase resolves as a two-chain (the rows above break the longer one).
std::vector<uint32_t> FourChainField() {
    const char* rows[13] = {"......", "......", "......", "......", "......", "BYGBYG",
                            "YGBYGB", "GBYGBY", "BYGBYG", "GBY...", "RGBY..", "RGBY..", "RRGBYP"};
    std::vector<uint32_t> k(78, 0);
    const char* colours = "RGBYP";
    for (int r = 0; r < 13; ++r)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 5; ++c)
                if (rows[r][x] == colours[c]) k[static_cast<size_t>(r * 6 + x)] = static_cast<uint32_t>(c + 1);
    return k;
}

void BM_ChainResolution(benchmark::State& state) {
    GumoChainSimulateBase sim;
    sim.Init(8, 16, 2, 4, nullptr);
    const auto kinds = FourChainField();
    int chains = 0;
    for (auto _ : state) {
        sim.LoadKinds(kinds.data());
        int32_t penalty = 0;
        chains = sim.RunChains(0, nullptr, &penalty);
        benchmark::DoNotOptimize(penalty);
    }
    state.counters["chains"] = chains;
    state.counters["resolutions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainResolution);

void BM_TriggerSearch(benchmark::State& state) {
    GumoChainSimulateBase sim;
    sim.Init(8, 16, 2, 4, nullptr);
    const auto kinds = FourChainField();
    sim.LoadKinds(kinds.data());
    for (auto _ : state) {
        Gumo::ChainSimulate::TriggerRecord rec;
        benchmark::DoNotOptimize(sim.FindBestTrigger(16, &rec));
    }
}
BENCHMARK(BM_TriggerSearch);

}  // namespace

