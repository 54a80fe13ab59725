/*
 * Holds the viewing menu's kept values as file-local globals and hands out references to them, so
 * a caller's write lands here directly; the page number alone goes through a setter, which wraps
 * it by kPageCount.
 */
#include "menus/mydata/viewing_state.h"

namespace gumo::menu::mydata {
namespace {

uint32_t g_page = kPageOwnReplays;
ReplayPageReturnState g_replayReturn;
StaffRollReturnState g_staffRollReturn;
ReplayLists g_lists;

}  // namespace

uint32_t GetViewingPage() { return g_page; }
void SetViewingPage(uint32_t page) { g_page = page % kPageCount; }
ReplayPageReturnState& GetReplayPageReturnState() { return g_replayReturn; }
StaffRollReturnState& GetStaffRollReturnState() { return g_staffRollReturn; }
ReplayLists& KeptReplayLists() { return g_lists; }

void ResetViewingSavedState() {
    g_page = kPageOwnReplays;
    g_replayReturn = {};
    g_staffRollReturn = {};
    g_lists = {};
}

}  // namespace gumo::menu::mydata
