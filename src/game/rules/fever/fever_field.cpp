/*
 * Runs the turn into and out of fever time as a small step machine inside resolve phases 12 and
 * 13. RushField keeps the step, its start frame and the angle, and calls begin, swap, end and
 * finish hooks; FeverField extends them to save the cells, switch the fever state and later put
 * the cells back. ResolveSettle decides when to enter or leave, ResolveAllClear chooses the next
 * pattern's size and DropChainSeed uses that size up. Overrides that extend a rush hook call the
 * base version first, because it sets values, such as the field mode, that they then replace. The
 * pulse and focus values advance separately, in UpdatePulse.
 */
#include "src/game/rules/fever/fever_field.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "src/game/rules/fever/fever_gauge.h"

namespace Gumo::Field {
namespace {

constexpr uint32_t kTurnFrames = 15;
// Angles are 16 bits wide, 65536 to a full turn. Fifteen steps of 1092 make 16380, just under a
// quarter turn; the way back starts at three quarters (49152) and reaches 65532, after which the
// end hook sets the angle to exactly 0.
constexpr uint32_t kAngleStep = 1092;
constexpr uint16_t kAngleBack = 49152;
constexpr uint32_t kRushStartVoice = 30;
constexpr uint32_t kRushInSe = 19;
constexpr uint32_t kRushOutSe = 22;
constexpr uint32_t kVoiceGrow = 34;
constexpr uint32_t kVoiceShrink = 35;
constexpr uint32_t kAllClearSe = 18;
constexpr uint32_t kAllClearVoice = 27;

// A character voice played after a delay, unless it could not start within 240 frames.
class VoicePlayTask : public FieldWork {
public:
    // Both limits count from creation: with a delay of 20 at frame 1000, the voice may start from
    // frame 1020 and is given up at frame 1240, however long another voice was busy.
    VoicePlayTask(FieldOwner* player, IFeverOwner* fever, uint32_t voice, uint32_t delay)
        : player_(player), fever_(fever), voice_(voice), start_(player->GetFrame() + delay),
          expiry_(player->GetFrame() + 240) {}
    // True keeps the work waiting and false finishes it. Whether the match is still playing is
    // asked only when the voice could start; if it is not, the voice is dropped, not delayed.
    bool Execute() override {
        const uint32_t frame = player_->GetFrame();
        if (frame >= expiry_) return false;
        if (frame < start_ || fever_->IsVoiceBusy()) return true;
        if (fever_->IsMatchPlaying()) player_->PlayPlayerVoice(voice_);
        return false;
    }

private:
    FieldOwner* player_;
    IFeverOwner* fever_;
    uint32_t voice_;
    uint32_t start_;
    uint32_t expiry_;
};

// All-clear fever time, 16 frames after the all clear (also outside fever: it lengthens the next).
class AllClearExecTask : public FieldWork {
public:
    AllClearExecTask(FieldOwner* player, IFeverOwner* fever)
        : player_(player), fever_(fever), target_(player->GetFrame() + 16) {}
    bool Execute() override {
        if (player_->GetFrame() < target_) return true;
        // The gauge is fetched when the time comes, not when the work is queued, so a gauge that
        // is absent by then is simply skipped.
        if (Fever::FeverGauge* g = fever_->GetFeverGauge()) g->AddAllClearTime();
        return false;
    }

private:
    FieldOwner* player_;
    IFeverOwner* fever_;
    uint32_t target_;
};

bool NearlyZero(float v) { return std::fabs(v) < 1.0e-4f; }

}  // namespace

// ===================================================================== rush field

RushField::RushField(FieldOwner* owner, IRushOwner* rush, uint32_t columns, uint32_t rows)
    : GumoFieldBase(owner, columns, rows), rush_(rush), rule_(owner->GetRuleKind()) {
    // A random order of the five pulse variants: five draws from the player's generator.
    uint8_t list[5] = {0, 1, 2, 3, 4};
    for (uint32_t k = 0; k < 5; ++k) {
        const uint32_t left = 5 - k;
        // The min keeps j inside the part of the list still in use. If the first draw is 2,
        // variant 2 is taken and 0, 1, 3, 4 remain. The last round has one entry left but still
        // draws, which keeps the count at five.
        const uint32_t j = std::min(owner->Rand(left), left - 1);
        pulseVariants_[k] = list[j];
        for (uint32_t i = j; i + 1 < left; ++i) list[i] = list[i + 1];
    }
    // In the endless mode the second player's field never plays the rush-start voice.
    firstVoice_ = !(owner->GetGameType() == 2 && owner->GetIndex() == 1);
}

void RushField::Reset() {
    // Under the fever rule a fever chain's reset keeps the player's garbage hold.
    const bool hold = owner_->GetGarbageHold();
    GumoFieldBase::Reset();
    // Written after the base reset, so it has the last word on the hold; under other rules the
    // hold is always cleared here.
    owner_->SetGarbageHold(rule_ == 0 ? hold : false);
}

Obj::GumoObjBase* RushField::CreatePiece(int x, int y, uint32_t kind) {
    if (kind >= kColour1 && kind <= kColour5) return new Obj::ColorGumoFever(this, x, y, kind);
    return GumoFieldBase::CreatePiece(x, y, kind);
}

void RushField::StepResolve() {
    // The base step runs first and may itself set phase 12 or 13 through ResolveSettle, so a rush
    // can begin within the same step.
    GumoFieldBase::StepResolve();
    // Every wait of these fields runs down twice per step.
    if (ConsumeWait()) return;
    if (phase_ == 12) {
        RunRushIn();
    } else if (phase_ == 13) {
        RunRushOut();
    }
}

void RushField::ResolveWaitSeed() {
    if (erasing_ || moving_) return;
    owner_->NotifyTutorialPhase(8);
    EndResolve();
}

// Step 0 begins, 1 turns away, 2 turns back and 3 finishes. The finish hook has to move the phase
// on: with rushStep_ back at 0, staying in phase 12 would start the rush again.
void RushField::RunRushIn() {
    const uint32_t frame = owner_->GetFrame();
    switch (rushStep_) {
        case 0:
            RushInBegin();
            rushStart_ = frame;
            break;
        case 1:
            fieldAngle_ = static_cast<uint16_t>((frame - rushStart_) * kAngleStep);
            // The frame lead is asked for only once the 15 frames are over, and the content is
            // swapped at the first step where both conditions hold.
            if (frame >= rushStart_ + kTurnFrames && owner_->WaitFrameLead(0)) {
                RushInSwap();
                // Restarts the clock, so the turn back lasts its full 15 frames even when the swap
                // came late.
                rushStart_ = frame;
            }
            break;
        case 2:
            visible_ = true;
            fieldAngle_ = static_cast<uint16_t>((frame - rushStart_) * kAngleStep + kAngleBack);
            if (frame >= rushStart_ + kTurnFrames) RushInEnd();
            break;
        case 3:
            // Reached only after the wait set by RushInEnd has run down, since StepResolve returns
            // before this while a wait is left.
            RushInFinish();
            rushStep_ = 0;
            break;
        default:
            rushStep_ = 0;
            break;
    }
}

// The same four steps as RunRushIn with the other hooks. RushOutEnd sets no wait of its own, so
// the finish is not held back as it is on the way in.
void RushField::RunRushOut() {
    const uint32_t frame = owner_->GetFrame();
    switch (rushStep_) {
        case 0:
            RushOutBegin();
            rushStart_ = frame;
            break;
        case 1:
            fieldAngle_ = static_cast<uint16_t>((frame - rushStart_) * kAngleStep);
            if (frame >= rushStart_ + kTurnFrames && owner_->WaitFrameLead(0)) {
                RushOutSwap();
                rushStart_ = frame;
            }
            break;
        case 2:
            visible_ = true;
            fieldAngle_ = static_cast<uint16_t>((frame - rushStart_) * kAngleStep + kAngleBack);
            if (frame >= rushStart_ + kTurnFrames) RushOutEnd();
            break;
        case 3:
            RushOutFinish();
            rushStep_ = 0;
            break;
        default:
            rushStep_ = 0;
            break;
    }
}

void RushField::RushInBegin() {
    if (firstVoice_) {
        owner_->PlayPlayerVoice(kRushStartVoice);
        firstVoice_ = false;
    }
    rush_->RushMarkGauge(0);
    rush_->RushMarkGauge(1);
    rushStep_ = 1;
}

// The field is hidden here and shown again by step 2 of the next run, so the change of content is
// not seen. The pulse starts from zero for the new content.
void RushField::RushInSwap() {
    pulseTime_ = pulseLevel_ = pulseVelocity_ = 0.0f;
    pulsePhaseA_ = pulsePhaseB_ = 0;
    owner_->PlayPlayerSe(kRushInSe);
    rush_->RushSetCurrentGauge(1);
    visible_ = false;
    swapped_ = true;
    fieldAngle_ = kAngleBack;
    rushStep_ = 2;
}

void RushField::RushInEnd() {
    fieldAngle_ = 0;
    SetWait(12.0f);
    fieldMode_ = kModeNormal;
    rushStep_ = 3;
}

void RushField::RushOutBegin() {
    rush_->RushMarkGauge(0);
    fieldMode_ = kModeRush;
    rushStep_ = 1;
}

void RushField::RushOutSwap() {
    owner_->PlayPlayerSe(kRushOutSe);
    // Garbage is directed back to the first gauge before the merge, so the second gauge is no
    // longer the current one when its garbage moves over.
    rush_->RushSetCurrentGauge(0);
    rush_->RushMergeGauges();
    visible_ = false;
    swapped_ = false;
    fieldAngle_ = kAngleBack;
    rushStep_ = 2;
}

void RushField::RushOutEnd() {
    fieldAngle_ = 0;
    rushStep_ = 3;
}

void RushField::RushOutFinish() {
    // Under the fever rule the garbage of the turn drops next.
    if (rule_ == 0) {
        phase_ = 8;
    } else {
        EndResolve();
    }
}

void RushField::StartPulse() {
    // The index moves on before it is used, so a new field's first pulse takes entry 1 of the
    // shuffled list, and entry 0 comes up at the fifth.
    pulseIndex_ = static_cast<uint8_t>((pulseIndex_ + 1) % 5);
    pulseTime_ = 8.0f;
    pulseVelocity_ = 0.0f;
}

// A pulse swells quickly and fades slowly. With both speeds at 1 and a level of 0, the velocity
// goes 2, 4, 6, 8 and stays at 8; the level after each frame is 2, 5.8, 11.6, 19.4 and so on up to
// 50.6 when the 8 frames are over. It then loses 0.2 a frame until it rests at 4.
void RushField::UpdatePulse() {
    const float s = rush_->RushCurrentSpeed();
    const float g = rush_->RushStepSpeed();
    if (pulseTime_ > 0.0f) {
        pulseVelocity_ = std::min(pulseVelocity_ + s * 2.0f, 8.0f);
        pulseLevel_ = std::min(pulseLevel_ + std::trunc(g * pulseVelocity_), 56.0f);
        pulseTime_ -= s;
    }
    if (pulseLevel_ > 4.0f) {
        pulseLevel_ -= s / 5.0f;
        if (pulseLevel_ < 4.0f) pulseLevel_ = 4.0f;
    }
    // The fraction is cut off in each frame and not carried over: at step speed 1, a level of 50.6
    // advances phase A by 3, and a level below 16 does not move it. Phase B uses the level held
    // within 10..12, so it keeps moving at the resting level.
    pulsePhaseA_ += static_cast<uint32_t>(static_cast<int32_t>(pulseLevel_ * g * 0.0625f));
    pulsePhaseB_ += static_cast<uint32_t>(static_cast<int32_t>(std::clamp(pulseLevel_, 10.0f, 12.0f) * g));
}

// ===================================================================== fever field

FeverField::FeverField(FieldOwner* owner, IFeverOwner* fever, uint32_t columns, uint32_t rows)
    : RushField(owner, fever, columns, rows), fever_(fever) {
    // Laid out like cells_, so CellIndex serves both.
    savedKinds_.assign(static_cast<size_t>(width_) * height_, 0);
    if (width_ > 4) deathColumn_[4] = 1;
}

// True also promises a gauge that is not null; RushOutSwap relies on this when it uses the gauge
// without a test of its own.
bool FeverField::FeverRules() const { return rule_ == 0 && fever_->GetFeverGauge() != nullptr; }

uint32_t FeverField::GetFeverTime() const {
    const Fever::FeverGauge* g = fever_->GetFeverGauge();
    return g != nullptr ? g->GetTime() : 0;
}

bool FeverField::IsFeverTimeLow() const {
    const Fever::FeverGauge* g = fever_->GetFeverGauge();
    // True from 360 down to 0. Without a gauge it is false, although GetFeverTime then returns 0.
    return g != nullptr && g->GetTime() < 361;
}

void FeverField::RecordEvent(uint32_t kind) {
    ChainEventRecord r;
    FillChainRecord(r, kind, 0);
    owner_->RecordChainEvent(r);
}

// The next length is the chain plus 1, plus 2 more for a pending all clear, at most 15, and at
// most 2 below the last length but not under 3. After length 5, a chain of 6 gives 7. After length
// 8, a chain of 3 asks for 4, but the floor of 6 wins and the shrink voice is queued.
void FeverField::ChooseFeverPatternSize() {
    const int32_t raw = static_cast<int32_t>(lastFinishedChain_) + 1 + (allClearPending_ ? 2 : 0);
    int32_t size = std::min(raw, maxSize_);
    const int32_t floor = std::max(lastSize_ - 2, minSize_);
    // Above length 3 the floor lies below lastSize_, so steady can hold only when the last length
    // is 3 or less.
    const bool steady = lastSize_ >= raw && size >= floor && lastSize_ <= floor;
    const Fever::FeverGauge* g = fever_->GetFeverGauge();
    if (!steady && (g == nullptr || g->GetTime() > 30)) {
        AddWork(std::make_unique<VoicePlayTask>(owner_, fever_, lastSize_ < raw ? kVoiceGrow : kVoiceShrink, 20));
    }
    if (size < floor) size = floor;
    patternSize_ = lastSize_ = size;
}

void FeverField::ResolveAllClear() {
    GumoFieldBase::ResolveAllClear();
    // Only a finished chain in fever time replaces the pattern; otherwise the base handling is all
    // that happens.
    if (lastFinishedChain_ < 1 || !fever_->IsInFever()) return;
    // Must come before the reset and the clearing of lastFinishedChain_ below, since the size is
    // worked out from that chain.
    ChooseFeverPatternSize();
    if (Fever::FeverGauge* g = fever_->GetFeverGauge(); g != nullptr && rule_ == 0) {
        if (g->GetTime() != 0) {
            g->AddChainTime(lastFinishedChain_);
        } else {
            // With the time used up no further pattern is selected, because DropChainSeed ignores
            // size 0. lastSize_ keeps the chosen length, and the next fever starts from it.
            patternSize_ = 0;
        }
    }
    Reset();
    SetWait(30.0f);
    lastFinishedChain_ = 0;
}

// Returning without the base call leaves the phase as it is, so the field comes back here at the
// next step. Entry is held as soon as the shown count is full, but phase 12 waits for the real
// count. In fever time, UpdateTime returning true starts the way out. A dead field takes neither
// path.
void FeverField::ResolveSettle() {
    if (moving_ || !IsShakeIdle()) return;
    Fever::FeverGauge* g = fever_->GetFeverGauge();
    if (!IsDead() && rule_ == 0 && g != nullptr) {
        if (!fever_->IsInFever()) {
            if (g->GetShownCount() >= g->GetMaxCount()) {
                // Wait here until the gauge's count has caught up with what it shows.
                if (g->GetCount() >= g->GetMaxCount()) phase_ = 12;
                return;
            }
        } else if (g->UpdateTime()) {
            phase_ = 13;
            patternSize_ = 0;
            return;
        }
    }
    GumoFieldBase::ResolveSettle();
}

bool FeverField::WaitDropLead() { return owner_->WaitFrameLead(owner_->IsOnline() ? 17u : 0u); }

void FeverField::StartChainEffect() {
    if (chainCount_ != 0) StartPulse();
    GumoFieldBase::StartChainEffect();
}

bool FeverField::DropChainSeed() {
    if (patternSize_ > 0) {
        if (!noAllClearSeed_) fever_->SelectFeverPattern(static_cast<uint32_t>(patternSize_));
        // The size is used up even when noAllClearSeed_ prevents the selection, so it does not
        // select a pattern at a later drop. The base call then decides whether there is something
        // to drop.
        patternSize_ = 0;
    }
    return GumoFieldBase::DropChainSeed();
}

void FeverField::OnAllClear() {
    // Queued before the fever test, so both branches earn the time. In fever time the base handler
    // is not called; its place is taken by the sound, voice, effect and count below.
    if (fever_->IsFeverGaugeEnabled()) AddWork(std::make_unique<AllClearExecTask>(owner_, fever_));
    if (fever_->IsInFever()) {
        PlayFieldSe(kAllClearSe);
        if (lastFinishedChain_ < 3) owner_->PlayPlayerVoice(kAllClearVoice);
        if (Effect::Base* e = owner_->GetEffect()) e->PlayAllClear(owner_->GetIndex());
        ++allClearStat_;
    } else {
        GumoFieldBase::OnAllClear();
    }
    RecordEvent(kEventAllClear);
}

void FeverField::RushInBegin() {
    RushField::RushInBegin();
    owner_->SetPlayerReaction(5);
    if (FeverRules()) fever_->SetFeverTimeDisplay(30.0f);
}

void FeverField::RushInSwap() {
    RushField::RushInSwap();
    if (FeverRules()) fieldMode_ = kModeRush;
    // Saving also empties the field, so it has to happen while the field is hidden and before the
    // first fever pattern is dropped.
    SaveFieldKinds();
    fever_->SetInFever(true);
    RecordEvent(kEventFeverStart);
    if (CutIn::Base* c = owner_->GetCutIn()) c->PlayFeverCutIn(owner_->GetIndex());
}

void FeverField::RushInEnd() {
    RushField::RushInEnd();
    // 131 / 100 gives a base speed of 1.31 for the whole fever time; RushOutEnd sets it back to 1.
    SetBaseSpeed(static_cast<float>(feverSpeed_) / 100.0f);
    if (FeverRules()) fieldMode_ = kModeFever;
    // Starts from the last length, 5 in a new field, or 7 with an all clear pending. lastSize_
    // itself is not raised.
    patternSize_ = lastSize_ + (allClearPending_ ? 2 : 0);
    owner_->NotifyTutorialPhase(7);
}

void FeverField::RushInFinish() {
    // Replaces the base's EndResolve: the resolve goes on in phase 5 when a pattern was dropped,
    // and in phase 10 when there was none.
    phase_ = DropChainSeed() ? 5 : 10;
}

void FeverField::RushOutBegin() {
    RushField::RushOutBegin();
    if (FeverRules()) fever_->SetFeverTimeDisplay(30.0f);
}

void FeverField::RushOutSwap() {
    RushField::RushOutSwap();
    // The saved pieces return before OnFeverEnded, because a CPU player starts thinking on the
    // restored field there.
    RestoreFieldKinds();
    fever_->OnFeverEnded();
    fever_->SetInFever(false);
    RecordEvent(kEventFeverEnd);
    if (FeverRules()) {
        fever_->GetFeverGauge()->Reset();
        fieldMode_ = kModeNormal;
    }
}

void FeverField::RushOutEnd() {
    RushField::RushOutEnd();
    SetBaseSpeed(1.0f);
    owner_->NotifyTutorialPhase(11);
}

// Covers columns 1 to width - 2 and leaves out the last row. A big garbage block is stored as
// single garbage cells, so each cell can be put back on its own.
void FeverField::SaveFieldKinds() {
    for (uint32_t y = 0; y + 1 < height_; ++y) {
        for (uint32_t x = 1; x + 1 < width_; ++x) {
            const uint32_t k = cells_[CellIndex(static_cast<int>(x), static_cast<int>(y))].kind;
            savedKinds_[CellIndex(static_cast<int>(x), static_cast<int>(y))] = k == kBigGarbage ? kGarbage : k;
        }
    }
    ClearField();
}

void FeverField::RestoreFieldKinds() {
    ClearField();
    // Runs from the bottom up and stops at row 1, which also keeps the unsigned y from wrapping
    // below 0.
    for (uint32_t y = height_ - 2; y >= 1; --y) {
        for (uint32_t x = 1; x + 1 < width_; ++x) {
            const uint32_t k = savedKinds_[CellIndex(static_cast<int>(x), static_cast<int>(y))];
            if (k != 0) CreateObject(static_cast<int>(x), static_cast<int>(y), k, Obj::kRest);
        }
    }
    // Comes last, when all the saved garbage is in place and neighbouring cells can be joined.
    MergeBigGarbage();
}

// Aims the focus at the display centre, measured from the middle of the field: in 6 columns, a
// centre at x = 2 gives 2 + 0.5 - 3 = -0.5. The move starts from the present offset, so a pulse
// that interrupts an earlier move does not jump.
void FeverField::StartPulse() {
    RushField::StartPulse();
    focusHold_ = 60.0f;
    const Vec2 c = GetDisplayCenter();
    focusTarget_[0] = c.x + 0.5f - static_cast<float>(columns_) * 0.5f;
    focusTarget_[1] = c.y + 0.5f - static_cast<float>(rows_) * 0.5f;
    focusStart_[0] = focusOffset_[0];
    focusStart_[1] = focusOffset_[1];
    focusMove_ = 8.0f;
}

void FeverField::UpdatePulse() {
    RushField::UpdatePulse();
    const float s = rush_->RushCurrentSpeed();
    if (focusHold_ > 0.0f) {
        if (focusMove_ > 0.0f) {
            focusMove_ -= s;
            // focusMove_ counts down from 8, and 8 * 2048 = 16384 is a quarter turn. The sine
            // therefore falls from 1 (still at the start) to 0 (at the target); at 4 it is about
            // 0.71, with 29% of the way covered.
            const float k = TableSin(static_cast<uint32_t>(static_cast<int32_t>(focusMove_ * 2048.0f)) & 0xFFFFu);
            for (int i = 0; i < 2; ++i) focusOffset_[i] = focusTarget_[i] - (focusTarget_[i] - focusStart_[i]) * k;
        } else {
            focusOffset_[0] = focusTarget_[0];
            focusOffset_[1] = focusTarget_[1];
        }
        focusHold_ -= s;
        if (focusHold_ <= 0.0f) {
            // From here focusMove_ changes its role: it now counts up the time since the hold
            // ended, and the present offset is the start of the way back.
            focusMove_ = 0.0f;
            focusStart_[0] = focusOffset_[0];
            focusStart_[1] = focusOffset_[1];
        }
        return;
    }
    if (NearlyZero(focusOffset_[0]) && NearlyZero(focusOffset_[1])) {
        focusMove_ = 0.0f;
        focusOffset_[0] = focusOffset_[1] = 0.0f;
        return;
    }
    focusMove_ += s;
    // Worked out from the stored start and the elapsed time, not from the previous offset. At
    // speed 1 about half the offset is left after 35 frames; once both parts are below 0.0001, the
    // test above sets them to zero.
    const float decay = std::pow(0.98f, focusMove_);
    for (int i = 0; i < 2; ++i) focusOffset_[i] = focusStart_[i] * decay;
}

}  // namespace Gumo::Field
