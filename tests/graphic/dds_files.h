// DDS files written byte by byte from the format's header tables (the 124-byte header at 4, the
// pixel format at 76, the "DX10" extension at 128), and BC7 blocks from the BC7 bit layout, for
// tests of the loader and of the pictures players drop into the add-on folder.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace gumo::test {

inline void DdsPut32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The 128-byte legacy header: magic, size 124, flags (caps, height, width, pixel format, plus
// mip count and depth when used), height, width, depth, mip count, pixel-format size 32, caps.
inline std::vector<uint8_t> DdsHeader(uint32_t w, uint32_t h, uint32_t mips, uint32_t depth = 0) {
  std::vector<uint8_t> f(128, 0);
  std::memcpy(f.data(), "DDS ", 4);
  DdsPut32(f, 4, 124);
  DdsPut32(f, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0) | (depth ? 0x800000 : 0));
  DdsPut32(f, 12, h);
  DdsPut32(f, 16, w);
  DdsPut32(f, 24, depth);
  DdsPut32(f, 28, mips);
  DdsPut32(f, 76, 32);
  DdsPut32(f, 108, 0x1000);
  return f;
}

// A legacy RGBA8 cube map (caps2 cube with all six faces) of size x size, one level, each face
// filled with its colour (bytes r, g, b, a), faces in the file's order +x, -x, +y, -y, +z, -z.
inline std::vector<uint8_t> RgbaCubeDds(uint32_t size, const uint32_t faceRgba[6]) {
  std::vector<uint8_t> f = DdsHeader(size, size, 1);
  DdsPut32(f, 80, 0x40 | 0x1);  // RGB with alpha
  DdsPut32(f, 88, 32);
  DdsPut32(f, 92, 0xFF);
  DdsPut32(f, 96, 0xFF00);
  DdsPut32(f, 100, 0xFF0000);
  DdsPut32(f, 104, 0xFF000000);
  DdsPut32(f, 108, 0x1000 | 0x8);      // texture, complex
  DdsPut32(f, 112, 0x200 | 0xFE00);    // cube map, all six faces
  for (int face = 0; face < 6; ++face) {
    for (uint32_t i = 0; i < size * size; ++i) {
      for (int b = 0; b < 4; ++b) f.push_back(static_cast<uint8_t>(faceRgba[face] >> (24 - 8 * b)));
    }
  }
  return f;
}

// A file with the "DX10" extension: DXGI format, resource dimension (2 one-dimensional, 3 two-
// dimensional, 4 volume), misc flag (4 cube map), array size; then the payload.
inline std::vector<uint8_t> Dx10Dds(uint32_t format, uint32_t dimension, uint32_t misc, uint32_t arraySize,
                                    uint32_t w, uint32_t h, uint32_t depth, uint32_t mips,
                                    const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = DdsHeader(w, h, mips, dimension == 4 ? depth : 0);
  DdsPut32(f, 80, 0x4);  // FourCC
  std::memcpy(&f[84], "DX10", 4);
  f.resize(148, 0);
  DdsPut32(f, 128, format);
  DdsPut32(f, 132, dimension);
  DdsPut32(f, 136, misc);
  DdsPut32(f, 140, arraySize);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// One BC7 block in mode 6 (bit 6 set after six zero bits), both endpoints the same 7-bit
// r, g, b, a with p-bits 1 and every index 0: a solid 4x4 block of (2c + 1) per channel.
inline std::vector<uint8_t> Bc7SolidBlock(uint32_t r7, uint32_t g7, uint32_t b7, uint32_t a7) {
  std::vector<uint8_t> block(16, 0);
  size_t bit = 0;
  auto put = [&](uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++bit) {
      if (value >> i & 1) block[bit / 8] = static_cast<uint8_t>(block[bit / 8] | 1 << (bit % 8));
    }
  };
  put(1u << 6, 7);  // mode 6
  for (uint32_t c : {r7, r7, g7, g7, b7, b7, a7, a7}) put(c, 7);
  put(1, 1);  // p-bit of endpoint 0
  put(1, 1);  // p-bit of endpoint 1
  return block;  // indices (bits 65-127) stay 0
}

}  // namespace gumo::test
