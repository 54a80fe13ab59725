/*
 * Draws up to two icons for a player's boost level, which is read from the player's settings at
 * each draw. Draw takes the side from the display slot, lets ShowsIcon decide on each icon and
 * centres the texture on IconX and the row fixed at construction.
 */
#include "src/game/view/boost_icon.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/ojama_gauge.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"

namespace Gumo::P2P {
namespace {

void DrawCentred(gumo::ResTex* tex, float x, float y) {
  if (tex == nullptr) return;
  const float w = tex->Width(), h = tex->Height();
  const float src[4] = {0, 0, w, h};
  gumo::GraphicSetTexture(tex);
  gumo::GraphicDrawTexRect(x - w / 2, y - h / 2, 0, src);
}

uint32_t BoostLevelOf(uint32_t player) {
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  // A player without a setting record counts as level 0, which shows no icon.
  return r != nullptr ? static_cast<uint32_t>(r->BoostLevel()) : 0;
}

}  // namespace

BoostIcon2P::BoostIcon2P(uint32_t sceneArchive, uint32_t setsToWin) : rowY_(setsToWin < 2 ? -52.0f : -82.0f) {
  const int members[2] = {SceneMember::kBoostIcon0, SceneMember::kBoostIcon1};
  for (int i = 0; i < 2; ++i) {
    textures_[i] = gumo::ResTex::FromArchive(sceneArchive, members[i], 3);
    textures_[i]->Build(0);
  }
}

// Defined here because unique_ptr needs the complete ResTex to delete it, and the header only
// declares that class.
BoostIcon2P::~BoostIcon2P() = default;

float BoostIcon2P::IconX(int slot, int icon) {
  // The slots mirror each other, with icon 1 nearer the middle; other slots get x 0.
  static const float kX[2][2] = {{-110, -69}, {110, 69}};
  return slot == 0 || slot == 1 ? kX[slot][icon & 1] : 0.0f;
}

bool BoostIcon2P::ShowsIcon(uint32_t level, int icon) {
  if (level == 0) return false;
  return icon == 0 || OjamaGauge::GumoOjamaGaugeBase::GetLevelOjamaWait(level) != 0;
}

void BoostIcon2P::Draw(uint32_t player) {
  const uint32_t level = BoostLevelOf(player);
  const Manager* m = GetManager();
  // Without a manager the player number serves as the slot.
  const int slot = m != nullptr ? m->GetDisplaySlot(static_cast<int>(player)) : static_cast<int>(player);
  for (int i = 0; i < 2; ++i) {
    if (ShowsIcon(level, i)) DrawCentred(textures_[i].get(), IconX(slot, i), rowY_);
  }
}

void BoostIcon2P::DrawBoostIconAt(uint32_t player, float x, float y, gumo::ResTex* texture) {
  if (BoostLevelOf(player) != 0) DrawCentred(texture, x, y);
}

}  // namespace Gumo::P2P
