/*
 * Adapts the shared display parts to the narrower columns. The constructors overwrite base members
 * after the base constructor has set them, so the inherited code runs with this view's tables and
 * sizes. The next-piece window also replaces its drawing steps: the plate sets its own depth and
 * alpha-test state and changes it again before returning, while the frame and the pairs draw under
 * whatever state is current.
 */
#include "src/game/view/column_displays8p.h"

#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/stage_bg8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P8P {

using P2P::GumoField2P;

// ---- Next pieces

const Vec2 NextGumo8P::kPath8P[4] = {{335, -229}, {335, -133}, {279, -96}, {279, -7}};
const float NextGumo8P::kScale8P[5] = {120, 120, 75, 75, 75};

NextGumo8P::NextGumo8P(GumoField2P* panel) : P2P::NextGumo2P(panel) {
  cellW_ = cellH_ = kCell;
  // The base keeps pointers to these tables, not copies; they are static, so they outlive the
  // window.
  path_ = kPath8P;
  scales_ = kScale8P;
}

void NextGumo8P::DrawFrameBack() {
  gumo::Graphic* g = gumo::GetGraphic();
  const Bg8P* bg = Bg8P::Get();
  // Leaving before any state is touched means a missing background cannot leave the depth or
  // alpha-test settings half changed.
  if (g == nullptr || bg == nullptr) return;
  g->SetDepthState(true, true, 1);
  g->SetAlphaTest(true, 0);
  gumo::GraphicSetTexture(bg->GetFrameTexture());
  const Vec2 d = panel_->GetDrawOffset();
  const SkinCellRect r = NextWindowPlate(panel_->GetDisplaySlot() & 3);
  gumo::GraphicDrawTexRectUV(d.x + kWindowPosition.x, d.y + kWindowPosition.y, kDepth, r.u, r.v, r.w, r.h);
  // The later window draws set no depth or alpha-test state themselves, so the plate's settings
  // would leak into them without these two calls.
  g->SetDepthState(true, false, 7);
  g->SetAlphaTest(false, 0);
}

void NextGumo8P::DrawFrameFront() {
  const Bg8P* bg = Bg8P::Get();
  if (bg == nullptr) return;
  gumo::GraphicSetTexture(bg->GetFrameTexture());
  const Vec2 d = panel_->GetDrawOffset();
  const SkinCellRect r = NextWindowFrame();
  gumo::GraphicDrawTexRectUV(d.x + kWindowPosition.x, d.y + kWindowPosition.y, kDepth, r.u, r.v, r.w, r.h);
}

void NextGumo8P::DrawPairs() {
  const Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Next::Normal* next = player != nullptr ? player->GetNext() : nullptr;
  if (next == nullptr) return;
  // Read once, so that all groups are placed for the same moment of the slide.
  const float t = next->GetSlideProgress();
  const Vec2 d = panel_->GetDrawOffset();
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  for (int i = kPairCount - 1; i >= 0; --i) {
    const P2P::GumoGroupShape* shape = next->GetPair(i);
    if (shape == nullptr) continue;
    float scale = 1;
    const Vec2 at = GroupPosition(i, t, *shape, &scale);
    DrawPair(*shape, d.x + at.x, d.y + at.y, scale);
  }
}

// Draws the group twice: first in black at alpha 0.3, shifted by 2 units on both axes, as a
// shadow, then in full colour. Alpha and colour (32767 is white in 5-5-5) must be put back between
// the passes, and later draws inherit those values.
void NextGumo8P::DrawPair(const P2P::GumoGroupShape& shape, float x, float y, float scale) {
  const P2P::SkinCellRect* cells = P2P::GetSkinCellTable();
  gumo::Graphic* g = gumo::GetGraphic();
  gumo::GraphicColor555(0);
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  if (g != nullptr) g->SetAlpha(0.3f);
  P2P::DrawPieceGroup(cells, &shape, x + 2, y + 2, kDepth, cellW_, cellH_, scale, scale, 0, 0, 0, P2P::kBodyAndFace);
  if (g != nullptr) g->SetAlpha(1);
  gumo::GraphicColor555(32767);
  P2P::DrawPieceGroup(cells, &shape, x, y, kDepth, cellW_, cellH_, scale, scale, 0, 0, 0, P2P::kBodyAndFace);
}

// Gives the horizontal range inside the frame. With a zero offset it runs from 251 + 9 = 260 to
// 251 + 124 - 9 = 366.
void NextGumo8P::PieceSpan(float* left, float* right) const {
  constexpr float kRim = 9;  // the frame's ring and its inset
  *left = kWindowPosition.x + offset_.x + kRim;
  *right = kWindowPosition.x + offset_.x + kWindowW - kRim;
}

// ---- Score

Score8P::Score8P(GumoField2P* panel) : P2P::Score2P(panel) {
  glyphs_ = GetScoreGlyphs8P();
  // The count belongs to the table set above, 16 glyphs a row; the two have to change together.
  glyphCount_ = 16 * kScoreGlyphRows;
  advance_ = 24;
  position_ = {kLayout8P.scorePosition.x, kLayout8P.scorePosition.y};
}

// ---- Garbage warning rows

WarningOjama8P::WarningOjama8P(GumoField2P* panel, uint32_t gaugeKind) : P2P::WarningOjama2P(panel, gaugeKind) {
  SetLayer(kDrawLayer8P);
}

void WarningOjama8P::GetSwapPath(Vec2 out[2]) const {
  out[0] = {0, 0};
  out[1] = {-32, -30};
}

// ---- Icons

gumo::Float2 IconDisp8P::SlotPosition(int slot) {
  // The columns are not evenly spaced (steps of 418, 420 and 418), so the positions are listed
  // instead of computed.
  static const gumo::Float2 kPositions[4] = {{161, 947}, {579, 947}, {999, 947}, {1417, 947}};
  return kPositions[slot & 3];
}

// SlotPosition is handed over as a plain function pointer, which the base can use during its own
// construction, when an override in this class could not yet be reached.
IconDisp8P::IconDisp8P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount)
    : P2P::IconDisp2P(parent, textures, playerCount, Layout{kDrawLayer8P, 36, &SlotPosition}) {}

}  // namespace Gumo::P8P
