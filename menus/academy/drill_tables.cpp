/*
 * Pure lookups that turn drill indexes, pages and saved states into what the drill menu shows,
 * plays and links. They share only the header's constants and keep no state, so call order does
 * not matter.
 */
#include "menus/academy/drill_tables.h"

#include <algorithm>

namespace gumo::menu::drill {

uint32_t CellCount(uint32_t page) {
    if (page >= kPages) return 0;
    // Each kind ends its own pages, so page 5 gets 200 - 175 = 25 cells and never runs into the
    // hard drills.
    const uint32_t end = page < kNormalPages ? kNormalDrillCount : kDrills;
    return std::min<uint32_t>(kCellsPerPage, end - kPageStarts[page]);
}

uint32_t FindPageOfDrill(uint32_t drill) {
    uint32_t page = 0;
    // Needs ascending page starts, as the last match wins: drill 210 gives page 6, and an index
    // past 249 still gives page 7.
    for (uint32_t p = 0; p < kPages; ++p)
        if (kPageStarts[p] <= drill) page = p;
    return page;
}

uint32_t ScriptNumber(uint32_t drill) {
    return drill < kNormalDrillCount ? drill : drill - kNormalDrillCount + kHardNumberBase;
}

uint32_t DrillFromNumber(uint32_t number) {
    if (number < kNormalDrillCount) return number;
    // The lower bound is tested first, so the subtraction cannot wrap; 10049 becomes 249.
    if (number >= kHardNumberBase && number < kHardNumberBase + (kDrills - kNormalDrillCount))
        return number - kHardNumberBase + kNormalDrillCount;
    return kNoDrill;
}

int32_t CellImage(uint32_t state) {
    switch (state) {
        case 1:
        case 2: return 1;
        case 3:
        case 4: return 3;
        case 5:
        case 6: return 2;
        default: return 0;
    }
}

Stamp StampFor(uint32_t newState, uint32_t before) {
    switch (newState) {
        case 1: return {"NG_in", false};
        case 3: return {before == 2 ? "NG2OK_in" : "OK_in", true};
        case 5:
            if (before == 2) return {"NG2OK_in", false};
            if (before == 4) return {"guide2OK_in", true};
            return {"OK_in", false};
        default: return {nullptr, false};
    }
}

int32_t RevealSound(uint32_t newState, uint32_t before) {
    return newState == 5 && (before == 2 || before == 4) ? 2008 : 2007;
}

void BuildCursorLinks(uint32_t count, MenuCursorLink* links) {
    count = std::min(count, kCellsPerPage);
    for (uint32_t i = 0; i < kCellsPerPage; ++i) {
        MenuCursorLink& l = links[i];
        l = MenuCursorLink{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0};
        if (i >= count) continue;
        l.layer = "try_list";
        const uint32_t row = i / kColumns, column = i % kColumns;
        // A short row wraps at its last real cell: with 25 cells, row 3 spans 21 to 24, so right
        // from 24 returns to 21.
        const uint32_t first = row * kColumns, last = std::min(first + kColumns, count) - 1;
        const auto leave = static_cast<int16_t>(kLeaveGrid + static_cast<int16_t>(i));
        l.up = row > 0 ? static_cast<int16_t>(i - kColumns) : leave;
        l.down = i + kColumns < count ? static_cast<int16_t>(i + kColumns) : leave;
        if (first == last) continue;  // alone in its row
        l.left = static_cast<int16_t>(column > 0 ? i - 1 : last);
        l.right = static_cast<int16_t>(i < last ? i + 1 : first);
    }
}

}  // namespace gumo::menu::drill
