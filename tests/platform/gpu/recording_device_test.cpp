// The recording device with its log turned off: it keeps no calls or draws, but still makes
// textures and targets and follows the state, so a log turned on again sees what is in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/platform/gpu/recording_device.h"

namespace gumo::gpu {
namespace {

TEST(RecordingDeviceLog, OffKeepsNoCallsOrDrawsButTheStateGoesOn) {
  RecordingDevice rec(64, 64);
  rec.keepLog = false;
  TextureDesc desc;
  desc.width = desc.height = 4;
  std::vector<uint8_t> texels(64, 255);
  MipData mip{texels.data(), texels.size()};
  const TextureId tex = rec.CreateTexture(desc, &mip);
  ASSERT_NE(tex, 0u);
  const TargetId target = rec.CreateRenderTarget(8, 8);
  ASSERT_NE(target, 0u);
  EXPECT_NE(rec.ColorTexture(target), 0u);
  rec.SetRenderTarget(target);
  SamplerState sampler;
  rec.SetTexture(0, tex, sampler);
  const Rect viewport{1, 2, 3, 4};
  rec.SetViewport(viewport);
  rec.SetProgram(Program::TideWalk);
  Vertex v[4] = {};
  const uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
  rec.Draw(Topology::TriangleList, v, 4, idx, 6);
  rec.Present(1);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(rec.draws.empty());
  EXPECT_EQ(rec.presents, 1);
  EXPECT_EQ(rec.textures.size(), 2u);  // the texture and the target's colour

  rec.keepLog = true;
  rec.Draw(Topology::TriangleList, v, 4, idx, 6);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Draw 6"}));
  ASSERT_EQ(rec.draws.size(), 1u);
  const RecordedDraw& d = rec.draws[0];
  EXPECT_EQ(d.target, target);
  EXPECT_EQ(d.tex[0], tex);
  EXPECT_EQ(d.viewport, viewport);
  EXPECT_EQ(d.program, Program::TideWalk);
  EXPECT_EQ(d.vertices.size(), 4u);
  EXPECT_EQ(d.indices.size(), 6u);
}

}  // namespace
}  // namespace gumo::gpu
