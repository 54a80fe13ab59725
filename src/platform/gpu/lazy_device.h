// A device that draws a frame only when somebody looks at it.
//
// Headless test runs step hundreds of frames to bring a screen to the state they check and read
// back one of them; on the software rasteriser the frames nobody reads cost most of such a test.
// This wrapper records the calls that draw (targets, clears, states, draws) instead of making
// them, and hands them to the wrapped device when their result can be seen:
// - a read-back, a sample count, the context leaving its thread, a resize (a present of a headless
//   frame shows it to nobody);
// - an update or destruction of a texture the recorded calls use, or of any render target.
// A full clear (colour, depth and stencil) of a target drops the recorded clears and draws that
// nothing can see any more: those into that target, and those into targets cleared later whose
// pictures no kept draw samples. States are still made. A recording that outgrows a bound is made
// at the next present. Everything else goes straight through.
#pragma once
#include <memory>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {

std::unique_ptr<Device> WrapLazyFrames(std::unique_ptr<Device> device);

}  // namespace gumo::gpu
