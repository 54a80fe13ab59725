/*
 * Draws the pieces of one field: landed pieces joined to their neighbours, the falling group with
 * its shadow and landing guides, the marks on death columns, and pieces blown off the field. Draw
 * runs once a frame, advances the animation state, and caches the field, its size and the cell
 * table that the other methods read, so these rely on being called from it. Landed pieces take two
 * passes: BuildConnected first fills a record of corner points per cell and bends it towards
 * linked neighbours, then the finished records are sent as quads. The records are one array shared
 * by all instances.
 */
#include "src/game/view/field_pieces.h"

#include <cmath>

#include "src/game/main/tutorial.h"
#include "src/game/match/manager.h"
#include "src/game/match/game_setting.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_bg.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {
namespace {

// Whichever field was drawn last has left its points here, and constructing another FieldGumo2P
// clears them all.
PieceDrawRecord g_records[FieldGumo2P::kRecordCount];

constexpr uint32_t kRuleMesh = 0x20000;
constexpr uint32_t kRuleSeparatePair = 0x8;
constexpr uint32_t kOptionLandingGuide = 0x400;

float Mean(float a, float b) { return (a + b) * 0.5f; }

}  // namespace

// Each step gives a mark cell, its length in frames and whether it is mirrored. The lengths add up
// to 74 frames at speed 1, of which the first step holds for 40.
const FieldGumo2P::MarkStep FieldGumo2P::kMarkTable[kMarkSteps] = {
    {0, 40, false}, {1, 4, true},  {2, 8, true},  {1, 4, true},  {0, 2, false}, {1, 2, false}, {2, 2, false},
    {3, 2, false},  {4, 2, false}, {4, 2, true},  {3, 2, true},  {2, 2, true},  {1, 2, true},
};

const uint8_t FieldGumo2P::kFlashTable[16] = {4, 8, 12, 16, 20, 24, 28, 32, 32, 28, 24, 20, 16, 12, 8, 4};

FieldGumo2P::FieldGumo2P(GumoField2P* panel) : gumo::DrawList::Obj(panel), panel_(panel) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
  for (PieceDrawRecord& r : g_records) r = PieceDrawRecord{};
}

// Records lie row by row over the full column count, walls included: with 8 columns, row 3 and
// column 2 give index 26. Null means the cell has no record.
const PieceDrawRecord* FieldGumo2P::GetCellDrawRecord(int column, int row) const {
  const int i = columns_ * row + column;
  return column >= 0 && row >= 0 && i >= 0 && i < kRecordCount ? &g_records[i] : nullptr;
}

// Runs before the transform is asked for, so the timers advance even in a frame where the panel
// refuses to draw.
void FieldGumo2P::UpdateFrameState() {
  const cGumo2P* root = cGumo2P::Get();
  frame_ = root != nullptr ? static_cast<uint32_t>(root->GetScaledFrameCount()) : 0;
  connections_ = 1;
  uOffsetColour_ = uOffsetHard_ = 0;
  // Pulses over 16 frames between 16/255 (about 0.06) and 128/255 (about 0.5).
  flashLevel_ = static_cast<float>(kFlashTable[frame_ % 16] * 4) / 255.0f;
  if (Skin::IsAnimatedSkin(GetFieldSkinId())) {
    const float f = GetSkinAnimFrame();
    // An animated skin uses the texture columns for its frames, so ordinary links are switched off
    // and u moves by whole frames: frame 2 shifts colour cells by 144 and the wider ones by 272.
    connections_ = 0;
    uOffsetColour_ = 72 * f;
    uOffsetHard_ = 136 * f;
  }
  const Manager* m = root != nullptr ? root->GetMatchManager() : nullptr;
  // The timer follows the match speed: at speed 2 the 40-frame step lasts 20 draws. At most one
  // step is taken per draw.
  markTimer_ += m != nullptr ? m->GetCurrentSpeed() : 1.0f;
  if (markTimer_ >= static_cast<float>(kMarkTable[markStep_].frames)) {
    markTimer_ = 0;
    markStep_ = (markStep_ + 1) % kMarkSteps;
  }
}

