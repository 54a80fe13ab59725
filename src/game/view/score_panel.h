// Score line under a player's field: the eight display cells of the player's score object
// (between chains the eight-digit score, during a chain the link's points, a times sign and
// the multiplier) turned into digit glyphs. The chain hint hides it while a hint shows.
//
// A work item of its field panel on draw layer 55. The four-column view's score line (Score8P,
// column_displays8p.h) changes only its glyph table, advance and position.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/draw_list.h"

namespace Gumo::P2P {

class GumoField2P;

class Score2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 55;
  static constexpr float kAdvance = 40;

  explicit Score2P(GumoField2P* panel);

  void Draw() override;
  // The glyph of cell code c (1-10 digits 0-9, 11 the times sign; 0 draws nothing): entry
  // row base + c - 1, the row base being (player + 2) * 16.
  int GlyphOf(uint32_t code) const;
  Vec2 GetPosition() const { return position_; }
  float GetAdvance() const { return advance_; }

 protected:
  void DrawScore();

  GumoField2P* panel_;
  uint32_t player_;
  Vec2 position_;
  int rowBase_;
  const SkinCellRect* glyphs_;
  int glyphCount_;
  float advance_ = kAdvance;
};

}  // namespace Gumo::P2P
