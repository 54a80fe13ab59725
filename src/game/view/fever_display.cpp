/*
 * Shows the fever side of a match: the segmented gauge, the countdown timer, the sparks that fly
 * between them, and the tunnel drawn behind a field in fever. FeverMode2P owns the textures and
 * keeps one gauge and one timer handle per player; CreateFeverDisplays makes both as tasks of the
 * player's panel. Their updates read or advance the state, and separate draw objects put it on
 * screen. Gauge, timer and background take the fever state from the panel's player and draw
 * nothing of their own when that player is not a fever player. Most motion is scaled by
 * EffectSpeed.
 */
#include "src/game/view/fever_display.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/manager.h"
#include "src/game/rules/fever/fever_field.h"
#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/platform/common/math.h"
#include "src/system/core/random.h"

namespace Gumo::P2P {
namespace {

FeverMode2P* g_feverMode = nullptr;

constexpr int kDisplayTaskLayer = 3;
constexpr int kSparkTaskLayer = 6;
// Draw layers of the timer at its home place and inside the field. cFeverTimerDraw moves between
// the two.
constexpr float kHomeLayer = 88, kFieldLayer = 78;
constexpr int kDepthAlways = 1, kDepthGreaterEqual = 7;

// Gives null for a missing panel, for a panel without a player, and for a player of another mode,
// so one test in the caller covers the three cases.
Player::FeverPlayer* FeverPlayerOf(const GumoField2P* panel) {
  return panel != nullptr ? dynamic_cast<Player::FeverPlayer*>(panel->GetPlayer()) : nullptr;
}

// A missing scene root counts as not blocked. The panel itself must not be null.
bool PlayBlocked(const GumoField2P* panel) {
  const cGumo2P* root = cGumo2P::Get();
  return root != nullptr && root->IsPlayBlocked(panel->GetDrawScreen());
}

// Clamping comes before the cast, since a float outside the byte's range has no defined
// conversion: -5 gives 0 and 300 gives 255.
uint8_t Alpha(float a) { return static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

// Where a segment of the panel's gauge stands, by the running fever mode's geometry.
Vec2 GaugePos(const GumoField2P* panel, int segment) {
  const FeverMode2P* mode = GetFeverMode2P();
  return mode != nullptr ? mode->GetFeverGaugePos(panel->GetDisplaySlot(), segment) : Vec2{};
}

}  // namespace

FeverMode2P* GetFeverMode2P() { return g_feverMode; }

// An exact multiple of 60 still belongs to the second below it, so frames 61 to 120 show 1 and 121
// shows 2. Zero stays 0, because the subtraction is skipped when there is no whole second.
uint32_t FeverTimerSeconds(uint32_t frames) {
  const uint32_t seconds = frames / 60;
  return frames % 60 == 0 && seconds > 0 ? seconds - 1 : seconds;
}

// ---- FeverMode2P

FeverMode2P::FeverMode2P(cGumo2P* owner) : owner_(owner) {
  g_feverMode = this;
  LoadFeverTextures();
}

FeverMode2P::~FeverMode2P() {
  if (g_feverMode == this) g_feverMode = nullptr;
}

void FeverMode2P::LoadFeverTextures() {
  const u32 archive = owner_ != nullptr ? owner_->GetSceneArchive() : cGumo2P::kNoArchive;
  // Other code depends on this order: 0 is the gauge, 1 the gauge spark, and 2 to 6 are the tunnel
  // pictures that DrawFeverBackground selects with 2 + level.
  const int members[kTextures] = {FeverMember::kGauge,     FeverMember::kGaugeSpark, FeverMember::kTunnel[0],
                                  FeverMember::kTunnel[1], FeverMember::kTunnel[2],  FeverMember::kTunnel[3],
                                  FeverMember::kTunnel[4]};
  const bool deferred = gumo::SetResTexDeferredBuild(false);
  for (int i = 0; i < kTextures; ++i) {
    textures_[i] = archive != cGumo2P::kNoArchive ? gumo::ResTex::FromArchive(archive, members[i], 1)
                                                  : gumo::ResTex::Empty(1);
    // The tunnel is drawn with texture coordinates several times the picture's width, so these
    // textures get their own address mode.
    if (i >= 2) textures_[i]->SetAddressMode(1, 1);
  }
  gumo::SetResTexDeferredBuild(deferred);
}

cFeverGauge* FeverMode2P::GetGauge(int player) const {
  return player >= 0 && player < kPlayers ? gauges_[player].As<cFeverGauge>() : nullptr;
}

cFeverTimer* FeverMode2P::GetTimer(int player) const {
  return player >= 0 && player < kPlayers ? timers_[player].As<cFeverTimer>() : nullptr;
}

void FeverMode2P::CreateFeverDisplays(GumoField2P* panel) {
  const uint32_t n = panel->GetPlayerIndex();
  if (n >= kPlayers) return;
  // The old pair is killed first, so a player whose panel is made again does not end up with two
  // gauges or two timers.
  gauges_[n].KillTask();
  timers_[n].KillTask();
  gauges_[n].Assign(new cFeverGauge(panel, GetTexture(0)));
  timers_[n].Assign(new cFeverTimer(panel));
}

void FeverMode2P::OnRoundReset() {
  FeverMode::OnRoundReset();
  for (const gumo::TaskHandle& h : timers_) {
    if (auto* t = h.As<cFeverTimer>()) {
      // Position and hop go back as in GoHome; scale, layer and mode are not changed here.
      t->GetDraw()->current = t->GetDraw()->home;
      t->GetDraw()->hop = 0;
    }
  }
}

Vec2 FeverMode2P::GetFeverGaugePos(int displaySlot, int segment) const {
  const FeverGaugeSegment& s = GetFeverGaugeSegment(segment);
  // Odd display slots are mirrored across the 1920-pixel width: a segment at x 300 moves to 1620.
  return {(displaySlot & 1) != 0 ? 1920 - s.x : s.x, s.y};
}

FeverGaugeSegment FeverMode2P::GetFeverLayout(int segment) const { return GetFeverGaugeSegment(segment); }

// The lit picture lies one cell width to the right of the unlit one in the texture, so the offset
// is simply the cell's width.
float FeverMode2P::GetFeverLitOffset(int segment) const { return GetFeverGaugeSegment(segment).cell.w; }

// Replaces texture 0 and leaves the present one in place when there is no archive. A gauge
// receives its texture when CreateFeverDisplays makes it and is not told of a later change, so
// load the texture before making the gauges.
void FeverMode2P::LoadGaugeTexture(uint32_t archive) {
  if (archive == cGumo2P::kNoArchive) return;
  const bool deferred = gumo::SetResTexDeferredBuild(false);
  textures_[0] = gumo::ResTex::FromArchive(archive, 2, 3);
  gumo::SetResTexDeferredBuild(deferred);
}

void FeverMode2P::PlayFeverGaugeAdd(int player, u32 frames) {
  GumoField2P* panel = owner_ != nullptr ? owner_->GetFieldPanel(static_cast<u32>(player)) : nullptr;
  const Player::FeverPlayer* p = FeverPlayerOf(panel);
  if (p == nullptr || p->GetFeverGauge() == nullptr) return;
  // A full gauge has no segment left to aim at: the sparks fly into the top one.
  const int segment = std::min<int>(p->GetFeverGauge()->GetShownCount(), kFeverGaugeSegments - 1);
  // Segments count from 0, so a shown count of 3 is also the index of the next segment to light.
  const Vec2 target = GetFeverGaugePos(panel->GetDisplaySlot(), segment);
  for (int i = 0; i < 3; ++i) new FeverGaugeAddEffTask(panel, i, target, frames);
}

void FeverMode2P::PlayFeverGaugeCharge(int from, int to, float frames) {
  if (owner_ == nullptr || from < 0 || to < 0) return;
  GumoField2P* source = owner_->GetFieldPanel(static_cast<u32>(from));
  GumoField2P* destination = owner_->GetFieldPanel(static_cast<u32>(to));
  if (source != nullptr && destination != nullptr) new FeverTimeAddEffTask(source, destination, frames);
}

void FeverMode2P::PlayFeverTimeAdd(int player, u32 frames) {
  const cFeverTimer* timer = GetTimer(player);
  Effect2P* effect = GetMatchEffect();
  if (timer == nullptr || effect == nullptr) return;
  const Vec2 at = timer->GetDraw()->current;
  // Effect2P adds half the panel width to the position it is given, so it is taken off here first.
  // At panel scale 1 the two cancel.
  effect->PlayFeverTimeAdd(static_cast<uint8_t>(player), {at.x - Field2PBase::kPanelWidth / 2, at.y}, frames);
}

void FeverMode2P::SetFeverTimeDisplay(int player, float frames) {
  // No direction is passed: the draw object moves to whichever of its two places it is not at.
  if (cFeverTimer* timer = GetTimer(player)) timer->GetDraw()->Move(frames);
}

void FeverMode2P::DrawFeverBackground(GumoField2P* panel) {
  gumo::Graphic* g = gumo::GetGraphic();
  const Player::FeverPlayer* player = FeverPlayerOf(panel);
  const Field::FeverField* field = player != nullptr ? player->GetFeverField() : nullptr;
  if (g == nullptr || field == nullptr) return;
  // There are five tunnel pictures, so higher pulse variants share the last one.
  const int level = std::min<int>(field->GetPulseVariant(), 4);
  const float w = panel->GetFieldRect()[2], h = panel->GetFieldRect()[3];
  if (owner_ != nullptr) owner_->DrawDepthReset(false);
  g->SetDepthState(true, true, kDepthAlways);
  const uint32_t ground = GetFeverTunnelColour(level);
  // A flat fill in the level's colour goes down first. The tunnel fades out towards its centre,
  // and this colour shows through there.
  gumo::GraphicColor888(ground);
  gumo::GraphicAlpha5(31);
  g->SetTexture(nullptr);
  g->Begin(0);
  g->Vertex(0, 0, 0);
  g->Vertex(w, 0, 0);
  g->Vertex(0, -h, 0);
  g->Vertex(w, -h, 0);
  g->End();
  g->SetDepthState(true, false, kDepthGreaterEqual);
  gumo::ResTex* tunnel = GetTexture(2 + level);
  g->SetTexture(tunnel);
  gumo::GraphicColor555(32767);
  // The fallback of 128 also keeps the two remainders below from dividing by zero when the texture
  // is missing or empty.
  const uint32_t W = tunnel != nullptr && tunnel->Width() != 0 ? tunnel->Width() : 128;
  const float fw = static_cast<float>(W);
  // The phase is cut to one texture width: with a width of 128, phase 300 scrolls by 44.
  const float scrollU = static_cast<float>(field->GetPulsePhaseA() % W);
  const float scrollV = static_cast<float>(field->GetPulsePhaseB() % W);
  const Vec2 cell = panel->GetCellSize();
  // The focus is given in cells and turned into pixels. It shifts only the inner ring, so the
  // tunnel seems to bend towards it.
  const float cx = field->GetFocusX() * cell.x, cy = field->GetFocusY() * cell.y;
  struct RingPoint {
    float x, y, u, v, alpha;
  };
  RingPoint rings[4][17];
  for (int i = 0; i <= 16; ++i) {
    // Sixteen steps of 0x1000 make a full turn. At i = 16 the value 0x10000 wraps to 0 in 16 bits,
    // so the last point falls on the first and closes the ring.
    const uint16_t a = static_cast<uint16_t>(i * 0x1000);
    const float c = gumo::CosU16(a), s = gumo::SinU16(a);
    // The outer ring reaches 1.5 times half the field's size and the inner one a quarter of it.
    // For a field 400 wide that is 300 and 50 from the centre, so the outer ring starts beyond the
    // side edges.
    const Vec2 outer{w / 2 - c * w / 2 * 1.5f, h / 2 - s * h / 2 * 1.5f};
    const Vec2 inner{cx + w / 2 - c * w / 2 * 0.25f, cy + h / 2 - s * h / 2 * 0.25f};
    for (int k = 0; k < 4; ++k) {
      const float t = static_cast<float>(k) / 3;
      // Rings are spaced evenly from outer to inner, and their alpha falls as 1, 8/9, 5/9 and 0.
      // Going round, v covers four texture widths in total, a whole number, so the pattern meets
      // itself at the seam.
      rings[k][i] = {outer.x + (inner.x - outer.x) * t, outer.y + (inner.y - outer.y) * t,
                     static_cast<float>(k) * fw + scrollU, static_cast<float>(i) * fw / 4 + scrollV, 1 - t * t};
    }
  }
  for (int k = 0; k < 3; ++k) {
    g->Begin(0);
    for (int i = 0; i <= 16; ++i) {
      // Vertices alternate between ring k and ring k + 1, so each pass fills the band between two
      // neighbouring rings.
      for (int r = k; r <= k + 1; ++r) {
        const RingPoint& p = rings[r][i];
        g->SetAlpha(p.alpha);
        g->TexCoord(p.u, p.v);
        g->Vertex(p.x, -p.y, 0);
      }
    }
    g->End();
  }
  // Alpha stands at 0 here, left by the last vertex of the innermost ring, so it has to go back to
  // 1 for whatever is drawn next.
  g->SetAlpha(1);
  g->SetDepthState(false, false, kDepthAlways);
}

// ---- Gauge

cFeverGaugeDraw::cFeverGaugeDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* texture)
    : gumo::DrawList::Obj(owner), panel_(panel), texture_(texture) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
  // Start values are staggered so that the idle flash runs along the gauge: segment 0 wraps on its
  // first update and segment 1 about 12 frames later at normal speed.
  for (int i = 0; i < kFeverGaugeSegments; ++i) segments[i].cycle = 180.0f - 12.0f * static_cast<float>(i);
}

