// The rule block the field and the score read (the record and its built-in values belong to
// the rule tables), and the chain power lookup they share.
#pragma once

#include <cstdint>

#include "src/game/rules/player/rule_block.h"

namespace Gumo {

// Chain power of a link index (link number - 1) from a 24-entry table, in 1/32 units: the entry
// x 32, and 32 x 32 more for each link beyond the 24th.
uint32_t ChainPowerFromTable(const uint16_t* table24, uint32_t linkIndex);

}  // namespace Gumo
