// The renderer behind the frame loop's FrameRenderer calls.
//
// The frame loop only talks to FrameRenderer; this file binds it to the renderer library
// (gumo_graphic) when the build has it. Without it the binding keeps the frame bookkeeping
// (scene begun, pacing, lock) and the window's mode and place, and draws nothing.
#pragma once
#include <memory>

#include "src/host/ports.h"

namespace gumo::os {
class Window;
}

namespace gumo::host {

std::unique_ptr<FrameRenderer> CreateFrameRenderer(os::Window& window);

}  // namespace gumo::host
