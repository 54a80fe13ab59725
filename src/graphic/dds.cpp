// DDS loader and writer.
#include "src/graphic/dds.h"

#include <algorithm>
#include <cstring>

#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace gumo {
namespace {

using bytes::Le32;

// Overwrites four bytes in place and never grows the vector, so off + 4 must lie within its size.
// WriteDds makes the 128-byte header before its first call.
void Wr32(std::vector<uint8_t>& v, size_t off, uint32_t x) { bytes::PutLe32(v.data() + off, x); }

// The first character lands in the lowest byte, so the result equals Le32 over the same four bytes
// in file order: 'D','D','S',' ' gives 0x20534444. Going through uint8_t keeps a negative char
// from spreading its sign bit over the upper bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kMagic = FourCC('D', 'D', 'S', ' ');
constexpr uint32_t kDx10 = FourCC('D', 'X', '1', '0');
constexpr uint32_t kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000, kPfAlpha = 0x2;
constexpr uint32_t kHeaderHeight = 0x2, kHeaderVolume = 0x800000;
// 0xFE00 is the cube bit 0x200 together with the six face bits 0x400 to 0x8000, so one masked
// compare proves that no face is absent.
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFE00;

// Reads up to byte 87 without a size check of its own; the caller must have seen at least 128
// bytes.
bool HasDx10(const uint8_t* data) {
  return (Le32(data + 80) & kPfFourCC) && Le32(data + 84) == kDx10;
}

}  // namespace

