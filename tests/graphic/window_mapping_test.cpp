// Display modes, window sizes and the mouse mapping.
#include "src/graphic/window_mapping.h"

#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

TEST(WindowSizeTest, FitAndSnap) {
  struct Case {
    uint32_t w, h;
    bool keepWidth;
    uint32_t wantW, wantH;
  } cases[] = {
      {1000, 700, true, 960, 540},
      {1000, 700, false, 1280, 720},
      {1366, 768, true, 1360, 765},
  };
  for (const auto& c : cases) {
    auto s = FitWindowSize16x9(c.w, c.h, c.keepWidth);
    EXPECT_EQ(s.width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.wantH) << c.w << "x" << c.h;
  }
  EXPECT_EQ(SnapToStandardResolution16x9(1920, 1080).width, 1920u);
  EXPECT_EQ(SnapToStandardResolution16x9(2560, 1440).height, 1440u);
  EXPECT_EQ(SnapToStandardResolution16x9(400, 300).width, 800u);
  EXPECT_EQ(SnapToStandardResolution16x9(400, 300).height, 450u);
}

TEST(DisplayModeTest, FilterPrefersSixtyHertzAndSortsBySize) {
  std::vector<DisplayModeDesc> modes = {
      {1920, 1080, 5994, 100, 0}, {1920, 1080, 60, 1, 0}, {1280, 720, 75, 1, 0},
      {1280, 1024, 50, 1, 0},     {800, 600, 144, 1, 0},  {1280, 720, 60, 1, 1},
  };
  auto out = FilterDisplayModes(modes);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].width, 800u);
  EXPECT_EQ(out[1].width, 1280u);
  EXPECT_EQ(out[1].refreshNum, 75u);  // the scaled 60 Hz mode does not count
  EXPECT_EQ(out[2].refreshNum, 60u);
  EXPECT_EQ(out[2].refreshDen, 1u);
  // Only 50 Hz: nothing is left (such an output leaves the table).
  EXPECT_TRUE(FilterDisplayModes({{1920, 1080, 50, 1, 0}}).empty());
  // A mode of no size (the off-screen video driver lists 0 x 0) is none either.
  EXPECT_TRUE(FilterDisplayModes({{0, 0, 60, 1, 0}, {1024, 0, 60, 1, 0}}).empty());
  EXPECT_EQ(CleanOutputName("\\\\.\\DISPLAY1"), "DISPLAY1");
}

TEST(DisplayModeTest, CyclingWrapsAround) {
  OutputEntry a{"gpu", "A", "gpu A", {0, 0, 1920, 1080},
                {{1280, 720, 60, 1, 0}, {1600, 900, 60, 1, 0}, {1920, 1080, 60, 1, 0}}};
  OutputEntry b{"gpu", "B", "gpu B", {1920, 0, 2560, 1440}, {{2560, 1440, 60, 1, 0}}};
  SetOutputListForTesting({a, b});
  GraphicsConfig c;
  c.Description = "nothing like it";
  c.FullScreenWidth = 1900;
  c.FullScreenHeight = 1000;
  SnapGraphicsConfigToDisplayMode(c);
  EXPECT_EQ(c.Description, "gpu A");
  EXPECT_EQ(c.FullScreenWidth, 1920u);
  CycleFullScreenMode(c, true);  // last mode -> first
  EXPECT_EQ(c.FullScreenWidth, 1280u);
  CycleDisplayOutput(c, false);  // first output -> last
  EXPECT_EQ(c.Description, "gpu B");
  EXPECT_EQ(c.FullScreenWidth, 2560u);
  EXPECT_EQ(FindNearestDisplayMode(0, 1500, 850), 1);
  ToggleVSyncSetting(c);
  EXPECT_EQ(c.VSync, 0);
  RebuildOutputList();
  EXPECT_FALSE(GetOutputList().empty());  // headless: a stand-in output
}

