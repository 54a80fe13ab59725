/*
 * Runs short-lived field effects as tasks: a constructor picks the image, start point and random
 * launch values, and each Update moves and fades the effect by EffectSpeed() until it calls
 * Kill(). Most tasks drive one sprite. The speed lines and garbage puffs instead use a draw
 * object: the puff task writes position, alpha and row into it, while the speed-line task polls it
 * to learn when the lines have run out. Thrown pieces and garbage fragments report their end to
 * the match effect object from their destructors.
 */
#include "src/game/view/piece_effects.h"

#include <algorithm>
#include <cmath>

#include "src/game/rules/field/field_object.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/piece_draw.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/sprite.h"
#include "src/platform/common/math.h"
#include "src/system/core/random.h"

namespace Gumo::P2P {
namespace {

constexpr int kTaskLayer = 6;

float Speed() { return EffectSpeed(); }

// Clamps before the cast, since converting a float outside the range of uint8_t is undefined in
// C++.
uint8_t Alpha(float a) { return static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

gumo::Sprite* PanelSprite(gumo::TaskBase* owner, const GumoField2P* panel, gumo::ResTex* texture, int layer) {
  auto* s = new gumo::Sprite(owner, texture);
  s->SetScreen(panel->GetDrawScreen());
  s->SetLayer(static_cast<uint8_t>(layer));
  return s;
}

// The six values are u, v, width, height and the pivot, in texels of the cell. Without centrePivot
// the sprite hangs from its top-left corner.
void SetRect(gumo::Sprite* s, const SkinCellRect& c, bool centrePivot) {
  const float r[6] = {c.u, c.v, c.w, c.h, centrePivot ? c.w / 2 : 0.0f, centrePivot ? c.h / 2 : 0.0f};
  s->SetCell(r);
}

}  // namespace

// ---- GumoEraseEffTask

GumoEraseEffTask::GumoEraseEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 cell, uint32_t kind)
    : gumo::TaskBase(kTaskLayer, panel), panelScale_(panel->GetPanelScale()), kind_(std::min<uint32_t>(kind, 7)) {
  sprite_ = PanelSprite(this, panel, texture, 40);
  sprite_->blendMode = 2;
  sprite_->SetCell(GetEffectSpriteRect(38));
  const Vec2 at = panel->CellToScreen(cell);
  sprite_->SetPosition({at.x, at.y});
  sprite_->SetScale({0, 0});
}

void GumoEraseEffTask::Update() {
  const float dt = Speed();
  // The final scale grows with kind: 0 gives 0.8, and 7, the cap set in the constructor, gives
  // 1.5.
  const float maximum = static_cast<float>(kind_ + 8) / 10;
  scale_ = std::min(scale_ + dt / 10, maximum);
  // Fading starts at half the final scale while growth goes on. At speed 1 a step is 21.25, so 255
  // lasts 12 steps; for kind 0 they start at about the fourth update.
  if (scale_ >= maximum / 2) {
    const float step = dt * 255 / 12;
    if (alpha_ - step <= 0) {
      Kill();
      return;
    }
    alpha_ -= step;
  }
  sprite_->alpha = Alpha(alpha_);
  sprite_->SetScale({scale_ * panelScale_.x, scale_ * panelScale_.y});
}

// ---- GumoHajikeEffTask

GumoHajikeEffTask::GumoHajikeEffTask(GumoField2P* panel, uint8_t player, Vec2 cell, const SkinCellRect& source,
                                     float delay, int side)
    : gumo::TaskBase(kTaskLayer, panel), panel_(panel), time_(delay), player_(player),
      panelScale_(panel->GetPanelScale()) {
  sprite_ = PanelSprite(this, panel, panel->GetSkinTexture(), 50);
  // z is an offset from the sprite's own layer 50, so the piece starts at the depth of layer 60.
  sprite_->z = gumo::GetDrawLayerDepth(60) - gumo::GetDrawLayerDepth(50);
  SetRect(sprite_, source, true);
  const Vec2 at = panel->CellToScreen(cell);
  sprite_->SetPosition({at.x, at.y});
  sprite_->SetScale({scale_ * panelScale_.x, scale_ * panelScale_.y});
  sprite_->SetVisible(false);
  // The side gives the sign, and the random part keeps pieces thrown together from flying alike.
  velocity_.x = static_cast<float>(side) * static_cast<float>(gumo::SysRand(8) + 15) * panelScale_.x / 10 * 4;
  // Negative is up. With a random part of 0 and a panel scale of 1 the launch is -15.2 per frame
  // against a gravity of 1.33, so the piece climbs for about 11 frames.
  velocity_.y = panelScale_.y * (-38.0f - static_cast<float>(gumo::SysRand(5))) / 10 * 4;
  gravity_ = panelScale_.y / 3 * 4;
  // The layer 50 terms cancel, leaving the full way from the depth of layer 60 to that of 30. Fly
  // adds a sixteenth of it per frame for 16 frames.
  depthVelocity_ = (gumo::GetDrawLayerDepth(30) - gumo::GetDrawLayerDepth(50)) -
                   (gumo::GetDrawLayerDepth(60) - gumo::GetDrawLayerDepth(50));
}

GumoHajikeEffTask::~GumoHajikeEffTask() {
  // Reporting from the destructor covers every way the task can be destroyed, not just the end of
  // the flight, and serves the bouncing subclass too.
  if (Effect2P* e = GetMatchEffect()) e->OnPopEnd(player_);
}

void GumoHajikeEffTask::Update() {
  const float dt = Speed();
  // time_ first counts the delay down, then becomes the flight clock from 0. The update that ends
  // the delay goes on into Fly, so a piece with no delay moves in its first update.
  if (state_ == 0) {
    time_ -= dt;
    if (time_ > 0) return;
    time_ = 0;
    sprite_->SetVisible(true);
    state_ = 1;
  }
  Fly(dt, dt);
}

void GumoHajikeEffTask::Fly(float dt, float s) {
  velocity_.y += gravity_ * s;
  gumo::Float2 at = sprite_->GetPosition();
  at.x += gumo::DampedMotionVelocity(time_, velocity_.x, 0.9765625f) * s;
  at.y += velocity_.y * s;
  sprite_->SetPosition(at);
  if (time_ < 16) sprite_->z += depthVelocity_ * 0.0625f * s;
  // At speed 1 the scale grows from 0.5 to 1.5 in 8 frames, then loses a sixth per frame and is
  // back at 0.5 around frame 14, where the floor holds it until the end.
  if (time_ < 8) scale_ += dt * 0.125f;
  else scale_ = std::max(scale_ - dt * 2 / 12, 0.5f);
  sprite_->SetScale({scale_ * panelScale_.x, scale_ * panelScale_.y});
  time_ += dt;
  if (time_ >= 20) Kill();
}

GumoBriskHajikeEffTask::GumoBriskHajikeEffTask(GumoField2P* panel, uint8_t player, Vec2 cell, float delay, int side)
    : GumoHajikeEffTask(panel, player, cell, panel->GetMarkCells()[5], delay, side) {
  const SkinCellRect c = panel->GetMarkCells()[5];
  const Vec2 cellSize = panel->GetCellSize();
  const float rect[6] = {c.u, c.v, c.w, c.h, cellSize.x, cellSize.y};
  // Replaces the centred pivot set by the base constructor with one a full cell size in from the
  // top-left.
  sprite_->SetCell(rect);
  // Overwrites the launch values of the base constructor, without its factor of 4. The base has
  // already drawn its own random numbers, so this class uses up four per piece.
  velocity_.x = static_cast<float>(side) * static_cast<float>(gumo::SysRand(8) + 15) * panelScale_.x / 10;
  velocity_.y = rebound_ = panelScale_.y * (-38.0f - static_cast<float>(gumo::SysRand(5))) / 10;
  // Gravity pulls down whatever the sign of the launch speed.
  gravity_ = std::fabs(velocity_.y) / 3;
  // The floor is in the same screen coordinates as the sprite position, so Fly can compare them
  // directly.
  floorY_ = panel->GetPosition().y + Field2PBase::kPanelHeight * panelScale_.y;
}

void GumoBriskHajikeEffTask::Fly(float dt, float s) {
  velocity_.y += gravity_ * s;
  gumo::Float2 at = sprite_->GetPosition();
  at.x += gumo::DampedMotionVelocity(time_, velocity_.x, 0.9765625f) * s;
  at.y += velocity_.y * s;
  // Each contact launches at 0.7 of the previous rebound, whatever the landing speed. With a
  // launch of -3.8, gravity is 1.27; after the fourth contact the rebound is only 0.91, so at
  // speed 1 gravity wins at once and the piece stays on the floor.
  if (at.y >= floorY_) {
    at.y = floorY_;
    rebound_ *= 0.7f;
    velocity_.y = rebound_;
  }
  sprite_->SetPosition(at);
  // Grows from 0.5 to 1 in 6 frames, holds until 46, then shrinks back over 8 frames while
  // blinking: hidden on even whole frames, shown on odd ones.
  if (time_ < 6) {
    scale_ += dt * 0.5f / 6;
  } else if (time_ >= 46) {
    scale_ = std::max(scale_ - dt * 0.5f * 0.125f, 0.5f);
    sprite_->SetVisible((static_cast<int>(time_) & 1) != 0);
  }
  sprite_->SetScale({scale_ * panelScale_.x, scale_ * panelScale_.y});
  time_ += dt;
  if (time_ >= 54) Kill();
}

// ---- Hard-drop speed lines

GumoFallEffDraw::GumoFallEffDraw(gumo::TaskBase* owner, GumoField2P* panel, uint32_t kind, Vec2 cell, float top,
                                 uint32_t frames)
    : gumo::DrawList::Obj(owner), panel_(panel), kind_(kind) {
  SetLayer(60);
  SetScreen(panel->GetDrawScreen());
  // Kinds 9-13 and 14-18 both fold onto 1-5, so they share the streak images of those kinds.
  if (kind_ >= 9 && kind_ <= 13) kind_ -= 8;
  else if (kind_ >= 14 && kind_ <= 18) kind_ -= 13;
  const float from = std::max(0.0f, top);
  // Two streaks per cell fallen: from row 2 to row 12 gives 20. The cap of 37 stays within the
  // array of kMaxStreaks.
  const int n = std::clamp(static_cast<int>(2 * (cell.y - from)), 0, 37);
  // Leaves alive_ at 0, so the owning task ends at its first update.
  if (n == 0) return;
  const Vec2 size = panel->GetCellSize();
  const float f = static_cast<float>(std::max<uint32_t>(frames, 1));
  x_ = size.x * cell.x;
  const float hs = ((cell.y - 1) * size.y - size.y * from) / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    FallStreak& s = streaks_[i];
    // Offsets are negative, above the piece. Each speed is its own offset divided by the frame
    // count, so near and far streaks all reach the piece together.
    s.offset = -hs * static_cast<float>(i + 1);
    s.speed = s.offset / f;
    s.y = (cell.y - 1) * size.y - 4;
    s.framesLeft = static_cast<uint8_t>(std::min<uint32_t>(frames, 255));
    // Fades with distance: with 20 streaks the nearest has 232 and the farthest 20.
    s.alpha = static_cast<uint8_t>(232 - i * 224 / n);
  }
  count_ = n;
  // Set here because the task may check IsAlive before the first Draw.
  alive_ = 1;
}

