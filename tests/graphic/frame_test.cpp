// The frame on the headless OpenGL device: offscreen target, letterboxed blit, present.
#include <gtest/gtest.h>

#include "src/graphic/graphic.h"
#include "src/graphic/window_mapping.h"

namespace gumo {
namespace {

// Draws whole frames on a device without a window and reads back what the window would show. SetUp
// creates the device before the Graphic that draws on it, and TearDown releases them in the
// reverse order. A test resizes the output, draws between BeginFrame and EndFrame, and then reads
// the back buffer.
class FrameTest : public ::testing::Test {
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
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }
  void Resize(int w, int h) {
    GraphicsConfig c = GetGraphicsConfig();
    c.Width = static_cast<uint32_t>(w);
    c.Height = static_cast<uint32_t>(h);
    c.FullScreen = 0;
    ApplyGraphicsConfig(&c);
  }
  std::vector<uint8_t> BackBuffer(int w, int h) {
    std::vector<uint8_t> px;
    // Target 0 is the back buffer; it stays bound after the read.
    GetGraphicDevice()->SetRenderTarget(0);
    EXPECT_TRUE(GetGraphicDevice()->ReadPixels({0, 0, w, h}, &px));
    return px;
  }
  Graphic* g_ = nullptr;
};

TEST_F(FrameTest, WhiteFrameFillsTheLetterboxOnly) {
  // The picture keeps 16:9. At 480x300 it is 480x270, leaving (300 - 270) / 2 = 15 rows per bar;
  // at 640x270 it is 480 wide, leaving 80 columns. A barX of -1 means no bar.
  struct Case {
    int w, h;
    int insideX, insideY, barX, barY;
  } cases[] = {
      {1920, 1080, 0, 0, -1, -1},
      {480, 300, 10, 16, 10, 13},    // bars of 15 rows above and below
      {640, 270, 81, 10, 79, 10},    // bars of 80 columns left and right
  };
  for (const auto& c : cases) {
    Resize(c.w, c.h);
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    g_->SetColor(1, 1, 1);
    g_->DrawRect(0, 0, 0, 1920, 1080);
    g_->EndFrame(0);
    auto px = BackBuffer(c.w, c.h);
    // Four bytes per pixel, rows from the top.
    size_t in = (size_t(c.insideY) * c.w + c.insideX) * 4;
    EXPECT_EQ(px[in], 255) << c.w << "x" << c.h;
    if (c.barX >= 0) {
      size_t bar = (size_t(c.barY) * c.w + c.barX) * 4;
      EXPECT_EQ(px[bar], 0) << c.w << "x" << c.h;
      EXPECT_EQ(px[bar + 3], 255);
    }
  }
}

TEST_F(FrameTest, EndFrameWithoutBeginPresentsNothing) {
  g_->BeginFrame();
  g_->SelectScreen(0, true);
  g_->EndFrame(0);
  uint32_t drawsAfterOne = g_->LastFrameStats().drawCalls;
  // The stats must still be those of the finished frame.
  g_->EndFrame(0);  // no frame begun: nothing happens
  EXPECT_EQ(g_->LastFrameStats().drawCalls, drawsAfterOne);
}

}  // namespace
}  // namespace gumo