// Takes the 32-byte pixel format block, which starts at file byte 76, and answers with a DXGI
// number or 0 for no match. The first flag set, in the order RGB, luminance, alpha, four-character
// code, decides alone: an RGB block with unlisted masks returns 0 and never falls through to a
// later group.
uint32_t DdsPixelFormatToDxgi(const uint8_t* pf) {
  uint32_t flags = Le32(pf + 4), fourcc = Le32(pf + 8), bits = Le32(pf + 12);
  uint32_t r = Le32(pf + 16), g = Le32(pf + 20), b = Le32(pf + 24), a = Le32(pf + 28);
  auto masks = [&](uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    return r == mr && g == mg && b == mb && a == ma;
  };
  if (flags & kPfRgb) {
    if (bits == 32) {
      if (masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return 28;
      if (masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return 87;
      if (masks(0xFF0000, 0xFF00, 0xFF, 0)) return 88;
      if (masks(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)) return 24;
      if (masks(0xFFFF, 0xFFFF0000, 0, 0)) return 35;
      if (masks(0xFFFFFFFF, 0, 0, 0)) return 41;
    } else if (bits == 16) {
      if (masks(0x7C00, 0x3E0, 0x1F, 0x8000)) return 86;
      if (masks(0xF800, 0x7E0, 0x1F, 0)) return 85;
      if (masks(0xF00, 0xF0, 0xF, 0xF000)) return 115;
    }
    return 0;
  }
  if (flags & kPfLuminance) {
    if (bits == 8 && masks(0xFF, 0, 0, 0)) return 61;
    if (bits == 16 && masks(0xFFFF, 0, 0, 0)) return 56;
    // Luminance with alpha becomes the two-channel format: the low byte is read as red, and the
    // alpha mask 0xFF00 is the byte that arrives as green.
    if (bits == 16 && masks(0xFF, 0, 0, 0xFF00)) return 49;
    return 0;
  }
  if (flags & kPfAlpha) {
    return bits == 8 ? 65 : 0;
  }
  if (flags & kPfFourCC) {
    switch (fourcc) {
      case FourCC('D', 'X', 'T', '1'): return 71;
      // DXT2 and DXT4 store the same blocks as DXT3 and DXT5 but with premultiplied colour. That
      // difference is lost here and is reported by DdsGetAlphaMode instead.
      case FourCC('D', 'X', 'T', '3'):
      case FourCC('D', 'X', 'T', '2'): return 74;
      case FourCC('D', 'X', 'T', '5'):
      case FourCC('D', 'X', 'T', '4'): return 77;
      case FourCC('A', 'T', 'I', '1'):
      case FourCC('B', 'C', '4', 'U'): return 80;
      case FourCC('B', 'C', '4', 'S'): return 81;
      case FourCC('A', 'T', 'I', '2'):
      case FourCC('B', 'C', '5', 'U'): return 83;
      case FourCC('B', 'C', '5', 'S'): return 84;
      case FourCC('R', 'G', 'B', 'G'): return 68;
      case FourCC('G', 'R', 'G', 'B'): return 69;
      case FourCC('Y', 'U', 'Y', '2'): return 107;
      // Here the field holds a plain number in place of four characters. In terms of kDxgiOfFormat
      // the results are RGBA16 unorm and snorm, then 16-bit floats with one, two and four
      // channels, then 32-bit floats with one, two and four.
      case 36: return 11;
      case 110: return 13;
      case 111: return 54;
      case 112: return 34;
      case 113: return 10;
      case 114: return 41;
      case 115: return 16;
      case 116: return 2;
      default: return 0;
    }
  }
  return 0;
}

// Block formats report their average: an 8-byte block over 16 pixels is 4 bits. A result of 0
// means an unknown format, and both ParseDds and DdsGetSurfaceInfo refuse on it, so a newly added
// format needs an entry here.
uint32_t DxgiBitsPerPixel(uint32_t f) {
  if (f >= 1 && f <= 4) return 128;
  if (f >= 5 && f <= 8) return 96;
  if (f >= 9 && f <= 22) return 64;
  if (f >= 23 && f <= 47) return 32;
  if (f >= 48 && f <= 59) return 16;
  if (f >= 60 && f <= 65) return 8;
  if (f == 66) return 1;
  if (f >= 67 && f <= 69) return 32;
  if (f >= 70 && f <= 72) return 4;
  if (f >= 73 && f <= 78) return 8;
  if (f >= 79 && f <= 81) return 4;
  if (f >= 82 && f <= 84) return 8;
  if (f == 85 || f == 86) return 16;
  if (f >= 87 && f <= 93) return 32;
  if (f >= 94 && f <= 99) return 8;
  if (f == 100 || f == 101) return 32;
  if (f == 102) return 64;
  if (f == 103 || f == 106 || f == 110) return 12;
  if (f == 104 || f == 105) return 24;
  if (f == 107) return 32;
  if (f == 108 || f == 109) return 64;
  if (f >= 111 && f <= 113) return 8;
  if (f == 114 || f == 115) return 16;
  return 0;
}

// Either output may be null, and both stay untouched when the result is false. Formats whose
// pixels share storage have their own branches, because width times bits per pixel would come out
// too small for sizes that do not fill a whole block or pair.
bool DdsGetSurfaceInfo(uint32_t w, uint32_t h, uint32_t f, uint64_t* bytes, uint64_t* rowBytes) {
  uint64_t row = 0, surface = 0;
  // Partly covered blocks count in full. A 5x5 image in an 8-byte block format has 2x2 blocks:
  // rows of 16 bytes and 32 bytes in all. Widening before the + 3 keeps a huge n from wrapping.
  auto blocks = [](uint32_t n) -> uint64_t { return n > 0 ? std::max<uint64_t>(1, (uint64_t{n} + 3) / 4) : 0; };
  if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) {
    row = blocks(w) * 8;
    surface = row * blocks(h);
  } else if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99)) {
    row = blocks(w) * 16;
    surface = row * blocks(h);
  } else if (f == 68 || f == 69 || f == 107) {
    // Two neighbouring pixels share four bytes, so an odd width pays for a full pair: width 5
    // gives 3 pairs and 12 bytes.
    row = ((uint64_t{w} + 1) / 2) * 4;
    surface = row * h;
  } else if (f == 108 || f == 109) {
    row = ((uint64_t{w} + 1) / 2) * 8;
    surface = row * h;
  } else if (f == 103 || f == 106 || f == 104 || f == 105) {
    // A full-height plane is followed by one of half the height, rounded up. For format 103 at 4x4
    // the row is 4 bytes and the surface 16 + 8 = 24 bytes, which agrees with 12 bits per pixel.
    uint64_t element = (f == 103 || f == 106) ? 2 : 4;
    row = ((uint64_t{w} + 1) / 2) * element;
    surface = row * h + (row * h + 1) / 2;
  } else if (f == 110) {
    row = ((uint64_t{w} + 3) / 4) * 4;
    surface = row * 2 * h;
  } else {
    uint32_t bpp = DxgiBitsPerPixel(f);
    if (bpp == 0) return false;
    // Rounds up to whole bytes, which matters for the one-bit format 66: 9 pixels take 2 bytes.
    row = (uint64_t{w} * bpp + 7) / 8;
    surface = row * h;
  }
  if (bytes) *bytes = surface;
  if (rowBytes) *rowBytes = row;
  return true;
}

