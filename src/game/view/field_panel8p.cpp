/*
 * Builds and draws one player's field at the 380 x 689 size. The constructor fixes the geometry,
 * then Setup makes the parts for rule 0 or 1, reading the texture and cell settings it has just
 * put in place. At draw time the background and the pieces each push the panel's matrix through
 * BeginPanelTransform8P, draw in panel pixels and pop it again. The fever background chooses per
 * frame between the plain picture and the game mode's own drawing.
 */
#include "src/game/view/field_panel8p.h"

#include "src/game/match/game_setting.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/chain_hint.h"
#include "src/game/view/column_displays8p.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/match_root.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P8P {

// ---- Field8P

Field8P::Field8P(gumo::TaskBase* parent, uint32_t player, uint8_t displaySlot)
    : P2P::GumoField2P(parent, player, displaySlot, -1) {
  // Slots 0 to 3 go to the main draw screen and slots 4 to 7 to the other one: with main screen 1,
  // slot 5 gives (1 + 1) % 2 = 0.
  drawScreen_ = static_cast<uint8_t>((displaySlot / 4 + gumo::GetMainDrawScreen()) % 2);
  const Point at = kPanelOrigins8P[displaySlot % 4];
  position_ = {at.x, at.y};
  panelScale_ = {1, 1};
  panelSize_ = {kPanelWidth8P, kPanelHeight8P};
  fieldRect_[2] = kPanelWidth8P;
  fieldRect_[3] = kPanelHeight8P;
  // The pivot is the middle of the bottom edge, (190, 689), so turns and squashes leave that point
  // where it is.
  pivot_ = {kPanelWidth8P / 2, kPanelHeight8P};
}

Vec2 Field8P::EffectAnchor(uint32_t displaySlot) {
  return {static_cast<float>(displaySlot % 4) * kColumnPitch + 327, 99};
}

void Field8P::Setup() {
  nextAnchor_ = EffectAnchor(displaySlot_);
  P2P::cGumo2P* root = P2P::cGumo2P::Get();
  gumo::ResTex* picture = root != nullptr ? root->GetFieldBgTexture(player_) : nullptr;
  gumo::ResTex* overlay = root != nullptr ? root->GetPlateTexture() : nullptr;
  // Mode 2 is what FieldGumo2P tests to drop its one-unit x shift.
  SetCellSizeMode(2);
  // Any other rule makes no parts here; background_ then stays null.
  const u32 rule = GetGameSetting()->rule;
  if (rule == 1) {
    pieces_ = new FieldGumo8P(this);
    pieces_->SetShadowVisible(false);
    background_ = new FieldBg8P(this, picture, overlay);
    warnings_[0] = new WarningOjama8P(this, 0);
  } else if (rule == 0) {
    pieces_ = new FieldGumo8P(this);
    background_ = new FieldBgFever8P(this, picture, overlay);
    warnings_[0] = new WarningOjama8P(this, 0);
    warnings_[1] = new WarningOjama8P(this, 1);
    if (P2P::FeverMode2P* mode = P2P::GetFeverMode2P()) mode->CreateFeverDisplays(this);
  }
  if (rule == 0 || rule == 1) {
    score_ = new Score8P(this);
    next_ = new NextGumo8P(this);
    horizontalShift_ = 0;
  }
  cellSize_ = kCellPitch;
  // The chain hint takes the cell pitch when it is made.
  if (rule == 0 || rule == 1) chainHint_ = new P2P::ChainHint(this);
  if (background_ != nullptr && displaySlot_ >= 2) background_->SetFlipX(1);
  UpdateTopCentre();
}

// A true result obliges the caller to pop one matrix. The calls apply to a vertex from last to
// first: the pivot moves to the origin, squash and turn act there, the pivot moves back, then come
// the panel scale and position. Y terms and the angle are negated because panel y points down and
// the renderer's up.
bool Field8P::BeginPanelTransform8P(Vec2 extra) {
  if (!visible_ || GetPlayer() == nullptr) return false;
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicPushMatrix();
  gumo::GraphicTranslate(flyOff_.x + position_.x + shake_.x + extra.x, -(flyOff_.y + position_.y + shake_.y + extra.y), 0);
  gumo::GraphicScale(panelScale_.x, panelScale_.y, 1);
  gumo::GraphicTranslate(pivot_.x, -pivot_.y, 0);
  gumo::GraphicRotateZ(static_cast<uint16_t>(-angle_));
  gumo::GraphicScale(squash_.x, squash_.y, 1);
  gumo::GraphicTranslate(-pivot_.x, pivot_.y, 0);
  return true;
}

