/*
 * Runs the pieces of a playing field, from colour pieces and garbage to walls and the falling
 * pair, as small state machines. SetState picks a handler and the settled_ flag, then calls an
 * OnEnter hook that subclasses override. Update then advances that handler by one step at the
 * field's animation speed; several states can also run backwards when the speed is negative. The
 * handlers share counter_, phase_, scratch_ and delay_, so each entry hook has to reset the ones
 * its handler reads. Moving to kRemoved only marks a piece: it is handed to the field for removal
 * at the end of the handler step in Update, so handlers may still touch their own members after
 * the change.
 */
#include "src/game/rules/field/field_object.h"

#include <algorithm>
#include <cmath>

#include "src/game/rules/field/field.h"

namespace Gumo::Obj {
namespace {

// Indexed by kind, 0 to 20. The table length and the bound tested in the two cell getters have to
// change together.
constexpr uint16_t kNormalCell[21] = {0, 0, 32, 64, 96, 128, 160, 175, 180, 30, 62,
                                      94, 126, 158, 30, 62, 94, 126, 158, 186, 179};
constexpr uint16_t kEraseCell[21] = {0, 16, 48, 80, 112, 144, 160, 176, 185, 0, 32,
                                     64, 96, 128, 0, 32, 64, 96, 128, 186, 179};

// The rows hold codes, not sprite offsets: GetGumoAnimOffset looks each code up in kCodeOffset, so
// 0 gives the plain cell, 1 gives +23 and 2 gives +24.
constexpr uint8_t kAnimA[23] = {1, 1, 1, 0, 2, 2, 0, 1, 1, 1, 0, 2, 2, 0, 1, 1, 0, 2, 0, 1, 1, 1, 1};
constexpr uint8_t kAnim2[23] = {1, 1, 1, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 2};
constexpr uint8_t kAnim3[23] = {1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 2, 1, 0, 2, 2, 0, 2, 2, 2, 2, 2};
constexpr uint8_t kAnim5[23] = {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 1, 0, 2, 2, 0, 2, 2, 2, 2, 2, 2};
constexpr uint8_t kAnim21[15] = {1, 1, 0, 2, 2, 2, 0, 1, 1, 0, 2, 2, 2, 0, 0};
constexpr uint8_t kCodeOffset[3] = {0, 23, 24};

// The last of the three landing rates as the single-precision value the bounce uses.
constexpr float kLandRate3 = 0.074999988f;

// Estimates how many steps a counter needs to get from `counter` to `end` at `v` per step. Adding
// v - 1 before the division rounds up for whole speeds: end 12 at v 5 gives 16 / 5 = 3.2, cut to
// 3. The negated test also turns away a NaN speed, and the cap keeps the float within what the
// integer cast can hold.
uint32_t PhaseFrames(float end, float counter, float v) {
    if (!(v > 0.0f) || counter >= end) return 0;
    const float f = (end - counter + v - 1.0f) / v;
    return f > 0.0f ? static_cast<uint32_t>(std::min(f, 1.0e6f)) : 0;
}

}  // namespace

uint16_t GetGumoCellIndex(uint32_t kind) { return kind <= 20 ? kNormalCell[kind] : 0; }
uint16_t GetGumoEraseCellIndex(uint32_t kind) { return kind <= 20 ? kEraseCell[kind] : 0; }

// Returns 255 once the animation is over, and callers use that as their end signal, so 255 can't
// be a real offset. Ids without a row of their own play kAnimA. For example, animation 2 at frame
// 5 reads code 2 and returns 24, while animation 21 already ends at frame 15.
uint8_t GetGumoAnimOffset(uint32_t animId, uint32_t frame) {
    if (frame >= 24) return 255;
    const uint8_t* row = kAnimA;
    uint32_t len = 23;
    if (animId == 2) row = kAnim2;
    else if (animId == 3) row = kAnim3;
    else if (animId == 5) row = kAnim5;
    else if (animId == 21) { row = kAnim21; len = 15; }
    if (frame >= len) return 255;
    return kCodeOffset[row[frame]];
}

// ===================================================================== base

GumoObjBase::GumoObjBase(Field::GumoFieldBase* field, int column, int row)
    : field_(field), column_(static_cast<int8_t>(column)), row_(static_cast<int8_t>(row)) {
    // Columns and rows count from the field's origin cell, whereas positions are relative to it,
    // so the piece in the origin cell sits at (0, 0).
    position_ = {static_cast<float>(column - originColumn_), static_cast<float>(row - originRow_)};
    drawPosition_ = position_;
    SetShapeMode(false);
}

float GumoObjBase::AnimSpeed() const { return field_->GetAnimSpeed(); }
float GumoObjBase::GetEraseSpeed() const { return AnimSpeed() * eraseSpeedRatio_; }
float GumoObjBase::GetGroundAnimSpeed() const { return AnimSpeed() * groundAnimSpeedRatio_; }

// Reads the shape kind and the squash rule again on each call. The base constructor passes false,
// and classes with a rigid shape call it again with true from their own constructors.
void GumoObjBase::SetShapeMode(bool frozen) {
    frozenShape_ = frozen;
    alternateShape_ = field_->GetShapeKind() == 1;
    stackSquash_ = field_->Rule().Has(kRuleStackSquash);
}

// Forward play squashes at once by lowering ease_, which RunShape then brings back to 1. At zero
// or negative speed only the target drops, and RunShape eases down to it when the alternate shape
// is in use.
void GumoObjBase::Squash(float amount) {
    if (AnimSpeed() > 0.0f) ease_ = std::max(ease_ - amount, 0.02f);
    else rewindEaseTarget_ -= amount;
}

// Inlined into Update: it runs for every object every step.
[[gnu::always_inline]] inline void GumoObjBase::PreUpdate() {
    // The field reads the registry once per step for all of its pieces; a piece copies the
    // values when the field has read them since its last copy. (Before the field's first read
    // the values are unset and there is nothing to copy.)
    const uint32_t serial = field_->GetObjectTuningSerial();
    if (tuningSerial_ != serial) {
        tuningSerial_ = serial;
        const Field::GumoFieldBase::ObjectTuning& t = field_->GetObjectTuning();
        // A ratio the field has no value for keeps what the piece already had.
        if (t.hasErase) eraseSpeedRatio_ = t.eraseSpeedRatio;
        if (t.hasGarbageErase) garbageEraseSpeedRatio_ = t.garbageEraseSpeedRatio;
        if (t.hasGround) groundAnimSpeedRatio_ = t.groundAnimSpeedRatio;
    }
    // SetState has already stored the old state, so the first update after a change leaves
    // prevState_ alone. The handler of that step can therefore still see where the piece came
    // from; the following update brings prevState_ level with state_.
    if (stateChanged_) stateChanged_ = 0;
    else prevState_ = state_;
}

// Inlined into Update, as PreUpdate.
[[gnu::always_inline]] inline void GumoObjBase::RunStateHandler() {
    // Landing picks its direction from the ground speed, which includes groundAnimSpeedRatio_, and
    // falling and erasing from the plain speed. A speed of exactly zero takes the forward handler,
    // which then adds nothing to its counter.
    switch (handler_) {
        case kHLand:
            if (GetGroundAnimSpeed() < 0.0f) RewindLand();
            else UpdateLand();
            break;
        case kHFall:
            if (AnimSpeed() < 0.0f) RewindFall();
            else UpdateFall();
            break;
        case kHErase:
            if (AnimSpeed() < 0.0f) RewindErase();
            else UpdateErase();
            break;
        case kHBlow: UpdateBlow(); break;
        case kHRest: UpdateRest(); break;
        case kNone: break;
    }
}

bool GumoObjBase::Update() {
    PreUpdate();
    RunStateHandler();
    // This runs after the handler, so a piece that reaches kRemoved in this step leaves in the
    // same step. The object may be gone after RemoveObject, so nothing may touch a member past it,
    // and callers have to drop their pointer when Update returns false.
    if (state_ == kRemoved) {
        field_->RemoveObject(this);  // deletes this object unless externally owned
        return false;
    }
    if (settled_) {
        if (frozenShape_) {
            // RunShape and RunSquash of a frozen shape (every classic piece), without the calls:
            // most pieces of a field take this road in most steps.
            scale_ = {1.0f, 1.0f};
            drawScale_ = scale_;
            if (fade_ > 0.0f) fade_ -= 1.0f / 24.0f;
            drawSquash_ = stackSquash_ ? 0.98f : 1.0f;
        } else {
            RunShape();
            RunSquash();
        }
        field_->PlaceObject(this);
        // Added after the field has placed the piece, so the wobble moves only the drawing and
        // position_ stays on the grid.
        drawPosition_.x += wobbleOffset_;
    } else if (state_ == kErase) {
        drawPosition_.x = position_.x;
        drawScale_ = scale_;
    } else {
        // Moving pieces skip RunShape, so scale_ stays as it was and only the squash factor
        // changes the drawing. The width makes up for lost height but never goes below 1: a drawn
        // height of 0.9 gives a width of 1.1.
        RunSquash();
        drawPosition_ = position_;
        drawScale_.y = scale_.y * drawSquash_;
        drawScale_.x = std::max(2.0f - drawScale_.y, 1.0f);
    }
    return true;
}

// Handler and settled_ are set before the hook runs, so a hook may override them (OjamaGumoClassic
// picks its rest handler this way, ColorGumoClassic clears settled_) or call SetState again, as a
// landing above the field does. Setting them after the hook would undo both.
void GumoObjBase::SetState(uint32_t state) {
    prevState_ = state_;
    stateChanged_ = 1;
    // Asking again for a running state does not restart it. A state without a handler, such as
    // plain rest, does run its hook again.
    if (handler_ != kNone && state == state_) return;
    state_ = state;
    switch (state) {
        case kRest: handler_ = kNone; settled_ = 1; OnEnterRest(); break;
        case kLand:
            handler_ = kHLand;
            settled_ = 1;
            OnEnterLand();
            // A piece removed as it lands (above the top, or hidden) has not come to rest.
            if (state_ == kLand) field_->NotifyPieceLanded(column_, row_);
            break;
        case kFall: handler_ = kHFall; settled_ = 0; OnEnterFall(); break;
        // Only the state value changes; the handler, settled_ and the counters carry on as they
        // were.
        case kFallRelabel: break;
        case kErase: handler_ = kHErase; settled_ = 0; OnEnterErase(); break;
        case kBlow: handler_ = kHBlow; settled_ = 0; OnEnterBlow(); break;
        case kRemoved:
        case kInert: handler_ = kNone; settled_ = 0; break;
        default: break;
    }
}

void GumoObjBase::OnEnterFall() {
    // The links to neighbours go first, while the piece still stands in its old place.
    field_->Disconnect(this);
    OnFallStart();
    // fade_ runs down only while the piece is settled, by 1/24 a step, so a full fade takes about
    // 24 steps after it has come to rest.
    fade_ = 1.0f;
    fallVelocity_ = field_->GetPieceFallStart();
    fallAcceleration_ = field_->GetPieceFallAcceleration();
    counter_ = 0.0f;
    // Zero doubles as "no height stored yet" for the falling effects in OjamaBase::UpdateFall.
    scratch_ = 0.0f;
    SaveStartRow();
    // A fall entered during rewind keeps the origin of the forward fall, since RewindFall needs
    // that height to know where to stop.
    if (AnimSpeed() >= 0.0f) fallOrigin_ = position_.y;
}

// Each step frees the cell, moves the piece, lets the field follow it and only then tests for
// landing, so the test sees the new position. delay_ is used up first, and the piece hangs still
// meanwhile. The move uses the velocity from before this step's acceleration, and the velocity is
// capped at 0.5 rows per unit of speed.
void GumoObjBase::UpdateFall() {
    field_->ReleaseCell(this);
    const float s = AnimSpeed();
    if (delay_ > 0.0f) {
        delay_ -= s;
    } else {
        position_.y += fallVelocity_ * s;
        fallVelocity_ = std::min(fallVelocity_ + fallAcceleration_ * s, 0.5f);
    }
    field_->TrackFall(this);
    if (field_->HasLanded(this)) SetState(kLand);
}

void GumoObjBase::RewindFall() {
    field_->ReleaseCell(this);
    const float s = AnimSpeed();
    // The speed is negative here, so adding it moves the piece up. The clamp stops it exactly on
    // the starting height, which the test below relies on.
    position_.y = std::max(position_.y + s * fallVelocity_, fallOrigin_);
    field_->TrackRise(this);
    if (position_.y <= fallOrigin_) {
        SetState(kRest);
        field_->Connect(this);
    }
}

// Replays the motion of UpdateFall on local copies, so the two have to stay in step. With speed 1,
// a start velocity of 0.5, no acceleration and unit scale, a distance of 1 takes 2 steps; a delay
// of 3 makes that 5. A speed that is not positive is counted as 1.
uint32_t GumoObjBase::EstimateFallFrames(float distance, float delay) const {
    const float s = AnimSpeed() > 0.0f ? AnimSpeed() : 1.0f;
    float y = position_.y;
    float v = field_->GetPieceFallStart();
    const float a = field_->GetPieceFallAcceleration();
    // The target is a bottom edge, hence the extra 1: the loop compares it with y plus the height
    // of the piece.
    const float target = position_.y + distance + 1.0f;
    uint32_t n = 0;
    while (n < 100000) {
        ++n;
        if (delay > 0.0f) {
            delay -= s;
        } else {
            y += v * s;
            v = std::min(v + a * s, 0.5f);
        }
        if (y + scale_.y >= target) break;
        if (delay <= 0.0f && v <= 0.0f) break;  // would never arrive
    }
    return std::max<uint32_t>(n, 1);
}

void GumoObjBase::OnEnterLand() { EnterLand(1.0f, 10.0f); }

// Landing: a piece above the landing rows or hidden is removed; otherwise it connects, snaps to
// its row and either plays the land effect (animated) or waits `stillCount` steps settled.
void GumoObjBase::EnterLand(float effectScale, float stillCount) {
    // Rows count downwards, so a smaller row is higher up. Returning here matters: a removed piece
    // must not be connected or play an effect.
    if (row_ < field_->GetLandTopRow() || !IsVisible()) {
        SetState(kRemoved);
        return;
    }
    field_->Connect(this);
    position_.y = static_cast<float>(row_ - originRow_);
    if (AnimSpeed() > 0.0f) {
        field_->PlayLandEffect(column_, row_, effectScale, effectKind_);
        counter_ = 0.0f;
    } else {
        // Prepares RewindLand: phase 0 makes it wait out delay_ and play the effect once, and a
        // counter of 10 or more starts it in the last part of the bounce.
        phase_ = 0;
        counter_ = stillCount;
    }
}

// The bounce has three parts. At speed 1 from a squash of 1.0, counters 1 to 4 press it down to
// 0.6, counters 5 to 9 stretch it up to the 1.3 cap, and from 10 on it sinks by about 0.075 a step
// until it is back at 1.0 and the piece rests. GetLandFrames and RewindLand mirror these limits
// and rates.
void GumoObjBase::UpdateLand() {
    const float s = GetGroundAnimSpeed();
    counter_ += s;
    if (counter_ < 5.0f) {
        landingSquash_ = std::max(landingSquash_ - s * 0.1f, 0.5f);
    } else if (counter_ < 10.0f) {
        landingSquash_ = std::min(landingSquash_ + s * 0.16f, 1.3f);
    } else {
        landingSquash_ -= s * kLandRate3;
        if (landingSquash_ <= 1.0f) {
            landingSquash_ = 1.0f;
            SetState(kRest);
        }
    }
}

// Plays UpdateLand from its end. The speed is negative, so the subtractions here make the squash
// grow and the additions make it shrink.
void GumoObjBase::RewindLand() {
    const float s = GetGroundAnimSpeed();
    if (phase_ == 0) {
        if (delay_ > 0.0f) {
            delay_ += s;
            return;
        }
        field_->PlayLandEffect(column_, row_, 1.0f, effectKind_);
        phase_ = 1;
    }
    if (counter_ >= 10.0f) {
        landingSquash_ -= s * kLandRate3;
        if (landingSquash_ > 1.3f) {
            landingSquash_ = 1.3f;
            // The counter stands still during the last part of the bounce; dropping it to 9 once
            // the squash passes 1.3 moves on to the middle part.
            counter_ = 9.0f;
        }
        return;
    }
    counter_ += s;
    if (counter_ >= 5.0f) {
        landingSquash_ = std::max(landingSquash_ + s * 0.16f, 0.5f);
    } else {
        landingSquash_ -= s * 0.1f;
        if (landingSquash_ > 1.0f) {
            landingSquash_ = 1.0f;
            // The landing is fully undone, so the piece leaves its neighbours and goes back into
            // the fall, which RewindFall continues upwards.
            field_->Disconnect(this);
            SetState(kFall);
        }
    }
}

// Simulates UpdateLand on local values from the current squash, with the counter at 0 whatever
// counter_ holds. The loop limit guards against a speed so small that the bounce would hardly
// move.
uint32_t GumoObjBase::GetLandFrames() const {
    const float s = GetGroundAnimSpeed();
    if (!(s > 0.0f)) return 1;
    float counter = 0.0f;
    float squash = landingSquash_;
    uint32_t n = 0;
    while (n < 100000) {
        ++n;
        counter += s;
        if (counter < 5.0f) {
            squash = std::max(squash - s * 0.1f, 0.5f);
        } else if (counter < 10.0f) {
            squash = std::min(squash + s * 0.16f, 1.3f);
        } else {
            squash -= s * kLandRate3;
            if (squash <= 1.0f) break;
        }
    }
    return n;
}

void GumoObjBase::OnEnterErase() {
    spriteCell_ = GetGumoEraseCellIndex(kind_);
    field_->Disconnect(this);
    // position_ changes from the corner of the piece to its centre, so scaling happens about the
    // middle. RewindErase subtracts the offset again before the piece returns to rest.
    centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
    position_.x += centerOffset_.x;
    position_.y += centerOffset_.y;
    if (AnimSpeed() >= 0.0f) {
        counter_ = 0.0f;
        phase_ = 0;
    } else {
        // In rewind the erase starts from its last picture: half size, with the counter at the
        // value where UpdateErase would have finished.
        phase_ = 1;
        scale_ = {0.5f, 0.5f};
        counter_ = delay_ + 12.0f;
        centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
    }
}

// Phase 0 holds the piece for 12 units. Phase 1 swells it by 1/16 per unit to 1.25 over 4 units,
// then shrinks it by 0.09375 per unit, which reaches 0.5 after 8 more. That fills the 12 units
// exactly; a delay_ above 0 keeps the piece at half size for that much longer before it pops.
void GumoObjBase::UpdateErase() {
    const float s = GetEraseSpeed();
    if (phase_ == 0) {
        counter_ += s;
        if (counter_ >= 12.0f) {
            counter_ = 0.0f;
            phase_ = 1;
        }
        return;
    }
    if (counter_ < 4.0f) {
        counter_ += s;
        scale_.x = std::min(scale_.x + s / 16.0f, 1.25f);
        scale_.y = scale_.x;
        centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
        return;
    }
    scale_.x = std::max(scale_.x - s * 0.09375f, 0.5f);
    scale_.y = scale_.x;
    counter_ += s;
    if (counter_ >= delay_ + 12.0f) {
        field_->PlayPop(this);
        SetState(kRemoved);
    } else {
        centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
    }
}

void GumoObjBase::RewindErase() {
    const float s = AnimSpeed();
    // Phase 1 comes first in rewind: the piece grows to 1.25, goes back to 1.0 below counter 4,
    // and at 0 falls back to phase 0 with its full 12 units to count down.
    if (phase_ == 1) {
        counter_ += s;
        if (counter_ >= 4.0f) {
            scale_.x = std::min(scale_.x - s * 0.09375f, 1.25f);
        } else {
            scale_.x = std::max(scale_.x + s / 16.0f, 1.0f);
            if (counter_ <= 0.0f) {
                phase_ = 0;
                counter_ = 12.0f;
            }
        }
        scale_.y = scale_.x;
        centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
        return;
    }
    counter_ += s;
    if (counter_ <= 0.0f) {
        // The scale is back at 1 by now, so centerOffset_ equals the shift made on entry to a
        // full-size piece, and subtracting it restores the corner position.
        position_.x -= centerOffset_.x;
        position_.y -= centerOffset_.y;
        centerOffset_ = {};
        spriteCell_ = GetGumoCellIndex(kind_);
        SetState(kRest);
        field_->Connect(this);
    }
}

// Adds up what is left of both phases: the current one counts from counter_, a later one from 0.
// Outside the erase state it gives the whole length, 24 steps at speed 1 without delay.
uint32_t GumoObjBase::GetEraseFrames() const {
    const float v = GetEraseSpeed();
    const float ends[2] = {12.0f, delay_ + 12.0f};
    if (state_ != kErase) return PhaseFrames(ends[0], 0.0f, v) + PhaseFrames(ends[1], 0.0f, v);
    uint32_t n = 0;
    for (int p = phase_ < 0 ? 0 : (phase_ > 1 ? 1 : phase_); p < 2; ++p) n += PhaseFrames(ends[p], p == phase_ ? counter_ : 0.0f, v);
    return n;
}

void GumoObjBase::OnEnterBlow() {
    field_->Disconnect(this);
    spriteCell_ = GetGumoEraseCellIndex(kind_);
    centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
    position_.x += centerOffset_.x;
    position_.y += centerOffset_.y;
    const int h = (static_cast<int>(field_->GetColumnCount()) - 2) / 2;
    const float r0 = static_cast<float>(field_->Rand(static_cast<uint32_t>(2 * h)));
    // Pieces fly outwards from the middle, faster the further out they stand. With 8 columns h is
    // 3; a draw of 3 cancels the random part, so column 1 gets -5 * 0.0625 = -0.3125 and column 6
    // gets +0.3125.
    blowVelocity_.x = (static_cast<float>(2 * (column_ - h) - 1) - (r0 - static_cast<float>(h)) / 3.0f) * 0.0625f;
    // Negative y is upwards, so the piece starts level or rising until UpdateBlow's constant pull
    // brings it down.
    blowVelocity_.y = -static_cast<float>(field_->Rand(40)) / 100.0f;
    (void)field_->Rand(20);  // drawn and not used: keeps the order of draws
    spinSpeed_ = static_cast<uint16_t>(field_->Rand(4096) + 4096);
    // Negating in 16 bits wraps, for example 4096 to 61440. Added to the 16-bit angle_, that turns
    // the piece the other way.
    if (blowVelocity_.x > 0.0f) spinSpeed_ = static_cast<uint16_t>(-spinSpeed_);
    spinRate_ = static_cast<float>(field_->Rand(40) + 20) / 10.0f;
}

// No speed factor is used here, so the motion is the same at every animation speed.
void GumoObjBase::UpdateBlow() {
    position_.x += blowVelocity_.x;
    position_.y += blowVelocity_.y;
    blowVelocity_.y += 1.0f / 15.0f;
    scale_.x = std::min(scale_.x + spinRate_ / 50.0f, 1.2f);
    scale_.y = scale_.x;
    angle_ = static_cast<uint16_t>(angle_ + spinSpeed_);
    spinValue_ -= spinRate_;
    const float maxX = static_cast<float>(field_->GetColumnCount()) - 1.0f;
    const float maxY = static_cast<float>(field_->GetRowCount()) - 4.5f;
    if (position_.x < 0.0f || position_.x > maxX || position_.y < 0.0f || position_.y > maxY) {
        // The fade runs only while the piece is out of bounds. Testing before subtracting keeps
        // alpha_ from wrapping: from 255, eight steps bring it to 7 and the ninth removes the
        // piece.
        if (alpha_ <= 31) SetState(kRemoved);
        else alpha_ = static_cast<uint8_t>(alpha_ - 31);
    }
}

void GumoObjBase::RunShape() {
    // Update handles settled frozen pieces itself without calling this, so a change to the frozen
    // result has to be made in both places.
    if (frozenShape_) {
        scale_ = {1.0f, 1.0f};
        drawScale_ = scale_;
        drawSquash_ = 1.0f;
        if (fade_ > 0.0f) fade_ -= 1.0f / 24.0f;
        return;
    }
    const bool forward = AnimSpeed() > 0.0f;
    if (alternateShape_ && !forward) {
        // Two passes per call. Each pulls ease_ down, for example from 1.0 to about 0.6, until it
        // meets the target. The target then becomes 1, which makes the next pass, possibly in the
        // same call, set ease_ straight back to 1.
        for (int i = 0; i < 2; ++i) {
            if (std::fabs(rewindEaseTarget_ - 1.0f) <= 1.1920929e-7f) {
                ease_ = 1.0f;
                break;
            }
            ease_ = ease_ * 205.0f / 256.0f - 0.2f;
            if (ease_ <= rewindEaseTarget_) {
                ease_ = rewindEaseTarget_;
                rewindEaseTarget_ = 1.0f;
            }
        }
    } else {
        // Closes about a fifth of the gap to 1 on each call, for example 0.5 to about 0.6, and
        // snaps once the gap is 0.02 or less, since it would otherwise only creep closer.
        const float d = 1.0f - ease_;
        if (d * d <= 0.0004f) ease_ = 1.0f;
        else ease_ += d * 52.0f / 256.0f;
        // Keeps the target level with ease_ in forward play, so a later Squash during rewind
        // subtracts from the current shape.
        if (alternateShape_) rewindEaseTarget_ = ease_;
    }
    if (wobbleAmplitude_ > 0.0f) {
        wobbleOffset_ = wobbleAmplitude_ * Field::TableSin(wobblePhase_) * 0.5f;
        // The 16-bit phase wraps after 8 steps, which makes one full swing. The amplitude loses
        // 1/16 a step, so a wobble of 1 dies out after 97 steps; the cut-off then clears all three
        // values so the next wobble starts clean.
        wobblePhase_ = static_cast<uint16_t>(wobblePhase_ + 8192);
        wobbleAmplitude_ *= 240.0f / 256.0f;
        if (wobbleAmplitude_ <= 1.0f / 512.0f) {
            wobbleAmplitude_ = 0.0f;
            wobbleOffset_ = 0.0f;
            wobblePhase_ = 0;
        }
    }
    // Height and width always add up to 2: a height of 0.6 gives a width of 1.4. The floor keeps
    // the height above zero.
    scale_.y = std::max(landingSquash_ * ease_, 0.02f);
    scale_.x = 2.0f - scale_.y;
    drawScale_.y = scale_.y * drawSquash_;
    drawScale_.x = std::max(2.0f - drawScale_.y, 1.0f);
}

void GumoObjBase::RunSquash() {
    if (!stackSquash_) drawSquash_ = 1.0f;
    else if (frozenShape_) drawSquash_ = 0.98f;
    else field_->SetStackSquash(this);
}

// ===================================================================== colour pieces

ColorGumo::ColorGumo(Field::GumoFieldBase* field, int column, int row, uint32_t kind) : GumoObjBase(field, column, row) {
    kind_ = kind;
    spriteCell_ = GetGumoCellIndex(kind);
}

// Differs from the base landing only in a quarter-size effect and a longer settled wait when the
// landing is entered without forward speed.
void ColorGumoFever::OnEnterLand() { EnterLand(0.25f, 16.0f); }

ColorGumoClassic::ColorGumoClassic(Field::GumoFieldBase* field, int column, int row, uint32_t kind)
    : ColorGumo(field, column, row, kind), landAnimation_(kind) {
    SetShapeMode(true);
}

void ColorGumoClassic::OnEnterLand() {
    if (row_ < field_->GetLandTopRow()) {
        SetState(kRemoved);
        return;
    }
    field_->PlayLandEffect(column_, row_, 1.0f, effectKind_);
    counter_ = 0.0f;
    scratch_ = 0.0f;
    // Overrides the settled_ that SetState has just set: until its landing animation ends, the
    // piece is drawn from position_ and not placed by the field, and it is not yet connected.
    settled_ = 0;
    position_.y = static_cast<float>(row_ - 3);
}

// The frame is the whole part of scratch_, which grows by the scaled speed. The 255 end marker
// finishes the landing: only then does the piece take its plain cell, connect to its neighbours
// and rest.
void ColorGumoClassic::UpdateLand() {
    scratch_ += AnimSpeed() * groundAnimSpeedRatio_;
    const int frame = scratch_ > 0.0f ? static_cast<int>(scratch_) : 0;
    const uint8_t off = GetGumoAnimOffset(landAnimation_, static_cast<uint32_t>(frame));
    if (off == 255) {
        landAnimation_ = kind_;
        settled_ = 1;
        spriteCell_ = GetGumoCellIndex(kind_);
        field_->Connect(this);
        SetState(kRest);
        return;
    }
    spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + off);
}

