// The fever rule's game mode: builds the fever rule block and every player as a fever player
// with a fever field, two garbage gauges, a fever gauge and a chain seed, and holds the match's
// chain pattern manager and colour sequences.
//
// The four presentation operations are empty here; the in-game views derive from the mode to
// show the gauge sparks, the fever-time transfers and the fever timer.
#pragma once

#include <memory>

#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/player/game_mode.h"

namespace Gumo::GameMode {

class FeverMode : public Base {
public:
    // Registers its colour buffers with the current match manager and reads the set and round
    // counts of the fever setting record; loads pattern set 0.
    FeverMode();
    ~FeverMode() override;

    void BuildRuleBlock(RuleBlock& block, bool apply) override;
    IMatchPlayer* CreatePlayer(int index) override;
    const HandicapRow& GetHandicapRow(int level) const override { return FeverHandicapRow(level); }
    // Nothing is read or written while the setting names another rule.
    bool ExportSettings(u8 descriptor[12]) override;
    bool ImportSettings(const u8 descriptor[12]) override;

    // Presentation: gauge sparks fly for `frames` frames; fever time flies from one player to
    // another; fever time was added; the fever timer moves between home and the field.
    virtual void PlayFeverGaugeAdd(int /*player*/, u32 /*frames*/) {}
    virtual void PlayFeverGaugeCharge(int /*from*/, int /*to*/, float /*frames*/) {}
    virtual void PlayFeverTimeAdd(int /*player*/, u32 /*frames*/) {}
    virtual void SetFeverTimeDisplay(int /*player*/, float /*frames*/) {}

    // The game setting's rule when the mode was made (0: the fever rule).
    u32 GetRuleValue() const { return rule_; }
    ChainSeed::Manager& GetChainSeedManager() { return seeds_; }

private:
    u32 rule_;
    std::unique_ptr<ColorBuf::Base> colours_[2];
    ChainSeed::Manager seeds_;
};

// The game mode of a rule: the fever mode for 0, the classic mode otherwise.
std::unique_ptr<Base> CreateGameMode(u32 rule);

}  // namespace Gumo::GameMode
