/*
 * Holds one process-wide parity; while it is 2, any parity asked for matches.
 */
#include "src/system/core/frame_parity.h"

namespace gumo {
namespace {
int g_frameParity = 2;
}  // namespace

void SetFrameParityBoth() { g_frameParity = 2; }
bool IsFrameOfParity(int parity) { return g_frameParity == 2 || g_frameParity == parity; }

}  // namespace gumo
