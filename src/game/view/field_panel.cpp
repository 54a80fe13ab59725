/*
 * Holds the place, scale and motion of one player's panel and turns them into the matrices its
 * drawables draw under. Update copies shake, drop, pivot and angle from the player's field, and
 * the Begin functions build a transform from them. Setup creates the drawables that suit the
 * current rule, taking their textures from the match root. A Begin function that returns true has
 * pushed one matrix, which the caller must pop; after false there is nothing to pop.
 */
#include "src/game/view/field_panel.h"

#include <algorithm>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/chain_hint.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/field_bg.h"
#include "src/game/view/field_pieces.h"
#include "src/game/view/match_root.h"
#include "src/game/view/next_pieces.h"
#include "src/game/view/score_panel.h"
#include "src/game/view/warning_panel.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {
namespace {

constexpr int kPanelTaskLayer = 8;
// Slots 2 and 3 repeat the places of 0 and 1, because the constructor puts them on the other draw
// screen.
const Vec2 kSlotPositions[4] = {{272, 159}, {1248, 159}, {272, 159}, {1248, 159}};

// Resets blend mode, alpha and colour so that the previous drawable's settings do not carry over,
// then pushes the matrix that the caller's transform changes.
void BeginCommon() {
  gumo::Graphic* g = gumo::GetGraphic();
  if (g != nullptr) g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicPushMatrix();
}

bool MatchTasksRunning() {
  const Main::Base* match = Main::GetMatchTask();
  // With no match task at all, drawing is allowed.
  return match == nullptr || match->IsMatchTasksRunning();
}

}  // namespace

Field2PBase::Field2PBase(gumo::TaskBase* parent, u32 player, u8 displaySlot, i32 extra)
    : gumo::TaskBase(kPanelTaskLayer, parent), player_(player), extra_(extra), displaySlot_(displaySlot) {
  // Slots 0 and 1 use the main draw screen and slots 2 and 3 the other one: with main screen 1,
  // slot 2 gives (1 + 1) & 1 = 0.
  drawScreen_ = static_cast<u8>((gumo::GetMainDrawScreen() + displaySlot / 2) & 1);
  position_ = kSlotPositions[displaySlot % 4];
  topCentre_ = {position_.x + 200, position_.y - 2};
}

// The player is looked up on each call and not cached. The result is null without a manager or
// when the player is of another type, so callers have to check it.
Player::GumoPlayerBase* Field2PBase::GetPlayer() const {
  const Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(static_cast<int>(player_))) : nullptr;
}

void Field2PBase::Update() {
  visible_ = 1;
  const Player::GumoPlayerBase* player = GetPlayer();
  if (player == nullptr) {
    visible_ = 0;
    return;
  }
  const Field::GumoFieldBase* field = player->GetField();
  if (field == nullptr) {
    // Without a field only field drawing stops. The panel stays visible, so parts drawn through
    // BeginPartDraw still appear.
    fieldActive_ = 0;
    return;
  }
  fieldActive_ = field->IsVisible() ? 1 : 0;
  // The field's horizontal shake and the drop of a lost field.
  shake_ = {panelScale_.x * field->GetShakeOffset() * cellSize_.x, panelScale_.y * field->GetFieldDrop() * cellSize_.y};
  const Vec2 pivot = field->GetDisplayCenter();
  // The pivot arrives in cells and is stored in pixels: with cells of 64 by 60, {3, 6} becomes
  // {192, 360}.
  pivot_ = {pivot.x * cellSize_.x, pivot.y * cellSize_.y};
  // The rules engine turns its fields only about z (no turns about x or y: no squash).
  squash_ = {FxCosIdx(0), FxCosIdx(0)};
  angle_ = field->GetFieldAngle();
}

// Shifts the next-piece anchor by the same distance, which keeps its place relative to the panel.
// The top centre is not touched and changes only when UpdateTopCentre runs.
void Field2PBase::MoveTo(float x, float y) {
  const Vec2 d{x - position_.x, y - position_.y};
  position_ = {x, y};
  nextAnchor_ = {nextAnchor_.x + d.x, nextAnchor_.y + d.y};
}

void Field2PBase::UpdateTopCentre() {
  topCentre_ = {position_.x + drawOffset_.x + 0.5f * drawScale_.x * panelScale_.x * panelSize_.x,
                position_.y + drawOffset_.y - 2};
}

bool Field2PBase::BeginPartDraw(Vec2 p) {
  if (!visible_) return false;
  BeginCommon();
  // The point follows drawScale_ but not panelScale_, so these parts keep their place and size
  // when only the field is scaled.
  gumo::GraphicTranslate(position_.x + drawOffset_.x + drawScale_.x * p.x,
                         -(position_.y + drawOffset_.y + drawScale_.y * p.y), depth_);
  gumo::GraphicScale(drawScale_.x, drawScale_.y, 1);
  return true;
}