// True means one matrix was pushed, which Draw pops. Subclasses that override this must keep to
// that and push nothing when they refuse.
bool FieldGumo2P::BeginFieldTransform() {
  const cGumo2P* root = cGumo2P::Get();
  if (root != nullptr && root->IsPauseMenuActive() && GetGameSetting()->playKind != 3) return false;
  return panel_->BeginFieldDraw({panel_->GetCellSizeMode() == 2 ? 0.0f : 1.0f, 0});
}

// Sideways offset of one row in cells; callers multiply it by the cell width.
float FieldGumo2P::RowOffset(int row) const { return field_ != nullptr ? field_->GetRowValue(row) : 0.0f; }

void FieldGumo2P::Draw() {
  FieldBg2P* bg = panel_->GetFieldBackground();
  if (bg == nullptr) return;
  UpdateFrameState();
  if (!BeginFieldTransform()) return;
  // The masks are needed only when pieces and background lie at different layer depths. One flag
  // governs both DrawMask calls, so the opening and closing ones stay paired.
  const bool mask = gumo::GetDrawLayerDepth(kDrawLayer) != gumo::GetDrawLayerDepth(FieldBg2P::kDrawLayer);
  if (mask) bg->DrawMask(0);
  ++drawCount_;
  Player::GumoPlayerBase* player = panel_->GetPlayer();
  // Fetched afresh each frame, as the panel may have no player; everything that dereferences
  // field_ below is guarded by this result.
  field_ = player != nullptr ? player->GetField() : nullptr;
  gumo::Graphic* g = gumo::GetGraphic();
  if (field_ != nullptr && g != nullptr) {
    columns_ = static_cast<int>(field_->GetColumnCount());
    rows_ = static_cast<int>(field_->GetRowCount());
    cellW_ = panel_->GetCellSize().x;
    cellH_ = panel_->GetCellSize().y;
    cells_ = panel_->GetCellTable();
    gumo::GraphicSetTexture(panel_->GetSkinTexture());
    g->SetDepthState(true, true, 2);
    // Landed pieces cast no shadows here: the rules engine gives them no shadow distance.
    if (shadowVisible_) DrawFallingShadow();
    DrawTopMarks();
    DrawLandedPieces(player->GetRuleBlock().Has(kRuleMesh));
    DrawFallingGroup();
  }
  if (mask) {
    bg->DrawMask(-200);
    gumo::GraphicSetTexture(panel_->GetSkinTexture());
  }
  gumo::GraphicPopMatrix(1);
  if (g != nullptr) g->SetDepthState(false, false, 1);
  // Comes after the pop because it pushes a matrix of its own, and after the depth state has been
  // put back.
  if (field_ != nullptr) DrawFloatingPieces();
}

// Position, anchor and size of a piece as the records place it: the rules engine puts a resting
// piece's top at its position and its bottom on what is below it (a squashed piece sinks and
// takes the pieces above with it), so the record hangs from the position, centred across the
// cell; a bursting piece shrinks about its centre, where the rules engine keeps its position.
FieldGumo2P::Geometry FieldGumo2P::PieceGeometry(const ::Gumo::Obj::GumoObjBase& piece, bool display) {
  Geometry g;
  g.p = display ? piece.GetDrawPosition() : piece.GetPosition();
  g.s = piece.GetDrawScale();
  const Vec2 centre = piece.GetCenterOffset();
  if (centre.x != 0.0f || centre.y != 0.0f) {
    // Half the drawn size as anchor: a piece shrunk to 0.5 reaches 0.25 cell to each side of its
    // position.
    g.a = {0.5f * g.s.x, 0.5f * g.s.y};
  } else {
    // Only the width is centred: draw scale 1.2 on a normal scale of 1 gives 0.1, so the piece
    // sticks out 0.1 cell on both sides while its top stays at the position.
    g.a = {0.5f * (g.s.x - piece.GetScale().x), 0.0f};
  }
  return g;
}

