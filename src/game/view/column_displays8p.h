// Column displays of the four-column view (three and four players): the next-piece window, the
// score line and the garbage warning rows of a column's field panel, and the small player icons
// under the columns. (The column's win counter and name strip are WinBase8P in win_counter.h
// and NameDisp8P in name_display.h.)
//
// Rules of this file:
// - The window, score and warning rows are the one-and-two-player parts with this view's
//   values: the window stands above-right of the field, draws its frames from the stage
//   background's frame texture (none while there is no background) and its three groups at
//   120 / 75 per cent of a 36-unit cell, the last drawn first; the score uses the small digits
//   24 apart below the field; the warning rows draw on layer 109 with one swap path.
// - Positions are relative to the field panel's origin (the window's to its draw offset).
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/game/view/icon_display.h"
#include "src/game/view/next_pieces.h"
#include "src/game/view/score_panel.h"
#include "src/game/view/warning_panel.h"

namespace Gumo::P8P {

class NextGumo8P : public P2P::NextGumo2P {
 public:
  static constexpr float kCell = 36, kWindowW = 124, kWindowH = 156, kDepth = 3;
  static const Vec2 kPath8P[4];
  static const float kScale8P[5];
  static constexpr Vec2 kWindowPosition = {251, -196};

  explicit NextGumo8P(P2P::GumoField2P* panel);

 protected:
  void DrawFrameBack() override;
  void DrawFrameFront() override;
  void DrawPairs() override;
  void DrawPair(const P2P::GumoGroupShape& shape, float x, float y, float scale) override;
  void PieceSpan(float* left, float* right) const override;
};

class Score8P : public P2P::Score2P {
 public:
  explicit Score8P(P2P::GumoField2P* panel);
};

class WarningOjama8P : public P2P::WarningOjama2P {
 public:
  static constexpr int kDrawLayer8P = 109;
  WarningOjama8P(P2P::GumoField2P* panel, uint32_t gaugeKind);
  void GetSwapPath(Vec2 out[2]) const override;
};

// Three sprites per player (background, picture, frame of the smallest icon size), 36 x 36 under
// the column, on draw layer 56.
class IconDisp8P : public P2P::IconDisp2P {
 public:
  static constexpr int kDrawLayer8P = 56;
  IconDisp8P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount);
  static gumo::Float2 SlotPosition(int slot);
};

}  // namespace Gumo::P8P
