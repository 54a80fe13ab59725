// DDS loader checks, layout, writer round trip and files written by another tool.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "src/graphic/dds.h"
#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/recording_device.h"

namespace gumo {
namespace {

void Put32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A legacy RGBA8 file of w x h with `mips` levels and full pixel data.
std::vector<uint8_t> Legacy(uint32_t w, uint32_t h, uint32_t mips) {
  std::vector<std::vector<uint8_t>> levels;
  uint32_t lw = w, lh = h;
  for (uint32_t m = 0; m < std::max(1u, mips); ++m) {
    levels.emplace_back(size_t{lw} * lh * 4, 0x80);
    lw = lw > 1 ? lw / 2 : 1;
    lh = lh > 1 ? lh / 2 : 1;
  }
  auto f = WriteDds(w, h, gpu::Format::RGBA8, levels);
  Put32(f, 28, mips);
  return f;
}

// A header-only DX10 file (148 bytes) with the given extension fields.
std::vector<uint8_t> Dx10(uint32_t format, uint32_t dim, uint32_t misc, uint32_t arraySize,
                          uint32_t w = 4, uint32_t h = 4) {
  std::vector<uint8_t> f(148, 0);
  std::memcpy(f.data(), "DDS ", 4);
  Put32(f, 4, 124);
  Put32(f, 8, 0x1007);
  Put32(f, 12, h);
  Put32(f, 16, w);
  Put32(f, 28, 1);
  Put32(f, 76, 32);
  Put32(f, 80, 0x4);
  std::memcpy(&f[84], "DX10", 4);
  Put32(f, 128, format);
  Put32(f, 132, dim);
  Put32(f, 136, misc);
  Put32(f, 140, arraySize);
  return f;
}

TEST(DdsParseTest, ResultCodes) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    int32_t want;
  } cases[] = {
      {"127 bytes", [] { auto f = Legacy(4, 4, 1); f.resize(127); return f; }, kDdsFail},
      {"bad magic", [] { auto f = Legacy(4, 4, 1); f[0] = 'X'; return f; }, kDdsFail},
      {"header 123", [] { auto f = Legacy(4, 4, 1); Put32(f, 4, 123); return f; }, kDdsFail},
      {"pixel format 31", [] { auto f = Legacy(4, 4, 1); Put32(f, 76, 31); return f; }, kDdsFail},
      {"dx10 147 bytes", [] { auto f = Dx10(28, 3, 0, 1); f.resize(147); return f; }, kDdsFail},
      {"dx10 array 0", [] { return Dx10(28, 3, 0, 0); }, kDdsInvalidData},
      {"dx10 palette", [] { return Dx10(113, 3, 0, 1); }, kDdsNotSupported},
      {"dx10 unknown format", [] { return Dx10(200, 3, 0, 1); }, kDdsNotSupported},
      {"dx10 dimension 5", [] { return Dx10(28, 5, 0, 1); }, kDdsNotSupported},
      {"dx10 volume without flag", [] { return Dx10(28, 4, 0, 1); }, kDdsInvalidData},
      {"mip count 0 reads 1", [] { auto f = Legacy(4, 4, 1); Put32(f, 28, 0); return f; }, kDdsOk},
      {"mip count 16", [] { auto f = Legacy(4, 4, 1); Put32(f, 28, 16); return f; }, kDdsNotSupported},
      {"width 16385", [] { auto f = Legacy(4, 4, 1); Put32(f, 16, 16385); return f; }, kDdsNotSupported},
      {"truncated last mip", [] { auto f = Legacy(8, 8, 4); f.pop_back(); return f; }, kDdsHandleEof},
      {"24-bit rgb", [] { auto f = Legacy(4, 4, 1); Put32(f, 88, 24); return f; }, kDdsNotSupported},
      {"five cube faces", [] { auto f = Legacy(4, 4, 1); Put32(f, 112, 0x200 | 0x7C00); return f; },
       kDdsNotSupported},
      {"whole file", [] { return Legacy(8, 8, 4); }, kDdsOk},
  };
  for (const auto& c : cases) {
    auto f = c.make();
    DdsInfo info;
    EXPECT_EQ(ParseDds(f.data(), f.size(), 0, &info), c.want) << c.name;
  }
}

