/*
 * Draws single, linked and grouped pieces as textured quads cut from the current skin's cell
 * tables. SetFieldSkin fills the one shared skin record that the cell tables, animation frame and
 * face positions depend on, so it has to run before drawing. DrawPieceGroup picks a layout from a
 * shape's count, variant and colours, while DrawPairPieces works from a live operate object; both
 * reach the screen through DrawSkinCell. Positions count y downwards until the vertex is emitted,
 * and angles are 16-bit with 0x4000 as a quarter turn.
 */
#include "src/game/view/piece_draw.h"

#include <cstring>

#include "src/game/main/base.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/rules/player/shape_layout.h"
#include "src/game/skin/gumo_skin.h"
#include "src/graphic/graphic_funcs.h"
#include "src/platform/common/math.h"

namespace Gumo::P2P {
namespace {

// Id and face table belong together and change together in SetFieldSkin. Until its first call the
// id is 0 and every face shift is 0.
struct SkinChoice {
  int id = 0;
  int8_t faces[Skin::kSkinParamBytes] = {};
} g_skin;


struct Corner {
  float x, y, u, v;
};

// The four corners of a cell quad (order: top-left, top-right, bottom-left, bottom-right).
void BuildQuad(const SkinCellRect& r, float x, float y, float pivotX, float pivotY, float width, float height,
               float scaleX, float scaleY, float uShift, Corner out[4]) {
  // The pivot arrives unscaled and has to grow with the quad, or a scaled cell would drift off its
  // point: width 64, pivot 32 and scale 2 give a quad from x - 64 to x + 64.
  if (!(gumo::FloatNearlyEqual(scaleX, 1.0f) && gumo::FloatNearlyEqual(scaleY, 1.0f))) {
    pivotX *= scaleX;
    pivotY *= scaleY;
  }
  const float x0 = x - pivotX, y0 = y - pivotY;
  const float x1 = x0 + width * scaleX, y1 = y0 + height * scaleY;
  // Animation moves only u, so frames lie side by side in the texture: frame 2 with a step of 72
  // reads 144 further along.
  const float uL = r.u + uShift, uR = uL + r.w, vT = r.v, vB = r.v + r.h;
  out[0] = {x0, y0, uL, vT};
  out[1] = {x1, y0, uR, vT};
  out[2] = {x0, y1, uL, vB};
  out[3] = {x1, y1, uR, vB};
}

// Turns the opposite way from Turn: a quarter turn takes (1, 0) to (0, -1) here and to (0, 1)
// there. DrawBody therefore passes a negated angle, so that bodies follow offsets made with Turn.
void Rotate(Corner c[4], float x, float y, float cosA, float sinA) {
  for (int i = 0; i < 4; ++i) {
    const float dx = c[i].x - x, dy = c[i].y - y;
    c[i].x = x + dx * cosA + dy * sinA;
    c[i].y = y - dx * sinA + dy * cosA;
  }
}

// Needs BuildQuad's corner order, where 0-1-2 and 1-2-3 are the two halves of the quad.
void EmitStrip(const Corner c[4], float z) {
  gumo::GraphicBegin(0);
  for (int i = 0; i < 4; ++i) {
    gumo::GraphicTexCoord(c[i].u, c[i].v);
    gumo::GraphicVertex(c[i].x, -c[i].y, z);
  }
  gumo::GraphicEnd();
}

// (a, b) turned by t: (a cos t - b sin t, a sin t + b cos t).
Vec2 Turn(Vec2 p, uint16_t t) {
  const float c = FxCosIdx(t), s = FxSinIdx(t);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

// Kinds outside 1 to 5 fall back to the first colour, which keeps the face table index in range.
int ColourIndex(uint32_t kind) { return kind >= 1 && kind <= 5 ? static_cast<int>(kind) - 1 : 0; }

// Entries of 8 signed bytes are ordered by size, face group (0 pair, 1 triple, 2 bar) and colour.
// small 1, group 2, kind 5 gives (3 + 2) * 5 + 4 = 29, bytes 232 to 239, so the table needs at
// least 240 bytes.
const int8_t* FaceEntry(int small, int group, uint32_t kind) {
  const int e = ((small != 0 ? 1 : 0) * 3 + group) * 5 + ColourIndex(kind);
  return &g_skin.faces[e * 8];
}

uint16_t BaseCell(uint32_t kind) { return Obj::GetGumoCellIndex(kind); }

void DrawSingle(const SkinCellRect* cells, uint32_t kind, Vec2 centre, float z, float cellW, float cellH, float sx,
                float sy, float animStep) {
  DrawSkinCell(cells[BaseCell(kind)], centre.x, centre.y, z, 0.5f * cellW, 0.5f * cellH, cellW, cellH, sx, sy, 0,
               animStep);
}

// A linked body and its face (see DrawLinkedPair and the others).
void DrawBody(const SkinCellRect* cells, uint32_t kind, int bodyOffset, float pivotFx, float pivotFy, int faceGroup,
              float bodyStep, float x, float y, float z, float cellW, float cellH, float sx, float sy, uint16_t angle,
              uint16_t bodyAngle, uint16_t turnAngle, int small, int layers) {
  const uint16_t base = BaseCell(kind);
  if (layers == kBodyAndFace || layers == kBodyOnly) {
    const SkinCellRect& body = cells[base + bodyOffset];
    // Rect sizes are measured against a 64 x 60 cell: a 64 x 120 body with 32 x 30 cells comes out
    // 32 x 60.
    const float w = cellW * body.w / 64.0f, h = cellH * body.h / 60.0f;
    DrawSkinCell(body, x, y, z, pivotFx * w, pivotFy * h, w, h, sx, sy, static_cast<uint16_t>(-bodyAngle), bodyStep);
  }
  if (layers == kBodyAndFace || layers == kFaceOnly) {
    const SkinCellRect& face = cells[base + Skin::kCellFace];
    const float fw = cellW * face.w / 64.0f, fh = cellH * face.h / 60.0f;
    const int8_t* entry = FaceEntry(small, faceGroup, kind);
    const Vec2 o0 = GetSkinFaceOffset(entry, angle >> 14, 0.5f * fw, 0.5f * fh, fw / 64.0f, fh / 60.0f);
    const Vec2 o1 = GetSkinFaceOffset(entry, turnAngle >> 14, 0.5f * fw, 0.5f * fh, fw / 64.0f, fh / 60.0f);
    // The mask keeps f within 0 to 255. When angle equals turnAngle it is 0, so a resting piece
    // uses its own quarter's offset unchanged.
    const int f = (((turnAngle - angle) & 0x3FFF) * 256) >> 14;
    const Vec2 o{(o0.x + (o1.x - o0.x) * static_cast<float>(f) / 256.0f) * sx,
                 (o0.y + (o1.y - o0.y) * static_cast<float>(f) / 256.0f) * sy};
    // The face's position turns with the body, but its cell is drawn at angle 0 and so stays
    // upright.
    const Vec2 at = Add({x, y}, Turn(o, angle));
    DrawSkinCell(face, at.x, at.y, z, 0.5f * fw, 0.5f * fh, fw, fh, sx, sy, 0, 72);
  }
}

// These skins build bar halves from the pair body, which also selects the pair's face group and a
// different distance from the block's middle in DrawPieceGroup.
bool BarIsPair(int skin) { return skin == 4 || skin == 10 || skin == 13; }

}  // namespace

float FxSinIdx(uint32_t angle) { return Field::TableSin(angle & 0xFFFFu); }
// Cosine is the sine a quarter turn ahead; the mask wraps angles past a full turn of 0x10000.
float FxCosIdx(uint32_t angle) { return Field::TableSin((angle + 0x4000u) & 0xFFFFu); }

void SetFieldSkin(int skinId) {
  g_skin.id = skinId;
  Skin::GetGumoSkinParams(g_skin.faces);
}

int GetFieldSkinId() { return g_skin.id; }

// A skin that is not animated stays on frame 0, which cancels any step. Otherwise the frame
// advances every 8 units of scaled match time and repeats after 32: time 20.7 is cut to 20, gives
// 2.5 and so frame 2. Without a match the time counts as 0.
uint8_t GetSkinAnimFrame() {
  if (!Skin::IsAnimatedSkin(g_skin.id)) return 0;
  const Main::Base* match = Main::GetMatchTask();
  const float f = match != nullptr ? match->GetScaledTime() : 0.0f;
  return static_cast<uint8_t>(static_cast<int>(static_cast<float>(static_cast<int>(f)) * 0.125f) & 3);
}

const SkinCellRect* GetSkinCellTable() { return Skin::MainCells(g_skin.id); }
const SkinCellRect* GetLargeSkinCellTable() { return Skin::MainCells(g_skin.id); }
const SkinCellRect* GetSkinMarkCells() { return Skin::MarkCells(g_skin.id); }
const SkinCellRect* GetLargeSkinMarkCells() { return Skin::MarkCells(g_skin.id); }
const SkinCellRect* GetSkinEffectCells() { return Skin::EffectCells(g_skin.id); }

// (x, y) is both where the pivot lands and the point the quad turns about, so turning leaves the
// pivot in place. An animStep of 0 keeps the cell still.
void DrawSkinCell(const SkinCellRect& rect, float x, float y, float z, float pivotX, float pivotY, float width,
                  float height, float scaleX, float scaleY, uint16_t angle, float animStep) {
  Corner c[4];
  BuildQuad(rect, x, y, pivotX, pivotY, width, height, scaleX, scaleY,
            static_cast<float>(GetSkinAnimFrame()) * animStep, c);
  if (angle != 0) Rotate(c, x, y, FxCosIdx(angle), FxSinIdx(angle));
  EmitStrip(c, z);
}

// Emits six loose vertices without a begin or end, so the caller must already have a triangle
// batch open. No animation shift is applied.
void EmitSkinCellTriangles(const SkinCellRect& rect, float x, float y, float z, float pivotX, float pivotY,
                           float width, float height, float scaleX, float scaleY, uint16_t angle) {
  Corner c[4];
  BuildQuad(rect, x, y, pivotX, pivotY, width, height, scaleX, scaleY, 0.0f, c);
  if (angle != 0) Rotate(c, x, y, gumo::CosU16(angle), gumo::SinU16(angle));
  static const int kOrder[6] = {0, 1, 2, 1, 2, 3};
  for (int i : kOrder) {
    gumo::GraphicTexCoord(c[i].u, c[i].v);
    gumo::GraphicVertex(c[i].x, -c[i].y, z);
  }
}

void DrawSkinCellRect(const SkinCellRect& rect, float x, float y, float z, float width, float height) {
  const Corner c[4] = {{x, y, rect.u, rect.v},
                       {x + width, y, rect.u + rect.w, rect.v},
                       {x, y + height, rect.u, rect.v + rect.h},
                       {x + width, y + height, rect.u + rect.w, rect.v + rect.h}};
  EmitStrip(c, z);
}

void DrawSkinCellAt(const SkinCellRect& rect, float x, float y, float z, float width, float height, bool mirror) {
  if (!mirror) {
    DrawSkinCell(rect, x, y, z, 0, 0, width, height, 1, 1, 0, 0);
    return;
  }
  // Mirrors by exchanging the x of the left and right corners while u keeps its order, so the cell
  // still fills x to x + width.
  const Corner c[4] = {{x + width, y, rect.u, rect.v},
                       {x, y, rect.u + rect.w, rect.v},
                       {x + width, y + height, rect.u, rect.v + rect.h},
                       {x, y + height, rect.u + rect.w, rect.v + rect.h}};
  EmitStrip(c, z);
}

// The result is in cells, and callers multiply it by the cell size. Exact quarters use the table's
// whole offsets, so sine rounding cannot shift a resting piece; between quarters the offset of
// quarter 0 is turned by the full angle. A piece outside 0 to 3 gets no offset.
Vec2 GetPieceOffsetAtAngle(const GumoGroupShape&, uint16_t angle, int piece) {
  if (piece < 0 || piece > 3) return {};
  if ((angle & 0x3FFF) == 0) {
    const Operate::CellOffset o = Operate::kShapeOffsets[angle >> 14][piece];
    return {static_cast<float>(o.dx), static_cast<float>(o.dy)};
  }
  const Operate::CellOffset o = Operate::kShapeOffsets[0][piece];
  return Turn({static_cast<float>(o.dx), static_cast<float>(o.dy)}, angle);
}

// Each quarter's offset is turned back in advance to undo DrawBody's Turn. For q 1, a quarter turn
// maps (a, b) to (-b, a), so the result lands at (hx + 4 * sy * e[2], hy + 4 * sx * e[3]). hx and
// hy then cancel the face's centre pivot, which makes the table entry a shift of its top-left
// corner from the body's pivot.
Vec2 GetSkinFaceOffset(const int8_t* e, int q, float hx, float hy, float sx, float sy) {
  switch (q) {
    case 0: return {hx + 4 * sx * e[0], hy + 4 * sy * e[1]};
    case 1: return {hy + 4 * sx * e[3], -hx - 4 * sy * e[2]};
    case 2: return {-hx - 4 * sx * e[4], -hy - 4 * sy * e[5]};
    case 3: return {-hy - 4 * sx * e[7], hx + 4 * sy * e[6]};
    default: return {0, 0};
  }
}

void DrawLinkedPair(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                    float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int layers) {
  // For a body one cell wide and two high, pivot (0.5, 0.75) is the centre of the lower cell,
  // which the body turns about.
  DrawBody(cells, kind, Skin::kCellPairBody, 0.5f, 0.75f, 0, 72, x, y, z, cellW, cellH, scaleX, scaleY, angle, angle,
           turnAngle, small, layers);
}

void DrawLinkedTriple(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                      float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int layers) {
  // For a two by two body, pivot (0.25, 0.75) is the centre of the lower-left cell.
  DrawBody(cells, kind, Skin::kCellTripleBody, 0.25f, 0.75f, 1, 144, x, y, z, cellW, cellH, scaleX, scaleY, angle,
           angle, turnAngle, small, layers);
}

void DrawLinkedBar(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                   float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int half, int layers) {
  const int skin = GetFieldSkinId();
  const bool asPair = BarIsPair(skin);
  // On skin 10 the second half gets another half turn, and its pivot moves to 0.25 of the height
  // so it still covers the same area. DrawPieceGroup passes that half at angle + 0x8000, so its
  // picture ends up facing the same way as the first.
  const bool flipped = half == 1 && skin == 10;
  DrawBody(cells, kind, asPair ? Skin::kCellPairBody : Skin::kCellBarBody, 0.5f, flipped ? 0.25f : 0.75f,
           asPair ? 0 : 2, 144, x, y, z, cellW, cellH, scaleX, scaleY, angle,
           flipped ? static_cast<uint16_t>(angle + 0x8000) : angle, turnAngle, small, layers);
}

// (x, y) is the top-left corner of the group's first cell. angle is the present rotation and turn
// the target quarter, which wraps, so 5 acts as 1. layers reaches only the linked bodies; single
// cells and the big block are drawn whatever its value.
void DrawPieceGroup(const SkinCellRect* cells, const GumoGroupShape* shape, float x, float y, float z, float cellW,
                    float cellH, float sx, float sy, uint16_t angle, uint32_t turn, int small, int layers) {
  if (cells == nullptr || shape == nullptr) return;
  // The count sits above the low byte and the variant in the low four bits: 0x0302 is three
  // pieces, variant 2.
  const int count = static_cast<int>(static_cast<int32_t>(shape->kind) >> 8);
  const uint32_t variant = shape->kind & 0xF;
  const uint32_t* k = shape->colour;
  const uint16_t turnAngle = static_cast<uint16_t>(turn * 0x4000);
  const Vec2 c{x + 0.5f * cellW * sx, y + 0.5f * cellH * sy};
  const auto offset = [&](uint16_t a) {
    const Vec2 o = GetPieceOffsetAtAngle(*shape, a, 1);
    return Vec2{o.x * cellW * sx, o.y * cellH * sy};
  };
  if (count == 2) {
    if (variant == 0 && k[0] == k[1]) {
      DrawLinkedPair(cells, k[0], c.x, c.y, z, cellW, cellH, sx, sy, angle, turnAngle, small, layers);
    } else {
      DrawSingle(cells, k[0], c, z, cellW, cellH, sx, sy, 72);
      DrawSingle(cells, k[1], Add(c, offset(angle)), z, cellW, cellH, sx, sy, 72);
    }
    return;
  }
  if (count == 3) {
    if (k[0] == k[1] && k[1] == k[2]) {
      DrawLinkedTriple(cells, k[0], x + 0.5f * cellW, y + 0.5f * cellH, z, cellW, cellH, sx, sy, angle, turnAngle,
                       small, layers);
    } else if (variant == 0) {
      // The pair takes k[0] for both cells without looking at k[1], so the shape has to hold equal
      // colours there.
      DrawLinkedPair(cells, k[0], c.x, c.y, z, cellW, cellH, sx, sy, angle, turnAngle, small, layers);
      DrawSingle(cells, k[2], Add(c, offset(static_cast<uint16_t>(angle + 0x4000))), z, cellW, cellH, sx, sy, 72);
    } else {
      // Here k[0] links with k[2], so the body lies a quarter turn further round and k[1] takes
      // the cell along angle.
      DrawLinkedPair(cells, k[0], c.x, c.y, z, cellW, cellH, sx, sy, static_cast<uint16_t>(angle + 0x4000),
                     static_cast<uint16_t>(turnAngle + 0x4000), small, layers);
      DrawSingle(cells, k[1], Add(c, offset(angle)), z, cellW, cellH, sx, sy, 72);
    }
    return;
  }
  if (count != 4) return;
  if (variant == 0) {
    const SkinCellRect& big = cells[BaseCell(k[0]) + Skin::kCellBigBlock];
    const float step = (small != 0 && !Skin::IsAnimatedSkin(GetFieldSkinId())) ? 96.0f : 136.0f;
    // One unrotated picture in colour k[0]. At scale 1 its top-left corner falls at (x, y - 1.25 *
    // cellH).
    DrawSkinCell(big, x + cellW * sx, y - 0.25f * cellH * sy, z, cellW, cellH, cellW * big.w / 64.0f,
                 cellH * big.h / 60.0f, sx, sy, 0, step);
    return;
  }
  const auto q = [&](uint16_t a) { return Turn({0.5f * cellW, -0.5f * cellH}, a); };
  // The middle of the two by two block comes from the target quarter, not the moving angle, so it
  // holds still while the cells sweep round it. With 32 x 30 cells and turn 0 it is c + (16, -15).
  const Vec2 m = Add(c, q(turnAngle));
  switch (variant) {
    case 1: {
      // Sideways distance of each half from the middle: with 48-wide cells, 24 for the pair body
      // and 16 for the bar body.
      const float ox = BarIsPair(GetFieldSkinId()) ? -0.5f * cellW : -cellW / 3.0f;
      const Vec2 o{ox * sx, 0.5f * cellH * sy};
      const Vec2 a = Add(m, Turn(o, angle));
      DrawLinkedBar(cells, k[0], a.x, a.y, z, cellW, cellH, sx, sy, angle, turnAngle, small, 0, layers);
      // A zero k[2] leaves the second half out; otherwise it mirrors the first through the middle
      // by a half turn.
      if (k[2] != 0) {
        const uint16_t back = static_cast<uint16_t>(angle + 0x8000);
        const Vec2 b = Add(m, Turn(o, back));
        DrawLinkedBar(cells, k[2], b.x, b.y, z, cellW, cellH, sx, sy, back, static_cast<uint16_t>(turnAngle + 0x8000),
                      small, 1, layers);
      }
      break;
    }
    case 2: {
      const Vec2 p = Add(m, q(static_cast<uint16_t>(angle + 0x8000)));
      DrawLinkedPair(cells, k[0], p.x, p.y, z, cellW, cellH, sx, sy, angle, turnAngle, small, layers);
      // At angle 0 the pair fills the left column, k[3] the upper right and k[2] the lower right.
      DrawSingle(cells, k[3], Add(m, q(angle)), z, cellW, cellH, sx, sy, 72);
      DrawSingle(cells, k[2], Add(m, q(static_cast<uint16_t>(angle + 0x4000))), z, cellW, cellH, sx, sy, 72);
      break;
    }
    case 3: {
      const Vec2 p = Add(m, q(static_cast<uint16_t>(angle + 0x8000)));
      DrawLinkedTriple(cells, k[0], p.x, p.y, z, cellW, cellH, sx, sy, angle, turnAngle, small, layers);
      DrawSingle(cells, k[3], Add(m, q(angle)), z, cellW, cellH, sx, sy, 72);
      break;
    }
    case 4: {
      // The loop walks round the block from the lower left (at angle 0), so k[3] at the upper
      // right comes before k[2] at the lower right.
      const uint32_t order[4] = {k[0], k[1], k[3], k[2]};
      for (int i = 0; i < 4; ++i) {
        const uint16_t a = static_cast<uint16_t>(angle + 0x8000 + i * 0x4000);
        DrawSingle(cells, order[i], Add(m, q(a)), z, cellW, cellH, sx, sy, 72);
      }
      break;
    }
    default:
      break;
  }
}

void DrawPairPieces(const Operate::GumoOperateBase* op, const SkinCellRect* cells, float z, float cellW, float cellH,
                    float sx, float sy, bool shadow, float shift) {
  if (op == nullptr || cells == nullptr) return;
  if (shadow) gumo::GraphicAlpha5(15);
  const GumoGroupShape& shape = op->GetPairRecord();
  const Vec2 p = op->GetDrawPosition();
  const uint16_t angle = op->GetAngle();
  // shift is in cells: position 2, shift 0.5 and 32-wide cells put the centre at 96.
  Vec2 centre{(p.x + shift) * cellW + 0.5f * cellW, p.y * cellH + 0.5f * cellH};
  if (shadow) centre = Add(centre, {0.5f * cellW, 0.5f * cellH});
  for (int i = 0; i < 2; ++i) {
    const Obj::PairObj* piece = op->GetPiece(i);
    if (piece == nullptr) continue;
    uint16_t cell = piece->GetSpriteCell();
    // Only a piece showing its colour's plain cell is animated; a u shift would move other cells
    // off their own rect.
    float step = cell == BaseCell(shape.colour[i]) ? 72.0f : 0.0f;
    if (shadow) {
      cell = GetGumoAltCellIndex(static_cast<int>(piece->GetKind()));
      step = 0;
    }
    Vec2 at = centre;
    if (i == 1) {
      const Vec2 o = GetPieceOffsetAtAngle(shape, angle, 1);
      at = Add(centre, {o.x * cellW * sx, o.y * cellH * sy});
    }
    // Tested after the shadow's replacement, so either choice of cell is bounded before it indexes
    // the table.
    if (cell >= Skin::kMainCellCount) continue;
    DrawSkinCell(cells[cell], at.x, at.y, z, 0.5f * cellW, 0.5f * cellH, cellW, cellH, sx, sy, 0, step);
  }
  // Restores 31 so the shadow's 15 does not carry over to later drawing.
  gumo::GraphicAlpha5(31);
}

}  // namespace Gumo::P2P
