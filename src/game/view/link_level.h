// Link level: in online room matches, a small pictogram of the connection's quality.
//
// The quality comes from the online layer, which lies above the match view: the game installs its
// source with SetLinkLevelSource (without one the level reads 0). This platform draws one screen:
// the pictogram goes on the main draw screen, at the top of the picture. A change of the level it
// shows is logged.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class Sprite;
}  // namespace gumo

namespace Gumo::P2P {

void SetLinkLevelSource(std::function<uint32_t()> source);
// The level the source gives now (0 without one).
uint32_t CurrentLinkLevel();

class LinkLevel2P : public gumo::TaskBase {
 public:
  LinkLevel2P(gumo::TaskBase* parent, uint32_t sceneArchive, uint32_t playKind);
  ~LinkLevel2P() override;
  void Update() override;
  // The pictogram of a level: (26 * level, 0, 24, 20).
  static void SourceRect(uint32_t level, float out[4]);

 private:
  void Setup(uint32_t sceneArchive, uint32_t playKind);
  std::unique_ptr<gumo::ResTex> texture_;
  gumo::Sprite* sprite_ = nullptr;  // a work item of this task
  uint32_t shown_ = 0;
};

}  // namespace Gumo::P2P