PieceDrawRecord* FieldGumo2P::RecordOf(const ::Gumo::Obj::GumoObjBase& piece) {
  const int i = columns_ * piece.GetRow() + piece.GetColumn();
  return i >= 0 && i < kRecordCount ? &g_records[i] : nullptr;
}

// All records are built before any is sent, because building one piece can still move points of
// the piece below it. order_ keeps pointers into the shared array, so such late changes reach the
// quads.
void FieldGumo2P::DrawLandedPieces(bool mesh) {
  orderCount_ = 0;
  // Columns 0 and columns_ - 1 are skipped as walls. Going left to right matters: a left link
  // copies the right edge that the previous column has already settled.
  for (int c = 1; c <= columns_ - 2; ++c) {
    for (const ::Gumo::Obj::GumoObjBase* piece : field_->GetDrawList(c)) {
      if (piece == nullptr || piece->GetKind() == Field::kWall || !piece->IsVisible()) continue;
      PieceDrawRecord* rec = RecordOf(*piece);
      if (rec == nullptr) continue;
      BuildConnected(*piece, c, mesh, rec);
      if (orderCount_ < kRecordCount) order_[orderCount_++] = rec;
    }
  }
  if (orderCount_ == 0) return;
  gumo::Graphic* g = gumo::GetGraphic();
  g->ClearStateResetFlag();
  g->SetTextureMode(1);
  g->BeginQuads();
  for (int i = orderCount_ - 1; i >= 0; --i) {
    const PieceDrawRecord& r = *order_[i];
    g->SetAlpha(r.alpha);
    g->SetColor(r.flash, r.flash, r.flash);
    const int quads = mesh ? 3 : 1;
    // The mesh is three quads sharing edges: points 0-3, 2-5 and 4-7. The plain form sends points
    // 0-3 once.
    for (int q = 0; q < quads; ++q) {
      for (int k = 0; k < 4; ++k) {
        const PieceDrawRecord::Point& p = r.p[q * 2 + k];
        g->QuadTexCoord(p.u, p.v);
        g->QuadVertex(p.x, p.y, 0);
      }
    }
  }
  g->EndQuads();
  g->SetTextureMode(0);
  g->SetAlpha(1);
  g->SetColor(1, 1, 1);
}

