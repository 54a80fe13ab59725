// Score: one per player. Turns each erase step of a chain into points and points into garbage.
//
// Rules:
// - The field reports every erase step: BeginStep, AddErased per group and per garbage piece,
//   EndErase; then ComputeScore(chain) and ComputeGarbage(chain, false).
// - Every counter saturates at its stated ceiling instead of wrapping.
// - `pending` keeps the points not yet turned into garbage, from link to link and chain to chain.
#pragma once

#include <cstdint>

#include "src/game/rules/field/rule_block.h"

namespace Gumo::Score {

// What the score asks of its player.
class Owner {
public:
    virtual const RuleBlock& GetRuleBlock() const = 0;
    // Chain power of a link index (link number - 1), in 1/32 units.
    virtual uint32_t GetChainPower(uint32_t linkIndex) const = 0;
    // Current target points (score points per garbage piece); at least 1.
    virtual uint32_t GetTargetPoints() const = 0;
    // The speed level of the player's field.
    virtual uint32_t GetFieldSpeedLevel() const = 0;

protected:
    ~Owner() = default;
};

// Digit codes of GetDigits: 0 blank, 1..10 digits 0..9, 11 multiplication sign.
class Base {
public:
    explicit Base(Owner* owner);
    virtual ~Base() = default;

    void BeginStep();
    void AddSpecial(uint32_t v);
    void AddErased(uint32_t kind, int32_t count);
    void EndErase();
    void ComputeScore(uint32_t chain);
    uint32_t ComputeGarbage(uint32_t chain, bool force);
    uint32_t PredictGarbage(uint32_t chain);
    uint32_t AddScore(uint32_t points, bool toPending);
    void ResetRound();
    uint32_t GetScore() const { return score_; }
    void SetScore(uint32_t v) { score_ = v; }
    uint32_t GetPending() const { return pending_; }
    void SetPending(uint32_t v) { pending_ = v; }
    void ResetEraseCounts();
    uint32_t GetErased() const { return erased_; }
    uint32_t GetMaxErased() const { return maxErased_; }
    uint32_t GetTotalErased() const { return totalErased_; }
    void SetTotalErased(uint32_t v) { totalErased_ = static_cast<uint16_t>(v > 9999 ? 9999 : v); }
    uint32_t GetColourErased(uint32_t i) const { return i < 5 ? colourErased_[i] : 0; }
    void SetColourErased(uint32_t i, uint32_t v);
    uint32_t GetGarbageErased() const { return garbageErased_; }
    uint32_t GetColourCount() const { return colourCount_; }
    uint32_t GetMaxColours() const { return maxColours_; }
    uint32_t GetColourMask() const { return colourMask_; }
    uint32_t GetRoundColourMask() const { return roundColourMask_; }
    uint32_t GetLastSpecial() const { return lastSpecial_; }
    uint32_t GetSpecialTotal() const { return specialTotal_; }
    uint32_t GetLastStepScore() const { return lastStepScore_; }
    uint32_t GetBonus() const { return bonus_; }  // after ComputeScore: multiplier in 1/32
    uint32_t GetErasePoints() const { return erasePoints_; }
    void SetBonusPercent(uint32_t v) { bonusPercent_ = static_cast<uint8_t>(v); }
    uint32_t GetBonusPercent() const { return bonusPercent_; }
    const uint32_t* GetDigits() const { return digits_; }
    void MakeStepDigits();
    void MakeScoreDigits();
    Base* Clone() const;  // same player and boost level, counters zero
    void SetBoostLevel(uint32_t v) { boostLevel_ = v > 5 ? 5 : v; }
    uint32_t GetBoostLevel() const { return boostLevel_; }

private:
    Owner* owner_;
    RuleBlock rule_{};
    uint32_t bonus_ = 0;
    uint16_t erased_ = 0;
    uint16_t maxErased_ = 0;
    uint16_t totalErased_ = 0;
    uint16_t colourErased_[5] = {};
    uint16_t garbageErased_ = 0;
    uint16_t specialErased_ = 0;
    uint16_t colourMask_ = 0;
    uint16_t roundColourMask_ = 0;
    uint16_t colourCount_ = 0;
    uint8_t maxColours_ = 0;
    uint16_t erasePoints_ = 0;
    uint8_t bonusPercent_ = 0;
    uint8_t speedLevel_ = 0;
    uint32_t score_ = 0;
    uint32_t pending_ = 0;
    uint32_t lastStepScore_ = 0;
    uint32_t digits_[8] = {};
    uint16_t lastSpecial_ = 0;
    uint16_t specialTotal_ = 0;
    uint32_t boostLevel_ = 0;
};

using IBase = Base;

}  // namespace Gumo::Score
