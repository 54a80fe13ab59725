// The drill menu's tables and rules that need no screen: pages, cells, cursor links, the cell
// image of a drill state and the stamp that reveals a new result.
//
// - Drill index 0-249: normal drills 0-199 on pages 0-5, hard drills 0-49 (index 200-249) on pages
//   6-7. A page holds up to 35 cells, 5 rows of 7; the last page of each kind is short: page 5 has
//   25 cells, page 7 has 15. Cell i of a page is drill (page start + i), row i / 7, column i % 7.
// - Script number (the lesson selection's number): the index for normal drills, 10000 + (index -
//   200) for hard drills.
// - Cursor links of a page of n cells: up goes a row up, or leaves the grid from row 0; down goes a
//   row down when that cell exists, else leaves; left goes a column left, from column 0 to the
//   row's last cell; right goes a column right, from the row's last cell to its first; a cell
//   alone in its row has neither. Leaving is the code kLeaveGrid + i.
#pragma once
#include <cstdint>

#include "menus/frame/outgame_task.h"

namespace gumo::menu::drill {

constexpr uint32_t kPages = 8;
constexpr uint32_t kNormalPages = 6;
constexpr uint32_t kCellsPerPage = 35;
constexpr uint32_t kColumns = 7;
constexpr uint32_t kDrills = 250;
constexpr uint32_t kNormalDrillCount = 200;
constexpr uint32_t kHardNumberBase = 10000;
constexpr int16_t kLeaveGrid = 1024;
constexpr uint32_t kNoDrill = 0xFFFFFFFFu;
constexpr uint16_t kPageStarts[kPages] = {0, 35, 70, 105, 140, 175, 200, 235};

uint32_t CellCount(uint32_t page);
// The last page whose first drill is not above the drill.
uint32_t FindPageOfDrill(uint32_t drill);
uint32_t ScriptNumber(uint32_t drill);
// The drill index of a script number; kNoDrill outside 0-199 and 10000-10049.
uint32_t DrillFromNumber(uint32_t number);
// The image cell of a state: 0 untried (and unknown states), 1 failed, 3 cleared with the guide,
// 2 cleared.
int32_t CellImage(uint32_t state);

struct Stamp {
    const char* motion;  // null: no stamp for the state
    bool guideShown;     // the stamp's "img_guide"
};
// The stamp that reveals a new state (1, 3 or 5) after the state before the attempt.
Stamp StampFor(uint32_t newState, uint32_t before);
// The sound of a revealed result: 2008 for a clear after a failure or a guided clear, else 2007.
int32_t RevealSound(uint32_t newState, uint32_t before);

// Fills the 35 links of a page of `count` cells (rows past the count lead nowhere).
void BuildCursorLinks(uint32_t count, MenuCursorLink* links35);

}  // namespace gumo::menu::drill
