// The drill menu's tables worked out by hand from the page layout: cell counts, pages of drills,
// script numbers, cell images, stamps, sounds and the cursor links of full and short pages.
#include <gtest/gtest.h>

#include <string>

#include "menus/academy/drill_tables.h"

namespace gumo::menu::drill {
namespace {

// Checks the drill lookups against literal expected values, so a change to a table has to be
// repeated here by hand. The page and number lookups are plain functions of an index, the stamp
// and sound depend on a state and the one before it, and the cursor links are written into an
// array the caller owns. The tests share no state and can run in any order.
TEST(DrillTables, PagesCellsAndNumbers) {
    // The last entry asks for the page one past the end, which must hold no cells.
    const uint32_t counts[kPages + 1] = {35, 35, 35, 35, 35, 25, 35, 15, 0};
    for (uint32_t p = 0; p <= kPages; ++p) EXPECT_EQ(CellCount(p), counts[p]) << "page " << p;
    // First and last drills around page breaks: five pages of 35 end at drill 174, and page 5 with
    // its 25 ends at 199.
    const struct {
        uint32_t drill, page;
    } pages[] = {{0, 0}, {34, 0}, {35, 1}, {174, 4}, {175, 5}, {199, 5}, {200, 6}, {234, 6}, {235, 7}, {249, 7}};
    for (const auto& c : pages) EXPECT_EQ(FindPageOfDrill(c.drill), c.page) << "drill " << c.drill;
    // Numbers run on to 199, then resume at 10000, so 10003 is drill 200 + 3 = 203; the gap and
    // anything past 10049 give kNoDrill.
    const struct {
        uint32_t number, drill;
    } numbers[] = {{0, 0}, {199, 199}, {200, kNoDrill}, {9999, kNoDrill}, {10000, 200}, {10003, 203},
                   {10049, 249}, {10050, kNoDrill}, {0xFFFFFFFFu, kNoDrill}};
    for (const auto& c : numbers) EXPECT_EQ(DrillFromNumber(c.number), c.drill) << "number " << c.number;
    EXPECT_EQ(ScriptNumber(199), 199u);
    EXPECT_EQ(ScriptNumber(249), 10049u);
}

TEST(DrillTables, CellImagesStampsAndSounds) {
    // States 1 and 2, 3 and 4, 5 and 6 share an image, though only the odd ones have a stamp.
    const int32_t images[] = {0, 1, 1, 3, 3, 2, 2, 0, 0, 0};
    for (uint32_t s = 0; s < 10; ++s) EXPECT_EQ(CellImage(s), images[s]) << "state " << s;
    const struct {
        uint32_t state, before;
        const char* motion;
        bool guide;
        int32_t sound;
    } stamps[] = {
        {1, 0, "NG_in", false, 2007},      {1, 4, "NG_in", false, 2007},      {3, 2, "NG2OK_in", true, 2007},
        {3, 0, "OK_in", true, 2007},       {5, 2, "NG2OK_in", false, 2008},   {5, 4, "guide2OK_in", true, 2008},
        {5, 0, "OK_in", false, 2007},      {5, 6, "OK_in", false, 2007},
    };
    for (const auto& c : stamps) {
        const Stamp s = StampFor(c.state, c.before);
        // Stops here on null, since building a std::string from it is undefined.
        ASSERT_NE(s.motion, nullptr);
        EXPECT_EQ(std::string(s.motion), c.motion) << c.state << " after " << c.before;
        EXPECT_EQ(s.guideShown, c.guide) << c.state << " after " << c.before;
        EXPECT_EQ(RevealSound(c.state, c.before), c.sound) << c.state << " after " << c.before;
    }
    for (uint32_t s : {0u, 2u, 4u, 6u, 7u}) EXPECT_EQ(StampFor(s, 0).motion, nullptr) << "state " << s;
}

// Neighbours (up, down, left, right) of chosen cells; L = leaving the grid from that cell.
TEST(DrillTables, CursorLinksOfFullAndShortPages) {
    // Adding the cell number records which cell was left.
    constexpr int16_t L = kLeaveGrid;
    const struct {
        uint32_t count;
        int cell;
        int16_t up, down, left, right;
    } cases[] = {
        {35, 0, L + 0, 7, 6, 1},      {35, 6, L + 6, 13, 5, 0},     {35, 30, 23, L + 30, 29, 31},
        {35, 28, 21, L + 28, 34, 29}, {25, 20, 13, L + 20, 19, 14}, {25, 21, 14, L + 21, 24, 22},
        {25, 18, 11, L + 18, 17, 19}, {25, 24, 17, L + 24, 23, 21}, {15, 14, 7, L + 14, -1, -1},
        {15, 13, 6, L + 13, 12, 7},
    };
    MenuCursorLink links[kCellsPerPage];
    for (const auto& c : cases) {
        BuildCursorLinks(c.count, links);
        const MenuCursorLink& l = links[c.cell];
        EXPECT_EQ(l.up, c.up) << c.count << " cells, cell " << c.cell;
        EXPECT_EQ(l.down, c.down) << c.count << " cells, cell " << c.cell;
        EXPECT_EQ(l.left, c.left) << c.count << " cells, cell " << c.cell;
        EXPECT_EQ(l.right, c.right) << c.count << " cells, cell " << c.cell;
    }
    // The array is reused, so slots past the count must be cleared of links from the 35-cell
    // cases.
    BuildCursorLinks(15, links);
    EXPECT_EQ(std::string(links[15].layer), "none");
    EXPECT_EQ(links[15].up, -1);
    EXPECT_EQ(links[34].right, -1);
}

}  // namespace
}  // namespace gumo::menu::drill