// Checks the size but not the magic, and answers 0 whenever nothing usable is stated. With the
// extension, the low three bits at byte 144 count only from 1 to 4; without it, only DXT2 and DXT4
// say something, namely 2 for premultiplied.
uint32_t DdsGetAlphaMode(const uint8_t* data, size_t size) {
  if (size < 128) return 0;
  if (!(Le32(data + 80) & kPfFourCC)) return 0;
  uint32_t fourcc = Le32(data + 84);
  if (fourcc == kDx10) {
    if (size < 148) return 0;
    uint32_t mode = Le32(data + 144) & 7;
    return (mode >= 1 && mode <= 4) ? mode : 0;
  }
  if (fourcc == FourCC('D', 'X', 'T', '2') || fourcc == FourCC('D', 'X', 'T', '4')) return 2;
  return 0;
}

// Validates the header, settles format and shape, then walks the levels to record where each one
// lies. Pixel data is never read here, only measured against size. The contents of info are
// meaningful only after kDdsOk, since some fields are filled before the walk can still fail.
int32_t ParseDds(const uint8_t* data, size_t size, uint32_t maxSize, DdsInfo* info) {
  if (!data || !info) return kDdsInvalidArg;
  *info = DdsInfo{};
  // The size test has to come first: it covers all header reads below, which end within the first
  // 128 bytes.
  if (size < 128 || Le32(data) != kMagic || Le32(data + 4) != 124 || Le32(data + 76) != 32) {
    return kDdsFail;
  }
  bool dx10 = HasDx10(data);
  // The extension adds 20 bytes after the 128-byte header, and the reads at 128 to 147 depend on
  // this test.
  if (dx10 && size < 148) return kDdsFail;
  uint32_t headerFlags = Le32(data + 8);
  uint32_t height = Le32(data + 12), width = Le32(data + 16), depth = Le32(data + 24);
  uint32_t mips = Le32(data + 28);
  if (mips == 0) mips = 1;
  uint32_t arraySize = 1;
  bool cube = false;
  uint32_t format = 0;
  DdsDimension dim = DdsDimension::Texture2D;
  if (dx10) {
    arraySize = Le32(data + 140);
    if (arraySize == 0) return kDdsInvalidData;
    format = Le32(data + 128);
    // Formats 111 to 114 do have a size in DxgiBitsPerPixel, so they must be named here to be
    // refused.
    if ((format >= 111 && format <= 114) || DxgiBitsPerPixel(format) == 0) return kDdsNotSupported;
    uint32_t d = Le32(data + 132);
    if (d == 2) {
      if ((headerFlags & kHeaderHeight) && height != 1) return kDdsInvalidData;
      height = depth = 1;
      dim = DdsDimension::Texture1D;
    } else if (d == 3) {
      if (Le32(data + 136) & 0x4) {
        // The file counts whole cubes while arraySize counts faces from here on: 2 cubes become 12
        // elements. The limit is tested before the multiplication, because a wrapped product could
        // slip under the 2048 check below.
        if (arraySize > 0xFFFFFFFFu / 6) return kDdsNotSupported;
        arraySize *= 6;
        cube = true;
      }
      depth = 1;
      dim = DdsDimension::Texture2D;
    } else if (d == 4) {
      if (!(headerFlags & kHeaderVolume)) return kDdsInvalidData;
      if (arraySize > 1) return kDdsNotSupported;
      dim = DdsDimension::Texture3D;
    } else {
      return kDdsNotSupported;
    }
  } else {
    format = DdsPixelFormatToDxgi(data + 76);
    if (format == 0) return kDdsNotSupported;
    // In a legacy header the volume flag wins over the cube bits, and there is no way to state an
    // array or a one-dimensional texture.
    if (headerFlags & kHeaderVolume) {
      dim = DdsDimension::Texture3D;
    } else {
      uint32_t caps2 = Le32(data + 112);
      if (caps2 & kCaps2Cube) {
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) return kDdsNotSupported;
        arraySize = 6;
        cube = true;
      }
      depth = 1;
    }
  }
  // A side of 16384 is 2^14, so halving it down to 1 takes exactly 15 levels.
  if (mips > 15) return kDdsNotSupported;
  // For cube maps arraySize already holds faces, so 2048 admits at most 341 cubes. Together with
  // the 15-level cap this also bounds the number of passes through the layout loops.
  switch (dim) {
    case DdsDimension::Texture1D:
      if (arraySize > 2048 || width > 16384) return kDdsNotSupported;
      break;
    case DdsDimension::Texture2D:
      if (arraySize > 2048 || width > 16384 || height > 16384) return kDdsNotSupported;
      break;
    case DdsDimension::Texture3D:
      if (arraySize > 1 || width > 2048 || height > 2048 || depth > 2048) return kDdsNotSupported;
      break;
  }
  if (depth == 0) depth = 1;
  info->headerMipCount = mips;
  info->arraySize = arraySize;
  info->format = format;
  info->dimension = dim;
  info->isCube = cube;
  info->alphaMode = DdsGetAlphaMode(data, size);

  // Subresource layout. All sizes in 64 bits: a 16384 x 16384 level at 128 bits per pixel is
  // exactly 2^32 bytes and must not wrap.
  size_t offset = dx10 ? 148 : 128;
  uint64_t pos = offset;
  bool first = true;
  for (uint32_t e = 0; e < arraySize; ++e) {
    uint32_t w = width, h = height, d = depth;
    for (uint32_t m = 0; m < mips; ++m) {
      uint64_t bytes = 0, row = 0;
      if (!DdsGetSurfaceInfo(w, h, format, &bytes, &row)) return kDdsNotSupported;
      // A single-level file ignores maxSize, as there is no smaller level to fall back to.
      // Otherwise a 4096x4096 file with maxSize 1024 skips two levels and reports a width of 1024.
      bool used = mips < 2 || maxSize == 0 || (w <= maxSize && h <= maxSize && d <= maxSize);
      if (used) {
        if (first) {
          info->width = w;
          info->height = h;
          info->depth = d;
          first = false;
        }
        info->subresources.push_back({static_cast<size_t>(pos), row, bytes});
      } else if (e == 0) {
        // Every element has the same level sizes and so skips the same levels; counting them once
        // per element would make mipCount too small.
        ++info->skippedMips;
      }
      // Skipped levels still occupy the file, so the position moves past them as well. A volume
      // level holds d slices, each of the size computed above.
      pos += bytes * d;
      // Testing after each level keeps pos no larger than size before the next addition, so the
      // sum cannot creep towards overflow. Extra bytes behind the last level are accepted.
      if (pos > size) {
        info->subresources.clear();
        return kDdsHandleEof;
      }
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      d = d > 1 ? d / 2 : 1;
    }
  }
  // Reached when even the smallest level in the file is larger than maxSize.
  if (info->subresources.empty()) return kDdsFail;
  info->mipCount = mips - info->skippedMips;
  return kDdsOk;
}

