/*
 * Draws the players' names on their plates, in a version for two players and one for four columns.
 * Each constructor first runs PrepareShownNames, which fills in empty names in the setting records
 * and caches the glyphs. Draw then reads the names from those records each time, so a name changed
 * later has not had its glyphs cached here. Both versions go by display slot, ask the manager
 * which player stands there, and skip a slot without a player or a record.
 */
#include "src/game/view/name_display.h"

#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/match_root.h"
#include "src/game/view/scene_cells.h"
#include "src/game/view/stage_bg8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/shared_font.h"

namespace Gumo::P2P {
namespace {

constexpr int kNameChars = kNameLength - 1;

// Copies up to the terminator or kNameChars characters, whichever comes first, and then
// terminates. The target needs room for kNameLength characters; a longer name is cut.
void CopyName(char16_t* to, const char16_t* from) {
  int i = 0;
  for (; i < kNameChars && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

// Both callers pass the horizontal middle of the plate as x.
void DrawName(const char16_t* name, float x, float y, float size) {
  gumo::DrawSharedFontText(&gumo::ResSharedFont::GetInstance(), x, y, 0, size, size, name, 0, 0.85f, 1, 1, 1, 1, 1, 1,
                           false, 1);
}

}  // namespace

uint32_t NameRowOf(uint32_t player) {
  if (GetGameSetting()->gameType != kGameEightPlayers) return player;
  // A player or seat number of 8 or more falls back to row 0. For example, player 2 in seat 5 gets
  // row 5, but in seat 9 gets row 0. Other game types return the player number unchecked.
  const uint8_t seat = player < 8 ? GetGameSetting8P()->seats[player] : 0;
  return seat < 8 ? seat : 0;
}

void PrepareShownNames(uint32_t count, bool copySecond) {
  gumo::Graphic* g = gumo::GetGraphic();
  // The lock covers both the release and the caching of glyphs, and the loop has no early return
  // that could miss the unlock.
  if (g != nullptr) g->Lock();
  // Has to come before the loop; afterwards it could drop the glyphs just cached.
  gumo::ReleaseSharedGlyphsAboveMark();
  for (uint32_t n = 0; n < count; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    if (r == nullptr) continue;
    char16_t buffer[kNameLength] = {};
    CopyName(buffer, r->name);
    const bool empty = buffer[0] == 0;
    if (empty) {
      // Player 0 becomes PLAYER1 and player 3 PLAYER4. The number is a single character, so this
      // works only up to index 8.
      const std::u16string made = u"PLAYER" + std::u16string(1, static_cast<char16_t>(u'1' + n));
      CopyName(buffer, made.c_str());
    }
    // An empty name is replaced in the record itself, in both of its name fields. With copySecond
    // a name that is not empty also overwrites the second field.
    if (empty || copySecond) {
      SetPlayerSettingName(n, buffer, 0);
      SetPlayerSettingName2(n, buffer, 0);
    }
    gumo::CacheSharedFontGlyphs(&gumo::ResSharedFont::GetInstance(), buffer, false);
  }
  if (g != nullptr) g->Unlock();
}

// ---- NameDisp2P

NameDisp2P::NameDisp2P(gumo::TaskBase* owner, uint32_t sceneArchive) : gumo::DrawList::Obj(owner) {
  SetLayer(kDrawLayer);
  SetScreen(static_cast<uint8_t>(gumo::GetTextDrawScreen()));
  // Without a scene archive plates_ stays empty, but the names are still prepared and drawn.
  if (sceneArchive != cGumo2P::kNoArchive) {
    plates_ = gumo::ResTex::FromArchive(sceneArchive, SceneMember::kNamePlates, 3);
    plates_->Build(0);
  }
  PrepareShownNames(2, false);
}

NameDisp2P::~NameDisp2P() = default;

void NameDisp2P::Draw() {
  const Manager* m = GetManager();
  if (m == nullptr) return;
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicPushMatrix();
  for (uint32_t slot = 0; slot < 2; ++slot) {
    const int player = m->GetPlayerAtDisplaySlot(static_cast<int>(slot));
    const PlayerSettingRecord* r = GetPlayerSetting(static_cast<uint32_t>(player));
    if (m->GetPlayer(player) == nullptr || r == nullptr) continue;
    // The plate's picture follows the player's row, while its position follows the display slot.
    const SkinCellRect plate = NamePlateCell(static_cast<int>(NameRowOf(static_cast<uint32_t>(player))));
    gumo::GraphicAlpha5(31);
    gumo::GraphicColor555(32767);
    gumo::GraphicSetTexture(plates_.get());
    const float x = PlateX(slot);
    gumo::GraphicDrawTexRectStretchedUV(x, kPlateY, x + kPlateW, kPlateY + kPlateH, 0, plate.u, plate.v, plate.w,
                                        plate.h);
    DrawName(r->name, x + kPlateW / 2, kNameY, kGlyphSize);
  }
  // Balances the push above; a return added inside the loop would leave the matrix stack one level
  // too deep.
  gumo::GraphicPopMatrix(1);
}

}  // namespace Gumo::P2P

namespace Gumo::P8P {

NameDisp8P::NameDisp8P(gumo::TaskBase* owner) : gumo::DrawList::Obj(owner) {
  SetLayer(kDrawLayer);
  SetScreen(0);
  P2P::PrepareShownNames(4, true);
}

void NameDisp8P::Draw() {
  const Manager* m = GetManager();
  const Bg8P* bg = Bg8P::Get();
  // The strips come from the background's frame texture, so no name is drawn until a background
  // exists.
  if (m == nullptr || bg == nullptr) return;
  const P2P::cGumo2P* root = P2P::cGumo2P::Get();
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicPushMatrix();
  for (int slot = 0; slot < 4; ++slot) {
    const int player = m->GetPlayerAtDisplaySlot(slot);
    const IMatchPlayer* p = m->GetPlayer(player);
    const PlayerSettingRecord* r = GetPlayerSetting(static_cast<uint32_t>(player));
    if (p == nullptr || r == nullptr) continue;
    const Point column = kPanelOrigins8P[slot];
    gumo::GraphicAlpha5(31);
    gumo::GraphicColor555(32767);
    // Team numbers below 4 get no badge. Team 4 takes badge cell 0, team 5 cell 1, and so on.
    if (p->GetTeam() >= 4 && root != nullptr && root->GetStageTexture() != nullptr) {
      const SkinCellRect badge = TeamBadgeCell(p->GetTeam() - 4);
      const Point at = Add(column, kLayout8P.teamBadgeOffset);
      gumo::GraphicSetTexture(root->GetStageTexture());
      gumo::GraphicDrawTexRectStretchedUV(at.x, at.y, at.x + 40, at.y + 32, 0, badge.u, badge.v, badge.w, badge.h);
    }
    const SkinCellRect strip = NameStrip(slot);
    const Vec2 at{column.x + kNameStripOffset.x, column.y + kNameStripOffset.y};
    gumo::GraphicSetTexture(bg->GetFrameTexture());
    gumo::GraphicDrawTexRectUV(at.x, at.y, 0, strip.u, strip.v, strip.w, strip.h);
    P2P::DrawName(r->name, at.x + strip.w / 2, at.y + 2, kGlyphSize);
    // Unbinds the background's texture, so it does not stay set after the last column.
    gumo::GraphicSetTexture(nullptr);
  }
  gumo::GraphicPopMatrix(1);
}

}  // namespace Gumo::P8P