// Device creation looks for the stored Description among the outputs. A name that no output has
// (a new settings file says "Default"; a monitor was unplugged) makes the first output the stored
// one, with its mode nearest to the window's client size as the full-screen size, saved at once; a
// name that an output has leaves the settings as they are.
TEST(ConfiguredOutputTest, DeviceCreationKeepsAKnownOutputAndTakesTheFirstForAnUnknownOne) {
  const OutputEntry a{"gpu", "A", "gpu A", {0, 0, 1920, 1080},
                      {{1280, 720, 60, 1, 0}, {1600, 900, 60, 1, 0}, {1920, 1080, 60, 1, 0}}};
  const OutputEntry b{"gpu", "B", "gpu B", {1920, 0, 2560, 1440}, {{2560, 1440, 60, 1, 0}}};
  GraphicsConfig stored;
  int saves = 0;
  SetGraphicsConfigStore([&] { return stored; },
                         [&](const GraphicsConfig& c) {
                           stored = c;
                           ++saves;
                         });
  struct Case {
    const char* description;
    int clientW, clientH;
    const char* wantDescription;
    uint32_t wantW, wantH;
    int wantSaves;
  } cases[] = {
      {"Default", 1280, 720, "gpu A", 1280, 720, 1},
      {"", 1500, 850, "gpu A", 1600, 900, 1},
      {"gpu B", 1280, 720, "gpu B", 1700, 1000, 0},
      {"gpu A", 1920, 1080, "gpu A", 1700, 1000, 0},
      {"gpu", 1920, 1080, "gpu A", 1920, 1080, 1},  // the adapter's name alone names no output
  };
  SetMainWindowHandle(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SetOutputListForTesting({a, b});
    stored = GraphicsConfig{};
    stored.Description = c.description;
    stored.FullScreenWidth = 1700;
    stored.FullScreenHeight = 1000;
    saves = 0;
    ASSERT_TRUE(CreateGraphicDevice(c.clientW, c.clientH));
    EXPECT_EQ(stored.Description, c.wantDescription);
    EXPECT_EQ(stored.FullScreenWidth, c.wantW);
    EXPECT_EQ(stored.FullScreenHeight, c.wantH);
    EXPECT_EQ(saves, c.wantSaves);
    ReleaseGraphicDevice();
  }
  SetGraphicsConfigStore(nullptr, nullptr);
  RebuildOutputList();
}

// The device's back buffer is at least 32 x 32 whatever size was asked for.
TEST(ConfiguredOutputTest, ABackBufferOf20x20Becomes32x32) {
  SetMainWindowHandle(nullptr);
  ASSERT_TRUE(CreateGraphicDevice(20, 20));
  int w = 0, h = 0;
  GetGraphicDevice()->BackBufferSize(&w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  ReleaseGraphicDevice();
}

class MouseTest : public RecordingGraphicTest {};

TEST_F(MouseTest, PointerMapsThroughTheLetterbox) {
  struct Case {
    int backW, backH, x, y, wantX, wantY;
    bool inside;
  } cases[] = {
      {1280, 720, 640, 360, 960, 540, true},
      {1920, 1200, 960, 60, 960, 0, false},     // the top edge of the picture
      {1920, 1200, 960, 30, 960, -30, false},   // in the bar
      {2560, 1080, 320 + 480, 540, 480, 540, true},
  };
  for (const auto& c : cases) {
    rec_->ResizeBackBuffer(c.backW, c.backH);
    g_->UpdateMousePosition(c.x, c.y);
    int px, py;
    g_->GetMousePositionPixels(&px, &py);
    EXPECT_EQ(px, c.wantX) << c.backW << "x" << c.backH;
    EXPECT_EQ(py, c.wantY) << c.backW << "x" << c.backH;
    EXPECT_EQ(g_->IsMouseInWindow(), c.inside);
  }
}

TEST_F(MouseTest, CursorFadesInTenFrames) {
  g_->SetMouseCursorVisible(true);
  for (int i = 0; i < 9; ++i) g_->DrawMouseCursor();
  EXPECT_LT(g_->GetCursorOpacity(), 1.0f);
  g_->DrawMouseCursor();
  EXPECT_EQ(g_->GetCursorOpacity(), 1.0f);
  g_->SetMouseCursorVisible(false);
  for (int i = 0; i < 10; ++i) g_->DrawMouseCursor();
  EXPECT_EQ(g_->GetCursorOpacity(), 0.0f);
}

}  // namespace
}  // namespace gumo