uint32_t ColorGumoClassic::GetLandFrames() const {
    const float v = AnimSpeed() * groundAnimSpeedRatio_;
    if (!(v > 0.0f)) return 1;
    // 23 is the length of the long animation rows. At speed 1 this gives 23, the call on which
    // frame 23 returns the end marker.
    return static_cast<uint32_t>(std::min((23.0f + v - 1.0f) / v, 1.0e6f));
}

void ColorGumoClassic::OnEnterErase() {
    centerOffset_ = {scale_.x * 0.5f, scale_.y * 0.5f};
    position_.x += centerOffset_.x;
    position_.y += centerOffset_.y;
    // The links choose the sprite, so the piece keeps its joined look while it waits and flashes.
    // That is why Disconnect comes only at the end of phase 1.
    spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + links_);
    counter_ = 0.0f;
    phase_ = 0;
}

// Four phases: a wait of 6, flashing for 24, the erase cell for 8 plus delay_, and a short pop of
// 6. Without delay at speed 1 that makes 44 steps, the sum GetEraseFrames returns; its table of
// ends has to match these limits.
void ColorGumoClassic::UpdateErase() {
    const float s = GetEraseSpeed();
    switch (phase_) {
        case 0:
            counter_ += s;
            if (counter_ >= 6.0f) {
                phase_ = 1;
                counter_ = 0.0f;
                scratch_ = 0.0f;
            }
            break;
        case 1:
            scratch_ += 1.0f;
            // scratch_ counts calls, not speed, so the flicker keeps its pace at any speed: call 1
            // shows the piece, 2 and 3 hide it, 4 and 5 show it again.
            SetVisible((static_cast<int>(scratch_) & 2) == 0);
            counter_ += s;
            if (counter_ >= 24.0f) {
                // The flashing can stop on a hidden step, so visibility is restored explicitly.
                SetVisible(true);
                spriteCell_ = GetGumoEraseCellIndex(kind_);
                field_->Disconnect(this);
                phase_ = 2;
                counter_ = 0.0f;
            }
            break;
        case 2:
            counter_ += s;
            if (counter_ >= delay_ + 8.0f) {
                field_->PlayPop(this);
                phase_ = 3;
                counter_ = 0.0f;
            }
            break;
        default:
            counter_ += s;
            // Shows cell +27 while the counter is below 3 and +28 from there until the piece is
            // removed at 6.
            spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + 27 + static_cast<int>(counter_ / 3.0f));
            if (counter_ >= 6.0f) SetState(kRemoved);
            break;
    }
}

