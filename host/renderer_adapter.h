// The renderer behind the frame loop's FrameRenderer calls.
//
// The frame loop only talks to FrameRenderer; this file binds it to the renderer library
// (gumo_graphic) when the build has it. Without it the binding keeps the frame bookkeeping
// (scene begun, pacing, lock) and the window's mode and place, and draws nothing.
#pragma once
#include <memory>

#include "host/ports.h"

namespace gumo::os {
class Window;
}

namespace gumo::host {

std::unique_ptr<FrameRenderer> CreateFrameRenderer(os::Window& window);

// Wires the sub-thread loop's frame: the renderer handed between the threads (its lock and
// GL context), the frame of screen 0 with its brightness overlay, the window-event timer (under
// the renderer lock) and the input update. The displays (loading screen, saving icon) plug in on
// their own. UnbindSubThreadFrames removes the wiring.
void BindSubThreadFrames();
void UnbindSubThreadFrames();

}  // namespace gumo::host
