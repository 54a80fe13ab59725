/*
 * Sets up the four-column view's backdrop and draws what comes from its frame texture. Setup loads
 * that texture, picks and builds the stage picture, notes the id in the replay record and then
 * creates the cBgBase that draws the column frames. cBgBase reads the texture through its owner,
 * while BoostIcon8P finds it through Bg8P::Get, so neither draws before Setup has loaded it.
 * FeverMode8P holds no state here and only turns the cell tables into gauge positions.
 */
#include "src/game/view/stage_bg8p.h"

#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/rules/player/ojama_gauge.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"

namespace Gumo::P8P {
namespace {

constexpr int kTaskLayer = 2;
constexpr uint8_t kChooseBackgroundFlag = 0x01;

Bg8P* g_live = nullptr;

}  // namespace

Bg8P::Bg8P(gumo::TaskBase* parent) : gumo::TaskBase(kTaskLayer, parent), decorations_(BuildDecorationItemList()) {
  g_live = this;
}

// The comparison matters when a new Bg8P is made before the old one is destroyed: the old
// destructor then leaves the newer pointer in place.
Bg8P::~Bg8P() {
  if (g_live == this) g_live = nullptr;
}

Bg8P* Bg8P::Get() { return g_live != nullptr && !g_live->IsKilled() ? g_live : nullptr; }

int Bg8P::SelectBackground() const {
  const GameSettingRecord* g = GetGameSetting();
  if (g->gameType == kGameEightPlayers) return kDefaultBackground;
  int id = kDefaultBackground;
  // Playback without a player or an image keeps the default and does not fall through to the style
  // options.
  if (g->playKind == kPlayReplay) {
    const Replay::Player* replay = Replay::GetReplayPlayer();
    const u8* image = replay != nullptr ? replay->GetImage() : nullptr;
    if (image != nullptr) id = image[Replay::Hdr::kBackground];
  } else if (const StyleOptionRecord* style = GetCurrentStyleOptionRecord()) {
    // A clear flag means the fixed background. With the flag set, a pick already stored (0 or
    // more) wins over a fresh random draw.
    if ((style->randomFlags & kChooseBackgroundFlag) == 0) {
      id = style->background;
    } else if (style->randomBackground >= 0) {
      id = style->randomBackground;
    } else {
      id = P2P::PickRandomBackground(decorations_);
    }
  }
  // Catches the -1 that PickRandomBackground gives for a list of five or fewer, as well as a
  // negative style background.
  return id < 0 ? kDefaultBackground : id;
}

void Bg8P::Setup(uint32_t viewArchive) {
  if (viewArchive != gumo::file::kInvalidArchiveId) {
    frame_ = gumo::ResTex::FromArchive(viewArchive, ViewMember::kFrame, 2);
    frame_->Build(0);
  }
  if (frame_ == nullptr || frame_->DeviceTexture() == 0) gumo::log::Error("match: no frame texture in %s", kViewArchive);
  int id = SelectBackground();
  if (const P2P::StageBackgroundFactory& make = P2P::GetStageBackgroundFactory()) {
    background_ = make(this, id, false);
    // One retry with the default id. If that fails too, background_ stays null and the frames are
    // still drawn.
    if (background_ == nullptr) {
      id = kDefaultBackground;
      background_ = make(this, id, false);
    }
  }
  // Stored after the fallback, so builtId_ and the replay record hold the id last tried, not a
  // choice that failed to build. Without a factory it is simply the selected id.
  builtId_ = id;
  if (Replay::Record* record = Replay::GetReplayRecord()) record->SetBackgroundId(static_cast<uint8_t>(id));
  new cBgBase(this);
}

// ---- Column frames

cBgBase::cBgBase(Bg8P* owner) : gumo::DrawList::Obj(owner), owner_(owner) {
  SetLayer(kDrawLayer);
  SetScreen(0);
}

void cBgBase::Draw() {
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr || owner_->GetFrameTexture() == nullptr) return;
  g->SetBlendMode(1);
  // The frames write no depth: the fields and their parts mask and test their own.
  g->SetDepthState(false, false, 1);
  // Full alpha and white (31 in each five-bit channel), so no tint left by an earlier draw colours
  // the frames.
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicPushMatrix();
  gumo::GraphicSetTexture(owner_->GetFrameTexture());
  for (int column = 0; column < 4; ++column) {
    const Point at = kPanelOrigins8P[column];
    for (int piece = 0; piece < kFramePieces; ++piece) {
      const FramePiece p = ColumnFramePiece(column, piece);
      // Takes two opposite corners, not a size, because the middle piece is stretched: its 12
      // texel rows cover 468 units of height.
      gumo::GraphicDrawTexRectStretchedUV(at.x + p.x, at.y + p.y, at.x + p.x + p.w, at.y + p.y + p.h, 0, p.cell.u,
                                          p.cell.v, p.cell.w, p.cell.h);
    }
  }
  gumo::GraphicPopMatrix(1);
}

// ---- Boost icons

void BoostIcon8P::Draw(uint32_t player) {
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  const Bg8P* bg = Bg8P::Get();
  const uint32_t level = r != nullptr ? static_cast<uint32_t>(r->BoostLevel()) : 0;
  if (level == 0 || bg == nullptr || bg->GetFrameTexture() == nullptr) return;
  gumo::GraphicSetTexture(bg->GetFrameTexture());
  for (int icon = 0; icon < 2; ++icon) {
    // Level 0 has already returned above, so this skips only icon 1, for a boost that adds no
    // garbage wait.
    if (icon == 1 && OjamaGauge::GumoOjamaGaugeBase::GetLevelOjamaWait(level) == 0) continue;
    const SkinCellRect c = BoostIconCell(icon);
    const Vec2 centre = BoostIconCentre(icon);
    // Turns the centre into a top left corner. Icon 0 spans x 96 to 134 and icon 1 spans 134 to
    // 172, so they touch without overlapping.
    gumo::GraphicDrawTexRectUV(centre.x - c.w / 2, centre.y - c.h / 2, 0, c.u, c.v, c.w, c.h);
  }
}

// ---- Fever gauges

Vec2 FeverMode8P::GetFeverGaugePos(int displaySlot, int segment) const {
  // A segment out of range, negative ones included, becomes the last cell, 6.
  const int cell = segment >= 0 && segment < kFeverGaugeCells ? segment : kFeverGaugeCells - 1;
  const Vec2 at = FeverGaugePosition(cell);
  // Slot 2, segment 0 gives x = 369 + 2 * 417 = 1203; y is the same in every column.
  return {at.x + static_cast<float>(displaySlot % 4) * kColumnPitch, at.y};
}

// Gets no display slot, so the position returned is that of column 0, without the column shift of
// GetFeverGaugePos.
P2P::FeverGaugeSegment FeverMode8P::GetFeverLayout(int segment) const {
  const int cell = segment >= 0 && segment < kFeverGaugeCells ? segment : kFeverGaugeCells - 1;
  const float* row = FeverGaugeLayout(cell);
  const Vec2 at = FeverGaugePosition(cell);
  return {at.x, at.y, {row[0], row[1], row[2], row[3]}, row[4], row[5]};
}

float FeverMode8P::GetFeverLitOffset(int) const { return kFeverLitOffset; }
float FeverMode8P::GetFeverEffectScale() const { return kFeverEffectScale; }

}  // namespace Gumo::P8P
