/*
 * Builds a fresh copy of the decoration catalogue on each call, in the order the choosers rely on.
 */
#include "src/game/match/decoration_list.h"

#include <iterator>

#include "src/game/match/game_setting.h"

namespace Gumo {

DecorationItemList BuildDecorationItemList() {
  DecorationItemList list;
  list.backgrounds.assign(std::begin(kDecorationBackgrounds), std::end(kDecorationBackgrounds));
  for (i32 s = 0; s < kDecorationSkinCount; ++s) list.skins.push_back(s);
  for (i32 i = 0; i < kDecorationMusicCount; ++i) {
    const i32 id = GetSelectableBgmId(i);
    // Both pushes belong to one entry, so position i names the same music in either list.
    list.music.push_back(id);
    list.musicListIndexes.push_back(FindBgmListIndex(id));
  }
  return list;
}

}  // namespace Gumo
