// Graphics settings, the output and mode lists, and applying them to the window.
#include "src/graphic/window_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "src/graphic/graphic.h"
#include "src/platform/gpu/display_output.h"
#include "src/system/core/log.h"

namespace gumo {

void ApplySyncInterval(int interval);

namespace {

// Stands in for the store: read while g_getConfig is empty, written while g_setConfig is empty.
GraphicsConfig g_memoryConfig;
std::function<GraphicsConfig()> g_getConfig;
std::function<void(const GraphicsConfig&)> g_setConfig;
std::vector<OutputEntry> g_outputs;
bool g_outputsBuilt = false;
// Keeps ChooseConfiguredOutput from replacing a list given by SetOutputListForTesting with the
// real outputs.
bool g_outputsForTesting = false;

// Where the last apply put the main window.
struct Placement {
  bool valid = false;
  bool fullScreen = false;
  gpu::Rect rect;  // windowed: position and client size
};
Placement g_placement;

// Placements go through here so that g_placement matches the last request, which IsWindowAsApplied
// compares the window with. A null window leaves the record invalid.
void Place(void* window, gpu::WindowMode mode, const gpu::Rect& rect, const gpu::Rect& output) {
  gpu::PlaceWindow(window, mode, rect, output);
  g_placement.valid = window != nullptr;
  g_placement.fullScreen = mode != gpu::WindowMode::Windowed;
  g_placement.rect = rect;
}

// Steps of 80 by 45, each exactly 16:9, largest first.
const uint32_t kWindowSizes[14][2] = {
    {1840, 1035}, {1760, 990}, {1680, 945}, {1600, 900}, {1520, 855}, {1440, 810}, {1360, 765},
    {1280, 720},  {1200, 675}, {1120, 630}, {1040, 585}, {960, 540},  {880, 495},  {800, 450}};

int RateOf(const DisplayModeDesc& m) {
  if (m.refreshDen == 0) return 0;
  // Rounds to hundredths of a hertz, then drops the fraction: 60000/1001 becomes 5994 and gives
  // 59, while 59.999 becomes 6000 and gives 60.
  double r = static_cast<double>(m.refreshNum) / m.refreshDen * 100.0;
  return static_cast<int>(std::round(r)) / 100;
}

bool Contains(const gpu::Rect& r, int x, int y) {
  // The right and bottom edges are outside, so a point on the border of two adjoining monitors
  // belongs to one of them only.
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The mode of output index nearest to the full-screen size (the size itself when the output has
// no modes), as the rectangle an exclusive placement asks for.
gpu::Rect NearestModeRect(int index, const GraphicsConfig& c) {
  // The position stays 0, 0: callers pass the monitor's desktop rectangle to Place separately.
  gpu::Rect r{0, 0, static_cast<int>(c.FullScreenWidth), static_cast<int>(c.FullScreenHeight)};
  const auto& list = GetOutputList();
  if (index < 0 || index >= static_cast<int>(list.size()) || list[index].modes.empty()) return r;
  const DisplayModeDesc& m = list[index].modes[FindNearestDisplayMode(index, c.FullScreenWidth, c.FullScreenHeight)];
  r.w = static_cast<int>(m.width);
  r.h = static_cast<int>(m.height);
  return r;
}

bool WindowCentre(int* x, int* y) {
  gpu::Rect r;
  if (!gpu::GetWindowRect(GetMainWindowHandle(), &r)) return false;
  *x = r.x + r.w / 2;
  // Measured from the bottom up, which puts the middle of an odd height one pixel lower: top 0 and
  // height 101 give 101 - 50 = 51.
  int bottom = r.y + r.h;
  *y = bottom + (r.y - bottom) / 2;
  return true;
}

}  // namespace

// Both functions should reach the same store, since ChooseConfiguredOutput and
// ToggleFullScreenSetting read the settings, change them and write them back.
void SetGraphicsConfigStore(std::function<GraphicsConfig()> get,
                            std::function<void(const GraphicsConfig&)> set) {
  g_getConfig = std::move(get);
  g_setConfig = std::move(set);
}

GraphicsConfig GetGraphicsConfig() { return g_getConfig ? g_getConfig() : g_memoryConfig; }

void SetGraphicsConfig(const GraphicsConfig& c) {
  if (g_setConfig) g_setConfig(c);
  else g_memoryConfig = c;
}

namespace {
GraphicsConfig* g_editTarget = nullptr;
}  // namespace

// Only the pointer is kept, so the target has to outlive its use here; pass null before it goes
// away.
void SetGraphicsConfigEditTarget(GraphicsConfig* target) { g_editTarget = target; }
GraphicsConfig* GetGraphicsConfigEditTarget() { return g_editTarget; }

std::vector<DisplayModeDesc> FilterDisplayModes(const std::vector<DisplayModeDesc>& modes) {
  static const int kPrefs[] = {60, 75, 90, 120, 144, 165, 240, 59};
  std::vector<DisplayModeDesc> out;
  auto add = [&](const DisplayModeDesc& m) {
    // The first mode of a size wins, so the order of the passes picks the refresh rate: of
    // 1920x1080 at 144 and at 60 Hz, the 60 Hz one is met in pass 0 and stays.
    for (const auto& o : out) {
      if (o.width == m.width && o.height == m.height) return;
    }
    out.push_back(m);
  };
  for (int pass = 0; pass <= 8; ++pass) {
    for (const auto& m : modes) {
      // A mode without a size (a display driver's placeholder) is no mode.
      if (m.scaling != 0 || m.width == 0 || m.height == 0) continue;
      int rate = RateOf(m);
      // The last pass admits other rates from 60 up, such as 100. A size offered only at 50 Hz
      // matches no pass and drops out.
      bool ok = pass < 8 ? rate == kPrefs[pass] : rate >= 60;
      if (ok) add(m);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const DisplayModeDesc& a, const DisplayModeDesc& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return out;
}

std::string CleanOutputName(const std::string& n) {
  std::string s;
  for (char c : n) {
    // Turns a Windows display name such as \\.\DISPLAY1 into DISPLAY1.
    if (c != '\\' && c != '.') s += c;
  }
  return s;
}

void RebuildOutputList() {
  // GetOutputList hands out a reference to this vector, so pointers to its entries do not survive
  // a rebuild.
  g_outputs.clear();
  for (const auto& o : gpu::EnumerateOutputs()) {
    OutputEntry e;
    e.adapterDescription = o.adapter;
    e.outputName = CleanOutputName(o.name);
    e.name = e.adapterDescription + " " + e.outputName;
    e.desktop = o.desktop;
    std::vector<DisplayModeDesc> raw;
    for (const auto& m : o.modes) {
      raw.push_back({static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height),
                     static_cast<uint32_t>(m.refreshNum), static_cast<uint32_t>(m.refreshDen), 0});
    }
    e.modes = FilterDisplayModes(raw);
    // An output whose modes were all filtered away is left out, so each entry built here has at
    // least one mode.
    if (!e.modes.empty()) g_outputs.push_back(std::move(e));
  }
  if (g_outputs.empty()) {
    // No monitor (headless): one stand-in output, so that every lookup has an entry 0.
    OutputEntry e;
    e.adapterDescription = "headless";
    e.outputName = "DISPLAY1";
    e.name = "headless DISPLAY1";
    e.desktop = {0, 0, 1920, 1080};
    e.modes = {{1920, 1080, 60, 1, 0}};
    g_outputs.push_back(std::move(e));
  }
  g_outputsBuilt = true;
  g_outputsForTesting = false;
}

void SetOutputListForTesting(std::vector<OutputEntry> outputs) {
  g_outputs = std::move(outputs);
  g_outputsBuilt = true;
  g_outputsForTesting = true;
}

void ChooseConfiguredOutput(uint32_t width, uint32_t height) {
  // Rebuilt first, so that the configured name is compared with the outputs connected now.
  if (!g_outputsForTesting) RebuildOutputList();
  const auto& list = GetOutputList();
  GraphicsConfig c = GetGraphicsConfig();
  for (const auto& e : list) {
    // A configured output that is still present keeps the settings as they are, the full-screen
    // size included; width and height matter only for the fallback to the first output.
    if (e.name == c.Description) return;
  }
  if (list.empty()) return;
  c.Description = list[0].name;
  if (!list[0].modes.empty()) {
    const auto& m = list[0].modes[FindNearestDisplayMode(0, width, height)];
    c.FullScreenWidth = m.width;
    c.FullScreenHeight = m.height;
  }
  log::Info("graphic: display output \"%s\", full screen %ux%u", c.Description.c_str(), c.FullScreenWidth,
            c.FullScreenHeight);
  SetGraphicsConfig(c);
}

const std::vector<OutputEntry>& GetOutputList() {
  if (!g_outputsBuilt) RebuildOutputList();
  return g_outputs;
}

int FindOutputByDescription(const GraphicsConfig& c) {
  const auto& list = GetOutputList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == c.Description) return static_cast<int>(i);
  }
  // An unknown name falls back to the first output. An empty list gives 0 too, so callers test for
  // that before they index.
  return 0;
}

int FindNearestDisplayMode(int index, uint32_t width, uint32_t height) {
  const auto& list = GetOutputList();
  // 0 also stands for a bad index or an output without modes, so the caller has to know that
  // modes[0] exists.
  if (index < 0 || index >= static_cast<int>(list.size())) return 0;
  int best = 0;
  int64_t bestDist = 100000;
  const auto& modes = list[index].modes;
  for (size_t i = 0; i < modes.size(); ++i) {
    // Sum of both differences: for 1900x1000, 1920x1080 scores 20 + 80 = 100 and 1680x1050 scores
    // 220 + 50 = 270. The 64-bit operand keeps the subtraction from wrapping below zero. On a tie
    // the earlier mode stays.
    int64_t d = std::llabs(int64_t{modes[i].width} - width) + std::llabs(int64_t{modes[i].height} - height);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void SnapGraphicsConfigToDisplayMode(GraphicsConfig& c) {
  const auto& list = GetOutputList();
  if (list.empty()) return;
  int i = FindOutputByDescription(c);
  // Also replaces a name that matches no output with the first output's name.
  c.Description = list[i].name;
  if (list[i].modes.empty()) return;
  const auto& m = list[i].modes[FindNearestDisplayMode(i, c.FullScreenWidth, c.FullScreenHeight)];
  c.FullScreenWidth = m.width;
  c.FullScreenHeight = m.height;
}

void CycleDisplayOutput(GraphicsConfig& c, bool next) {
  const auto& list = GetOutputList();
  if (list.empty()) return;
  int n = static_cast<int>(list.size());
  // Wraps at both ends: with three outputs, next from 2 gives 3 and then 0. An unknown name counts
  // as output 0, so next moves to 1.
  int i = FindOutputByDescription(c) + (next ? 1 : -1);
  if (i < 0) i = n - 1;
  if (i >= n) i = 0;
  c.Description = list[i].name;
  if (list[i].modes.empty()) return;
  const auto& m = list[i].modes[FindNearestDisplayMode(i, c.FullScreenWidth, c.FullScreenHeight)];
  c.FullScreenWidth = m.width;
  c.FullScreenHeight = m.height;
}

void CycleFullScreenMode(GraphicsConfig& c, bool next) {
  const auto& list = GetOutputList();
  if (list.empty()) return;
  int o = FindOutputByDescription(c);
  const auto& modes = list[o].modes;
  if (modes.empty()) return;
  int n = static_cast<int>(modes.size());
  // Steps from the nearest mode because the stored size need not be in the list.
  int m = FindNearestDisplayMode(o, c.FullScreenWidth, c.FullScreenHeight) + (next ? 1 : -1);
  if (m < 0) m = n - 1;
  if (m >= n) m = 0;
  c.FullScreenWidth = modes[m].width;
  c.FullScreenHeight = modes[m].height;
}

void ToggleVSyncSetting(GraphicsConfig& c) { c.VSync = c.VSync ? 0 : 1; }

void SyncConfigOutputToWindow(GraphicsConfig& c) {
  int x, y;
  if (!WindowCentre(&x, &y)) return;
  for (const auto& e : GetOutputList()) {
    // The centre decides for a window that spans two monitors. When it lies on no desktop, c stays
    // unchanged. The full-screen size is not adapted to the new output.
    if (Contains(e.desktop, x, y)) {
      if (e.name != c.Description) c.Description = e.name;
      return;
    }
  }
}

bool IsFullScreenConfigured() { return GetGraphicsConfig().FullScreen != 0; }

void ReenterFullScreen() {
  GraphicsConfig c = GetGraphicsConfig();
  // Windowed and borderless settings need no exclusive mode, so nothing happens for them.
  if (c.FullScreen && !c.Borderless) {
    const auto& list = GetOutputList();
    const int index = FindOutputByDescription(c);
    const gpu::Rect output = list.empty() ? gpu::Rect{} : list[index].desktop;
    Place(GetMainWindowHandle(), gpu::WindowMode::Exclusive, NearestModeRect(index, c), output);
  }
}

bool IsWindowAsApplied() {
  void* window = GetMainWindowHandle();
  if (window == nullptr || !g_placement.valid) return false;
  const bool fullScreen = gpu::IsWindowFullScreen(window);
  // In full screen only the state counts; the rectangle is compared for windowed placements alone.
  if (g_placement.fullScreen) return fullScreen;
  gpu::Rect r;
  if (fullScreen || !gpu::GetWindowRect(window, &r)) return false;
  return r.x == g_placement.rect.x && r.y == g_placement.rect.y && r.w == g_placement.rect.w &&
         r.h == g_placement.rect.h;
}

void ToggleFullScreenSetting() {
  GraphicsConfig c = GetGraphicsConfig();
  c.FullScreen = c.FullScreen ? 0 : 1;
  // Stored before it is applied, so code that reads the settings during the apply sees the new
  // state.
  SetGraphicsConfig(c);
  ApplyGraphicsConfig(&c);
}

void ApplyGraphicsConfig(const GraphicsConfig* config) { ApplyGraphicsConfigEx(true, config); }

void ApplyGraphicsConfigEx(bool resizeBuffers, const GraphicsConfig* config) {
  // A working copy: the X and Y changed below place the window but are not written back to the
  // store.
  GraphicsConfig c = config ? *config : GetGraphicsConfig();
  const auto& list = GetOutputList();
  int index = FindOutputByDescription(c);
  const OutputEntry* out = list.empty() ? nullptr : &list[index];
  uint32_t w = c.Width, h = c.Height;
  bool resize = resizeBuffers;
  void* window = GetMainWindowHandle();
  if (c.FullScreen) {
    // Full screen resizes whatever the caller asked for.
    resize = true;
    if (c.Borderless && out) {
      w = static_cast<uint32_t>(out->desktop.w);
      h = static_cast<uint32_t>(out->desktop.h);
    } else {
      w = c.FullScreenWidth;
      h = c.FullScreenHeight;
    }
  } else {
    int cx, cy;
    if (out && WindowCentre(&cx, &cy)) {
      for (const auto& e : list) {
        if (Contains(e.desktop, cx, cy)) {
          // Centres the window on the configured output. For a desktop at 1920, 0 of 1920x1080 and
          // a 1280x720 window, X = 1920 + 960 - 640 = 2240 and Y = 540 - 360 = 180.
          if (e.name != c.Description) {
            // The window sits on another monitor than configured: move it over.
            c.X = out->desktop.x + out->desktop.w / 2 - static_cast<int>(c.Width) / 2;
            c.Y = out->desktop.y + out->desktop.h / 2 - static_cast<int>(c.Height) / 2;
          }
          break;
        }
      }
    }
  }
  // Limits the back buffer size only; the window rectangles below are taken from c and the output.
  w = std::clamp<uint32_t>(w, 32, 16384);
  h = std::clamp<uint32_t>(h, 32, 16384);
  Graphic* g = GetGraphic();
  gpu::Device* dev = GetGraphicDevice();
  if (!c.FullScreen) {
    const gpu::Rect place{c.X, c.Y, static_cast<int>(c.Width), static_cast<int>(c.Height)};
    Place(window, gpu::WindowMode::Windowed, place, place);
  } else if (!c.Borderless) {
    // Full screen on the configured output, in its mode nearest to the full-screen size.
    Place(window, gpu::WindowMode::Exclusive, NearestModeRect(index, c), out ? out->desktop : gpu::Rect{});
  } else if (out) {
    Place(window, gpu::WindowMode::Borderless, out->desktop, out->desktop);
  }
  if (g && resize) {
    int fw = 0, fh = 0;
    // A headless frame size takes the place of the configured one.
    if (HeadlessFrameSize(&fw, &fh)) w = static_cast<uint32_t>(fw), h = static_cast<uint32_t>(fh);
    // Sized directly only without a window.
    if (dev && !window) dev->ResizeBackBuffer(static_cast<int>(w), static_cast<int>(h));
    // Comes after the placement and the resize, so that the new size is in effect when it runs.
    g->OnBackBufferResized();
  }
  ApplySyncInterval(c.VSync ? 1 : 0);
}

Size16x9 SnapToStandardResolution16x9(uint32_t width, uint32_t height) {
  if (width >= 1920 || height >= 1080) return {width, height};
  int64_t best = 50000;
  Size16x9 r{width, height};
  int64_t sum = int64_t{width} + height;
  for (const auto& s : kWindowSizes) {
    // Compares width plus height alone: 1300x700 and 1280x720 both sum to 2000, so the first snaps
    // to the second. Sizes below the table snap up to 800x450, and on a tie the larger entry
    // stays.
    int64_t d = std::llabs(int64_t{s[0]} + s[1] - sum);
    if (d < best) {
      best = d;
      r = {s[0], s[1]};
    }
  }
  return r;
}

Size16x9 FitWindowSize16x9(uint32_t width, uint32_t height, bool keepWidth) {
  // One side is derived from the other, and the snap may then change both: height 700 gives
  // 1244x700, which becomes 1280x720.
  if (!keepWidth) {
    width = static_cast<uint32_t>(static_cast<float>(height) * 1.7777778f);
  } else {
    height = static_cast<uint32_t>(static_cast<float>(width) / 1.7777778f);
  }
  return SnapToStandardResolution16x9(width, height);
}

void ScreenToClient(void* window, int* x, int* y) { gpu::DesktopToClient(window, x, y); }

void ClientSize(void* window, int* w, int* h) {
  // Falls back from the window to the device's back buffer and then to a fixed size, so that a
  // size is available without a window.
  if (gpu::GetClientSize(window, w, h)) return;
  if (gpu::Device* d = GetGraphicDevice()) d->BackBufferSize(w, h);
  else *w = 1920, *h = 1080;
}

void LeaveFullScreen(void* window) {
  if (gpu::IsWindowFullScreen(window)) {
    // Only the window changes. The stored FullScreen setting stays, so ReenterFullScreen can
    // restore an exclusive placement later.
    GraphicsConfig c = GetGraphicsConfig();
    const gpu::Rect place{c.X, c.Y, static_cast<int>(c.Width), static_cast<int>(c.Height)};
    Place(window, gpu::WindowMode::Windowed, place, place);
  }
}

}  // namespace gumo
