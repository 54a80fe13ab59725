// Sizes of the texel formats and the rules of what a texture may be.
#include "src/platform/gpu/device.h"

namespace gumo::gpu {
namespace {

// One row of the table that answers the size and name queries below. The rows are found by the
// numeric value of Format, so a new format needs its row at the same place in the table as in the
// enumeration. Row and level sizes are built from unitBytes, and the block flag decides whether
// texels or 4x4 blocks are counted.
struct FormatInfo {
  const char* name;
  uint8_t unitBytes;  // per pixel, or per 4x4 block
  bool block;
};

// In the order of the Format enumeration.
constexpr FormatInfo kFormats[kFormatCount] = {
    {"RGBA8", 4, false},        {"BGRA8", 4, false},        {"BGRX8", 4, false},
    {"A8", 1, false},           {"R8", 1, false},           {"BC1", 8, true},
    {"BC2", 16, true},          {"BC3", 16, true},          {"RGBA8_SRGB", 4, false},
    {"BGRA8_SRGB", 4, false},   {"BGRX8_SRGB", 4, false},   {"RGBA8_SNORM", 4, false},
    {"RGBA8_UINT", 4, false},   {"RGBA8_SINT", 4, false},   {"RG8", 2, false},
    {"RG8_SNORM", 2, false},    {"RG8_UINT", 2, false},     {"RG8_SINT", 2, false},
    {"R8_SNORM", 1, false},     {"R8_UINT", 1, false},      {"R8_SINT", 1, false},
    {"R16", 2, false},          {"R16_SNORM", 2, false},    {"R16_UINT", 2, false},
    {"R16_SINT", 2, false},     {"R16F", 2, false},         {"RG16", 4, false},
    {"RG16_SNORM", 4, false},   {"RG16_UINT", 4, false},    {"RG16_SINT", 4, false},
    {"RG16F", 4, false},        {"RGBA16", 8, false},       {"RGBA16_SNORM", 8, false},
    {"RGBA16_UINT", 8, false},  {"RGBA16_SINT", 8, false},  {"RGBA16F", 8, false},
    {"R32F", 4, false},         {"R32_UINT", 4, false},     {"R32_SINT", 4, false},
    {"RG32F", 8, false},        {"RG32_UINT", 8, false},    {"RG32_SINT", 8, false},
    {"RGB32F", 12, false},      {"RGB32_UINT", 12, false},  {"RGB32_SINT", 12, false},
    {"RGBA32F", 16, false},     {"RGBA32_UINT", 16, false}, {"RGBA32_SINT", 16, false},
    {"RGB10A2", 4, false},      {"RGB10A2_UINT", 4, false}, {"RG11B10F", 4, false},
    {"RGB9E5", 4, false},       {"B5G6R5", 2, false},       {"B5G5R5A1", 2, false},
    {"B4G4R4A4", 2, false},     {"BC1_SRGB", 8, true},      {"BC2_SRGB", 16, true},
    {"BC3_SRGB", 16, true},     {"BC4", 8, true},           {"BC4_SNORM", 8, true},
    {"BC5", 16, true},          {"BC5_SNORM", 16, true},    {"BC6H_UF16", 16, true},
    {"BC6H_SF16", 16, true},    {"BC7", 16, true},          {"BC7_SRGB", 16, true},
};

// A value outside the enumeration falls back to row 0 instead of reading past the table. Callers
// that must tell an unknown format apart have to test the range themselves, as TextureUnsupported
// does.
const FormatInfo& Info(Format f) {
  const int i = static_cast<int>(f);
  return kFormats[i >= 0 && i < kFormatCount ? i : 0];
}

bool IsS3tc(Format f) {
  return f == Format::BC1 || f == Format::BC2 || f == Format::BC3 || f == Format::BC1_SRGB ||
         f == Format::BC2_SRGB || f == Format::BC3_SRGB;
}

}  // namespace

bool IsBlockCompressed(Format f) { return Info(f).block; }

uint32_t FormatUnitBytes(Format f) { return Info(f).unitBytes; }

const char* FormatName(Format f) { return Info(f).name; }

// Block formats round the width up to whole blocks: BC1 at width 10 has (10 + 3) / 4 = 3 blocks,
// so 24 bytes. A width of 0 still counts as one block. Widening before the addition keeps widths
// near the 32-bit limit from wrapping.
uint64_t RowBytes(Format f, uint32_t w) {
  if (IsBlockCompressed(f)) {
    uint64_t blocks = (uint64_t{w} + 3) / 4;
    if (blocks == 0) blocks = 1;
    return blocks * FormatUnitBytes(f);
  }
  return uint64_t{w} * FormatUnitBytes(f);
}

// Rows of blocks are rounded up like the width: BC1 at 10x5 takes 2 rows of 24 bytes, 48 in all,
// while RGBA8 takes 5 rows of 40, 200 in all. The result is 64 bits wide because 16384x16384 in
// RGBA32F is already 4 GiB.
uint64_t LevelBytes(Format f, uint32_t w, uint32_t h) {
  if (IsBlockCompressed(f)) {
    uint64_t rows = (uint64_t{h} + 3) / 4;
    if (rows == 0) rows = 1;
    return RowBytes(f, w) * rows;
  }
  return RowBytes(f, w) * h;
}

// Returns null when the texture can be made, otherwise the first reason found, as text for a log
// line. The format's range is tested first, since the block query would silently treat an unknown
// format as row 0.
const char* TextureUnsupported(const TextureDesc& d, const TextureCaps& caps) {
  if (static_cast<int>(d.format) < 0 || static_cast<int>(d.format) >= kFormatCount) {
    return "the format is unknown";
  }
  if (d.width == 0 || d.height == 0 || d.depth == 0 || d.arraySize == 0 || d.mips == 0) {
    return "a size, the level count or the element count is 0";
  }
  // Fifteen levels are a full chain for 16384 texels: 16384 is 2 to the power 14, and the level of
  // size 1 adds one more.
  if (d.mips > 15) return "more than 15 mip levels";
  const bool block = IsBlockCompressed(d.format);
  switch (d.kind) {
    case TextureKind::Tex1D:
      if (d.height != 1 || d.depth != 1) return "a one-dimensional texture is one texel high";
      if (block) return "block-compressed formats need two dimensions";
      if (d.width > caps.maxSize) return "wider than the device's largest texture";
      if (d.arraySize > caps.maxLayers) return "more elements than the device's texture arrays hold";
      break;
    case TextureKind::Tex2D:
      if (d.depth != 1) return "a two-dimensional texture has depth 1";
      if (d.width > caps.maxSize || d.height > caps.maxSize) return "larger than the device's largest texture";
      if (d.arraySize > caps.maxLayers) return "more elements than the device's texture arrays hold";
      break;
    case TextureKind::Cube:
      // arraySize counts faces, so 6 is a single cube and 12 an array of two. Zero would pass the
      // remainder test, but it has been refused above.
      if (d.depth != 1 || d.arraySize % 6 != 0) return "a cube map has six faces per cube";
      if (d.width != d.height) return "a cube map's faces are square";
      if (d.width > caps.maxCubeSize) return "larger than the device's largest cube map";
      if (d.arraySize > 6 && !caps.cubeArrays) return "the device has no arrays of cube maps";
      if (d.arraySize > caps.maxLayers) return "more faces than the device's cube map arrays hold";
      break;
    case TextureKind::Tex3D:
      if (d.arraySize != 1) return "volume textures have no arrays";
      if (d.width > caps.maxVolumeSize || d.height > caps.maxVolumeSize || d.depth > caps.maxVolumeSize) {
        return "larger than the device's largest volume texture";
      }
      // BC1-BC3 volumes are decoded to plain texels; the other block formats have no volumes.
      if (block && !IsS3tc(d.format)) return "block-compressed volume textures other than BC1-BC3";
      break;
  }
  // This test stands after the switch because the capability is needed whatever the texture's
  // kind.
  if ((d.format == Format::BC6H_UF16 || d.format == Format::BC6H_SF16 || d.format == Format::BC7 ||
       d.format == Format::BC7_SRGB) &&
      !caps.bptc) {
    return "the device has no BC6H and BC7 textures";
  }
  return nullptr;
}

}  // namespace gumo::gpu
