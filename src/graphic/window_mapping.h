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
// The record that the options menu's graphics tab edits, registered while the tab exists: its
// texts (adapter name, full-screen size) are read from there. Null when none is registered.
void SetGraphicsConfigEditTarget(GraphicsConfig* target);
GraphicsConfig* GetGraphicsConfigEditTarget();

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

// Filters, de-duplicates and sorts a mode list as the mode table keeps it (modes of no size are
// dropped).
std::vector<DisplayModeDesc> FilterDisplayModes(const std::vector<DisplayModeDesc>& modes);
// Output name with every backslash and full stop removed ("\\.\DISPLAY1" -> "DISPLAY1").
std::string CleanOutputName(const std::string& deviceName);

// The output list: built by CreateGraphicDevice from the system's monitors (or on first use
// before that); RebuildOutputList re-reads the system.
const std::vector<OutputEntry>& GetOutputList();
void RebuildOutputList();
// Test seam: a list of outputs in place of the system's, kept by CreateGraphicDevice (until
// RebuildOutputList).
void SetOutputListForTesting(std::vector<OutputEntry> outputs);

// Device creation's choice of output (CreateGraphicDevice runs it): the output list is built and
// the stored Description is looked for in it. When no entry has that name (a new settings file,
// a monitor that is gone), the first output becomes the stored one: its name goes into
// Description, its mode nearest to width x height into the full-screen size, and the settings are
// saved. A matching Description leaves the settings as they are.
void ChooseConfiguredOutput(uint32_t width, uint32_t height);

// Applies a record (or the stored settings when null) to the window and the back buffer.
void ApplyGraphicsConfig(const GraphicsConfig* config);
void ApplyGraphicsConfigEx(bool resizeBuffers, const GraphicsConfig* config);
int FindOutputByDescription(const GraphicsConfig& config);
int FindNearestDisplayMode(int outputIndex, uint32_t width, uint32_t height);
void SnapGraphicsConfigToDisplayMode(GraphicsConfig& config);
void CycleDisplayOutput(GraphicsConfig& config, bool next);
void CycleFullScreenMode(GraphicsConfig& config, bool next);
void ToggleVSyncSetting(GraphicsConfig& config);
// Description = the output under the window's centre (the window was moved or resized).
void SyncConfigOutputToWindow(GraphicsConfig& config);
// On this platform no caller needs these two: the window manager, not a system menu, moves and
// sizes the window, and move and size events are not taken as the player's while the window
// stands full screen as the last apply put it (see IsWindowAsApplied); there is no session-unlock
// event, and gaining the focus applies the stored settings again, which re-enters exclusive full
// screen.
bool IsFullScreenConfigured();
void ReenterFullScreen();
// Alt+Enter: flips FullScreen in the stored settings, saves them and applies them.
void ToggleFullScreenSetting();
// True when the main window stands as the last apply left it: full screen after a full-screen
// apply, at the client rectangle it was given after a windowed one. Move and size events that
// only report such a placement are the game's own, not the player's. False without a window.
bool IsWindowAsApplied();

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