void GumoFallEffDraw::Draw() {
  if (!panel_->BeginFieldDraw({1, 0})) return;
  const SkinCellRect* table = GetSkinCellTable();
  const int row = ::Gumo::Obj::GetGumoCellIndex(kind_) + 31;
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  // Recomputed on each draw: it stays 0 when no streak had frames left, or when the image row is
  // missing, and the task then ends. Streaks count down per draw, not by EffectSpeed().
  alive_ = 0;
  if (table != nullptr && row < Skin::kMainCellCount) {
    const SkinCellRect& c = table[row];
    const float w = panel_->GetCellSize().x;
    const float h = c.w > 0 ? c.h * w / c.w : 0;
    // Far to near, so the brighter streaks close to the piece are painted last.
    for (int i = count_ - 1; i >= 0; --i) {
      FallStreak& s = streaks_[i];
      if (s.framesLeft == 0) continue;
      --s.framesLeft;
      alive_ = 1;
      gumo::GraphicAlpha8(s.alpha);
      gumo::GraphicDrawTexRectStretchedUV(x_, s.y + s.offset, x_ + w, s.y + s.offset + h, 0, c.u, c.v, c.w, c.h);
      s.offset -= s.speed;
    }
  }
  gumo::GraphicPopMatrix(1);
}

