// The broadcast station's rules as data: what the browser and the posting screen compute from a
// list or a header before they draw it. Pure functions, tested as tables.
//
// Rules:
// - Values that come from other machines (characters, codes, counts) are brought into range
//   here; nothing here indexes past its tables.
// - The session memory (where the lists stood) lives while the program runs, never saved.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace gumo::menu::station {

constexpr int32_t kBrowserRows = 8;
constexpr int32_t kPostRows = 6;
constexpr int32_t kTvCount = 28;
constexpr int32_t kTvPictures = 15;
constexpr int32_t kPostListCapacity = 100;

// A replay's version number as the info panel prints it ("%d").
std::u16string ReplayVersionText(uint32_t version);

// The image cell of a side tag: 0..10 themselves, anything else -1 (hidden).
int32_t ReplayTagCell(uint32_t tag);
// Thumbnail cell of a character (clamped to 0..23); mirrored casts use 3 for 2 and 8 for 6.
int32_t ThumbnailCell(int32_t character, bool mirrored);
// Rank digits (units, tens, hundreds, thousands): -1 where the cast is hidden.
std::array<int32_t, 4> RankDigits(uint32_t rank);
// A value capped at 999 on three casts: left-aligned (leading zeros skipped, the digits from the
// first cast on) or right-aligned (each cast its own place); -1 hidden.
std::array<int32_t, 3> CounterDigits(int32_t value, bool leftAligned);
// The browser's row display mode of a list kind: {0, 2, 3, 1}.
uint8_t DisplayModeOfKind(uint32_t kind);
// The rank on list 0's row for position i: 50 x page + 1 + i, the page the last remembered one
// (255 empty) of the three, 1 when all are empty; at most 9999.
uint32_t RankOfPosition(const uint8_t recentPages[3], int32_t position);
// The browser's label cell of a player: many players (five to eight): a when b is 0, 8 when b >= 8,
// else 8 + a(a-1)/2 + b; a normal replay: a person label a (persons before it), a computer
// T[a + 4b] of {8, 9, 10, 12, 8, 11, 13, 8, 8, 14, 8, 8} (a persons, b computers before it).
int32_t BrowserLabelCell(bool manyPlayers, bool computer, uint8_t a, uint8_t b);
// The posting panel's label cells of four players (computer flags, layout of the players).
std::array<int32_t, 4> PostLabelCells(const bool computer[4]);

// Where a list stands: top item and cursor row.
struct ListPos {
    int32_t top = 0;
    int32_t cursor = 0;
};
// The browser's list placed on an item: with row >= 0 on that row, else keeping the view when
// the item is visible. Always inside the list (both 0 for an empty one).
ListPos SetCursorToItem(ListPos now, int32_t item, int32_t row, int32_t count, int32_t rows);
// A remembered position brought into a list of count items (never at or past its end).
ListPos ClampListPos(ListPos p, int32_t count, int32_t rows);

// The posting list's order: newest first by ((((year x 100 + month) x 100 + day) x 100 + hour)
// x 100 + minute) (unsigned, wrapping), the exchange sort of the list; order[i] becomes the listed
// index shown at position i.
void SortNewestFirst(const uint8_t* const* headers, int32_t count, uint32_t* order);

// Television wall: 28 sets in 4 rows of 7. The picture for set t: from start (0..14) onward the
// first picture no set in its 3x3 neighbourhood shows.
int32_t PickTvPicture(const int32_t pictures[kTvCount], int32_t t, int32_t start);
// The next set to change: from start, the first with the least uses (uses[result] grows by 1).
int32_t PickTv(int32_t uses[kTvCount], int32_t start);

// The session memory of the two screens.
struct StationMemory {
    ListPos browser[4];
    int32_t sortKind = 0;
    ListPos post;
};
StationMemory& GetStationMemory();

}  // namespace gumo::menu::station
