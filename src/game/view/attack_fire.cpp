/*
 * Flies a glowing head with a tail ribbon along a curved path, and plays the burst where it lands.
 * Start works out the constants of the path once and each Advance only moves the points along it,
 * so Start must come before the first Advance. The draw object reads the same points and builds
 * the ribbon from those marked active. The fire that carries a piece extends both virtual steps
 * with a sprite that copies the head's position. The burst stands apart: a table drives its
 * sprites, and it ends itself once none is visible.
 */
#include "src/game/view/attack_fire.h"

#include <algorithm>
#include <cmath>

#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/piece_draw.h"
#include "src/game/view/ui_effects.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/sprite.h"
#include "src/platform/common/math.h"

namespace Gumo::P2P {
namespace {

constexpr float kLaunchSpeed = 10.0f;
constexpr float kTinyDistance = 1.1920929e-7f;

gumo::ResTex* FireTexture(uint32_t tailKind) {
  const Effect2P* e = GetMatchEffect();
  return e != nullptr ? e->GetDrawTarget(tailKind == 2 ? 7 : 6) : nullptr;
}

}  // namespace

// ---- TailEffectTask

TailEffectTask::TailEffectTask(gumo::TaskBase* parent, uint32_t tailKind)
    : gumo::TaskBase(kTaskLayer, parent), tailKind_(tailKind) {}

TailEffectTask::~TailEffectTask() = default;

// Reads end_ and frames_, so Start sets both first. With start (0, 0), end (100, 0), 20 frames and
// angle 0, the velocity is (10, 0) and the x acceleration 2 * (100 - 200) / 400 = -0.5; after 20
// frames that makes 200 - 100 = 100, exactly the end.
void TailEffectTask::InitArc(Vec2 start, uint16_t angle) {
  Vec2 v{kLaunchSpeed * gumo::CosU16(angle), kLaunchSpeed * gumo::SinU16(angle)};
  if (end_.y > start.y) v.y = -v.y;
  velocity_ = v;
  const float t = static_cast<float>(frames_);
  acceleration_ = {2 * (end_.x - start.x - v.x * t) / (t * t), 2 * (end_.y - start.y - v.y * t) / (t * t)};
}

// The depth offset starts at 0, peaks at d halfway and is back at 0 on the last frame. With half =
// 10 and d = 1 the velocity is 0.2 and the acceleration -0.02: 2 - 1 = 1 at frame 10, 4 - 4 = 0 at
// frame 20. Arrived points get endDepth_ from Advance instead.
float TailEffectTask::InitDepthArc(int layer, int layerA, int layerB) {
  endDepth_ = gumo::GetDrawLayerDepth(layerA) - gumo::GetDrawLayerDepth(layer);
  const float d = gumo::GetDrawLayerDepth(layerB) - gumo::GetDrawLayerDepth(layerA);
  const float half = static_cast<float>(frames_) / 2;
  // A flight of one frame has no mid-point to rise to: it stays flat.
  depthVelocity_ = half >= 1.0f ? 2 * d / half : 0.0f;
  depthAcceleration_ = half >= 1.0f ? -depthVelocity_ / half : 0.0f;
  return depthVelocity_;
}

Vec2 TailEffectTask::PathAt(float t) const {
  return {start_.x + gumo::MotionDistance(t, velocity_.x, acceleration_.x),
          start_.y + gumo::MotionDistance(t, velocity_.y, acceleration_.y)};
}

float TailEffectTask::DepthAt(float t) const { return gumo::MotionDistance(t, depthVelocity_, depthAcceleration_); }

void TailEffectTask::Start(const LaunchParams& l) {
  start_ = l.start;
  end_ = l.end;
  baseDepth_ = gumo::GetDrawLayerDepth(l.drawLayer);
  // Point 0 is the head, so a tail length of 10 or more gives 11 points, the size of the array.
  pointCount_ = static_cast<int>(std::min<uint32_t>(l.tailLength, kMaxPoints - 1)) + 1;
  frames_ = std::max<uint32_t>(l.frames, 1);
  scale_ = l.scale;
  InitArc(start_, l.angle);
  InitDepthArc(l.drawLayer, l.layerA, l.layerB);
  for (int i = 0; i < kMaxPoints; ++i) {
    points_[i] = TailPoint{};
    points_[i].x = start_.x;
    points_[i].y = start_.y;
    // Point i starts i frames behind zero, so it enters the same curve i frames after the head.
    points_[i].time = -static_cast<float>(i);
  }
  if (l.withTail) {
    auto* draw = new TailEffectDraw(this, l.colour, l.scale, tailKind_);
    draw->SetScreen(l.screen);
    draw->SetLayer(l.drawLayer);
  }
  head_ = new gumo::Sprite(this, FireTexture(tailKind_));
  head_->SetScreen(l.screen);
  head_->SetLayer(l.drawLayer);
  head_->SetPosition({start_.x, start_.y});
  head_->SetCell(GetEffectSpriteRect(0));
  head_->SetScale({l.scale, l.scale});
  head_->blendMode = 2;
  head_->SetColor555(TailColour(l.colour)[0]);
}

// Places each point by its own clock, not by the point in front, so a change of play speed does
// not bend the path. The task must live on after the head has landed, until the tail has run in.
bool TailEffectTask::Advance() {
  const float dt = EffectSpeed();
  const float frames = static_cast<float>(frames_);
  const Vec2 headBefore{points_[0].x, points_[0].y};
  int active = 0;
  bool allArrived = true;
  for (int i = 0; i < pointCount_; ++i) {
    TailPoint& p = points_[i];
    p.time += dt;
    p.active = 0;
    if (p.time <= 0.0f) {
      allArrived = false;
      continue;
    }
    if (p.time >= frames) {
      p.x = end_.x;
      p.y = end_.y;
      p.depth = endDepth_;
      // A point that lands exactly on the last frame is still drawn there once; one that steps
      // over it is dropped at once.
      p.active = p.time == frames ? 1 : 0;
    } else {
      allArrived = false;
      const Vec2 at = PathAt(p.time);
      p.x = at.x;
      p.y = at.y;
      p.depth = DepthAt(p.time);
      p.active = 1;
    }
    active += p.active;
  }
  activeCount_ = active;
  if (allArrived) return true;
  if (points_[0].time > frames) {
    if (head_ != nullptr) head_->SetVisible(false);
  } else {
    const float dx = headBefore.x - points_[0].x, dy = headBefore.y - points_[0].y;
    if (std::fabs(dx) > kTinyDistance || std::fabs(dy) > kTinyDistance) {
      // The angle of the way back (a sprite's x axis turned by it points that way: the head's
      // picture trails along its x axis).
      headAngle_ = gumo::AngleFromVector(dy, dx);
    }
    if (head_ != nullptr) {
      head_->SetPosition({points_[0].x, points_[0].y});
      head_->z = points_[0].depth;
      head_->SetRotation(headAngle_);
    }
    // While the head flies, the count is that of the segments: 11 active points give 10, and a
    // lone head gives 0, for which Draw shows no ribbon.
    activeCount_ = std::max(activeCount_ - 1, 0);
  }
  return false;
}

// ---- TailEffectDraw

TailEffectDraw::TailEffectDraw(TailEffectTask* tail, uint32_t colour, float scale, uint32_t tailKind)
    : gumo::DrawList::Obj(tail), tail_(tail), colour_(colour), scale_(scale), tailKind_(tailKind) {}

void TailEffectDraw::Draw() {
  const int count = tail_->GetActiveCount();
  if (count <= 0) return;
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr) return;
  gumo::GraphicSetTexture(FireTexture(tailKind_));
  g->SetBlendMode(2);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(TailColour(colour_)[0]);
  const float w = scale_ * 128.0f;
  // The loop includes k = count, since that many segments have one point more.
  const int last = std::min(count, tail_->GetPointCount() - 1);
  bool begun = false;
  for (int k = 0; k <= last; ++k) {
    TailEffectTask::TailPoint& p = tail_->GetPoint(k);
    // Runs from 256 at the head down to 1 at k = count: with a count of 10, point 5 gets 128.5.
    const float u = 256.0f - 255.0f * static_cast<float>(k) / static_cast<float>(count);
    if (p.active == 0) continue;
    // The segment towards the previous point (for the head: away from the next one); a segment
    // too short to have a direction keeps the point's angle from the frame before.
    const TailEffectTask::TailPoint& q = tail_->GetPoint(k > 0 ? k - 1 : 1);
    const float dx = k > 0 ? q.x - p.x : p.x - q.x, dy = k > 0 ? q.y - p.y : p.y - q.y;
    if (std::fabs(dx) > 1.1920929e-7f || std::fabs(dy) > 1.1920929e-7f) p.angle = gumo::AngleFromVector(dy, dx);
    const float nx = -gumo::SinU16(p.angle), ny = gumo::CosU16(p.angle);
    if (!begun) {
      g->Begin(0);
      begun = true;
    }
    g->TexCoord(u, 0);
    // Points hold y growing downwards and the vertices take it the other way, hence the sign.
    g->Vertex(p.x + nx * w, -(p.y + ny * w), p.depth);
    g->TexCoord(u, 256);
    g->Vertex(p.x - nx * w, -(p.y - ny * w), p.depth);
  }
  if (begun) g->End();
  g->SetBlendMode(1);
}

