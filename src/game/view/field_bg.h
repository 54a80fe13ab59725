// Field background: the drawable behind one player's field. It shows the character's picture,
// the plate around the field, the frame decorations, a bevel that follows the field's tilt, an
// optional flashing overlay and a wavy form of the picture that bends with the field's row
// offsets. It also writes the depth mask that clips the pieces to the field.
//
// Rules of this file:
// - A work item of its field panel, draw layer 90. Every primitive is a four-vertex strip whose
//   first vertex stands at the depth counter (0 at the start of a draw, +1 a primitive); the
//   frame and plate stand at depth 0.
// - DrawMask writes depth at the given value over the field rectangle with nothing visible, and
//   leaves depth testing on (writes off, greater-or-equal) and the alpha test on: the pieces then
//   draw with depth EQUAL at 0, which passes only inside the mask.
#pragma once
#include <cstdint>

#include "src/game/view/scene_cells.h"
#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

class GumoField2P;

class FieldBg2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 90;
  static constexpr int kWavyPoints = 37;
  static constexpr float kWavyRowHeight = 725.0f / 36.0f;  // 20.13889

  FieldBg2P(GumoField2P* panel, gumo::ResTex* picture, gumo::ResTex* frame, gumo::ResTex* plate);
  ~FieldBg2P() override = default;

  void Draw() override;

  void SetFlipX(uint8_t f) { flipX_ = f; }
  void SetFlipY(uint8_t f) { flipY_ = f; }
  void SetWavy(uint8_t f) { wavy_ = f; }
  void SetFrameShown(uint8_t f) { frameShown_ = f; }
  gumo::ResTex* GetPictureTexture() const { return picture_; }
  void SetFlashColour(uint16_t c) { flashColour_ = c; }
  void SetFlashOn(uint8_t on) { flashOn_ = on; }
  float GetFlashAlpha() const { return flashAlpha_; }

  void DrawMask(float depth);
  void DrawPicture();
  void DrawBevel();
  void DrawWavyPicture();
  void DrawWavyBevel();
  void DrawFrame();
  void DrawPlate();
  void DrawFlash(float x, float y, float width, float height);

  // Bevel level 0-6 from the panel's angle a (b = a & 0x7fff, f = b below 16384 else 32768 - b:
  // (16384 - f) * 6 / 16384), and whether its light and dark edges swap (16384 <= a < 49152).
  static void GetTiltBevel(uint16_t angle, int* level, bool* flipped);

 protected:
  void BevelStrips(bool wavy);
  void Quad(float x0, float y0, float x1, float y1);
  void TextureRanges(float* uL, float* uR, float* vT, float* vB) const;
  void ComputeWavyOffsets();

  GumoField2P* panel_;
  gumo::ResTex* picture_;
  gumo::ResTex* frame_;
  gumo::ResTex* plate_;
  uint16_t colour_ = 32767;
  uint8_t flipX_ = 0, flipY_ = 0, wavy_ = 0, frameShown_ = 1;
  float depthCounter_ = 0;
  float rowOffsets_[kWavyPoints] = {};
  uint8_t flashOn_ = 0;
  uint16_t flashColour_ = 32767;
  float flashAlpha_ = 0;
  float flashStep_ = 1.0f / 3.0f;
};

}  // namespace Gumo::P2P
