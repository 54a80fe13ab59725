// Behaviour pins of the chain simulator and the CPU: hashes of what they compute on large random
// sets, recorded before their hot paths were rewritten for speed. A speed-up must leave every hash
// as it is; a change of behaviour must change a pin on purpose, never by accident.
//
// The sets: random fields of every piece kind the simulator knows (colours, garbage, two-hit and
// hard garbage, hardened colours, one-hit and special pieces), loaded, chained out and searched for
// triggers under several erase counts and top rows; the gumo-chains lines of random fields; chain
// hint searches; full CPU searches on crowded fields for every parameter table, level 0-9 and
// shape kind; and whole CPU matches with their characters given explicitly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/cpu/entertainment.h"
#include "src/game/cpu/popcount.h"
#include "src/game/cpu/think.h"
#include "src/game/rules/field/rule_block.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/rule_block.h"
#include "tests/game/cpu/crowded_field.h"
#include "tools/chains/chains.h"
#include "tools/matchsim/matchsim.h"

namespace Gumo {
namespace {

using MatchSim::Fnv;

std::string Hex(uint64_t h) {
    char b[20];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

struct XorShift {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

struct ClassicOwner final : Score::Owner {
    const RuleBlock& GetRuleBlock() const override { return rule; }
    uint32_t GetChainPower(uint32_t i) const override { return ChainPowerFromTable(kClassicChainPower, i); }
    uint32_t GetTargetPoints() const override { return 70; }
    uint32_t GetFieldSpeedLevel() const override { return 0; }
    RuleBlock rule = ClassicRuleBlock();
};

// A field kind code drawn with mostly colours, some garbage and now and then every other kind.
uint32_t RandomKind(XorShift& r, uint32_t colours) {
    const uint32_t roll = r.Below(100);
    if (roll < 78) return 1 + r.Below(colours);
    if (roll < 88) return 6;                 // garbage
    if (roll < 91) return 7;                 // two-hit garbage
    if (roll < 93) return 9 + r.Below(5);    // hardened colour
    if (roll < 95) return 8;                 // one-hit piece
    if (roll < 96) return 22;                // part of a big garbage block
    if (roll < 97) return 23;                // hard garbage
    if (roll < 99) return 24 + r.Below(10);  // special pieces (25 clears the garbage)
    return 34 + r.Below(10);                 // two-hit special pieces
}

// 78 field kind codes: settled columns (mostly) or loose cells with holes that must settle first.
std::vector<uint32_t> RandomField(XorShift& r, bool allKinds) {
    std::vector<uint32_t> k(78, 0);
    const uint32_t colours = 3 + r.Below(3);
    if (r.Below(4) != 0) {
        for (int x = 0; x < 6; ++x) {
            const int h = static_cast<int>(r.Below(14));
            for (int i = 0; i < h; ++i)
                k[static_cast<size_t>((12 - i) * 6 + x)] = allKinds ? RandomKind(r, colours) : 1 + r.Below(colours);
        }
    } else {
        for (auto& v : k)
            if (r.Below(100) < 45) v = allKinds ? RandomKind(r, colours) : 1 + r.Below(colours);
    }
    return k;
}

void HashGrid(Fnv& f, const ChainSimulate::GumoChainSimulateBase& sim) {
    const int cells = sim.GetWidth() * sim.GetHeight();
    for (int i = 0; i < cells; ++i) {
        f.Byte(sim.GetCell(i).kind);
        f.Byte(sim.GetCell(i).links);
    }
}

void HashTrigger(Fnv& f, int best, const ChainSimulate::TriggerRecord& t) {
    f.U32(static_cast<uint32_t>(best));
    f.U32(t.garbage);
    f.U32(t.stacked);
    f.U32(t.cell);
    f.U32(t.chain);
    f.U32(t.empty);
}

// Every simulator result on random fields for one erase count and top row.
uint64_t SimulatorHash(int eraseCount, int topRow, int fields) {
    ClassicOwner owner;
    ChainSimulate::GumoChainSimulateBase sim;
    sim.Init(8, 16, topRow, eraseCount, std::make_unique<Score::Base>(&owner));
    XorShift r{0x2545F491u + static_cast<uint32_t>(eraseCount * 31 + topRow)};
    Fnv f;
    for (int n = 0; n < fields; ++n) {
        const auto k = RandomField(r, true);
        sim.LoadKinds(k.data());
        HashGrid(f, sim);
        ChainSimulate::TriggerRecord t;
        HashTrigger(f, sim.FindBestTrigger(n % 3 == 0 ? 16 : 2, &t), t);
        HashGrid(f, sim);
        sim.LoadKinds(k.data());
        const int trackedColumn = 1 + static_cast<int>(r.Below(6));  // draws in a fixed order
        sim.SetTrackedCell(trackedColumn, 3 + static_cast<int>(r.Below(12)));
        uint32_t garbage = 0;
        int32_t penalty = 0;
        f.U32(static_cast<uint32_t>(sim.RunChains(0, &garbage, &penalty)));
        f.U32(garbage);
        f.U32(static_cast<uint32_t>(penalty));
        f.U32(sim.GetScore());
        f.Byte(sim.IsEmpty());
        f.Byte(sim.WasTrackedErased());
        f.Byte(sim.WasSpecialErased());
        HashGrid(f, sim);
    }
    return f.h;
}

struct SimCase {
    int eraseCount, topRow, fields;
    const char* hash;
};

void PrintTo(const SimCase& c, std::ostream* os) { *os << "erase count " << c.eraseCount << ", top row " << c.topRow; }

class ChainSimulatorResults : public ::testing::TestWithParam<SimCase> {};

TEST_P(ChainSimulatorResults, Unchanged) {
    const SimCase& c = GetParam();
    EXPECT_EQ(Hex(SimulatorHash(c.eraseCount, c.topRow, c.fields)), c.hash);
}

// The real rules erase four (top row 2 for the CPU, 1 for the classic field); the other erase
// counts keep the simulator's general paths pinned too.
INSTANTIATE_TEST_SUITE_P(BehaviourPin, ChainSimulatorResults,
                         ::testing::Values(SimCase{4, 2, 3000, "b4e517787e29b159"}, SimCase{4, 1, 3000, "82b908a8a1f4dd5c"},
                                           SimCase{3, 2, 1000, "bbc2c9214c18d770"}, SimCase{2, 1, 1000, "e889e3b3ec89a752"},
                                           SimCase{5, 2, 1000, "62bb112eefcc377a"}, SimCase{1, 2, 1000, "ad5510c004e81e68"}));

TEST(BehaviourPin, ChainsToolLines) {
    // The lines gumo-chains --engine sim prints for 20,000 random fields of its own alphabet.
    XorShift r{0x9E3779B9u};
    Fnv f;
    const char* alphabet = ".RGBYPO";
    for (int n = 0; n < 20000; ++n) {
        std::string line(78, '.');
        const auto k = RandomField(r, false);
        for (size_t i = 0; i < 78; ++i) line[i] = alphabet[k[i] == 0 ? 0 : (r.Below(10) == 0 ? 6 : k[i])];
        Chains::Outcome o;
        std::string error;
        ASSERT_TRUE(Chains::RunSimLine(line, &o, &error)) << error;
        char out[48];
        std::snprintf(out, sizeof out, "%u %u %u\n", o.chains, o.score, o.garbage);
        f.Str(out);
    }
    EXPECT_EQ(Hex(f.h), "7b11fac44925c2b8");
}

TEST(BehaviourPin, ChainHints) {
    ClassicOwner owner;
    ChainSimulate::Entertainment hints;
    hints.InitHints(8, 16, 2, 4, std::make_unique<Score::Base>(&owner));
    XorShift r{77u};
    Fnv f;
    for (int n = 0; n < 1500; ++n) {
        const auto k = RandomField(r, n % 2 == 0);
        hints.LoadKinds(k.data());
        hints.StartHintSearchOnGrid();
        while (!hints.IsHintSearchIdle()) hints.StepHintSearch();
        f.Byte(hints.GetBestChain());
        for (int i = 0; i < 128; ++i) f.Byte(hints.GetMarks()[i]);
    }
    EXPECT_EQ(Hex(f.h), "64dbda128714e6f7");
}

Next::PairRecord RandomShape(XorShift& r, uint32_t colours, bool fever) {
    static const uint32_t kKinds[] = {0x201, 0x201, 0x300, 0x301, 0x400, 0x401};
    Next::PairRecord p;
    p.kind = fever ? kKinds[r.Below(6)] : 0x201;
    for (uint32_t& c : p.colour) c = 1 + r.Below(colours);
    return p;
}

void HashEntry(Fnv& f, const Think::Entry& e) {
    f.U32(static_cast<uint32_t>(e.score));
    f.U32(e.garbage);
    f.Byte(e.flags);
    f.U32(e.cell);
    f.Byte(e.chain);
    f.Byte(e.triggerChain);
}

// Whole CPU searches on crowded fields: the decision table, the committed entry and the state the
// search leaves, for each parameter table, level, player count and rule.
uint64_t ThinkHash(int table, bool fever, int players, int searches) {
    XorShift r{1234u + static_cast<uint32_t>(table * 97 + players * 13 + (fever ? 5 : 0))};
    Fnv f;
    const RuleBlock rule = fever ? FeverRuleBlock() : ClassicRuleBlock();
    for (int n = 0; n < searches; ++n) {
        const int level = n % 10;
        const uint8_t cpuByte = static_cast<uint8_t>(table | (n % 7 == 3 ? 0x80 : 0));
        Think::Base cpu(Think::GetParams(cpuByte, level), r.Next(), rule, players);
        if (n % 5 == 1) cpu.SetTemplate(Think::CharacterTemplate(static_cast<int>(r.Below(24))));
        const uint32_t colours = 3 + r.Below(3);
        Think::Situation s;
        s.current = RandomShape(r, colours, fever);
        s.next = RandomShape(r, colours, fever);
        s.colourCount = colours;
        s.readyGarbage = r.Below(4) == 0 ? r.Below(40) : 0;
        s.pendingGarbage = r.Below(4) == 0 ? r.Below(20) : 0;
        s.playerCount = players;
        const auto k = CpuTest::CrowdedField(r, 12 + static_cast<int>(r.Below(48)), colours, n % 3 == 0);
        if (n % 11 == 4) {
            const int column = 1 + static_cast<int>(r.Below(6));
            const int row = 6 + static_cast<int>(r.Below(8));
            cpu.SetTarget(column, row, 2 + static_cast<int>(r.Below(4)));
        }
        cpu.BeginOn(s, k.data());
        f.Byte(cpu.ThinkUntilReady());
        for (int i = 0; i < Think::kDecisionEntries; ++i) HashEntry(f, cpu.GetDecision(i));
        f.Byte(cpu.Commit());
        HashEntry(f, cpu.GetChosen());
        f.U32(cpu.GetRandomState());
        f.U32(static_cast<uint32_t>(cpu.GetPlacementsTried()));
        f.U32(static_cast<uint32_t>(cpu.GetAttackMode()));
        f.U32(cpu.GetWantedGarbage());
        f.Byte(cpu.GetBuiltChain());
    }
    return f.h;
}

struct SearchCase {
    int table;
    bool fever;
    int players;
    const char* hash;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << "table " << c.table << (c.fever ? ", fever, " : ", classic, ") << c.players << " players";
}

class CpuSearches : public ::testing::TestWithParam<SearchCase> {};

TEST_P(CpuSearches, Unchanged) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(Hex(ThinkHash(c.table, c.fever, c.players, 60)), c.hash);
}

INSTANTIATE_TEST_SUITE_P(BehaviourPin, CpuSearches,
                         ::testing::Values(SearchCase{0, false, 2, "0f11a48f2438c91b"}, SearchCase{1, false, 2, "1a97260bc2235f3b"},
                                           SearchCase{2, false, 2, "b6a30dcfc4ab4c4b"}, SearchCase{0, true, 2, "4d036417a05eeead"},
                                           SearchCase{1, true, 2, "e1427e769bedb15b"}, SearchCase{2, false, 4, "02eab7bfee760368"},
                                           SearchCase{0, true, 3, "5499109760923fda"}));

// Whole CPU matches (one round each, at most 4,000 game steps) with every seat's character given.
struct MatchCase {
    uint32_t rule;
    std::vector<int> levels, characters;
    uint32_t seed;
    const char* hash;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class CpuMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CpuMatches, Unchanged) {
    const MatchCase& c = GetParam();
    MatchSim::Options o;
    o.rule = c.rule;
    o.players = static_cast<int>(c.levels.size());
    o.cpuLevels = c.levels;
    o.characters = c.characters;
    o.seed = c.seed;
    o.maxRounds = 1;
    o.maxRoundSteps = 4000;
    const MatchSim::Result res = MatchSim::Run(o);
    EXPECT_EQ(Hex(res.hash), c.hash) << (res.lines.empty() ? "" : res.lines[0]);
}

// Seed 6 moved when every player began to predict the chain of its landed field (its CPU hears
// of a predicted chain, and a knocked-out player's hit ends the opponent's predicted last link),
// and again when attacks on a player in fever time began to reach its fever gauge. Seed 8 moved
// when characters 13 and 23 got chain power rows of their own (they had shared others' rows).
// Seeds 4 and 7 (and every search above but table 1 in fever) moved when the CPU's room beside
// its death columns became the column to the left of each, as its attack mode and pacing read it.
// Seeds 6 to 8 (the fever rule) moved when a resting piece began to stand on the piece below by
// its own height: a squashed stack sinks, and a piece falling onto it lands a little later.
// Seeds 1 to 5 and 9 (the classic rule) moved when a classic pair that lands at once began to
// finish the pair's 15-step flash instead of the 23-step landing bounce: each turn starts sooner.
// Seed 4 moved again when attacks began to run in their target field's step (before its shakes
// and turn), not after it.
INSTANTIATE_TEST_SUITE_P(BehaviourPin, CpuMatches,
                         ::testing::Values(MatchCase{1, {9, 9}, {0, 13}, 1, "07d7b3e1a38b9cbb"}, MatchCase{1, {9, 9}, {0, 0}, 2, "dac4587b46b5c369"},
                                           MatchCase{1, {3, 8}, {4, 19}, 3, "51d4fc5797a6c00c"},
                                           MatchCase{1, {9, 6, 3, 0}, {0, 13, 15, 19}, 4, "6e9e3da3320c8968"},
                                           MatchCase{1, {9, 9, 9, 9}, {7, 7, 7, 7}, 5, "4ad1f56eb80dd24a"},
                                           MatchCase{0, {9, 9}, {2, 15}, 6, "cc6644df9fd6fc5a"},
                                           MatchCase{0, {5, 7, 2}, {1, 11, 22}, 7, "0049cc36e382c9a0"},
                                           MatchCase{0, {8, 8, 8, 8}, {3, 9, 13, 23}, 8, "398dc7c0517349e7"},
                                           MatchCase{1, {7, -1}, {10, 0}, 9, "32ab1ea7712fc820"}));

// The search's hottest functions run a version built for the population-count instruction where
// the processor has one; the version without it must give the same results (it is what runs on
// a processor without the instruction).
TEST(BehaviourPin, SameResultsWithoutThePopcountInstruction) {
    Cpu::g_machinePopcount = false;
    EXPECT_FALSE(Cpu::UsePopcountInstruction());
    EXPECT_EQ(Hex(SimulatorHash(4, 2, 3000)), "b4e517787e29b159");
    EXPECT_EQ(Hex(ThinkHash(0, false, 2, 60)), "0f11a48f2438c91b");
    EXPECT_EQ(Hex(ThinkHash(2, false, 4, 60)), "02eab7bfee760368");
    Cpu::g_machinePopcount = true;
}

}  // namespace
}  // namespace Gumo
