/*
 * Shows the all-clear title over a player's panel, with its stars and the bonus tail, as tasks
 * that animate sprites by a speed-scaled time step. The plain title runs a chain of scale ramps,
 * asks the match effect for stars at its smallest size, then passes control to OnPeak and
 * StepAfterPeak. The big-rush title replaces those two steps to fade at once and launch a tail
 * towards the next-piece anchor, where a flash and sparks burst. The classic title drops in
 * instead and waits on the field's pending flag before it leaves. States share one clock, so it
 * must restart at each change of state.
 */
#include "src/game/view/all_clear.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/graphic/sprite.h"
#include "src/platform/common/math.h"
#include "src/system/core/random.h"

namespace Gumo::P2P {
namespace {

// Without a match effect the sprite is made with a null texture. The layer is clamped before it is
// narrowed to a byte; otherwise -1 would become 255.
gumo::Sprite* EffectSprite(gumo::TaskBase* owner, int texture, int row, uint8_t screen, int layer) {
  const Effect2P* e = GetMatchEffect();
  auto* s = new gumo::Sprite(owner, e != nullptr ? e->GetDrawTarget(texture) : nullptr);
  s->SetCell(GetEffectSpriteRect(row));
  s->SetScreen(screen);
  s->SetLayer(static_cast<uint8_t>(std::clamp(layer, 0, 127)));
  return s;
}

// The title's place over the panel: centred, k/144 of the panel's height down.
Vec2 TitlePosition(const GumoField2P* panel, float k) {
  const Vec2 p = panel->GetPosition(), o = panel->GetDrawOffset(), s = panel->GetDrawScale();
  return {p.x + o.x + Field2PBase::kPanelWidth * s.x / 2, p.y + o.y + Field2PBase::kPanelHeight * k * s.y / 144};
}

// Clamps before the cast, because converting a float outside 0-255 to a byte is undefined and the
// fades can step past either end.
uint8_t Alpha(float a) { return static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

// One frame of a timed scale ramp: the scale moves by rate * dt; once `frames` have passed in the
// state it takes its end value and the state's time restarts (true).
bool Ramp(float* scale, float rate, float dt, float* time, float frames, float end) {
  *scale += rate * dt;
  // The caller has already added dt to the time. Setting the end value hides overshoot from uneven
  // steps: at rate 0.11 from 0 with dt 3, the fourth step reaches time 12 and scale 1.32, which
  // becomes 1.1. Time beyond the limit is dropped, not carried into the next state.
  if (*time < frames) return false;
  *scale = end;
  *time = 0;
  return true;
}

}  // namespace

// ---- AllClearFontTask

AllClearFontTask::AllClearFontTask(GumoField2P* panel, uint8_t player)
    : gumo::TaskBase(kTaskLayer, panel), panel_(panel), player_(player), panelScale_(panel->GetDrawScale()) {
  sprite_ = EffectSprite(this, 4, 62, panel->GetDrawScreen(), kDrawLayer);
  const Vec2 at = TitlePosition(panel, 27);
  sprite_->SetPosition({at.x, at.y});
  ApplyScale();
}

// The player and field are looked up on each call, and a missing one counts as animation speed 1,
// so the title keeps moving without them.
float AllClearFontTask::TimeStep() const {
  const Player::GumoPlayerBase* p = panel_->GetPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  return EffectSpeed() * (f != nullptr ? f->GetAnimSpeed() : 1.0f);
}

// scale_ holds the animation alone; the panel's scale, read in the constructor, is multiplied in
// here so the ramps need not know the panel's size.
void AllClearFontTask::ApplyScale() { sprite_->SetScale({scale_.x * panelScale_.x, scale_.y * panelScale_.y}); }

void AllClearFontTask::Update() {
  const float dt = TimeStep();
  time_ += dt;
  switch (state_) {
    case 0:
      // The rates of the ramps are chosen to meet their end values: 1.1 - 8 * 3/80 = 0.8 in state
      // 1, then 0.8 + 8 * 2/80 = 1.0 in state 2. Change a rate, a length or an end value alone and
      // the title jumps at the change of state.
      if (Ramp(&scale_.x, 11.0f / 100, dt, &time_, 10, 1.1f)) state_ = 1;
      scale_.y = scale_.x;
      break;
    case 1:
      if (Ramp(&scale_.x, -3.0f / 80, dt, &time_, 8, 0.8f)) {
        const gumo::Float2 at = sprite_->GetPosition();
        if (Effect2P* e = GetMatchEffect()) e->PlayAllClearStars(player_, {at.x, at.y}, sprite_->Layer() - 1);
        state_ = 2;
      }
      scale_.y = scale_.x;
      break;
    case 2:
      if (Ramp(&scale_.x, 2.0f / 80, dt, &time_, 8, 1.0f)) {
        state_ = 3;
        // Runs once, since the state has already moved to 3; StepAfterPeak takes over from the
        // next frame.
        OnPeak();
      }
      scale_.y = scale_.x;
      break;
    default:
      StepAfterPeak(dt);
      break;
  }
  ApplyScale();
  sprite_->alpha = Alpha(alpha_);
}

// State 3 holds the title for 24 time units, and state 4 then flattens it: height shrinks and
// width grows by 0.1 per unit while it fades. From height 1.0 at dt 1 it ends on the eighth step,
// at about 0.2.
void AllClearFontTask::StepAfterPeak(float dt) {
  if (state_ == 3) {
    if (time_ >= 24) {
      state_ = 4;
      time_ = 0;
    }
    return;
  }
  scale_.y -= dt / 10;
  scale_.x += dt / 10;
  alpha_ -= dt * 256 / 12;
  if (scale_.y <= 0.25f) Kill();
}

// ---- AllClearFontBigRushTask

AllClearFontBigRushTask::AllClearFontBigRushTask(GumoField2P* panel, uint8_t player, uint32_t bonus)
    : AllClearFontTask(panel, player), bonus_(bonus) {}

void AllClearFontBigRushTask::OnPeak() {
  // The bonus flies from the title to the next-piece anchor.
  new AllClearAddChainEffTask(panel_, player_, *sprite_, bonus_ + 16);
}

// There is no hold here, and state_ stays 3. At dt 1 an alpha of 255 loses 21.25 a step, so the
// twelfth step ends the task, with the scale down from 1.0 to 0.25. Testing alpha before
// subtracting keeps it from going negative.
void AllClearFontBigRushTask::StepAfterPeak(float dt) {
  scale_.x -= dt / 16;
  scale_.y = scale_.x;
  const float step = dt * 255 / 12;
  if (alpha_ <= step) {
    alpha_ = 0;
    Kill();
    return;
  }
  alpha_ -= step;
}

// ---- AllClearFontClassicTask

AllClearFontClassicTask::AllClearFontClassicTask(GumoField2P* panel, uint8_t player)
    : gumo::TaskBase(AllClearFontTask::kTaskLayer, panel),
      panel_(panel),
      player_(player),
      panelScale_(panel->GetDrawScale()) {
  sprite_ = EffectSprite(this, 4, 62, panel->GetDrawScreen(), kDrawLayer);
  const Vec2 at = TitlePosition(panel, 31);
  sprite_->SetPosition({at.x, at.y});
  // Starts just below the bottom of the screen.
  dropStart_ = panelScale_.y * 1103 - at.y;
  // The drop is done with the offset, so the position stays the resting place. With a panel scale
  // of 1 and a resting y of 200, the offset starts at 903.
  sprite_->SetOffset({0, dropStart_});
  sprite_->SetScale({panelScale_.x, panelScale_.y});
}

// True while the title must stay: the field's all clear is still pending and the player is not
// out. In challenge kinds 0-2 a finished player also releases it; for other kinds finishing is
// ignored. A missing player or field releases it too.
bool AllClearFontClassicTask::Holds() const {
  const Player::GumoPlayerBase* p = panel_->GetPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  if (p == nullptr || f == nullptr || !f->GetAllClearPending() || p->IsOut()) return false;
  const i32 challenge = GetGameSetting()->challengeKind;
  return challenge < 0 || challenge > 2 || !p->IsFinished();
}

void AllClearFontClassicTask::Update() {
  const Player::GumoPlayerBase* p = panel_->GetPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  const float dt = EffectSpeed() * (f != nullptr ? f->GetAnimSpeed() : 1.0f);
  time_ += dt;
  switch (state_) {
    case 0: {
      const float y = gumo::DampedMotionVelocity(time_, dropStart_, 0.8f);
      if (y < 2 * panelScale_.y) {
        // Snaps the last small distance to zero, because the later states never touch the offset
        // and a remainder would stay.
        sprite_->SetOffset({0, 0});
        state_ = 1;
        time_ = 0;
      } else {
        sprite_->SetOffset({0, y});
      }
      break;
    }
    case 1:
      if (!Holds()) {
        const gumo::Float2 at = sprite_->GetPosition();
        if (Effect2P* e = GetMatchEffect()) e->PlayAllClearStars(player_, {at.x, at.y}, 77);
        state_ = 2;
        // The wait has no time limit and time_ kept growing through it. Without this reset the
        // next ramp would see its 8 units as already over and jump to 1.3.
        time_ = 0;
      }
      break;
    case 2:
      if (Ramp(&scale_.x, 3.0f / 80, dt, &time_, 8, 1.3f)) state_ = 3;
      scale_.y = scale_.x;
      break;
    case 3:
      if (Ramp(&scale_.x, -3.0f / 130, dt, &time_, 13, 1.0f)) state_ = 4;
      scale_.y = scale_.x;
      break;
    default: {
      // A full turn is 65536, so dt 1 adds 8192, an eighth of a turn, and the cast wraps the
      // angle. Its cosine as the width makes the title seem to spin about its vertical axis,
      // mirrored for half of each turn.
      spin_ = static_cast<uint16_t>(spin_ + static_cast<int32_t>(std::lround(2 * dt * 4096)));
      scale_.x = gumo::CosU16(spin_);
      // The rise per frame itself grows, so the title speeds up until it is 64 scaled units above
      // the top.
      rise_ += panelScale_.y * 0.5f * dt;
      gumo::Float2 at = sprite_->GetPosition();
      at.y -= rise_;
      sprite_->SetPosition(at);
      if (at.y < -64 * panelScale_.y) Kill();
      break;
    }
  }
  sprite_->SetScale({scale_.x * panelScale_.x, scale_.y * panelScale_.y});
}

// ---- AllClearFontStarTask

const AllClearFontStarTask::StarRow* AllClearFontStarTask::GetStarTable() {
  // Four places around the title and one at its centre.
  static const StarRow t[5] = {{-125, -55, 0, 24}, {-125, 55, 0, 42}, {125, 55, 38, 0}, {125, -55, 10, 24}, {0, 0, 22, 10}};
  return t;
}

AllClearFontStarTask::AllClearFontStarTask(gumo::TaskBase* parent, int index, Vec2 position, uint8_t screen,
                                           int drawLayer)
    : gumo::TaskBase(AllClearFontTask::kTaskLayer, parent) {
  const StarRow& r = GetStarTable()[std::clamp(index, 0, 4)];
  sprite_ = EffectSprite(this, 4, 63, screen, drawLayer);
  sprite_->z = -2.0f;
  const float r1 = static_cast<float>(gumo::SysRand(60)) - 30;
  const float r2 = static_cast<float>(gumo::SysRand(60)) - 30;
  sprite_->SetPosition({position.x + r.x + r1, position.y + r.y + r2});
  drift_ = r.x >= 0 ? 0.125f : -0.125f;
  delay_ = r.delay;
  hold_ = r.hold;
  // Stars 0-2 fade in at full size; stars 3 and 4 grow from nothing at full opacity. State 1 steps
  // both values with a cap, so the one already at its end stays there.
  const bool fadesIn = index < 3;
  alpha_ = fadesIn ? 0.0f : 255.0f;
  scale_ = fadesIn ? 1.0f : 0.0f;
  sprite_->alpha = Alpha(alpha_);
  sprite_->SetScale({scale_, scale_});
}

void AllClearFontStarTask::Update() {
  const float dt = EffectSpeed();
  if (state_ == 0) {
    delay_ -= dt;
    if (delay_ <= 0) {
      delay_ = 0;
      state_ = 1;
    }
  }
  // Not an else: a star whose delay runs out starts to appear in the same frame. delay_, now zero,
  // is reused to count up, so at dt 1 the state ends on the sixth step.
  if (state_ == 1) {
    alpha_ = std::min(alpha_ + dt * 255 / 5, 255.0f);
    scale_ = std::min(scale_ + dt / 5, 1.0f);
    delay_ += dt;
    if (delay_ > 5) {
      state_ = 2;
      alpha_ = 255;
      scale_ = 1;
    }
  } else if (state_ == 2) {
    gumo::Float2 at = sprite_->GetPosition();
    at.x += drift_ * dt;
    sprite_->SetPosition(at);
    if (hold_ > 0) {
      hold_ -= dt;
    } else {
      scale_ -= dt / 5;
      if (scale_ < 0) {
        Kill();
        // Leaves before the negative scale can reach the sprite.
        return;
      }
    }
  }
  sprite_->SetRotation(static_cast<uint16_t>(sprite_->GetRotation() - static_cast<int32_t>(dt * 0.125f)));
  sprite_->alpha = Alpha(alpha_);
  sprite_->SetScale({scale_, scale_});
}

// ---- AllClearAddChainEffTask

AllClearAddChainEffTask::AllClearAddChainEffTask(GumoField2P* panel, uint8_t player, const gumo::Sprite& text,
                                                 uint32_t frames)
    : TailEffectTask(panel, 0), panel_(panel), player_(player) {
  // The display slot's parity mirrors the flight: odd slots aim below the anchor and launch at 315
  // degrees, even ones aim above it and launch at 225.
  const bool odd = (panel->GetDisplaySlot() & 1) != 0;
  const Vec2 anchor = panel->GetNextAnchor();
  target_ = {anchor.x + 12, anchor.y + (odd ? 12.0f : -12.0f)};
  LaunchParams l;
  // Position, screen and layer are copied out of the title here and no reference is kept, since
  // the title can be gone before the tail lands.
  l.start = {text.GetPosition().x, text.GetPosition().y};
  l.end = target_;
  l.tailLength = 4;
  l.frames = frames;
  l.scale = 1.0f;
  l.colour = 7;
  l.screen = text.Screen();
  l.angle = odd ? 57344 : 40960;
  l.drawLayer = text.Layer();
  l.layerA = 20;
  l.layerB = 10;
  Start(l);
}

void AllClearAddChainEffTask::Update() {
  if (Advance()) {
    Kill();
    return;
  }
  // A hidden head is taken as arrival; the flag makes the burst happen once while the rest of the
  // tail plays out.
  if (hitShown_ == 0 && head_ != nullptr && !head_->IsVisible()) {
    hitShown_ = 1;
    const uint8_t screen = head_->Screen();
    new AllClearAddChainHitEffTask1(panel_, target_, screen);
    for (int k = 0; k < 12; ++k) {
      // Sparks start 5461 apart, about 30 degrees, plus a random turn. The sum can pass 65535 for
      // the last ones, and the cast wraps it to the same direction. The panel is their parent
      // because this task ends first or soon after.
      new AllClearAddChainHitEffTask2(panel_, target_, static_cast<uint16_t>(k * 5461 + gumo::SysRand(8192)), screen);
    }
    PlayPlayerSe(player_, 14, 0);
  }
}

// ---- AllClearAddChainHitEffTask1 / 2

AllClearAddChainHitEffTask1::AllClearAddChainHitEffTask1(gumo::TaskBase* parent, Vec2 target, uint8_t screen)
    : gumo::TaskBase(AllClearFontTask::kTaskLayer, parent) {
  sprite_ = EffectSprite(this, 1, 18, screen, 19);
  sprite_->blendMode = 2;
  sprite_->SetPosition({target.x, target.y});
  sprite_->SetScale({3, 1});
}

// Scales come from the total time, not from the previous frame. At speed 1 the width is at its cap
// of 4 on the first step, and the height falls to 0.2 on the sixteenth, which ends the flash.
void AllClearAddChainHitEffTask1::Update() {
  time_ += EffectSpeed();
  const float sx = std::min(3.0f * std::pow(1.5f, time_), 4.0f);
  const float sy = std::pow(0.9f, time_);
  sprite_->SetScale({sx, sy});
  if (sy <= 0.2f) Kill();
}

AllClearAddChainHitEffTask2::AllClearAddChainHitEffTask2(gumo::TaskBase* parent, Vec2 origin, uint16_t angle,
                                                         uint8_t screen)
    : gumo::TaskBase(AllClearFontTask::kTaskLayer, parent), origin_(origin) {
  const float speed = static_cast<float>(gumo::SysRand(40) + 40) / 10;
  velocity_ = {gumo::CosU16(angle) * speed, gumo::SinU16(angle) * speed};
  size_ = static_cast<float>(gumo::SysRand(2) + 1);
  sprite_ = EffectSprite(this, 1, 42, screen, 18);
  sprite_->blendMode = 2;
  sprite_->SetPosition({origin.x, origin.y});
  sprite_->SetScale({size_, size_});
}

// The position is worked out from the origin and total time, so no error builds up. Size also sets
// the lifetime: at speed 1 a spark of size 1 ends after 32 steps, one of size 2 after 45.
void AllClearAddChainHitEffTask2::Update() {
  time_ += EffectSpeed();
  sprite_->SetPosition({origin_.x + gumo::DampedMotionDistance(time_, velocity_.x, 0.9f),
                        origin_.y + gumo::DampedMotionDistance(time_, velocity_.y, 0.9f)});
  const float s = size_ * std::pow(0.95f, time_);
  sprite_->SetScale({s, s});
  if (s <= 0.2f) Kill();
}

}  // namespace Gumo::P2P
