// The rules of character select that need no scene: the 24-cell grid and its cursor links, the
// random pick, the order in which one person picks for the computer players, the team rule, the
// footer hints and the names of the cursors' stack labels.
//
// Rules:
// - The grid has rows of five cells (0-4, 5-9, 10-14, 15-19) and a last row of four (20-23); cell k
//   shows character k. Moves wrap around. Three link tables exist: A, and B and C that make
//   vertical moves through the middle column (2, 7, 12, 17) and the two middle cells of the last
//   row (21, 22) go back the way the cursor came. Which one applies follows from the cursor's
//   recent cells (newest first): B when the two newest are both middle cells, C instead when a
//   scan from the newest meets 22 before 21, else A.
// - Character ids read from a record, the save file or a peer are 0-23; anything else reads as
//   character 0 (CheckedCharacter).
// - Pure functions; the random pick draws from the process-wide generator.
#pragma once
#include <cstdint>

namespace gumo::menu::charasel {

inline constexpr int kGridCells = 24;
inline constexpr int kCellHistory = 6;
inline constexpr int kRecentRolls = 5;
inline constexpr int kMaxPlayers = 8;
inline constexpr int kTeams = 4;

// The character of a grid cell; -1 for a cell above 23.
int32_t GetCharacterAtGridSlot(uint8_t slot);
// The first cell that shows the character; 24 when none does.
uint32_t GetGridSlotOfCharacter(uint32_t character);
// A stored character id as the screen uses it: 0-23 stay, every other id is character 0.
int32_t CheckedCharacter(int32_t id);

enum class GridMove : uint8_t { kUp, kDown, kLeft, kRight };
enum class GridLinks : uint8_t { kA, kB, kC };

// The link table that the cursor's recent cells (newest first, -1 unused) select.
GridLinks ChooseGridLinks(const int8_t history[kCellHistory]);
// The neighbour of a cell (0-23) in a table; the cell itself for a cell outside the grid.
int8_t GridNeighbour(GridLinks links, int8_t cell, GridMove move);

// A random cell that is not among the recent rolls (-1 unused), drawn with SysRand over the free
// cells in ascending order.
int8_t PickRandomCell(const int8_t recent[kRecentRolls]);

// The next picker after `picker`: the first computer above it (in the tournament, the next
// player at all) below `count`; `picker` itself when there is none. computer: per player.
int NextPicker(int picker, int count, bool tournament, const bool computer[kMaxPlayers]);
// The picker before `picker`: the first computer below it (tournament: the player before);
// player 0 whenever the search reaches it.
int PreviousPicker(int picker, bool tournament, const bool computer[kMaxPlayers]);

// A team decision is refused when every other selecting player has decided his team already and
// all of them and this one are on one team. stages/teams: per player 0..count-1.
bool IsTeamDecisionRefused(int player, int count, const int32_t* stages, const int8_t* teams, int8_t team);

// The footer hint bits of the screen and the frame's hint layout for them; -1 for a
// combination that leaves the footer unchanged.
enum HintBit : uint8_t {
    kHintDecide = 1,
    kHintReturn = 2,
    kHintDecideAll = 4,
    kHintVoice = 8,
    kHintRandom = 32,
};
int32_t HintLayoutOfBits(uint8_t bits);

// The motion of a stack label: the set bits 0..7 of mask, at most the four lowest, as ascending
// player numbers ("1p", "1_2p", "2_3_5_7p"); an empty string for no bit. out holds 16 bytes.
void StackLabelMotion(uint32_t mask, char out[16]);

}  // namespace gumo::menu::charasel
