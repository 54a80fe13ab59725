// Name displays: each player's name under the field, drawn with the shared run-time glyph font
// over a plate (one or two players: a coloured plate per player row under each field) or over
// the column's name strip with its team badge (the four-column view).
//
// Rules of this file:
// - Made by the scene root's Init when the match shows player information (not in the attract
//   demo); a drawable of the root on draw layer 56 (plates) or 55 (strips).
// - The set-up gives every shown player a name: an empty name becomes "PLAYER" and the player's
//   number (from 1), written back into the player's set-up record; the four-column view also
//   makes the second name a copy of the first. The names' glyphs are cached above the kept mark
//   (under the renderer lock) after the previous temporary glyphs are dropped.
// - A plate row or strip comes from the player's index, or in the local tournament from the
//   player's seat byte of the eight-player record, which is range-checked (any other value
//   reads as row 0).
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

// The player's name row: the player index, or the seat of the eight-player record in game type
// 4 (0 when that byte is out of range).
uint32_t NameRowOf(uint32_t player);
// Gives records 0 .. count - 1 their names (see the file's rules) and caches their glyphs;
// copySecond also makes every second name a copy of the first.
void PrepareShownNames(uint32_t count, bool copySecond);

class NameDisp2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 56;
  static constexpr float kPlateW = 552, kPlateH = 56, kPlateY = 950, kNameY = 954, kGlyphSize = 42;

  NameDisp2P(gumo::TaskBase* owner, uint32_t sceneArchive);
  ~NameDisp2P() override;
  void Draw() override;
  static float PlateX(uint32_t slot) { return (slot & 1) == 0 ? 198.0f : 1174.0f; }

 private:
  std::unique_ptr<gumo::ResTex> plates_;
};

}  // namespace Gumo::P2P

namespace Gumo::P8P {

class NameDisp8P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 55;
  static constexpr float kGlyphSize = 32;

  explicit NameDisp8P(gumo::TaskBase* owner);
  void Draw() override;
};

}  // namespace Gumo::P8P
