/*
 * Draws one row of garbage icons from the state its gauge holds at that moment, keeping no copy of
 * it. The gauge's slide ratio p drives position, grey and depth together: at 0 the row stands at
 * its own end and at 1 it has taken the other row's place. Two rows given the same p therefore
 * trade places in step.
 */
#include "src/game/view/warning_panel.h"

#include "src/game/rules/player/ojama_gauge.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {
namespace {

// The swap path by side: the row of gauge k moves from point k to point 1 - k.
const Vec2 kSwapPath[2][2] = {{{0, 0}, {-32, -30}}, {{0, 0}, {32, -30}}};
const float kDepth[2] = {0, 8};

}  // namespace

// The mask keeps the kind at 0 or 1, since it indexes two-entry tables.
WarningOjama2P::WarningOjama2P(GumoField2P* panel, uint32_t gaugeKind)
    : gumo::DrawList::Obj(panel), panel_(panel), kind_(gaugeKind & 1) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
}

void WarningOjama2P::SetCellSize(float w, float h) {
  cellW_ = w;
  cellH_ = h;
  // Must follow the cell width, because RowOrigin centres the row with it.
  rowWidth_ = 6 * w;
}

OjamaGauge::GumoOjamaGaugeBase* WarningOjama2P::GetGauge() const {
  const Player::GumoPlayerBase* player = panel_->GetPlayer();
  return player != nullptr ? player->GetOjamaGaugeAt(static_cast<int>(kind_)) : nullptr;
}

void WarningOjama2P::GetSwapPath(Vec2 out[2]) const {
  // Even display slots shift the back row to the left, odd ones to the right.
  const int side = panel_->GetDisplaySlot() & 1;
  out[0] = kSwapPath[side][0];
  out[1] = kSwapPath[side][1];
}

Vec2 WarningOjama2P::RowOrigin(float s, float p) const {
  Vec2 path[2];
  GetSwapPath(path);
  const Vec2 a = path[kind_], b = path[1 - kind_];
  // Centre of the first icon, with the row centred on the panel. At the default sizes the shift
  // from the middle is 32 - 192 = -160 at scale 1 and 32 - 96 = -64 at scale 0.5.
  const float x0 = panel_->GetPanelScale().x * Field2PBase::kPanelWidth / 2 + cellW_ / 2 - rowWidth_ / 2 * s;
  return {x0 + a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p};
}

uint16_t WarningOjama2P::RowGrey(float p) const {
  // q is 0 in front and 1 behind for either gauge, so the grey falls from 31 to 16 as a row moves
  // back.
  const float q = kind_ == 0 ? p : 1 - p;
  const auto c = static_cast<uint16_t>((1 - q) * 15 + 16);
  return static_cast<uint16_t>(c | (c << 5) | (c << 10));
}

float WarningOjama2P::RowDepth(float p) const { return kDepth[kind_] + (kDepth[1 - kind_] - kDepth[kind_]) * p; }

void WarningOjama2P::IconQuad(uint32_t kind, float x, float y, float out[4]) const {
  const SkinCellRect& src = Skin::WarningIconCells(GetFieldSkinId())[(kind - 1) % Skin::kWarningIconKinds];
  // Kind 1 keeps its own proportions, scaled from a 64 x 60 cell; other kinds fill the cell.
  // Either way the icon starts at the cell's left edge and stands on y.
  const float w = kind == 1 ? src.w * cellW_ / 64 : cellW_;
  const float h = kind == 1 ? src.h * cellH_ / 60 : cellH_;
  out[0] = x - cellW_ / 2;
  out[1] = y - h;
  out[2] = w;
  out[3] = h;
}

void WarningOjama2P::Draw() {
  const OjamaGauge::GumoOjamaGaugeBase* gauge = GetGauge();
  if (gauge == nullptr) return;
  const uint32_t* icons = gauge->GetIcons();
  const float s = gauge->GetDisplayScale();
  const float p = gauge->GetSlideRatio();
  // Once this succeeds, the matrix pop at the end must be reached, so nothing in between may
  // return.
  if (!panel_->BeginPartDrawIfRunning(RowOrigin(s, p))) return;
  gumo::GraphicColor555(RowGrey(p));
  const float depth = RowDepth(p);
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  // The first zero ends the row, even when fewer than six icons are set.
  for (int i = 0; i < kIcons && icons[i] != 0; ++i) {
    const float fi = static_cast<float>(i);
    // Kind 7 has its own position and an extra gap: at scale 1 with a gap of 4, icon 2 is shifted
    // by 136 instead of 128.
    if (icons[i] == 7) {
      DrawIcon(7, (64 * s + smallGap_) * fi + smallIcon_.x, smallIcon_.y, depth);
    } else {
      DrawIcon(icons[i], 64 * s * fi + offset_.x, offset_.y, depth);
    }
  }
  gumo::GraphicPopMatrix(1);
  // Back to white, so the row's grey does not tint later draws.
  gumo::GraphicColor555(32767);
}

void WarningOjama2P::DrawIcon(uint32_t kind, float x, float y, float depth) {
  // Drops unknown kinds before kind - 1 is used as an index.
  if (kind < 1 || kind > Skin::kWarningIconKinds) return;
  const SkinCellRect& src = Skin::WarningIconCells(GetFieldSkinId())[kind - 1];
  float q[4];
  IconQuad(kind, x, y, q);
  DrawSkinCellRect(src, q[0], q[1], depth, q[2], q[3]);
}

}  // namespace Gumo::P2P
