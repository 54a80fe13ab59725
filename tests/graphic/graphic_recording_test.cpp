// Immediate mode, batching, states and matrices on the recording device.
#include <cmath>

#include "src/graphic/dds.h"
#include "src/graphic/res_tex.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

using gpu::BlendFactor;
using gpu::BlendOp;

// Drives the renderer on a device that records instead of drawing, then checks what arrived.
// Primitives and state changes go in through the Graphic; Submit or EndFrame pushes them out, and
// the log holds each draw with its vertices, indices and a copy of the state in force. Tests that
// loop over cases clear the log first, so that draws[0] belongs to the current case. Matrix, blend
// and depth state live on in the Graphic between cases and are set anew where a case depends on
// them.
TEST_F(RecordingGraphicTest, StripAndListPrimitivesBecomeTriangleIndices) {
  // A strip of n vertices makes n - 2 triangles, each starting one vertex later, and the second is
  // 1, 2, 3 with no swap of its winding. A list takes vertices in separate threes.
  struct Case {
    int kind;
    int vertices;
    std::vector<uint32_t> indices;
  } cases[] = {
      {0, 4, {0, 1, 2, 1, 2, 3}},
      {1, 4, {0, 1, 2, 1, 2, 3}},  // any kind but 2 is a strip
      {2, 6, {0, 1, 2, 3, 4, 5}},
      {0, 0, {}},  // End right after Begin draws nothing
  };
  for (const auto& c : cases) {
    rec_->ClearLog();
    g_->Begin(c.kind);
    for (int i = 0; i < c.vertices; ++i) g_->Vertex(float(i), 0, 0);
    g_->End();
    Submit();
    if (c.indices.empty()) {
      EXPECT_TRUE(rec_->draws.empty());
      continue;
    }
    ASSERT_EQ(rec_->draws.size(), 1u) << "kind " << c.kind;
    EXPECT_EQ(rec_->draws[0].indices, c.indices) << "kind " << c.kind;
  }
}

TEST_F(RecordingGraphicTest, EqualStatePrimitivesShareOneDrawCall) {
  auto tex = ResTex::Empty();
  g_->SetColor(1, 1, 1);
  for (int i = 0; i < 100; ++i) g_->DrawRect(float(i), 0, 0, 10, 10);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  // Each rectangle has 4 vertices and 6 indices, so 100 of them give 400 and 600.
  EXPECT_EQ(rec_->draws[0].vertices.size(), 400u);
  EXPECT_EQ(rec_->draws[0].indices.size(), 600u);

  // Each state change starts a new batch; returning to the old state starts another.
  rec_->ClearLog();
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetBlendMode(2);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetBlendMode(0);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetDepthState(true, false, 2);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetAlphaTest(true, 0);
  g_->DrawRect(0, 0, 0, 1, 1);
  Submit();
  // The batches are: the first rectangle, the two in mode 2, the one back in mode 0, the one with
  // the new depth state and the one with the alpha test.
  ASSERT_EQ(rec_->draws.size(), 5u);
  EXPECT_EQ(rec_->draws[1].indices.size(), 12u);
  // Only the state that changed is sent again.
  EXPECT_EQ(rec_->Count("SetBlend"), 2);
  EXPECT_EQ(rec_->Count("SetDepthStencil"), 1);
}

