// The two replay lists of the viewing menu (own replays, everyone's replays) built from the saved
// headers, and the list window over one of them: cursor, first shown row, favourites, removals.
//
// Rules:
// - A header's byte 16 names its list: 0 own, anything else everyone's. Each list is sorted newest
//   first: the own list by the recorded date (bytes 32-37), everyone's by the posted date
//   (352-357), as (year, month, day, hour, minute); a year below 1000 counts as a year after 2000,
//   as it is shown. A damaged entry (no usable header) never counts as newer; equal dates keep slot
//   order. Each list holds at most kListCapacity entries: further (older) ones are left out.
// - Every field shown is taken from the header after CheckSavedReplayHeader accepted it: player
//   count limited to 4, character ids 0-23 (others read as 0), names bounded and terminated.
// - Favourites: at most kFavouriteLimit per list; removing one is always allowed.
// - The window shows kRows rows from `top`; moving the cursor past the shown rows scrolls by one.
// - Pure data; main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "menus/mydata/replay_store.h"

namespace gumo::menu::mydata {

inline constexpr int32_t kListCapacity = 50;
inline constexpr int32_t kFavouriteLimit = 40;
inline constexpr int32_t kRows = 5;
inline constexpr int32_t kNameUnits = 17;

struct ReplayPlayer {
    bool present = false;
    bool computer = false;
    bool winner = false;
    int32_t character = 0;  // 0-23
    uint8_t style = 0;      // 0-7 (a league match's player logo)
    uint8_t cpuByte = 0;    // the computer byte of the player's entry
    int32_t flag = 0;       // the flag kind 0-4 (entry byte 56: 1-4 give 0-3, 0 gives 4)
    char16_t name[kNameUnits + 1] = {};
};

struct ReplayEntry {
    int32_t listed = -1;  // index in the store's listing
    uint32_t slot = 0;
    bool damaged = false;
    bool isNew = false;
    bool favourite = false;
    uint64_t dateKey = 0;  // the sort key: yyyymmddhhmm (0 for a damaged entry)
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;  // the date the list sorts by
    uint32_t gameType = 0, rule = 0, playerCount = 0, version = 0;
    // The kind of match: 0-1 and 4-5 by the local game type (0 -> 0, 1 -> 1, 2 -> 4, 4 -> 5), 2 and
    // 3 the two kinds of online match.
    uint32_t matchKind = 0;
    uint32_t playSeconds = 0;
    int32_t tags[2] = {-1, -1};
    bool hasCpu = false;
    std::array<ReplayPlayer, 4> players;
    char16_t poster[kNameUnits + 1] = {};
};

// The (year, month, day, hour, minute) key of a header's date at byte offset `at`.
uint64_t ReplayDateKey(const uint8_t* header, uint32_t at);
// An entry from a listed header (damaged: only the identity and the damaged mark).
ReplayEntry MakeReplayEntry(const uint8_t* header, int32_t listed, uint32_t slot, uint32_t flags, bool damaged);

struct ReplayLists {
    std::vector<ReplayEntry> own;
    std::vector<ReplayEntry> others;
    int32_t leftOut = 0;  // entries past the capacity of a list
};
ReplayLists BuildReplayLists(const SavedReplayStore& store);
// The same from entries already made (tests): split, sorted and capped as above.
ReplayLists SortReplayEntries(std::vector<ReplayEntry> entries, const std::vector<bool>& isOwn);

int32_t CountFavourites(const std::vector<ReplayEntry>& list);
// Whether the favourite mark of the entry at position p may change: removing always, adding only
// below the limit; no entry: true (nothing changes).
bool CanToggleFavourite(const std::vector<ReplayEntry>& list, int32_t p);

// The window over a list of `count` entries.
struct ListWindow {
    int32_t count = 0;
    int32_t top = 0;
    int32_t cursor = 0;

    int32_t VisibleRows() const { return count < kRows ? count : kRows; }
    // Moves the cursor by delta; false (nothing moves) past either end. A window left past the
    // end by a shrunk list first steps back.
    bool Move(int32_t delta);
    // The list lost the entry at the cursor (count already one less): the cursor stays on the same
    // position (the next entry) unless that was the last one.
    void RemovedAtCursor();
    // The list lost the entry at position p (not necessarily the cursor's).
    void RemovedAt(int32_t p);
};

}  // namespace gumo::menu::mydata
