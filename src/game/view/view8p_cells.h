// Layouts of the textures of the four-column view (three and four players): the view archive
// "gumo/gumo8P/gumo8P.narc" (member 0 the chain-hint badges, member 2 the frame texture of the
// column frames, next-piece windows, name strips, win counters, boost icons and fever gauges),
// and the cells this view reads from textures of the scene archive (the small score digits of
// the number texture, the team badges of the stage texture).
//
// The drawing code reads these tables and the asset generator paints the textures from them.
// Cells are {u, v, w, h} in texels. Column k is display slot k (0-3).
#pragma once
#include "src/game/rules/field/events.h"
#include "src/game/view/scene_cells.h"

namespace Gumo::P8P {

using P2P::SkinCellRect;

inline constexpr const char* kViewArchive = "gumo/gumo8P/gumo8P.narc";
namespace ViewMember {
inline constexpr int kChainHintBadge = 0;
inline constexpr int kFrame = 2;
inline constexpr int kCount = 3;
}  // namespace ViewMember
inline constexpr int kFrameTextureW = 2048, kFrameTextureH = 1024;
inline constexpr int kChainHintBadgeTextureW = 512, kChainHintBadgeTextureH = 512;

// ---- Column frames: three pieces a column, drawn relative to the column's panel position.
struct FramePiece {
  SkinCellRect cell;
  float x, y, w, h;  // where, relative to the panel position, and at what size
};
inline constexpr int kFramePieces = 3;  // top, middle (stretched), bottom
FramePiece ColumnFramePiece(int column, int piece);

// ---- Next-piece window: the colour plate of a column and the frame over it (124 x 156).
SkinCellRect NextWindowPlate(int column);
SkinCellRect NextWindowFrame();

// ---- Name strip of a column (412 x 44, drawn at its own size) and its place relative to the
// column's panel position; the name stands centred on it, 2 below its top.
SkinCellRect NameStrip(int column);
inline constexpr Vec2 kNameStripOffset = {-14, 722};

// ---- Win counter: 0 plate, 1 won mark, 2 open mark; digits 0-9.
SkinCellRect WinCounterCell(int index);
SkinCellRect WinCounterDigit(int digit);

// ---- Set counter plate of a column in a set match (the wide layout of set_counter.h), under its
// count.
SkinCellRect SetCounterPlate();

// ---- Boost icons 0 and 1, and their centres relative to the win counter plate's centre.
SkinCellRect BoostIconCell(int icon);
Vec2 BoostIconCentre(int icon);

// ---- Fever gauge cells 0-6: their position on column 0 (a column k adds 417 k across) and
// their layout row {u, v, w, h, centre x, centre y}; a lit cell lies 144 texels to the right.
inline constexpr int kFeverGaugeCells = 7;
inline constexpr float kFeverLitOffset = 144;
inline constexpr float kFeverEffectScale = 0.35f;
inline constexpr float kColumnPitch = 417;
Vec2 FeverGaugePosition(int cell);
const float* FeverGaugeLayout(int cell);

// ---- Small score digits of the number texture (scene member 36): 7 rows of 16, every row
// the same: glyphs 0-9 the digits (32 x 36), 10 the times sign, 11-15 repeat glyph 0.
inline constexpr int kScoreGlyphRows = 7;
const SkinCellRect* GetScoreGlyphs8P();

// ---- Chain-hint badge of level 0-6 (view member 0).
SkinCellRect ChainHintBadgeCell8P(int level);

// ---- Team badges 0-3 on the stage texture (scene member 43), drawn at 40 x 32.
SkinCellRect TeamBadgeCell(int badge);
inline constexpr int kStageTextureW = 256, kStageTextureH = 256;

}  // namespace Gumo::P8P
