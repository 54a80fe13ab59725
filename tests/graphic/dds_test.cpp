// DDS loader checks, layout, writer round trip and files written by another tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "src/graphic/dds.h"
#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/recording_device.h"
#include "tests/graphic/dds_files.h"

namespace gumo {
namespace {

// Builds DDS files in memory, damages or overrides single header fields at fixed byte offsets, and
// compares the loader's result with values written out by hand. Parse tests look at the DdsInfo
// that ParseDds fills. Load tests run LoadDdsTexture against a RecordingDevice, whose records give
// back the description and bytes of the texture created. Further tests check the writer by loading
// what it wrote, read fixture files from disk and decode single compressed blocks. Numbers go in
// low byte first, and the bytes being patched must already exist, because the helper does not grow
// the vector.
void Put32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A legacy RGBA8 file of w x h with `mips` levels and full pixel data.
std::vector<uint8_t> Legacy(uint32_t w, uint32_t h, uint32_t mips) {
  // Each level holds four bytes of 0x80 per texel, and a side that reaches 1 stays 1. Legacy(8, 8,
  // 4) gives 8x8, 4x4, 2x2 and 1x1, which is 256 + 64 + 16 + 4 = 340 bytes after the 128-byte
  // header.
  std::vector<std::vector<uint8_t>> levels;
  uint32_t lw = w, lh = h;
  for (uint32_t m = 0; m < std::max(1u, mips); ++m) {
    levels.emplace_back(size_t{lw} * lh * 4, 0x80);
    lw = lw > 1 ? lw / 2 : 1;
    lh = lh > 1 ? lh / 2 : 1;
  }
  auto f = WriteDds(w, h, gpu::Format::RGBA8, levels);
  // Sets the count field to the caller's number even when it is 0. In that case one level was
  // still written, because the loop above runs at least once.
  Put32(f, 28, mips);
  return f;
}

// A header-only DX10 file (148 bytes) with the given extension fields.
std::vector<uint8_t> Dx10(uint32_t format, uint32_t dim, uint32_t misc, uint32_t arraySize,
                          uint32_t w = 4, uint32_t h = 4) {
  // No texel data follows, so a case built on this must be refused before the size check, or else
  // expects kDdsHandleEof. The flags 0x1007 leave out the depth bit 0x800000, so a volume needs
  // that bit and the depth at offset 24 patched in by the test.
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

// The sizes 127 and 147 are one byte short of the legacy header and of the header with its
// extension. Several cases also pin the order of the checks: the files with mip count 16, width
// 16385 or five faces hold only one 4x4 level, yet must give kDdsNotSupported and not
// kDdsHandleEof. The truncated file lacks one byte of its 1x1 level, so sizes have to be summed
// down to the last level.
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
  // The maximum size is 0 here, which means no level is skipped. The case name is printed on
  // failure because the result codes alone would not tell which file was wrong.
  for (const auto& c : cases) {
    auto f = c.make();
    DdsInfo info;
    EXPECT_EQ(ParseDds(f.data(), f.size(), 0, &info), c.want) << c.name;
  }
}

TEST(DdsLoadTest, MissingDeviceImageOrOutputIsInvalidArgument) {
  // Checked before the file: even a short file with a bad magic gives E_INVALIDARG here.
  const auto good = Legacy(4, 4, 1);
  // Both too short for a header and without the magic, so ParseDds would refuse it too. The case
  // that uses it shows which check wins.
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
    // A case without a file passes a null pointer with size 0.
    const uint8_t* data = c.file ? c.file->data() : nullptr;
    const size_t size = c.file ? c.file->size() : 0;
    EXPECT_EQ(LoadDdsTexture(c.device, data, size, c.out, 0, &alpha), kDdsInvalidArg) << c.name;
  }
  // The cases with a device share this one, so a single check after the loop covers them: a
  // refused call must not leave a texture behind.
  EXPECT_TRUE(dev.textures.empty());
  // The same file and device succeed once each required argument is present, so the refusals above
  // came from the missing argument. A null alpha pointer is accepted, which makes that output
  // optional.
  ASSERT_EQ(LoadDdsTexture(&dev, good.data(), good.size(), &tex, 0, nullptr), kDdsOk);
  EXPECT_EQ(dev.textures.size(), 1u);
}

// Every kind of texture the checks let through is created, in the device format of its DXGI
// number (the numbers and formats below are from the DXGI format list, not from the loader).
TEST(DdsLoadTest, CreatesEveryKindOfTextureTheDeviceHolds) {
  using gpu::Format;
  using gpu::TextureKind;
  const uint32_t faces[6] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
  // Two texels of 16 bits with 5-6-5 masks. The bytes 00 F8 read as 0xF800, full red, and 1F 00 as
  // 0x001F, full blue.
  std::vector<uint8_t> legacy565 = test::DdsHeader(2, 1, 1);
  test::DdsPut32(legacy565, 80, 0x40);
  test::DdsPut32(legacy565, 88, 16);
  test::DdsPut32(legacy565, 92, 0xF800);
  test::DdsPut32(legacy565, 96, 0x7E0);
  test::DdsPut32(legacy565, 100, 0x1F);
  legacy565.insert(legacy565.end(), {0x00, 0xF8, 0x1F, 0x00});
  std::vector<uint8_t> halfFloat = test::DdsHeader(1, 1, 1);
  test::DdsPut32(halfFloat, 80, 0x4);
  test::DdsPut32(halfFloat, 84, 113);  // FourCC value 113: R16G16B16A16_FLOAT
  // One texel of four 16-bit channels takes 8 bytes after the 128-byte header.
  halfFloat.resize(128 + 8, 0x3C);
  // The expected arraySize counts faces, not cubes. The cube array file says 2 in its extension
  // and must come out as 12, so its payload is 12 faces of one 4-byte texel. For a volume, depth
  // holds the slices and arraySize stays 1.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Format format;
    TextureKind kind;
    uint32_t w, h, depth, arraySize, mips;
  } cases[] = {
      {"BC7", test::Dx10Dds(98, 3, 0, 1, 4, 4, 1, 1, test::Bc7SolidBlock(127, 64, 0, 127)), Format::BC7,
       TextureKind::Tex2D, 4, 4, 1, 1, 1},
      {"BC7 sRGB", test::Dx10Dds(99, 3, 0, 1, 4, 4, 1, 1, std::vector<uint8_t>(16, 0)), Format::BC7_SRGB,
       TextureKind::Tex2D, 4, 4, 1, 1, 1},
      {"BC6H", test::Dx10Dds(95, 3, 0, 1, 4, 4, 1, 1, std::vector<uint8_t>(16, 0)), Format::BC6H_UF16,
       TextureKind::Tex2D, 4, 4, 1, 1, 1},
      {"BC4 (ATI1)", [] { auto f = test::DdsHeader(4, 4, 1); test::DdsPut32(f, 80, 0x4); std::memcpy(&f[84], "ATI1", 4);
                          f.resize(128 + 8, 0); return f; }(), Format::BC4, TextureKind::Tex2D, 4, 4, 1, 1, 1},
      {"BC5", test::Dx10Dds(83, 3, 0, 1, 8, 4, 1, 1, std::vector<uint8_t>(32, 0)), Format::BC5,
       TextureKind::Tex2D, 8, 4, 1, 1, 1},
      {"legacy cube", test::RgbaCubeDds(2, faces), Format::RGBA8, TextureKind::Cube, 2, 2, 1, 6, 1},
      {"cube array", test::Dx10Dds(28, 3, 4, 2, 1, 1, 1, 1, std::vector<uint8_t>(12 * 4, 9)), Format::RGBA8,
       TextureKind::Cube, 1, 1, 1, 12, 1},
      {"2D array", test::Dx10Dds(87, 3, 0, 3, 2, 2, 1, 1, std::vector<uint8_t>(3 * 16, 5)), Format::BGRA8,
       TextureKind::Tex2D, 2, 2, 1, 3, 1},
      {"1D R16F", test::Dx10Dds(54, 2, 0, 1, 8, 1, 1, 1, std::vector<uint8_t>(16, 0)), Format::R16F,
       TextureKind::Tex1D, 8, 1, 1, 1, 1},
      {"volume", test::Dx10Dds(28, 4, 0, 1, 2, 2, 2, 2, std::vector<uint8_t>(2 * 2 * 2 * 4 + 4, 7)),
       Format::RGBA8, TextureKind::Tex3D, 2, 2, 2, 1, 2},
      {"legacy B5G6R5", legacy565, Format::B5G6R5, TextureKind::Tex2D, 2, 1, 1, 1, 1},
      {"FourCC 113", halfFloat, Format::RGBA16F, TextureKind::Tex2D, 1, 1, 1, 1, 1},
      {"R10G10B10A2", test::Dx10Dds(24, 3, 0, 1, 1, 1, 1, 1, {1, 2, 3, 4}), Format::RGB10A2,
       TextureKind::Tex2D, 1, 1, 1, 1, 1},
  };
  // A new device for each case keeps the record under test at index 0.
  for (const Case& c : cases) {
    gpu::RecordingDevice dev;
    gpu::TextureId tex = 0;
    ASSERT_EQ(LoadDdsTexture(&dev, c.file.data(), c.file.size(), &tex, 0, nullptr), kDdsOk) << c.name;
    ASSERT_EQ(dev.textures.size(), 1u) << c.name;
    const auto& r = dev.textures[0].second;
    EXPECT_EQ(r.desc.format, c.format) << c.name;
    EXPECT_EQ(r.desc.kind, c.kind) << c.name;
    EXPECT_EQ(r.desc.width, c.w) << c.name;
    EXPECT_EQ(r.desc.height, c.h) << c.name;
    EXPECT_EQ(r.desc.depth, c.depth) << c.name;
    EXPECT_EQ(r.desc.arraySize, c.arraySize) << c.name;
    EXPECT_EQ(r.desc.mips, c.mips) << c.name;
    // The recorder keeps one flat list of levels for the whole texture, so its length is elements
    // times levels: 12 x 1 for the cube array and 1 x 2 for the volume. The slices of a volume
    // level share one entry.
    EXPECT_EQ(r.mips.size(), size_t{c.arraySize} * c.mips) << c.name;
  }
}