namespace {

// DXGI numbers of the device formats, in the order of gpu::Format.
constexpr uint32_t kDxgiOfFormat[gpu::kFormatCount] = {
    28, 87, 88, 65, 61, 71, 74, 77,    // RGBA8 .. BC3
    29, 91, 93, 31, 30, 32,            // RGBA8 sRGB, BGRA8 sRGB, BGRX8 sRGB, RGBA8 snorm/uint/sint
    49, 51, 50, 52, 63, 62, 64,        // RG8 unorm/snorm/uint/sint, R8 snorm/uint/sint
    56, 58, 57, 59, 54,                // R16 unorm/snorm/uint/sint/float
    35, 37, 36, 38, 34,                // RG16 unorm/snorm/uint/sint/float
    11, 13, 12, 14, 10,                // RGBA16 unorm/snorm/uint/sint/float
    41, 42, 43, 16, 17, 18,            // R32 float/uint/sint, RG32 float/uint/sint
    6, 7, 8, 2, 3, 4,                  // RGB32 float/uint/sint, RGBA32 float/uint/sint
    24, 25, 26, 67,                    // R10G10B10A2 unorm/uint, R11G11B10 float, R9G9B9E5
    85, 86, 115,                       // B5G6R5, B5G5R5A1, B4G4R4A4
    72, 75, 78, 80, 81, 83, 84, 95, 96, 98, 99,  // BC1-3 sRGB, BC4, BC5, BC6H, BC7
};

}  // namespace