void cFeverGaugeDraw::Draw() {
  const Player::FeverPlayer* p = FeverPlayerOf(panel_);
  gumo::Graphic* g = gumo::GetGraphic();
  if (p == nullptr || !p->IsFeverGaugeEnabled() || g == nullptr) return;
  g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(texture_);
  gumo::GraphicPushMatrix();
  if (gumo::IsSubDrawScreen(panel_->GetDrawScreen())) {
    float x = 0, y = 0;
    gumo::GetSubScreenOffset(&x, &y);
    gumo::GraphicTranslate(x, -y, 0);
  }
  const FeverMode2P* mode = GetFeverMode2P();
  if (mode == nullptr) {
    // The matrix was pushed above, so this early return has to pop it as well.
    gumo::GraphicPopMatrix(1);
    return;
  }
  for (int i = 0; i < kFeverGaugeSegments; ++i) {
    const FeverGaugeSegment s = mode->GetFeverLayout(i);
    const float lit = mode->GetFeverLitOffset(i);
    const Vec2 at = mode->GetFeverGaugePos(panel_->GetDisplaySlot(), i);
    const float x = at.x - s.pivotX, y = at.y - s.pivotY;
    const int state = segments[i].state;
    // State 0 uses the unlit picture and other states the lit one beside it. The overlay drawn
    // last for a lit segment lies one more cell to the right.
    const float u = s.cell.u + (state != 0 ? lit : 0);
    // States 1 to 12 are drawn twice, first in blend mode 1 and then in mode 2, and mode 1 is
    // restored before the next segment.
    const bool twice = state >= 1 && state <= 12;
    gumo::GraphicColor888(GetFeverGaugeColour(state));
    if (twice) {
      gumo::GraphicDrawTexRectUV(x, y, 8, u, s.cell.v, s.cell.w, s.cell.h);
      g->SetBlendMode(2);
    }
    gumo::GraphicDrawTexRectUV(x, y, 9, u, s.cell.v, s.cell.w, s.cell.h);
    if (state != 0) {
      gumo::GraphicColor555(32767);
      gumo::GraphicDrawTexRectUV(x, y, 10, u + lit, s.cell.v, s.cell.w, s.cell.h);
    }
    if (twice) g->SetBlendMode(1);
  }
  gumo::GraphicPopMatrix(1);
}

