/*
 * Draws the backdrop behind one player's field and the depth mask that clips the pieces. Draw
 * enters the panel's field transform, lays down picture, plate and frame in that order, then
 * leaves the transform again. In wavy form the picture pass fills rowOffsets_, and both the bevel
 * and DrawMask reuse those values, so the picture has to come first. Steps that change alpha or
 * colour for an overlay set them back to 31 and 32767 for whatever follows.
 */
#include "src/game/view/field_bg.h"

#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {
namespace {

// Field coordinates grow downward while the graphics y axis points up, so y is negated here and
// callers keep working with 0 at the top and 725 at the bottom.
void Vertex(float x, float y, float z) { gumo::GraphicVertex(x, -y, z); }

}  // namespace

// The three textures are kept as plain pointers and not freed here. Each may be null, and its part
// of the drawing is then skipped.
FieldBg2P::FieldBg2P(GumoField2P* panel, gumo::ResTex* picture, gumo::ResTex* frame, gumo::ResTex* plate)
    : gumo::DrawList::Obj(panel), panel_(panel), picture_(picture), frame_(frame), plate_(plate) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
}

void FieldBg2P::GetTiltBevel(uint16_t a, int* level, bool* flipped) {
  const int b = a & 0x7FFF;
  // Folds the angle so that f runs from 0 when upright or upside down to 16384 at a quarter turn.
  // Angle 0 gives level 6, 8192 gives (16384 - 8192) * 6 / 16384 = 3, and 16384 gives 0.
  const int f = b < 16384 ? b : 32768 - b;
  *level = (16384 - f) * 6 / 16384;
  *flipped = a >= 16384 && a < 49152;
}

void FieldBg2P::Draw() {
  // A false result means no matrix was pushed, so this return must come before the pop at the end.
  if (!panel_->BeginFieldDrawIfRunning({0, 0})) return;
  depthCounter_ = 0;
  DrawPicture();
  DrawPlate();
  DrawFrame();
  gumo::GraphicPopMatrix(1);
}

// Swapping the two ends of a range mirrors the picture without touching the vertices. The 720
// units of v are stretched over the field's height of 725.
void FieldBg2P::TextureRanges(float* uL, float* uR, float* vT, float* vB) const {
  *uL = flipX_ ? 400.0f : 0.0f;
  *uR = flipX_ ? 0.0f : 400.0f;
  *vT = flipY_ ? 720.0f : 0.0f;
  *vB = flipY_ ? 0.0f : 720.0f;
}

// Leaves the depth counter alone: callers advance it once their whole group of quads is drawn.
void FieldBg2P::Quad(float x0, float y0, float x1, float y1) {
  gumo::GraphicBegin(0);
  Vertex(x0, y0, depthCounter_);
  Vertex(x0, y1, 0);
  Vertex(x1, y0, 0);
  Vertex(x1, y1, 0);
  gumo::GraphicEnd();
}

void FieldBg2P::DrawPicture() {
  if (picture_ == nullptr) return;
  gumo::GraphicColor555(colour_);
  gumo::GraphicSetTexture(picture_);
  // The wavy path returns before the flash, so flashAlpha_ and flashStep_ stand still while the
  // field is wavy.
  if (wavy_) {
    DrawWavyPicture();
    DrawWavyBevel();
    return;
  }
  float uL, uR, vT, vB;
  TextureRanges(&uL, &uR, &vT, &vB);
  gumo::GraphicBegin(0);
  gumo::GraphicTexCoord(uL, vT);
  Vertex(0, 0, depthCounter_);
  gumo::GraphicTexCoord(uL, vB);
  Vertex(0, 725, 0);
  gumo::GraphicTexCoord(uR, vT);
  Vertex(400, 0, 0);
  gumo::GraphicTexCoord(uR, vB);
  Vertex(400, 725, 0);
  gumo::GraphicEnd();
  depthCounter_ += 1;
  if (flashOn_) {
    DrawFlash(0, 0, 400, 725);
  } else {
    // The next flash then rises from zero. If flashStep_ was left negative, the first DrawFlash
    // clamps at 0 and turns it positive again.
    flashAlpha_ = 0;
  }
  DrawBevel();
}