// Places the piece's own corners first, then closes the seams to linked neighbours below, right
// and left, in that order. It reads and writes neighbouring records, so its result depends on what
// has been built before.
void FieldGumo2P::BuildConnected(const ::Gumo::Obj::GumoObjBase& piece, int c, bool mesh, PieceDrawRecord* rec) {
  const int base = piece.GetSpriteCell();
  float uOffset = 0;
  bool joins = false;
  bool heightCheck = true;
  if (piece.IsConnectable()) {
    // The base cell decides how a piece joins. The middle range joins even with an animated skin
    // and skips the height check; the ranges on either side join only while connections_ is set.
    if (base < Skin::kCellBigGarbage) {
      uOffset = uOffsetColour_;
      joins = connections_ != 0;
    } else if (base < Skin::kCellHardGarbage) {
      uOffset = uOffsetHard_;
      joins = true;
      heightCheck = false;
    } else {
      joins = connections_ != 0;
    }
  }
  // In cells, the height difference at which a sideways link breaks.
  const float tolerance = mesh ? 1.5f : 1.0f;
  const float offsetX = panel_->GetHorizontalShift() + RowOffset(piece.GetRow());
  const float offsetY = field_->GetColumnOffset(c);
  // Mesh form: grid position unless the piece is on the move; quad form: always where it shows.
  const bool display = !mesh || piece.IsFalling();
  const Geometry g = PieceGeometry(piece, display);
  const auto neighbour = [&](int column) -> const ::Gumo::Obj::GumoObjBase* {
    const Field::Cell* cell = field_->GetCell(column, piece.GetRow());
    return cell != nullptr ? cell->piece : nullptr;
  };
  uint8_t bits = 0;
  if (joins) {
    bits = piece.GetLinks();
    if (heightCheck) {
      for (int side = 0; side < 2; ++side) {
        const uint8_t bit = side == 0 ? ::Gumo::Obj::kLinkRight : ::Gumo::Obj::kLinkLeft;
        const ::Gumo::Obj::GumoObjBase* n = neighbour(side == 0 ? c + 1 : c - 1);
        if ((bits & bit) == 0 || n == nullptr) continue;
        const Geometry ng = PieceGeometry(*n, display);
        const float d = (ng.p.y + field_->GetColumnOffset(side == 0 ? c + 1 : c - 1)) - (g.p.y + offsetY);
        // The limits are not symmetric: in quad form a neighbour exactly 1 cell lower loses the
        // link, one exactly 1 cell higher keeps it.
        if (d < -tolerance || d >= tolerance) bits = static_cast<uint8_t>(bits & ~bit);
      }
    }
  }
  const int cellIndex = base + bits;
  // Link bits select the joined picture by offset from the base cell; an index past the main cells
  // falls back to the unjoined picture.
  const SkinCellRect& r = cells_[cellIndex < Skin::kMainCellCount ? cellIndex : base];
  const float left = (g.p.x + offsetX - g.a.x) * cellW_;
  // Renderer y points up, so rows go negative: position 2 at cell height 57, with no offsets, puts
  // the top at -114 and the bottom at -171.
  const float top = -((g.p.y + offsetY - g.a.y) * cellH_);
  const float bottom = top - g.s.y * cellH_;
  const float width = g.s.x * cellW_;
  rec->alpha = 0;
  // Pieces the rules marked (the groups the falling pair would pop where it lands) pulse brighter.
  rec->flash = piece.IsMarked() ? flashLevel_ : 0.0f;
  const float u0 = r.u + uOffset;
  if (mesh) {
    // Even points are the top edge and odd ones the bottom, a third of the width apart: 0, 21, 42
    // and 63 for a 63-pixel cell.
    for (int k = 0; k < 4; ++k) {
      const float x = left + static_cast<float>(k) * width / 3.0f;
      const float u = u0 + static_cast<float>(k) * r.w / 3.0f;
      rec->p[2 * k] = {x, top, u, r.v};
      rec->p[2 * k + 1] = {x, bottom, u, r.v + r.h};
    }
  } else {
    rec->p[0] = {left, top, u0, r.v};
    rec->p[1] = {left + width, top, u0 + r.w, r.v};
    rec->p[2] = {left, bottom, u0, r.v + r.h};
    rec->p[3] = {left + width, bottom, u0 + r.w, r.v + r.h};
  }
  if (!joins) return;
  PieceDrawRecord* below = nullptr;
  if ((bits & ::Gumo::Obj::kLinkDown) != 0) {
    const int i = columns_ * (piece.GetRow() + 1) + c;
    if (i >= 0 && i < kRecordCount) below = &g_records[i];
  }
  // Indices of the right and left edge points (top, bottom) in each form.
  const int rt = mesh ? 6 : 1, rb = mesh ? 7 : 3, lt = 0, lb = mesh ? 1 : 2;
  if (below != nullptr) {
    if (mesh) {
      // The bottom edge takes over the top edge of the piece below, so no gap opens when the two
      // are squashed differently.
      for (int k = 0; k < 4; ++k) {
        rec->p[2 * k + 1].x = below->p[2 * k].x;
        rec->p[2 * k + 1].y = below->p[2 * k].y;
      }
    } else if (below->p[0].x != 0.0f || below->p[1].x != 0.0f) {
      // Two zero x values are taken as a record not filled yet; copying it would drag the bottom
      // edge to the field's top left corner.
      rec->p[2].x = below->p[0].x;
      rec->p[2].y = below->p[0].y;
      rec->p[3].x = below->p[1].x;
      rec->p[3].y = below->p[1].y;
    }
  }
  if ((bits & ::Gumo::Obj::kLinkRight) != 0) {
    if (const ::Gumo::Obj::GumoObjBase* n = neighbour(c + 1)) {
      const Geometry ng = PieceGeometry(*n, display);
      // Half the gap to the neighbour: a right edge at 126 and a neighbour starting at 130 move
      // this edge by 2. Overlaps give a negative value and are left alone.
      const float g2 = ((offsetX + ng.p.x - ng.a.x) * cellW_ - rec->p[rt].x) / 2.0f;
      const float moved = g2 > 0 ? g2 : 0.0f;
      rec->p[rt].x += moved;
      rec->p[rb].x += moved;
      const float yn = (field_->GetColumnOffset(c + 1) + ng.p.y - ng.a.y) * cellH_;
      // Meeting at the mean height lets the neighbour, which copies this edge later through its
      // left link, join without a step.
      rec->p[rt].y = Mean(rec->p[rt].y, -yn);
      rec->p[rb].y = Mean(rec->p[rb].y, -(yn + ng.s.y * cellH_));
      if (mesh) {
        // The inner points next to the edge take half of its movement, which spreads the bend over
        // two thirds of the piece.
        rec->p[4].x += moved / 2;
        rec->p[5].x += moved / 2;
        rec->p[4].y = Mean(rec->p[4].y, rec->p[6].y);
        rec->p[5].y = Mean(rec->p[5].y, rec->p[7].y);
        if (below != nullptr) {
          // The piece below shares this corner, so its top points have to follow or the seam just
          // closed would open again.
          below->p[4].x = rec->p[5].x;
          below->p[4].y = rec->p[5].y;
          below->p[6].x = rec->p[7].x;
          below->p[6].y = rec->p[7].y;
        }
      } else if (below != nullptr) {
        below->p[1].x = rec->p[3].x;
        below->p[1].y = rec->p[3].y;
      }
    }
  }
  if ((bits & ::Gumo::Obj::kLinkLeft) != 0 && c > 1) {
    const int i = columns_ * piece.GetRow() + c - 1;
    const PieceDrawRecord* left = i >= 0 && i < kRecordCount ? &g_records[i] : nullptr;
    if (left != nullptr && neighbour(c - 1) != nullptr) {
      const int nrt = mesh ? 6 : 1, nrb = mesh ? 7 : 3;
      if (mesh) {
        // The differences must be taken before the edge points are overwritten, since the inner
        // points move by half of them.
        const float dx0 = left->p[nrt].x - rec->p[0].x, dx1 = left->p[nrb].x - rec->p[1].x;
        rec->p[0].x = left->p[nrt].x;
        rec->p[0].y = left->p[nrt].y;
        rec->p[1].x = left->p[nrb].x;
        rec->p[1].y = left->p[nrb].y;
        rec->p[2].x += dx0 / 2;
        rec->p[3].x += dx1 / 2;
        rec->p[2].y = Mean(rec->p[2].y, rec->p[0].y);
        rec->p[3].y = Mean(rec->p[3].y, rec->p[1].y);
        if (below != nullptr) {
          below->p[0].x = rec->p[1].x;
          below->p[0].y = rec->p[1].y;
          below->p[2].x = rec->p[3].x;
          below->p[2].y = rec->p[3].y;
        }
      } else {
        rec->p[lt].y = left->p[nrt].y;
        rec->p[lb].y = left->p[nrb].y;
        // In quad form the left edge may only move outwards; a left neighbour that reaches further
        // right simply overlaps.
        if (left->p[nrt].x < rec->p[lt].x) rec->p[lt].x = left->p[nrt].x;
        if (left->p[nrb].x < rec->p[lb].x) rec->p[lb].x = left->p[nrb].x;
      }
    }
  }
}

