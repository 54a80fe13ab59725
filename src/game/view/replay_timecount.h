// The playback time counter of a replay: the local player's frame as "mm:ss.hh" in the lower right
// corner all through the playback (glyphs of the scene archive's member 37, layout in
// replay_cells.h), clamped to 99:59.98. While no round plays it keeps the last value.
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
  // The glyphs' right edge and top on the screen.
  static constexpr float kX = 1834, kY = 996;
  static constexpr float kAdvance = 34;

  ReplayTimecount(gumo::TaskBase* owner, u32 sceneArchive);
  ~ReplayTimecount() override;
  void Draw() override;
  u32 GetShownFrame() const { return shown_; }

 private:
  std::unique_ptr<gumo::ResTex> texture_;
  u32 shown_ = 0;
};

}  // namespace Gumo::P2P
