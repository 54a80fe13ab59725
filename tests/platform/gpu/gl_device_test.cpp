// The OpenGL device headless (EGL surfaceless on the software rasteriser).
#include <gtest/gtest.h>

#include <cstring>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {
namespace {

// Gives each test a fresh device with a 64x32 default target, so state set in one test does not
// reach the next. Quad draws with whatever target, program, blend and depth state is current, so a
// test sets what it depends on first.
class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev_ = CreateGlDevice(nullptr, 64, 32);
    ASSERT_NE(dev_, nullptr);
  }
  Vertex V(float x, float y, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color0[0] = r;
    v.color0[1] = g;
    v.color0[2] = b;
    v.color0[3] = a;
    return v;
  }
  // A quad in clip space covering x0..x1, y0..y1 (y up) at depth z (0..1).
  void Quad(float x0, float y0, float x1, float y1, float z, uint8_t r, uint8_t g, uint8_t b,
            uint8_t a = 255) {
    // Strip order is top left, top right, bottom left, bottom right, which gives two triangles
    // sharing a diagonal.
    Vertex v[4] = {V(x0, y1, z, r, g, b, a), V(x1, y1, z, r, g, b, a), V(x0, y0, z, r, g, b, a),
                   V(x1, y0, z, r, g, b, a)};
    dev_->Draw(Topology::TriangleStrip, v, 4, nullptr, 0);
  }
  BasicConstants Identity() {
    BasicConstants c{};
    // With an identity matrix the vertex positions are already clip space, so the quads land where
    // their corners say.
    c.wvp[0] = c.wvp[5] = c.wvp[10] = c.wvp[15] = 1.0f;
    return c;
  }
  std::unique_ptr<Device> dev_;
};

TEST_F(GlDeviceTest, ClearsAndReadsBackTopRowFirst) {
  TargetId t = dev_->CreateRenderTarget(8, 4);
  ASSERT_NE(t, 0u);
  // Target 0 and an offscreen target are both read, since OpenGL's own row order starts at the
  // bottom and both must come back top row first.
  for (TargetId target : {TargetId{0}, t}) {
    dev_->SetRenderTarget(target);
    int w = target ? 8 : 64, h = target ? 4 : 32;
    dev_->SetViewport({0, 0, w, h});
    dev_->SetScissor({0, 0, w, h});
    const float red[4] = {1, 0, 0, 1};
    dev_->Clear(kClearColor | kClearDepth | kClearStencil, red, 1.0f, 0);
    dev_->SetProgram(Program::Basic);
    dev_->SetBasicConstants(Program::Basic, Identity());
    BlendState opaque;
    opaque.enable = false;
    dev_->SetBlend(opaque);
    // Upper half green: the first row read back must be green, the last red.
    Quad(-1, 0, 1, 1, 0.5f, 0, 255, 0);
    std::vector<uint8_t> px;
    ASSERT_TRUE(dev_->ReadPixels({0, 0, w, h}, &px));
    EXPECT_EQ(px[1], 255) << "target " << target;
    EXPECT_EQ(px[0], 0);
    // Start of the last row: 31 * 64 * 4 = 7936 for target 0, 3 * 8 * 4 = 96 for t.
    size_t last = (size_t(h) - 1) * w * 4;
    EXPECT_EQ(px[last + 0], 255) << "target " << target;
    EXPECT_EQ(px[last + 1], 0);
  }
}

TEST_F(GlDeviceTest, SampleCountCountsEveryDrawnPixelOnceADraw) {
  TargetId t = dev_->CreateRenderTarget(8, 4);
  dev_->SetRenderTarget(t);
  dev_->SetViewport({0, 0, 8, 4});
  dev_->SetScissor({0, 0, 8, 4});
  const float black[4] = {0, 0, 0, 1};
  dev_->Clear(kClearColor | kClearDepth | kClearStencil, black, 1.0f, 0);
  dev_->SetProgram(Program::Basic);
  dev_->SetBasicConstants(Program::Basic, Identity());
  uint64_t n = 0;
  ASSERT_TRUE(dev_->BeginSampleCount());
  // The refused call must leave the running count alone, or the 40 below would not come out.
  EXPECT_FALSE(dev_->BeginSampleCount()) << "one count at a time";
  Quad(-1, -1, 1, 1, 0.5f, 255, 0, 0);  // the whole target: 32 pixels
  Quad(-1, 0, 0, 1, 0.5f, 0, 255, 0);   // a quarter drawn over: 8 more
  // 32 + 4 * 2 = 40: an overdrawn pixel counts again. The second quad has the same depth as the
  // first, so the depth state in force must let equal depths pass.
  ASSERT_TRUE(dev_->EndSampleCount(&n));
  EXPECT_EQ(n, 40u);
  EXPECT_FALSE(dev_->EndSampleCount(&n)) << "no count running";
}

