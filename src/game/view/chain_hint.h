// Chain hint: inside a player's field, marks the cells whose group the next pair would set off
// and shows a badge with the size of that chain. It listens to the player's field: the field
// hands it the search's marks when a pair spawns and tells it when its play ends.
//
// A work item of its field panel on draw layer 53. While the hint shows, the panel's score line
// is hidden.
#pragma once
#include <cstdint>
#include <vector>

#include "src/game/rules/field/events.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}
namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::P2P {

class GumoField2P;

class ChainHint : public gumo::DrawList::Obj, public Field::GumoFieldListener {
 public:
  static constexpr int kDrawLayer = 53;
  static constexpr int kMaxLevel = 6;

  explicit ChainHint(GumoField2P* panel);
  ~ChainHint() override;

  void Draw() override;

  void OnFieldDestroyed() override { field_ = nullptr; }
  // The marks of the hint search (one byte a grid cell) as a pair spawns.
  void OnPairSpawned(const void* marks) override;
  // The field's play ended.
  void OnHintReset() override;

  bool IsShown() const { return shown_ != 0; }
  uint32_t GetLevel() const { return level_; }
  const std::vector<uint32_t>& GetCells() const { return cells_; }
  Vec2 GetCellOffset() const { return cellOffset_; }
  // The badge's place of a player (at most two players: 257 or 1233, 882).
  static Vec2 BadgePosition(uint32_t player, int playerCount);

 private:
  void SetScoreShown(bool shown);

  GumoField2P* panel_;
  Field::GumoFieldBase* field_ = nullptr;
  gumo::ResTex* badge_ = nullptr;
  gumo::ResTex* cellTexture_ = nullptr;
  float cellSource_[4] = {};
  Vec2 cellSize_{};
  Vec2 cellOffset_{};
  std::vector<uint32_t> cells_;
  uint32_t capacity_ = 0;
  uint32_t columns_ = 0;
  uint32_t level_ = 0;
  uint32_t endedTimer_ = 0;
  uint8_t shown_ = 0;
};

}  // namespace Gumo::P2P
