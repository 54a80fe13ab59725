// Layouts of the match effects' textures: which scene-archive members the effect dispatcher and
// the fever display load, where every effect sprite, chain-font image, fever-gauge segment and
// fever-time digit lies on them, and the tail colours of the attack fire.
//
// The effect code reads these tables and the asset generator paints the textures from them;
// nothing else describes where an effect cell lies. Cells are in texels; a sprite rectangle row
// is {u, v, width, height, pivot x, pivot y}.
#pragma once
#include <cstdint>

#include "src/game/view/scene_cells.h"

namespace Gumo::P2P {

// The eight effect textures of the dispatcher are the rules engine's effect texture table
// (Effect::GetEffectTextureTable, events.h). Roles: 0 chain fonts, 1 bursts, dust and puffs,
// 2 (loaded, unused), 3 win and lose titles, 4 all-clear title and stars, 5 fever-time digits,
// 6 fire heads and tails, 7 the same of tail kind 2.

// Sizes of the effect and fever textures, by scene-archive member (the generator paints them at
// these sizes; 0 x 0 for a member that is not one of them).
void GetEffectTextureSize(int member, int* width, int* height);

// ---- Effect sprite rectangles (66 rows). A row outside 0-65 reads as row 0.
inline constexpr int kEffectSpriteRectCount = 66;
const float* GetEffectSpriteRect(int row);
// The effect texture (index 0-7 of the table above) a row is painted on, -1 for rows no effect
// of this view draws.
int GetEffectSpriteRectTexture(int row);

// ---- Chain fonts (effect texture 0).
inline constexpr float kChainDigitWidth = 56, kChainDigitHeight = 112, kChainDigitAdvance = 56;
SkinCellRect ChainFontDigitCell(int digit);
struct ChainFontImage {
  SkinCellRect cell;  // w = 0: none
  float y;            // drawn at this y from the string's top
};
// The image before and after the digits of font kind 0-4 (kind 0's word goes before the digits
// in French and Spanish, after them in the other languages; both are the same image).
ChainFontImage ChainFontLeadingImage(uint32_t kind);
ChainFontImage ChainFontTrailingImage(uint32_t kind);

// ---- Tail colours: {tail, hit} RGB555 words of piece colour 0-7 (the rules engine's table;
// any other colour reads as 0).
const uint16_t* TailColour(uint32_t colour);

// ---- Fever display: members of the scene archive, gauge layout and tunnel colours.
namespace FeverMember {
inline constexpr int kGauge = 21;
inline constexpr int kGaugeSpark = 22;
// Tunnel pictures of fever colour levels 0-4.
inline constexpr int kTunnel[5] = {3, 6, 4, 7, 5};
}  // namespace FeverMember
inline constexpr int kFeverGaugeSegments = 7;
struct FeverGaugeSegment {
  float x, y;          // position on the left side (a right-side panel mirrors it: 1920 - x)
  SkinCellRect cell;   // the dark cell; the lit cell is cell.w further right, the highlight 2 cell.w
  float pivotX, pivotY;
};
// Segment 0-6, bottom to top (any other reads as 6).
const FeverGaugeSegment& GetFeverGaugeSegment(int segment);
// RGB of the segment colour states 0-13, red in the low byte.
uint32_t GetFeverGaugeColour(int state);
// RGB of the tunnel's ground of fever colour levels 0-4.
uint32_t GetFeverTunnelColour(int level);

// ---- Fever time added (effect texture 5).
SkinCellRect FeverTimeDigitCell(int digit);
inline constexpr SkinCellRect kFeverTimePlusCell = {164, 76, 36, 64};
// The suffix after the digits: whole seconds, or seconds and a half.
SkinCellRect FeverTimeSuffixCell(bool wholeSeconds);

// ---- The tuning parameters whose values are the chain lengths of the small, medium and large
// big-chain banner (a missing parameter counts as 0).
inline constexpr const char* kBigChainParameters[3] = {"chainEffectFirst", "chainEffectSecond", "chainEffectThird"};

}  // namespace Gumo::P2P
