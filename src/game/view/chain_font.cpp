/*
 * Shows a number with its word over a panel as a short animation. The task owns the motion: each
 * Update runs the Step of the current state, then copies scale, position and alpha to its
 * drawable, which only draws them. NextState raises the state and calls the virtual Enter, so the
 * derived tasks change the course by overriding Enter and Step while sharing GrowIn. Step sizes
 * scale with EffectSpeed.
 */
#include "src/game/view/chain_font.h"

#include <algorithm>
#include <cmath>

#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/ui_effects.h"
#include "src/graphic/graphic_funcs.h"
#include "src/platform/common/math.h"
#include "src/system/core/param.h"
#include "src/system/file/localize.h"

namespace Gumo::P2P {
namespace {

// French and Spanish put the chain word before the number.
bool WordLeads() {
  const uint32_t language = gumo::file::GetLanguage();
  return language == 4 || language == 6;
}

void DrawImage(const SkinCellRect& c, float x, float y) { gumo::GraphicDrawTexRectUV(x, y, 0, c.u, c.v, c.w, c.h); }

}  // namespace

int BigChainVariant(uint8_t number) {
  const gumo::ParamEdit::ParameterEditor* params = gumo::ParamEdit::ParameterEditor::GetInstance();
  for (int i = 0; i < 3; ++i) {
    const gumo::ParamEdit::Parameter* p =
        params != nullptr ? params->Find(kBigChainParameters[i], gumo::ParamEdit::kParamAnyType) : nullptr;
    int32_t value = 0;
    // A float parameter is cut to its whole part, so 12.5 matches number 12. The first match wins,
    // and number 0 matches a missing parameter.
    if (p != nullptr) value = p->type == gumo::ParamEdit::kParamFloat ? static_cast<int32_t>(p->AsFloat()) : p->AsInt();
    if (value == number) return i;
  }
  return -1;
}

// ---- ChainFontDraw

ChainFontDraw::ChainFontDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* digits, gumo::ResTex* word,
                             uint32_t fontKind, uint8_t number)
    : gumo::DrawList::Obj(owner), panel_(panel), digitTexture_(digits), wordTexture_(word), fontKind_(fontKind) {
  // Digits are stored right-aligned: 7 becomes 0, 0, 7 with a count of 1, so Draw starts at index
  // 3 - digitCount_ and still draws the inner zero of 105.
  digits_[0] = static_cast<uint8_t>(number / 100);
  digits_[1] = static_cast<uint8_t>(number / 10 % 10);
  digits_[2] = static_cast<uint8_t>(number % 10);
  digitCount_ = number >= 100 ? 3 : number >= 10 ? 2 : 1;
  // The width only serves to centre the text: two digits give 60, or 92 with font kind 3.
  width_ = 46.0f + 14.0f * static_cast<float>(digitCount_ - 1);
  if (fontKind == 3) width_ += 32;
  if (fontKind == 4) width_ += 24;
  SetLayer(ChainFontTask::kDrawLayer);
  SetScreen(panel->GetDrawScreen());
}

void ChainFontDraw::Draw() {
  if (!panel_->BeginPartDraw({0, 0})) return;
  // Once BeginPartDraw has succeeded, both ways out must pop one matrix.
  if (gumo::GraphicAlpha8(alpha) == 0) {
    gumo::GraphicPopMatrix(1);
    return;
  }
  gumo::GraphicSetTexture(digitTexture_);
  gumo::GraphicTranslate(position.x, -position.y, 0);
  gumo::GraphicScale(scale.x, scale.y, 1);
  // Shifting by half the width after the scale lets the offset scale too, so the text grows around
  // its position.
  gumo::GraphicTranslate(-width_ / 2, 6, 0);
  float pen = 0;
  const bool wordLeads = fontKind_ == 0 && WordLeads();
  if (fontKind_ == 3) {
    const ChainFontImage lead = ChainFontLeadingImage(3);
    DrawImage(lead.cell, 0, lead.y);
    pen += 128;
  } else if (wordLeads) {
    const ChainFontImage lead = ChainFontLeadingImage(0);
    gumo::GraphicSetTexture(wordTexture_);
    DrawImage(lead.cell, pen, lead.y);
    pen += 128;
    // The digits come from another texture than the word, so it has to be set again before the
    // loop.
    gumo::GraphicSetTexture(digitTexture_);
  }
  for (int i = 3 - digitCount_; i < 3; ++i) {
    DrawImage(ChainFontDigitCell(digits_[i]), pen, 0);
    pen += kChainDigitAdvance;
  }
  const ChainFontImage trail = ChainFontTrailingImage(fontKind_);
  // A word already drawn in front is not drawn a second time behind the number.
  if (trail.cell.w > 0 && !wordLeads) {
    gumo::GraphicSetTexture(wordTexture_);
    DrawImage(trail.cell, pen, trail.y);
  }
  gumo::GraphicPopMatrix(1);
}

// ---- ChainFontTask

ChainFontTask::ChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position,
                             uint8_t number, uint32_t fontKind)
    : gumo::TaskBase(kTaskLayer, owner), panel_(panel), position_(position), number_(number) {
  position_.x = std::min(std::max(position_.x, 24.0f), Field2PBase::kPanelWidth - 20.0f);
  Effect2P* effect = GetMatchEffect();
  gumo::ResTex* digits = effect != nullptr ? effect->GetDrawTarget(0) : nullptr;
  draw_ = new ChainFontDraw(this, panel, digits, word, fontKind, number);
  baseLayer_ = draw_->Layer();
  const int variant = BigChainVariant(number);
  if (variant >= 0) {
    const Vec2 at = panel->GetPosition();
    // The banner hangs on owner, not on this task, so it does not end when the number is killed.
    new EffectBigChain(owner, {position_.x + at.x, position_.y + at.y}, static_cast<uint32_t>(variant));
  }
  // The draw object shows nothing before the first update (scale 0).
}