TEST_F(RecordingGraphicTest, ColourBytesAndTexelCoordinates) {
  g_->SetColor(1, 0.5f, 0);
  g_->SetAlpha(1);
  std::vector<uint8_t> texels(128 * 64 * 4, 255);
  auto tex = ResTex::Empty();
  gpu::MipData mip{texels.data(), texels.size()};
  ASSERT_TRUE(tex->CreateRaw({128, 64, 1, gpu::Format::RGBA8}, &mip));
  g_->SetTexture(tex.get());
  // Position and depth, then the texel origin, then the size, which serves for both the screen and
  // the texture.
  g_->DrawTexRect(100, 50, 0, 0, 0, 64, 32);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  const auto& v = rec_->draws[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  // Corners run top left, top right, bottom left, bottom right. Y is negated, so the bottom is
  // -(50 + 32) = -82. Texels are divided by the texture size: 64 / 128 and 32 / 64 both give 0.5.
  const float want[4][4] = {{100, -50, 0, 0}, {164, -50, 0.5f, 0}, {100, -82, 0, 0.5f},
                            {164, -82, 0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]);
    EXPECT_EQ(v[i].y, want[i][1]);
    EXPECT_EQ(v[i].tex[0], want[i][2]);
    EXPECT_EQ(v[i].tex[1], want[i][3]);
    EXPECT_EQ(v[i].color0[0], 255);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(v[i].color0[1], 127);
    EXPECT_EQ(v[i].color0[2], 0);
  }
  EXPECT_EQ(rec_->draws[0].basic.textured, 1);
  EXPECT_EQ(rec_->draws[0].tex[0], tex->DeviceTexture());
}

TEST_F(RecordingGraphicTest, QuadListRepeatsTheSharedCorners) {
  g_->BeginQuads();
  for (int i = 1; i <= 8; ++i) g_->QuadVertex(float(i), 0, 0);
  g_->EndQuads();
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  std::vector<float> xs;
  for (const auto& v : rec_->draws[0].vertices) xs.push_back(v.x);
  // Unlike DrawRect, which shares corners through indices, each quad sends six vertices: corners
  // 1, 2, 3 and then 2, 3, 4. The corners must therefore come in strip order, not around the edge.
  EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 2, 3, 4, 5, 6, 7, 6, 7, 8}));
}

TEST_F(RecordingGraphicTest, BlendModeTable) {
  using F = BlendFactor;
  // Modes 1 and 9 equal mode 0, 10 equals 2 and 11 equals 3. RevSubtract in mode 3 takes the
  // source from the target: dst - src * alpha. Mode 5 is mode 0 with one channel left unwritten,
  // and mode 13 writes none.
  struct Row {
    int mode;
    bool enable;
    F src, dst;
    BlendOp op;
    F srcA, dstA;
    uint8_t mask;
  } rows[] = {
      {0, true, F::SrcAlpha, F::InvSrcAlpha, BlendOp::Add, F::One, F::Zero, 15},
      {1, true, F::SrcAlpha, F::InvSrcAlpha, BlendOp::Add, F::One, F::Zero, 15},
      {2, true, F::SrcAlpha, F::One, BlendOp::Add, F::One, F::Zero, 15},
      {3, true, F::SrcAlpha, F::One, BlendOp::RevSubtract, F::One, F::Zero, 15},
      {4, true, F::DestAlpha, F::InvDestAlpha, BlendOp::Add, F::One, F::Zero, 15},
      {5, true, F::SrcAlpha, F::InvSrcAlpha, BlendOp::Add, F::One, F::Zero, 7},
      {6, true, F::One, F::Zero, BlendOp::Add, F::One, F::Zero, 15},
      {7, true, F::SrcColor, F::Zero, BlendOp::Add, F::Zero, F::DestAlpha, 15},
      {8, true, F::Zero, F::DestColor, BlendOp::Add, F::SrcAlpha, F::Zero, 15},
      {9, true, F::SrcAlpha, F::InvSrcAlpha, BlendOp::Add, F::One, F::Zero, 15},
      {10, true, F::SrcAlpha, F::One, BlendOp::Add, F::One, F::Zero, 15},
      {11, true, F::SrcAlpha, F::One, BlendOp::RevSubtract, F::One, F::Zero, 15},
      {12, true, F::Zero, F::SrcColor, BlendOp::Add, F::One, F::Zero, 15},
      {13, false, F::One, F::Zero, BlendOp::Add, F::One, F::Zero, 0},
  };
  for (const auto& r : rows) {
    rec_->ClearLog();
    g_->SetBlendMode(6);  // a different mode first, so each row is a change
    g_->SetBlendMode(r.mode);
    g_->DrawRect(0, 0, 0, 1, 1);
    Submit();
    ASSERT_EQ(rec_->draws.size(), 1u);
    const gpu::BlendState& b = rec_->draws[0].blend;
    EXPECT_EQ(b.enable, r.enable) << "mode " << r.mode;
    EXPECT_EQ(b.src, r.src) << "mode " << r.mode;
    EXPECT_EQ(b.dst, r.dst) << "mode " << r.mode;
    EXPECT_EQ(b.op, r.op) << "mode " << r.mode;
    EXPECT_EQ(b.srcAlpha, r.srcA) << "mode " << r.mode;
    EXPECT_EQ(b.dstAlpha, r.dstA) << "mode " << r.mode;
    EXPECT_EQ(b.opAlpha, BlendOp::Add) << "mode " << r.mode;
    EXPECT_EQ(b.writeMask, r.mask) << "mode " << r.mode;
  }
}