void FieldBg2P::BevelStrips(bool wavy) {
  int level = 0;
  bool flipped = false;
  GetTiltBevel(panel_->GetAngle(), &level, &flipped);
  // Level 0, a field lying on its side, would be fully transparent, so nothing is drawn and the
  // depth counter does not advance.
  if (level == 0) return;
  gumo::GraphicSetTexture(nullptr);
  gumo::GraphicAlpha5(static_cast<uint8_t>(level));
  const uint16_t light = flipped ? 0 : 32767, dark = flipped ? 32767 : 0;
  const float o0 = wavy ? rowOffsets_[0] : 0.0f;
  // A side strip 2 wide from x; wavy, it bends with the row offsets.
  auto side = [&](float x) {
    if (!wavy) {
      Quad(x, 0, x + 2, 725);
      return;
    }
    gumo::GraphicBegin(0);
    // The 37 points bound 36 bands of 725 / 36, so the strip ends exactly at the field's bottom
    // edge.
    for (int i = 0; i < kWavyPoints; ++i) {
      const float y = static_cast<float>(i) * kWavyRowHeight;
      Vertex(rowOffsets_[i] + x, y, depthCounter_);
      Vertex(rowOffsets_[i] + x + 2, y, depthCounter_);
    }
    gumo::GraphicEnd();
  };
  gumo::GraphicColor555(light);
  Quad(o0, 0, o0 + 400, 2);  // top
  side(0);                   // left
  gumo::GraphicColor555(dark);
  Quad(o0, 723, o0 + 400, 725);  // bottom
  side(398);                     // right
  depthCounter_ += 1;
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
}

void FieldBg2P::DrawBevel() { BevelStrips(false); }
void FieldBg2P::DrawWavyBevel() { BevelStrips(true); }

void FieldBg2P::DrawFlash(float x, float y, float width, float height) {
  // Alpha bounces between 0 and 12 of 31 in steps of a third, so a rise takes about 36 draws and a
  // full pulse about 72. The speed therefore follows the number of draws.
  flashAlpha_ += flashStep_;
  if (flashAlpha_ >= 12.0f) {
    flashAlpha_ = 12.0f;
    flashStep_ = -flashStep_;
  } else if (flashAlpha_ <= 0.0f) {
    flashAlpha_ = 0.0f;
    flashStep_ = -flashStep_;
  }
  gumo::GraphicAlpha5(static_cast<uint8_t>(flashAlpha_));
  gumo::GraphicColor555(flashColour_);
  gumo::GraphicSetTexture(nullptr);
  Quad(x, y, x + width, y + height);
  depthCounter_ += 1;
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(picture_);
}

void FieldBg2P::ComputeWavyOffsets() {
  const Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Field::GumoFieldBase* field = player != nullptr ? player->GetField() : nullptr;
  const float cellW = panel_->GetCellSize().x;
  // Field rows 3 to 14 fill every third point, 0 to 33. Three bands are about 60.4 high, close to
  // one normal cell of 60.
  for (int r = 0; r < 12; ++r) {
    rowOffsets_[r * 3] = field != nullptr ? field->GetRowValue(r + 3) * cellW : 0.0f;
  }
  for (int r = 0; r < 11; ++r) {
    const float p = rowOffsets_[r * 3], q = rowOffsets_[r * 3 + 3];
    // Fills the two points between neighbouring rows in a straight line: offsets 0 and 10 give 3.3
    // and 6.6 between them.
    rowOffsets_[r * 3 + 1] = p + (q - p) * 33.0f / 100.0f;
    rowOffsets_[r * 3 + 2] = p + (q - p) * 66.0f / 100.0f;
  }
  // No further row is read below point 33, so the last three points repeat its offset.
  for (int i = 34; i < kWavyPoints; ++i) rowOffsets_[i] = rowOffsets_[33];
}