// ---- FieldBg8P

const FieldBg8P::OverlayPiece FieldBg8P::kOverlay[3] = {
    {{4, 340, 400, 48}, 0, 45},
    {{4, 388, 400, 52}, 45, 599},
    {{4, 440, 400, 48}, 644, 45},
};

FieldBg8P::FieldBg8P(Field8P* panel, gumo::ResTex* picture, gumo::ResTex* overlay)
    : P2P::FieldBg2P(panel, picture, nullptr, overlay), panel8p_(panel) {}

void FieldBg8P::Draw() {
  if (!panel8p_->BeginPanelTransform8P({0, 0})) return;
  depthCounter_ = 0;
  DrawBackground();
  DrawFrameOverlay();
  gumo::GraphicPopMatrix(1);
}

void FieldBg8P::DrawBackground() {
  if (picture_ == nullptr) return;
  gumo::GraphicScale(1, 1, 1);
  gumo::GraphicColor555(colour_);
  gumo::GraphicSetTexture(picture_);
  float uL, uR, vT, vB;
  TextureRanges(&uL, &uR, &vT, &vB);
  const float w = Field8P::kPanelWidth8P, h = Field8P::kPanelHeight8P;
  gumo::GraphicBegin(0);
  gumo::GraphicTexCoord(uL, vT);
  gumo::GraphicVertex(0, 0, depthCounter_);
  gumo::GraphicTexCoord(uL, vB);
  gumo::GraphicVertex(0, -h, depthCounter_);
  gumo::GraphicTexCoord(uR, vT);
  gumo::GraphicVertex(w, 0, depthCounter_);
  gumo::GraphicTexCoord(uR, vB);
  gumo::GraphicVertex(w, -h, depthCounter_);
  gumo::GraphicEnd();
  depthCounter_ += 1;
  // While the flash is off its alpha is held at 0, so no old value is left over when it is turned
  // on again.
  if (flashOn_) {
    DrawFlash(0, 0, w, h);
  } else {
    flashAlpha_ = 0;
  }
}

void FieldBg8P::DrawFrameOverlay() {
  if (plate_ == nullptr) return;
  const Vec2 at = panel8p_->GetDrawOffset();
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(plate_);
  // The pieces stack without gaps, 45 + 599 + 45 = 689; only the middle one is stretched far, from
  // 52 source rows to 599.
  for (const OverlayPiece& p : kOverlay) {
    gumo::GraphicDrawTexRectStretchedUV(at.x, at.y + p.y, at.x + Field8P::kPanelWidth8P, at.y + p.y + p.h, 0, p.cell.u,
                                        p.cell.v, p.cell.w, p.cell.h);
  }
}

void FieldBgFever8P::Draw() {
  const auto* player = dynamic_cast<const Player::FeverPlayer*>(panel8p_->GetPlayer());
  if (player == nullptr) return;
  if (!player->IsInFever()) {
    // The plain path pushes and pops its own matrix, so it must return before the push below.
    FieldBg8P::Draw();
    return;
  }
  P2P::FeverMode2P* mode = P2P::GetFeverMode2P();
  // The mode is tested before the push; the other way round, a null mode would return with a
  // matrix still pushed.
  if (mode == nullptr || !panel8p_->BeginPanelTransform8P({0, 0})) return;
  mode->DrawFeverBackground(panel8p_);
  gumo::GraphicPopMatrix(1);
}

// ---- FieldGumo8P

FieldGumo8P::FieldGumo8P(Field8P* panel) : P2P::FieldGumo2P(panel), panel8p_(panel) {}

// FieldGumo2P::Draw calls this and pops one matrix after a true result, so the pause test has to
// refuse before anything is pushed.
bool FieldGumo8P::BeginFieldTransform() {
  const P2P::cGumo2P* root = P2P::cGumo2P::Get();
  if (root != nullptr && root->IsPauseMenuActive() && GetGameSetting()->playKind != kPlayReplay) return false;
  return panel8p_->BeginPanelTransform8P({0, 0});
}

}  // namespace Gumo::P8P
