// Sizes of the texel formats.
#include "src/platform/gpu/device.h"

namespace gumo::gpu {

bool IsBlockCompressed(Format f) {
  return f == Format::BC1 || f == Format::BC2 || f == Format::BC3;
}

uint32_t FormatUnitBytes(Format f) {
  switch (f) {
    case Format::RGBA8:
    case Format::BGRA8:
    case Format::BGRX8: return 4;
    case Format::A8:
    case Format::R8: return 1;
    case Format::BC1: return 8;
    case Format::BC2:
    case Format::BC3: return 16;
  }
  return 4;
}

uint64_t RowBytes(Format f, uint32_t w) {
  if (IsBlockCompressed(f)) {
    uint64_t blocks = (uint64_t{w} + 3) / 4;
    if (blocks == 0) blocks = 1;
    return blocks * FormatUnitBytes(f);
  }
  return uint64_t{w} * FormatUnitBytes(f);
}

uint64_t LevelBytes(Format f, uint32_t w, uint32_t h) {
  if (IsBlockCompressed(f)) {
    uint64_t rows = (uint64_t{h} + 3) / 4;
    if (rows == 0) rows = 1;
    return RowBytes(f, w) * rows;
  }
  return RowBytes(f, w) * h;
}

}  // namespace gumo::gpu