void FieldBg2P::DrawWavyPicture() {
  if (panel_->GetPlayer() == nullptr) return;
  ComputeWavyOffsets();
  float uL, uR, vT, vB;
  TextureRanges(&uL, &uR, &vT, &vB);
  gumo::GraphicBegin(0);
  for (int i = 0; i < kWavyPoints; ++i) {
    const float y = static_cast<float>(i) * kWavyRowHeight;
    // Point 0 gets vT and point 36 gets vB, so a flipped picture works with the same formula.
    const float v = vT + static_cast<float>(i) * (vB - vT) / 36.0f;
    gumo::GraphicTexCoord(uL, v);
    Vertex(rowOffsets_[i], y, depthCounter_);
    gumo::GraphicTexCoord(uR, v);
    Vertex(rowOffsets_[i] + 400, y, depthCounter_);
  }
  gumo::GraphicEnd();
  depthCounter_ += 1;
}

void FieldBg2P::DrawFrame() {
  if (frame_ == nullptr || !frameShown_) return;
  const int side = panel_->GetDisplaySlot() & 1;
  // An extra value of -1 means no override: the frame variant then follows the side, 0 for even
  // display slots and 1 for odd.
  const int variant = panel_->GetExtra() == -1 ? side : panel_->GetExtra();
  const Vec2 off = panel_->DecorationOffset();
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(frame_);
  const FrameDecoration* pieces = GetFrameDecoration(side, variant);
  for (int i = 0; i < kFramePieces; ++i) {
    const FrameDecoration& d = pieces[i];
    gumo::GraphicDrawTexRectUV(d.x + off.x, d.y + off.y, 0, d.cell.u, d.cell.v, d.cell.w, d.cell.h);
  }
}

void FieldBg2P::DrawPlate() {
  // frameShown_ hides the plate together with the frame.
  if (plate_ == nullptr || !frameShown_) return;
  const Vec2 off = panel_->DecorationOffset();
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(plate_);
  const PlatePiece* pieces = GetPlatePieces();
  for (int i = 0; i < kPlatePieces; ++i) {
    const PlatePiece& p = pieces[i];
    DrawSkinCellRect(p.cell, p.x + off.x, p.y + off.y, 0, p.w, p.h);
  }
}

void FieldBg2P::DrawMask(float depth) {
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr) return;
  g->SetDepthState(true, true, 1);
  // The mask is drawn with alpha 0, so an active alpha test could reject its pixels and leave
  // their depth unwritten.
  g->SetAlphaTest(false, 0);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(nullptr);
  g->SetAlpha(0);
  // Nothing of the mask shows: only its depth is written (the colour writes are off, which also
  // spares the rasteriser the blending of two field-sized quads a panel and frame).
  g->SetColorWrite(false, false, false, false);
  const float* r = panel_->GetFieldRect();
  gumo::GraphicBegin(2);
  if (wavy_) {
    // Each band is an upright rectangle at its own offset, so the mask's edge is stepped where the
    // picture's edge slopes.
    for (int i = 0; i < kWavyPoints; ++i) {
      const float y0 = r[1] + static_cast<float>(i) * kWavyRowHeight, y1 = y0 + kWavyRowHeight;
      const float x0 = r[0] + rowOffsets_[i], x1 = x0 + r[2];
      Vertex(x0, y0, depth);
      Vertex(x1, y0, depth);
      Vertex(x0, y1, depth);
      Vertex(x1, y0, depth);
      Vertex(x0, y1, depth);
      Vertex(x1, y1, depth);
    }
  } else {
    const float x0 = r[0], y0 = r[1], x1 = r[0] + r[2], y1 = r[1] + r[3];
    Vertex(x0, y0, depth);
    Vertex(x1, y0, depth);
    Vertex(x0, y1, depth);
    Vertex(x1, y0, depth);
    Vertex(x0, y1, depth);
    Vertex(x1, y1, depth);
  }
  gumo::GraphicEnd();
  g->SetColorWrite(true, true, true, true);
  g->SetAlpha(1);
  g->SetDepthState(true, false, 7);
  g->SetAlphaTest(true, 0);
}

}  // namespace Gumo::P2P