TEST_F(RecordingGraphicTest, MaskedColourWritesHoldTheBlendModeUntilUnmasked) {
  g_->SetBlendMode(3);
  g_->SetColorWrite(false, false, false, false);
  g_->SetBlendMode(2);  // ignored while masked
  // The getter reports the held mode, not the one refused.
  EXPECT_EQ(g_->GetBlendMode(), 3);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetColorWrite(true, true, true, true);
  g_->DrawRect(0, 0, 0, 1, 1);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 2u);
  // The mask works through the blend state: blending is off and no channel is written, yet the
  // draw still goes out, so depth and stencil can be written.
  EXPECT_EQ(rec_->draws[0].blend.writeMask, 0);
  EXPECT_FALSE(rec_->draws[0].blend.enable);
  // RevSubtract belongs to mode 3, so unmasking brought back the held mode and mode 2 left no
  // trace.
  EXPECT_EQ(rec_->draws[1].blend.op, BlendOp::RevSubtract);
  EXPECT_EQ(rec_->draws[1].blend.writeMask, 15);
}

TEST_F(RecordingGraphicTest, DepthAndStencilIndexOrdersDiffer) {
  // Only 0 and 2 mean the same in both orders. Always is 1 for depth but 7 for stencil, so an
  // index must not be carried over from one call to the other.
  struct Case {
    int index;
    gpu::Compare depth, stencil;
  } cases[] = {
      {0, gpu::Compare::Never, gpu::Compare::Never},
      {1, gpu::Compare::Always, gpu::Compare::Less},
      {2, gpu::Compare::Equal, gpu::Compare::Equal},
      {3, gpu::Compare::NotEqual, gpu::Compare::LessEqual},
      {4, gpu::Compare::Less, gpu::Compare::Greater},
      {5, gpu::Compare::LessEqual, gpu::Compare::NotEqual},
      {6, gpu::Compare::Greater, gpu::Compare::GreaterEqual},
      {7, gpu::Compare::GreaterEqual, gpu::Compare::Always},
  };
  for (const auto& c : cases) {
    rec_->ClearLog();
    g_->SetDepthState(true, true, c.index);
    g_->SetStencilEnable(true);
    // After the function come the reference, read mask and write mask, then the operations for
    // stencil fail, depth fail and pass: 0 is Keep, 1 is Zero, 2 is Replace.
    g_->SetStencilFunc(c.index, 9, 0xF0, 0x0F, 0, 1, 2);
    g_->DrawRect(0, 0, 0, 1, 1);
    Submit();
    ASSERT_EQ(rec_->draws.size(), 1u);
    const auto& ds = rec_->draws[0].ds;
    EXPECT_EQ(ds.depthFunc, c.depth) << c.index;
    EXPECT_EQ(ds.stencilFunc, c.stencil) << c.index;
    EXPECT_TRUE(ds.stencil);
    EXPECT_EQ(ds.ref, 9);
    EXPECT_EQ(ds.readMask, 0xF0);
    EXPECT_EQ(ds.writeMask, 0x0F);
    EXPECT_EQ(ds.fail, gpu::StencilOp::Keep);
    EXPECT_EQ(ds.depthFail, gpu::StencilOp::Zero);
    EXPECT_EQ(ds.pass, gpu::StencilOp::Replace);
  }
}