cFeverGauge::cFeverGauge(GumoField2P* panel, gumo::ResTex* texture)
    : gumo::TaskBase(kDisplayTaskLayer, panel), panel_(panel) {
  draw_ = new cFeverGaugeDraw(this, panel, texture);
}

void cFeverGauge::Update() {
  const Player::FeverPlayer* p = FeverPlayerOf(panel_);
  if (p == nullptr || p->GetFeverGauge() == nullptr) return;
  const float s = EffectSpeed();
  const int n = std::min<int>(p->GetFeverGauge()->GetShownCount(), kFeverGaugeSegments);
  const bool inFever = p->IsInFever();
  const bool out = p->IsOut();
  for (int i = 0; i < kFeverGaugeSegments; ++i) {
    FeverSegment& seg = draw_->segments[i];
    // Starting point of the segment's fever flash. It is 42 for segment 0 and 35 for segment 1, so
    // neighbours reach the limit of 49 seven frames apart, which is one colour state.
    const int k = 42 - 7 * i;
    seg.cycle += s;
    bool wrapped = false;
    if (seg.cycle >= 180) {
      // Subtracting the period, not setting 0, keeps the remainder, so the stagger between
      // segments survives at uneven speeds.
      seg.cycle -= 180;
      wrapped = true;
    }
    if (!inFever) {
      // In fever flash can reach 48, while the idle flash stays below 18. Without this reset a
      // left-over value would give a state too high until the next wrap.
      if (draw_->wasInFever != 0) seg.flash = 0;
      if (i < n) {
        // The spark appears only when a segment changes from empty to charged. For a player who is
        // out the segment is still marked, so it does not spark later.
        if (seg.charged == 0 && !out) new FeverGaugeChargeEffTask(panel_, GaugePos(panel_, i));
        seg.charged = 1;
        seg.state = 3;
      } else {
        seg.charged = 0;
        seg.state = 0;
      }
      if (seg.phase == 0) {
        if (wrapped) {
          seg.flash = 0;
          seg.phase = 1;
        }
      } else {
        seg.flash += s;
        if (seg.flash >= 18) {
          seg.flash = 0;
          seg.phase = 0;
        }
      }
      // Flash stays below 18 and adds 0, 1 or 2. Empty segments thus show states 0 to 2 and
      // charged ones 3 to 5.
      seg.state = static_cast<uint8_t>(seg.state + static_cast<int>(seg.flash / 6));
    } else {
      // Runs on the first update in fever only, while wasInFever still holds the value of the
      // update before.
      if (draw_->wasInFever == 0) seg.flash = static_cast<float>(k % 49);
      seg.flash += s;
      if (seg.flash >= 49) {
        if (!out && !PlayBlocked(panel_)) {
          new FeverGaugeChargeEffTask(panel_, GaugePos(panel_, i));
        }
        seg.flash = 0;
      }
      // Flash from 0 to just under 49 gives states 6 to 12, seven frames for each.
      seg.state = static_cast<uint8_t>(static_cast<int>(seg.flash / 7 + 6));
    }
  }
  // Must come after the loop, since the segments compare it with the present state to notice fever
  // starting or ending.
  draw_->wasInFever = inFever ? 1 : 0;
}