uint32_t ColorGumoClassic::GetEraseFrames() const {
    const float v = GetEraseSpeed();
    const float ends[4] = {6.0f, 24.0f, delay_ + 8.0f, 6.0f};
    const int start = state_ == kErase ? std::clamp(phase_, 0, 3) : 0;
    uint32_t n = 0;
    for (int p = start; p < 4; ++p) n += PhaseFrames(ends[p], (state_ == kErase && p == phase_) ? counter_ : 0.0f, v);
    return n;
}

// ===================================================================== garbage family

void OjamaBase::CountGarbageIfInField() {
    // Leaves out only pieces that are both settled and above the garbage rows; garbage still in
    // the air counts. The subclasses call this before the base Update, which may delete the
    // object.
    if (!(settled_ && row_ < field_->GetGarbageTopRow())) field_->CountGarbage();
}

// Plain garbage scores nothing; garbage left behind by hard garbage counts once, as it starts to
// erase.
void OjamaBase::RecordErasedForScore() {
    if (countsForScore_ == 0) return;
    if (Score::Base* s = field_->GetPlayer()->GetScore()) s->AddErased(kind_, 1);
}

void OjamaBase::UpdateFall() {
    GumoObjBase::UpdateFall();
    // The base step may just have landed the piece, which ends the effects. They also need a
    // strong drop and a row of at least 3.
    if (state_ != kFall || fallPower_ < 128 || row_ < 3) return;
    if (scratch_ == 0.0f) {
        scratch_ = position_.y;
        return;
    }
    // scratch_ holds the height of the last effect, so a new one comes only after another half row
    // of falling.
    if (position_.y - scratch_ < 0.5f) return;
    scratch_ = position_.y;
    Effect::Base* e = field_->GetPlayer()->GetEffect();
    if (!e) return;
    const float value = field_->GetRowEffectValue(row_);
    const Field::Cell* l = field_->GetCell(column_ - 1, row_);
    // Effects appear only beside a cell that has a kind but no piece object in it; a neighbour
    // that is a piece gives none.
    if (l && l->kind != 0 && !l->piece) e->PlayGarbageFall(field_->GetPlayer()->GetIndex(), position_, value);
    const Field::Cell* r = field_->GetCell(column_ + 1, row_);
    if (r && r->kind != 0 && !r->piece) e->PlayGarbageFall(field_->GetPlayer()->GetIndex(), position_, value + 1.125f);
}

