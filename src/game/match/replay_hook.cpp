/*
 * Holds one global hook pointer, null until set, without owning it.
 */
#include "src/game/match/replay_hook.h"

namespace Gumo {
namespace {
IReplayHook* g_hook = nullptr;
}

void SetReplayHook(IReplayHook* hook) { g_hook = hook; }
IReplayHook* GetReplayHook() { return g_hook; }

}  // namespace Gumo