// ---- FireEffectTask

FireEffectTask::FireEffectTask(gumo::TaskBase* parent, uint8_t attacker, Vec2 start, Vec2 end, uint32_t tailLength,
                               uint32_t frames, float scale, uint32_t colour)
    : TailEffectTask(parent, 0), attacker_(attacker) {
  launch_.start = start;
  launch_.end = end;
  launch_.tailLength = tailLength;
  launch_.frames = frames;
  launch_.scale = scale;
  launch_.colour = colour;
}

// Reporting from the destructor covers every way the task can end, not just a completed flight.
FireEffectTask::~FireEffectTask() {
  if (Effect2P* e = GetMatchEffect()) e->OnFireEffectEnd(attacker_, launch_.colour);
}

// Kept out of the constructor because Start is virtual: called from there it would not reach
// FireEffectGumoTask's override, and the piece would not be made.
void FireEffectTask::Launch() {
  LaunchParams l = launch_;
  l.screen = static_cast<uint8_t>(gumo::GetTextDrawScreen());
  // A full turn is 65536, so each colour leaves 22.5 degrees further round: colour 0 at 22.5,
  // colour 3 at 90.
  l.angle = static_cast<uint16_t>((launch_.colour + 1) * 4096);
  l.drawLayer = 40;
  l.layerA = 60;
  l.layerB = 20;
  l.alternateCell = false;
  l.withTail = true;
  Start(l);
}