// Linear search of the table; *out is written only on a match.
bool DxgiToDeviceFormat(uint32_t dxgi, gpu::Format* out) {
  for (int i = 0; i < gpu::kFormatCount; ++i) {
    if (kDxgiOfFormat[i] == dxgi) {
      *out = static_cast<gpu::Format>(i);
      return true;
    }
  }
  return false;
}

uint32_t DeviceFormatToDxgi(gpu::Format f) {
  const int i = static_cast<int>(f);
  return i >= 0 && i < gpu::kFormatCount ? kDxgiOfFormat[i] : 0;
}

namespace {

// Wording for log lines only. A cube's arraySize counts faces, so anything above 6 is more than
// one cube.
const char* DimensionName(const DdsInfo& info) {
  switch (info.dimension) {
    case DdsDimension::Texture1D: return info.arraySize > 1 ? "one-dimensional array" : "one-dimensional";
    case DdsDimension::Texture3D: return "volume";
    case DdsDimension::Texture2D: break;
  }
  if (info.isCube) return info.arraySize > 6 ? "cube map array" : "cube map";
  return info.arraySize > 1 ? "two-dimensional array" : "two-dimensional";
}

// The device texture of a checked file: every element's used levels, in the file's order.
int32_t CreateFromInfo(gpu::Device* device, const uint8_t* data, const DdsInfo& info,
                       gpu::TextureId* texture) {
  if (!device) return kDdsPointer;
  gpu::TextureDesc desc;
  desc.width = info.width;
  desc.height = info.height;
  desc.depth = info.depth;
  desc.mips = info.mipCount;
  desc.arraySize = info.arraySize;
  desc.kind = info.dimension == DdsDimension::Texture1D   ? gpu::TextureKind::Tex1D
              : info.dimension == DdsDimension::Texture3D ? gpu::TextureKind::Tex3D
              : info.isCube                               ? gpu::TextureKind::Cube
                                                          : gpu::TextureKind::Tex2D;
  if (!DxgiToDeviceFormat(info.format, &desc.format)) {
    log::Warn("dds: a %s texture of DXGI format %u: the device has no such format", DimensionName(info), info.format);
    return kDdsNotSupported;
  }
  if (const char* why = device->CannotCreate(desc)) {
    log::Warn("dds: the device cannot create a %s %s texture of %ux%ux%u: %s", DimensionName(info),
              gpu::FormatName(desc.format), info.width, info.height, info.depth, why);
    return kDdsNotSupported;
  }
  // The device receives a bare pointer with no length and has to rely on desc for the count, so
  // the list must hold exactly one entry per element and level.
  if (info.subresources.size() != size_t{info.arraySize} * info.mipCount) return kDdsFail;
  std::vector<gpu::MipData> mips;
  mips.reserve(info.subresources.size());
  // Level within the current element, counted from the first used one, as info.depth is. It
  // returns to 0 at each new element.
  uint32_t level = 0;
  for (const auto& s : info.subresources) {
    // A volume level holds its depth slices one after the other.
    const uint64_t slices = info.dimension == DdsDimension::Texture3D ? std::max(1u, info.depth >> level) : 1;
    // These entries point into the caller's file image, which must therefore stay alive until
    // CreateTexture returns. A volume of depth 8 passes 8, 4, 2 and then 1 slices.
    mips.push_back({data + s.offset, static_cast<size_t>(s.surfaceBytes * slices)});
    level = level + 1 == info.mipCount ? 0 : level + 1;
  }
  gpu::TextureId id = device->CreateTexture(desc, mips.data());
  if (!id) return kDdsFail;
  *texture = id;
  return kDdsOk;
}

}  // namespace

// Clears *texture and *alphaMode up front so that a failure leaves zeros there, while *infoOut is
// written only on success.
int32_t LoadDdsTexture(gpu::Device* device, const uint8_t* data, size_t size,
                       gpu::TextureId* texture, uint32_t maxSize, uint32_t* alphaMode,
                       DdsInfo* infoOut) {
  if (!device || !data || !texture) return kDdsInvalidArg;
  *texture = 0;
  if (alphaMode) *alphaMode = 0;
  DdsInfo info;
  int32_t hr = ParseDds(data, size, maxSize, &info);
  if (hr != kDdsOk) return hr;
  hr = CreateFromInfo(device, data, info, texture);
  // Retries after any creation failure, but only if the caller set no limit of its own and smaller
  // levels exist. A 16384x16384 file with 15 levels is tried again from its 8192 level with 14
  // levels.
  if (hr != kDdsOk && maxSize == 0 && info.headerMipCount > 1) {
    uint32_t retryMax = info.dimension == DdsDimension::Texture3D ? 2048 : 8192;
    DdsInfo again;
    int32_t hr2 = ParseDds(data, size, retryMax, &again);
    if (hr2 == kDdsOk) {
      hr2 = CreateFromInfo(device, data, again, texture);
      // The outputs must describe the texture that was really created, so the reduced layout
      // replaces the first one.
      if (hr2 == kDdsOk) info = again;
    }
    hr = hr2;
  }
  if (hr != kDdsOk) return hr;
  if (alphaMode) *alphaMode = info.alphaMode;
  if (infoOut) *infoOut = std::move(info);
  return kDdsOk;
}

