// Time of one CPU decision step (Think) at level 9 with lookahead on crowded four-colour fields.
//
// Every field is settled and holds no erasable group; each search runs to its end one Think call
// (one game step's budget: 24 placements on these fields) at a time, and every call is timed
// once, on its own: the counters are the real distribution over 256 fields of each size.
// Counters: median, 99th percentile and worst thread CPU time of one call over all calls, in
// microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <vector>

#include "src/game/cpu/think.h"
#include "src/game/rules/field/rule_block.h"
#include "tests/game/cpu/crowded_field.h"

namespace {

// CPU time of this thread, so that a preempted call on a busy machine is not counted as slow.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

using Gumo::Think::Base;
using Gumo::Think::Situation;

struct Lcg {
    uint32_t x;
    uint32_t Below(uint32_t n) {
        x = x * 1566083941u + 2531011u;
        return ((x >> 16) * n) >> 16;
    }
};

// A settled field of `pieces` colour pieces (4 colours) in which no colour group reaches 4.
std::vector<uint32_t> CrowdedField(uint32_t seed, int pieces) {
    Lcg r{seed};
    return Gumo::CpuTest::CrowdedField(r, pieces, 4, false);
}

Gumo::Next::PairRecord Pair(uint32_t a, uint32_t b) {
    Gumo::Next::PairRecord p;
    p.kind = 0x200;
    p.colour[0] = a;
    p.colour[1] = b;
    return p;
}

// One full search on a field, every Think call timed once.
void TimedSearch(const Gumo::Think::Params& params, const Situation& sit, const std::vector<uint32_t>& field,
                 std::vector<double>* times, uint64_t* placements) {
    Base cpu(params, 1, Gumo::ClassicRuleBlock());
    cpu.BeginOn(sit, field.data());
    while (!cpu.IsReady()) {
        const double t0 = ThreadMicros();
        cpu.Think();
        times->push_back(ThreadMicros() - t0);
    }
    *placements += cpu.GetPlacementsTried();
    benchmark::DoNotOptimize(cpu.GetDecision(0));
}

void BM_ThinkLevel9Lookahead(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    std::vector<std::vector<uint32_t>> fields;
    for (uint32_t s = 1; s <= 256; ++s) fields.push_back(CrowdedField(s * 7919u, pieces));
    const Gumo::Think::Params params = Gumo::Think::GetParams(0x18, 9);
    std::vector<double> times;
    size_t f = 0;
    uint64_t placements = 0;
    for (auto _ : state) {
        Situation sit;
        sit.current = Pair(1 + static_cast<uint32_t>(f % 4), 1 + static_cast<uint32_t>((f / 4) % 4));
        sit.next = Pair(1 + static_cast<uint32_t>((f + 1) % 4), 1 + static_cast<uint32_t>((f + 2) % 4));
        TimedSearch(params, sit, fields[f % fields.size()], &times, &placements);
        ++f;
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["think_median_us"] = times[times.size() / 2];
        state.counters["think_p99_us"] = times[times.size() * 99 / 100];
        state.counters["think_worst_us"] = times.back();
        state.counters["calls"] = static_cast<double>(times.size());
    }
    state.counters["placements/s"] = benchmark::Counter(static_cast<double>(placements), benchmark::Counter::kIsRate);
}
// At least two passes over the 256 fields of each size.
BENCHMARK(BM_ThinkLevel9Lookahead)->Arg(30)->Arg(45)->Arg(55)->Iterations(512)->Unit(benchmark::kMillisecond);

}  // namespace