void FieldGumo2P::DrawLandingGuide(const ::Gumo::Obj::GumoObjBase& piece) {
  const float row = piece.GetLandingGuide();
  // A negative row means the piece has no guide.
  if (row < 0.0f) return;
  const u32* options = GetGameSaveOptions();
  if (!((options != nullptr && (*options & kOptionLandingGuide) != 0) || GetTutorial() != nullptr)) return;
  const int cell = GetGumoGuideCellIndex(static_cast<int>(piece.GetKind()));
  // Position 0 corresponds to field row 3, so a guide at 9 reads the offset of row 12. Column 1 is
  // the first inside the wall and starts at x 0.
  const float x = cellW_ * (static_cast<float>(piece.GetColumn() - 1) + RowOffset(static_cast<int>(row + 3.0f)) +
                            panel_->GetHorizontalShift());
  DrawSkinCellAt(cells_[cell], x, cellH_ * row, 0, cellW_, cellH_, false);
}

void FieldGumo2P::DrawFallingGroup() {
  Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Operate::GumoOperateBase* op = player != nullptr ? player->GetOperate() : nullptr;
  if (op == nullptr || !op->IsActive()) return;
  // Guides come before the pieces themselves and are drawn in both forms of the group below.
  for (int i = 0; i < op->GetPieceCount(); ++i) {
    if (const ::Gumo::Obj::PairObj* p = op->GetPiece(i)) DrawLandingGuide(*p);
  }
  const float shift = panel_->GetHorizontalShift();
  if (player->GetRuleBlock().Has(kRuleSeparatePair)) {
    DrawPairPieces(op, cells_, 0, cellW_, cellH_, 1, 1, false, shift);
    return;
  }
  const Vec2 p = op->GetDrawPosition();
  // At -3 or higher up the group lies wholly above row 0, and the row index used next would not be
  // a valid one.
  if (p.y + 3.0f <= 0.0f) return;
  const float x = cellW_ * (p.x + shift + RowOffset(static_cast<int>(p.y + 3.0f)));
  DrawPieceGroup(cells_, &op->GetPairRecord(), x, cellH_ * p.y, 0, cellW_, cellH_, 1, 1, op->GetAngle(),
                 op->GetRotation(), panel_->GetCellSizeMode() == 2 ? 1 : 0, kBodyAndFace);
}

