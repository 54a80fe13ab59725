// Test double of a fever player for field and chain-seed tests: the field tests' offline owner
// under the fever rule, with a fever gauge, a chain seed on the generated pattern files and a
// record of the rush's gauge calls.
#pragma once

#include <memory>

#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/fever/fever_field.h"
#include "src/game/rules/fever/fever_gauge.h"
#include "tests/game/rules/field/test_owner.h"

namespace fevertest {

using namespace Gumo;

struct GaugeOwner : Fever::IGaugeOwner {
    const uint32_t* frame;
    explicit GaugeOwner(const uint32_t* f) : frame(f) {}
    uint32_t GetFrame() const override { return *frame; }
    uint8_t GetIndex() const override { return 0; }
    bool IsStatePlaying() const override { return true; }
    void PlayPlayerSe(uint32_t) override {}
    void PlayFeverTimeAdd(uint8_t, uint32_t) override {}
};

struct FeverOwner final : fieldtest::TestOwner, Field::IFeverOwner, ChainSeed::ISeedOwner {
    explicit FeverOwner(ChainSeed::Manager* patterns) : gaugeOwner(&frame), gauge(&gaugeOwner), chainSeed(this, patterns) {
        rule = FeverRuleBlock();
    }
    uint32_t GetRuleKind() const override { return ruleKind; }

    // chain seed of the field
    bool HasChainSeed() const override { return true; }
    bool DropChainSeed() override { return chainSeed.DropSeed(); }
    void RequestAllClearSeed() override { chainSeed.SelectPattern(4, -1); }

    // IFeverOwner
    void RushMarkGauge(int g) override { rec.Add("mark " + std::to_string(g)); }
    void RushSetCurrentGauge(int g) override { currentGauge = g; }
    void RushMergeGauges() override { ++merges; }
    Fever::FeverGauge* GetFeverGauge() override { return &gauge; }
    bool IsInFever() const override { return inFever; }
    void SetInFever(bool on) override {
        inFever = on;
        gauge.SetCounting(on);
    }
    bool IsFeverGaugeEnabled() const override { return true; }
    void SelectFeverPattern(uint32_t size) override {
        rec.Add("select " + std::to_string(size));
        chainSeed.SelectPattern(static_cast<uint8_t>(size), -1);
    }

    // ISeedOwner
    uint32_t SeedRand(uint32_t n) override { return Rand(n); }
    uint8_t SeedColourCount() const override { return colours; }
    Field::GumoFieldBase* SeedField() override { return field; }
    uint32_t SeedRule() const override { return seedRule; }
    uint32_t SeedClassicColour(uint32_t c) const override { return classicOrder[(c - 1) % 5]; }

    GaugeOwner gaugeOwner;
    Fever::FeverGauge gauge;
    ChainSeed::GumoChainSeedBase chainSeed;
    bool inFever = false;
    int currentGauge = 0;
    int merges = 0;
    uint8_t colours = 4;
    uint32_t seedRule = 0;
    uint32_t ruleKind = 0;
    uint32_t classicOrder[5] = {3, 5, 1, 2, 4};
};

// Kinds of rows 2..14, columns 1..6 (the layout of a chain tool field line).
inline void ReadKinds(const Field::GumoFieldBase& f, uint32_t kinds[78]) {
    for (int row = 2; row <= 14; ++row)
        for (int c = 1; c <= 6; ++c) kinds[(row - 2) * 6 + c - 1] = f.GetCell(c, row)->kind;
}

}  // namespace fevertest
