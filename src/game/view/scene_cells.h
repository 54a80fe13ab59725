// Layouts of the match scene's textures: what the match view reads from each texture of the
// scene archive "gumo/gumo2P/gumo2P.narc" and of the per-character archives, as cell tables.
//
// The drawing code reads these tables and the asset generator paints the textures from them;
// nothing else describes where a cell lies. Cells are {u, v, w, h} in texels. Rectangles given
// by the field panel, field background, chain hint and next-piece windows keep their values.
#pragma once
#include <cstdint>
#include <string>

#include "src/game/skin/skin_sheet.h"

namespace Gumo::P2P {

using Skin::SkinCellRect;

// ---- Member numbers of the scene archive.
namespace SceneMember {
inline constexpr int kCallProject = 8;        // round-start call (project, texture pack 9)
inline constexpr int kEffectAttack = 13;      // effect projects: 13/14, 15/16, 17/18, 19/20
inline constexpr int kEffectBigChain = 15;
inline constexpr int kEffectDamageField = 17;
inline constexpr int kEffectDamageOjama = 19;
inline constexpr int kStageTexture = 11;
inline constexpr int kSceneProject = 23;      // the scene project (texture pack 24)
inline constexpr int kChainHintCell = 26;
inline constexpr int kChainHintBadge = 27;
inline constexpr int kBoostIcon0 = 29;
inline constexpr int kBoostIcon1 = 30;
inline constexpr int kLinkLevelLeague = 31;
inline constexpr int kNumbers = 36;
inline constexpr int kNextWindowA = 39;       // next-piece windows: 39, 40
inline constexpr int kNextWindowB = 40;
inline constexpr int kNamePlates = 42;
inline constexpr int kPanelTexture = 43;      // the stage texture: team badges (view8p_cells.h)
inline constexpr int kWinCounter = 59;
inline constexpr int kFrameDecorationA = 60;  // frame decorations: 60, 61
inline constexpr int kFrameDecorationB = 61;
inline constexpr int kPlate = 62;
inline constexpr int kLinkLevelRoom = 64;
inline constexpr int kCount = 65;
}  // namespace SceneMember

inline constexpr const char* kSceneArchive = "gumo/gumo2P/gumo2P.narc";
inline constexpr const char* kBoostArchive = "gumo/info_boost/info_boost.narc";
inline constexpr const char* kCutInArchive2P = "cutin/cutin_2p/cutin_2p.narc";
inline constexpr const char* kCutInArchive4P = "cutin/cutin_4p/cutin_4p.narc";
inline constexpr const char* kOffsetCutInArchive2P = "gumo/sousai_2p/sousai_2p.narc";
inline constexpr const char* kOffsetCutInArchive4P = "gumo/sousai_4p/sousai_4p.narc";
inline constexpr const char* kOffsetBackgroundArchive = "gumo/sousai_2p/sousai_bg_tex_2p.narc";
inline constexpr const char* kMediumIconArchive = "common/playericon_M.narc";
inline constexpr const char* kSmallIconArchive = "common/playericon_S.narc";
inline constexpr const char* kTinyIconArchive = "common/playericon_SS.narc";  // the four-column view's

// Per-character archive paths (character 0-23, any other reads as 0). Characters 2 and 6 have
// an alternate costume for the right-hand side of a match of at most two players: its field
// background, cut-in, portrait and offsetting archives add "_2p" to the code. The cut-in and offsetting
// pictures of three or four players come from their own folders (cutin_4p, sousai_4p), without
// the alternate costume. Members: field background 0; cut-in pictures 0 fever, 1 counter attack,
// 2-4 chain cut-ins; portrait 0; offsetting picture = player slot 0-3.
enum class CharacterArchive { kFieldBackground, kCutIn2P, kCutIn4P, kPortrait, kOffsetCutIn, kOffsetCutIn4P };
std::string CharacterArchivePath(CharacterArchive kind, int character, bool rightSide = false);
// The alternate costume as a character id: 24 for character 2, 25 for character 6,
// the character itself otherwise.
int GetSideCharacter(int character);
bool HasRightFieldBackground(int character);

// ---- Player icon archives: backgrounds 0-29, pictures 30-185, frames 186-215 (each size).
inline constexpr int kIconBackgrounds = 30;
inline constexpr int kIconPictures = 156;
inline constexpr int kIconFrames = 30;
inline constexpr int kIconPictureBase = 30;
inline constexpr int kIconFrameBase = 186;
inline constexpr int kIconMembers = 216;
inline constexpr int kSmallIconSize = 96;
inline constexpr int kTinyIconSize = 48;
inline constexpr int kMediumIconSize = 128;

// ---- Number texture (member 36): digits and signs of the panels' number font.
inline constexpr int kNumberCellCount = 20;
const SkinCellRect* GetNumberCells();
// The score line's glyph rows (rows of 16, every row the same): glyph g of row r is entry
// r * 16 + g; glyphs 0-9 digits, 10 the times sign; 11-15 are never drawn.
inline constexpr int kScoreGlyphRows = 8;
const SkinCellRect* GetScoreGlyphs();
// Small digits of the same texture (12: digits and two signs).
inline constexpr int kSmallNumberCellCount = 12;
const SkinCellRect* GetSmallNumberCells();
inline constexpr int kNumberTextureSize = 512;

// ---- Chain hint: the badge of levels 0-6 (member 27) at most two players.
SkinCellRect ChainHintBadgeCell(int level);
inline constexpr int kChainHintCellTexW = 80, kChainHintCellTexH = 76;

// ---- Field background: the frame decoration cells (members 60/61) and the plate (member 62).
struct FrameDecoration {
  SkinCellRect cell;
  float x, y;  // position in panel pixels, y down
};
inline constexpr int kFramePieces = 6;
// Variant 0-7 of the left (side 0) or right (side 1) table.
const FrameDecoration* GetFrameDecoration(int side, int variant);
struct PlatePiece {
  SkinCellRect cell;
  float x, y, w, h;
};
inline constexpr int kPlatePieces = 3;
const PlatePiece* GetPlatePieces();

// ---- Next-piece window frames (members 39/40): back frame by colour index 0-3, front frame by
// side 0-1; each 156 x 304.
SkinCellRect NextWindowBackFrame(int colourIndex);
SkinCellRect NextWindowFrontFrame(int side);

// ---- Name plates (member 42): row per player 0-7.
SkinCellRect NamePlateCell(int row);

// ---- Win counter (member 59): 0 plate, 1 won mark, 2 open mark (marks 38 texels high in
// Japanese, 36 in the other languages); digits 0-9.
SkinCellRect WinCounterCell(int index, bool japanese);
SkinCellRect WinCounterDigit(int digit);
inline constexpr int kWinCounterTexW = 512, kWinCounterTexH = 128;

// ---- The winner's pictures of the result window ("gumo/result/result_01_chara_tex/
// result_01_chara_tex.narc"): the member of character 0-25 (24, 25 the alternate costumes), -1
// for any other id.
inline constexpr const char* kResultCharaTexArchive = "gumo/result/result_01_chara_tex/result_01_chara_tex.narc";
inline constexpr int kResultPictures = 26;
int ResultPictureMember(int character);

// ---- Link level (members 31/64): level 0-5 pictograms of 24 x 20, 26 apart.
inline constexpr int kLinkLevels = 6;

}  // namespace Gumo::P2P
