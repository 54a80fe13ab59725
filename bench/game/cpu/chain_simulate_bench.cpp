// Chain resolutions per second of the chain simulator: load a settled field and play its chain out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/rules/field/rule_block.h"
#include "src/game/rules/field/score.h"
#include "tools/chains/chains.h"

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

// Settled random fields as gumo-chains reads them: columns of random height 0-13 (hidden row
// included), 3-5 colours, one piece in ten garbage and now and then a hardened colour (none with
// hardened = false: gumo-chains' alphabet has none).
std::vector<std::vector<uint32_t>> RandomSettledFields(int count, bool hardened = true) {
    uint32_t s = 0x9E3779B9u;
    const auto next = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    std::vector<std::vector<uint32_t>> out;
    for (int n = 0; n < count; ++n) {
        std::vector<uint32_t> k(78, 0);
        const uint32_t colours = 3 + static_cast<uint32_t>(n % 3);
        for (int x = 0; x < 6; ++x) {
            const int h = static_cast<int>(next() % 14);
            for (int r = 0; r < h; ++r) {
                const uint32_t roll = next() % 100;
                uint32_t v = 1 + next() % colours;
                if (roll < 10) v = 6;
                else if (roll < 12 && hardened) v = 9 + next() % colours;  // hardened colour
                k[static_cast<size_t>((12 - r) * 6 + x)] = v;
            }
        }
        out.push_back(std::move(k));
    }
    return out;
}

struct ClassicOwner final : Gumo::Score::Owner {
    const Gumo::RuleBlock& GetRuleBlock() const override { return rule; }
    uint32_t GetChainPower(uint32_t i) const override { return Gumo::ChainPowerFromTable(Gumo::kClassicChainPower, i); }
    uint32_t GetTargetPoints() const override { return 70; }
    uint32_t GetFieldSpeedLevel() const override { return 0; }
    Gumo::RuleBlock rule = Gumo::ClassicRuleBlock();
};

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

// What gumo-chains --engine sim computes per line: a classic score, top row 1, 4,096 random
// settled fields in turn.
void BM_ChainResolutionRandomFields(benchmark::State& state) {
    ClassicOwner owner;
    GumoChainSimulateBase sim;
    sim.Init(8, 16, 1, 4, std::make_unique<Gumo::Score::Base>(&owner));
    const auto fields = RandomSettledFields(4096);
    size_t f = 0;
    uint64_t links = 0;
    for (auto _ : state) {
        sim.LoadKinds(fields[f].data());
        f = (f + 1) & 4095;
        uint32_t garbage = 0;
        links += static_cast<uint64_t>(sim.RunChains(0, &garbage, nullptr));
        benchmark::DoNotOptimize(garbage);
        benchmark::DoNotOptimize(sim.GetScore());
    }
    state.counters["chains_per_field"] = static_cast<double>(links) / static_cast<double>(state.iterations());
    state.counters["resolutions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainResolutionRandomFields);

// What gumo-chains --engine field computes per line: each field played out by the real classic
// field of a one-player headless match, step by step (about 90 steps a field), as a new match.
// Run from the build folder that holds the asset folder, as the tool is.
void BM_FieldEngineRandomFields(benchmark::State& state) {
    Gumo::Chains::Resolver resolver(Gumo::Chains::Engine::kField);
    const auto fields = RandomSettledFields(4096, false);
    size_t f = 0;
    uint64_t links = 0;
    for (auto _ : state) {
        Gumo::Chains::Outcome o;
        if (!resolver.Resolve(fields[f].data(), &o, nullptr)) {
            state.SkipWithError("a field did not come to rest");
            break;
        }
        f = (f + 1) & 4095;
        links += o.chains;
        benchmark::DoNotOptimize(o);
    }
    state.counters["chains_per_field"] = static_cast<double>(links) / static_cast<double>(state.iterations());
    state.counters["resolutions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FieldEngineRandomFields)->Unit(benchmark::kMicrosecond);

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