bool Field2PBase::BeginPartDrawIfRunning(Vec2 p) { return MatchTasksRunning() && BeginPartDraw(p); }

bool Field2PBase::BeginFieldDraw(Vec2 p) {
  if (!fieldActive_ || !visible_) return false;
  BeginCommon();
  // Here p is added as it is, in screen pixels, whereas the other Begin functions scale it.
  gumo::GraphicTranslate(position_.x + shake_.x + drawScale_.x * flyOff_.x + p.x + drawOffset_.x,
                         -(position_.y + shake_.y + drawScale_.y * flyOff_.y + p.y + drawOffset_.y), depth_);
  gumo::GraphicScale(drawScale_.x * panelScale_.x, drawScale_.y * panelScale_.y, 1);
  // Moves the origin to the pivot, turns and squashes there, then moves back, so the field tilts
  // about its pivot and not about its top-left corner.
  gumo::GraphicTranslate(pivot_.x, -pivot_.y, 0);
  // The sign flips along with the y axis. The cast wraps within 16 bits, so 16384 becomes 49152,
  // the same turn the other way.
  gumo::GraphicRotateZ(static_cast<uint16_t>(-angle_));
  gumo::GraphicScale(squash_.x, squash_.y, 1);
  gumo::GraphicTranslate(-pivot_.x, pivot_.y, 0);
  return true;
}

bool Field2PBase::BeginFieldDrawIfRunning(Vec2 p) { return MatchTasksRunning() && BeginFieldDraw(p); }

// The point and the drawing after it take both scales, so parts placed in field units stay with a
// scaled field, but they do not shake or tilt with it.
bool Field2PBase::BeginScaledPartDraw(Vec2 p) {
  if (!visible_) return false;
  BeginCommon();
  const float sx = drawScale_.x * panelScale_.x, sy = drawScale_.y * panelScale_.y;
  gumo::GraphicTranslate(position_.x + drawOffset_.x + drawScale_.x * flyOff_.x + sx * p.x,
                         -(position_.y + drawOffset_.y + drawScale_.y * flyOff_.y + sy * p.y), depth_);
  gumo::GraphicScale(sx, sy, 1);
  return true;
}

bool Field2PBase::BeginScaledPartDrawIfRunning(Vec2 p) { return MatchTasksRunning() && BeginScaledPartDraw(p); }

// Gives the cell's top-left corner with y growing downward, leaving out shake and tilt. With
// scales of 1, no offsets, cells of 64 by 60 and the panel at {272, 159}, cell {1, 2} lands at
// {336, 279}.
Vec2 Field2PBase::CellToScreen(Vec2 cell) const {
  return {position_.x + drawOffset_.x + drawScale_.x * flyOff_.x + (panelScale_.x * drawScale_.x) * (cell.x * cellSize_.x),
          position_.y + drawOffset_.y + drawScale_.y * flyOff_.y + (panelScale_.y * drawScale_.y) * (cell.y * cellSize_.y)};
}

// ---- GumoField2P

GumoField2P::GumoField2P(gumo::TaskBase* parent, u32 player, u8 displaySlot, i32 extra)
    : Field2PBase(parent, player, displaySlot, extra) {}

GumoField2P::~GumoField2P() = default;

void GumoField2P::Setup() {
  const float scaleX = panelScale_.x;
  // Odd slots mirror the anchor on a screen 1920 wide, allowing for a width of 96: at scale 1 the
  // left anchor is 714 and the right one 1920 - 810 = 1110.
  nextAnchor_.x = (displaySlot_ & 1) == 0 ? 714 * scaleX : 1920 - (714 * scaleX + 96);
  nextAnchor_.y = 582 * panelScale_.y;
  cGumo2P* root = cGumo2P::Get();
  gumo::ResTex* picture = root != nullptr ? root->GetFieldBgTexture(player_) : nullptr;
  gumo::ResTex* frame = root != nullptr ? root->GetFrameTexture(player_, 1) : nullptr;
  gumo::ResTex* plate = root != nullptr ? root->GetPlateTexture() : nullptr;
  SetCellSizeMode(0);
  const u32 rule = GetGameSetting()->rule;
  if (rule == 1) {
    pieces_ = new FieldGumo2P(this);
    pieces_->SetShadowVisible(false);
    background_ = new FieldBg2P(this, picture, frame, plate);
    warnings_[0] = new WarningOjama2P(this, 0);
  } else if (rule == 0) {
    pieces_ = new FieldGumo2P(this);
    background_ = new FieldBgFever2P(this, picture, frame, plate);
    warnings_[0] = new WarningOjama2P(this, 0);
    warnings_[1] = new WarningOjama2P(this, 1);
    // The gauge and timer are created only while a fever mode exists; the rest of the panel does
    // not depend on them.
    if (FeverMode2P* mode = GetFeverMode2P()) mode->CreateFeverDisplays(this);
  } else {
    // Any other rule gets only its anchors and cell size. Returning here also matters because the
    // code below uses background_, which just the two branches above create.
    UpdateTopCentre();
    return;
  }
  score_ = new Score2P(this);
  chainHint_ = new ChainHint(this);
  next_ = new NextGumo2P(this);
  horizontalShift_ = 0.1f;
  if ((displaySlot_ & 1) != 0) background_->SetFlipX(1);
  UpdateTopCentre();
}

