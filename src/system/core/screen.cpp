/*
 * Turns window pixels into fractions of the picture area and finds the polygon of a byte-encoded
 * region set that holds a point. Regions are tried in order, so an earlier one covers a later one
 * where they overlap.
 */
#include "src/system/core/screen.h"

#include <cstring>

namespace gumo {
namespace {
int32_t g_left = 0, g_top = 0, g_width = 1920, g_height = 1080;

uint32_t ReadU32(const uint8_t* p) {
    // Copied bytewise because the set may start at an address not aligned for a 4-byte read.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

void SetScreenMapping(int32_t left, int32_t top, int32_t width, int32_t height) {
    g_left = left;
    g_top = top;
    g_width = width > 0 ? width : 1;  // a zero-sized area would divide by zero
    g_height = height > 0 ? height : 1;
}

float NormalizeScreenX(float px) { return (px - static_cast<float>(g_left)) / static_cast<float>(g_width); }
float NormalizeScreenY(float py) { return (py - static_cast<float>(g_top)) / static_cast<float>(g_height); }

uint32_t HitTestRegions(const void* regionSet, size_t size, float px, float py) {
    if (!regionSet || size < 8) return 0;
    const auto* base = static_cast<const uint8_t*>(regionSet);
    const uint32_t def = ReadU32(base);
    const uint32_t count = ReadU32(base + 4);
    const float nx = NormalizeScreenX(px), ny = NormalizeScreenY(py);
    size_t off = 8;
    for (uint32_t r = 0; r < count; ++r) {
        if (size - off < 8) return def;
        const uint32_t value = ReadU32(base + off);
        const uint32_t n = ReadU32(base + off + 4);
        off += 8;
        // Dividing the bytes left avoids overflow in n * 8; with 20 bytes left, n may be 2 at
        // most.
        if (n > (size - off) / 8) return def;
        const uint8_t* v = base + off;
        off += static_cast<size_t>(n) * 8;
        if (n == 0) return value;  // no edge rejects the point
        bool inside = true;
        // Starting from the last vertex makes the first edge the one that closes the polygon.
        float pxv = ReadF32(v + (n - 1) * 8), pyv = ReadF32(v + (n - 1) * 8 + 4);
        for (uint32_t k = 0; k < n && inside; ++k) {
            const float qx = ReadF32(v + k * 8), qy = ReadF32(v + k * 8 + 4);
            // Edge (0,0) to (1,0) and point (0.5,0.5) give 0.5, which is kept; zero, on the edge,
            // is kept too. One negative edge rejects the point, so regions must be convex and
            // wound this way.
            if ((ny - pyv) * (qx - pxv) - (qy - pyv) * (nx - pxv) < 0.0f) inside = false;
            pxv = qx;
            pyv = qy;
        }
        if (inside) return value;
    }
    return def;
}

}  // namespace gumo
