// BC1-BC3 decoding follows the published block layouts: two RGB565 end points and 2-bit
// indices for colour; explicit 4-bit alpha (BC2) or two 8-bit end points with 3-bit indices (BC3).
#include "src/platform/gpu/bc_decode.h"

#include <cstring>

namespace gumo::gpu {
namespace {

// Copies the top bits of each channel into its empty low bits, so the range reaches both ends: a
// 5-bit 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
void Expand565(uint16_t c, uint8_t out[3]) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
  out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
  out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

// Decodes the 8-byte colour part into 16 RGBA texels. `fourColor` forces the 4-colour mode
// (BC2/BC3 always use it).
void DecodeColorBlock(const uint8_t* b, bool fourColor, uint8_t out[16][4]) {
  uint16_t c0 = static_cast<uint16_t>(b[0] | (b[1] << 8));
  uint16_t c1 = static_cast<uint16_t>(b[2] | (b[3] << 8));
  uint8_t pal[4][4];
  Expand565(c0, pal[0]);
  Expand565(c1, pal[1]);
  pal[0][3] = pal[1][3] = 255;
  // For BC1 the order of the end points picks the mode. Equal end points take the other branch,
  // where index 3 means transparent black.
  if (fourColor || c0 > c1) {
    for (int k = 0; k < 3; ++k) {
      // The + 1 rounds the third to the nearest integer: channel values 10 and 0 give 21 / 3 = 7
      // here and 11 / 3 = 3 below.
      pal[2][k] = static_cast<uint8_t>((2 * pal[0][k] + pal[1][k] + 1) / 3);
      pal[3][k] = static_cast<uint8_t>((pal[0][k] + 2 * pal[1][k] + 1) / 3);
    }
    pal[2][3] = pal[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) pal[2][k] = static_cast<uint8_t>((pal[0][k] + pal[1][k]) / 2);
    pal[2][3] = 255;
    pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
  }
  // The last byte is widened before its shift, because as an int it could reach the sign bit.
  // Texel 0 sits in the lowest two bits.
  uint32_t idx = static_cast<uint32_t>(b[4] | (b[5] << 8) | (b[6] << 16)) |
                 (static_cast<uint32_t>(b[7]) << 24);
  for (int i = 0; i < 16; ++i) {
    std::memcpy(out[i], pal[(idx >> (2 * i)) & 3], 4);
  }
}

// Writes only the alpha byte of each texel, so it has to run after DecodeColorBlock, which
// overwrites all four.
void DecodeBc3Alpha(const uint8_t* b, uint8_t out[16][4]) {
  uint8_t a[8];
  a[0] = b[0];
  a[1] = b[1];
  if (a[0] > a[1]) {
    // Six steps between the end points, rounded: with 255 and 0, a[2] is (6 * 255 + 3) / 7 = 219.
    for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1] + 3) / 7);
  } else {
    // With a[0] <= a[1] there are only four steps, and the last two entries are fixed at 0 and
    // 255.
    for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1] + 2) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  // The 3-bit indices straddle bytes (texel 2 uses bits 6 to 8), so all 48 bits are gathered
  // first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i][3] = a[(bits >> (3 * i)) & 7];
}

}  // namespace

bool DecodeBlockCompressed(Format f, uint32_t w, uint32_t h, const uint8_t* data, size_t size,
                           std::vector<uint8_t>* rgba) {
  if (!IsBlockCompressed(f)) return false;
  // This check bounds every block read below. Both early returns leave `rgba` untouched.
  if (LevelBytes(f, w, h) > size) return false;
  rgba->assign(size_t{w} * h * 4, 0);
  // Partial blocks count as whole ones: a width of 5 needs 2 blocks, and the breaks in the copy
  // loop drop the texels past the edge.
  uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
  uint32_t unit = FormatUnitBytes(f);
  uint8_t texels[16][4];
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* blk = data + (size_t{by} * bw + bx) * unit;
      if (f == Format::BC1) {
        DecodeColorBlock(blk, false, texels);
      } else if (f == Format::BC2) {
        DecodeColorBlock(blk + 8, true, texels);
        for (int i = 0; i < 16; ++i) {
          // Two texels share a byte, the even one in the low nibble. Multiplying by 17 spreads
          // 0..15 over 0..255.
          uint8_t nib = static_cast<uint8_t>((blk[i / 2] >> ((i & 1) * 4)) & 15);
          texels[i][3] = static_cast<uint8_t>(nib * 17);
        }
      } else {
        DecodeColorBlock(blk + 8, true, texels);
        DecodeBc3Alpha(blk, texels);
      }
      for (uint32_t y = 0; y < 4; ++y) {
        uint32_t py = by * 4 + y;
        if (py >= h) break;
        for (uint32_t x = 0; x < 4; ++x) {
          uint32_t px = bx * 4 + x;
          if (px >= w) break;
          std::memcpy(&(*rgba)[(size_t{py} * w + px) * 4], texels[y * 4 + x], 4);
        }
      }
    }
  }
  return true;
}

bool ConvertToRgba8(Format f, uint32_t w, uint32_t h, const uint8_t* data, size_t size,
                    std::vector<uint8_t>* rgba) {
  if (IsBlockCompressed(f)) return DecodeBlockCompressed(f, w, h, data, size, rgba);
  if (LevelBytes(f, w, h) > size) return false;
  size_t n = size_t{w} * h;
  rgba->resize(n * 4);
  uint8_t* o = rgba->data();
  for (size_t i = 0; i < n; ++i, o += 4) {
    switch (f) {
      case Format::RGBA8: std::memcpy(o, data + i * 4, 4); break;
      case Format::BGRA8:
      case Format::BGRX8:
        o[0] = data[i * 4 + 2];
        o[1] = data[i * 4 + 1];
        o[2] = data[i * 4 + 0];
        o[3] = f == Format::BGRX8 ? 255 : data[i * 4 + 3];
        break;
      case Format::A8: o[0] = o[1] = o[2] = 0; o[3] = data[i]; break;
      case Format::R8: o[0] = data[i]; o[1] = o[2] = 0; o[3] = 255; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace gumo::gpu
