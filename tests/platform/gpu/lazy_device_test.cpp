// The lazy-frame wrapper: frames nobody reads are never drawn, and every call whose result can be
// seen reaches the device in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/platform/gpu/lazy_device.h"
#include "src/platform/gpu/recording_device.h"

namespace gumo::gpu {
namespace {

class LazyFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    auto rec = std::make_unique<RecordingDevice>(64, 64);
    rec_ = rec.get();
    lazy_ = WrapLazyFrames(std::move(rec));
    TextureDesc desc;
    desc.width = desc.height = 4;
    std::vector<uint8_t> texels(64, 255);
    MipData mip{texels.data(), texels.size()};
    tex_ = lazy_->CreateTexture(desc, &mip);
    ASSERT_NE(tex_, 0u);
  }
  // A frame as the renderer draws one: a full clear, a texture and a quad of `n` indices;
  // `sampled`: the texture it samples (0: the plain one).
  void Frame(TargetId target, uint32_t n, TextureId sampled = 0) {
    const float black[4] = {0, 0, 0, 1};
    lazy_->SetRenderTarget(target);
    lazy_->Clear(kClearColor | kClearDepth | kClearStencil, black, 1.0f, 0);
    lazy_->SetTexture(0, sampled != 0 ? sampled : tex_, SamplerState{});
    Vertex v[4] = {};
    std::vector<uint32_t> idx(n, 0);
    lazy_->Draw(Topology::TriangleList, v, 4, idx.data(), n);
  }
  std::vector<std::string> Draws() const {
    std::vector<std::string> out;
    for (const std::string& c : rec_->calls)
      if (c.rfind("Draw", 0) == 0 || c.rfind("Clear", 0) == 0 || c.rfind("UpdateTexture", 0) == 0) out.push_back(c);
    return out;
  }
  RecordingDevice* rec_ = nullptr;
  std::unique_ptr<Device> lazy_;
  TextureId tex_ = 0;
};

TEST_F(LazyFrames, OnlyTheFrameReadBackIsDrawn) {
  Frame(0, 3);
  Frame(0, 6);
  Frame(0, 9);
  EXPECT_TRUE(Draws().empty());
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 9"}));
  // The dropped frames' states were still made: the texture is bound on the device.
  ASSERT_EQ(rec_->draws.size(), 1u);
  EXPECT_EQ(rec_->draws[0].tex[0], tex_);
}

TEST_F(LazyFrames, ATargetDrawnOnceAndSampledByLaterFramesIsKept) {
  const TargetId other = lazy_->CreateRenderTarget(8, 8);
  Frame(other, 3);
  Frame(0, 6, lazy_->ColorTexture(other));
  lazy_->Present(1);
  Frame(0, 9, lazy_->ColorTexture(other));
  lazy_->Present(1);
  EXPECT_TRUE(Draws().empty());
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "Clear 7", "Draw 9"}));
}

// The game draws each frame into its own target and copies that onto the back buffer: frames nobody
// reads back are never drawn, in either target.
TEST_F(LazyFrames, FramesDrawnThroughATargetAreDrawnOnlyWhenReadBack) {
  const TargetId other = lazy_->CreateRenderTarget(8, 8);
  for (uint32_t f = 1; f <= 4; ++f) {
    Frame(other, 3 * f);
    Frame(0, 100 + f, lazy_->ColorTexture(other));
    lazy_->Present(1);
  }
  EXPECT_TRUE(Draws().empty());
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 12", "Clear 7", "Draw 104"}));
  EXPECT_EQ(rec_->draws.back().target, 0u);
}

// A picture that a kept draw sampled stays drawn although its target is cleared and drawn again.
TEST_F(LazyFrames, AClearedTargetKeepsTheDrawingALaterKeptDrawSampled) {
  const TargetId other = lazy_->CreateRenderTarget(8, 8);
  Frame(other, 3);
  Frame(0, 6, lazy_->ColorTexture(other));
  Frame(other, 12);
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "Clear 7", "Draw 6", "Clear 7", "Draw 12"}));
}

TEST_F(LazyFrames, ATextureIsUpdatedOnlyAfterTheDrawsThatUsedIt) {
  Frame(0, 3);
  std::vector<uint8_t> texels(64, 0);
  lazy_->UpdateTexture(tex_, 0, texels.data(), texels.size());
  Frame(0, 6);
  lazy_->Present(1);
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "UpdateTexture " + std::to_string(tex_), "Clear 7",
                                               "Draw 6"}));
}

// The texture bound by a dropped frame's states, which were made at once, is still sampled by the next
// frame's draw: an update of it waits for that draw.
TEST_F(LazyFrames, ATextureBoundBeforeADroppedFrameIsUpdatedAfterTheDrawsThatSampleIt) {
  Frame(0, 3);
  const float black[4] = {0, 0, 0, 1};
  lazy_->Clear(kClearColor | kClearDepth | kClearStencil, black, 1.0f, 0);
  Vertex v[4] = {};
  lazy_->Draw(Topology::TriangleStrip, v, 4, nullptr, 0);
  std::vector<uint8_t> texels(64, 0);
  lazy_->UpdateTexture(tex_, 0, texels.data(), texels.size());
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 4", "UpdateTexture " + std::to_string(tex_)}));
}

TEST_F(LazyFrames, AClearOfColourOnlyKeepsTheFrame) {
  Frame(0, 3);
  const float black[4] = {0, 0, 0, 1};
  lazy_->Clear(kClearColor, black, 1.0f, 0);
  lazy_->Present(0);
  std::vector<uint8_t> px;
  lazy_->ReadPixels({0, 0, 1, 1}, &px);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "Clear 1"}));
}

}  // namespace
}  // namespace gumo::gpu
