/*
 * Draws a player's score as a row of eight texture cells. Draw opens the panel's part transform,
 * DrawScore fetches the codes from the player's score object, and GlyphOf turns each code into an
 * index in the glyph table, starting from the row fixed in the constructor.
 */
#include "src/game/view/score_panel.h"

#include "src/game/match/game_setting.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {

// Rows repeat every four players: player 5 gives (5 & 3) + 2 = 3, so its glyphs start at entry 48.
Score2P::Score2P(GumoField2P* panel)
    : gumo::DrawList::Obj(panel),
      panel_(panel),
      player_(panel->GetPlayerIndex()),
      position_{(panel->GetDisplaySlot() & 1) == 0 ? 78.0f : 0.0f, 724},
      rowBase_(static_cast<int>((panel->GetPlayerIndex() & 3) + 2) * 16),
      glyphs_(GetScoreGlyphs()),
      glyphCount_(16 * kScoreGlyphRows) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
}

int Score2P::GlyphOf(uint32_t code) const {
  if (code == 0 || code > 11) return -1;
  return rowBase_ + static_cast<int>(code) - 1;
}

void Score2P::Draw() {
  Vec2 offset{0, 0};
  if (GetPlayerCount() > 2) offset.x = -panel_->GetHorizontalShift();
  if (!panel_->BeginPartDraw(offset)) return;
  DrawScore();
  gumo::GraphicPopMatrix(1);
  gumo::GraphicColor555(32767);
}

void Score2P::DrawScore() {
  const cGumo2P* root = cGumo2P::Get();
  Player::GumoPlayerBase* player = panel_->GetPlayer();
  Score::Base* score = player != nullptr ? player->GetScore() : nullptr;
  if (root == nullptr || score == nullptr) return;
  gumo::GraphicSetTexture(root->GetNumberTexture());
  const uint32_t* codes = score->GetDigits();
  for (int i = 0; i < 8; ++i) {
    const int g = GlyphOf(codes[i]);
    // A blank cell is skipped but still takes up its column, because x follows i and not the
    // number of glyphs drawn.
    if (g < 0 || g >= glyphCount_) continue;
    const SkinCellRect& c = glyphs_[g];
    gumo::GraphicDrawTexRectUV(position_.x + advance_ * static_cast<float>(i), position_.y, 0, c.u, c.v, c.w, c.h);
  }
}

}  // namespace Gumo::P2P