TEST(DdsLoadTest, MissingDeviceImageOrOutputIsInvalidArgument) {
  // Checked before the file: even a short file with a bad magic gives E_INVALIDARG here.
  const auto good = Legacy(4, 4, 1);
  std::vector<uint8_t> bad(16, 0);
  gpu::RecordingDevice dev;
  gpu::TextureId tex = 7;
  struct Case {
    const char* name;
    gpu::Device* device;
    const std::vector<uint8_t>* file;
    gpu::TextureId* out;
  } cases[] = {
      {"no device", nullptr, &good, &tex},
      {"no device, bad file", nullptr, &bad, &tex},
      {"no image", &dev, nullptr, &tex},
      {"no texture output", &dev, &good, nullptr},
  };
  for (const auto& c : cases) {
    tex = 7;
    uint32_t alpha = 9;
    const uint8_t* data = c.file ? c.file->data() : nullptr;
    const size_t size = c.file ? c.file->size() : 0;
    EXPECT_EQ(LoadDdsTexture(c.device, data, size, c.out, 0, &alpha), kDdsInvalidArg) << c.name;
  }
  EXPECT_TRUE(dev.textures.empty());
  ASSERT_EQ(LoadDdsTexture(&dev, good.data(), good.size(), &tex, 0, nullptr), kDdsOk);
  EXPECT_EQ(dev.textures.size(), 1u);
}

TEST(DdsParseTest, HugeLevelsDoNotWrapTheSizeCheck) {
  // 16384 x 16384 at 128 bits per pixel is exactly 2^32 bytes: a 32-bit size would wrap to 0.
  auto f = Dx10(2, 3, 0, 1, 16384, 16384);
  DdsInfo info;
  EXPECT_EQ(ParseDds(f.data(), f.size(), 0, &info), kDdsHandleEof);
  auto vol = Dx10(2, 4, 0, 1, 2048, 2048);
  Put32(vol, 8, 0x1007 | 0x800000);
  Put32(vol, 24, 2048);
  EXPECT_EQ(ParseDds(vol.data(), vol.size(), 0, &info), kDdsHandleEof);
  Put32(vol, 24, 2049);
  EXPECT_EQ(ParseDds(vol.data(), vol.size(), 0, &info), kDdsNotSupported);
}

TEST(DdsParseTest, CubeWithAllFacesAndMaxSizeSkipsMips) {
  auto cube = Legacy(4, 4, 1);
  Put32(cube, 112, 0x200 | 0xFE00);
  cube.resize(128 + 6 * 64, 0);
  DdsInfo info;
  ASSERT_EQ(ParseDds(cube.data(), cube.size(), 0, &info), kDdsOk);
  EXPECT_TRUE(info.isCube);
  EXPECT_EQ(info.arraySize, 6u);
  EXPECT_EQ(info.subresources.size(), 6u);

  auto big = Legacy(1024, 1024, 11);
  ASSERT_EQ(ParseDds(big.data(), big.size(), 256, &info), kDdsOk);
  EXPECT_EQ(info.width, 256u);
  EXPECT_EQ(info.height, 256u);
  EXPECT_EQ(info.mipCount, 9u);
  EXPECT_EQ(info.skippedMips, 2u);
  EXPECT_EQ(info.subresources[0].offset, 128u + 1024 * 1024 * 4 + 512 * 512 * 4);
}

TEST(DdsParseTest, LegacyFormatTable) {
  struct Case {
    uint32_t flags, fourcc, bits, r, g, b, a, dxgi;
  } cases[] = {
      {0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 28},
      {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 87},
      {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 88},
      {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, 85},
      {0x20000, 0, 8, 0xFF, 0, 0, 0, 61},
      {0x2, 0, 8, 0, 0, 0, 0xFF, 65},
      {0x4, 0x31545844, 0, 0, 0, 0, 0, 71},  // DXT1
      {0x4, 0x32545844, 0, 0, 0, 0, 0, 74},  // DXT2
      {0x4, 0x34545844, 0, 0, 0, 0, 0, 77},  // DXT4
      {0x4, 116, 0, 0, 0, 0, 0, 2},
      {0x44, 0x31545844, 32, 0, 0, 0, 0, 0},  // RGB with FourCC: RGB tested first
      {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0},
  };
  for (const auto& c : cases) {
    uint8_t pf[32] = {};
    std::vector<uint8_t> v(32);
    Put32(v, 0, 32);
    Put32(v, 4, c.flags);
    Put32(v, 8, c.fourcc);
    Put32(v, 12, c.bits);
    Put32(v, 16, c.r);
    Put32(v, 20, c.g);
    Put32(v, 24, c.b);
    Put32(v, 28, c.a);
    std::memcpy(pf, v.data(), 32);
    EXPECT_EQ(DdsPixelFormatToDxgi(pf), c.dxgi) << std::hex << c.flags << " " << c.fourcc;
  }
}

TEST(DdsParseTest, PremultipliedAlphaOfDxt2AndDxt4) {
  auto f = WriteDds(4, 4, gpu::Format::BC2, {std::vector<uint8_t>(16, 0)});
  std::memcpy(&f[84], "DXT2", 4);
  DdsInfo info;
  ASSERT_EQ(ParseDds(f.data(), f.size(), 0, &info), kDdsOk);
  EXPECT_EQ(info.format, 74u);
  EXPECT_EQ(info.alphaMode, 2u);
}