// Runs also for a piece the landing removed (it landed above the field): the drop still shakes.
void OjamaBase::LandCommon() {
    if (fallPower_ > 0) {
        field_->StartFieldShake(fallPower_);
        field_->StartColumnShake(column_, fallPower_);
        if (!field_->GetPlayer()->IsCpu()) field_->GetPlayer()->Vibrate(9);
        // Cleared so that one drop shakes the field once, even if the piece falls and lands again
        // later.
        fallPower_ = 0;
    }
    // The landing effect has already been played by the base hook at this point, so 9 applies to
    // effects played after this landing.
    effectKind_ = 9;
    if (dropIndex_ == 0 && !dropEffectPlayed_) {
        if (Effect::Base* e = field_->GetPlayer()->GetEffect()) e->PlayGarbageDrop(field_->GetPlayer()->GetIndex(), position_);
        dropEffectPlayed_ = 1;
    }
}

OjamaGumo::OjamaGumo(Field::GumoFieldBase* field, int column, int row) : OjamaBase(field, column, row) {
    kind_ = Field::kGarbage;
    spriteCell_ = GetGumoCellIndex(kind_);
}

bool OjamaGumo::Update() {
    CountGarbageIfInField();
    return GumoObjBase::Update();
}

void OjamaGumo::OnEnterLand() {
    GumoObjBase::OnEnterLand();
    LandCommon();
}

