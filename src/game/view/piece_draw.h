// Piece drawing: single skin cells, whole falling groups (linked bodies with upright faces that
// follow the turn) and the two pieces of a falling pair, from the current piece skin.
//
// Rules of this file:
// - Coordinates are field pixels with y down; every vertex goes to the renderer as (x, -y, z).
//   Angles are u16 binary angles (65536 a full turn).
// - The skin choice of the match (its id, face-offset block and animation frame) is global state
//   set by SetFieldSkin; everything else is a plain function. Nothing here is a task.
// - A cell drawn with animation step S moves its u right by frame x S texels; only skin 8 has
//   frames (GetSkinAnimFrame is 0 for every other skin).
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/rules/player/color_buf.h"
#include "src/game/skin/skin_sheet.h"

namespace Gumo::Operate {
class GumoOperateBase;
}

namespace Gumo::P2P {

using Skin::SkinCellRect;
// The falling group's shape record: the packed form (bits 0-3 variant, bits 8 and up the piece
// count) and the four piece kinds.
using GumoGroupShape = Next::PairRecord;

// Skin of the match: id and its face-offset block (read from the loaded skin).
void SetFieldSkin(int skinId);
int GetFieldSkinId();
// 0-3 on skin 8 ((int)(F / 8) & 3 of the match scene's frame counter F), else 0.
uint8_t GetSkinAnimFrame();

// Cell tables of the current skin.
const SkinCellRect* GetSkinCellTable();
const SkinCellRect* GetLargeSkinCellTable();
const SkinCellRect* GetSkinMarkCells();
const SkinCellRect* GetLargeSkinMarkCells();
const SkinCellRect* GetSkinEffectCells();

// Sine and cosine of the shared 4096-step table (no interpolation).
float FxSinIdx(uint32_t angle);
float FxCosIdx(uint32_t angle);

// One cell as a four-vertex strip; (x, y) is the pivot point, the pivot is scaled unless both
// scales are 1, a non-zero angle turns the corners about (x, y).
void DrawSkinCell(const SkinCellRect& rect, float x, float y, float z, float pivotX, float pivotY, float width,
                  float height, float scaleX, float scaleY, uint16_t angle, float animStep);
// The same quad as two triangles into a triangle list the caller has begun (no animation).
void EmitSkinCellTriangles(const SkinCellRect& rect, float x, float y, float z, float pivotX, float pivotY,
                           float width, float height, float scaleX, float scaleY, uint16_t angle);
// The whole rect stretched over (x, y)-(x + width, y + height).
void DrawSkinCellRect(const SkinCellRect& rect, float x, float y, float z, float width, float height);
// As DrawSkinCellRect, mirrored left to right when asked.
void DrawSkinCellAt(const SkinCellRect& rect, float x, float y, float z, float width, float height, bool mirror);

// Offset in cells of piece `piece` of a group from its pivot piece: the quarter-turn table at
// quarter turns, the quarter-0 offset turned by the angle in between.
Vec2 GetPieceOffsetAtAngle(const GumoGroupShape& shape, uint16_t angle, int piece);

// A face offset of one quarter turn q (0-3) from its entry of eight values.
Vec2 GetSkinFaceOffset(const int8_t* entry, int q, float hx, float hy, float sx, float sy);

// What the linked bodies draw.
enum BodyLayers : int { kBodyAndFace = 0, kBodyOnly = 1, kFaceOnly = 2, kNothing = 3 };

void DrawLinkedPair(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                    float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int layers);
void DrawLinkedTriple(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                      float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int layers);
void DrawLinkedBar(const SkinCellRect* cells, uint32_t kind, float x, float y, float z, float cellW, float cellH,
                   float scaleX, float scaleY, uint16_t angle, uint16_t turnAngle, int small, int half, int layers);

// A whole group: (x, y) the top-left of its pivot cell, angle the current turn, turn the quarter
// turn it heads to.
void DrawPieceGroup(const SkinCellRect* cells, const GumoGroupShape* shape, float x, float y, float z, float cellW,
                    float cellH, float scaleX, float scaleY, uint16_t angle, uint32_t turn, int small, int layers);

// The two pieces of the falling pair one by one (shadow: the shadow cells, half transparent and
// half a cell down and right); shift is the field panel's horizontal shift in cells.
void DrawPairPieces(const Operate::GumoOperateBase* operate, const SkinCellRect* cells, float z, float cellW,
                    float cellH, float scaleX, float scaleY, bool shadow, float shift);

}  // namespace Gumo::P2P
