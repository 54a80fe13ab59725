// The broadcast station's rules as tables worked out by hand: rank digits and counters, the rank
// of list 0's rows, player labels, thumbnail cells, side tags, list positions, the posting list's
// order, the television wall and the playback scene of a replay.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "menus/station/station_tables.h"

namespace gumo::menu::station {
namespace {

TEST(StationTables, RankDigitsHideLeadingZeros) {
    using D = std::array<int32_t, 4>;
    EXPECT_EQ(RankDigits(12), (D{2, 1, -1, -1}));
    EXPECT_EQ(RankDigits(0), (D{-1, -1, -1, -1}));
    EXPECT_EQ(RankDigits(151), (D{1, 5, 1, -1}));
    EXPECT_EQ(RankDigits(9999), (D{9, 9, 9, 9}));
    EXPECT_EQ(RankDigits(1005), (D{5, 0, 0, 1}));
}

TEST(StationTables, CountersLeftAndRightAligned) {
    using D = std::array<int32_t, 3>;
    EXPECT_EQ(CounterDigits(7, true), (D{7, -1, -1}));
    EXPECT_EQ(CounterDigits(42, true), (D{4, 2, -1}));
    EXPECT_EQ(CounterDigits(7, false), (D{-1, -1, 7}));
    EXPECT_EQ(CounterDigits(0, false), (D{-1, -1, 0}));
    EXPECT_EQ(CounterDigits(0, true), (D{0, -1, -1}));
    EXPECT_EQ(CounterDigits(1234, true), (D{9, 9, 9}));
    EXPECT_EQ(CounterDigits(105, false), (D{1, 0, 5}));
}

TEST(StationTables, ListZeroRanksContinueTheRememberedPage) {
    const uint8_t one[3] = {3, 255, 255}, none[3] = {255, 255, 255}, three[3] = {2, 7, 4};
    EXPECT_EQ(RankOfPosition(one, 0), 151u);
    EXPECT_EQ(RankOfPosition(none, 0), 51u);
    EXPECT_EQ(RankOfPosition(three, 9), 210u);
    const uint8_t far[3] = {254, 254, 254};
    EXPECT_EQ(RankOfPosition(far, 500), 9999u) << "a rank above 9999 is stored as 9999";
    EXPECT_EQ(DisplayModeOfKind(0), 0);
    EXPECT_EQ(DisplayModeOfKind(1), 2);
    EXPECT_EQ(DisplayModeOfKind(2), 3);
    EXPECT_EQ(DisplayModeOfKind(3), 1);
}

TEST(StationTables, PlayerLabelsOfTheTwoScreensDiffer) {
    // Players human, computer, computer, human.
    const bool cpu[4] = {false, true, true, false};
    uint8_t humans = 0, computers = 0;
    std::array<int32_t, 4> browser{};
    for (int p = 0; p < 4; ++p) {
        browser[static_cast<size_t>(p)] = BrowserLabelCell(false, cpu[p], humans, computers);
        (cpu[p] ? computers : humans)++;
    }
    EXPECT_EQ(browser, (std::array<int32_t, 4>{0, 9, 11, 1}));
    EXPECT_EQ(PostLabelCells(cpu), (std::array<int32_t, 4>{0, 9, 11, 3}));
    // Five to eight players: a when b is 0, 8 from b = 8 on, else 8 + a(a-1)/2 + b.
    EXPECT_EQ(BrowserLabelCell(true, true, 5, 0), 5);
    EXPECT_EQ(BrowserLabelCell(true, true, 3, 9), 8);
    EXPECT_EQ(BrowserLabelCell(true, true, 3, 2), 13);
    const bool allCpu[4] = {true, true, true, true};
    EXPECT_EQ(PostLabelCells(allCpu), (std::array<int32_t, 4>{8, 8, 8, 14}));
}

TEST(StationTables, ThumbnailCellsAndTags) {
    struct {
        int32_t c;
        bool mirrored;
        int32_t cell;
    } cases[] = {{0, false, 0}, {2, false, 2}, {2, true, 3}, {3, false, 4}, {6, false, 7}, {6, true, 8},
                 {7, false, 9}, {23, false, 25}, {40, false, 0}, {-1, true, 0}};
    for (const auto& c : cases) EXPECT_EQ(ThumbnailCell(c.c, c.mirrored), c.cell) << c.c << " " << c.mirrored;
    EXPECT_EQ(ReplayTagCell(0), 0);
    EXPECT_EQ(ReplayTagCell(10), 10);
    EXPECT_EQ(ReplayTagCell(11), -1);
    EXPECT_EQ(ReplayTagCell(0xFFFFFFFFu), -1);
}

TEST(StationTables, ListPositionsStayInsideTheList) {
    struct {
        ListPos now;
        int32_t item, row, count;
        ListPos want;
    } cases[] = {
        {{0, 0}, 5, 2, 20, {3, 2}},     // placed on row 2
        {{0, 0}, 18, 1, 20, {12, 6}},   // near the end: the view stops at the last full page
        {{0, 0}, 3, 5, 4, {0, 3}},      // a short list
        {{4, 0}, 6, -1, 20, {4, 2}},    // visible: the view stays
        {{4, 0}, 15, -1, 30, {15, 0}},  // below the view: it moves there
        {{0, 0}, 25, -1, 28, {20, 5}},  // near the end
        {{0, 0}, 2, -1, 3, {0, 2}},
        {{0, 0}, 5, -1, 0, {0, 0}},     // empty
    };
    for (const auto& c : cases) {
        const ListPos p = SetCursorToItem(c.now, c.item, c.row, c.count, 8);
        EXPECT_EQ(p.top, c.want.top) << c.item << " " << c.row << " " << c.count;
        EXPECT_EQ(p.cursor, c.want.cursor) << c.item << " " << c.row << " " << c.count;
    }
    // A remembered position after the list became shorter.
    const ListPos clamped = ClampListPos({10, 7}, 12, 8);
    EXPECT_EQ(clamped.top, 4);
    EXPECT_EQ(clamped.cursor, 7);
    const ListPos shorter = ClampListPos({0, 7}, 3, 8);
    EXPECT_EQ(shorter.top + shorter.cursor, 2);
    EXPECT_EQ(ClampListPos({3, 3}, 0, 8).top, 0);
}

std::vector<uint8_t> Dated(int year, int month, int day, int hour, int minute) {
    std::vector<uint8_t> h(368, 0);
    h[32] = static_cast<uint8_t>(year & 0xFF);
    h[33] = static_cast<uint8_t>(year >> 8);
    h[34] = static_cast<uint8_t>(month);
    h[35] = static_cast<uint8_t>(day);
    h[36] = static_cast<uint8_t>(hour);
    h[37] = static_cast<uint8_t>(minute);
    return h;
}

TEST(StationTables, PostingListIsNewestFirst) {
    const std::vector<std::vector<uint8_t>> headers = {Dated(2026, 3, 1, 9, 0), Dated(2026, 12, 1, 8, 30), Dated(2025, 12, 31, 23, 59),
                                                       Dated(2026, 12, 1, 8, 31), Dated(2026, 3, 1, 9, 0)};
    const uint8_t* p[5];
    for (int i = 0; i < 5; ++i) p[i] = headers[static_cast<size_t>(i)].data();
    uint32_t order[kPostListCapacity] = {};
    SortNewestFirst(p, 5, order);
    // 3 (Dec 1 8:31), 1 (8:30), the two of March 1 in the order the exchange leaves them, 2 (2025).
    EXPECT_EQ(order[0], 3u);
    EXPECT_EQ(order[1], 1u);
    EXPECT_EQ(std::set<uint32_t>({order[2], order[3]}), std::set<uint32_t>({0u, 4u}));
    EXPECT_EQ(order[2], 0u) << "equal dates keep the exchange sort's order";
    EXPECT_EQ(order[4], 2u);
}

TEST(StationTables, TelevisionPicturesDifferFromTheirNeighbours) {
    int32_t pictures[kTvCount];
    for (int32_t& p : pictures) p = -1;
    for (int t = 0; t < kTvCount; ++t) pictures[t] = PickTvPicture(pictures, t, (t * 7) % 15);
    for (int round = 0; round < 200; ++round) {
        const int t = (round * 11) % kTvCount;
        const int32_t old = pictures[t];
        pictures[t] = PickTvPicture(pictures, t, round % 15);  // its own picture counts as taken
        ASSERT_NE(pictures[t], old) << round;
        for (int u = 0; u < kTvCount; ++u) {
            if (u == t || std::abs(u / 7 - t / 7) > 1 || std::abs(u % 7 - t % 7) > 1) continue;
            ASSERT_NE(pictures[u], pictures[t]) << t << " " << u;
        }
    }
    int32_t uses[kTvCount] = {};
    for (int i = 0; i < 28 * 5; ++i) PickTv(uses, (i * 13) % 28);
    for (int t = 0; t < kTvCount; ++t) EXPECT_EQ(uses[t], 5) << t << ": every set changes equally often";
}

}  // namespace
}  // namespace gumo::menu::station
