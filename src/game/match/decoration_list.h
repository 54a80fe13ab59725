// The decoration catalogue: what a player can choose to dress a match with, in the order the
// choosers offer it. The match (its random background and music), the pre-game settings'
// presentation options and the profile's decoration tab read it by position, so the orders
// below bind every reader. (Add-on items join with the my-data menus.)
//
// - Backgrounds: every background id from 3 to 43 once, in display order (0, 1 and 2 are never
//   offered; the last five are never drawn at random by the stage background).
// - Skins: the built-in gumo skins 0-14.
// - Music: the 44 selectable music entries in their own order (entry 0 is the special id -2),
//   and for each its index in the music list, or -1.
#pragma once
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo {

inline constexpr int kDecorationBackgroundCount = 41;
inline constexpr i32 kDecorationBackgrounds[kDecorationBackgroundCount] = {
    3,  4,  5,  8,  7,  6,  9,  10, 11, 12, 13, 14, 21, 17, 18, 22, 32, 19, 20, 24, 33,
    23, 26, 27, 28, 29, 25, 31, 30, 15, 16, 39, 40, 41, 42, 43, 34, 35, 36, 37, 38};
inline constexpr int kDecorationSkinCount = 15;
inline constexpr int kDecorationMusicCount = 44;

struct DecorationItemList {
  std::vector<i32> backgrounds;
  std::vector<i32> skins;
  std::vector<i32> music;
  std::vector<i32> musicListIndexes;  // parallel to music
};

DecorationItemList BuildDecorationItemList();

}  // namespace Gumo
