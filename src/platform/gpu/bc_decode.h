// Software decoder of the block-compressed formats BC1, BC2 and BC3 into RGBA8.
#pragma once
#include <cstdint>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {

// Decodes one level of w x h texels from `data` (at least LevelBytes bytes) into tightly packed
// RGBA8 rows. Returns false when the data is too short or the format is not a BC format.
bool DecodeBlockCompressed(Format f, uint32_t w, uint32_t h, const uint8_t* data, size_t size,
                           std::vector<uint8_t>* rgba);

// Converts one level of any format to RGBA8 as the sampler would read it (A8 gives (0,0,0,a),
// R8 gives (r,0,0,255), BGRX8 an alpha of 255).
bool ConvertToRgba8(Format f, uint32_t w, uint32_t h, const uint8_t* data, size_t size,
                    std::vector<uint8_t>* rgba);

}  // namespace gumo::gpu
