/*
 * Fills three id lists afresh on each call: backgrounds in a fixed order, skins counted up from 0,
 * and music looked up slot by slot.
 */
#include "src/game/view/decoration_list.h"

#include "src/game/match/game_setting.h"
#include "src/game/skin/gumo_skin.h"

namespace Gumo::P2P {

DecorationItemList BuildDecorationItemList() {
  DecorationItemList list;
  list.backgrounds = {3,  4,  5,  8,  7,  6,  9,  10, 11, 12, 13, 14, 21, 17, 18, 22, 32, 19, 20, 24, 33,
                      23, 26, 27, 28, 29, 25, 31, 30, 15, 16, 39, 40, 41, 42, 43, 34, 35, 36, 37, 38};
  for (i32 s = 0; s < Skin::kBuiltInSkinCount; ++s) list.skins.push_back(s);
  for (i32 i = 0; i < 44; ++i) {
    const i32 cue = GetSelectableBgmId(i);
    // A negative id is skipped, so the music list can hold fewer than 44 entries.
    if (cue >= 0) list.music.push_back(cue);
  }
  return list;
}

}  // namespace Gumo::P2P
