#include "src/game/view/icon_display.h"

#include "src/game/match/manager.h"

namespace Gumo::P2P {
namespace {
constexpr int kTaskLayer = 3;
constexpr float kIconSource[4] = {0, 0, 96, 96};
}  // namespace

gumo::Float2 IconDisp2P::SlotPosition(int slot) {
  if (slot == 0) return {170, 975};
  if (slot == 1) return {1750, 975};
  return {0, 0};
}

IconDisp2P::IconDisp2P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount)
    : gumo::TaskBase(kTaskLayer, parent) {
  const Manager* m = GetManager();
  for (int p = 0; p < playerCount && p < 4; ++p) {
    const int slot = m != nullptr ? m->GetDisplaySlot(p) : p;
    for (int k = 0; k < 3; ++k) {
      gumo::ResTex* tex = textures[p][k];
      if (tex == nullptr) continue;
      auto* s = new gumo::Sprite(this, tex);
      s->SetScreen(0);
      s->SetLayer(kDrawLayer);
      s->SetSourceRect(kIconSource);
      s->SetPivot({48, 48});
      s->SetPosition(SlotPosition(slot));
      sprites_.push_back(s);
    }
  }
}

}  // namespace Gumo::P2P
