// The player of the fever rule: a second chain power table used in fever time, the fever gauge
// and the chain seed, and the delayed additions to the gauge and the fever time after offsets.
//
// Rules:
// - Offsetting garbage fills the fever gauge: the shown count rises when the offsetting attack
//   is launched, the count itself 32 frames (at speed 1) after the attack has landed, when the
//   presentation's flying effect has arrived. The fever field starts fever only once both are
//   full.
// - A player whose garbage another player offsets gains 60 frames of fever time, 32 frames later,
//   unless it is in fever or its fever time is full.
// - While in fever the player knows no danger and reacts calmly; the fever chain power table
//   applies.
// - The chain seed is the base player's; the fever field asks it for the fever patterns.
// - The fever behaviour runs only under the fever rule (the game setting's rule 0 at construction).
#pragma once

#include <memory>

#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/fever/fever_field.h"
#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Player {

class FeverPlayer : public GumoPlayer, public Field::IFeverOwner {
public:
    FeverPlayer(GameMode::Base* mode, int index, int teamNumber, i32 character);
    ~FeverPlayer() override;

    // ----- links -----
    void SetFeverGauge(std::unique_ptr<Fever::FeverGauge> gauge) { gauge_ = std::move(gauge); }
    Fever::FeverGauge* GetFeverGauge() override { return gauge_.get(); }
    const Fever::FeverGauge* GetFeverGauge() const { return gauge_.get(); }
    Field::FeverField* GetFeverField() const;
    // What the fever gauge of this player reports to (frame, index, sounds, the mode's presentation).
    Fever::IGaugeOwner* GetGaugeOwner();

    void SetInFever(bool on) override;
    bool IsInFever() const override { return inFever_; }
    void SetFeverGaugeEnabled(bool on) { gaugeEnabled_ = on; }
    bool IsFeverGaugeEnabled() const override { return gaugeEnabled_; }
    // The fever gauge's shown count rises (with the gauge enabled and present).
    void AddFeverCount2() override;
    uint32_t GetFeverChainPower(uint32_t index) const { return feverPower_[index < 24 ? index : 23]; }

    // ----- player operations -----
    void InitPlayer() override;
    // The field's pulse and focus, once per displayed frame.
    void UpdateFrame() override;
    uint32_t GetChainPower(uint32_t chain) const override;
    void NotifyOffsetSources() override;
    void OnGarbageOffset(GumoPlayerBase* offsetting) override;
    u32 GetBgmVariant() const override;
    void ApplyHandicap(int row, bool apply) override;
    void ApplyPowerPercent(u32 percent) override;
    bool IsInDanger() override;

    // ----- Field::IFeverOwner -----
    void RushMarkGauge(int gauge) override { MarkGauge(gauge); }
    void RushSetCurrentGauge(int gauge) override { SetCurrentGauge(static_cast<u8>(gauge)); }
    void RushMergeGauges() override { MergeGauges(); }
    float RushCurrentSpeed() const override;
    float RushStepSpeed() const override;
    void SelectFeverPattern(uint32_t size) override;
    void SetFeverTimeDisplay(float frames) override;
    bool IsVoiceBusy() const override;
    bool IsMatchPlaying() const override;
    void OnFeverEnded() override;

    // ----- ChainSeed::ISeedOwner -----
    uint32_t SeedRule() const override { return rule_; }

    uint32_t GetRuleValue() const { return rule_; }

protected:
    void UpdateReaction() override;
    void UpdateDangerBySpace() override;

private:
    class GaugeLink;

    std::unique_ptr<GaugeLink> gaugeLink_;
    std::unique_ptr<Fever::FeverGauge> gauge_;
    bool inFever_ = false;
    u32 feverPower_[24] = {};
    bool gaugeEnabled_ = true;
    u32 rule_;
};

}  // namespace Gumo::Player
