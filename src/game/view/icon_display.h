// Icon display: each player's small icon (background, picture and frame layered) under its
// field, as three sprites per player on draw layer 55. The four-column view's icons (IconDisp8P,
// column_displays8p.h) stand under each column, smaller, on draw layer 56.
#pragma once
#include <memory>
#include <vector>

#include "src/graphic/sprite.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

class IconDisp2P : public gumo::TaskBase {
 public:
  static constexpr int kDrawLayer = 55;

  // textures[player][0 background, 1 picture, 2 frame]; a null texture makes no sprite.
  IconDisp2P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount);

  // The icon's place of a display slot (0: (170, 975), 1: (1750, 975), others (0, 0)).
  static gumo::Float2 SlotPosition(int slot);
  const std::vector<gumo::Sprite*>& Sprites() const { return sprites_; }

 protected:
  // Each sprite shows its whole texture scaled to `size` pixels, centred on the slot's place.
  struct Layout {
    int drawLayer;
    float size;
    gumo::Float2 (*position)(int slot);
  };
  IconDisp2P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount, const Layout& layout);

 private:
  std::vector<gumo::Sprite*> sprites_;  // work items of this task
};

}  // namespace Gumo::P2P
