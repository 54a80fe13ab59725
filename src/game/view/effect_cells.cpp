/*
 * Answers where an effect cell lies on its texture, how big that texture is and which colour goes
 * with a state. Sprite rows come from a table built on first use, while digit cells are computed
 * from a grid and the gauge and colours are constant arrays. Bad indices don't fail: lookups fall
 * back to a default entry, a size of 0 x 0, a texture of -1 or an image of zero width.
 */
#include "src/game/view/effect_cells.h"

#include <array>

#include "src/game/rules/field/events.h"

namespace Gumo::P2P {
namespace {

using Row = std::array<float, 6>;
using RectTable = std::array<Row, kEffectSpriteRectCount>;

struct RectTableWithTextures {
  RectTable rows{};
  std::array<int, kEffectSpriteRectCount> texture{};
};

// Rows that are not set here, such as 7-11 and 34-37, keep an all-zero rectangle and texture -1.
RectTableWithTextures BuildRects() {
  RectTableWithTextures t;
  t.texture.fill(-1);
  auto set = [&t](int row, int texture, float u, float v, float w, float h, float px, float py) {
    t.rows[static_cast<size_t>(row)] = {u, v, w, h, px, py};
    t.texture[static_cast<size_t>(row)] = texture;
  };
  // Texture 6 (and 7): the fire's head, whose square also serves the tail strip, the hit burst
  // and its four sparks.
  set(0, 6, 0, 0, 256, 256, 128, 128);
  set(1, -1, 0, 256, 128, 128, 64, 64);
  set(2, 6, 256, 0, 256, 256, 128, 128);
  set(3, 6, 256, 256, 128, 128, 64, 64);
  set(4, 6, 384, 256, 128, 128, 64, 64);
  set(5, 6, 256, 384, 128, 128, 64, 64);
  set(6, 6, 384, 384, 128, 128, 64, 64);
  // Texture 1: seven flashes, the erase burst, sparks and the eight frames of a puff.
  static const float kFlashU[7] = {4, 260, 516, 772, 4, 260, 516};
  // Four flashes fill the upper line and three wrap to the lower one: i = 4 gives row 20 at u 4, v
  // 196.
  for (int i = 0; i < 7; ++i) set(16 + i, 1, kFlashU[i], i < 4 ? 4.0f : 196.0f, 184, 184, 92, 92);
  set(38, 1, 0, 384, 256, 256, 128, 128);
  set(39, -1, 256, 384, 128, 128, 64, 64);
  set(40, 1, 384, 384, 88, 88, 44, 44);
  set(41, 1, 480, 384, 88, 88, 44, 44);
  set(42, 1, 576, 384, 88, 88, 44, 44);
  set(43, -1, 672, 384, 88, 88, 44, 44);
  // Frame 7 starts at u 896 and ends at 1024 x 768, the full size of the bursts texture.
  for (int k = 0; k < 8; ++k) set(44 + k, 1, 128.0f * static_cast<float>(k), 640, 128, 128, 64, 64);
  // Texture 3: the win and lose titles.
  set(52, 3, 0, 0, 456, 256, 228, 128);
  set(54, 3, 0, 256, 456, 256, 228, 128);
  // Texture 4: the all-clear title and its star.
  set(62, 4, 4, 4, 320, 224, 160, 112);
  set(63, 4, 340, 4, 44, 44, 22, 22);
  // Rows of other views' textures (the win counter and the endless displays draw them).
  set(12, -1, 0, 320, 192, 192, 96, 96);
  // The pivot is at the top centre of these cells, not in their middle.
  for (int i = 0; i < 9; ++i) set(25 + i, -1, 64.0f * static_cast<float>(i), 0, 64, 192, 32, 0);
  set(53, -1, 4, 272, 320, 176, 160, 88);
  set(55, -1, 340, 272, 320, 176, 160, 88);
  for (int k = 0; k < 6; ++k) set(56 + k, -1, 676, 4.0f + 48.0f * static_cast<float>(k), 32, 32, 16, 16);
  set(64, -1, 0, 0, 76, 76, 38, 38);
  set(65, -1, 96, 0, 144, 144, 72, 72);
  return t;
}

// The static is initialised once and never changed, so row pointers handed out from it stay valid
// while the program runs.
const RectTableWithTextures& Rects() {
  static const RectTableWithTextures t = BuildRects();
  return t;
}

// Segments 0 and 1 share one cell and differ only in position. The lit and highlight cells follow
// at u 90 and 180, so three columns take 270 of the texture's 272 texels.
const FeverGaugeSegment kGauge[kFeverGaugeSegments] = {
    {757, 838, {0, 467, 90, 58}, 45, 29}, {757, 783, {0, 467, 90, 58}, 45, 29},
    {771, 727, {0, 374, 90, 64}, 45, 32}, {821, 687, {0, 280, 90, 72}, 45, 36},
    {865, 631, {0, 189, 90, 76}, 45, 38}, {845, 552, {0, 95, 90, 84}, 45, 42},
    {774, 501, {0, 0, 90, 90}, 45, 45},
};

// Channels are not masked, so each must be at most 255. Rgb(125, 170, 230) gives 0xE6AA7D.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t kGaugeColours[14] = {
    Rgb(255, 255, 255), Rgb(125, 170, 230), Rgb(165, 200, 238), Rgb(255, 234, 110), Rgb(226, 205, 48),
    Rgb(244, 153, 17),  Rgb(170, 235, 70),  Rgb(70, 230, 100),  Rgb(86, 169, 255),  Rgb(150, 67, 255),
    Rgb(245, 56, 255),  Rgb(255, 63, 83),   Rgb(255, 135, 130), Rgb(0, 0, 0),
};

constexpr uint32_t kTunnelColours[5] = {Rgb(160, 160, 255), Rgb(255, 160, 160), Rgb(160, 255, 160),
                                        Rgb(255, 255, 160), Rgb(255, 160, 255)};

}  // namespace