// Builds a zeroed 128-byte header, fills in the fields that matter and appends the levels. The
// lengths of the levels are not compared with width, height or format; the caller has to supply
// matching data.
std::vector<uint8_t> WriteDds(uint32_t width, uint32_t height, gpu::Format format,
                              const std::vector<std::vector<uint8_t>>& mips) {
  std::vector<uint8_t> out(128, 0);
  Wr32(out, 0, kMagic);
  Wr32(out, 4, 124);
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
  bool bc = gpu::IsBlockCompressed(format);
  // This flag says how the field at byte 20 is to be read: the total bytes of the top level for
  // block formats, the bytes of one row for the others.
  flags |= bc ? 0x80000 : 0x8;
  if (mips.size() > 1) flags |= 0x20000;
  Wr32(out, 8, flags);
  Wr32(out, 12, height);
  Wr32(out, 16, width);
  Wr32(out, 20, static_cast<uint32_t>(bc ? gpu::LevelBytes(format, width, height)
                                         : gpu::RowBytes(format, width)));
  Wr32(out, 28, static_cast<uint32_t>(mips.size()));
  Wr32(out, 76, 32);
  // The flags and masks are the ones DdsPixelFormatToDxgi matches, so a written file reads back as
  // the same format. Change both places together.
  switch (format) {
    case gpu::Format::RGBA8:
      Wr32(out, 80, kPfRgb | 0x1);
      Wr32(out, 88, 32);
      Wr32(out, 92, 0xFF); Wr32(out, 96, 0xFF00); Wr32(out, 100, 0xFF0000); Wr32(out, 104, 0xFF000000);
      break;
    case gpu::Format::BGRA8:
      Wr32(out, 80, kPfRgb | 0x1);
      Wr32(out, 88, 32);
      Wr32(out, 92, 0xFF0000); Wr32(out, 96, 0xFF00); Wr32(out, 100, 0xFF); Wr32(out, 104, 0xFF000000);
      break;
    case gpu::Format::BGRX8:
      // Without the 0x1 bit and with the alpha mask left at zero, these masks read back as 88 and
      // not as the BGRA number 87.
      Wr32(out, 80, kPfRgb);
      Wr32(out, 88, 32);
      Wr32(out, 92, 0xFF0000); Wr32(out, 96, 0xFF00); Wr32(out, 100, 0xFF);
      break;
    case gpu::Format::A8:
      Wr32(out, 80, kPfAlpha);
      Wr32(out, 88, 8);
      Wr32(out, 104, 0xFF);
      break;
    case gpu::Format::R8:
      Wr32(out, 80, kPfLuminance);
      Wr32(out, 88, 8);
      Wr32(out, 92, 0xFF);
      break;
    case gpu::Format::BC1: Wr32(out, 80, kPfFourCC); Wr32(out, 84, FourCC('D', 'X', 'T', '1')); break;
    case gpu::Format::BC2: Wr32(out, 80, kPfFourCC); Wr32(out, 84, FourCC('D', 'X', 'T', '3')); break;
    case gpu::Format::BC3: Wr32(out, 80, kPfFourCC); Wr32(out, 84, FourCC('D', 'X', 'T', '5')); break;
    default: break;  // the writer makes files of the eight formats above only
  }
  uint32_t caps = 0x1000;
  if (mips.size() > 1) caps |= 0x8 | 0x400000;
  Wr32(out, 108, caps);
  // Levels follow each other without padding, just as ParseDds advances its position.
  for (const auto& m : mips) out.insert(out.end(), m.begin(), m.end());
  return out;
}

}  // namespace gumo
