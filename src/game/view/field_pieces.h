// Field pieces display: everything inside one player's field — the landed pieces with their
// connections and joins, the flashing of pieces about to burst, the falling group with its
// landing guide, the death marks of the top row and the pieces that fly free of the grid.
//
// Rules of this file:
// - A work item of its field panel on draw layer 59. Positions, sizes, connection bits and
//   states of the pieces are the rules engine's; this part reads them every frame and keeps
//   nothing between frames but the death-mark animation.
// - Pieces draw with depth EQUAL at 0 inside the field background's mask (written before and
//   lifted after), so whatever stands above the field's top edge is clipped; free-flying pieces
//   draw after the mask is lifted.
// - Landed pieces are quads, or stretchable meshes of three slices when the player's rule has
//   flag 0x20000; each is built as a record (its corners in renderer coordinates) that the joins
//   of its neighbours may move, then all records draw in one batch, last built first.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/view/piece_draw.h"
#include "src/graphic/draw_list.h"

namespace Gumo::Field {
class GumoFieldBase;
}
namespace Gumo::Obj {
class GumoObjBase;
}

namespace Gumo::P2P {

class GumoField2P;

// The drawn form of one landed piece: alpha (always 0: texture mode 1 adds 1), the flash grey,
// and eight points {x, y, u, v} in renderer coordinates (y up). Mesh form: points 2k (top) and
// 2k + 1 (bottom) at 0, 1/3, 2/3 and 1 of the width; quad form: the first four points are the
// top-left, top-right, bottom-left and bottom-right corners.
struct PieceDrawRecord {
  struct Point {
    float x, y, u, v;
  };
  float alpha = 0;
  float flash = 0;
  Point p[8] = {};
};

class FieldGumo2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 59;
  static constexpr int kRecordCount = 264;

  explicit FieldGumo2P(GumoField2P* panel);

  void Draw() override;

  // The record of a cell as last built (null outside the table).
  const PieceDrawRecord* GetCellDrawRecord(int column, int row) const;
  void SetShadowVisible(bool v) { shadowVisible_ = v ? 1 : 0; }
  bool IsShadowVisible() const { return shadowVisible_ != 0; }
  uint32_t GetDrawCount() const { return drawCount_; }
  int GetMarkStep() const { return markStep_; }
  float GetFlashLevel() const { return flashLevel_; }
  // Per-frame counters: frame, connection switch, u offsets, flash level, death-mark animation.
  void UpdateFrameState();

  // The death-mark steps: mark row, frames to hold, mirrored; and the flash table.
  struct MarkStep {
    int row, frames;
    bool mirrored;
  };
  static constexpr int kMarkSteps = 13;
  static const MarkStep kMarkTable[kMarkSteps];
  static const uint8_t kFlashTable[16];

 protected:
  virtual bool BeginFieldTransform();

 private:
  struct Geometry {
    Vec2 p, a, s;  // position, anchor, size (cells)
  };
  static Geometry PieceGeometry(const ::Gumo::Obj::GumoObjBase& piece, bool display);
  PieceDrawRecord* RecordOf(const ::Gumo::Obj::GumoObjBase& piece);
  float RowOffset(int row) const;
  void DrawLandedPieces(bool mesh);
  void BuildConnected(const ::Gumo::Obj::GumoObjBase& piece, int column, bool mesh, PieceDrawRecord* rec);
  void DrawFallingGroup();
  void DrawLandingGuide(const ::Gumo::Obj::GumoObjBase& piece);
  void DrawTopMarks();
  void DrawFloatingPieces();
  void DrawFallingShadow();

  GumoField2P* panel_;
  uint8_t shadowVisible_ = 0;
  const SkinCellRect* cells_ = nullptr;
  Field::GumoFieldBase* field_ = nullptr;
  int columns_ = 0, rows_ = 0;
  uint32_t drawCount_ = 0;
  uint32_t frame_ = 0;
  float flashLevel_ = 0;
  float markTimer_ = 0;
  int markStep_ = 0;
  float cellW_ = 64, cellH_ = 60;
  float uOffsetColour_ = 0, uOffsetHard_ = 0;
  uint8_t connections_ = 1;
  PieceDrawRecord* order_[kRecordCount] = {};
  int orderCount_ = 0;
};

}  // namespace Gumo::P2P