void OjamaGumo::OnEnterFall() {
    // A big block is four separate pieces, so it is split before one of them starts to move;
    // otherwise the rest would keep showing parts of a block that is no longer whole.
    BreakBigGarbage();
    GumoObjBase::OnEnterFall();
}

void OjamaGumo::OnEnterErase() {
    BreakBigGarbage();
    RecordErasedForScore();
    if (AnimSpeed() >= 0.0f) {
        counter_ = 0.0f;
        phase_ = 0;
    } else {
        counter_ = 20.0f;
        phase_ = 1;
        alpha_ = 0;
    }
}

// Waits 16 units, then fades over 20. At counter 10 the alpha is 255 - 127.5, cut to 127.
// RewindErase runs the same two phases backwards, and GetEraseFrames repeats both lengths.
void OjamaGumo::UpdateErase() {
    const float s = AnimSpeed() * garbageEraseSpeedRatio_;
    counter_ += s;
    if (phase_ == 0) {
        if (counter_ >= 16.0f) {
            if (notifyOnErase_) field_->PlayPop(this);
            phase_ = 1;
            counter_ = 0.0f;
        }
        return;
    }
    const float a = 255.0f - counter_ * 255.0f / 20.0f;
    alpha_ = static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f));
    if (counter_ >= 20.0f) {
        alpha_ = 0;
        SetState(kRemoved);
    }
}

