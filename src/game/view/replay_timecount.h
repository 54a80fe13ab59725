// The playback time counter of a replay: the local player's frame as "mm:ss.hh" in the lower right
// corner all through the playback (glyphs of the scene archive's member 37, layout in
// replay_cells.h), clamped to 99:59.98. While no round plays it keeps the last value. It stands in
// the strip under everything else at the bottom of the screen: under the second player's icon and
// name plate in a match of two, under the columns' frames in the four-column view.
// Draw layer 5; main thread only.
#pragma once
#include <memory>

#include "src/game/match/game_setting.h"
#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

class ReplayTimecount final : public gumo::DrawList::Obj {
 public:
  static constexpr u8 kDrawLayer = 5;
  // The last glyph's left edge and the glyphs' top on the screen. With two players the second
  // player's icon ends at y 1023; the four-column view's frames (their shade included) end at
  // 1043, and the glyphs' figures lie 3 to 38 below their top.
  static constexpr float kX = 1834;
  static constexpr float kTopTwoFields = 1030, kTopFourColumns = 1041;
  static constexpr float kAdvance = 34;

  // The top is the four-column view's with more than two players.
  ReplayTimecount(gumo::TaskBase* owner, u32 sceneArchive);
  ~ReplayTimecount() override;
  void Draw() override;
  u32 GetShownFrame() const { return shown_; }
  // The rectangle the eight glyphs' figures cover on the screen: left, top, right, bottom.
  void GetBox(float box[4]) const;

 private:
  std::unique_ptr<gumo::ResTex> texture_;
  float top_;
  u32 shown_ = 0;
};

}  // namespace Gumo::P2P