void ChainFontTask::Update() {
  const float dt = EffectSpeed();
  // Step may call Kill, and the lines below still write to draw_, so the drawable has to outlive
  // this call.
  Step(state_, dt);
  draw_->scale = scale_;
  draw_->position = {position_.x, position_.y + bounce_};
  draw_->alpha = static_cast<uint8_t>(std::clamp(alpha_, 0.0f, 255.0f));
}

void ChainFontTask::Enter(uint32_t state) {
  if (state == 1) BeginRise();
}

void ChainFontTask::Step(uint32_t state, float dt) {
  if (state == 0) GrowIn(dt);
  else if (state == 1) RiseAndFade(dt);
}

void ChainFontTask::NextState() {
  ++state_;
  Enter(state_);
}

void ChainFontTask::GrowIn(float dt) {
  scale_.y += dt * 0.125f;
  if (scale_.y >= 1.0f) {
    scale_.y = 1.0f;
    // This counts updates, not scaled time, and stops at 255 so that the byte cannot wrap and drop
    // the layer.
    if (fullFrames_ < 255) ++fullFrames_;
  }
  scale_.x = scale_.y;
  draw_->SetLayer(static_cast<uint8_t>(baseLayer_ + fullFrames_ / 6));
  time_ += dt;
  if (time_ >= 36.0f) {
    // At speed 1, full size comes on frame 8 and fullFrames_ is 29 on frame 36, so the layer ends
    // at 12 + 4 + 1 = 17. Later states leave it there.
    draw_->SetLayer(static_cast<uint8_t>(baseLayer_ + fullFrames_ / 6 + 1));
    NextState();
    return;
  }
  if (bounce_ != 0.0f) {
    bounce_ = gumo::DampedMotionVelocity(time_, bounceStart_, 0.859375f);
    // Any value of 2 or less ends the bounce for good, because the check above skips a bounce of
    // 0.
    if (bounce_ <= 2.0f) bounce_ = 0.0f;
  }
}

void ChainFontTask::BeginRise() {
  time_ = 0;
  riseSpeed_ = 0;
  // The rise reuses bounce_ as its offset, so it has to start from 0.
  bounce_ = 0;
}

void ChainFontTask::RiseAndFade(float dt) {
  bounce_ -= riseSpeed_ * dt;
  riseSpeed_ += dt * 0.25f;
  const float step = dt * 255.0f / 12.0f;
  // At speed 1 a step is 21.25: eleven steps leave 21.25, and the twelfth call kills the task.
  if (alpha_ <= step) {
    alpha_ = 0;
    Kill();
    return;
  }
  alpha_ -= step;
}

// ---- TaskChainFontTask

TaskChainFontTask::TaskChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position,
                                     uint8_t number, uint32_t fontKind, uint8_t shrink)
    : ChainFontTask(owner, panel, word, position, number, fontKind), shrink_(shrink) {}

void TaskChainFontTask::Enter(uint32_t state) {
  if (state == 1 && shrink_ != 0) {
    // This nested call raises state_ from 1 to 2 within the same update, so BeginRise is never run
    // for a shrinking number.
    NextState();  // straight on to the shrink
    return;
  }
  ChainFontTask::Enter(state);
}

void TaskChainFontTask::Step(uint32_t state, float dt) {
  if (state != 2) {
    ChainFontTask::Step(state, dt);
    return;
  }
  // Only x shrinks; the height stays at full size.
  scale_.x -= dt * 0.25f;
  if (scale_.x <= 0.0f) {
    scale_.x = 0;
    Kill();
  }
}

// ---- AddChainFontTask

AddChainFontTask::AddChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position,
                                   uint8_t number)
    : ChainFontTask(owner, panel, word, position, number, 0) {}

Vec2 AddChainFontTask::Target() const {
  const Vec2 anchor = panel_->GetNextAnchor();
  const Vec2 at = panel_->GetPosition();
  const bool odd = (panel_->GetDisplaySlot() & 1) != 0;
  // position_ is in panel pixels, so the panel's own position is taken off the anchor.
  return {anchor.x - at.x + 12, anchor.y - at.y + (odd ? 12.0f : -12.0f)};
}

void AddChainFontTask::Enter(uint32_t state) {
  if (state != 1) return;
  riseSpeed_ = 0;
  bounce_ = 0;
  // From here time_ counts down the flight, whereas GrowIn counted it up.
  time_ = 16;
  const Vec2 target = Target();
  gumo::ComputeDecelMotion(position_.x, target.x, 16, &velocity_.x, &acceleration_.x);
  gumo::ComputeDecelMotion(position_.y, target.y, 16, &velocity_.y, &acceleration_.y);
}

void AddChainFontTask::Step(uint32_t state, float dt) {
  if (state == 0) {
    GrowIn(dt);
    return;
  }
  if (state != 1) return;  // resting at the anchor
  position_.x += velocity_.x * dt;
  position_.y += velocity_.y * dt;
  velocity_.x += acceleration_.x * dt;
  velocity_.y += acceleration_.y * dt;
  time_ -= dt;
  const Vec2 target = Target();
  const bool odd = (panel_->GetDisplaySlot() & 1) != 0;
  // Odd slots fly left and even slots right, so the test for passing the target depends on the
  // side.
  const bool reached = odd ? position_.x <= target.x : position_.x >= target.x;
  if (reached || time_ <= 0.0f) {
    // Snapping to the target removes what the stepwise motion missed, also if the anchor has moved
    // since the flight began. State 2 neither fades nor kills, so the number stays until its owner
    // ends.
    position_ = target;
    state_ = 2;
  }
}

}  // namespace Gumo::P2P