void OjamaGumo::RewindErase() {
    const float s = AnimSpeed() * garbageEraseSpeedRatio_;
    counter_ += s;
    if (phase_ == 1) {
        alpha_ = static_cast<uint8_t>(std::clamp(counter_ * 255.0f / 20.0f, 0.0f, 255.0f));
        if (counter_ <= 0.0f) {
            alpha_ = 255;
            counter_ = 16.0f;
            phase_ = 0;
        }
        return;
    }
    if (counter_ <= 0.0f) SetState(kRest);
}

uint32_t OjamaGumo::GetEraseFrames() const {
    const float v = AnimSpeed() * garbageEraseSpeedRatio_;
    if (state_ != kErase) return PhaseFrames(16.0f, 0.0f, v) + PhaseFrames(20.0f, 0.0f, v);
    if (phase_ == 0) return PhaseFrames(16.0f, counter_, v) + PhaseFrames(20.0f, 0.0f, v);
    return PhaseFrames(20.0f, counter_, v);
}

// Parts 1 to 4 are the top left, top right, bottom left and bottom right quarters. Each gets links
// towards its two direct neighbours in the block, added to the links it already has. Other numbers
// are ignored.
void OjamaGumo::SetBigPart(uint32_t part) {
    if (part < 1 || part > 4) return;
    extra_ = part;
    kind_ = Field::kBigGarbage;
    spriteCell_ = 164;
    static const uint8_t kLinks[5] = {0, kLinkRight | kLinkDown, kLinkLeft | kLinkDown, kLinkRight | kLinkUp,
                                      kLinkLeft | kLinkUp};
    links_ = static_cast<uint8_t>(links_ | kLinks[part]);
}