TEST_F(GlDeviceTest, DepthEqualPassesOnIdenticalZ) {
  dev_->SetRenderTarget(0);
  dev_->SetViewport({0, 0, 64, 32});
  dev_->SetScissor({0, 0, 64, 32});
  const float black[4] = {0, 0, 0, 1};
  dev_->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
  dev_->SetProgram(Program::Basic);
  dev_->SetBasicConstants(Program::Basic, Identity());
  BlendState opaque;
  opaque.enable = false;
  dev_->SetBlend(opaque);
  DepthStencilState write;
  // Always lets the mask pass over any stored depth. The second quad can then compare equal only
  // if both produce the same stored depth, though their widths differ.
  write.depthFunc = Compare::Always;
  dev_->SetDepthStencil(write);
  Quad(-1, -1, 0, 1, 0.3f, 255, 0, 0);  // mask on the left half
  DepthStencilState equal;
  equal.depthFunc = Compare::Equal;
  equal.depthWrite = false;
  dev_->SetDepthStencil(equal);
  Quad(-1, -1, 1, 1, 0.3f, 0, 0, 255);  // whole screen, same z: only the left half passes
  std::vector<uint8_t> px;
  ASSERT_TRUE(dev_->ReadPixels({0, 0, 64, 32}, &px));
  // Row 16, where columns 5 and 50 lie on either side of the mask's edge at column 32; the + 2
  // below picks blue.
  size_t mid = (16 * 64) * 4;
  EXPECT_EQ(px[mid + 4 * 5 + 2], 255);   // left: blue
  EXPECT_EQ(px[mid + 4 * 50 + 2], 0);    // right: untouched black
}

// The channels a format lacks matter most here: BGRX8 reads alpha 255 although its fourth byte is
// 0, A8 gives black colour, and R8 gives alpha 255 with green and blue 0.
TEST_F(GlDeviceTest, TextureFormatsSampleAsTheDeviceReadsThem) {
  struct Case {
    Format f;
    std::vector<uint8_t> texel;
    uint8_t want[4];
  } cases[] = {
      {Format::RGBA8, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {Format::BGRA8, {10, 20, 30, 255}, {30, 20, 10, 255}},
      {Format::BGRX8, {10, 20, 30, 0}, {30, 20, 10, 255}},
      {Format::A8, {200}, {0, 0, 0, 200}},
      {Format::R8, {90}, {90, 0, 0, 255}},
  };
  TargetId t = dev_->CreateRenderTarget(4, 4);
  for (const auto& c : cases) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i) data.insert(data.end(), c.texel.begin(), c.texel.end());
    MipData mip{data.data(), data.size()};
    TextureId tex = dev_->CreateTexture({4, 4, 1, c.f}, &mip);
    ASSERT_NE(tex, 0u);
    dev_->SetRenderTarget(t);
    dev_->SetViewport({0, 0, 4, 4});
    dev_->SetScissor({0, 0, 4, 4});
    // Clearing to zero makes a draw that did nothing fail, as each case wants some nonzero
    // channel.
    const float clear[4] = {0, 0, 0, 0};
    dev_->Clear(kClearColor, clear, 1, 0);
    BlendState opaque;
    opaque.enable = false;
    dev_->SetBlend(opaque);
    dev_->SetDepthStencil(DepthStencilState{});
    dev_->SetTexture(0, tex, SamplerState{Filter::Point, Address::Clamp, Address::Clamp});
    BasicConstants k = Identity();
    k.textured = 1;
    dev_->SetProgram(Program::Basic);
    dev_->SetBasicConstants(Program::Basic, k);
    // White vertices leave the texel unchanged, and all 16 texels are equal, so the texture
    // coordinates do not matter.
    Quad(-1, -1, 1, 1, 0.5f, 255, 255, 255);
    std::vector<uint8_t> px;
    ASSERT_TRUE(dev_->ReadPixels({0, 0, 4, 4}, &px));
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_NEAR(px[ch], c.want[ch], 1) << "format " << int(c.f) << " channel " << ch;
    }
    dev_->DestroyTexture(tex);
  }
}

TEST_F(GlDeviceTest, ShortTextureDataIsRefused) {
  // One byte less than the 64 that 4x4 RGBA8 needs.
  std::vector<uint8_t> data(4 * 4 * 4 - 1);
  MipData mip{data.data(), data.size()};
  EXPECT_EQ(dev_->CreateTexture({4, 4, 1, Format::RGBA8}, &mip), 0u);
  EXPECT_EQ(dev_->CreateTexture({0, 4, 1, Format::RGBA8}, nullptr), 0u);
}

}  // namespace
}  // namespace gumo::gpu