void FireEffectTask::Update() {
  if (Advance()) Kill();
}

// ---- FireEffectGumoTask

FireEffectGumoTask::FireEffectGumoTask(gumo::TaskBase* parent, uint8_t attacker, Vec2 start, Vec2 end,
                                       uint32_t tailLength, uint32_t frames, float scale, uint32_t colour)
    : FireEffectTask(parent, attacker, start, end, tailLength, frames, scale, colour) {}

void FireEffectGumoTask::Start(const LaunchParams& l) {
  TailEffectTask::Start(l);
  const cGumo2P* root = cGumo2P::Get();
  piece_ = new gumo::Sprite(this, root != nullptr ? root->GetGumoSkinTexture() : nullptr);
  const SkinCellRect cell = GetSkinEffectCells()[l.alternateCell ? 4 : 5];
  const float rect[6] = {cell.u, cell.v, cell.w, cell.h, cell.w / 2, cell.h / 2};
  piece_->SetCell(rect);
  piece_->SetScreen(l.screen);
  piece_->SetLayer(l.drawLayer);
  piece_->SetPosition({start_.x, start_.y});
  // Zero width keeps the piece unseen until the first Advance gives it a size.
  piece_->SetScale({0, l.scale});
  piece_->blendMode = 1;
  piece_->SetColor555(32767);
}

bool FireEffectGumoTask::Advance() {
  if (TailEffectTask::Advance()) return true;
  // Counts calls, not play speed, up to a quarter sine wave at 300. At 150 the sine is about 0.71,
  // so a scale of 1 becomes about 0.79 by 1.35; at 300 it is 0.7 by 1.5.
  if (stretch_ < 300) ++stretch_;
  if (points_[0].time > static_cast<float>(frames_)) {
    piece_->SetVisible(false);
    return false;
  }
  const float s = gumo::SinU16(static_cast<uint16_t>(16384u * stretch_ / 300u));
  piece_->SetPosition({points_[0].x, points_[0].y});
  piece_->z = points_[0].depth;
  // A quarter turn back from the head's angle lays the sprite's y axis, the one that stretches,
  // along the path.
  piece_->SetRotation(static_cast<uint16_t>(headAngle_ - 16384));
  piece_->SetScale({scale_ - s * 0.3f, scale_ + s * 0.5f});
  return false;
}

// ---- FireHitEffectGumoTask1