void OjamaGumo::Revert() {
    Field::Cell* c = field_->GetCell(column_, row_);
    // The cell is changed only if it still holds this piece, since another may have taken the
    // place by now.
    if (c && c->piece == this) c->kind = Field::kGarbage;
    kind_ = Field::kGarbage;
    extra_ = 0;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetVisible(true);
    landingSquash_ = 1.0f;
    drawSquash_ = 1.0f;
    ease_ = 1.0f;
    links_ = 0;
}

void OjamaGumo::BreakBigGarbage() {
    // Copied first because Revert clears extra_. Every reverted part ends up with 0, so later
    // calls on the other three return at once.
    const uint32_t part = extra_;
    if (part == 0) return;
    static const int kOthers[5][3][2] = {{{0, 0}, {0, 0}, {0, 0}},
                                         {{1, 0}, {0, 1}, {1, 1}},
                                         {{-1, 0}, {0, 1}, {-1, 1}},
                                         {{1, 0}, {0, -1}, {1, -1}},
                                         {{-1, 0}, {0, -1}, {-1, -1}}};
    for (const auto& d : kOthers[part]) {
        Field::Cell* c = field_->GetCell(column_ + d[0], row_ + d[1]);
        if (!c || !c->piece || c->piece->GetBigPart() == 0) continue;
        // Other garbage classes use extra_ for their own purposes, so the cast makes sure that
        // only OjamaGumo pieces are reverted.
        if (auto* o = dynamic_cast<OjamaGumo*>(c->piece)) o->Revert();
    }
    Revert();
}

OjamaGumoClassic::OjamaGumoClassic(Field::GumoFieldBase* field, int column, int row) : OjamaBase(field, column, row) {
    kind_ = Field::kGarbage;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetShapeMode(true);
}

bool OjamaGumoClassic::Update() {
    CountGarbageIfInField();
    return GumoObjBase::Update();
}

// Replaces the empty handler that SetState has just chosen, so a resting piece keeps taking its
// blink frame from the field.
void OjamaGumoClassic::OnEnterRest() { handler_ = kHRest; }

void OjamaGumoClassic::UpdateRest() { spriteCell_ = static_cast<uint16_t>(field_->GetBlinkFrame()); }

void OjamaGumoClassic::OnEnterLand() {
    // One row stricter than the base landing. Returning here also skips LandCommon, so such a
    // piece causes no shake.
    if (row_ < field_->GetLandTopRow() + 1) {
        SetState(kRemoved);
        return;
    }
    GumoObjBase::OnEnterLand();
    LandCommon();
}

void OjamaGumoClassic::UpdateLand() { SetState(kRest); }

void OjamaGumoClassic::OnEnterErase() {
    RecordErasedForScore();
    counter_ = 0.0f;
    phase_ = 0;
}

// Waits 6 units, flashes for 24 and fades for 24, 54 steps at speed 1. The flashing counts calls
// and ignores the speed.
void OjamaGumoClassic::UpdateErase() {
    const float s = AnimSpeed() * garbageEraseSpeedRatio_;
    counter_ += s;
    if (phase_ == 0) {
        if (counter_ >= 6.0f) {
            phase_ = 1;
            counter_ = 0.0f;
            scratch_ = 0.0f;
        }
    } else if (phase_ == 1) {
        scratch_ += 1.0f;
        SetVisible((static_cast<int>(scratch_) & 2) == 0);
        if (counter_ >= 24.0f) {
            SetVisible(true);
            phase_ = 2;
            counter_ = 0.0f;
        }
    } else {
        alpha_ = static_cast<uint8_t>(std::clamp(255.0f - counter_ * 255.0f / 24.0f, 0.0f, 255.0f));
        if (counter_ >= 24.0f) SetState(kRemoved);
    }
}

uint32_t OjamaGumoClassic::GetEraseFrames() const {
    const float v = AnimSpeed() * garbageEraseSpeedRatio_;
    const float ends[3] = {6.0f, 24.0f, 24.0f};
    const int start = state_ == kErase ? std::clamp(phase_, 0, 2) : 0;
    uint32_t n = 0;
    for (int p = start; p < 3; ++p) n += PhaseFrames(ends[p], (state_ == kErase && p == phase_) ? counter_ : 0.0f, v);
    return n;
}

HardOjama::HardOjama(Field::GumoFieldBase* field, int column, int row) : OjamaBase(field, column, row) {
    kind_ = Field::kHardGarbage;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetShapeMode(true);
}

bool HardOjama::Update() {
    CountGarbageIfInField();
    return GumoObjBase::Update();
}

void HardOjama::SetState(uint32_t state) {
    // The base ignores a request for the state already running, but a second erase has to count
    // while the first is still playing, so the entry hook is run again here.
    if (state == kErase && state_ == kErase) {
        prevState_ = state_;
        stateChanged_ = 1;
        OnEnterErase();
        return;
    }
    GumoObjBase::SetState(state);
}

void HardOjama::OnEnterLand() {
    GumoObjBase::OnEnterLand();
    LandCommon();
}

// extra_ counts the erases. The first starts phase 0, which turns the piece into plain garbage;
// the second scores it and starts the break at phase 10, even in the middle of phase 0. Any
// further one only restarts the timer of the current phase.
void HardOjama::OnEnterErase() {
    const uint32_t before = extra_;
    if (extra_ < 2) ++extra_;
    if (extra_ == 2 && before < 2) {
        if (Score::Base* s = field_->GetPlayer()->GetScore()) s->AddErased(Field::kHardGarbage, 1);
        phase_ = 10;
    } else if (extra_ == 1) {
        phase_ = 0;
    }
    counter_ = 0.0f;
    scratch_ = 0.0f;
}

