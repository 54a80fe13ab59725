// A battle-history move written out field by field, for tests on hand-made move lists.
#pragma once
#include "src/game/view/battle_history_model.h"

namespace Gumo::View {

inline HistoryMove Mv(u32 player, u32 kind, u32 frame, u32 start = 0, u32 value = 0, u32 chain = 0) {
  HistoryMove m;
  m.player = player;
  m.kind = kind;
  m.frame = frame;
  m.startFrame = start;
  m.amount = value;
  m.count = chain;
  return m;
}

}  // namespace Gumo::View
