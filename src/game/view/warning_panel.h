// Garbage warning: the row of icons above a player's field that announces the garbage waiting
// to fall on the player, read from one of the player's two garbage gauges (the gauge splits the
// amount into up to six icons of seven sizes and animates the row). With two gauges (the fever
// rule) the rows stand one in front of the other and trade places when the gauge swaps.
//
// A work item of its field panel on draw layer 75 (the four-column view's rows, WarningOjama8P
// in column_displays8p.h: draw layer 109 and one swap path for every column).
#pragma once
#include <cstdint>

#include "src/game/view/piece_draw.h"
#include "src/graphic/draw_list.h"

namespace Gumo::OjamaGauge {
class GumoOjamaGaugeBase;
}

namespace Gumo::P2P {

class GumoField2P;

class WarningOjama2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 75;
  static constexpr int kIcons = 6;

  WarningOjama2P(GumoField2P* panel, uint32_t gaugeKind);
  ~WarningOjama2P() override = default;

  void Draw() override;
  void SetCellSize(float w, float h);
  void SetOffset(float x, float y) { offset_ = {x, y}; }
  void SetSmallIconPosition(float x, float y) { smallIcon_ = {x, y}; }
  void SetSmallIconGap(float gap) { smallGap_ = gap; }
  OjamaGauge::GumoOjamaGaugeBase* GetGauge() const;

  // The two points of the swap path of the panel's side (a row of gauge k moves from point k to
  // point 1 - k).
  virtual void GetSwapPath(Vec2 out[2]) const;
  // The row's origin at row scale s and swap progress p, relative to the panel.
  Vec2 RowOrigin(float s, float p) const;
  // The grey (0-31 per channel) and depth of the row at swap progress p.
  uint16_t RowGrey(float p) const;
  float RowDepth(float p) const;
  // The quad of an icon of kind 1-7 standing on (x, y): left, top, width, height.
  void IconQuad(uint32_t kind, float x, float y, float out[4]) const;

 private:
  void DrawIcon(uint32_t kind, float x, float y, float depth);

  GumoField2P* panel_;
  uint32_t kind_;
  float cellW_ = 64, cellH_ = 60, rowWidth_ = 384;
  Vec2 offset_{};
  Vec2 smallIcon_{};
  float smallGap_ = 0;
};

}  // namespace Gumo::P2P
