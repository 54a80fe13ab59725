/*
 * Builds the icon sprites once, at construction. The public constructor passes its fixed layout to
 * the protected one, which a derived view can call with another size, layer and position function.
 */
#include "src/game/view/icon_display.h"

#include "src/game/match/manager.h"
#include "src/graphic/res_tex.h"

namespace Gumo::P2P {
namespace {
constexpr int kTaskLayer = 3;
}  // namespace

gumo::Float2 IconDisp2P::SlotPosition(int slot) {
  if (slot == 0) return {170, 975};
  if (slot == 1) return {1750, 975};
  return {0, 0};
}

IconDisp2P::IconDisp2P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount)
    : IconDisp2P(parent, textures, playerCount, Layout{kDrawLayer, 96, &SlotPosition}) {}

IconDisp2P::IconDisp2P(gumo::TaskBase* parent, gumo::ResTex* const (*textures)[3], int playerCount,
                       const Layout& layout)
    : gumo::TaskBase(kTaskLayer, parent) {
  const Manager* m = GetManager();
  for (int p = 0; p < playerCount && p < 4; ++p) {
    // Without a match manager the player's index serves as the display slot.
    const int slot = m != nullptr ? m->GetDisplaySlot(p) : p;
    for (int k = 0; k < 3; ++k) {
      gumo::ResTex* tex = textures[p][k];
      if (tex == nullptr) continue;
      auto* s = new gumo::Sprite(this, tex);
      s->SetScreen(0);
      s->SetLayer(static_cast<uint8_t>(layout.drawLayer));
      // A texture that reports no size takes layout.size, which also keeps the scale below from
      // dividing by zero; a picture 192 pixels wide at size 96 gets scale 0.5.
      const float w = tex->Width() != 0 ? tex->Width() : layout.size, h = tex->Height() != 0 ? tex->Height() : layout.size;
      const float source[4] = {0, 0, w, h};
      s->SetSourceRect(source);
      s->SetPivot({w / 2, h / 2});
      s->SetScale({layout.size / w, layout.size / h});
      s->SetPosition(layout.position(slot));
      sprites_.push_back(s);
    }
  }
}

}  // namespace Gumo::P2P