void GumoField2P::OnResultShown() {
  delete background_;
  // Clearing the pointer makes a second call harmless, since deleting null does nothing.
  background_ = nullptr;
  Player::GumoPlayerBase* player = GetPlayer();
  if (player != nullptr && player->GetField() != nullptr) player->GetField()->NotifyHintReset();
}

gumo::ResTex* GumoField2P::GetSkinTexture() const {
  const cGumo2P* root = cGumo2P::Get();
  return root != nullptr ? root->GetGumoSkinTexture() : nullptr;
}

// Mode 1 has its own large cell tables. Mode 2 shares the normal tables and only shrinks the cell
// to 40 by 40, while any other value gives 64 by 60.
void GumoField2P::SetCellSizeMode(u32 mode) {
  cellSizeMode_ = mode;
  if (mode == 1) {
    cellSize_ = {128, 120};
    cellTable_ = GetLargeSkinCellTable();
    markCells_ = GetLargeSkinMarkCells();
  } else {
    cellSize_ = mode == 2 ? Vec2{40, 40} : Vec2{64, 60};
    cellTable_ = GetSkinCellTable();
    markCells_ = GetSkinMarkCells();
  }
  effectCells_ = GetSkinEffectCells();
}

void GumoField2P::DrawNumber(float x, float y, float z, u32 value, u32 divisor, int row, bool leadingZeros,
                             const SkinCellRect* table) {
  // A caller's own table is taken to reach to the end of the requested row of 16 cells; the root's
  // table brings its own count.
  int count = 16 * (row + 1);
  if (table == nullptr) {
    const cGumo2P* root = cGumo2P::Get();
    table = root != nullptr ? root->GetNumberCellTable() : nullptr;
    count = root != nullptr ? root->GetNumberCellCount() : 0;
  }
  if (table == nullptr || row < 0 || row * 16 >= count) return;
  const float advance = table[row * 16].w;
  bool drawn = false;
  while (divisor > 0) {
    // The cap at 9 limits only the leading digit when the value is too large: 12345 with divisor
    // 1000 prints 9345.
    const u32 digit = std::min<u32>(value / divisor, 9);
    value %= divisor;
    // Leading zeros are skipped, but the last digit is always let through, so a value of 0 still
    // shows one 0.
    if (digit != 0 || drawn || leadingZeros || divisor <= 1) {
      const int i = row * 16 + static_cast<int>(digit);
      if (i < count) {
        const SkinCellRect& c = table[i];
        gumo::GraphicDrawTexRectUV(x, y, z, c.u, c.v, c.w, c.h);
      }
      drawn = true;
    }
    // Skipped digits still take up their width, which keeps numbers right-aligned: 42 with divisor
    // 1000 leaves two blanks, then 4 and 2.
    x += advance;
    divisor /= 10;
  }
}

void GumoField2P::DrawObjectCell(const ::Gumo::Obj::GumoObjBase& piece) {
  if (cellTable_ == nullptr) return;
  const int cell = piece.GetSpriteCell();
  if (cell >= Skin::kMainCellCount) return;
  // Only alpha is set here, so the caller must already have bound the texture that cellTable_
  // refers to. The alpha stays in force after the call.
  gumo::GraphicAlpha8(piece.GetAlpha());
  const Vec2 p = piece.GetPosition();
  const Vec2 s = piece.GetDrawScale();
  // The piece turns and scales about its own offset (half the size it had when it came free).
  const Vec2 o = piece.GetCenterOffset();
  EmitSkinCellTriangles(cellTable_[cell], p.x * cellSize_.x, p.y * cellSize_.y, 0, o.x * cellSize_.x,
                        o.y * cellSize_.y, cellSize_.x, cellSize_.y, s.x, s.y, piece.GetAngle());
}

// As with the two functions below, the pointer is cleared with the delete, so calling it again
// does nothing.
void GumoField2P::DeleteChainHint() {
  delete chainHint_;
  chainHint_ = nullptr;
}

void GumoField2P::DeleteNextDisplay() {
  delete next_;
  next_ = nullptr;
}

void GumoField2P::DeleteScoreDisplay() {
  delete score_;
  score_ = nullptr;
}

}  // namespace Gumo::P2P