void HardOjama::UpdateErase() {
    const float s = AnimSpeed() * garbageEraseSpeedRatio_;
    switch (phase_) {
        case 0: {
            scratch_ += 1.0f;
            spriteCell_ = (static_cast<int>(scratch_) & 2) ? GetGumoCellIndex(Field::kGarbage) : GetGumoCellIndex(kind_);
            counter_ += s;
            if (counter_ >= 36.0f) {
                // The cell is freed before the replacement is created in the same place, and this
                // piece is marked for removal last. The new garbage is flagged to count for the
                // score when it is erased in turn.
                field_->ReleaseCell(this);
                GumoObjBase* n = field_->CreateObject(column_, row_, Field::kGarbage, kRest);
                if (n) {
                    field_->AddToColumnObjects(n);
                    n->SetCountsForScore(true);
                }
                SetState(kRemoved);
            }
            break;
        }
        case 10:
            // The break flashes for 16 units, shows the erase cell for 8, then plays its sound and
            // effect and stays hidden for 12 before removal: 36 in all, as long as the change to
            // plain garbage.
            scratch_ += 1.0f;
            SetVisible((static_cast<int>(scratch_) & 2) == 0);
            counter_ += s;
            if (counter_ >= 16.0f) {
                SetVisible(true);
                spriteCell_ = GetGumoEraseCellIndex(kind_);
                phase_ = 11;
                counter_ = 0.0f;
            }
            break;
        case 11:
            counter_ += s;
            if (counter_ >= 8.0f) {
                field_->PlayFieldSe(25);
                if (Effect::Base* e = field_->GetPlayer()->GetEffect()) {
                    e->PlayHardGarbageBreak(field_->GetPlayer()->GetIndex(), position_);
                }
                SetVisible(false);
                phase_ = 12;
                counter_ = 0.0f;
            }
            break;
        default:
            counter_ += s;
            if (counter_ >= 12.0f) SetState(kRemoved);
            break;
    }
}

GumoHardColor::GumoHardColor(Field::GumoFieldBase* field, int column, int row, uint32_t kind)
    : OjamaBase(field, column, row) {
    kind_ = kind;
    // The colour inside is the kind minus 8, so kind has to be at least 8. Kind 10 holds colour 2.
    extra_ = kind - 8;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetShapeMode(true);
}

void GumoHardColor::OnEnterLand() {
    GumoObjBase::OnEnterLand();
    LandCommon();
}

void GumoHardColor::UpdateLand() { SetState(kRest); }

void GumoHardColor::OnEnterErase() {
    counter_ = 0.0f;
    scratch_ = 0.0f;
    phase_ = 0;
}

void GumoHardColor::UpdateErase() {
    const float s = GetEraseSpeed();
    scratch_ += 1.0f;
    // Flickers between the inner colour and the hard look every two calls. For kind 10 the inner
    // cell is 32, and 32 + 30 = 62 is the piece's own normal cell.
    spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(extra_) + ((static_cast<int>(scratch_) & 2) ? 30 : 0));
    counter_ += s;
    if (counter_ >= 36.0f) {
        // Same order as for hard garbage: free the cell, create the coloured piece there at rest,
        // then remove this one.
        field_->ReleaseCell(this);
        GumoObjBase* n = field_->CreateObject(column_, row_, extra_, kRest);
        if (n) field_->AddToColumnObjects(n);
        SetState(kRemoved);
    }
}

Wall::Wall(Field::GumoFieldBase* field, int column, int row) : GumoObjBase(field, column, row) {
    role_ = kRoleWall;
    kind_ = Field::kWall;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetShapeMode(true);
}

// ===================================================================== pair pieces

PairObj::PairObj(Field::GumoFieldBase* field) : GumoObjBase(field, 0, 0) { role_ = kRolePair; }

void PairObj::Reset(uint32_t kind, Vec2 position) {
    fade_ = 1.0f;
    SetKind(kind);
    position_ = position;
    startRow_ = position.y;
    // Adds the origin offsets of 1 column and 3 rows and cuts off the fraction: position (2, -0.5)
    // becomes column 3, row 2.
    column_ = static_cast<int8_t>(static_cast<int>(position.x + 1.0f));
    row_ = static_cast<int8_t>(static_cast<int>(position.y + 3.0f));
    // Position and row have to be set first, because entering the fall stores the starting height
    // from them. If the piece is already falling, the entry hook does not run again, so the fields
    // that matter are also set directly here.
    GumoObjBase::SetState(kFall);
    SaveCell();
    animOn_ = 0;
    animEnded_ = 0;
    animFrame_ = 0;
    spriteCell_ = GetGumoCellIndex(kind_);
    SetVisible(false);
    dropTarget_ = -1.0f;
    collidable_ = 1;
}

void PairObj::SetKind(uint32_t kind) {
    kind_ = kind;
    spriteCell_ = GetGumoCellIndex(kind);
}

// Does nothing while an animation is on, so it can be called repeatedly. Frame 0 is not drawn
// here: UpdateSprite steps first and shows frame 1, whereas StartAnimationAt draws its frame at
// once.
void PairObj::BeginAnimation() {
    if (!animOn_) {
        animOn_ = 1;
        animFrame_ = 0;
    }
}

void PairObj::StartAnimationAt(uint32_t frame) {
    animOn_ = 1;
    animEnded_ = 0;
    animFrame_ = frame;
    const uint8_t off = GetGumoAnimOffset(kPairFlashAnimation, frame);
    if (off == 255) animEnded_ = 1;
    else spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + off);
}

void PairObj::ResetAnimation() {
    animOn_ = 0;
    animEnded_ = 0;
    animFrame_ = 0;
    spriteCell_ = GetGumoCellIndex(kind_);
}

void PairObj::UpdateSprite(bool highlight, uint32_t matchStepCount) {
    if (!animOn_) {
        // Bit 3 of the count switches the look every 8 steps: 0 to 7 show the plain cell, 8 to 15
        // the one at +25. Without highlight the sprite is left as it was.
        if (highlight) spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + ((matchStepCount & 8) ? 25 : 0));
        return;
    }
    if (!animEnded_) {
        ++animFrame_;
        const uint8_t off = GetGumoAnimOffset(kPairFlashAnimation, animFrame_);
        if (off == 255) animEnded_ = 1;
        else spriteCell_ = static_cast<uint16_t>(GetGumoCellIndex(kind_) + off);
    }
    // animOn_ stays set after the end, so the plain cell is kept and the highlight stays off until
    // ResetAnimation or Reset clears it.
    if (animEnded_) spriteCell_ = GetGumoCellIndex(kind_);
}

}  // namespace Gumo::Obj
