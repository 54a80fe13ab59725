// The frame's target at the size of the window's picture area: sizes, rectangles scaled from game
// pixels, and the picture a small window shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/graphic/graphic.h"
#include "src/graphic/window_mapping.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

class TargetSizeTest : public RecordingGraphicTest {
 protected:
  void Resize(int w, int h) {
    g_->EndFrame(0);
    rec_->ResizeBackBuffer(w, h);
    g_->OnBackBufferResized();
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    rec_->ClearLog();
  }
};

TEST_F(TargetSizeTest, TargetTakesThePictureAreaOfTheWindow) {
  struct Case {
    int backW, backH, wantW, wantH;
  } cases[] = {
      {1280, 720, 1280, 720},
      {960, 540, 960, 540},
      {1280, 800, 1280, 720},   // bars above and below
      {2560, 1080, 1920, 1080}, // bars left and right
      {1366, 768, 1365, 768},
  };
  g_->SetTargetFollowsWindow(true);
  for (const auto& c : cases) {
    Resize(c.backW, c.backH);
    EXPECT_EQ(g_->TargetWidth(), c.wantW) << c.backW << "x" << c.backH;
    EXPECT_EQ(g_->TargetHeight(), c.wantH) << c.backW << "x" << c.backH;
  }
  // Without following, the target is 1920x1080 whatever the window.
  g_->EndFrame(0);
  g_->SetTargetFollowsWindow(false);
  EXPECT_EQ(g_->TargetWidth(), 1920);
  EXPECT_EQ(g_->TargetHeight(), 1080);
}

TEST_F(TargetSizeTest, RectanglesInGamePixelsReachTheDeviceInTargetPixels) {
  g_->SetTargetFollowsWindow(true);
  Resize(1280, 720);
  g_->SetScissor(960, 540, 480, 270);
  g_->DrawRect(0, 0, 0, 10, 10);
  g_->ResetScissor();
  g_->DrawRect(0, 0, 0, 10, 10);
  g_->EndFrame(0);
  ASSERT_EQ(rec_->draws.size(), 3u);
  const gpu::Rect scissored{640, 360, 320, 180}, whole{0, 0, 1280, 720};
  EXPECT_EQ(rec_->draws[0].scissor, scissored);
  EXPECT_EQ(rec_->draws[0].viewport, whole);
  EXPECT_EQ(rec_->draws[1].scissor, whole);
  EXPECT_NE(rec_->draws[0].target, 0u);
  // The copy to the window samples the whole target.
  const auto& blit = rec_->draws[2];
  EXPECT_EQ(blit.target, 0u);
  ASSERT_EQ(blit.vertices.size(), 4u);
  EXPECT_FLOAT_EQ(blit.vertices[3].tex[0], 1.0f);
  EXPECT_FLOAT_EQ(blit.vertices[3].tex[1], 1.0f);
}

// The same frame in a 1920x1080 window and in a 960x540 one (drawn on a 960x540 target): the small
// window shows the large picture halved. Every edge lies on even game pixels, so the two agree
// pixel for pixel up to the rounding of the blend.
class SmallWindowPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainWindowHandle(nullptr);
    ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
    SetFramePacer([] { return 1; });
    CreateGraphic();
    g_ = GetGraphic();
    ASSERT_NE(g_, nullptr);
  }
  void TearDown() override {
    g_->GetDisplay(0)->SetClearColor(0, 0, 0);
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }
  std::vector<uint8_t> Frame(int w, int h, bool follow) {
    GraphicsConfig c = GetGraphicsConfig();
    c.Width = static_cast<uint32_t>(w);
    c.Height = static_cast<uint32_t>(h);
    c.FullScreen = 0;
    ApplyGraphicsConfig(&c);
    g_->SetTargetFollowsWindow(follow);
    g_->GetDisplay(0)->SetClearColor(0.25f, 0.25f, 0.25f);
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    const float quads[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int q = 0; q < 4; ++q) {
      g_->SetColor(quads[q][0], quads[q][1], quads[q][2]);
      g_->DrawRect(float(q % 2) * 960 + 80, float(q / 2) * 540 + 80, 0, 800, 380);
    }
    // A clipped, half-transparent band and a screen offset.
    g_->SetScissor(200, 300, 1000, 400);
    g_->SetColor(1, 1, 1);
    g_->SetAlpha(0.5f);
    g_->DrawRect(0, 400, 0, 1920, 200);
    g_->ResetScissor();
    g_->SetAlpha(1.0f);
    g_->SetScreenOffset(100, 0);
    g_->SetColor(1, 0, 1);
    g_->DrawRect(1500, 900, 0, 200, 100);
    g_->SetScreenOffset(0, 0);
    g_->EndFrame(0);
    std::vector<uint8_t> px;
    gpu::Device* d = GetGraphicDevice();
    d->SetRenderTarget(0);
    EXPECT_TRUE(d->ReadPixels({0, 0, w, h}, &px));
    return px;
  }
  Graphic* g_ = nullptr;
};

TEST_F(SmallWindowPictureTest, SmallWindowShowsTheLargePictureHalved) {
  std::vector<uint8_t> large = Frame(1920, 1080, false);
  std::vector<uint8_t> small = Frame(960, 540, true);
  EXPECT_EQ(g_->TargetWidth(), 960);
  ASSERT_EQ(large.size(), size_t(1920) * 1080 * 4);
  ASSERT_EQ(small.size(), size_t(960) * 540 * 4);
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < 540; ++y) {
    for (int x = 0; x < 960; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) sum += large[((size_t(y) * 2 + dy) * 1920 + x * 2 + dx) * 4 + ch];
        }
        int diff = std::abs(sum / 4 - small[(size_t(y) * 960 + x) * 4 + ch]);
        if (diff > worst) worst = diff, wx = x, wy = y;
      }
    }
  }
  EXPECT_LE(worst, 2) << "at " << wx << "," << wy;
}

}  // namespace
}  // namespace gumo