TEST(DdsWriterTest, RoundTripsEveryWrittenFormat) {
  struct Case {
    gpu::Format f;
    uint32_t dxgi;
  } cases[] = {{gpu::Format::RGBA8, 28}, {gpu::Format::BGRA8, 87}, {gpu::Format::BGRX8, 88},
               {gpu::Format::A8, 65},    {gpu::Format::R8, 61},    {gpu::Format::BC1, 71},
               {gpu::Format::BC2, 74},   {gpu::Format::BC3, 77}};
  for (const auto& c : cases) {
    std::vector<std::vector<uint8_t>> mips;
    uint32_t w = 8, h = 4;
    for (int m = 0; m < 4; ++m) {
      std::vector<uint8_t> level(gpu::LevelBytes(c.f, w, h));
      for (size_t i = 0; i < level.size(); ++i) level[i] = static_cast<uint8_t>(i * 7 + m);
      mips.push_back(level);
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    auto file = WriteDds(8, 4, c.f, mips);
    gpu::RecordingDevice dev;
    gpu::TextureId tex = 0;
    DdsInfo info;
    ASSERT_EQ(LoadDdsTexture(&dev, file.data(), file.size(), &tex, 0, nullptr, &info), kDdsOk)
        << int(c.f);
    EXPECT_EQ(info.format, c.dxgi);
    ASSERT_EQ(dev.textures.size(), 1u);
    const auto& rec = dev.textures[0].second;
    EXPECT_EQ(rec.desc.format, c.f);
    EXPECT_EQ(rec.desc.mips, 4u);
    ASSERT_EQ(rec.mips.size(), 4u);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(rec.mips[m], mips[m]) << int(c.f) << " mip " << m;
  }
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(std::string(GUMO_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The fixture image: 16x16 with quadrants red, green (top), blue, white at half alpha (bottom).
void ExpectQuadrants(const std::vector<uint8_t>& rgba, int tolerance, bool alpha) {
  struct Probe {
    int x, y;
    uint8_t c[4];
  } probes[] = {{2, 2, {255, 0, 0, 255}},
                {12, 2, {0, 255, 0, 255}},
                {2, 12, {0, 0, 255, 255}},
                {12, 12, {255, 255, 255, 128}}};
  for (const auto& p : probes) {
    const uint8_t* px = &rgba[(size_t(p.y) * 16 + p.x) * 4];
    for (int ch = 0; ch < (alpha ? 4 : 3); ++ch) {
      EXPECT_NEAR(px[ch], p.c[ch], tolerance) << p.x << "," << p.y << " channel " << ch;
    }
  }
}

TEST(DdsForeignFileTest, ImageMagickFilesLoadAsTheirSource) {
  struct Case {
    const char* file;
    gpu::Format format;
    int tolerance;
    bool alpha;
    uint32_t mips;
  } cases[] = {
      {"im_none.dds", gpu::Format::BGRA8, 0, true, 1},
      {"im_none_mips.dds", gpu::Format::BGRA8, 0, true, 5},
      {"im_dxt1.dds", gpu::Format::BC1, 8, false, 1},
      {"im_dxt5.dds", gpu::Format::BC3, 8, true, 1},
  };
  for (const auto& c : cases) {
    auto file = ReadFile(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    gpu::RecordingDevice dev;
    gpu::TextureId tex = 0;
    DdsInfo info;
    ASSERT_EQ(LoadDdsTexture(&dev, file.data(), file.size(), &tex, 0, nullptr, &info), kDdsOk)
        << c.file;
    EXPECT_EQ(info.width, 16u);
    EXPECT_EQ(info.mipCount, c.mips) << c.file;
    const auto& rec = dev.textures[0].second;
    EXPECT_EQ(rec.desc.format, c.format) << c.file;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gpu::ConvertToRgba8(c.format, 16, 16, rec.mips[0].data(), rec.mips[0].size(), &rgba));
    ExpectQuadrants(rgba, c.tolerance, c.alpha);
  }
}

TEST(BcDecodeTest, KnownBlocks) {
  // BC1: colour 0 pure red (0xF800), colour 1 black, indices all 0 -> red; 3-colour mode index 3
  // is transparent black.
  const uint8_t red[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> out;
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC1, 4, 4, red, 8, &out));
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[3], 255);
  const uint8_t transparent[8] = {0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC1, 4, 4, transparent, 8, &out));
  EXPECT_EQ(out[3], 0);
  // BC3 alpha end points 255 and 0 with index 1 everywhere -> alpha 0.
  uint8_t bc3[16] = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC3, 4, 4, bc3, 16, &out));
  EXPECT_EQ(out[3], 0);
  // Short data is refused.
  EXPECT_FALSE(gpu::DecodeBlockCompressed(gpu::Format::BC3, 8, 4, bc3, 16, &out));
}

}  // namespace
}  // namespace gumo