// The texels go to the device element by element: a cube map's faces in the file's order, a
// volume's levels with all their slices.
TEST(DdsLoadTest, ElementsAndSlicesReachTheDevice) {
  // The high digit of each byte names the channel and the low digit the face, so a swapped face or
  // channel shows in the bytes. Face 5 must arrive as 15 25 35 45 in hex.
  const uint32_t faces[6] = {0x10203040, 0x11213141, 0x12223242, 0x13233343, 0x14243444, 0x15253545};
  std::vector<uint8_t> cube = test::RgbaCubeDds(1, faces);
  gpu::RecordingDevice dev;
  gpu::TextureId tex = 0;
  ASSERT_EQ(LoadDdsTexture(&dev, cube.data(), cube.size(), &tex, 0, nullptr), kDdsOk);
  const gpu::RecordingDevice::TextureRecord r = dev.textures[0].second;  // a copy: the view adds a record
  ASSERT_EQ(r.mips.size(), 6u);
  EXPECT_EQ(r.mips[0], (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(r.mips[5], (std::vector<uint8_t>{0x15, 0x25, 0x35, 0x45}));
  gpu::TextureId view = dev.CreateView2D(tex);
  ASSERT_NE(view, 0u);
  EXPECT_EQ(dev.textures.back().second.desc.kind, gpu::TextureKind::Tex2D);
  EXPECT_EQ(dev.textures.back().second.mips[0], r.mips[0]) << "the flat view shows face +x";

  std::vector<uint8_t> payload;
  // The counting bytes mark where each level starts. Level 0 takes 2 x 2 x 2 x 4 = 32 bytes,
  // values 0 to 31, so the 1x1x1 level must begin at value 32.
  for (int i = 0; i < 36; ++i) payload.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> volume = test::Dx10Dds(28, 4, 0, 1, 2, 2, 2, 2, payload);
  gpu::RecordingDevice vdev;
  ASSERT_EQ(LoadDdsTexture(&vdev, volume.data(), volume.size(), &tex, 0, nullptr), kDdsOk);
  const auto& v = vdev.textures[0].second;
  ASSERT_EQ(v.mips.size(), 2u);
  EXPECT_EQ(v.mips[0].size(), 32u) << "2 x 2 x 2 texels";
  EXPECT_EQ(v.mips[1], (std::vector<uint8_t>{32, 33, 34, 35}));
  EXPECT_EQ(vdev.CreateView2D(tex), 0u) << "a volume has no flat view";
}

// Only what the device cannot hold is refused, with ERROR_NOT_SUPPORTED.
TEST(DdsLoadTest, RefusesWhatTheDeviceCannotHold) {
  // The two flags are what the device claims to support. At most one is off in a case, so a
  // refusal points either to the texture itself or to that single capability. The payloads are
  // full size, which rules out a short file as the cause.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool bptc, cubeArrays;
  } cases[] = {
      {"YUY2 video texels", [] { auto f = test::DdsHeader(2, 2, 1); test::DdsPut32(f, 80, 0x4);
                                 std::memcpy(&f[84], "YUY2", 4); f.resize(128 + 8, 0); return f; }(), true, true},
      {"typeless BC7", test::Dx10Dds(97, 3, 0, 1, 4, 4, 1, 1, std::vector<uint8_t>(16, 0)), true, true},
      {"depth format", test::Dx10Dds(40, 3, 0, 1, 1, 1, 1, 1, std::vector<uint8_t>(4, 0)), true, true},
      {"BC7 without BPTC", test::Dx10Dds(98, 3, 0, 1, 4, 4, 1, 1, std::vector<uint8_t>(16, 0)), false, true},
      {"cube array without its extension", test::Dx10Dds(28, 3, 4, 2, 1, 1, 1, 1, std::vector<uint8_t>(48, 0)),
       true, false},
      {"BC1 in one dimension", test::Dx10Dds(71, 2, 0, 1, 4, 1, 1, 1, std::vector<uint8_t>(8, 0)), true, true},
  };
  for (const Case& c : cases) {
    gpu::RecordingDevice dev;
    // The capabilities have to be set before the load, since the loader decides from them whether
    // the texture can be created.
    dev.caps.bptc = c.bptc;
    dev.caps.cubeArrays = c.cubeArrays;
    gpu::TextureId tex = 0;
    EXPECT_EQ(LoadDdsTexture(&dev, c.file.data(), c.file.size(), &tex, 0, nullptr), kDdsNotSupported) << c.name;
    // A refusal must come without a half-made texture left on the device.
    EXPECT_TRUE(dev.textures.empty()) << c.name;
  }
}

// Walks the whole format enumeration, so a newly added device format fails here until both
// conversion directions know it.
TEST(DdsLoadTest, EveryDeviceFormatHasItsOwnDxgiNumber) {
  std::vector<uint32_t> seen;
  for (int i = 0; i < gpu::kFormatCount; ++i) {
    const auto f = static_cast<gpu::Format>(i);
    const uint32_t dxgi = DeviceFormatToDxgi(f);
    EXPECT_NE(dxgi, 0u) << gpu::FormatName(f);
    // Two formats sharing a number could not both survive the way back, and this names the clash
    // directly.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), dxgi), 0) << gpu::FormatName(f);
    seen.push_back(dxgi);
    gpu::Format back;
    // Stops the test on failure, because the output would then be compared without a value.
    ASSERT_TRUE(DxgiToDeviceFormat(dxgi, &back)) << dxgi;
    EXPECT_EQ(back, f) << dxgi;
    // Bits per texel as the DXGI list gives them match the device format's bytes.
    const uint64_t bits = gpu::LevelBytes(f, 4, 4) * 8 / 16;
    // A 4x4 level has 16 texels and is also exactly one block of a compressed format, so one
    // formula serves both kinds. BC1 has 8 bytes, 64 bits over 16 texels, which is 4 bits; RGBA8
    // has 64 bytes, which is 32 bits.
    EXPECT_EQ(bits, DxgiBitsPerPixel(dxgi)) << gpu::FormatName(f);
  }
}

TEST(DdsParseTest, HugeLevelsDoNotWrapTheSizeCheck) {
  // 16384 x 16384 at 128 bits per pixel is exactly 2^32 bytes: a 32-bit size would wrap to 0.
  auto f = Dx10(2, 3, 0, 1, 16384, 16384);
  DdsInfo info;
  // The file ends after its header, so a size wrapped to 0 would look complete and give kDdsOk.
  EXPECT_EQ(ParseDds(f.data(), f.size(), 0, &info), kDdsHandleEof);
  auto vol = Dx10(2, 4, 0, 1, 2048, 2048);
  // The volume path rejects a file without the depth bit as invalid data, so the bit is needed to
  // reach the size check. At depth 2048 the level is 2^33 texels of 16 bytes, or 2^37 bytes.
  Put32(vol, 8, 0x1007 | 0x800000);
  Put32(vol, 24, 2048);
  EXPECT_EQ(ParseDds(vol.data(), vol.size(), 0, &info), kDdsHandleEof);
  // 2048 is the largest depth accepted. One more must be refused as unsupported, before the
  // missing data is noticed.
  Put32(vol, 24, 2049);
  EXPECT_EQ(ParseDds(vol.data(), vol.size(), 0, &info), kDdsNotSupported);
}

TEST(DdsParseTest, CubeWithAllFacesAndMaxSizeSkipsMips) {
  auto cube = Legacy(4, 4, 1);
  // Turns the flat file into a cube map with all six face bits. One face is 4 x 4 x 4 = 64 bytes,
  // so the resize below extends the data to six of them.
  Put32(cube, 112, 0x200 | 0xFE00);
  cube.resize(128 + 6 * 64, 0);
  DdsInfo info;
  ASSERT_EQ(ParseDds(cube.data(), cube.size(), 0, &info), kDdsOk);
  EXPECT_TRUE(info.isCube);
  EXPECT_EQ(info.arraySize, 6u);
  EXPECT_EQ(info.subresources.size(), 6u);

  // Eleven levels run from 1024 down to 1. A maximum of 256 drops the 1024 and 512 levels and
  // leaves nine.
  auto big = Legacy(1024, 1024, 11);
  ASSERT_EQ(ParseDds(big.data(), big.size(), 256, &info), kDdsOk);
  EXPECT_EQ(info.width, 256u);
  EXPECT_EQ(info.height, 256u);
  EXPECT_EQ(info.mipCount, 9u);
  EXPECT_EQ(info.skippedMips, 2u);
  // Skipped levels stay in the file, so the first kept level starts after them: 128 + 4194304 +
  // 1048576 = 5243008. The DdsInfo is the one already used for the cube, so entries left over from
  // that parse would show here as well.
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
  // Lays out the 32-byte pixel format on its own: size, flags, FourCC, bit count, then the four
  // masks. In a file the same fields start at offset 76. An expected value of 0 means that no DXGI
  // format matches; in the row with both flag bits set, the FourCC must not rescue the failed RGB
  // match.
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
  // Only the FourCC changes. The format number is the one a plain BC2 file gets, so the
  // premultiplied alpha can be seen in alphaMode alone.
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
    // The chain is 8x4, 4x2, 2x1 and 1x1, so it covers levels smaller than a 4x4 block and a
    // height that reaches 1 before the width.
    std::vector<std::vector<uint8_t>> mips;
    uint32_t w = 8, h = 4;
    for (int m = 0; m < 4; ++m) {
      std::vector<uint8_t> level(gpu::LevelBytes(c.f, w, h));
      // The step of 7 makes neighbouring bytes differ, so shifted data is caught. Adding m
      // separates levels of equal size: the last three BC1 levels are one block each, and start
      // with 1, 2 and 3.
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
    // The number read from the file and the format given to the device are checked apart, so a
    // failure shows which of the two conversions is wrong.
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
  // Binary mode and the stream buffer iterators keep each byte as stored, whitespace and line ends
  // included. A file that cannot be opened yields an empty vector, which the caller has to check.
  std::ifstream f(std::string(GUMO_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The fixture image: 16x16 with quadrants red, green (top), blue, white at half alpha (bottom).
void ExpectQuadrants(const std::vector<uint8_t>& rgba, int tolerance, bool alpha) {
  // Each quadrant is 8x8 texels, and the probes sit away from its edges. In a compressed file they
  // fall in 4x4 blocks of a single colour, so no neighbouring quadrant bleeds in.
  struct Probe {
    int x, y;
    uint8_t c[4];
  } probes[] = {{2, 2, {255, 0, 0, 255}},
                {12, 2, {0, 255, 0, 255}},
                {2, 12, {0, 0, 255, 255}},
                {12, 12, {255, 255, 255, 128}}};
  for (const auto& p : probes) {
    // Expects tightly packed rows of 16 texels, 1024 bytes in all. The probe at 12, 2 reads from
    // (2 x 16 + 12) x 4 = 176.
    const uint8_t* px = &rgba[(size_t(p.y) * 16 + p.x) * 4];
    for (int ch = 0; ch < (alpha ? 4 : 3); ++ch) {
      EXPECT_NEAR(px[ch], p.c[ch], tolerance) << p.x << "," << p.y << " channel " << ch;
    }
  }
}

// Uncompressed files must match exactly, while the block-compressed ones may differ by 8 per
// channel. Alpha is left out for BC1, which can store only opaque or transparent texels and not
// the half alpha of the white quadrant. Five levels are the full chain of a 16x16 image.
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
    // An unreadable fixture stops here with its name, not later as a confusing loader error.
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
    // Only the top level is converted. The assertion keeps ExpectQuadrants from indexing a buffer
    // that was not filled.
    ASSERT_TRUE(gpu::ConvertToRgba8(c.format, 16, 16, rec.mips[0].data(), rec.mips[0].size(), &rgba));
    ExpectQuadrants(rgba, c.tolerance, c.alpha);
  }
}

TEST(BcDecodeTest, KnownBlocks) {
  // BC1: colour 0 pure red (0xF800), colour 1 black, indices all 0 -> red; 3-colour mode index 3
  // is transparent black.
  const uint8_t red[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> out;
  // The bytes 00 F8 make colour 0 equal 0xF800, which is greater than colour 1. That order selects
  // the mode with four opaque colours, so alpha must be 255.
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC1, 4, 4, red, 8, &out));
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[3], 255);
  const uint8_t transparent[8] = {0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  // Here colour 0 is 0 and colour 1 is 0xF800. The first not being greater selects three-colour
  // mode, and the 0xFF bytes set each two-bit index to 3.
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC1, 4, 4, transparent, 8, &out));
  EXPECT_EQ(out[3], 0);
  // BC3 alpha end points 255 and 0 with index 1 everywhere -> alpha 0.
  uint8_t bc3[16] = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0, 0, 0, 0, 0, 0, 0, 0};
  // The alpha indices are three bits each, lowest bits first. The bytes 49 92 24 form 0x249249,
  // eight indices of 1, and appear twice for the 16 texels. Index 1 picks the second end point, 0.
  ASSERT_TRUE(gpu::DecodeBlockCompressed(gpu::Format::BC3, 4, 4, bc3, 16, &out));
  EXPECT_EQ(out[3], 0);
  // Short data is refused.
  EXPECT_FALSE(gpu::DecodeBlockCompressed(gpu::Format::BC3, 8, 4, bc3, 16, &out));
}

}  // namespace
}  // namespace gumo
