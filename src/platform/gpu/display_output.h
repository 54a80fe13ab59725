// Display outputs, their modes and the window placement, over SDL.
//
// The renderer's window code asks this layer for the monitors (name, desktop rectangle, modes)
// and switches the main window between windowed, exclusive full screen and borderless full screen.
// Without a window or without SDL video every call answers with nothing (empty lists, false).
#pragma once
#include <string>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {

struct DisplayOutput {
  std::string adapter;  // the video driver's description
  std::string name;     // the monitor's name
  Rect desktop;         // in desktop coordinates
  std::vector<OutputMode> modes;  // as the system lists them, unfiltered
};

std::vector<DisplayOutput> EnumerateOutputs();

// Outer rectangle of the window on the desktop (position and client size).
bool GetWindowRect(void* window, Rect* r);
// Client (drawable) size in window pixels; the back buffer size when there is no window.
bool GetClientSize(void* window, int* w, int* h);
// Desktop point to client coordinates.
void DesktopToClient(void* window, int* x, int* y);

enum class WindowMode { Windowed, Exclusive, Borderless };
// Places the window: windowed at rect (position and client size); exclusive full screen with the
// mode nearest to rect's size, or borderless, on the output whose desktop rectangle is output (the
// window is moved onto it first; an empty rectangle, or one no display has, keeps the display
// that holds the window).
bool PlaceWindow(void* window, WindowMode mode, const Rect& rect, const Rect& output);
bool IsWindowFullScreen(void* window);

}  // namespace gumo::gpu
