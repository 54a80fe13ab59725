/*
 * Scores one erase step at a time and carries its points over into garbage. Each stage, from
 * BeginStep through the Add calls and EndErase to ComputeScore and ComputeGarbage, reads fields
 * the earlier ones left. bonus_ changes meaning on the way: plain bonus units up to EndErase, the
 * final multiplier in 1/32 after ComputeScore. pending_ outlives the step, so a remainder too
 * small for one garbage piece counts towards later ones.
 */
#include "src/game/rules/field/score.h"

namespace Gumo::Score {
namespace {

constexpr uint32_t kMaxScore = 99999999u;
constexpr uint32_t kBoostPercent[6] = {0, 50, 120, 150, 180, 200};

uint16_t Add9999(uint16_t a, int32_t b) {
    const int64_t v = static_cast<int64_t>(a) + b;
    return static_cast<uint16_t>(v > 9999 ? 9999 : v);
}

// Fills `out[0..n)` with the decimal digits of v as digit codes, leading zeros blank unless
// `zeros`; the last digit is always shown.
void FillDigits(uint32_t* out, uint32_t n, uint32_t v, bool zeros) {
    for (uint32_t i = n; i-- > 0;) {
        out[i] = v % 10u + 1u;
        v /= 10u;
    }
    if (zeros) return;
    // Code 1 is the digit 0, so blanking stops at the first other digit; i + 1 < n spares the last
    // cell.
    for (uint32_t i = 0; i + 1 < n && out[i] == 1u; ++i) out[i] = 0;
}

}  // namespace

Base::Base(Owner* owner) : owner_(owner) { MakeScoreDigits(); }

void Base::BeginStep() {
    // The copy keeps one set of bonuses for the whole step, even if the owner's block changes
    // meanwhile.
    rule_ = owner_->GetRuleBlock();
    bonus_ = 0;
    erased_ = 0;
    garbageErased_ = 0;
    specialErased_ = 0;
    colourMask_ = 0;
    colourCount_ = 0;
    lastSpecial_ = 0;
    speedLevel_ = static_cast<uint8_t>(owner_->GetFieldSpeedLevel());
}

void Base::AddSpecial(uint32_t v) {
    specialTotal_ = static_cast<uint16_t>(specialTotal_ + v > 9999 ? 9999 : specialTotal_ + v);
    lastSpecial_ = static_cast<uint16_t>(v);
    colourMask_ |= 0x40;
}

void Base::AddErased(uint32_t kind, int32_t count) {
    if (count <= 0) return;
    if (kind >= 1 && kind <= 5) {
        erased_ = static_cast<uint16_t>(erased_ + count);
        totalErased_ = Add9999(totalErased_, count);
        colourMask_ |= static_cast<uint16_t>(1u << (kind - 1));
        colourErased_[kind - 1] = Add9999(colourErased_[kind - 1], count);
        // Sizes from 12 up share the last entry; the early return for count <= 0 keeps size - 1
        // from going below 0.
        const int32_t size = count < 12 ? count : 12;
        bonus_ += rule_.groupBonus[size - 1];
    } else if (kind == 6) {
        garbageErased_ += 1;
    } else if (kind == 7) {
        garbageErased_ += 6;
        bonus_ += 1;
    } else if (kind == 8) {
        specialErased_ += 1;
    }
}

void Base::EndErase() {
    if (colourMask_ != 0) {
        roundColourMask_ |= colourMask_;
        uint16_t n = 0;
        for (int b = 0; b < 5; ++b) n += (colourMask_ >> b) & 1u;
        colourCount_ = n;
        // Special pieces mark the step (bit 6) without a colour: no colour bonus then.
        if (n > 0) bonus_ += rule_.colourBonus[n - 1];
    }
    if (erased_ > maxErased_) maxErased_ = erased_;
    if (colourCount_ > maxColours_) maxColours_ = static_cast<uint8_t>(colourCount_);
}

// Run this once per step, since it overwrites its own input bonus_. With power 256, no bonus
// percent and one classic group of 5, the multiplier is 2 x 32 + 256 = 320, the points are 50 and
// the score is 50 x 320 / 32 = 500.
void Base::ComputeScore(uint32_t chain) {
    uint32_t bonus = bonus_ * 32u;
    const uint32_t link = chain < 99 ? chain : 99;
    const uint32_t power = owner_->GetChainPower(link > 0 ? link - 1 : 0);
    uint64_t multiplier = (static_cast<uint64_t>(bonus) + power) * (100u + bonusPercent_) / 100u;
    // Keeps the multiplier between 1x and 999x, which fits the three digits in MakeStepDigits.
    if (multiplier < 32) multiplier = 32;
    if (multiplier > 31968) multiplier = 31968;
    bonus_ = static_cast<uint32_t>(multiplier);
    uint16_t points = static_cast<uint16_t>((erased_ + garbageErased_) * 10u);
    if (rule_.Has(kRuleSpeedScaledPoints)) points = static_cast<uint16_t>(speedLevel_ * points);
    if (points > 9990) points = 9990;
    erasePoints_ = points;
    lastStepScore_ = static_cast<uint32_t>(static_cast<uint64_t>(points) * bonus_ / 32u);
    AddScore(lastStepScore_, true);
}

uint32_t Base::ComputeGarbage(uint32_t chain, bool force) {
    uint32_t t = owner_->GetTargetPoints();
    if (t == 0) t = 1;
    // Below the shortest sending link the saved points are dropped, not kept for later, unless
    // force is set.
    if (rule_.minChain > chain && !force) {
        pending_ = 0;
        return 0;
    }
    // With 500 pending and a target of 70, q is 7 and 10 points stay; boost level 2 adds 7 x 120 /
    // 100 = 8, giving 15.
    const uint32_t q = pending_ / t;
    pending_ %= t;
    uint32_t g = q + static_cast<uint32_t>(
                         static_cast<int64_t>(kBoostPercent[boostLevel_]) * q / 100);
    if (specialErased_ != 0) {
        // Each special piece adds 3 at link 1, 6 at link 2 and 12 at link 3.
        g += chain == 1 ? 3u * specialErased_ : (6u * chain - 6u) * specialErased_;
    }
    return g;
}

uint32_t Base::PredictGarbage(uint32_t chain) {
    uint32_t t = owner_->GetTargetPoints();
    if (t == 0) t = 1;
    uint32_t p = owner_->GetChainPower(chain > 0 ? chain - 1 : 0);
    if (p < 32) p = 32;
    if (p > 31968) p = 31968;
    // Assumes 40 erase points without group or colour bonus and leaves pending_ alone: power 512
    // gives 640 points, or 9 pieces at a target of 70.
    const uint32_t q = (p * 40u / 32u) / t;
    return q + static_cast<uint32_t>(static_cast<int64_t>(kBoostPercent[boostLevel_]) * q / 100);
}

uint32_t Base::AddScore(uint32_t points, bool toPending) {
    if (toPending) {
        const uint64_t p = static_cast<uint64_t>(pending_) + points;
        pending_ = static_cast<uint32_t>(p > kMaxScore ? kMaxScore : p);
    }
    const uint64_t s = static_cast<uint64_t>(score_) + points;
    score_ = static_cast<uint32_t>(s > kMaxScore ? kMaxScore : s);
    return score_;
}

void Base::ResetRound() {
    score_ = 0;
    maxErased_ = 0;
    maxColours_ = 0;
    roundColourMask_ = 0;
}

void Base::ResetEraseCounts() {
    totalErased_ = 0;
    for (auto& c : colourErased_) c = 0;
}

void Base::SetColourErased(uint32_t i, uint32_t v) {
    if (i < 5) colourErased_[i] = static_cast<uint16_t>(v > 9999 ? 9999 : v);
}

// Call after ComputeScore, when bonus_ is in 1/32. It shares digits_ with MakeScoreDigits, so the
// later call wins; 50 points at 10x give codes 0 0 6 1, 11, 0 2 1.
void Base::MakeStepDigits() {
    FillDigits(digits_, 4, erasePoints_, false);
    digits_[4] = 11;
    FillDigits(digits_ + 5, 3, bonus_ / 32u, false);
}

void Base::MakeScoreDigits() { FillDigits(digits_, 8, score_, true); }

Base* Base::Clone() const {
    Base* b = new Base(owner_);
    b->boostLevel_ = boostLevel_;
    return b;
}

}  // namespace Gumo::Score
