// Stage background of the four-column view (three and four players): the task that loads the
// view's frame texture, has the stage picture built once for the whole screen, and draws the
// four column frames behind the fields; the boost icons of the view, drawn beside each column's
// win counter from the same frame texture; and the view's fever mode, whose gauges stand in the
// columns' headers (not mirrored) and draw from that texture too.
//
// Rules of this file:
// - Bg8P is a task (layer 2) under the scene root, made by the root's CreateBackground at the
//   start of a match and killed by its EndRound. While it lives (and is not being killed)
//   Bg8P::Get returns it; the column displays that draw from its frame texture (next-piece
//   frames, name strips, win counters, boost icons) draw nothing without it.
// - Every column gets its frame, whether a player stands in it or not.
// - The frame texture's layout (member 2 of "gumo/gumo8P/gumo8P.narc") is that of
//   view8p_cells.h.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/view/boost_icon.h"
#include "src/game/match/decoration_list.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/stage_bg.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P8P {

class Bg8P : public gumo::TaskBase {
 public:
  static constexpr int kDefaultBackground = 3;

  explicit Bg8P(gumo::TaskBase* parent);
  ~Bg8P() override;

  // Loads the frame texture from the view archive, builds the stage picture and makes the
  // column frames' drawable.
  void Setup(uint32_t viewArchive);
  // The stage picture of this match: 3 in the local tournament, the recorded one in replay
  // playback, else the style option's choice (its one-shot pick is read, not reset).
  int SelectBackground() const;
  int GetBuiltId() const { return builtId_; }
  gumo::ResTex* GetFrameTexture() const { return frame_.get(); }

  // The live background task, or null (also while it is being killed).
  static Bg8P* Get();

 private:
  std::unique_ptr<gumo::ResTex> frame_;
  std::unique_ptr<P2P::StageBackground> background_;
  DecorationItemList decorations_;
  int builtId_ = -1;
};

// The column frames: a work item of Bg8P on draw layer 110, screen 0.
class cBgBase : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 110;
  explicit cBgBase(Bg8P* owner);
  void Draw() override;

 private:
  Bg8P* owner_;
};

// Boost icons beside a column's win counter: icon 0 for any boost level, icon 1 when the level
// also makes garbage wait; drawn at the plate's centre (the win counter translates there).
class BoostIcon8P : public P2P::BoostIconBase {
 public:
  void Draw(uint32_t player) override;
};

// The fever rule's game mode of the view: the gauge of column k stands 417 k to the right of
// column 0's, its segments are 44 x 44 cells of the frame texture (lit 144 texels to the right),
// and its charge sparks are drawn at 0.35 of their size. The scene loads the gauge texture
// (LoadGaugeTexture with the view archive).
class FeverMode8P final : public P2P::FeverMode2P {
 public:
  using P2P::FeverMode2P::FeverMode2P;
  Vec2 GetFeverGaugePos(int displaySlot, int segment) const override;
  P2P::FeverGaugeSegment GetFeverLayout(int segment) const override;
  float GetFeverLitOffset(int segment) const override;
  float GetFeverEffectScale() const override;
};

}  // namespace Gumo::P8P