FeverGaugeChargeEffTask::FeverGaugeChargeEffTask(GumoField2P* panel, Vec2 position)
    : gumo::TaskBase(kSparkTaskLayer, panel), screen_(panel->GetDrawScreen()) {
  sprite_ = new gumo::Sprite(this, GetMatchEffectTexture(1));
  sprite_->SetCell(GetEffectSpriteRect(40));
  sprite_->blendMode = 2;
  sprite_->SetScreen(screen_);
  sprite_->SetLayer(cFeverGaugeDraw::kDrawLayer - 1);
  float ox = 0, oy = 0;
  // The gauge is shifted on a sub screen by a matrix. This sprite is drawn separately, so the same
  // offset is added to its position.
  if (gumo::IsSubDrawScreen(screen_)) gumo::GetSubScreenOffset(&ox, &oy);
  sprite_->SetPosition({position.x + ox, position.y + oy});
  if (const FeverMode2P* mode = GetFeverMode2P()) effectScale_ = mode->GetFeverEffectScale();
  sprite_->SetScale({scale_ * effectScale_, scale_ * effectScale_});
}

void FeverGaugeChargeEffTask::Update() {
  const float s = EffectSpeed();
  const cGumo2P* root = cGumo2P::Get();
  // A blocked screen only hides the spark; its time, fade and growth go on.
  sprite_->SetVisible(root == nullptr || !root->IsPlayBlocked(screen_));
  time_ += s;
  if (time_ >= 4) {
    // Tested before the subtraction, so the spark is killed instead of alpha going below 0. The
    // fade begins after 4 frames and takes 12 off per frame at normal speed.
    if (alpha_ < 12 * s) {
      Kill();
      return;
    }
    alpha_ -= 12 * s;
  }
  scale_ += s / 12;
  sprite_->alpha = Alpha(alpha_);
  sprite_->SetScale({scale_ * effectScale_, scale_ * effectScale_});
}

