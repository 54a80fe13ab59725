// The fields of the fever rule.
//
// RushField: the rush, two extra resolve phases in which the field turns away (15 frames), swaps
// its content while hidden, and turns back (15 frames): phase 12 into fever time, phase 13 back
// out of it; and the pulse values the presentation reads. Every resolve wait of these fields runs
// down twice per step.
//
// FeverField: when fever starts (a full fever gauge at a settle) the field's content is saved and
// the field starts empty with a stored chain pattern; each chain fired in fever time adds fever
// time, blows the field empty and drops a new pattern whose length follows the chain; when the
// fever time has run out the saved content returns. All-clear time and the size voices are
// delayed work items of the field.
//
// Rules: the fever additions run only under the fever rule (rule 0) with a fever gauge; the field
// reaches its player's fever state through IFeverOwner. Main thread only, inside the game step.
#pragma once

#include <cstdint>
#include <vector>

#include "src/game/rules/field/field.h"

namespace Gumo::Fever {
class FeverGauge;
}

namespace Gumo::Field {

// What the rush needs of its player beyond FieldOwner.
class IRushOwner {
public:
    virtual void RushMarkGauge(int gauge) = 0;        // the gauge starts its slide
    virtual void RushSetCurrentGauge(int gauge) = 0;  // where garbage now goes
    virtual void RushMergeGauges() = 0;               // the second gauge's garbage joins the first
    // The match's speed values for the pulse (current speed, step speed).
    virtual float RushCurrentSpeed() const { return 1.0f; }
    virtual float RushStepSpeed() const { return 1.0f; }

protected:
    ~IRushOwner() = default;
};

// What the fever field needs of its (fever) player.
class IFeverOwner : public IRushOwner {
public:
    virtual Fever::FeverGauge* GetFeverGauge() = 0;  // null without a gauge
    virtual bool IsInFever() const = 0;
    virtual void SetInFever(bool on) = 0;
    virtual bool IsFeverGaugeEnabled() const = 0;
    // Selects the fever pattern of `size` (a random variant) for the next drop.
    virtual void SelectFeverPattern(uint32_t size) = 0;
    virtual void SetFeverTimeDisplay(float /*frames*/) {}
    virtual bool IsVoiceBusy() const { return false; }
    virtual bool IsMatchPlaying() const { return true; }
    // Fever time is over: a CPU player starts thinking again on the restored field.
    virtual void OnFeverEnded() {}

protected:
    ~IFeverOwner() = default;
};

// Field modes read by the presentation and the danger test.
enum FieldMode : uint32_t { kModeNormal = 0, kModeRush = 1, kModeFever = 2 };

// Replay event kinds of the fever fields.
constexpr uint32_t kEventFeverStart = 5;
constexpr uint32_t kEventFeverEnd = 6;
constexpr uint32_t kEventAllClear = 7;

class RushField : public GumoFieldBase {
public:
    RushField(FieldOwner* owner, IRushOwner* rush, uint32_t columns = 6, uint32_t rows = 12);

    void Reset() override;
    int GetGravityTopRow() const override { return 1; }
    Obj::GumoObjBase* CreatePiece(int x, int y, uint32_t kind) override;

    uint32_t GetRushStep() const { return rushStep_; }
    uint32_t GetFieldMode() const { return fieldMode_; }
    void SetFieldMode(uint32_t m) { fieldMode_ = m; }
    bool IsSwapped() const { return swapped_; }

    virtual void StartPulse();
    // Once per displayed frame (the player's UpdateFrame): pulse (and focus) animation values.
    virtual void UpdatePulse();
    uint8_t GetPulseVariant() const { return pulseVariants_[pulseIndex_]; }
    const uint8_t* GetPulseVariants() const { return pulseVariants_; }
    float GetPulseLevel() const { return pulseLevel_; }
    uint32_t GetPulsePhaseA() const { return pulsePhaseA_; }
    uint32_t GetPulsePhaseB() const { return pulsePhaseB_; }

protected:
    void StepResolve() override;
    void ResolveWaitSeed() override;

    void RunRushIn();
    void RunRushOut();
    virtual void RushInBegin();
    virtual void RushInSwap();
    virtual void RushInEnd();
    virtual void RushInFinish() { EndResolve(); }
    virtual void RushOutBegin();
    virtual void RushOutSwap();
    virtual void RushOutEnd();
    virtual void RushOutFinish();
    uint32_t RuleValue() const { return rule_; }

    IRushOwner* rush_;
    uint32_t rule_;

    uint8_t pulseVariants_[5] = {};
    uint8_t pulseIndex_ = 0;
    float pulseTime_ = 0.0f;
    float pulseLevel_ = 0.0f;
    float pulseVelocity_ = 0.0f;
    uint32_t pulsePhaseB_ = 0;
    uint32_t pulsePhaseA_ = 0;
    bool swapped_ = false;
    uint32_t rushStep_ = 0;
    uint32_t rushStart_ = 0;
    bool firstVoice_ = true;
    uint32_t fieldMode_ = kModeNormal;
};

class FeverField : public RushField {
public:
    FeverField(FieldOwner* owner, IFeverOwner* fever, uint32_t columns = 6, uint32_t rows = 12);

    uint32_t GetFeverTime() const;
    bool IsFeverTimeLow() const;
    void SetFeverPatternSize(int32_t n) { patternSize_ = lastSize_ = n; }
    int32_t GetPatternSize() const { return patternSize_; }
    int32_t GetLastSize() const { return lastSize_; }
    // Chooses the next fever pattern's length from the chain just fired (and a pending all clear);
    // a size voice is scheduled when the length changes noticeably.
    void ChooseFeverPatternSize();

    void StartChainEffect() override;
    bool DropChainSeed() override;
    void OnAllClear() override;
    void StartPulse() override;
    void UpdatePulse() override;

    float GetFocusX() const { return focusOffset_[0]; }
    float GetFocusY() const { return focusOffset_[1]; }

    // Saves the playing cells (a 2 x 2 garbage block as plain garbage) and empties the field.
    void SaveFieldKinds();
    // Empties the field and puts the saved pieces back (row 0 is not put back).
    void RestoreFieldKinds();

protected:
    void ResolveAllClear() override;
    void ResolveSettle() override;
    // Online, the turn's garbage waits for a frame lead of 17 (the other fields: 23).
    bool WaitDropLead() override;
    void RushInBegin() override;
    void RushInSwap() override;
    void RushInEnd() override;
    void RushInFinish() override;
    void RushOutBegin() override;
    void RushOutSwap() override;
    void RushOutEnd() override;

private:
    bool FeverRules() const;
    void RecordEvent(uint32_t kind);

    IFeverOwner* fever_;
    int32_t patternSize_ = 0;
    int32_t lastSize_ = 5;
    std::vector<uint32_t> savedKinds_;
    float focusHold_ = 0.0f;
    float focusOffset_[2] = {};
    float focusTarget_[2] = {};
    float focusStart_[2] = {};
    float focusMove_ = 0.0f;
    int32_t minSize_ = 3;
    int32_t maxSize_ = 15;
    uint32_t feverSpeed_ = 131;
};

}  // namespace Gumo::Field