TEST_F(RecordingGraphicTest, AlphaTestThresholdAndTextureModeAddColour) {
  g_->SetAlphaTest(true, 127);
  g_->SetTextureMode(1);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->SetAlphaTest(false, 127);
  g_->SetTextureMode(0);
  g_->DrawRect(0, 0, 0, 1, 1);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 2u);
  // The threshold itself must fail, so the reference sent is one step higher: (127 + 1) / 255.
  EXPECT_FLOAT_EQ(rec_->draws[0].basic.alphaRef, 128.0f / 255.0f);
  EXPECT_EQ(rec_->draws[0].basic.addColor[0], 1.0f);
  // With the test off the reference is 0 whatever threshold was passed.
  EXPECT_EQ(rec_->draws[1].basic.alphaRef, 0.0f);
  EXPECT_EQ(rec_->draws[1].basic.addColor[3], 0.0f);
}

TEST_F(RecordingGraphicTest, MatrixStack) {
  struct Case {
    const char* name;
    std::function<void(Graphic*)> ops;
    // Where the vertex (1, 0, 0) ends up. In the first case it is scaled and then moved, 1 * 2 +
    // 10 = 12; the other order would give 22.
    float x, y;
  } cases[] = {
      {"scale acts first", [](Graphic* g) { g->Translate(10, 0, 0); g->Scale(2, 2, 1); }, 12, 0},
      {"push/pop restores",
       [](Graphic* g) {
         g->Translate(5, 5, 0);
         g->PushMatrix();
         g->Scale(3, 3, 1);
         g->RotateZ(1.0f);
         g->PopMatrix(1);
       },
       6, 5},
      {"pop 2 after two pushes",
       [](Graphic* g) {
         g->PushMatrix();
         g->Translate(1, 0, 0);
         g->PushMatrix();
         g->Translate(1, 0, 0);
         g->PopMatrix(2);
       },
       1, 0},
      {"quarter turn", [](Graphic* g) { g->RotateZ(3.14159265f / 2); }, 0, 1},
      {"store/recall",
       [](Graphic* g) {
         g->Translate(7, 0, 0);
         g->StoreMatrix(3);
         g->LoadIdentity();
         g->RecallMatrix(3);
       },
       8, 0},
  };
  for (const auto& c : cases) {
    rec_->ClearLog();
    // Without this each case would start from the matrix left by the one before.
    g_->ResetMatrices();
    c.ops(g_);
    // Three equal vertices make one list triangle, the least that produces a draw.
    g_->Begin(2);
    g_->Vertex(1, 0, 0);
    g_->Vertex(1, 0, 0);
    g_->Vertex(1, 0, 0);
    g_->End();
    Submit();
    ASSERT_EQ(rec_->draws.size(), 1u) << c.name;
    EXPECT_NEAR(rec_->draws[0].vertices[0].x, c.x, 1e-5) << c.name;
    EXPECT_NEAR(rec_->draws[0].vertices[0].y, c.y, 1e-5) << c.name;
    // Holds for every case: pops match pushes, and the numbered store slots do not use the stack.
    EXPECT_EQ(g_->GetMatrixDepth(), 0) << c.name;
  }
}