// The flight gets the given frames less 8: 60 leaves 52. The cast to a signed type comes first, so
// fewer than 8 frames give a negative count and not a huge one, and the spark then ends with its
// burst.
FeverGaugeAddEffTask::FeverGaugeAddEffTask(GumoField2P* panel, int index, Vec2 target, u32 frames)
    : gumo::TaskBase(kSparkTaskLayer, panel), panel_(panel), target_(target),
      flight_(static_cast<int32_t>(frames) - 8) {
  const FeverMode2P* mode = GetFeverMode2P();
  sprite_ = new gumo::Sprite(this, mode != nullptr ? mode->GetTexture(1) : nullptr);
  const float cell[6] = {0, 0, 72, 72, 36, 36};
  sprite_->SetCell(cell);
  sprite_->blendMode = 2;
  sprite_->SetLayer(40);
  sprite_->SetScreen(panel->GetDrawScreen());
  const Vec2 scale = panel->GetPanelScale();
  sprite_->SetScale({scale.x, scale.y});
  position_ = panel->GetTopCentre();
  sprite_->SetPosition({position_.x, position_.y});
  // Angles use 65536 units for a full turn. The indices are a quarter turn apart, so the three
  // sparks leave roughly to the left, up and right, with a random spread; the cast wraps a sum
  // beyond one turn.
  angle_ = static_cast<uint16_t>(gumo::SysRand(4096) + static_cast<uint32_t>(index) * 0x4000 + 0x7800);
}

