// The renderer behind the frame loop's FrameRenderer calls.
//
// The frame loop only talks to FrameRenderer; this file binds it to the renderer. Until the GPU
// device exists the binding keeps the frame bookkeeping (scene begun, frame counter, lock) so the
// loop is paced and ordered exactly as it will be, and draws nothing.
#pragma once
#include <memory>

#include "src/system/host/ports.h"

namespace gumo::os {
class Window;
}

namespace gumo::host {

std::unique_ptr<FrameRenderer> CreateFrameRenderer(os::Window& window);

}  // namespace gumo::host
