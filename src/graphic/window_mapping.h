// Display modes, the graphics settings and the window mapping.
//
// Rules of this system:
// - The stored graphics settings are the source of truth. The settings file owns them; it
//   installs accessors with SetGraphicsConfigStore (until then an in-memory record is used).
//   Editing operations change a record only; ApplyGraphicsConfig puts a record into effect.
// - The output list is built once from the system's monitors; each entry's name is the adapter
//   description, a blank and the output name, and that name is what Description stores. When the
//   system lists no monitor (headless), one stand-in output of 1920x1080 at 60 Hz is used.
// - Mode lists keep one mode per size, by refresh preference 60, 75, 90, 120, 144, 165, 240, 59,
//   then any rate of at least 60; sorted by width, then height.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo {

struct GraphicsConfig {
  int32_t X = 0, Y = 0;
  uint32_t Width = 1280, Height = 720;
  std::string Description;
  uint8_t FullScreen = 0;
  uint8_t Borderless = 0;
  uint32_t FullScreenWidth = 1920, FullScreenHeight = 1080;
  uint8_t VSync = 1;
};

void SetGraphicsConfigStore(std::function<GraphicsConfig()> get,
                            std::function<void(const GraphicsConfig&)> set);
GraphicsConfig GetGraphicsConfig();
void SetGraphicsConfig(const GraphicsConfig& config);

struct DisplayModeDesc {
  uint32_t width = 0, height = 0;
  uint32_t refreshNum = 60, refreshDen = 1;
  uint32_t scaling = 0;
};

struct OutputEntry {
  std::string adapterDescription;
  std::string outputName;
  std::string name;  // adapter description + ' ' + output name
  gpu::Rect desktop;
  std::vector<DisplayModeDesc> modes;
};

// Filters, de-duplicates and sorts a mode list as the mode table keeps it.
std::vector<DisplayModeDesc> FilterDisplayModes(const std::vector<DisplayModeDesc>& modes);
// Output name with every backslash and full stop removed ("\\.\DISPLAY1" -> "DISPLAY1").
std::string CleanOutputName(const std::string& deviceName);

// The output list (built on first use; RebuildOutputList re-reads the system, or takes a list).
const std::vector<OutputEntry>& GetOutputList();
void RebuildOutputList();
// Test seam: a list of outputs in place of the system's.
void SetOutputListForTesting(std::vector<OutputEntry> outputs);

// Applies a record (or the stored settings when null) to the window and the back buffer.
void ApplyGraphicsConfig(const GraphicsConfig* config);
void ApplyGraphicsConfigEx(bool resizeBuffers, const GraphicsConfig* config);
int FindOutputByDescription(const GraphicsConfig& config);
int FindNearestDisplayMode(int outputIndex, uint32_t width, uint32_t height);
void SnapGraphicsConfigToDisplayMode(GraphicsConfig& config);
void CycleDisplayOutput(GraphicsConfig& config, bool next);
void CycleFullScreenMode(GraphicsConfig& config, bool next);
void ToggleVSyncSetting(GraphicsConfig& config);
void SyncConfigOutputToWindow(GraphicsConfig& config);
bool IsFullScreenConfigured();
void ReenterFullScreen();
// Alt+Enter: flips FullScreen in the stored settings, saves them and applies them.
void ToggleFullScreenSetting();

struct Size16x9 {
  uint32_t width, height;
};
Size16x9 FitWindowSize16x9(uint32_t width, uint32_t height, bool keepWidth);
Size16x9 SnapToStandardResolution16x9(uint32_t width, uint32_t height);

// Window helpers over the platform layer (headless: the back buffer stands for the client area).
void ScreenToClient(void* window, int* x, int* y);
void ClientSize(void* window, int* w, int* h);
void LeaveFullScreen(void* window);

}  // namespace gumo
