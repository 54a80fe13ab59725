// The picture reader for texture files the DDS loader refuses.
#include "src/graphic/picture.h"

#include <climits>
#include <cstring>

#include "src/system/core/bytes.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

// Debian's stb_image, built here for BMP files only (no file access, no format guessed from
// bytes that are not its own). PNG and JPEG files go to libpng and libjpeg-turbo.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image applies this limit itself, so it is kept equal to kPictureMaxSide: a lower value here
// would turn away BMP files that SideFits accepts.
#define STBI_MAX_DIMENSIONS 16384
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#include <stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gumo {
namespace {

constexpr uint32_t kPictureMaxSide = 16384;

void Say(std::string* why, const std::string& text) {
  if (why) *why = text;
}

enum class ImageKind { kNone, kPng, kJpeg, kBmp };

// The image formats read here, by their first bytes.
ImageKind KindOf(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return ImageKind::kPng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageKind::kJpeg;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageKind::kBmp;
  return ImageKind::kNone;
}

bool SideFits(uint64_t w, uint64_t h) { return w > 0 && h > 0 && w <= kPictureMaxSide && h <= kPictureMaxSide; }

// PNG through libpng's whole-image reader, as RGBA8.
bool DecodePng(const uint8_t* data, size_t size, bool decode, DecodedPicture* out, std::string* why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // libpng reads only the header here and fills in width and height; the texels wait for
  // png_image_finish_read. On failure libpng has already released its own state, and only the
  // message is left to use.
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    Say(why, std::string("a PNG image whose header does not read: ") + image.message);
    return false;
  }
  if (!SideFits(image.width, image.height)) {
    png_image_free(&image);
    Say(why, "a PNG image of " + std::to_string(image.width) + "x" + std::to_string(image.height));
    return false;
  }
  out->width = image.width, out->height = image.height, out->format = gpu::Format::RGBA8;
  if (!decode) {
    // A header-only call stops between begin and finish, so libpng's state must be freed by hand;
    // a finished read frees it itself.
    png_image_free(&image);
    return true;
  }
  // Asking for this format makes libpng convert palette, grey or 16-bit files to four 8-bit
  // channels. It must be set before PNG_IMAGE_SIZE, which works out the buffer from it: a 10x5
  // picture needs 10 * 5 * 4 = 200 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> texels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, texels.data(), 0, nullptr)) {
    Say(why, std::string("a PNG image that does not decode: ") + image.message);
    png_image_free(&image);
    return false;
  }
  out->mips.push_back(std::move(texels));
  return true;
}

// JPEG through libjpeg-turbo, as RGBA8. Its errors come back through longjmp to here.
struct JpegErrors {
  // Must stay the first member: libjpeg knows only the jpeg_error_mgr pointer, and JpegFail casts
  // it back to the whole JpegErrors.
  jpeg_error_mgr mgr;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which would end the process. It must not return, as
// libjpeg does not expect to go on after an error, so it stores the message and jumps to the
// setjmp in DecodeJpeg.
void JpegFail(j_common_ptr info) {
  JpegErrors* e = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->back, 1);
}

// Receives warnings and trace messages, which unlike errors do not stop the decode; doing nothing
// keeps them off stderr.
void JpegQuiet(j_common_ptr, int) {}

bool DecodeJpeg(const uint8_t* data, size_t size, bool decode, DecodedPicture* out, std::string* why) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  std::vector<uint8_t> texels;
  info.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = JpegFail;
  errors.mgr.emit_message = JpegQuiet;
  errors.message[0] = 0;
  // setjmp returns 0 on the first pass and 1 when JpegFail jumps back. It must run before the
  // libjpeg calls below, or an early error would jump through a buffer not yet filled.
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    Say(why, std::string("a JPEG image that does not decode: ") + errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!SideFits(info.image_width, info.image_height)) {
    Say(why, "a JPEG image of " + std::to_string(info.image_width) + "x" + std::to_string(info.image_height));
    jpeg_destroy_decompress(&info);
    return false;
  }
  out->width = info.image_width, out->height = info.image_height, out->format = gpu::Format::RGBA8;
  if (decode) {
    // Selects the libjpeg-turbo output of four bytes per pixel with alpha 255. It has to stand
    // between jpeg_read_header, which picks a default, and jpeg_start_decompress, which acts on
    // it.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t row = size_t{out->width} * 4;
    texels.resize(row * out->height);
    // output_scanline counts the rows done, so it also places the next one: at width 100 a row is
    // 400 bytes and row 3 starts at byte 1200.
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {texels.data() + row * info.output_scanline};
      jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    out->mips.push_back(std::move(texels));
  }
  jpeg_destroy_decompress(&info);
  return true;
}

// BMP through stb_image, as RGBA8.
bool DecodeBmp(const uint8_t* data, size_t size, bool decode, DecodedPicture* out, std::string* why) {
  // stb_image takes its length as an int, so a larger size would be cut by the casts below.
  if (size > INT_MAX) {
    Say(why, "a BMP image larger than 2 GiB");
    return false;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp) || !SideFits(uint32_t(w), uint32_t(h))) {
    Say(why, std::string("a BMP image whose header does not read: ") + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    return false;
  }
  out->width = uint32_t(w), out->height = uint32_t(h), out->format = gpu::Format::RGBA8;
  if (!decode) return true;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!pixels) {
    Say(why, std::string("a BMP image that does not decode: ") + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    return false;
  }
  out->mips.emplace_back(pixels, pixels + size_t(out->width) * out->height * 4);
  stbi_image_free(pixels);
  return true;
}

