// The picture reader for texture files the DDS loader refuses: PNG, BMP and JPEG files made by
// ImageMagick (tests/graphic/data/pictures), and a 24-bit DDS file written from the format's
// header table; and texture resources made from them through the game's own loading path.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/graphic/dds.h"
#include "src/graphic/picture.h"
#include "src/graphic/res_tex.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

std::vector<uint8_t> ReadPicture(const char* name) {
  std::ifstream f(std::string(GUMO_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void PicturePut32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A legacy DDS file of 24-bit RGB texels (masks red 0xFF0000, green 0xFF00, blue 0xFF), w x h,
// with the given levels' bytes after the 128-byte header.
std::vector<uint8_t> Rgb24Dds(uint32_t w, uint32_t h, uint32_t mips, const std::vector<uint8_t>& texels) {
  std::vector<uint8_t> f(128, 0);
  std::memcpy(f.data(), "DDS ", 4);
  PicturePut32(f, 4, 124);
  PicturePut32(f, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0));
  PicturePut32(f, 12, h);
  PicturePut32(f, 16, w);
  PicturePut32(f, 20, w * 3);
  PicturePut32(f, 28, mips);
  PicturePut32(f, 76, 32);
  PicturePut32(f, 80, 0x40);  // RGB
  PicturePut32(f, 88, 24);
  PicturePut32(f, 92, 0xFF0000);
  PicturePut32(f, 96, 0xFF00);
  PicturePut32(f, 100, 0xFF);
  PicturePut32(f, 108, 0x1000);
  f.insert(f.end(), texels.begin(), texels.end());
  return f;
}

TEST(PictureTest, ImagesMadeByAnotherToolDecodeToTheirPixels) {
  struct Case {
    const char* file;
    uint32_t w, h;
    std::vector<uint8_t> firstPixels;  // RGBA of the first pixels, as ImageMagick lists them
    int tolerance;
  } cases[] = {
      {"four.png", 4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 127}, 0},
      {"four.bmp", 4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255}, 0},
      // A lossy picture: ImageMagick's own decoder reads (50, 102, 204) everywhere.
      {"solid.jpg", 16, 8, {50, 102, 204, 255}, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = ReadPicture(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    DdsInfo info;
    EXPECT_NE(ParseDds(file.data(), file.size(), 0, &info), kDdsOk) << c.file;
    DecodedPicture p;
    std::string why;
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), &p, &why)) << c.file << ": " << why;
    EXPECT_EQ(p.width, c.w) << c.file;
    EXPECT_EQ(p.height, c.h) << c.file;
    EXPECT_EQ(p.format, gpu::Format::RGBA8) << c.file;
    ASSERT_EQ(p.mips.size(), 1u) << c.file;
    ASSERT_EQ(p.mips[0].size(), size_t{c.w} * c.h * 4) << c.file;
    for (size_t i = 0; i < c.firstPixels.size(); ++i) {
      EXPECT_NEAR(p.mips[0][i], c.firstPixels[i], c.tolerance) << c.file << " byte " << i;
    }
    uint32_t w = 0, h = 0;
    gpu::Format f;
    ASSERT_TRUE(PictureInfo(file.data(), file.size(), &w, &h, &f)) << c.file;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(PictureTest, TwentyFourBitDdsWidensEveryLevel) {
  // 2 x 1 then 1 x 1: texel bytes are blue, green, red.
  std::vector<uint8_t> file = Rgb24Dds(2, 1, 2, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90});
  DdsInfo info;
  EXPECT_EQ(ParseDds(file.data(), file.size(), 0, &info), kDdsNotSupported) << "the DDS loader refuses it";
  DecodedPicture p;
  std::string why;
  ASSERT_TRUE(DecodePicture(file.data(), file.size(), &p, &why)) << why;
  EXPECT_EQ(p.format, gpu::Format::BGRX8);
  ASSERT_EQ(p.mips.size(), 2u);
  EXPECT_EQ(p.mips[0], (std::vector<uint8_t>{0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255}));
  EXPECT_EQ(p.mips[1], (std::vector<uint8_t>{0x70, 0x80, 0x90, 255}));
}

TEST(PictureTest, RefusedFilesSayWhy) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither"},
      {"short 24-bit dds", [] { auto f = Rgb24Dds(4, 4, 1, std::vector<uint8_t>(47, 0)); return f; }(), "shorter"},
      {"24-bit dds with blue high", [] { auto f = Rgb24Dds(1, 1, 1, {1, 2, 3}); PicturePut32(f, 92, 0xFF); PicturePut32(f, 100, 0xFF0000); return f; }(),
       "colour masks"},
      {"24-bit cube", [] { auto f = Rgb24Dds(1, 1, 1, {1, 2, 3}); PicturePut32(f, 112, 0xFE00 | 0x200); return f; }(), "cube"},
      {"24-bit dds too wide", [] { auto f = Rgb24Dds(1, 1, 1, {1, 2, 3}); PicturePut32(f, 16, 16385); return f; }(), "16385x1"},
      {"truncated png", [] { auto f = ReadPicture("four.png"); f.resize(40); return f; }(), "PNG image"},
      {"truncated jpeg", [] { auto f = ReadPicture("solid.jpg"); f.resize(20); return f; }(), "JPEG image"},
      {"truncated bmp", [] { auto f = ReadPicture("four.bmp"); f.resize(20); return f; }(), "BMP image"},
      // ImageMagick's GIF: a format this reader does not take.
      {"gif", ReadPicture("four.gif"), "neither"},
  };
  for (const Case& c : cases) {
    DecodedPicture p;
    std::string why;
    EXPECT_FALSE(DecodePicture(c.file.data(), c.file.size(), &p, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

class PictureTextureTest : public RecordingGraphicTest {};

// Texture resources read what the DDS loader refuses through the picture reader: the device gets
// a flat texture of the picture's size and texels.
TEST_F(PictureTextureTest, TexturesOfPicturesTheDdsLoaderRefuses) {
  auto make = [](std::vector<uint8_t> bytes) {
    auto d = std::make_shared<ResDat>();
    d->bytes = std::move(bytes);
    return ResTex::FromData(d);
  };
  auto png = make(ReadPicture("four.png"));
  ASSERT_NE(png->DeviceTexture(), 0u);
  EXPECT_EQ(png->Width(), 4);
  EXPECT_EQ(png->Height(), 1);
  EXPECT_EQ(png->Format(), 28u) << "RGBA8";
  auto jpeg = make(ReadPicture("solid.jpg"));
  EXPECT_EQ(jpeg->Width(), 16);
  EXPECT_EQ(jpeg->Height(), 8);
  auto dds24 = make(Rgb24Dds(1, 1, 1, {1, 2, 3}));
  ASSERT_NE(dds24->DeviceTexture(), 0u);
  EXPECT_EQ(dds24->Format(), 88u) << "BGRX8";
  for (const auto& [id, rec] : rec_->textures) {
    if (id == png->DeviceTexture()) {
      EXPECT_EQ(rec.desc.format, gpu::Format::RGBA8);
      EXPECT_EQ(std::vector<uint8_t>(rec.mips[0].begin(), rec.mips[0].begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    }
    if (id == dds24->DeviceTexture()) EXPECT_EQ(rec.mips[0], (std::vector<uint8_t>{1, 2, 3, 255}));
  }
  auto nothing = make({'n', 'o', 'p', 'e'});
  EXPECT_EQ(nothing->DeviceTexture(), 0u);
  EXPECT_EQ(nothing->Width(), 0);
}

}  // namespace
}  // namespace gumo