void FeverGaugeAddEffTask::Update() {
  const Player::GumoPlayerBase* p = panel_->GetPlayer();
  // The spark stands still while the player is not running, so its remaining frames are kept for
  // when play goes on.
  if (p == nullptr || !p->IsRunning()) return;
  const float c = gumo::CosU16(angle_), s = gumo::SinU16(angle_);
  if (burst_ > 0) {
    position_.x += c * radius_ * 3 / 100;
    position_.y += s * radius_ * 3 / 100;
    radius_ += -350.0f / 8;
    if (--burst_ == 0 && flight_ > 0) {
      const float m = static_cast<float>(flight_);
      velocity_ = {c * radius_ / 100, s * radius_ / 100};
      acceleration_ = {2 * (target_.x - position_.x - 3 * velocity_.x * m) / (m * m),
                       2 * (target_.y - position_.y - 3 * velocity_.y * m) / (m * m)};
    }
  } else if (flight_ > 0) {
    // Burst and flight count whole updates and do not use EffectSpeed, unlike the other effects
    // here.
    position_.x += velocity_.x;
    position_.y += velocity_.y;
    velocity_.x += acceleration_.x;
    velocity_.y += acceleration_.y;
    --flight_;
  }
  if (burst_ == 0 && flight_ <= 0) {
    Kill();
    return;
  }
  sprite_->SetPosition({position_.x, position_.y});
}