const FireHitEffectGumoTask1::HitRow* FireHitEffectGumoTask1::GetHitTable() {
  // Row 0 turns and grows on the spot while the other four move outwards without turning. All fade
  // from frame 10; row 0 lasts 40 frames against 30, so it sets the length of the burst.
  static const HitRow t[kParts] = {
      {40, 0, 6, 2, {0, 0}, {0, 0}, 0, 180, 0.1f, 2.5f, 255, 0, 10},
      {30, 0, 6, 5, {0, 0}, {-86, -152}, 0, 0, 0, 2.0f, 255, 0, 10},
      {30, 0, 6, 6, {0, 0}, {-148, -124}, 0, 0, 0, 2.0f, 255, 0, 10},
      {30, 0, 6, 4, {0, 0}, {-150, 64}, 0, 0, 0, 2.0f, 255, 0, 10},
      {30, 0, 6, 3, {0, 0}, {0, -110}, 0, 0, 0, 3.0f, 255, 0, 10},
  };
  return t;
}

FireHitEffectGumoTask1::FireHitEffectGumoTask1(GumoField2P* panel, Vec2 position, uint32_t colour)
    : gumo::TaskBase(TailEffectTask::kTaskLayer, panel),
      panel_(panel),
      effectScale_(panel->GetEffectScale()),
      base_(position),
      colour_(colour) {
  const Effect2P* e = GetMatchEffect();
  const HitRow* table = GetHitTable();
  for (int i = 0; i < kParts; ++i) {
    const HitRow& r = table[i];
    auto* s = new gumo::Sprite(this, e != nullptr ? e->GetDrawTarget(static_cast<int>(r.texture)) : nullptr);
    s->SetScreen(panel->GetDrawScreen());
    s->SetLayer(kDrawLayer);
    s->SetPosition({base_.x + r.startOffset[0], base_.y + r.startOffset[1]});
    s->SetCell(GetEffectSpriteRect(static_cast<int>(r.rectRow)));
    s->blendMode = 2;
    // About 182 units make a degree (65536 / 360). Going through a signed integer lets a negative
    // angle wrap, where a direct cast from float to unsigned would be undefined.
    s->SetRotation(static_cast<uint16_t>(static_cast<int32_t>(r.startAngle * 182)));
    s->SetScale({0, 0});
    s->alpha = 0;
    s->SetColor555(TailColour(colour)[1]);
    sprites_[i] = s;
  }
}

FireHitEffectGumoTask1::~FireHitEffectGumoTask1() = default;

void FireHitEffectGumoTask1::Update() {
  elapsed_ += EffectSpeed();
  const HitRow* table = GetHitTable();
  bool anyVisible = false;
  for (int i = 0; i < kParts; ++i) {
    gumo::Sprite* s = sprites_[i];
    const HitRow& r = table[i];
    if (!s->IsVisible()) continue;
    const float t = elapsed_ - static_cast<float>(r.delay);
    // A part still waiting for its delay counts as visible, or the burst could end before that
    // part begins.
    if (t < 0.0f) {
      anyVisible = true;
      continue;
    }
    const float duration = static_cast<float>(r.duration);
    if (t >= duration) {
      s->SetVisible(false);
      continue;
    }
    anyVisible = true;
    const float f = t / duration;
    const Vec2 at{base_.x + (r.endOffset[0] - r.startOffset[0]) * f, base_.y + (r.endOffset[1] - r.startOffset[1]) * f};
    s->SetPosition({at.x, at.y});
    if (attackShown_ == 0) {
      attackShown_ = 1;
      // Colours 2 to 5 pick variants 1 to 4; the others, including those from 8 up, pick variant
      // 0.
      static const uint32_t kVariants[8] = {0, 0, 1, 2, 3, 4, 0, 0};
      new EffectAttack(panel_, at, kVariants[colour_ < 8 ? colour_ : 0]);
    }
    s->SetRotation(static_cast<uint16_t>(static_cast<int32_t>((r.startAngle + (r.endAngle - r.startAngle) * f) * 182)));
    const float scale = r.startScale + (r.endScale - r.startScale) * f;
    s->SetScale({scale * effectScale_.x, scale * effectScale_.y});
    // Fully opaque until the alpha frame, then fading to the end alpha over the rest.
    const float alphaFrame = static_cast<float>(r.alphaFrame);
    // The second test keeps the divisor above zero. In row 0 at t = 25 the alpha is 255 - 255 * 15
    // / 30 = 127.5, stored as 127.
    if (t >= alphaFrame && duration > alphaFrame) {
      s->alpha = static_cast<uint8_t>(static_cast<float>(r.startAlpha) +
                                      static_cast<float>(r.endAlpha - r.startAlpha) * (t - alphaFrame) /
                                          (duration - alphaFrame));
    } else {
      s->alpha = r.startAlpha;
    }
  }
  if (!anyVisible) Kill();
}

}  // namespace Gumo::P2P
