/*
 * Answers the online screens' small questions from constant tables and integer arithmetic, so the
 * screens keep only drawing and input. Apart from the hometown picker and the tab paging, which
 * the caller owns and passes in, the results depend on the arguments alone. Stepping the picker
 * chains the lookups: a position gives an area id, the id gives its pick range, and the pick
 * converts to a hometown id. Out-of-range input mostly falls to a default row, value or cell
 * instead of indexing past a table. The pointer lookups at the end scan rectangle tables in order
 * and return an id, or -1.
 */
#include "menus/online/online_tables.h"

#include <algorithm>
#include <iterator>

namespace gumo::menu::online {

// ---- network error screen ----

namespace {

constexpr uint32_t kSceneNetworkTop = 17;
constexpr uint32_t kSceneRoomList = 22;

// The row position is the error kind, so rows cannot be reordered. Kind 2 is the only one whose OK
// button starts without input, and kind 11 the only one that returns to the room list.
constexpr ErrorKindRow kErrorRows[kErrorKinds] = {
    {4, true, ErrorPath::kShutDown, kSceneNetworkTop},    // 0 not connected
    {3, true, ErrorPath::kLeaveLobby, kSceneNetworkTop},  // 1 connection lost
    {2, false, ErrorPath::kShutDown, kSceneNetworkTop},   // 2 generic (OK after states 7, 8)
    {14, true, ErrorPath::kBack, kSceneNetworkTop},       // 3
    {2, true, ErrorPath::kShutDown, kSceneNetworkTop},    // 4
    {17, true, ErrorPath::kBack, kSceneNetworkTop},       // 5
    {18, true, ErrorPath::kBack, kSceneNetworkTop},       // 6
    {17, true, ErrorPath::kBack, kSceneNetworkTop},       // 7
    {2, true, ErrorPath::kBack, kSceneNetworkTop},        // 8
    {2, true, ErrorPath::kBack, kSceneNetworkTop},        // 9
    {2, true, ErrorPath::kBack, kSceneNetworkTop},        // 10
    {22, true, ErrorPath::kBack, kSceneRoomList},         // 11 removed from the room
    {2, true, ErrorPath::kLeaveLobby, kSceneNetworkTop},  // 12
};

}  // namespace

ErrorKindRow GetErrorKindRow(uint32_t kind) { return kErrorRows[kind < kErrorKinds ? kind : 2]; }

// ---- hometown picker ----

namespace {

// Together the rows hold each pick from 0 to 189 exactly once. Pick 8 lies outside the ranges and
// is reached only as the extra of area 3, after 107.
constexpr HometownArea kAreaTable[kAreas] = {
    {0, 0, 0, kPickEnd},     {190, 9, 55, kPickEnd},    {2, 56, 106, kPickEnd},
    {3, 107, 107, 8},        {4, 108, 136, kPickEnd},   {5, 137, 153, kPickEnd},
    {6, 154, 169, kPickEnd}, {7, 170, 173, kPickEnd},   {1, 174, 189, kPickEnd},
};

}  // namespace

const HometownArea* FindHometownArea(uint32_t areaId) {
    for (const HometownArea& a : kAreaTable)
        if (a.id == areaId) return &a;
    return nullptr;
}

// Each order must hold all nine ids of kAreaTable once: StepArea indexes the result with 0 to 8
// and looks the id up there.
std::array<uint32_t, kAreas> HometownAreaOrder(int languageGroup) {
    switch (languageGroup) {
        case 2:
        case 3: return {0, 2, 3, 4, 5, 6, 7, 1, 190};
        case 4: return {0, 1, 2, 3, 4, 5, 6, 7, 190};
        default: return {0, 190, 2, 3, 4, 5, 6, 7, 1};
    }
}

// Picks run in display order, ids do not: 8 gives 100, 9 to 107 give 1 to 99, and 108 to 189 give
// 101 to 182. The offset drops from 8 to 7 because id 100 is already taken by pick 8. Pick 0 and
// anything above 189 give 0, no hometown.
uint32_t HometownPickToId(uint32_t pick) {
    if (pick == 8) return 100;
    if (pick >= 9 && pick <= 107) return pick - 8;
    if (pick >= 108 && pick <= 189) return pick - 7;
    return 0;
}

// Area 3 counts 1 from its range and 1 for the extra, so 2; area 190 counts 55 - 9 + 1 = 47.
int HometownPickCount(const HometownArea& area) {
    return static_cast<int>(area.last - area.first + 1) + (area.extra != kPickEnd ? 1 : 0);
}

uint32_t HometownPickAt(const HometownArea& area, int index) {
    const int range = static_cast<int>(area.last - area.first + 1);
    if (index < 0) return kPickEnd;
    if (index < range) return area.first + static_cast<uint32_t>(index);
    // The extra sits directly behind the range: for area 3, index 0 gives 107, index 1 gives 8 and
    // index 2 gives kPickEnd.
    if (index == range && area.extra != kPickEnd) return area.extra;
    return kPickEnd;
}

// Moves one area on with wrap, then resets everything that hangs on the area: the hometown
// position, the pick and the neighbour links.
bool HometownPicker::StepArea(bool forward) {
    if (forward) {
        ++areaIndex;
        // Taken before the wrap: reaching index 8 clears the repeat to the right, while the step
        // from 8 to 9, which becomes 0, sets it again.
        areaRepeatRight = areaIndex != kAreas - 1;
        areaRepeatLeft = 1;
        if (areaIndex >= kAreas) areaIndex = 0;
    } else {
        --areaIndex;
        // The same rule mirrored: landing on 0 clears the repeat to the left, and wrapping from 0
        // to 8 leaves it set.
        areaRepeatLeft = areaIndex != 0;
        areaRepeatRight = 1;
        if (areaIndex < 0) areaIndex = kAreas - 1;
    }
    areaId = HometownAreaOrder(languageGroup)[static_cast<size_t>(areaIndex)];
    const HometownArea* area = FindHometownArea(areaId);
    // The old index may lie past the end of the new area's picks, so the row restarts at its first
    // pick.
    hometownIndex = 0;
    pick = area != nullptr ? area->first : 0;
    // Area 0 has the single pick 0 and no hometown row, so both links skip that row.
    areaDown = areaId != 0 ? 1 : 2;
    submitUp = areaId != 0 ? 1 : 0;
    return true;
}

// Moves within the current area's picks with wrap and returns whether the pick changed. It is
// false for an area with one pick, where the wrap lands on the same place, and for an unknown
// area, which leaves the picker untouched.
bool HometownPicker::StepHometown(bool forward) {
    const HometownArea* area = FindHometownArea(areaId);
    if (area == nullptr) return false;
    const int n = HometownPickCount(*area);
    bool changed = true;
    if (forward) {
        ++hometownIndex;
        subRepeatLeft = 1;
        subRepeatRight = hometownIndex + 1 < n;
        if (hometownIndex >= n) {
            hometownIndex = 0;
            changed = n != 1;
            // The test above gave false for an index past the end; after the wrap there are picks
            // to the right again, unless the area has just one.
            subRepeatRight = n != 1;
        }
    } else {
        --hometownIndex;
        if (hometownIndex < 0) {
            hometownIndex = n - 1;
            changed = n != 1;
        }
        // Read after the wrap, unlike in StepArea, so a single pick ends with the left repeat
        // cleared.
        subRepeatLeft = hometownIndex != 0;
        subRepeatRight = 1;
    }
    pick = HometownPickAt(*area, hometownIndex);
    return changed;
}

// ---- league rule popup ----

namespace {
constexpr uint32_t kRuleShift = 19, kRuleMask = 3u << kRuleShift;
constexpr uint32_t kFilterShift = 21, kFilterMask = 7u << kFilterShift;
}  // namespace

uint32_t RuleValueOfOptions(uint32_t options) { return (options & kRuleMask) >> kRuleShift; }

uint32_t FilterValueOfOptions(uint32_t options) {
    const uint32_t v = (options & kFilterMask) >> kFilterShift;
    // Three bits can hold 5 to 7, which have no filter. A stored 1 passes through, and
    // FilterIndexOfValue then maps it to index 0.
    return v >= 5 ? 0 : v;
}

uint32_t FilterIndexOfValue(uint32_t value) {
    switch (value) {
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        default: return 0;
    }
}

uint32_t FilterValueOfIndex(uint32_t index) {
    constexpr uint32_t kValues[4] = {0, 2, 3, 4};
    return kValues[index < 4 ? index : 0];
}

uint32_t WriteRuleOptions(uint32_t options, uint32_t ruleValue, uint32_t filterValue) {
    // Both fields are cleared first because OR cannot remove old bits; the other option bits stay.
    // Rule 2 with filter 3 on an empty word gives 0x100000 | 0x600000 = 0x700000.
    options &= ~(kRuleMask | kFilterMask);
    return options | ((ruleValue & 3u) << kRuleShift) | ((filterValue & 7u) << kFilterShift);
}

std::array<uint8_t, 2> AllowedRulesOfValue(uint32_t ruleValue) {
    switch (ruleValue) {
        case 0: return {1, 1};
        case 1: return {1, 0};
        case 2: return {0, 1};
        default: return {0, 0};
    }
}

uint32_t RuleValueCell(uint32_t ruleValue) {
    constexpr uint32_t kCells[4] = {0, 1, 6, 7};
    return kCells[ruleValue < 4 ? ruleValue : 3];
}

uint32_t StepRuleValue(uint32_t value, bool right) {
    if (value > 2) return right ? 0 : 2;
    if (right) return value == 2 ? 0 : value + 1;
    return value == 0 ? 2 : value - 1;
}

uint32_t StepFilterIndex(uint32_t index, bool right) {
    if (index > 3) index = 0;
    if (right) return index == 3 ? 0 : index + 1;
    return index == 0 ? 3 : index - 1;
}

// ---- rate ranking ----

TabPaging ComputePaging(int tab, int rows, int ownIndex) {
    TabPaging p;
    p.rows = std::max(rows, 0);
    p.visible = std::min(p.rows, kVisibleRows);
    // The cursor starts on the window's top row, not on the player's own: own index 7 of 20 rows
    // gives top and cursor 5. An own index of 0 or 1 keeps the top at 0, so the row then stands
    // first or second.
    if ((tab == 1 || tab == 3) && ownIndex >= 0 && ownIndex < p.rows) p.top = p.cursor = std::max(ownIndex - 2, 0);
    return p;
}

// A delta of 0 succeeds on a list with rows and fails on an empty one; the rate ranking uses this
// to refuse focus to an empty list.
bool MoveCursor(TabPaging* p, int delta) {
    const int next = p->cursor + delta;
    if (next < 0 || next >= p->rows) return false;
    p->cursor = next;
    if (next < p->top) p->top = next;
    // With top 0 and five visible rows, moving from 4 to 5 gives top 5 - 5 + 1 = 1, so the cursor
    // stays on the last visible row.
    if (next >= p->top + p->visible) p->top = next - p->visible + 1;
    return true;
}

bool HasRowsAbove(const TabPaging& p) { return p.top > 0; }
bool HasRowsBelow(const TabPaging& p) { return p.top + kVisibleRows < p.rows; }

int LastTab(uint32_t hometown) { return hometown >= 1 && hometown <= 182 ? 3 : 1; }

int StepTab(int tab, int lastTab, bool right) {
    if (right) return tab >= lastTab ? 0 : tab + 1;
    return tab <= 0 ? lastTab : tab - 1;
}

// Each tab has two neighbouring cells, unfocused then focused: tab 2 uses 4 and 5.
uint32_t TabTextCell(int tab, bool focused) { return static_cast<uint32_t>(std::clamp(tab, 0, 3) * 2) + (focused ? 1 : 0); }

// The cells follow another order than the ids: 100 is cell 0, 48 to 99 are 1 to 52, 101 to 182 are
// 53 to 134, and 1 to 47 are 135 to 181. An invalid id shares cell 135 with hometown 1, but
// LastTab gives such a player no area tab to show it on.
uint32_t AreaCellOfHometown(uint32_t h) {
    if (h >= 1 && h <= 47) return h + 134;
    if (h >= 48 && h <= 99) return h - 47;
    if (h == 100) return 0;
    if (h >= 101 && h <= 182) return h - 48;
    return 135;
}

std::array<int, 6> RegistrationDigits(uint32_t count) {
    count = std::min<uint32_t>(count, 999999);
    std::array<int, 6> digits{};
    uint32_t v = count;
    for (int i = 5; i >= 0; --i) {
        digits[static_cast<size_t>(i)] = static_cast<int>(v % 10);
        v /= 10;
    }
    // Once a nonzero digit is met, later zeros stay: 1204 becomes -1, -1, 1, 2, 0, 4, and 0
    // becomes five times -1 and a 0.
    bool shown = false;
    for (int i = 0; i < 6; ++i) {
        if (digits[static_cast<size_t>(i)] != 0 || i == 5) shown = true;
        if (!shown) digits[static_cast<size_t>(i)] = -1;
    }
    return digits;
}

// ---- room screens' pointer areas ----

namespace room_areas {

struct Area {
    int32_t id;
    float left, top, right, bottom;
};

// Edges count as inside here, unlike in HitPointerArea, so where two areas touch, the table order
// decides.
int32_t FirstArea(const Area* areas, size_t n, float x, float y) {
    for (size_t i = 0; i < n; ++i)
        if (x >= areas[i].left && x <= areas[i].right && y >= areas[i].top && y <= areas[i].bottom) return areas[i].id;
    return -1;
}

// The tab arrows must come before the tab row, which shares their edges at x 0.061 and 0.448;
// there the arrow wins.
constexpr Area kListAreas[] = {
    {0, 0.0f, 0.397f, 0.471f, 0.458f},
    {1, 0.0f, 0.467f, 0.471f, 0.537f},
    {2, 0.0f, 0.557f, 0.471f, 0.617f},
    {3, 0.0f, 0.637f, 0.471f, 0.697f},
    {4, 0.0f, 0.715f, 0.471f, 0.777f},
    {kRoomAreaTabLeft, 0.032f, 0.253f, 0.061f, 0.310f},
    {kRoomAreaTabRight, 0.448f, 0.252f, 0.475f, 0.310f},
    {kRoomAreaTabRow, 0.061f, 0.205f, 0.448f, 0.310f},
    {kRoomAreaTabRow, 0.485f, 0.892f, 0.510f, 0.935f},
    {kRoomAreaMake, 0.593f, 0.892f, 0.614f, 0.935f},
    {kRoomAreaDecide, 0.826f, 0.892f, 0.863f, 0.935f},
    {kRoomAreaBack, 0.730f, 0.889f, 0.769f, 0.935f},
};

constexpr Area kPageArrows[] = {
    {kMakeAreaPageLeft, 0.044f, 0.246f, 0.076f, 0.307f},
    {kMakeAreaPageRight, 0.465f, 0.246f, 0.497f, 0.301f},
};
constexpr Area kRuleRows[] = {
    {kMakeAreaRow + 0, 0.325f, 0.348f, 0.434f, 0.376f},
    {kMakeAreaRow + 1, 0.325f, 0.404f, 0.434f, 0.432f},
    {kMakeAreaRow + 2, 0.325f, 0.463f, 0.434f, 0.492f},
    {kMakeAreaRow + 3, 0.325f, 0.524f, 0.434f, 0.552f},
    {kMakeAreaRow + 4, 0.325f, 0.583f, 0.434f, 0.612f},
};
// The row number is added to the arrow's base id, so row 3 answers 13 on the left and 23 on the
// right.
constexpr Area kRuleArrows[] = {
    {kMakeAreaArrowLeft + 0, 0.307f, 0.343f, 0.324f, 0.370f},
    {kMakeAreaArrowRight + 0, 0.435f, 0.343f, 0.456f, 0.375f},
    {kMakeAreaArrowLeft + 1, 0.307f, 0.404f, 0.324f, 0.432f},
    {kMakeAreaArrowRight + 1, 0.435f, 0.404f, 0.456f, 0.432f},
    {kMakeAreaArrowLeft + 2, 0.307f, 0.463f, 0.324f, 0.492f},
    {kMakeAreaArrowRight + 2, 0.435f, 0.463f, 0.456f, 0.492f},
    {kMakeAreaArrowLeft + 3, 0.307f, 0.524f, 0.324f, 0.552f},
    {kMakeAreaArrowRight + 3, 0.435f, 0.524f, 0.456f, 0.552f},
    {kMakeAreaArrowLeft + 4, 0.307f, 0.583f, 0.324f, 0.612f},
    {kMakeAreaArrowRight + 4, 0.435f, 0.583f, 0.456f, 0.612f},
};
constexpr Area kPeopleRows[] = {
    {kMakeAreaRow + 0, 0.104f, 0.404f, 0.439f, 0.469f},
    {kMakeAreaRow + 1, 0.104f, 0.504f, 0.439f, 0.576f},
    {kMakeAreaRow + 2, 0.104f, 0.603f, 0.439f, 0.676f},
};
constexpr Area kTagRows[] = {
    {kMakeAreaRow + 0, 0.103f, 0.339f, 0.439f, 0.411f},
    {kMakeAreaRow + 1, 0.103f, 0.425f, 0.439f, 0.495f},
    {kMakeAreaRow + 2, 0.103f, 0.505f, 0.439f, 0.576f},
    {kMakeAreaRow + 3, 0.103f, 0.592f, 0.439f, 0.660f},
    {kMakeAreaRow + 4, 0.103f, 0.672f, 0.439f, 0.744f},
};
constexpr Area kMakeTail[] = {
    {kMakeAreaOk, 0.049f, 0.779f, 0.494f, 0.863f},
    {kMakeAreaBack, 0.732f, 0.893f, 0.768f, 0.936f},
    {kMakeAreaDecide, 0.827f, 0.893f, 0.864f, 0.928f},
    {kMakeAreaHeader, 0.09f, 0.25f, 0.445f, 0.295f},
};

constexpr Area kOptionAreas[] = {
    {0, 0.5f, 0.34f, 0.735f, 0.43f},
    {1, 0.5f, 0.46f, 0.735f, 0.54f},
    {kOptionAreaOk, 0.373f, 0.612f, 0.633f, 0.746f},
    {kOptionAreaArrowLeft + 0, 0.455f, 0.34f, 0.485f, 0.43f},
    {kOptionAreaArrowRight + 0, 0.75f, 0.34f, 0.78f, 0.43f},
    {kOptionAreaArrowLeft + 1, 0.455f, 0.46f, 0.485f, 0.54f},
    {kOptionAreaArrowRight + 1, 0.75f, 0.46f, 0.78f, 0.54f},
};

template <size_t N>
int32_t First(const Area (&areas)[N], float x, float y) {
    return FirstArea(areas, N, x, y);
}

}  // namespace room_areas

int32_t RoomListPointerArea(float x, float y) { return room_areas::First(room_areas::kListAreas, x, y); }

int32_t RoomMakingPointerArea(int32_t page, float x, float y) {
    using namespace room_areas;
    // Row 0 has id 0, so a hit is tested with >= 0; a test for nonzero would lose the first row.
    int32_t a = -1;
    if (page == 0 || page == 2) {
        // Page arrows, rows, row arrows, then OK, back, decide and the header.
        if ((a = First(kPageArrows, x, y)) >= 0 || (a = First(kRuleRows, x, y)) >= 0 ||
            (a = First(kRuleArrows, x, y)) >= 0)
            return a;
    } else {
        // Rows, page arrows, then the rest.
        a = page == 1 ? First(kPeopleRows, x, y) : First(kTagRows, x, y);
        if (a >= 0 || (a = First(kPageArrows, x, y)) >= 0) return a;
    }
    return First(kMakeTail, x, y);
}

int32_t RoomOptionPointerArea(float x, float y) { return room_areas::First(room_areas::kOptionAreas, x, y); }

}  // namespace gumo::menu::online