GumoFallEffTask::GumoFallEffTask(GumoField2P* panel, uint8_t player, uint32_t dropStep, uint32_t kind, Vec2 cell,
                                 float top, uint32_t frames)
    : gumo::TaskBase(kTaskLayer, panel), player_(player), dropStep_(dropStep) {
  draw_ = new GumoFallEffDraw(this, panel, kind, cell, top, frames);
}

void GumoFallEffTask::Update() {
  const Effect2P* e = GetMatchEffect();
  // Also ends early when the player's effect value moves on from the drop this effect was made
  // for.
  if ((e != nullptr && e->GetPlayerEffectValue(player_) != dropStep_) || !draw_->IsAlive()) Kill();
}

// ---- Garbage fall puffs

OjamaFallEffDraw::OjamaFallEffDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* texture)
    : gumo::DrawList::Obj(owner), panel_(panel), texture_(texture), size_(panel->GetEffectScale().x * 2 / 3) {
  SetLayer(59);
  SetScreen(panel->GetDrawScreen());
}

void OjamaFallEffDraw::Draw() {
  if (!panel_->BeginFieldDraw({0, 0})) return;
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(2);
  gumo::GraphicAlpha8(Alpha(alpha * 255));
  gumo::GraphicSetTexture(texture_);
  const float* c = GetEffectSpriteRect(row);
  const float x0 = position.x - c[4] * size_, y0 = position.y - c[5] * size_;
  gumo::GraphicDrawTexRectStretchedUV(x0, y0, x0 + c[2] * size_, y0 + c[3] * size_, 0, c[0], c[1], c[2], c[3]);
  // Puts the blend mode back to 1 so that the additive-style setting above does not carry over
  // into later drawing.
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicPopMatrix(1);
}

