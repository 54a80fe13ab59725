/*
 * Turns small indices into texel rectangles and offsets, by arithmetic or from constant tables.
 * Nothing here depends on game state, and an index out of range still yields a valid cell:
 * depending on the function it wraps, clamps or falls back to a fixed entry.
 */
#include "src/game/view/view8p_cells.h"

#include <array>

namespace Gumo::P8P {
namespace {

// Braced initialisation rejects an implicit int to float conversion of a computed value, hence the
// explicit cast.
float F(int v) { return static_cast<float>(v); }

std::array<SkinCellRect, 16 * kScoreGlyphRows> BuildScoreGlyphs() {
  std::array<SkinCellRect, 16 * kScoreGlyphRows> t{};
  for (int r = 0; r < kScoreGlyphRows; ++r) {
    for (int k = 0; k < 16; ++k) {
      SkinCellRect& c = t[static_cast<size_t>(r * 16 + k)];
      if (k < 10) {
        c = {F(284 + 40 * (k % 5)), F(4 + 44 * (k / 5)), 32, 36};
      } else if (k == 10) {
        c = {284, 92, 32, 36};
      } else {
        c = {284, 4, 32, 36};
      }
    }
  }
  return t;
}

}  // namespace

// The pieces join without gaps: the top ends at -238 + 248 = 10, and the middle ends at 10 + 468 =
// 478, where the bottom starts. Changing one height means moving the next piece.
FramePiece ColumnFramePiece(int column, int piece) {
  const float u = F(4 + 412 * (column & 3));
  switch (piece) {
    case 0: return {{u, 4, 404, 248}, -10, -238, 404, 248};
    case 1: return {{u, 252, 404, 12}, -10, 10, 404, 468};
    default: return {{u, 264, 404, 328}, -10, 478, 404, 328};
  }
}

// The mask wraps the column, so 4 reads as 0. Column 3 starts at 136 + 396 = 532.
SkinCellRect NextWindowPlate(int column) { return {F(136 + 132 * (column & 3)), 600, 124, 156}; }
SkinCellRect NextWindowFrame() { return {4, 600, 124, 156}; }

SkinCellRect NameStrip(int column) { return {664, F(600 + 52 * (column & 3)), 412, 44}; }

SkinCellRect WinCounterCell(int index) {
  static const SkinCellRect kCells[3] = {{428, 764, 100, 36}, {536, 764, 28, 28}, {572, 764, 28, 28}};
  return kCells[index >= 0 && index < 3 ? index : 0];
}

SkinCellRect WinCounterDigit(int digit) {
  const int d = digit >= 0 && digit <= 9 ? digit : 0;
  return {F(428 + 22 * d), 804, 18, 24};
}

SkinCellRect SetCounterPlate() { return {428, 832, 64, 20}; }

// Icon 0's cell lies to the right of icon 1's in the texture, the reverse of their order on
// screen.
SkinCellRect BoostIconCell(int icon) { return icon == 0 ? SkinCellRect{538, 832, 38, 32} : SkinCellRect{496, 832, 38, 32}; }
Vec2 BoostIconCentre(int icon) { return icon == 0 ? Vec2{115, -1} : Vec2{153, -1}; }

// Cells run from right to left, with x falling from 369 to 167.
Vec2 FeverGaugePosition(int cell) {
  static const Vec2 kPositions[kFeverGaugeCells] = {{369, 152}, {340, 150}, {312, 139}, {280, 127},
                                                    {245, 123}, {206, 131}, {167, 141}};
  return kPositions[cell >= 0 && cell < kFeverGaugeCells ? cell : 0];
}

// Cells 0 and 1 share the same art. The returned row is static, so the pointer stays valid.
const float* FeverGaugeLayout(int cell) {
  static const float kRows[kFeverGaugeCells][6] = {
      {760, 913, 44, 44, 22, 22}, {760, 913, 44, 44, 22, 22}, {760, 864, 44, 44, 22, 22}, {712, 913, 44, 44, 22, 22},
      {712, 864, 44, 44, 22, 22}, {664, 913, 44, 44, 22, 22}, {664, 864, 44, 44, 22, 22}};
  return kRows[cell >= 0 && cell < kFeverGaugeCells ? cell : 0];
}

// Built on the first call and kept, so the pointer stays valid for later draws.
const SkinCellRect* GetScoreGlyphs8P() {
  static const auto t = BuildScoreGlyphs();
  return t.data();
}

// Clamps instead of wrapping: level 9 reads as 6, giving v = 264.
SkinCellRect ChainHintBadgeCell8P(int level) {
  const int l = level < 0 ? 0 : level > 6 ? 6 : level;
  return {0, F(44 * l), 282, 44};
}

SkinCellRect TeamBadgeCell(int badge) {
  // Wraps to a 2 x 2 grid: badge 3 lies at (84, 68).
  const int b = badge & 3;
  return {F(4 + 80 * (b % 2)), F(4 + 64 * (b / 2)), 72, 56};
}

}  // namespace Gumo::P8P
