#include "src/game/rules/field/rule_block.h"

namespace Gumo {

uint32_t ChainPowerFromTable(const uint16_t* table24, uint32_t linkIndex) {
    const uint32_t capped = linkIndex < 23 ? linkIndex : 23;
    const uint32_t beyond = linkIndex > 23 ? linkIndex - 23 : 0;
    return static_cast<uint32_t>(table24[capped]) * 32u + 32u * beyond * 32u;
}

}  // namespace Gumo
