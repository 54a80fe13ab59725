// Fuzz target: UI project files. A file either is refused or loads, and then plays every
// animation of every layer for a few frames and draws.
#include <cstddef>
#include <cstdint>

#include "src/graphic/tidewalk/project.h"
#include "src/system/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    gumo::log::SetSink([](gumo::log::Level, const std::string&) {});
    return true;
  }();
  (void)quiet;
  TideWalk::ProjectRef p = TideWalk::LoadProjectFromMemory(data, size, false);
  if (!p) return 0;
  TideWalk::DrawInterface draw;
  p->GetDefaultScene();
  for (const TideWalk::SceneRef& s : p->Scenes()) {
    TideWalk::SceneRef clone = TideWalk::Scene::Clone(s);
    for (const TideWalk::LayerRef& l : clone->Layers()) {
      size_t anims = l->GetRecord()->animations.size();
      for (size_t a = 0; a < anims && a < 4; ++a) {
        l->SetAnimationById(l->GetRecord()->animations[a].id);
        for (int i = 0; i < 3; ++i) l->Update(1.0f / 60.0f);
        l->SetReverse(true);
        l->Update(1.0f / 60.0f);
        l->SetReverse(false);
      }
    }
    s->Update(1.0f / 60.0f);
    s->Draw(&draw);
    clone->Draw(&draw);
  }
  return 0;
}
