// The layout data of the match's pause and after-match menu: the menu kinds (rows the match task
// picks by number), the label cell of every item, and the pointer rectangles of each layout.
// The menu (pause_menu.h) reads these tables; the labels' pictures are cells of the menu's UI
// project ("vosk/Gumo/menu/gumo_menu.narc"), their words painted in the player's language.
//
// Item ids are 1-23 (menu_codes.h names them); item 23 saves the replay and has a panel of its
// own ("replay_panel"); where a kind lists it, it is the last item.
#pragma once
#include <cstdint>

#include "src/game/rules/player/rule_block.h"

namespace Gumo {

struct PauseMenuKindRow {
  u8 count;       // items, 1-5
  u8 afterMatch;  // 0 pause menu, 1 after-match menu
  u8 countdown;   // seconds, 0 for none
  u32 mode;       // 2: the set match is over (item 1 starts a new one and shows item 4's label)
  u32 items[5];   // item ids in display order, the rest 0
};

inline constexpr u32 kPauseMenuKindCount = 47;
inline constexpr u32 kPauseMenuItemReplay = 23;
inline constexpr u32 kPauseMenuMaxItems = 5;
// Label variants: 0 matches, 1 lessons.
inline constexpr u32 kPauseMenuLabelVariants = 2;
inline constexpr u16 kPauseMenuNoCell = 0xFFFF;
inline constexpr u16 kPauseMenuPlayAgainCell = 5;

// Row of a kind; a kind outside the table reads as kind 1 (the plain pause menu).
const PauseMenuKindRow& GetPauseMenuKindRow(u32 kind);
// Whether a kind lists the replay item.
bool PauseMenuKindHasReplayItem(u32 kind);
// The label cell of an item (1-22) in a label variant (0 or 1; any other reads as 0), before the
// after-match overrides; kPauseMenuNoCell for item 23 and ids outside 1-22.
u16 GetPauseMenuLabelCell(u32 variant, u32 item);

// A pointer rectangle in fractions of the 1920 x 1080 target.
struct PauseMenuRect {
  float left, top, right, bottom;
};
// The rectangles of a kind's layout, one per display position (the replay item's last); the
// count is the kind's item count, the replay item included even once the replay is saved.
// Returns the count, 0 when no layout fits.
u32 GetPauseMenuMouseRects(u32 kind, const PauseMenuRect** rects);

}  // namespace Gumo