TEST_F(RecordingGraphicTest, UnbalancedMatrixStackStaysInBounds) {
  for (int i = 0; i < 40; ++i) g_->PushMatrix();
  // Pushes on a full stack do not raise the depth, so the 40 calls stop at the limit.
  EXPECT_EQ(g_->GetMatrixDepth(), Graphic::kMatrixStackSize);
  // Popping more than is there stops at 0.
  g_->PopMatrix(50);
  EXPECT_EQ(g_->GetMatrixDepth(), 0);
  g_->StoreMatrix(32);  // refused
  // A negative slot must leave the stack depth alone as well.
  g_->RecallMatrix(-1);
  EXPECT_EQ(g_->GetMatrixDepth(), 0);
}

TEST_F(RecordingGraphicTest, ScreenOffsetMovesDrawingButNotThePresentedPicture) {
  g_->SetScreenOffset(960, 0);
  g_->DrawRect(0, 0, 0, 1, 1);
  g_->EndFrame(0);
  ASSERT_GE(rec_->draws.size(), 2u);
  // The offset is sent in clip units, where the 1920 pixels span 2: 960 * 2 / 1920 = 1.
  EXPECT_FLOAT_EQ(rec_->draws[0].basic.screenOffset[0], 1.0f);
  // EndFrame draws the offscreen picture to the window last. An offset here would shift the whole
  // picture a second time.
  const auto& blit = rec_->draws.back();
  EXPECT_EQ(blit.program, gpu::Program::Blit);
  EXPECT_EQ(blit.basic.screenOffset[0], 0.0f);
  EXPECT_EQ(blit.target, 0u);
}

TEST_F(RecordingGraphicTest, BlitCopiesWhateverStateTheFrameLeft) {
  // Any of these three states, if it leaked into the blit, could leave the window blank: no
  // channel written, or pixels rejected by depth or stencil.
  g_->SetColorWrite(false, false, false, false);
  g_->SetDepthState(true, false, 2);
  g_->SetStencilEnable(true);
  g_->EndFrame(0);
  ASSERT_FALSE(rec_->draws.empty());
  const auto& blit = rec_->draws.back();
  EXPECT_EQ(blit.blend.writeMask, 15);
  EXPECT_FALSE(blit.ds.depthTest);
  EXPECT_FALSE(blit.ds.stencil);
  EXPECT_EQ(rec_->presents, 1);
}

TEST_F(RecordingGraphicTest, LetterboxEdges) {
  // The picture is centred: (1200 - 1080) / 2 = 60 rows above and below, or (2560 - 1920) / 2 =
  // 320 columns at each side. Right and bottom are edges, not sizes.
  struct Case {
    float w, h, left, top, right, bottom;
  } cases[] = {
      {1920, 1080, 0, 0, 1920, 1080},
      {1920, 1200, 0, 60, 1920, 1140},
      {2560, 1080, 320, 0, 2240, 1080},
  };
  for (const auto& c : cases) {
    auto l = Graphic::ComputeLetterbox(c.w, c.h);
    EXPECT_FLOAT_EQ(l.left, c.left);
    EXPECT_FLOAT_EQ(l.top, c.top);
    EXPECT_FLOAT_EQ(l.right, c.right);
    EXPECT_FLOAT_EQ(l.bottom, c.bottom);
  }
}

TEST_F(RecordingGraphicTest, DisplayLayoutOf1920x1080) {
  Display d(0, 0, 1920, 1080);
  d.SetSize(1920, 1080, 1920, 1080);
  EXPECT_EQ(d.GetX(), 0);
  EXPECT_EQ(d.GetWidth(), 1920u);
  // The distance and the angle belong together: half the height over the distance, 540 / 1662.77 =
  // 0.325, is the tangent of half the angle, 0.314. Changing one without the other would alter the
  // scale of the picture.
  EXPECT_NEAR(d.GetCameraDistance(), 1662.77f, 0.05f);
  EXPECT_NEAR(d.GetFieldOfView(), 0.628f, 0.002f);
  EXPECT_FLOAT_EQ(d.GetNearPlane(), 10.0f);
  EXPECT_FLOAT_EQ(d.GetFarPlane(), 1000.0f);
}

}  // namespace
}  // namespace gumo
