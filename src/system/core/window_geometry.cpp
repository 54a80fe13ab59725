/*
 * Keeps one process-wide flag, false at start, behind a setter and getter.
 */
#include "src/system/core/window_geometry.h"

namespace gumo {
namespace {
bool g_geometryChanged = false;
}  // namespace

void SetGeometryChanged(bool changed) { g_geometryChanged = changed; }
bool IsGeometryChanged() { return g_geometryChanged; }

}  // namespace gumo
