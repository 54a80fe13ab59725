// The saved state of the set counter: the sets won per display position and the match manager's
// pending boost steps per player, kept over a retry of the match. The set counter of the match
// view saves and restores it (set_counter.h); every match set-up but the lesson's clears it.
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo {

struct SavedSetCounterState {
  u16 points[4];
  u16 boosts[4];
};

SavedSetCounterState& GetSavedSetCounterState();
void ClearSavedSetCounterState();

}  // namespace Gumo
