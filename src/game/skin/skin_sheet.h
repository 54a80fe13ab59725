// Piece-skin sheets: where every cell of a skin lies on its sheet, and what it shows.
//
// Rules of this file:
// - A skin is one texture (a sheet) cut into cells. A cell is {u, v, w, h} in texels; the cell
//   tables below are indexed by the cell indices the rules engine gives its pieces (colour
//   blocks of 32 cells at 0, 32, 64, 96 and 128, garbage and special cells from 160).
// - Two layouts exist: the still layout of every built-in skin but one, and the animated layout
//   of skin 8, whose animated cells are strips of four frames side by side (the piece drawing
//   moves u right by frame x step; steps 72 for single cells, 144 for the triple and bar bodies,
//   136 for the 2 x 2 block and the connected hard-garbage cells).
// - These tables are the only description of the sheets: the piece drawing reads them and the
//   asset generator paints the sheets from them (DescribeCell says what each cell shows).
// - The large display mode draws from the same cells, magnified: the sheets carry one
//   resolution.
#pragma once
#include <cstdint>

namespace Gumo::Skin {

struct SkinCellRect {
  float u, v, w, h;
};

inline constexpr int kMainCellCount = 203;
inline constexpr int kMarkCellCount = 11;
inline constexpr int kEffectCellCount = 7;
inline constexpr int kWarningIconKinds = 7;
inline constexpr int kAnimatedSkin = 8;
inline constexpr int kAnimationFrames = 4;

// Offsets inside a colour block.
enum BlockCell : int {
  kCellConnect0 = 0,   // +0..+15: the piece with its connection bits (1 down, 2 up, 4 right, 8 left)
  kCellErase = 16,
  kCellFace = 17,      // the face drawn over the linked bodies
  kCellPairBody = 18,  // 64 x 120
  kCellTripleBody = 19,  // 128 x 120, an L of three
  kCellBarBody = 20,   // 80 x 120
  kCellBigBlock = 21,  // 128 x 120, four of one colour
  kCellGuide = 22,
  kCellLand1 = 23,
  kCellLand2 = 24,
  kCellHighlight = 25,
  kCellShadow = 26,
  kCellPop1 = 27,
  kCellPop2 = 28,
  kCellHard = 30,      // a hard colour piece
};

// Garbage and special cells.
enum SpecialCell : int {
  kCellGarbage = 160,      // 160-162: garbage, eyes open, half shut, shut
  kCellGarbageShadow = 163,
  kCellBigGarbage = 164,   // 164-174: quarters of the 2 x 2 garbage block, by connection bits
  kCellHardGarbage = 175,
  kCellHardGarbageErase = 176,
  kCellHardGarbageCracked = 177,
  kCellHardGarbageShadow = 178,
  kCellWall = 179,
  kCellSpecial = 180,      // 180-184: the special piece and its four glints
  kCellSpecialErase = 185,
  kCellKind19 = 186,
  kCellSmallMarks = 189,   // 189-199: small 48 x 44 marks
};

// What a cell shows (for the painter).
enum class CellArt : uint8_t {
  kNone,
  kPiece,        // a colour piece; arg: connection bits
  kPieceErase,   // the piece lit before it bursts
  kFace,
  kPairBody,
  kTripleBody,
  kBarBody,
  kBigBlock,
  kGuide,        // the landing guide: an outline
  kLand,         // arg: 1 squashed, 2 stretched
  kHighlight,
  kShadow,
  kPop,          // arg: 1, 2 (bursting)
  kHardPiece,
  kGarbage,      // arg: 0 eyes open, 1 half shut, 2 shut
  kGarbageShadow,
  kBigGarbage,   // arg: connection bits
  kHardGarbage,  // arg: 0 whole, 1 lit, 2 cracked
  kHardGarbageShadow,
  kWall,
  kSpecial,      // arg: 0 the piece, 1-4 glints, 5 lit
  kMark,         // arg: mark row 0-10 (0-4: the five frames of the death mark)
  kSmallMark,    // arg: 0-10
  kWarningIcon,  // arg: icon kind 1-7
};

struct CellInfo {
  CellArt art = CellArt::kNone;
  uint8_t colour = 0;  // 1-5 for colour cells, 0 otherwise
  uint8_t arg = 0;
};

// The sheet of a skin: size in texels and whether it uses the animated layout.
struct SheetLayout {
  int width;
  int height;
  bool animated;
};
const SheetLayout& GetSheetLayout(int skinId);
bool IsAnimatedSkin(int skinId);

// Cell tables of a skin (203, 11, 7 and 7 rows).
const SkinCellRect* MainCells(int skinId);
const SkinCellRect* MarkCells(int skinId);
const SkinCellRect* EffectCells(int skinId);
// Garbage warning icons of kinds 1-7 (index kind - 1).
const SkinCellRect* WarningIconCells(int skinId);

// What a main-table cell shows; and how far right its animation frames lie (0: still).
CellInfo DescribeMainCell(int index);
float MainCellFrameStep(int skinId, int index);

}  // namespace Gumo::Skin