void FieldGumo2P::DrawTopMarks() {
  // The rules engine's fields show death marks (none of them runs a countdown).
  const float x0 = cellW_ * (RowOffset(3) + panel_->GetHorizontalShift());
  const MarkStep& step = kMarkTable[markStep_];
  const SkinCellRect* marks = panel_->GetMarkCells();
  if (marks == nullptr) return;
  for (int c = 1; c <= columns_ - 2; ++c) {
    // The marks sit at y 0, which is why x0 uses the offset of row 3.
    if (!field_->IsDeathColumn(c)) continue;
    DrawSkinCellAt(marks[step.row], x0 + cellW_ * static_cast<float>(c - 1), 0, 0, cellW_, cellH_, step.mirrored);
  }
}

void FieldGumo2P::DrawFloatingPieces() {
  // Leaving early avoids pushing a matrix and opening an empty triangle list. The caller has
  // already made sure that field_ is not null.
  if (field_->GetBlowList().empty()) return;
  if (!panel_->BeginFieldDraw({panel_->GetCellSizeMode() == 2 ? 0.0f : 1.0f, 0})) return;
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  gumo::GraphicBegin(2);
  for (const ::Gumo::Obj::GumoObjBase* piece : field_->GetBlowList()) {
    if (piece != nullptr) panel_->DrawObjectCell(*piece);
  }
  gumo::GraphicEnd();
  gumo::GraphicPopMatrix(1);
  // Puts full alpha back for whatever is drawn next.
  gumo::GraphicAlpha8(255);
}

void FieldGumo2P::DrawFallingShadow() {
  Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Operate::GumoOperateBase* op = player != nullptr ? player->GetOperate() : nullptr;
  // The shadow goes through DrawPairPieces whether or not the rule separates the pair, unlike the
  // group itself.
  if (op != nullptr && op->IsActive()) DrawPairPieces(op, cells_, 0, cellW_, cellH_, 1, 1, true, panel_->GetHorizontalShift());
}

}  // namespace Gumo::P2P
