// Window pixels to normalised screen coordinates, and polygon hit tests.
//
// Rules of this system:
// - The mapping is the area of the window that shows the 1920 x 1080 picture (initially 0, 0,
//   1920, 1080); the renderer sets it whenever the window or display mode changes.
// - A region set is the byte layout {u32 default value, u32 region count, regions}, a region being
//   {u32 value, u32 vertex count, vertex count x {f32 x, f32 y}} in normalised coordinates. The
//   hit test checks every count against the given byte size and answers the default value for a
//   set that runs short.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo {

void SetScreenMapping(int32_t left, int32_t top, int32_t width, int32_t height);
// (px - left) / width; (py - top) / height.
float NormalizeScreenX(float px);
float NormalizeScreenY(float py);
// The value of the first region (in order) containing the normalised point, else the default;
// 0 for a null set or one shorter than its 8-byte head.
uint32_t HitTestRegions(const void* regionSet, size_t size, float px, float py);

}  // namespace gumo
