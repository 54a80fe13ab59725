// The game's window on a real X display (a virtual one, run under xvfb-run): the renderer draws
// on the window through OpenGL, the 1920x1080 picture is letterboxed into it, and Alt+Enter goes
// through the window's event pump and the frame loop to switch between window and full screen
// and back, saving the mode in the settings file. Screens are read back with ImageMagick's
// `import` from the X server itself, so what is checked is what the display shows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "src/graphic/graphic.h"
#include "src/graphic/window_mapping.h"
#include "src/platform/os/window/window.h"
#include "src/system/config/config.h"
#include "src/system/core/text.h"
#include "host/fps.h"
#include "host/frame_loop.h"
#include "host/host.h"
#include "host/ports.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "tests/graphic/png_image.h"

namespace gumo {
namespace {

namespace fs = std::filesystem;

class WindowPortOf final : public host::WindowPort {
 public:
  explicit WindowPortOf(os::Window& w) : w_(w) {}
  void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
    w_.PumpEvents(onEvent);
  }
  void PostQuit() override { w_.PostQuit(); }
  void GetClientSize(int* w, int* h) const override { w_.GetClientSize(w, h); }
  void GetPosition(int* x, int* y) const override { w_.GetPosition(x, y); }
  void Minimize() override { w_.Minimize(); }

