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
  // A frame as the renderer draws one: a full clear, a texture and a quad of `n` indices.
  void Frame(TargetId target, uint32_t n) {
    const float black[4] = {0, 0, 0, 1};
    lazy_->SetRenderTarget(target);
    lazy_->Clear(kClearColor | kClearDepth | kClearStencil, black, 1.0f, 0);
    lazy_->SetTexture(0, tex_, SamplerState{});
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

TEST_F(LazyFrames, DrawingIntoAnotherTargetIsKept) {
  const TargetId other = lazy_->CreateRenderTarget(8, 8);
  Frame(other, 3);  // drawn once, sampled by every later frame
  Frame(0, 6);
  Frame(0, 9);
  lazy_->Present(1);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "Clear 7", "Draw 6", "Clear 7", "Draw 9"}));
}

TEST_F(LazyFrames, ATextureIsUpdatedOnlyAfterTheDrawsThatUsedIt) {
  Frame(0, 3);
  std::vector<uint8_t> texels(64, 0);
  lazy_->UpdateTexture(tex_, 0, texels.data(), texels.size());
  Frame(0, 6);
  lazy_->Present(1);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "UpdateTexture " + std::to_string(tex_), "Clear 7",
                                               "Draw 6"}));
}

TEST_F(LazyFrames, AClearOfColourOnlyKeepsTheFrame) {
  Frame(0, 3);
  const float black[4] = {0, 0, 0, 1};
  lazy_->Clear(kClearColor, black, 1.0f, 0);
  lazy_->Present(0);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"Clear 7", "Draw 3", "Clear 1"}));
}

}  // namespace
}  // namespace gumo::gpu
