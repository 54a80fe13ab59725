// What the viewing menu keeps across its own life: the page it was left on, where the replay list
// stood when a replay was opened, and the music page's row when the staff roll started. A viewing
// menu built after a replay or the staff roll restores from them once.
//
// Rules:
// - Program-wide values, reset by ResetViewingSavedState (the my-data top menu calls it when it
//   opens, so a fresh visit starts on page 0 with nothing to restore).
// - The replay lists survive with the list position while a replay plays, so the next viewing
//   menu shows them at once; they are dropped when a viewing menu goes without opening a replay.
// - Main thread only.
#pragma once
#include <cstdint>

#include "menus/mydata/replay_list.h"

namespace gumo::menu::mydata {

enum ViewingPage : uint32_t {
    kPageOwnReplays = 0,
    kPageOthersReplays = 1,
    kPageStaffRoll = 2,
    kPageMusic = 3,
    kPageCount = 4,
};

struct ReplayPageReturnState {
    bool returning = false;
    int32_t top = 0;
    int32_t cursor = 0;
};

struct StaffRollReturnState {
    bool returning = false;
    uint32_t row = 0;
};

uint32_t GetViewingPage();
void SetViewingPage(uint32_t page);  // taken modulo the page count
ReplayPageReturnState& GetReplayPageReturnState();
StaffRollReturnState& GetStaffRollReturnState();
// The replay pages' lists (both pages), built once from the saved headers.
ReplayLists& KeptReplayLists();
// Page 0, both return states cleared and the kept lists dropped.
void ResetViewingSavedState();

}  // namespace gumo::menu::mydata
