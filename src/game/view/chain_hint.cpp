/*
 * Turns field callbacks into a small drawing state that Draw reads back every frame. A pair spawn
 * rebuilds the cell list and level and raises the shown flag; a weak result or a reset lowers it.
 * The score line is switched in those same callbacks, so the two displays swap together. Cell
 * geometry and grid size are taken once, at construction.
 */
#include "src/game/view/chain_hint.h"

#include <algorithm>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/score_panel.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/platform/common/math.h"

namespace Gumo::P2P {

ChainHint::ChainHint(GumoField2P* panel) : gumo::DrawList::Obj(panel), panel_(panel) {
  SetLayer(kDrawLayer);
  SetScreen(static_cast<uint8_t>(gumo::GetMainDrawScreen()));
  if (Player::GumoPlayerBase* player = panel->GetPlayer()) field_ = player->GetField();
  if (field_ != nullptr) field_->AddListener(this);
  const cGumo2P* root = cGumo2P::Get();
  if (root != nullptr) {
    badge_ = root->GetChainHintBadgeTexture();
    cellTexture_ = root->GetChainHintCellTexture();
  }
  const float texW = cellTexture_ != nullptr ? cellTexture_->Width() : 0.0f;
  const float texH = cellTexture_ != nullptr ? cellTexture_->Height() : 0.0f;
  cellSource_[2] = texW;
  cellSource_[3] = texH;
  cellSize_ = panel->GetCellSize();
  // Centres the texture on the cell: a 60-unit texture on a 40-unit cell gives (60 - 40) * -0.5 =
  // -10, half the excess on either side.
  cellOffset_ = {(texW - cellSize_.x) * -0.5f, (texH - cellSize_.y) * -0.5f};
  if (GetPlayerCount() <= 2) cellOffset_.x += 8;
  if (field_ != nullptr) {
    columns_ = field_->GetColumnCount();
    capacity_ = columns_ * field_->GetRowCount();
  }
  cells_.reserve(capacity_);
}

ChainHint::~ChainHint() {
  // A field that dies first clears field_ through OnFieldDestroyed, so this does not call into a
  // dead object.
  if (field_ != nullptr) field_->RemoveListener(this);
}

void ChainHint::SetScoreShown(bool shown) {
  if (Score2P* score = panel_->GetScore()) score->SetVisible(shown);
}

void ChainHint::OnPairSpawned(const void* marks) {
  const Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Think::IHintSearch* search = player != nullptr ? player->GetEntertainmentSimulate() : nullptr;
  const uint32_t count = search != nullptr ? search->GetBestChain() : 0;
  // Chains below two are not hinted, which also keeps the unsigned count - 2 below from wrapping.
  // A count of 5 gives level 3; a count of 12 is capped at 6.
  if (marks == nullptr || count < 2) {
    shown_ = 0;
    SetScoreShown(true);
    return;
  }
  level_ = std::min<uint32_t>(count - 2, kMaxLevel);
  cells_.clear();
  // The marks cover the whole grid; the list never grows past it.
  const auto* flags = static_cast<const uint8_t*>(marks);
  for (uint32_t k = 0; k < capacity_; ++k) {
    if (flags[k] != 0) cells_.push_back(k);
  }
  shown_ = 1;
  SetScoreShown(false);
}

void ChainHint::OnHintReset() {
  shown_ = 0;
  SetScoreShown(true);
  endedTimer_ = 30;
}

Vec2 ChainHint::BadgePosition(uint32_t player, int playerCount) {
  if (playerCount <= 2) return {player == 0 ? 257.0f : 1233.0f, 882};
  static const float kX[4] = {192, 610, 1030, 1448};
  return {kX[player & 3], 920};
}

void ChainHint::Draw() {
  if (!shown_ || columns_ == 0) return;
  if (!panel_->BeginPartDraw({0, 0})) return;
  const Vec2 scale = panel_->GetEffectScale();
  gumo::GraphicSetTexture(cellTexture_);
  for (uint32_t k : cells_) {
    const float column = static_cast<float>(k % columns_), row = static_cast<float>(k / columns_);
    gumo::GraphicPushMatrix();
    // Column 1 and row 3 sit at the panel's origin, apart from the cell offset, and higher rows
    // get a smaller y. With 8 columns, cell 27 is column 3, row 3, so it lands two cells to the
    // right.
    gumo::GraphicTranslate((column - 1) * cellSize_.x + cellOffset_.x, -((row - 3) * cellSize_.y + cellOffset_.y), 0);
    gumo::GraphicScale(scale.x, scale.y, 1);
    gumo::GraphicDrawTexRect(0, 0, 0, cellSource_);
    gumo::GraphicPopMatrix(1);
  }
  // Balances the successful BeginPartDraw. The badge is drawn after it, so its position is not
  // relative to the panel.
  gumo::GraphicPopMatrix(1);
  const Manager* m = GetManager();
  const uint32_t frames = m != nullptr ? m->GetPlayFrames() : 0;
  const Vec2 at = BadgePosition(panel_->GetPlayerIndex(), GetPlayerCount());
  // The 16-bit angle wraps every 128 frames (128 * 512 = 65536), so the bobbing repeats without a
  // jump when frames % 256 starts over.
  const float bob = 4.0f * gumo::SinU16(static_cast<uint16_t>((frames % 256) * 512));
  const int level = static_cast<int>(level_);
  const SkinCellRect cell = GetPlayerCount() <= 2 ? ChainHintBadgeCell(level) : P8P::ChainHintBadgeCell8P(level);
  gumo::GraphicSetTexture(badge_);
  gumo::GraphicDrawTexRectUV(at.x, at.y + bob, 0, cell.u, cell.v, cell.w, cell.h);
}

}  // namespace Gumo::P2P