FeverTimeAddEffTask::FeverTimeAddEffTask(GumoField2P* source, GumoField2P* destination, float frames)
    : gumo::TaskBase(kSparkTaskLayer, source), destination_(destination->GetPlayerIndex()) {
  sprite_ = new gumo::Sprite(this, GetMatchEffectTexture(1));
  sprite_->SetCell(GetEffectSpriteRect(41));
  sprite_->blendMode = 2;
  sprite_->SetLayer(40);
  sprite_->SetScreen(static_cast<uint8_t>(gumo::GetTextDrawScreen()));
  const Vec2 scale = source->GetPanelScale();
  sprite_->SetScale({scale.x, scale.y});
  start_ = source->GetTopCentre();
  sprite_->SetPosition({start_.x, start_.y});
  const cGumo2P* root = cGumo2P::Get();
  const SkinCellRect* numbers = root != nullptr ? root->GetNumberCellTable() : nullptr;
  const Vec2 anchor = destination->GetNextAnchor();
  const Vec2 target{anchor.x + (numbers != nullptr ? numbers[0].w : 0), anchor.y + (numbers != nullptr ? numbers[0].h / 2 : 0)};
  // The spark first drifts sideways and up: to the right from odd display slots, to the left from
  // even ones.
  const float sign = (source->GetDisplaySlot() & 1) != 0 ? 3.0f : -3.0f;
  velocity_ = {sign * scale.x, -3 * scale.y};
  const float f = std::max(frames, 0.0f);
  // Solves distance = v * f + a * f * f / 2 for a. With distance 300, v = -3 and f = 60 that gives
  // 2 * 480 / 3600, about 0.27. Below one frame the acceleration is 0, which avoids dividing by
  // zero.
  acceleration_ = f >= 1 ? Vec2{2 * (target.x - start_.x - velocity_.x * f) / (f * f),
                                2 * (target.y - start_.y - velocity_.y * f) / (f * f)}
                         : Vec2{0, 0};
  const Player::GumoPlayerBase* d = destination->GetPlayer();
  endFrame_ = (d != nullptr ? d->GetFrame() : 0) + static_cast<uint32_t>(f);
}

void FeverTimeAddEffTask::Update() {
  const Manager* m = GetManager();
  const IMatchPlayer* d = m != nullptr ? m->GetPlayer(static_cast<int>(destination_)) : nullptr;
  // The end is measured on the receiving player's frame count, not on time_, and the spark also
  // ends if that player is gone.
  if (d == nullptr || d->GetFrame() >= endFrame_) {
    Kill();
    return;
  }
  time_ += EffectSpeed();
  // The position is worked out from the start each time, so rounding errors do not add up over the
  // flight.
  sprite_->SetPosition({start_.x + gumo::MotionDistance(time_, velocity_.x, acceleration_.x),
                        start_.y + gumo::MotionDistance(time_, velocity_.y, acceleration_.y)});
}

// ---- Timer

cFeverTimerDraw::cFeverTimerDraw(gumo::TaskBase* owner, GumoField2P* panel)
    : gumo::DrawList::Obj(owner), panel_(panel) {
  const Vec2 anchor = panel->GetNextAnchor(), at = panel->GetPosition();
  // Stored relative to the panel. Draw adds the panel's current position, so the timer follows a
  // panel that moves.
  home = {anchor.x - at.x, anchor.y - at.y};
  current = target = home;
  SetScreen(panel->GetDrawScreen());
  SetLayer(static_cast<uint8_t>(kHomeLayer));
}

// Mode 0 means the timer is at home and will move into the field; otherwise it moves back. Mode
// changes only on arrival in Step, so a second call during a move aims at the same place again.
void cFeverTimerDraw::Move(float frames) {
  const Vec2 cell = panel_->GetCellSize(), scale = panel_->GetPanelScale();
  if (mode == 0) {
    const cGumo2P* root = cGumo2P::Get();
    const SkinCellRect* numbers = root != nullptr ? root->GetNumberCellTable() : nullptr;
    const float numberWidth = numbers != nullptr ? numbers[0].w : 0;
    target = {scale.x * panel_->GetFieldRect()[2] / 2 - numberWidth * cell.x / 64 +
                  cell.x * panel_->GetHorizontalShift() * scale.x,
              0};
    // The digits are sized for cells of 64 by 60, so cells of 32 by 30 halve them.
    targetScale = {cell.x / 64, cell.y / 60};
    // The layer is meant to cover its 10 steps in the first half of the move: 20 frames give -1
    // per frame. Moves shorter than 2 frames leave the change to the arrival.
    layerSpeed = frames >= 2 ? (kFieldLayer - kHomeLayer) / (frames / 2) : 0;
  } else {
    target = home;
    targetScale = {1, 1};
    layer = kFieldLayer;
    layerSpeed = 0;
  }
  if (frames < 1) {
    // No time to move: arrive at once.
    remaining = 0;
    // Step returns at once unless moving is set. With nothing remaining, Step(0) goes straight to
    // its arrival branch, which also switches mode.
    moving = 1;
    Step(0);
    return;
  }
  const int f = static_cast<int>(frames);
  gumo::ComputeDecelMotion(current.x, target.x, f, &velocity.x, &acceleration.x);
  gumo::ComputeDecelMotion(current.y, target.y, f, &velocity.y, &acceleration.y);
  // These two values make hop an arc that starts and ends at 0 and reaches about -24 halfway,
  // whatever the number of frames.
  hopVelocity = -96 / frames;
  hopAcceleration = 192 / (frames * frames);
  scaleSpeed = {(targetScale.x - scale.x) / frames, (targetScale.y - scale.y) / frames};
  moving = 1;
  remaining = frames;
}

