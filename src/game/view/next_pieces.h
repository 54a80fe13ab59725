// Next pieces: beside each field, the framed window in which the coming groups of the player's
// next queue stand and slide up towards the field whenever the queue advances.
//
// A work item of its field panel on draw layer 100. The window's back frame writes depth where
// its texels show; the groups then draw with depth greater-or-equal at the same depth, so they
// show only inside the window. During a pause of a live match the window shows no pieces.
// The four-column view's window (NextGumo8P, column_displays8p.h) draws its own frames and
// groups at its own path, scales and cell size.
#pragma once
#include <cstdint>

#include "src/game/view/piece_draw.h"
#include "src/graphic/draw_list.h"

namespace Gumo::P2P {

class GumoField2P;

class NextGumo2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 100;
  static constexpr int kPairCount = 3;

  explicit NextGumo2P(GumoField2P* panel);
  ~NextGumo2P() override = default;

  void Draw() override;
  void SetOffset(float x, float y) { offset_ = {x, y}; }
  // Where group i of the queue stands at advance progress t (0 at rest, 1 when the queue has
  // moved on by one), relative to the field panel's draw offset, and its scale. A group two
  // cells wide is moved sideways as far as needed to stay inside the window's frame.
  Vec2 GroupPosition(int i, float t, const GumoGroupShape& shape, float* scale) const;
  int GetSide() const { return side_; }
  int GetColourIndex() const;

  // The path of the groups by side (points P0-P3) and the scale per cent per point (S0-S4).
  static const Vec2 kPath[2][4];
  static const float kScale[5];

 protected:
  virtual void DrawFrameBack();
  virtual void DrawFrameFront();
  virtual void DrawPairs();
  virtual void DrawPair(const GumoGroupShape& shape, float x, float y, float scale);
  // The horizontal span inside the window's frame where pieces show (draw-offset coordinates).
  virtual void PieceSpan(float* left, float* right) const;

  GumoField2P* panel_;
  int side_;
  float cellW_ = 64, cellH_ = 60;
  const Vec2* path_;     // points P0-P3
  const float* scales_;  // per cent S0-S4
  Vec2 offset_{};
  float depth_ = -5;
  uint8_t lesson_ = 0;
};

}  // namespace Gumo::P2P