OjamaFallEffTask::OjamaFallEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 cell, float delay)
    : gumo::TaskBase(kTaskLayer, panel), time_(static_cast<float>(gumo::SysRand(10)) / 10) {
  draw_ = new OjamaFallEffDraw(this, panel, texture);
  const Vec2 size = panel->GetCellSize();
  // delay is no time here: it shifts the start sideways in cells, and its sign picks the drift
  // direction below, right when positive and left otherwise.
  draw_->position = {(delay + cell.x) * size.x, (cell.y + 0.5f) * size.y};
  startX_ = draw_->position.x;
  driftSpeed_ = static_cast<float>(gumo::SysRand(10) + 30) * panel->GetEffectScale().x / -40;
  if (delay > 0) driftSpeed_ = -driftSpeed_;
}

void OjamaFallEffTask::Update() {
  const float dt = Speed();
  // The cap affects just the image and the start of the fade; driftTime_ runs separately from 0,
  // so the puff starts exactly at startX_. From 12 on alpha loses a quarter per frame, ending the
  // task at about 15.
  time_ = std::min(time_ + dt, 16.0f);
  if (time_ >= 12) {
    alpha_ -= dt * 0.25f;
    if (alpha_ <= 0) {
      Kill();
      return;
    }
  }
  driftTime_ += dt;
  draw_->position.x = startX_ + gumo::DampedMotionDistance(driftTime_, driftSpeed_, 0.9f);
  draw_->alpha = alpha_;
  // One image per two frames, rows 44 to 51; the limit of 7 is needed because time_ can reach 16.
  draw_->row = 44 + std::min(static_cast<int>(time_ / 2), 7);
}

// ---- Garbage landing dust

OjamaStampEffTask::OjamaStampEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 position, int side)
    : gumo::TaskBase(kTaskLayer, panel), originX_(position.x) {
  sprite_ = PanelSprite(this, panel, texture, 50);
  sprite_->blendMode = 2;
  sprite_->SetCell(GetEffectSpriteRect(44));
  sprite_->SetPosition({position.x, position.y});
  const Vec2 scale = panel->GetEffectScale();
  sprite_->SetScale({scale.x, scale.y});
  speed_ = static_cast<float>(gumo::SysRand(16) * 25 + 112) * scale.x * static_cast<float>(side) / 100;
}

void OjamaStampEffTask::Update() {
  const float dt = Speed();
  if (state_ == 0) {
    delay_ -= dt;
    // Movement starts with the next update, as this one returns either way.
    if (delay_ <= 0) state_ = 1;
    return;
  }
  gumo::Float2 at = sprite_->GetPosition();
  at.x = originX_ + gumo::DampedMotionDistance(time_, speed_, 0.94f);
  sprite_->SetPosition(at);
  time_ += dt;
  if (time_ < 8) return;
  fadeTime_ += dt;
  // Ending at 32 before the image is chosen keeps the row at 51 or below.
  if (fadeTime_ >= 32) {
    Kill();
    return;
  }
  sprite_->SetCell(GetEffectSpriteRect(44 + static_cast<int>(fadeTime_ / 4)));
  if (fadeTime_ >= 24) {
    // The subtraction is done in int so that it stops at 0 instead of wrapping. At speed 1 a step
    // is 31, so the eight updates from 24 to 31 take off 248.
    const int step = static_cast<int>(dt * 255 * 0.125f);
    sprite_->alpha = static_cast<uint8_t>(std::max(0, sprite_->alpha - step));
  }
}

