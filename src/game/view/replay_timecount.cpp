/*
 * Draws a replay's running time as a row of glyphs. On each Draw it takes the local player's frame
 * while a round is playing, turns it into text and sets the glyphs from right to left. GetBox
 * repeats that layout as numbers, so the two must change together.
 */
#include "src/game/view/replay_timecount.h"

#include "src/game/match/manager.h"
#include "src/game/match/match_player.h"
#include "src/game/view/battle_history_nav.h"
#include "src/game/view/match_root.h"
#include "src/game/view/replay_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"

namespace Gumo::P2P {

// The row's height is settled here once from the player count and not looked at again.
ReplayTimecount::ReplayTimecount(gumo::TaskBase* owner, u32 sceneArchive)
    : gumo::DrawList::Obj(owner), top_(GetPlayerCount() > 2 ? kTopFourColumns : kTopTwoFields) {
  SetLayer(kDrawLayer);
  texture_ = LoadBuiltTexture(sceneArchive, TimecountArt::kMember, 3);
}

ReplayTimecount::~ReplayTimecount() = default;

void ReplayTimecount::GetBox(float box[4]) const {
  const TexRect glyph = TimecountArt::Cell(1);
  // Eight glyphs have seven steps between them: 1834 - 7 * 34 = 1596 is the left edge of the
  // first.
  box[0] = kX - 7 * kAdvance;
  box[1] = top_ + static_cast<float>(TimecountArt::kFigureTop);
  box[2] = kX + static_cast<float>(glyph.w);
  box[3] = top_ + static_cast<float>(TimecountArt::kFigureBottom);
}

void ReplayTimecount::Draw() {
  if (const Manager* m = GetManager(); m != nullptr && m->IsPlaying()) {
    if (const IMatchPlayer* p = m->GetPlayer(GetLocalPlayerSlot())) shown_ = p->GetFrame();
  }
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr || texture_ == nullptr || texture_->Width() == 0) return;
  g->SetTexture(texture_.get());
  g->RestoreBlendMode(true);
  g->SetBlendMode(0);
  g->SetColor(1, 1, 1);
  g->SetAlpha(1);
  g->PushMatrix();
  // "mm:ss.hh" drawn from the right: each glyph 34 further left.
  const std::string text = View::TimecountText(shown_);
  float x = kX;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    // Cells 1 to 10 hold the digits 0 to 9, so '7' is cell 8; the colon and the point follow as 11
    // and 12.
    const int cell = *it == ':' ? 11 : *it == '.' ? 12 : (*it - '0') + 1;
    const TexRect r = TimecountArt::Cell(cell);
    g->DrawTexRect(x, top_, 0, r.u, r.v, r.w, r.h);
    x -= kAdvance;
  }
  g->PopMatrix(1);
}

}  // namespace Gumo::P2P
