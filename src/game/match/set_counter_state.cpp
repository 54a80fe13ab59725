/*
 * Holds one process-wide saved state, zeroed at start and by each clear.
 */
#include "src/game/match/set_counter_state.h"

namespace Gumo {
namespace {
SavedSetCounterState g_saved{};
}  // namespace

SavedSetCounterState& GetSavedSetCounterState() { return g_saved; }

void ClearSavedSetCounterState() { g_saved = SavedSetCounterState{}; }

}  // namespace Gumo