 private:
  os::Window& w_;
};

// Each frame fills the whole 1920x1080 picture with one colour.
class FillServices final : public host::FrameServices {
 public:
  void DrawLayerLists(int) override {
    Graphic* g = GetGraphic();
    if (!g) return;
    g->SelectScreen(0, true);
    g->SetTexture(nullptr);
    g->SetBlendMode(0);
    g->SetAlpha(1.0f);
    g->SetColor(0.0f, 0.75f, 0.25f);
    g->DrawRect(0, 0, 0, 1920, 1080);
  }
};

struct Rgb {
  int r, g, b;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kFill{0, 191, 64};
constexpr Rgb kBlack{0, 0, 0};

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

class WindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    dir_ = fs::path(::testing::TempDir()) / ("gumo_window_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    // The save folder is found once a process; each test makes it again in its own place.
    fs::create_directories(dir_ / "GumoGumoTarvexium");
    config::ResetSettingsForTest();
  }
  void TearDown() override {
    config::ResetSettingsForTest();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The whole X screen as the server holds it.
  test::Image Screen() {
    const fs::path png = dir_ / "screen.png";
    fs::remove(png);
    const std::string cmd = "import -window root '" + png.string() + "' 2>/dev/null";
    test::Image img;
    if (std::system(cmd.c_str()) != 0 || !test::ReadPng(png.string(), &img)) {
      ADD_FAILURE() << "cannot read the screen back with import";
    }
    return img;
  }
  static Rgb At(const test::Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {-1, -1, -1};
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  static std::string Box(int x0, int y0, int x1, int y1) {
    return std::to_string(x0) + "," + std::to_string(y0) + " .. " + std::to_string(x1) + "," +
           std::to_string(y1);
  }
  // The rectangle around every pixel of the fill colour.
  static std::string FillBox(const test::Image& img) {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        if (Near({p[0], p[1], p[2]}, kFill)) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    return Box(x0, y0, x1, y1);
  }
  std::string SettingsText() {
    std::ifstream in(dir_ / "GumoGumoTarvexium" / "config.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

TEST_F(WindowDisplayTest, LetterboxedPictureAndAltEnterRoundTrip) {
  // Start in a 1280x720 window (placed where the X server puts it).
  host::ConfigSettings settings;
  host::GraphicsConfig start = settings.GetGraphicsConfig();
  start.x = 0;
  start.y = 0;
  start.width = 1280;
  start.height = 720;
  start.fullScreen = false;
  start.fullScreenWidth = 1920;
  start.fullScreenHeight = 1200;
  settings.SetGraphicsConfig(start);

  os::Window window;
  os::WindowDesc desc;
  desc.title = "window test";
  desc.width = start.width;
  desc.height = start.height;
  ASSERT_TRUE(window.Create(desc));
  ASSERT_FALSE(window.IsHeadless());
  ASSERT_NE(window.NativeHandle(), nullptr);

  std::unique_ptr<host::FrameRenderer> renderer = host::CreateFrameRenderer(window);
  ASSERT_TRUE(renderer->Init(window.NativeHandle(), start.width, start.height));
  ASSERT_NE(GetGraphicDevice(), nullptr);
  EXPECT_STREQ(GetGraphicDevice()->Name(), "gl");  // drawing on the window, not headless
  window.Show();

  WindowPortOf port(window);
  FillServices services;
  {
    host::FrameLoop loop(port, *renderer, settings, services, fps::SystemClock());
    loop.ApplyGraphicsConfig(settings.GetGraphicsConfig());

    // Frames at the loop's own pace; the rate is reported, not judged.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop.RunFrame());
    const uint64_t t0 = fps::SystemClock().NowMs();
    constexpr int kTimed = 60;
    for (int i = 0; i < kTimed; ++i) ASSERT_TRUE(loop.RunFrame());
    const uint64_t ms = fps::SystemClock().NowMs() - t0;
    const double fps = ms ? kTimed * 1000.0 / static_cast<double>(ms) : 0.0;
    std::printf("window 1280x720: %d frames in %llu ms = %.1f fps\n", kTimed,
                static_cast<unsigned long long>(ms), fps);
    RecordProperty("windowed_fps", std::to_string(fps));

    int w = 0, h = 0;
    window.GetClientSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    int wx = 0, wy = 0;
    window.GetPosition(&wx, &wy);
    test::Image shot = Screen();
    // A 16:9 window shows the picture edge to edge.
    EXPECT_EQ(FillBox(shot), Box(wx, wy, wx + 1279, wy + 719));

    // Alt+Enter: full screen on the 1920x1200 display, bars above and below.
    ASSERT_TRUE(os::PostKeyPress("Return", true));
    for (int i = 0; i < 180 && !window.IsFullScreen(); ++i) ASSERT_TRUE(loop.RunFrame());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_TRUE(window.IsFullScreen());
    window.GetClientSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1200);
    EXPECT_NE(SettingsText().find("FullScreen=\"1\""), std::string::npos) << SettingsText();
    shot = Screen();
    // 1920x1080 in the middle of 1920x1200: 60 black rows above and below.
    EXPECT_EQ(FillBox(shot), Box(0, 60, 1919, 1139));
    for (auto [x, y] : {std::pair{960, 0}, {960, 59}, {0, 1140}, {1919, 1199}})
      EXPECT_TRUE(Near(At(shot, x, y), kBlack)) << x << "," << y << " " << At(shot, x, y);
    EXPECT_TRUE(Near(At(shot, 960, 600), kFill)) << At(shot, 960, 600);

    // Alt+Enter again: back to the 1280x720 window.
    ASSERT_TRUE(os::PostKeyPress("Return", true));
    for (int i = 0; i < 180 && window.IsFullScreen(); ++i) ASSERT_TRUE(loop.RunFrame());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_FALSE(window.IsFullScreen());
    window.GetClientSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_NE(SettingsText().find("FullScreen=\"0\""), std::string::npos) << SettingsText();
    window.GetPosition(&wx, &wy);
    shot = Screen();
    EXPECT_EQ(FillBox(shot), Box(wx, wy, wx + 1279, wy + 719));
  }
  renderer->Shutdown();
  window.Destroy();
}

// The window moved or sized from outside the game, as a window manager does it: through the X
// server (xdotool), else through SDL.
bool MoveFromOutside(os::Window& window, int x, int y) {
  if (std::system(("xdotool search --name '^window test$' windowmove --sync " + std::to_string(x) + " " +
                   std::to_string(y) + " >/dev/null 2>&1")
                      .c_str()) == 0)
    return true;
  int w = 0, h = 0;
  window.GetClientSize(&w, &h);
  window.SetGeometry(x, y, w, h);
  return false;
}

void SizeFromOutside(os::Window& window, int w, int h) {
  if (std::system(("xdotool search --name '^window test$' windowsize --sync " + std::to_string(w) + " " +
                   std::to_string(h) + " >/dev/null 2>&1")
                      .c_str()) == 0)
    return;
  int x = 0, y = 0;
  window.GetPosition(&x, &y);
  window.SetGeometry(x, y, w, h);
}

// A window stays where the player puts it. Started at its stored place, it is still there after
// the renderer applied the settings (the new settings file's "Default" output became the display's
// own name, saved). Moved and then sized from outside, it is still where it was put once the frame
// loop has taken the change into the settings file; the size snaps to a 16:9 window size.
TEST_F(WindowDisplayTest, AWindowStaysWhereItIsPutAndItsPlaceIsSaved) {
  host::BindRendererSettings();
  host::ConfigSettings settings;
  host::GraphicsConfig start = settings.GetGraphicsConfig();
  start.x = 100;
  start.y = 100;
  start.width = 1280;
  start.height = 720;
  start.fullScreen = false;
  settings.SetGraphicsConfig(start);
  {
    config::GraphicsConfig stored;
    config::GetGraphicsConfig(&stored);
    ASSERT_EQ(stored.Description, u"Default") << "a new settings file";
  }

  os::Window window;
  os::WindowDesc desc;
  desc.title = "window test";
  desc.x = start.x;
  desc.y = start.y;
  desc.width = start.width;
  desc.height = start.height;
  ASSERT_TRUE(window.Create(desc));
  std::unique_ptr<host::FrameRenderer> renderer = host::CreateFrameRenderer(window);
  ASSERT_TRUE(renderer->Init(window.NativeHandle(), start.width, start.height));
  window.Show();
  WindowPortOf port(window);
  FillServices services;
  auto place = [&] {
    int x = 0, y = 0, w = 0, h = 0;
    window.GetPosition(&x, &y);
    window.GetClientSize(&w, &h);
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
  };
  auto saved = [&] {
    config::ResetSettingsForTest();  // read the file again
    host::GraphicsConfig c = settings.GetGraphicsConfig();
    return std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
           std::to_string(c.height);
  };
  {
    host::FrameLoop loop(port, *renderer, settings, services, fps::SystemClock());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(place(), "100,100 1280x720") << "where the settings put it";
    const std::string output = GetOutputList().at(0).name;
    EXPECT_NE(SettingsText().find("<Description>" + output + "</Description>"), std::string::npos)
        << "the display's own name is stored: " << SettingsText();

    const bool outside = MoveFromOutside(window, 500, 200);
    std::printf("moved through %s\n", outside ? "the X server" : "SDL");
    for (uint64_t i = 0; i < host::kWindowRestFrames + 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(place(), "500,200 1280x720");
    EXPECT_EQ(saved(), "500,200 1280x720");

    SizeFromOutside(window, 1000, 700);
    for (uint64_t i = 0; i < host::kWindowRestFrames + 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(place(), "500,200 960x540") << "1000 x 562 is nearest to the window size 960 x 540";
    EXPECT_EQ(saved(), "500,200 960x540");
  }
  renderer->Shutdown();
  window.Destroy();
  SetGraphicsConfigStore(nullptr, nullptr);
}

// With two outputs (the display's halves stand in for two monitors), a window moved onto the
// second one stays there: the output under it becomes the stored one, so the apply does not take
// it back to the first.
TEST_F(WindowDisplayTest, AWindowMovedOntoTheOtherOutputStaysThere) {
  host::BindRendererSettings();
  const OutputEntry left{"x11", "LEFT", "x11 LEFT", {0, 0, 960, 1200}, {{960, 1200, 60, 1, 0}}};
  const OutputEntry right{"x11", "RIGHT", "x11 RIGHT", {960, 0, 960, 1200}, {{960, 1200, 60, 1, 0}}};
  SetOutputListForTesting({left, right});
  host::ConfigSettings settings;
  host::GraphicsConfig start = settings.GetGraphicsConfig();
  start.x = 100;
  start.y = 100;
  start.width = 800;
  start.height = 450;
  start.fullScreen = false;
  settings.SetGraphicsConfig(start);

  os::Window window;
  os::WindowDesc desc;
  desc.title = "window test";
  desc.x = start.x;
  desc.y = start.y;
  desc.width = start.width;
  desc.height = start.height;
  ASSERT_TRUE(window.Create(desc));
  std::unique_ptr<host::FrameRenderer> renderer = host::CreateFrameRenderer(window);
  ASSERT_TRUE(renderer->Init(window.NativeHandle(), start.width, start.height));
  window.Show();
  WindowPortOf port(window);
  FillServices services;
  auto description = [] {
    config::GraphicsConfig stored;
    config::GetGraphicsConfig(&stored);
    return EncodeUtf8(stored.Description);
  };
  {
    host::FrameLoop loop(port, *renderer, settings, services, fps::SystemClock());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(description(), "x11 LEFT");
    MoveFromOutside(window, 1100, 300);  // its centre on the right half
    for (uint64_t i = 0; i < host::kWindowRestFrames + 10; ++i) ASSERT_TRUE(loop.RunFrame());
    int x = 0, y = 0;
    window.GetPosition(&x, &y);
    EXPECT_EQ(x, 1100);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(description(), "x11 RIGHT");
    // A settings change made elsewhere applied again keeps it there too.
    loop.ApplyGraphicsConfig(settings.GetGraphicsConfig());
    window.GetPosition(&x, &y);
    EXPECT_EQ(x, 1100);
    EXPECT_EQ(y, 300);
  }
  renderer->Shutdown();
  window.Destroy();
  SetGraphicsConfigStore(nullptr, nullptr);
  RebuildOutputList();
}

}  // namespace
}  // namespace gumo
