// A device that draws a frame only when somebody looks at it.
//
// Headless test runs step hundreds of frames to bring a screen to the state they check and read
// back one of them; on the software rasteriser the frames nobody reads cost most of such a test.
// This wrapper records the calls that draw (targets, clears, states, draws) instead of making
// them, and hands them to the wrapped device when their result can be seen:
// - a read-back, a present, a sample count, the context leaving its thread, a resize;
// - an update or destruction of a texture the recorded calls use, or of any render target.
// A full clear (colour, depth and stencil) of the target that every recorded call drew to drops
// the recording instead: its states are still made, its clears and draws are not, since nothing
// could have seen them and the clear wipes them. Everything else goes straight through.
#pragma once
#include <memory>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {

std::unique_ptr<Device> WrapLazyFrames(std::unique_ptr<Device> device);

}  // namespace gumo::gpu
