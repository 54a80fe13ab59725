// What the viewing menu keeps across its own life: the page it was left on, where the replay list
// stood when a replay was opened, and the music page's row when the staff roll started. A viewing
// menu built after a replay or the staff roll restores from them once.
//
// Rules:
// - Program-wide values, reset by ResetViewingSavedState (the my-data top menu calls it when it
//   opens, so a fresh visit starts on page 0 with nothing to restore).
// - The replay lists themselves are rebuilt from the save file by the next viewing menu; only the
//   list position survives.
// - Main thread only.
#pragma once
#include <cstdint>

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
// Page 0, and both return states cleared.
void ResetViewingSavedState();

}  // namespace gumo::menu::mydata
