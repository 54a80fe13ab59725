// Fuzz target of the picture reader: any byte string gives a picture whose levels hold exactly
// their texels, or a refusal; never a bad read.
#include <cstddef>
#include <cstdint>

#include "src/graphic/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t w = 0, h = 0;
  gumo::gpu::Format f;
  const bool known = gumo::PictureInfo(data, size, &w, &h, &f);
  // A few bytes can claim a picture of up to 16384 x 16384 texels (1 GiB, taken as the file
  // says): pictures above 4 million texels are only looked at, so every run stays short.
  if (known && uint64_t{w} * h > (uint64_t{1} << 22)) return 0;
  gumo::DecodedPicture p;
  if (gumo::DecodePicture(data, size, &p)) {
    if (!known || p.width != w || p.height != h || p.format != f || p.mips.empty()) __builtin_trap();
    uint32_t lw = p.width, lh = p.height;
    for (const auto& level : p.mips) {
      if (level.size() != size_t{lw} * lh * 4) __builtin_trap();
      lw = lw > 1 ? lw / 2 : 1;
      lh = lh > 1 ? lh / 2 : 1;
    }
  }
  return 0;
}
