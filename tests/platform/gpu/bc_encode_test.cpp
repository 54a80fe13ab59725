// The block encoder against the decoder of the published layouts: colours a block can hold
// come back exact, every other texel stays close, and alpha keeps its extremes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/bc_encode.h"

namespace gumo::gpu {
namespace {

std::vector<uint8_t> Image(uint32_t w, uint32_t h, uint8_t (*texel)(uint32_t x, uint32_t y, int k)) {
  std::vector<uint8_t> out(w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) out[(y * w + x) * 4 + k] = texel(x, y, k);
  return out;
}

int MaxError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (static_cast<int>(i % 4) >= channels) continue;
    worst = std::max(worst, std::abs(a[i] - b[i]));
  }
  return worst;
}

// Two colours that RGB565 holds exactly (5-bit 30 expands to 247, 6-bit 16 to 65, 5-bit 3 to
// 24; and white): each texel takes one of them.
uint8_t TwoColours(uint32_t x, uint32_t y, int k) {
  static const uint8_t kA[4] = {247, 65, 24, 255};
  static const uint8_t kB[4] = {0xFF, 0xFF, 0xFF, 255};
  return ((x + y) % 3 == 0 ? kA : kB)[k];
}

uint8_t Gradient(uint32_t x, uint32_t y, int k) {
  const uint8_t v[4] = {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(255 - x * 4),
                        static_cast<uint8_t>((x + y) * 4)};
  return v[k];
}

TEST(BcEncode, ExactColoursComeBackExact) {
  const std::vector<uint8_t> in = Image(8, 8, &TwoColours);
  for (Format f : {Format::BC1, Format::BC3}) {
    const std::vector<uint8_t> enc = f == Format::BC1 ? EncodeBc1(8, 8, in.data()) : EncodeBc3(8, 8, in.data());
    ASSERT_EQ(enc.size(), (f == Format::BC1 ? 8u : 16u) * 4);
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeBlockCompressed(f, 8, 8, enc.data(), enc.size(), &out));
    EXPECT_EQ(out, in);
  }
}

TEST(BcEncode, GradientsStayClose) {
  const std::vector<uint8_t> in = Image(32, 32, &Gradient);
  std::vector<uint8_t> out;
  const std::vector<uint8_t> bc3 = EncodeBc3(32, 32, in.data());
  ASSERT_TRUE(DecodeBlockCompressed(Format::BC3, 32, 32, bc3.data(), bc3.size(), &out));
  // A 4x4 block of this gradient spans 24 steps a channel: the palette's thirds land within 12,
  // the 565 rounding adds at most 8.
  EXPECT_LE(MaxError(in, out, 3), 20);
  // Alpha spans 24 in a block over eight ramp steps: within half a step plus rounding.
  int alpha = 0;
  for (size_t i = 3; i < in.size(); i += 4) alpha = std::max(alpha, std::abs(in[i] - out[i]));
  EXPECT_LE(alpha, 3);
}

TEST(BcEncode, AlphaExtremesAndTransparentTexels) {
  // Half the block transparent black, half an opaque colour: the colour end points come from the
  // visible texels, and alpha 0 and 255 stay exact.
  auto texel = [](uint32_t x, uint32_t, int k) -> uint8_t {
    if (x < 2) return 0;
    static const uint8_t c[4] = {0x80, 0x80, 0x80, 255};
    return c[k];
  };
  const std::vector<uint8_t> in = Image(4, 4, texel);
  const std::vector<uint8_t> enc = EncodeBc3(4, 4, in.data());
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeBlockCompressed(Format::BC3, 4, 4, enc.data(), enc.size(), &out));
  for (uint32_t i = 0; i < 16; ++i) {
    const bool visible = i % 4 >= 2;
    EXPECT_EQ(out[i * 4 + 3], visible ? 255 : 0) << "texel " << i;
    if (visible) { EXPECT_NEAR(out[i * 4], 0x80, 4) << "texel " << i; }
  }
}

TEST(BcEncode, RefusesSizesThatAreNotWholeBlocks) {
  const std::vector<uint8_t> in(6 * 4 * 4, 255);
  EXPECT_TRUE(EncodeBc1(6, 4, in.data()).empty());
  EXPECT_TRUE(EncodeBc3(4, 6, in.data()).empty());
}

}  // namespace
}  // namespace gumo::gpu
