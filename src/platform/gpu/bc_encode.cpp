/*
 * Compresses RGBA8 images into BC1 or BC3 blocks. A shared template walks the image in 4x4 tiles,
 * left to right and top to bottom, copies each tile into a local array and lets a callback write
 * its block. For BC1 the callback writes the eight colour bytes alone; for BC3 it puts eight alpha
 * bytes in front of them. Blocks share no state, so each one depends only on its own 16 texels.
 */
#include "src/platform/gpu/bc_encode.h"

#include <algorithm>
#include <cstring>

namespace gumo::gpu {
namespace {

// Rounds to the nearest code instead of cutting bits off: 128 gives (3968 + 127) / 255 = 16 in
// five bits, which From565 expands to 132.
uint16_t To565(const int c[3]) {
  const int r = std::clamp((c[0] * 31 + 127) / 255, 0, 31);
  const int g = std::clamp((c[1] * 63 + 127) / 255, 0, 63);
  const int b = std::clamp((c[2] * 31 + 127) / 255, 0, 31);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Expands exactly as the decoder does, so the distances in ColourBlock are measured from the end
// points a reader will see.
void From565(uint16_t v, int out[3]) {
  const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

// The eight colour bytes of a block of 16 RGBA texels (only texels with alpha above 0 choose
// the end points when any have it).
void ColourBlock(const uint8_t texels[16][4], uint8_t out[8]) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  bool any = false;
  // The second pass runs only when every texel has alpha 0; it then takes them all, as lo and hi
  // would otherwise keep their inverted start values.
  for (int pass = 0; pass < 2 && !any; ++pass) {
    for (int i = 0; i < 16; ++i) {
      if (pass == 0 && texels[i][3] == 0) continue;
      any = true;
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min<int>(lo[k], texels[i][k]);
        hi[k] = std::max<int>(hi[k], texels[i][k]);
      }
    }
  }
  uint16_t c0 = To565(hi), c1 = To565(lo);
  if (c0 < c1) std::swap(c0, c1);
  int pal[4][3];
  From565(c0, pal[0]);
  From565(c1, pal[1]);
  for (int k = 0; k < 3; ++k) {
    pal[2][k] = (2 * pal[0][k] + pal[1][k] + 1) / 3;
    pal[3][k] = (pal[0][k] + 2 * pal[1][k] + 1) / 3;
  }
  uint32_t indices = 0;
  // Equal end points make a BC1 decoder leave four-colour mode, where index 3 is transparent.
  // Leaving all indices at 0 selects c0 and stays opaque.
  if (c0 != c1) {
    for (int i = 0; i < 16; ++i) {
      int best = 0, bestD = 1 << 30;
      for (int p = 0; p < 4; ++p) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += (texels[i][k] - pal[p][k]) * (texels[i][k] - pal[p][k]);
        // The strict comparison gives ties to the lower index.
        if (d < bestD) {
          bestD = d;
          best = p;
        }
      }
      indices |= static_cast<uint32_t>(best) << (2 * i);
    }
  }
  out[0] = static_cast<uint8_t>(c0);
  out[1] = static_cast<uint8_t>(c0 >> 8);
  out[2] = static_cast<uint8_t>(c1);
  out[3] = static_cast<uint8_t>(c1 >> 8);
  for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<uint8_t>(indices >> (8 * b));
}

void AlphaBlock(const uint8_t texels[16][4], uint8_t out[8]) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min<int>(lo, texels[i][3]);
    hi = std::max<int>(hi, texels[i][3]);
  }
  out[0] = static_cast<uint8_t>(hi);
  out[1] = static_cast<uint8_t>(lo);
  uint64_t bits = 0;
  // The larger alpha is stored first, which selects the eight-step ramp. When both are equal,
  // index 0 already gives the exact value.
  if (hi != lo) {
    int ramp[8];
    ramp[0] = hi;
    ramp[1] = lo;
    for (int k = 1; k < 7; ++k) ramp[k + 1] = ((7 - k) * hi + k * lo) / 7;
    for (int i = 0; i < 16; ++i) {
      int best = 0, bestD = 1 << 30;
      for (int p = 0; p < 8; ++p) {
        const int d = std::abs(texels[i][3] - ramp[p]);
        if (d < bestD) {
          bestD = d;
          best = p;
        }
      }
      bits |= static_cast<uint64_t>(best) << (3 * i);
    }
  }
  for (int b = 0; b < 6; ++b) out[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
}

// `fn` has to fill `blockBytes` bytes at the pointer it gets, since the output advances by that
// much per tile.
template <typename BlockFn>
std::vector<uint8_t> Encode(uint32_t w, uint32_t h, const uint8_t* rgba, size_t blockBytes, BlockFn fn) {
  if (w % 4 != 0 || h % 4 != 0 || rgba == nullptr) return {};
  std::vector<uint8_t> out((w / 4) * (h / 4) * blockBytes);
  uint8_t* dst = out.data();
  for (uint32_t by = 0; by < h; by += 4) {
    for (uint32_t bx = 0; bx < w; bx += 4) {
      uint8_t texels[16][4];
      for (int y = 0; y < 4; ++y)
        std::memcpy(texels[y * 4], rgba + ((by + y) * w + bx) * 4, 16);
      fn(texels, dst);
      dst += blockBytes;
    }
  }
  return out;
}

}  // namespace

// Alpha is not stored here; it only decides which texels choose the end points.
std::vector<uint8_t> EncodeBc1(uint32_t w, uint32_t h, const uint8_t* rgba) {
  return Encode(w, h, rgba, 8, [](const uint8_t t[16][4], uint8_t* out) { ColourBlock(t, out); });
}

std::vector<uint8_t> EncodeBc3(uint32_t w, uint32_t h, const uint8_t* rgba) {
  return Encode(w, h, rgba, 16, [](const uint8_t t[16][4], uint8_t* out) {
    AlphaBlock(t, out);
    ColourBlock(t, out + 8);
  });
}

}  // namespace gumo::gpu