// Both pointers are written on every path, so neither may be null.
void GetEffectTextureSize(int member, int* width, int* height) {
  int w = 0, h = 0;
  switch (member) {
    case 44: w = 512; h = 512; break;   // chain fonts
    case 12: w = 1024; h = 768; break;  // bursts, dust, puffs
    case 63: w = 512; h = 512; break;   // win and lose
    case 10: w = 512; h = 256; break;   // all clear
    case 35: w = 256; h = 256; break;   // fever time added
    case 2:
    case 1: w = 512; h = 512; break;    // fire
    case FeverMember::kGauge: w = 272; h = 528; break;
    case FeverMember::kGaugeSpark: w = 128; h = 128; break;
    default:
      for (int m : FeverMember::kTunnel)
        if (m == member) w = h = 128;
      break;
  }
  *width = w;
  *height = h;
}

// Row 66 returns row 0's rectangle, while GetEffectSpriteRectTexture gives -1 for it; only the
// texture lookup reveals a bad row.
const float* GetEffectSpriteRect(int row) {
  const int r = row >= 0 && row < kEffectSpriteRectCount ? row : 0;
  return Rects().rows[static_cast<size_t>(r)].data();
}

int GetEffectSpriteRectTexture(int row) {
  return row >= 0 && row < kEffectSpriteRectCount ? Rects().texture[static_cast<size_t>(row)] : -1;
}

// Eight digits per line at a 64 x 120 pitch, inset by one texel: digit 9 lies at u 65, v 121.
SkinCellRect ChainFontDigitCell(int digit) {
  const int d = digit >= 0 && digit <= 9 ? digit : 0;
  return {static_cast<float>((d % 8) * 64 + 1), static_cast<float>((d / 8) * 120 + 1), kChainDigitWidth,
          kChainDigitHeight};
}

ChainFontImage ChainFontLeadingImage(uint32_t kind) {
  switch (kind) {
    case 0: return {{196, 124, 128, 96}, 16};
    case 3: return {{140, 244, 128, 96}, 0};
    default: return {{0, 0, 0, 0}, 0};
  }
}

// Kind 4's image is 176 high, so y = -32 centres it on the 112-high digits. Kind 0 has the same
// image here and in ChainFontLeadingImage, so a caller must draw only one of them.
ChainFontImage ChainFontTrailingImage(uint32_t kind) {
  switch (kind) {
    case 0: return {{196, 124, 128, 96}, 16};
    case 1:
    case 3: return {{332, 124, 128, 96}, 40};
    case 2: return {{4, 244, 128, 96}, 40};
    case 4: return {{276, 244, 224, 176}, -32};
    default: return {{0, 0, 0, 0}, 0};
  }
}

// Colour 0 stands in both for colours above 7 and for a colour whose table entry is null.
const uint16_t* TailColour(uint32_t colour) {
  const uint16_t* c = colour < 8 ? Effect::GetTailEffectColor(static_cast<int>(colour)) : nullptr;
  return c != nullptr ? c : Effect::GetTailEffectColor(0);
}

const FeverGaugeSegment& GetFeverGaugeSegment(int segment) {
  return kGauge[segment >= 0 && segment < kFeverGaugeSegments ? segment : kFeverGaugeSegments - 1];
}

uint32_t GetFeverGaugeColour(int state) { return kGaugeColours[state >= 0 && state < 14 ? state : 0]; }

uint32_t GetFeverTunnelColour(int level) { return kTunnelColours[level >= 0 && level < 5 ? level : 0]; }

// Six digits per line: digit 7 lies at u 44, v 76. The plus cell continues the second line after
// digit 9.
SkinCellRect FeverTimeDigitCell(int digit) {
  const int d = digit >= 0 && digit <= 9 ? digit : 0;
  return {4.0f + 40.0f * static_cast<float>(d % 6), 4.0f + 72.0f * static_cast<float>(d / 6), 32, 64};
}

SkinCellRect FeverTimeSuffixCell(bool wholeSeconds) { return {wholeSeconds ? 4.0f : 52.0f, 148, 40, 64}; }

}  // namespace Gumo::P2P