// ---- Hard garbage break

HardOjamaEyeTask::HardOjamaEyeTask(GumoField2P* panel, Vec2 position)
    : gumo::TaskBase(kTaskLayer, panel), panel_(panel) {
  const Vec2 scale = panel->GetPanelScale();
  sprite_ = PanelSprite(this, panel, panel->GetSkinTexture(), 50);
  sprite_->SetScale({scale.x, scale.y});
  SetRect(sprite_, panel->GetCellTable()[Skin::kCellHardGarbageCracked], false);
  baseX_ = position.x + scale.x;
  sprite_->SetPosition({baseX_, position.y + 3 * scale.y});
  swayWidth_ = scale.x * panel->GetCellSize().x;
  rise_ = -scale.y;
}

void HardOjamaEyeTask::Update() {
  const float s = Speed();
  if (state_ == 0) {
    delay_ -= s;
    if (delay_ <= 0) state_ = 1;
    return;
  }
  gumo::Float2 at = sprite_->GetPosition();
  at.y += s * rise_;
  // Sways half of swayWidth_ to either side of baseX_. At 2048 per frame a full swing takes 32
  // frames, and the uint16_t cast wraps the angle.
  at.x = baseX_ + gumo::SinU16(swayAngle_) * swayWidth_ / 2;
  sprite_->SetPosition(at);
  swayAngle_ = static_cast<uint16_t>(swayAngle_ + static_cast<int32_t>(s * 2048));
  time_ += s;
  if (time_ >= 30) sprite_->alpha = static_cast<uint8_t>(std::max(0, sprite_->alpha - static_cast<int>(s * 16)));
  // Ends just below 32 rather than at 0: from 255, fourteen steps of 16 reach 31.
  if (sprite_->alpha < 32) Kill();
}

HardOjamaPartsTask::HardOjamaPartsTask(GumoField2P* panel, uint8_t player, Vec2 position, int fragment)
    : gumo::TaskBase(kTaskLayer, panel), player_(player) {
  const Vec2 scale = panel->GetPanelScale();
  sprite_ = PanelSprite(this, panel, panel->GetSkinTexture(), 49);
  sprite_->SetPosition({position.x, position.y});
  sprite_->SetScale({scale.x, scale.y});
  SkinCellRect c = panel->GetCellTable()[Skin::kCellHardGarbageErase];
  // Fragment images lie 14 texels apart, and fragment 0 is already one step right of the cell's
  // own u.
  c.u += static_cast<float>((fragment + 1) * 14);
  SetRect(sprite_, c, false);
  const int k = fragment;
  // Before the random part, fragments 0-3 get 43008 to 55296, which points upward as y runs down;
  // 4-7 get 10240 down to -2048, towards the right. The cast wraps the negative value to 63488,
  // the same angle.
  const uint16_t direction =
      static_cast<uint16_t>((k < 4 ? k + 10 : 6 - k) * 4096 - static_cast<int>(gumo::SysRand(4096)) + 2048);
  const float speed = static_cast<float>(gumo::SysRand(10) + 10) * 7 / 100;
  velocity_ = {gumo::CosU16(direction) * speed * scale.x, gumo::SinU16(direction) * speed * scale.y};
}

HardOjamaPartsTask::~HardOjamaPartsTask() {
  // Sent once per fragment, so a break made of several fragments reports several ends.
  if (Effect2P* e = GetMatchEffect()) e->OnHardGarbageEffectEnd(player_);
}

void HardOjamaPartsTask::Update() {
  const float s = Speed();
  gumo::Float2 at = sprite_->GetPosition();
  at.x += gumo::DampedMotionVelocity(time_, velocity_.x, 0.95f) * s;
  at.y += gumo::DampedMotionVelocity(time_, velocity_.y, 0.95f) * s;
  sprite_->SetPosition(at);
  time_ += s;
  if (time_ >= 8) sprite_->alpha = static_cast<uint8_t>(std::max(0, sprite_->alpha - static_cast<int>(s * 16)));
  if (sprite_->alpha < 32) Kill();
}

}  // namespace Gumo::P2P