void cFeverTimerDraw::Step(float s) {
  if (moving == 0) return;
  remaining -= s;
  if (remaining > 0) {
    scale.x += scaleSpeed.x * s;
    scale.y += scaleSpeed.y * s;
    current.x += velocity.x * s;
    current.y += velocity.y * s;
    velocity.x += acceleration.x * s;
    velocity.y += acceleration.y * s;
    hop += hopVelocity * s;
    hopVelocity += hopAcceleration * s;
    const float goal = mode == 0 ? kFieldLayer : kHomeLayer;
    // Only whole layers are added, so a rate below 1 leaves the layer unchanged until the arrival
    // branch sets it.
    layer += static_cast<float>(static_cast<int>(EffectSpeed() * layerSpeed));
    if ((layerSpeed < 0 && layer < goal) || (layerSpeed > 0 && layer > goal)) layer = goal;
  } else {
    // Arrival sets the exact end values, which removes the error gathered by adding steps.
    current = target;
    scale = targetScale;
    layer = mode == 0 ? kFieldLayer : kHomeLayer;
    mode ^= 1;
    hop = 0;
    moving = 0;
  }
  SetLayer(static_cast<uint8_t>(layer));
}

void cFeverTimerDraw::GoHome() {
  current = home;
  hop = 0;
}

void cFeverTimerDraw::Draw() {
  const Player::FeverPlayer* p = FeverPlayerOf(panel_);
  const Fever::FeverGauge* gauge = p != nullptr ? p->GetFeverGauge() : nullptr;
  gumo::Graphic* g = gumo::GetGraphic();
  const cGumo2P* root = cGumo2P::Get();
  if (gauge == nullptr || !p->IsFeverGaugeEnabled() || g == nullptr || root == nullptr) return;
  g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(root->GetNumberTexture());
  const Vec2 at = panel_->GetPosition();
  // The hop also pushes the timer sideways, to the right for even display slots and to the left
  // for odd ones. Since hop is negative during a move, adding it to y lifts the timer.
  const float side = (panel_->GetDisplaySlot() & 1) != 0 ? hop : -hop;
  gumo::GraphicPushMatrix();
  gumo::GraphicTranslate(at.x + current.x + side, -(at.y + current.y + hop), 0);
  gumo::GraphicScale(scale.x, scale.y, 1);
  panel_->DrawNumber(0, 0, 0, FeverTimerSeconds(gauge->GetTime()), 10, 0, true);
  gumo::GraphicPopMatrix(1);
}

cFeverTimer::cFeverTimer(GumoField2P* panel) : gumo::TaskBase(kDisplayTaskLayer, panel) {
  draw_ = new cFeverTimerDraw(this, panel);
}

void cFeverTimer::Update() { draw_->Step(EffectSpeed()); }

// ---- FieldBgFever2P

bool FieldBgFever2P::InFever() const {
  const Player::FeverPlayer* p = FeverPlayerOf(panel_);
  return p != nullptr && p->IsInFever();
}

void FieldBgFever2P::Draw() {
  if (InFever()) {
    DrawFeverField();
    return;
  }
  FieldBg2P::Draw();
}

void FieldBgFever2P::DrawFeverField() {
  FeverMode2P* mode = GetFeverMode2P();
  // The mode is tested first because a successful begin leaves a matrix to be popped below;
  // returning after it would unbalance the stack.
  if (mode == nullptr || !panel_->BeginFieldDrawIfRunning({0, 0})) return;
  // The background fills the whole field, so the frame has to be drawn after it.
  mode->DrawFeverBackground(panel_);
  DrawFeverFrame();
  gumo::GraphicPopMatrix(1);
}

void FieldBgFever2P::DrawFeverFrame() { DrawFrame(); }

}  // namespace Gumo::P2P
