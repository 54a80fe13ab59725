// The own heap's allocation and release against the system allocator (malloc/free), on the same
// mixed workload: a working set of live blocks with random sizes, released in random order.
// BM_HeapVsSystem times both in one run and reports the ratio own / system (below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "src/system/core/heap.h"

namespace {

struct Op {
    bool alloc;
    uint32_t size;
    uint32_t slot;
};

// A fixed script: fill 2048 slots, then 50000 steps that free a random slot and refill it.
const std::vector<Op>& Script() {
    static const std::vector<Op> ops = [] {
        std::vector<Op> v;
        std::mt19937 rng(7);
        auto size = [&]() -> uint32_t { return static_cast<uint32_t>(rng() % 16 == 0 ? 1024 + rng() % 16384 : 16 + rng() % 240); };
        constexpr uint32_t kSlots = 2048;
        for (uint32_t i = 0; i < kSlots; ++i) v.push_back({true, size(), i});
        for (int i = 0; i < 50000; ++i) {
            const uint32_t s = rng() % kSlots;
            v.push_back({false, 0, s});
            v.push_back({true, size(), s});
        }
        for (uint32_t i = 0; i < kSlots; ++i) v.push_back({false, 0, i});
        return v;
    }();
    return ops;
}

template <class Alloc, class Free>
double RunScript(Alloc alloc, Free release) {
    static std::vector<void*> slots(2048);
    const auto t0 = std::chrono::steady_clock::now();
    for (const Op& op : Script()) {
        if (op.alloc) {
            slots[op.slot] = alloc(op.size);
            benchmark::DoNotOptimize(slots[op.slot]);
        } else {
            release(slots[op.slot]);
        }
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

double Own() {
    return RunScript([](size_t n) { return gumo::SysMemAlloc(n, gumo::kHeapGeneral, 4, false); },
                     [](void* p) { gumo::SysMemFree(p); });
}
double System() {
    return RunScript([](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_OwnHeap(benchmark::State& state) {
    gumo::SysMemInit();
    for (auto _ : state) Own();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}
BENCHMARK(BM_OwnHeap)->Unit(benchmark::kMillisecond);

void BM_SystemMalloc(benchmark::State& state) {
    for (auto _ : state) System();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}
BENCHMARK(BM_SystemMalloc)->Unit(benchmark::kMillisecond);

void BM_HeapVsSystem(benchmark::State& state) {
    gumo::SysMemInit();
    double own = 0, sys = 0;
    for (auto _ : state) {
        own += Own();
        sys += System();
    }
    const double ops = static_cast<double>(Script().size()) * static_cast<double>(state.iterations());
    state.counters["own_ns_per_op"] = own / ops;
    state.counters["system_ns_per_op"] = sys / ops;
    state.counters["ratio_own_over_system"] = sys > 0 ? own / sys : 0;
    state.counters["own_heap_active"] = gumo::SysMemUsesSystemAllocator() ? 0 : 1;
}
BENCHMARK(BM_HeapVsSystem)->Unit(benchmark::kMillisecond);

}  // namespace
