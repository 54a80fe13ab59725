// Encoder of the block-compressed formats BC1 and BC3 (the generator writes its large sheets
// in them); the decoder is bc_decode.h.
//
// A block's end points are the corners of the bounding box of its colours (so a block of two
// colours that RGB565 holds keeps them exactly) and each texel takes the nearest of the block's
// palette;
// BC3's alpha uses the block's smallest and largest alpha with the eight-step ramp.
#pragma once
#include <cstdint>
#include <vector>

namespace gumo::gpu {

// Encodes w x h RGBA8 texels (w and h multiples of 4); BC1 always uses its four-colour mode
// (every texel opaque). Returns an empty vector for sizes that are not multiples of 4.
std::vector<uint8_t> EncodeBc1(uint32_t w, uint32_t h, const uint8_t* rgba);
std::vector<uint8_t> EncodeBc3(uint32_t w, uint32_t h, const uint8_t* rgba);

}  // namespace gumo::gpu
