// Link level: in online room matches, a small pictogram of the connection's quality.
//
// The quality comes from the online layer, which lies above the match view: it installs its
// source with SetLinkLevelSource (without one the level reads 0).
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
};

}  // namespace Gumo::P2P
