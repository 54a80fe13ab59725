/*
 * Keeps one player's fever counts and fever time. While counting, the end frame decides:
 * UpdateTime derives the time left from it, so AddTime and DecreaseFeverTime move both by the same
 * amount. SetCounting(true) first ties the end frame to the owner's current frame.
 */
#include "src/game/rules/fever/fever_gauge.h"

#include <algorithm>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Fever {

void FeverGauge::AddCount() {
    count_ = uint8_t(std::min<uint32_t>(uint32_t(count_) + GetFeverModeSetting()->feverGain, maxCount_));
}

void FeverGauge::AddShownCount() {
    shownCount_ = uint8_t(std::min<uint32_t>(uint32_t(shownCount_) + GetFeverModeSetting()->feverGain, maxCount_));
}

void FeverGauge::AddChainTime(uint32_t chain) {
    // A chain of 3 adds 30 frames; below 2 the unsigned formula would wrap to a huge number.
    if (chain < 3) return;
    AddTime(chain * 30 - 60, true);
}

void FeverGauge::AddTime(uint32_t d, bool needsTime) {
    if (paused_ || (needsTime && time_ == 0)) return;
    const uint32_t next = std::min(time_ + d, maxTime_);
    if (counting_) endFrame_ += next - time_;
    time_ = next;
    owner_->PlayFeverTimeAdd(owner_->GetIndex(), d);
}

void FeverGauge::DecreaseFeverTime(uint32_t n) {
    const uint32_t taken = std::min(n, time_);
    time_ -= taken;
    if (counting_) endFrame_ -= taken;
}

void FeverGauge::Reset() {
    count_ = shownCount_ = initialCount_;
    time_ = initialTime_;
}

void FeverGauge::SetCounting(bool on) {
    counting_ = on;
    if (on) endFrame_ = owner_->GetFrame() + time_;
}

bool FeverGauge::UpdateTime() {
    const uint32_t frame = owner_->GetFrame();
    if (paused_) {
        // The end frame moves along with the clock during a pause, so no time is lost.
        endFrame_ = frame + time_;
        return false;
    }
    const uint32_t old = time_;
    // The signed difference turns a passed end frame negative instead of huge.
    const int32_t diff = int32_t(endFrame_ - frame);
    const uint32_t rest = diff > 0 ? uint32_t(diff) : 0;
    if (rest == 0 && old == 0) return true;
    time_ = rest;
    if (rest > 0) {
        // Going from 300 to 299 frames warns, from 301 to 300 does not.
        if (owner_->IsStatePlaying() && time_ <= 360 && time_ / 60 < old / 60) owner_->PlayPlayerSe(kWarningSe);
        return false;
    }
    if (owner_->IsStatePlaying()) owner_->PlayPlayerSe(kEndSe);
    time_ = 0;
    return true;
}

}  // namespace Gumo::Fever
