// Field steps per second: four classic fields, each resolving a 10-link chain from a loaded grid,
// stepped together as a match steps its players.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/game/rules/field/test_owner.h"

namespace {

using namespace fieldtest;

// Four fields that resolve into 10-link chains (rows 2..14 from the top, 6 columns each).
const char* const kLines[4] = {
    ".............RBBYRBGR.GBRBBGBGBBRGRRBGBYYBGRBBG..BBGBYY.YYB.YG.RGYBB.YGRG.RRRY",
    "............Y.GRRBYGRBR.GRBGGGYBBYYBGYYGGRGYGG.BYRBY.B..BGYBYYGBGYRGGBBYYY.RYY",
    "............GGRRY.Y.GBGG.R.G.R.YBYB.YRRB.BG.GYRBGBBGBRG.BRY.BRYBYB.BBYRGYBYYRB",
    "............RBYYRGGYBGBYRBYRG.Y.GGRGGB.YYYRGYYRG.GR.RGY.Y.YR.BBBGYRRGGRRBRGB.R",
};

// The owner and its field refer to each other, the field through the address given to its
// constructor and the owner through a raw pointer. Since the field is declared last, it is
// destroyed first, while its owner still exists.
struct Player {
    TestOwner owner;
    std::unique_ptr<GumoFieldClassic> field;
};

void BM_FourClassicFieldsLongChains(benchmark::State& state) {
    TestTuning tuning;
    SetTuningSource(&tuning);
    // Sized once and not grown: each field is built with the address of the owner inside its
    // element, which a reallocation would invalidate.
    std::vector<Player> players(4);
    uint32_t kinds[4][78];
    for (int i = 0; i < 4; ++i) {
        ParseFieldLine(kLines[i], kinds[i], nullptr);
        players[i].field = std::make_unique<GumoFieldClassic>(&players[i].owner);
        players[i].owner.field = players[i].field.get();
        players[i].owner.index = static_cast<uint8_t>(i);
        players[i].field->Start();
    }
    uint64_t steps = 0;
    uint64_t links = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) players[i].field->LoadPattern(kinds[i]);
        bool running = true;
        while (running) {
            // Cleared before each pass and set again by a field that still steps, so the loop ends
            // after a pass that finds all four in controller mode. With one field left resolving,
            // a pass adds 1 to the steps, not 4.
            running = false;
            for (auto& p : players) {
                if (p.field->IsControllerMode()) continue;
                p.owner.Step();
                ++steps;
                running = true;
            }
        }
        for (auto& p : players) links += p.field->GetLastFinishedChain();
    }
    state.counters["field_steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    // Averaged over the four fields: if each ends a 10-link chain, one iteration adds 40 links,
    // and 40 / (1 * 4) gives 10.
    state.counters["links_per_resolve"] =
        static_cast<double>(links) / static_cast<double>(state.iterations() * 4);
    SetTuningSource(nullptr);
}
BENCHMARK(BM_FourClassicFieldsLongChains)->Unit(benchmark::kMillisecond);

}  // namespace
