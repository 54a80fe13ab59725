// The online screens' tables and arithmetic, against cases worked out by hand from the rules:
// the hometown picker's areas, picks and held-repeat bytes, the league rule popup's saved bits,
// the rate ranking's paging, tabs, area cells and registration digits, the error screen's kinds.
#include <gtest/gtest.h>

#include "menus/online/online_tables.h"

namespace gumo::menu::online {
namespace {

TEST(HometownPicker, PicksMapToHometownIds) {
    // The ids run in step with the picks except for 100, which sits out of order at pick 8. Picks
    // 9 to 107 therefore give pick - 8 (55 gives 47), and from 108 on the gap left by 100 makes it
    // pick - 7 (189 gives 182). Picks 0 to 7 and those from 190 up give 0, the id for no hometown.
    const struct {
        uint32_t pick, id;
    } cases[] = {{0, 0}, {7, 0}, {8, 100}, {9, 1}, {55, 47}, {56, 48}, {106, 98}, {107, 99},
                 {108, 101}, {189, 182}, {190, 0}, {191, 0}, {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(HometownPickToId(c.pick), c.id) << "pick " << c.pick;
}

// The groups share the same nine areas and all begin with area 0; only the places of areas 1 and
// 190 change. An areaIndex therefore means nothing without its languageGroup: index 1 is area 190
// in group 1 but area 2 in group 2.
TEST(HometownPicker, AreaOrderFollowsTheLanguageGroup) {
    using A = std::array<uint32_t, kAreas>;
    EXPECT_EQ(HometownAreaOrder(1), (A{0, 190, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(HometownAreaOrder(2), (A{0, 2, 3, 4, 5, 6, 7, 1, 190}));
    EXPECT_EQ(HometownAreaOrder(3), (A{0, 2, 3, 4, 5, 6, 7, 1, 190}));
    EXPECT_EQ(HometownAreaOrder(4), (A{0, 1, 2, 3, 4, 5, 6, 7, 190}));
}

// Every hometown id 0..182 is offered by exactly one pick of one area.
TEST(HometownPicker, EveryHometownIsOfferedOnce) {
    // One language group is enough, since the other orders hold the same areas. Many picks map to
    // id 0, so a count of 1 for it also proves that no area offers a second one. The array ends at
    // 182, the highest id a pick may give.
    int seen[183] = {};
    for (uint32_t area : HometownAreaOrder(1)) {
        const HometownArea* a = FindHometownArea(area);
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < HometownPickCount(*a); ++i) ++seen[HometownPickToId(HometownPickAt(*a, i))];
    }
    for (int h = 0; h <= 182; ++h) EXPECT_EQ(seen[h], 1) << "hometown " << h;
}

// StepArea wraps at both ends on every call and does not know whether the key is held. The repeat
// bytes it leaves behind tell whether holding the key may go on, so a caller has to look at them
// before repeating a step.
TEST(HometownPicker, LeftWrapsOnAFreshPressAndHoldingStopsAtTheFirstArea) {
    HometownPicker p;
    p.languageGroup = 2;  // 0, 2, 3, 4, 5, 6, 7, 1, 190
    EXPECT_TRUE(p.StepArea(false));
    EXPECT_EQ(p.areaIndex, 8);
    EXPECT_EQ(p.areaId, 190u);
    EXPECT_EQ(p.areaRepeatLeft, 1);
    // The right byte stays 1 although index 8 is the last area, because it was reached by a step
    // to the left. The same index reached by a step to the right gives 0 further down.
    EXPECT_EQ(p.areaRepeatRight, 1);
    // Back towards the first area: the left repeat stops there.
    p.areaIndex = 1;
    // The step counts from areaIndex, so setting that field alone is enough here; areaId is stale
    // until the step has run.
    p.StepArea(false);
    EXPECT_EQ(p.areaIndex, 0);
    EXPECT_EQ(p.areaRepeatLeft, 0);
    // Right up to the last area: the right repeat stops there; the next fresh press wraps.
    p.areaIndex = 7;
    p.StepArea(true);
    EXPECT_EQ(p.areaIndex, 8);
    EXPECT_EQ(p.areaRepeatRight, 0);
    // The byte is 0 at this point and the step still wraps, to index 0, where holding right is
    // allowed again.
    p.StepArea(true);
    EXPECT_EQ(p.areaIndex, 0);
    EXPECT_EQ(p.areaRepeatRight, 1);
}

// The rows count from the top as 0 area, 1 hometown, 2 submit. areaDown is the row that down leads
// to from the area row, and submitUp the row that up leads to from submit. Area 0 has a single
// pick and nothing to choose, so both links pass over row 1: down gives 2 and up gives 0.
TEST(HometownPicker, AreaZeroSkipsTheHometownRow) {
    HometownPicker p;
    p.languageGroup = 1;  // 0, 190, 2, ...
    p.StepArea(true);
    EXPECT_EQ(p.areaId, 190u);
    // Entering an area selects its first pick; here pick 9, which is hometown 1.
    EXPECT_EQ(p.pick, 9u);
    EXPECT_EQ(p.areaDown, 1);
    EXPECT_EQ(p.submitUp, 1);
    p.StepArea(false);
    EXPECT_EQ(p.areaId, 0u);
    EXPECT_EQ(p.areaDown, 2);
    EXPECT_EQ(p.submitUp, 0);
    EXPECT_EQ(p.HometownId(), 0u);
}

// The picks of an area need not be consecutive or ascending: this one holds 107 and then 8, which
// are ids 99 and 100. Stepping must follow the area's own list, as adding 1 to the pick would give
// 108, hometown 101.
TEST(HometownPicker, AreaThreeOffersTwoPicks) {
    HometownPicker p;
    p.languageGroup = 2;
    p.StepArea(true);
    p.StepArea(true);  // area 3
    ASSERT_EQ(p.areaId, 3u);
    EXPECT_EQ(p.pick, 107u);
    EXPECT_EQ(p.HometownId(), 99u);
    EXPECT_TRUE(p.StepHometown(true));
    EXPECT_EQ(p.pick, 8u);
    EXPECT_EQ(p.HometownId(), 100u);
    EXPECT_EQ(p.subRepeatRight, 0);  // no pick follows
    EXPECT_TRUE(p.StepHometown(true));  // a fresh press wraps
    EXPECT_EQ(p.pick, 107u);
    EXPECT_TRUE(p.StepHometown(false));  // and backwards to the last
    EXPECT_EQ(p.pick, 8u);
}

// The return value tells whether the pick changed, so wrapping onto the same single pick counts as
// no move. No StepArea call comes first: a new picker must already stand in area 0 with pick 0.
TEST(HometownPicker, AOnePickAreaNeverChanges) {
    HometownPicker p;
    p.languageGroup = 2;
    EXPECT_FALSE(p.StepHometown(true));  // area 0 has one pick
    EXPECT_FALSE(p.StepHometown(false));
    EXPECT_EQ(p.pick, 0u);
}

TEST(RulePopupBits, ReadAndWriteTheOptionWord) {
    // The option word is shared: the rule value takes bits 19 and 20, the filter value bits 21 to
    // 23, and the other bits belong to other settings.
    const uint32_t favourite = 0x0000'0017;  // low byte: the favourite character
    EXPECT_EQ(RuleValueOfOptions(favourite | (2u << 19)), 2u);
    EXPECT_EQ(RuleValueOfOptions(favourite | (3u << 19)), 3u);
    EXPECT_EQ(FilterValueOfOptions(4u << 21), 4u);
    // Three bits can hold up to 7 but the filter ends at 4, so 5 to 7 read as 0.
    EXPECT_EQ(FilterValueOfOptions(5u << 21), 0u);
    EXPECT_EQ(FilterValueOfOptions(7u << 21), 0u);
    // Both old fields are full of ones, so this fails if the new values are merely OR-ed in: 3 | 1
    // would stay 3 and 7 | 3 would stay 7. Bit 31 and the low byte must come through unchanged.
    const uint32_t written = WriteRuleOptions(favourite | (3u << 19) | (7u << 21) | (1u << 31), 1, 3);
    EXPECT_EQ(written, favourite | (1u << 19) | (3u << 21) | (1u << 31));
}

// Value 1 has no index of its own. It shows as index 0, which stores 0, so a saved 1 does not
// survive a round trip, while 2, 3 and 4 do.
TEST(RulePopupBits, FilterIndexAndValue) {
    const struct {
        uint32_t value, index, stored;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(FilterIndexOfValue(c.value), c.index) << c.value;
        EXPECT_EQ(FilterValueOfIndex(c.index), c.stored) << c.value;
    }
}

// Rule stepping is a cycle of three values. A saved 3, which allows neither rule, is left at 0
// going forward and at 2 going back. The filter steps over four indices, not over the stored
// values.
TEST(RulePopupBits, RuleValuesStepAndAllowRules) {
    EXPECT_EQ(StepRuleValue(3, true), 0u);
    EXPECT_EQ(StepRuleValue(3, false), 2u);
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) v = StepRuleValue(v, true);
    EXPECT_EQ(v, 0u);
    uint32_t f = 1;
    for (int i = 0; i < 4; ++i) f = StepFilterIndex(f, true);
    EXPECT_EQ(f, 1u);
    EXPECT_EQ(StepFilterIndex(0, false), 3u);
    EXPECT_EQ(AllowedRulesOfValue(0), (std::array<uint8_t, 2>{1, 1}));
    EXPECT_EQ(AllowedRulesOfValue(1), (std::array<uint8_t, 2>{1, 0}));
    EXPECT_EQ(AllowedRulesOfValue(2), (std::array<uint8_t, 2>{0, 1}));
    EXPECT_EQ(AllowedRulesOfValue(3), (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(RuleValueCell(2), 6u);
}

// Only tabs 1 and 3 are centred on the player: own row 10 gives top 8, so rows 8 to 12 show and
// the player is third. The top never goes below 0, and an own index of -1 or past the rows (7 of
// 3) starts at 0. The cursor begins on the top row, not on the player's.
TEST(RateRankingPaging, AroundTabsPutThePlayerThirdFromTheTop) {
    const struct {
        int tab, rows, own, top;
    } cases[] = {{1, 21, 10, 8}, {1, 5, 2, 0}, {3, 21, 0, 0}, {3, 21, 1, 0}, {0, 20, 10, 0}, {2, 20, 7, 0},
                 {1, 21, -1, 0}, {1, 3, 7, 0}};
    for (const auto& c : cases) {
        const TabPaging p = ComputePaging(c.tab, c.rows, c.own);
        EXPECT_EQ(p.top, c.top) << c.tab << " " << c.own;
        EXPECT_EQ(p.cursor, c.top);
        EXPECT_EQ(p.visible, std::min(c.rows, 5));
    }
}

TEST(RateRankingPaging, MovingPastTheWindowScrollsByOneRow) {
    TabPaging p = ComputePaging(0, 8, -1);
    // The cursor is now on row 4, the last of the visible rows 0 to 4, so the next move has to
    // scroll.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(MoveCursor(&p, 1));
    EXPECT_EQ(p.top, 0);
    EXPECT_TRUE(HasRowsBelow(p));
    ASSERT_TRUE(MoveCursor(&p, 1));
    EXPECT_EQ(p.cursor, 5);
    EXPECT_EQ(p.top, 1);
    ASSERT_TRUE(MoveCursor(&p, 1));
    ASSERT_TRUE(MoveCursor(&p, 1));
    EXPECT_EQ(p.top, 3);
    EXPECT_FALSE(HasRowsBelow(p));
    EXPECT_FALSE(MoveCursor(&p, 1));  // no wrap
    EXPECT_EQ(p.cursor, 7);
    // From row 7 with rows 3 to 7 in view, the first four moves stay inside the window; the fifth
    // reaches row 2 and pulls the top along with it.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(MoveCursor(&p, -1));
    EXPECT_EQ(p.cursor, 2);
    EXPECT_EQ(p.top, 2);
    EXPECT_TRUE(HasRowsAbove(p));
    TabPaging empty = ComputePaging(0, 0, -1);
    EXPECT_FALSE(MoveCursor(&empty, 1));
    EXPECT_FALSE(MoveCursor(&empty, -1));
}

// Hometowns 1 to 182 give four tabs; 0 and anything above 182 count as no hometown and leave tabs
// 0 and 1. StepTab wraps at the last tab it is given, so that must come from the same player's
// LastTab.
TEST(RateRankingTabs, TabsWrapAndDependOnTheHometown) {
    EXPECT_EQ(LastTab(0), 1);
    EXPECT_EQ(LastTab(183), 1);
    EXPECT_EQ(LastTab(1), 3);
    EXPECT_EQ(LastTab(182), 3);
    EXPECT_EQ(StepTab(0, 3, false), 3);
    EXPECT_EQ(StepTab(0, 1, false), 1);
    EXPECT_EQ(StepTab(3, 3, true), 0);
    EXPECT_EQ(StepTab(1, 1, true), 0);
    EXPECT_EQ(StepTab(1, 3, true), 2);
    EXPECT_EQ(TabTextCell(2, true), 5u);
    EXPECT_EQ(TabTextCell(0, false), 0u);
}

// The cells lie in three runs with 100 apart at cell 0: 1 to 47 give h + 134, 48 to 99 give h -
// 47, and 101 to 182 give h - 48. An id out of range falls back to 135, the cell of hometown 1.
TEST(RateRankingTabs, AreaCellOfAHometown) {
    const struct {
        uint32_t h, cell;
    } cases[] = {{1, 135}, {47, 181}, {48, 1}, {99, 52}, {100, 0}, {101, 53}, {182, 134}, {0, 135}, {183, 135}};
    for (const auto& c : cases) EXPECT_EQ(AreaCellOfHometown(c.h), c.cell) << c.h;
}

// A digit of -1 is not drawn. Counts above 999999 show as all nines instead of losing their top
// digit, zeros inside a number stay, and 0 still shows its last digit.
TEST(RateRankingTabs, RegistrationDigitsHideLeadingZeros) {
    using D = std::array<int, 6>;
    EXPECT_EQ(RegistrationDigits(1234567), (D{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(RegistrationDigits(42), (D{-1, -1, -1, -1, 4, 2}));
    EXPECT_EQ(RegistrationDigits(0), (D{-1, -1, -1, -1, -1, 0}));
    EXPECT_EQ(RegistrationDigits(100005), (D{1, 0, 0, 0, 0, 5}));
}

// No column follows from another: kinds 2 and 4 share message, path and scene, yet only 4 has ok
// at first. Kind 11 alone goes back to a scene other than 17, the network top menu.
TEST(ErrorScreenKinds, MessagesPathsAndExits) {
    const struct {
        uint32_t kind, message;
        bool ok;
        ErrorPath path;
        uint32_t scene;
    } cases[] = {
        {0, 4, true, ErrorPath::kShutDown, 17},   {1, 3, true, ErrorPath::kLeaveLobby, 17},
        {2, 2, false, ErrorPath::kShutDown, 17},  {3, 14, true, ErrorPath::kBack, 17},
        {4, 2, true, ErrorPath::kShutDown, 17},   {5, 17, true, ErrorPath::kBack, 17},
        {6, 18, true, ErrorPath::kBack, 17},      {7, 17, true, ErrorPath::kBack, 17},
        {8, 2, true, ErrorPath::kBack, 17},       {9, 2, true, ErrorPath::kBack, 17},
        {10, 2, true, ErrorPath::kBack, 17},      {11, 22, true, ErrorPath::kBack, 22},
        {12, 2, true, ErrorPath::kLeaveLobby, 17}, {13, 2, false, ErrorPath::kShutDown, 17},
    };
    for (const auto& c : cases) {
        const ErrorKindRow r = GetErrorKindRow(c.kind);
        EXPECT_EQ(r.message, c.message) << c.kind;
        EXPECT_EQ(r.okAtFirst, c.ok) << c.kind;
        EXPECT_EQ(r.path, c.path) << c.kind;
        EXPECT_EQ(r.backScene, c.scene) << c.kind;
    }
}

}  // namespace
}  // namespace gumo::menu::online

namespace gumo::menu::online {
namespace room_area_test {

// Points in window units worked out from the areas' rectangles.
TEST(RoomPointerAreas, RoomListAreasAndTheirOrder) {
    // Ids 0 to 4 are the visible row under the point and -1 is no area. Where rectangles touch,
    // the first match wins, so the order of the tests is part of the result.
    struct Case {
        float x, y;
        int32_t area;
    } cases[] = {
        {0.2f, 0.40f, 0},   {0.47f, 0.5f, 1},   {0.0f, 0.60f, 2},   {0.3f, 0.65f, 3},  {0.3f, 0.77f, 4},
        {0.3f, 0.46f, -1},  // between rows 0 and 1
        {0.5f, 0.40f, -1},  // right of the rows
        {0.04f, 0.28f, kRoomAreaTabLeft},  {0.46f, 0.26f, kRoomAreaTabRight},
        {0.061f, 0.28f, kRoomAreaTabLeft},  // the shared edge: the arrow comes first
        {0.2f, 0.21f, kRoomAreaTabRow},    {0.5f, 0.9f, kRoomAreaTabRow},  // refresh shares the id
        {0.6f, 0.9f, kRoomAreaMake},       {0.85f, 0.93f, kRoomAreaDecide}, {0.75f, 0.89f, kRoomAreaBack},
        {0.75f, 0.8f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomListPointerArea(c.x, c.y), c.area) << c.x << " " << c.y;
}

TEST(RoomPointerAreas, RoomMakingAreasByPage) {
    // The page picks the layout, so the same height means different things: near y 0.7, page 3 has
    // its row 4 while page 1 has already ended after three rows. Row and arrow ids are a base plus
    // the row number, so kMakeAreaArrowLeft + 1 is the left arrow of row 1.
    struct Case {
        int32_t page;
        float x, y;
        int32_t area;
    } cases[] = {
        {0, 0.06f, 0.27f, kMakeAreaPageLeft},
        {2, 0.48f, 0.26f, kMakeAreaPageRight},
        {0, 0.3f, 0.27f, kMakeAreaHeader},
        {0, 0.4f, 0.36f, kMakeAreaRow + 0},
        {2, 0.4f, 0.60f, kMakeAreaRow + 4},
        {0, 0.315f, 0.42f, kMakeAreaArrowLeft + 1},
        {0, 0.44f, 0.373f, kMakeAreaArrowRight + 0},  // below row 0's value, inside its right arrow
        {0, 0.2f, 0.36f, -1},                          // a rule row's label is no area
        {1, 0.2f, 0.45f, kMakeAreaRow + 0},
        {1, 0.2f, 0.65f, kMakeAreaRow + 2},
        {1, 0.2f, 0.72f, -1},
        {3, 0.2f, 0.35f, kMakeAreaRow + 0},
        {3, 0.2f, 0.70f, kMakeAreaRow + 4},
        {3, 0.2f, 0.82f, kMakeAreaOk},
        {0, 0.75f, 0.9f, kMakeAreaBack},
        {1, 0.85f, 0.9f, kMakeAreaDecide},
        {0, 0.85f, 0.932f, -1},  // below decide's bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomMakingPointerArea(c.page, c.x, c.y), c.area) << c.page << " " << c.x << " " << c.y;
}

TEST(RoomPointerAreas, RoomOptionPopupAreas) {
    // Each of the two rows has a value area with an arrow on either side, and the arrow ids add
    // the row to their base. The strip between an arrow and its value (x 0.49 in row 0) and the
    // gap between the rows belong to nothing.
    struct Case {
        float x, y;
        int32_t area;
    } cases[] = {
        {0.6f, 0.38f, 0},  {0.6f, 0.5f, 1}, {0.5f, 0.7f, kOptionAreaOk}, {0.47f, 0.38f, kOptionAreaArrowLeft + 0},
        {0.76f, 0.4f, kOptionAreaArrowRight + 0}, {0.46f, 0.5f, kOptionAreaArrowLeft + 1},
        {0.77f, 0.53f, kOptionAreaArrowRight + 1}, {0.6f, 0.45f, -1}, {0.49f, 0.38f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomOptionPointerArea(c.x, c.y), c.area) << c.x << " " << c.y;
}

}  // namespace room_area_test
}  // namespace gumo::menu::online
