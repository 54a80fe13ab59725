// Pictures that are not DDS textures: the second reader of texture files.
//
// Rules of this system:
// - A texture file the DDS loader refuses comes here (ResTex): PNG, JPEG and BMP images (decoded
//   by Debian's libpng, libjpeg-turbo and stb_image) and 24-bit RGB DDS files, whose texels are
//   widened to 32 bits. The result is a two-dimensional picture of the file's size:
//   RGBA8 rows for images, BGRX8 levels (every mip level of the file) for 24-bit DDS files.
// - The file is outside input: it is recognised by its first bytes only, sizes are checked before
//   anything is allocated (at most 16384 texels a side, as textures are), and a refused or
//   damaged file gives false with the reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo {

struct DecodedPicture {
  uint32_t width = 0, height = 0;
  gpu::Format format = gpu::Format::RGBA8;
  std::vector<std::vector<uint8_t>> mips;  // tightly packed rows, largest level first
};

// Size and format of a picture from its header, without decoding it.
bool PictureInfo(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, gpu::Format* format);

// Decodes a picture; false (with the reason in *why when given) when it is none this reader takes.
bool DecodePicture(const uint8_t* data, size_t size, DecodedPicture* out, std::string* why = nullptr);

}  // namespace gumo
