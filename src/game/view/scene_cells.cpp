/*
 * Supplies the match view with texture cell rectangles, piece layouts and the names of character
 * archives. Larger tables are built on first use, kept in function-local statics and handed out as
 * pointers that callers must not free. The remaining functions work out a cell or a path directly
 * from an index. Indices out of range are mostly clamped, masked or replaced by a default, so what
 * comes back may belong to another index.
 */
#include "src/game/view/scene_cells.h"

#include <array>

#include "src/system/core/roster.h"

namespace Gumo::P2P {
namespace {

std::array<SkinCellRect, kNumberCellCount> BuildNumbers() {
  std::array<SkinCellRect, kNumberCellCount> t{};
  // Digits stand in two rows of five, 56 apart: 7 is in column 2 of the second row, at 4 + 112 =
  // 116, 72.
  for (int d = 0; d < 10; ++d) t[d] = {4.0f + 56.0f * static_cast<float>(d % 5), d < 5 ? 4.0f : 72.0f, 48, 60};
  t[10] = {60, 448, 48, 60};  // the times sign
  // Signs of the larger number font: plus, minus, colon, percent, slash, point, exclamation,
  // question, then the second row of signs.
  for (int i = 11; i < kNumberCellCount; ++i) {
    // The signs use a wider grid of 60 by 72 that starts at y 140; entry 17 has k = 6 and lies at
    // 64, 212.
    const int k = i - 11;
    t[i] = {4.0f + 60.0f * static_cast<float>(k % 5), 140.0f + 72.0f * static_cast<float>(k / 5), 54, 67};
  }
  return t;
}

std::array<SkinCellRect, 16 * kScoreGlyphRows> BuildScoreGlyphs() {
  std::array<SkinCellRect, 16 * kScoreGlyphRows> t{};
  // Going through the getter makes sure the number table is built before it is copied. Every row
  // holds the same cells, 16 to a row, so digit 3 of row 1 is entry 19; columns 11 to 15 get a
  // filler cell at the texture's origin.
  const SkinCellRect* n = GetNumberCells();
  for (int r = 0; r < kScoreGlyphRows; ++r) {
    for (int g = 0; g < 11; ++g) t[static_cast<size_t>(r * 16 + g)] = n[g];
    for (int g = 11; g < 16; ++g) t[static_cast<size_t>(r * 16 + g)] = {0, 0, 54, 67};
  }
  return t;
}

std::array<SkinCellRect, kSmallNumberCellCount> BuildSmallNumbers() {
  std::array<SkinCellRect, kSmallNumberCellCount> t{};
  for (int i = 0; i < kSmallNumberCellCount; ++i) t[i] = {4.0f + 36.0f * static_cast<float>(i), 296, 32, 36};
  return t;
}

using DecorationTable = std::array<std::array<std::array<FrameDecoration, kFramePieces>, 8>, 2>;

DecorationTable BuildDecorations() {
  DecorationTable t{};
  static const float kUBase[4] = {448, 508, 688, 748};
  for (int side = 0; side < 2; ++side) {
    // Only the two horizontal bars have separate art for the second side, 1024 lower; the upright
    // pieces use the same cells on both sides.
    const float vBars = side == 0 ? 0.0f : 1024.0f;
    for (int k = 0; k < 8; ++k) {
      const float u = kUBase[k % 4];
      const float v = k < 4 ? 4.0f : 516.0f;
      const float kf = static_cast<float>(k);
      auto& row = t[static_cast<size_t>(side)][static_cast<size_t>(k)];
      row[0] = {{4, 128 * kf + vBars, 440, 52}, -18, -52};
      // Variant 4 reads its lower bar from 574, where the regular spacing would give 572.
      row[1] = {{4, (k == 4 ? 574.0f : 128 * kf + 60) + vBars, 440, 68}, -18, 720};
      row[2] = {{u, v, 20, 356}, -20, 0};
      row[3] = {{u + 28, v, 24, 356}, 400, 0};
      // The lower uprights start where the 356-high upper ones end, and 356 + 364 = 720 is where
      // the bottom bar begins.
      row[4] = {{u + 120, v, 20, 364}, -20, 356};
      row[5] = {{u + 148, v, 24, 364}, 400, 356};
    }
  }
  return t;
}

}  // namespace

std::string CharacterArchivePath(CharacterArchive kind, int character, bool rightSide) {
  // An id outside the roster becomes character 0 before the right-side test, so the code and the
  // suffix belong to the same character. Only characters 2 and 6 get "_2p", and the two
  // four-player kinds leave it out.
  const int id = character >= 0 && character < static_cast<int>(gumo::kCharacterCount) ? character : 0;
  const std::string code = gumo::CharacterCode(static_cast<uint32_t>(id));
  const std::string alternate = rightSide && HasRightFieldBackground(id) ? "_2p" : "";
  switch (kind) {
    case CharacterArchive::kFieldBackground: return "gumo/field_bg2p/field_bg2p_" + code + alternate + ".narc";
    case CharacterArchive::kCutIn2P: return "cutin/cutin_2p/cutin_chara_tex_2p_" + code + alternate + ".narc";
    case CharacterArchive::kCutIn4P: return "cutin/cutin_4p/cutin_chara_tex_4p_" + code + ".narc";
    case CharacterArchive::kPortrait: return "common/chara_tex_LL_" + code + alternate + ".narc";
    case CharacterArchive::kOffsetCutIn: return "gumo/sousai_2p/sousai_chara_tex_" + code + alternate + ".narc";
    case CharacterArchive::kOffsetCutIn4P: return "gumo/sousai_4p/sousai_chara_tex_" + code + ".narc";
  }
  return "";
}

// Characters 2 and 6 have a separate id for the right side; the others return themselves, which is
// how HasRightFieldBackground tells them apart.
int GetSideCharacter(int character) {
  if (character == 2) return 24;
  if (character == 6) return 25;
  return character;
}

bool HasRightFieldBackground(int character) { return GetSideCharacter(character) != character; }

const SkinCellRect* GetNumberCells() {
  static const auto t = BuildNumbers();
  return t.data();
}

const SkinCellRect* GetScoreGlyphs() {
  static const auto t = BuildScoreGlyphs();
  return t.data();
}

const SkinCellRect* GetSmallNumberCells() {
  static const auto t = BuildSmallNumbers();
  return t.data();
}

SkinCellRect ChainHintBadgeCell(int level) {
  // Clamped, not wrapped: level 9 shows the badge of level 6, at y 396.
  const int l = level < 0 ? 0 : level > 6 ? 6 : level;
  return {0, 66.0f * static_cast<float>(l), 430, 66};
}

const FrameDecoration* GetFrameDecoration(int side, int variant) {
  static const DecorationTable t = BuildDecorations();
  // The masks wrap the indices, so variant 9 gives variant 1. The result points to the first of
  // kFramePieces entries.
  return t[side & 1][static_cast<size_t>(variant & 7)].data();
}

const PlatePiece* GetPlatePieces() {
  // The end pieces keep their height of 48 and the middle one is stretched from 52 to 628, for a
  // plate of 48 + 628 + 48 = 724.
  static const PlatePiece t[kPlatePieces] = {
      {{4, 340, 400, 48}, 0, 0, 400, 48},
      {{4, 388, 400, 52}, 0, 48, 400, 628},
      {{4, 440, 400, 48}, 0, 676, 400, 48},
  };
  return t;
}

SkinCellRect NextWindowBackFrame(int colourIndex) {
  // The colour wraps at four: index 2 lies at 332 + 320 = 652, and 4 is the same as 0.
  return {332.0f + 160.0f * static_cast<float>(colourIndex & 3), 4, 156, 304};
}

SkinCellRect NextWindowFrontFrame(int side) { return {side == 0 ? 4.0f : 168.0f, 4, 156, 304}; }

SkinCellRect WinCounterCell(int index, bool japanese) {
  const float markH = japanese ? 38.0f : 36.0f;
  switch (index) {
    case 1: return {396, 4, 40, markH};
    case 2: return {444, 4, 40, markH};
    // Any index other than 1 or 2 gives the large cell, whose size does not depend on the
    // language.
    default: return {4, 4, 384, 68};
  }
}

SkinCellRect WinCounterDigit(int digit) {
  // Anything but a single digit is drawn as 0, so a longer number must be split by the caller.
  const int d = digit >= 0 && digit <= 9 ? digit : 0;
  return {4.0f + 30.0f * static_cast<float>(d), 76, 26, 34};
}

int ResultPictureMember(int character) {
  // Characters and archive members are in different orders: character 4 is member 23. Each member
  // from 0 to 25 occurs once, and callers must check for the -1 of an unknown character.
  static const int kMembers[kResultPictures] = {3,  2,  15, 7,  23, 19, 20, 12, 5,  8,  17, 13, 24,
                                                1,  11, 14, 6,  25, 9,  22, 4,  18, 10, 0,  16, 21};
  return character >= 0 && character < kResultPictures ? kMembers[character] : -1;
}

SkinCellRect NamePlateCell(int row) { return {4, 4.0f + 64.0f * static_cast<float>(row & 7), 552, 56}; }

}  // namespace Gumo::P2P