bool ReadImage(const uint8_t* data, size_t size, bool decode, DecodedPicture* out, std::string* why) {
  switch (KindOf(data, size)) {
    case ImageKind::kPng: return DecodePng(data, size, decode, out, why);
    case ImageKind::kJpeg: return DecodeJpeg(data, size, decode, out, why);
    case ImageKind::kBmp: return DecodeBmp(data, size, decode, out, why);
    case ImageKind::kNone: break;
  }
  Say(why, "neither a PNG, BMP or JPEG image nor a 24-bit DDS file");
  return false;
}

// A legacy DDS file of 24-bit RGB texels (red in the high byte): the one DDS layout of a flat
// picture the DDS loader does not take. Its levels follow the 128-byte header, rows packed.
struct Rgb24Dds {
  uint32_t width = 0, height = 0, mips = 1;
};

// kNotOne lets the caller try the image formats and leaves why untouched; kRefused means the file
// has this layout but cannot be used, with the reason already given.
enum class DdsRead { kNotOne, kRefused, kRead };

DdsRead ReadRgb24Dds(const uint8_t* d, size_t n, Rgb24Dds* out, std::string* why) {
  using bytes::Le32;
  // The length test comes first, so the header reads below stay within the 128 bytes. The sizes
  // 124 for the header and 32 for its pixel format are fixed by the DDS format.
  if (n < 128 || std::memcmp(d, "DDS ", 4) != 0 || Le32(d + 4) != 124 || Le32(d + 76) != 32) return DdsRead::kNotOne;
  const uint32_t pfFlags = Le32(d + 80);
  if (!(pfFlags & 0x40) || (pfFlags & 0x4) || Le32(d + 88) != 24) return DdsRead::kNotOne;
  if (Le32(d + 92) != 0xFF0000 || Le32(d + 96) != 0xFF00 || Le32(d + 100) != 0xFF) {
    Say(why, "a 24-bit DDS file whose colour masks are not red, green, blue from the high byte");
    return DdsRead::kRefused;
  }
  if ((Le32(d + 8) & 0x800000) || (Le32(d + 112) & 0x200)) {
    Say(why, "a 24-bit DDS file of a volume or cube map: only flat pictures are widened");
    return DdsRead::kRefused;
  }
  out->height = Le32(d + 12);
  out->width = Le32(d + 16);
  out->mips = Le32(d + 28) == 0 ? 1 : Le32(d + 28);
  // 15 levels are the full chain of the largest side: 16384 halves 14 times to reach 1. The limit
  // also keeps the loop below short whatever count the header holds.
  if (out->width == 0 || out->height == 0 || out->width > kPictureMaxSide || out->height > kPictureMaxSide ||
      out->mips > 15) {
    Say(why, "a 24-bit DDS file of " + std::to_string(out->width) + "x" + std::to_string(out->height) +
                 " with " + std::to_string(out->mips) + " levels");
    return DdsRead::kRefused;
  }
  // Adds up the bytes the levels need, each side halving down to a floor of 1. For 4x2 with 3
  // levels: 128 + 24 + 6 + 3 = 161 bytes, from 4x2, 2x1 and 1x1 at 3 bytes a texel. DecodePicture
  // walks the same sizes without checking again, so the two loops must agree.
  uint64_t need = 128;
  uint32_t w = out->width, h = out->height;
  for (uint32_t m = 0; m < out->mips; ++m) {
    need += uint64_t{w} * h * 3;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  if (need > n) {
    Say(why, "a 24-bit DDS file shorter than its levels (" + std::to_string(n) + " of " + std::to_string(need) +
                 " bytes)");
    return DdsRead::kRefused;
  }
  return DdsRead::kRead;
}

}  // namespace

// Tries the readers in the same order as DecodePicture, so both report the same size and format
// for a file. The outputs are written only on success. A refused 24-bit DDS file goes on to
// ReadImage, matches none of its signatures and so gives false as well.
bool PictureInfo(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, gpu::Format* format) {
  if (!data) return false;
  Rgb24Dds dds;
  if (ReadRgb24Dds(data, size, &dds, nullptr) == DdsRead::kRead) {
    *width = dds.width, *height = dds.height, *format = gpu::Format::BGRX8;
    return true;
  }
  DecodedPicture header;
  if (!ReadImage(data, size, false, &header, nullptr)) return false;
  *width = header.width, *height = header.height, *format = header.format;
  return true;
}

bool DecodePicture(const uint8_t* data, size_t size, DecodedPicture* out, std::string* why) {
  *out = DecodedPicture{};
  if (!data) {
    Say(why, "no data");
    return false;
  }
  Rgb24Dds dds;
  const DdsRead read = ReadRgb24Dds(data, size, &dds, why);
  if (read == DdsRead::kRefused) return false;
  if (read == DdsRead::kRead) {
    out->width = dds.width, out->height = dds.height, out->format = gpu::Format::BGRX8;
    // Skips the header. ReadRgb24Dds has checked that the levels lie within size, so p does not
    // pass the end.
    const uint8_t* p = data + 128;
    uint32_t w = dds.width, h = dds.height;
    for (uint32_t m = 0; m < dds.mips; ++m) {
      const size_t texels = size_t{w} * h;
      std::vector<uint8_t> level(texels * 4);
      // Bytes blue, green, red of each texel, and an alpha of 255.
      for (size_t i = 0; i < texels; ++i) {
        level[i * 4 + 0] = p[i * 3 + 0];
        level[i * 4 + 1] = p[i * 3 + 1];
        level[i * 4 + 2] = p[i * 3 + 2];
        level[i * 4 + 3] = 255;
      }
      p += texels * 3;
      out->mips.push_back(std::move(level));
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    return true;
  }
  // The decoders set the size before they decode, so a failure must clear the picture again rather
  // than leave a size with no levels.
  if (!ReadImage(data, size, true, out, why)) {
    *out = DecodedPicture{};
    return false;
  }
  return true;
}

}  // namespace gumo
