// The decoration items a match may choose from at random: the built-in stage backgrounds, the
// built-in skins and the selectable music. (Add-on items join with the my-data menus.)
#pragma once
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::P2P {

struct DecorationItemList {
  std::vector<i32> backgrounds;
  std::vector<i32> skins;
  std::vector<i32> music;
};

// The built-in background ids in the list's order (41 ids; the last five are never drawn at
// random), skins 0-14, and every selectable music id.
DecorationItemList BuildDecorationItemList();

}  // namespace Gumo::P2P
