/*
 * Writes 8-bit RGBA images to PNG files, reads them back, and judges a rendered image against a
 * stored golden. The comparison either rewrites the golden and succeeds at once, or reads it,
 * requires equal sizes and counts the pixels beyond the tolerance. Writing goes through libpng's
 * row interface, reading through its simplified one, so the two report errors differently: a jump
 * and a return value.
 */
#include "tests/graphic/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace gumo::test {

bool WritePng(const std::string& path, const Image& img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error callbacks given, libpng reports a failure in the calls below by jumping back
  // here, so this must precede them. The file was already truncated on opening and stays behind
  // incomplete.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height),
               8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) {
    // Rows are packed without padding: at width 4, row 1 starts at byte 16.
    png_write_row(png, const_cast<png_bytep>(&img.rgba[size_t(y) * img.width * 4]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

bool ReadPng(const std::string& path, Image* img) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, path.c_str())) return false;
  im.format = PNG_FORMAT_RGBA;
  img->width = static_cast<int>(im.width);
  img->height = static_cast<int>(im.height);
  // PNG_IMAGE_SIZE depends on the format, so RGBA is set first, giving width * height * 4 bytes.
  img->rgba.resize(PNG_IMAGE_SIZE(im));
  bool ok = png_image_finish_read(&im, nullptr, img->rgba.data(), 0, nullptr) != 0;
  png_image_free(&im);
  return ok;
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         int tol, double maxFraction) {
  std::string golden = std::string(GUMO_GOLDEN_DIR) + "/" + name + ".png";
  if (std::getenv("GUMO_UPDATE_GOLDENS")) {
    if (!WritePng(golden, actual)) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  Image want;
  if (!ReadPng(golden, &want)) return ::testing::AssertionFailure() << "no golden " << golden;
  // Equal sizes let the loop below index both buffers with one offset.
  if (want.width != actual.width || want.height != actual.height) {
    return ::testing::AssertionFailure() << name << ": size " << actual.width << "x"
                                         << actual.height << ", golden " << want.width << "x"
                                         << want.height;
  }
  size_t differ = 0;
  int worst = 0;
  for (size_t i = 0; i < want.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(want.rgba[i + c]) - int(actual.rgba[i + c])));
    worst = std::max(worst, d);
    if (d > tol) ++differ;
  }
  size_t pixels = want.rgba.size() / 4;
  // The limit itself passes: of 10000 pixels at 0.005, 50 may differ and 51 fail.
  if (static_cast<double>(differ) > maxFraction * static_cast<double>(pixels)) {
    WritePng(name + ".actual.png", actual);
    return ::testing::AssertionFailure() << name << ": " << differ << " of " << pixels
                                         << " pixels differ (worst " << worst << "); wrote "
                                         << name << ".actual.png";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gumo::test
