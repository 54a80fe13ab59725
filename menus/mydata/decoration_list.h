// The decoration catalogue: what a player can choose to dress a match with, in the order the
// choosers offer it. The profile's decoration tab and the match's stage background read it by
// position, so the orders below bind every reader.
//
// Rules:
// - Backgrounds: every background id from 3 to 43 once, in display order (0, 1 and 2 are never
//   offered). Skins: the 15 gumo skins 0-14. Music: the 44 selectable music entries in their own
//   order (entry 0 is the special id -2), and for each its index in the music list, or -1.
// - A list is empty (no arrays) or built; Build fills an empty list, Free empties it (the counts
//   stay as built). Both ignore a null list; freeing twice is harmless.
#pragma once
#include <cstdint>

namespace gumo::menu::mydata {

struct DecorationItemList {
    uint8_t backgroundCount = 0;
    uint8_t skinCount = 0;
    uint8_t musicCount = 0;
    uint32_t* backgrounds = nullptr;
    uint32_t* skins = nullptr;
    uint32_t* music = nullptr;
    uint32_t* musicListIndexes = nullptr;
};

void BuildDecorationItemList(DecorationItemList* list);
void FreeDecorationItemList(DecorationItemList* list);

}  // namespace gumo::menu::mydata
