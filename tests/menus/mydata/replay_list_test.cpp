// The replay lists of the viewing menu as tables: the order (newest first by the date of each
// list), the capacity, the favourite limit and the list window's paging. Headers are written out
// byte by byte from the saved header's layout (offsets, not the code's constants).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "menus/mydata/replay_list.h"

namespace gumo::menu::mydata {
namespace {

struct Date {
    uint16_t year;
    uint8_t month, day, hour, minute;
};

// A saved header: "GREC", version 23, classic, two players, the origin byte (0 own), the flag word,
// the recorded date at 32 and the posted date at 352.
std::vector<uint8_t> Header(bool own, Date recorded, Date posted = {2000, 1, 1, 0, 0}, uint32_t flags = 0) {
    std::vector<uint8_t> h(368, 0);
    std::memcpy(h.data(), "GREC", 4);
    h[4] = 23;
    h[5] = 1;
    h[6] = 1;
    h[7] = 2;
    h[12] = static_cast<uint8_t>(flags);
    h[16] = own ? 0 : 1;
    auto date = [&h](uint32_t at, Date d) {
        h[at] = static_cast<uint8_t>(d.year & 0xFF);
        h[at + 1] = static_cast<uint8_t>(d.year >> 8);
        h[at + 2] = d.month;
        h[at + 3] = d.day;
        h[at + 4] = d.hour;
        h[at + 5] = d.minute;
    };
    date(32, recorded);
    date(352, posted);
    return h;
}

struct Item {
    bool own;
    Date recorded;
    Date posted{2000, 1, 1, 0, 0};
    bool damaged = false;
};

// The slots of the own and the everyone's list, in list order.
void Sorted(const std::vector<Item>& items, std::vector<uint32_t>* own, std::vector<uint32_t>* others) {
    std::vector<ReplayEntry> entries;
    std::vector<bool> isOwn;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<uint8_t> h = Header(items[i].own, items[i].recorded, items[i].posted);
        entries.push_back(MakeReplayEntry(items[i].damaged ? nullptr : h.data(), static_cast<int32_t>(i),
                                          static_cast<uint32_t>(i + 1), 0, items[i].damaged));
        isOwn.push_back(items[i].own);
    }
    const ReplayLists lists = SortReplayEntries(entries, isOwn);
    for (const ReplayEntry& e : lists.own) own->push_back(e.slot);
    for (const ReplayEntry& e : lists.others) others->push_back(e.slot);
}

struct OrderCase {
    const char* what;
    std::vector<Item> items;
    std::vector<uint32_t> own, others;
};

TEST(ReplayListTest, NewestFirstByEachListsDate) {
    const OrderCase cases[] = {
        {"a new year beats the last minute of the old one",
         {{true, {2018, 12, 31, 23, 59}}, {true, {2019, 1, 1, 0, 0}}},
         {2, 1},
         {}},
        {"years past 2061",
         {{true, {2061, 12, 31, 23, 59}}, {true, {2062, 1, 1, 0, 0}}},
         {2, 1},
         {}},
        {"a year stored after 2000 (19) is 2019",
         {{true, {2018, 6, 1, 0, 0}}, {true, {19, 1, 1, 0, 0}}, {true, {2020, 1, 1, 0, 0}}},
         {3, 2, 1},
         {}},
        {"month, day, hour and minute in turn",
         {{true, {2020, 3, 2, 0, 0}}, {true, {2020, 3, 1, 23, 0}}, {true, {2020, 3, 2, 0, 1}}, {true, {2020, 2, 28, 0, 0}}},
         {3, 1, 2, 4},
         {}},
        {"everyone's replays by the posted date, not the recorded one",
         {{false, {2030, 1, 1, 0, 0}, {2020, 1, 1, 0, 0}}, {false, {2010, 1, 1, 0, 0}, {2021, 1, 1, 0, 0}}},
         {},
         {2, 1}},
        {"equal dates keep slot order; a damaged entry is last",
         {{true, {0, 0, 0, 0, 0}, {}, true}, {true, {2020, 1, 1, 0, 0}}, {true, {2020, 1, 1, 0, 0}}},
         {2, 3, 1},
         {}},
        {"both lists at once", {{false, {2020, 1, 1, 0, 0}, {2020, 1, 2, 0, 0}}, {true, {2021, 1, 1, 0, 0}}}, {2}, {1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> own, others;
        Sorted(c.items, &own, &others);
        EXPECT_EQ(own, c.own);
        EXPECT_EQ(others, c.others);
    }
}

TEST(ReplayListTest, KeepsTheFiftyNewestOfAList) {
    std::vector<ReplayEntry> entries;
    for (int i = 0; i < 60; ++i) {
        const std::vector<uint8_t> h = Header(true, {static_cast<uint16_t>(2000 + i), 1, 1, 0, 0});
        entries.push_back(MakeReplayEntry(h.data(), i, static_cast<uint32_t>(i + 1), 0, false));
    }
    const ReplayLists lists = SortReplayEntries(entries, std::vector<bool>(60, true));
    ASSERT_EQ(lists.own.size(), 50u);
    EXPECT_EQ(lists.leftOut, 10);
    EXPECT_EQ(lists.own.front().year, 2059u);
    EXPECT_EQ(lists.own.back().year, 2010u);
}

// A header that claims more than four players fills four.
TEST(ReplayListTest, PlayerCountIsLimitedToFour) {
    std::vector<uint8_t> h = Header(true, {2020, 1, 1, 0, 0});
    h[7] = 200;
    h[40 + 36] = 99;  // player 0's character id
    const ReplayEntry e = MakeReplayEntry(h.data(), 0, 1, 0, false);
    EXPECT_EQ(e.playerCount, 4u);
    EXPECT_EQ(e.players[0].character, 0);
}

// The kind of match: the online kind byte (8) 1 and 2 give kinds 2 and 3; with byte 8 zero the game
// type byte (5) 0, 1, 2, 4 gives 0, 1, 4, 5; other values leave kind 0. Each player's style (low
// three bits of entry byte 63) and computer byte (entry byte 45) come along.
TEST(ReplayListTest, MatchKindStyleAndComputerByte) {
    struct Case {
        uint8_t gameType, onlineKind;
        uint32_t kind;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 4}, {4, 0, 5}, {3, 0, 0}, {6, 0, 0},
                          {0, 1, 2}, {2, 2, 3}, {4, 1, 2}, {1, 3, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> h = Header(true, {2020, 1, 1, 0, 0});
        h[5] = c.gameType;
        h[8] = c.onlineKind;
        EXPECT_EQ(MakeReplayEntry(h.data(), 0, 1, 0, false).matchKind, c.kind)
            << "game type " << int{c.gameType} << " online kind " << int{c.onlineKind};
    }
    std::vector<uint8_t> h = Header(true, {2020, 1, 1, 0, 0});
    h[40 + 63] = 0xFB;  // style 3 (low three bits)
    h[40 + 64 + 45] = 5;
    const ReplayEntry e = MakeReplayEntry(h.data(), 0, 1, 0, false);
    EXPECT_EQ(e.players[0].style, 3);
    EXPECT_EQ(e.players[0].cpuByte, 0);
    EXPECT_EQ(e.players[1].cpuByte, 5);
}

// Flags: bit 0 viewed (not new), bit 1 favourite.
TEST(ReplayListTest, FlagWordGivesNewAndFavourite) {
    const std::vector<uint8_t> h = Header(true, {2020, 1, 1, 0, 0});
    struct Case {
        uint32_t flags;
        bool isNew, favourite;
    };
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, true, true}, Case{3, false, true}}) {
        const ReplayEntry e = MakeReplayEntry(h.data(), 0, 1, c.flags, false);
        EXPECT_EQ(e.isNew, c.isNew) << c.flags;
        EXPECT_EQ(e.favourite, c.favourite) << c.flags;
    }
}

TEST(ReplayListTest, FavouriteLimitPerList) {
    struct Case {
        const char* what;
        int favourites;   // favourites in a list of 45
        int position;     // the entry toggled
        bool allowed;
    };
    const Case cases[] = {
        {"the 40th favourite is accepted", 39, 44, true},
        {"the 41st is refused", 40, 44, false},
        {"removing one at 40 is accepted", 40, 0, true},
        {"no entry at the position changes nothing and counts as allowed", 40, 45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ReplayEntry> list(45);
        for (int i = 0; i < c.favourites; ++i) list[static_cast<size_t>(i)].favourite = true;
        EXPECT_EQ(CountFavourites(list), c.favourites);
        EXPECT_EQ(CanToggleFavourite(list, c.position), c.allowed);
    }
}

// The list window: moves by one, five rows shown, scrolling one row past either edge.
TEST(ReplayListTest, WindowPagesByOneRow) {
    struct Step {
        int32_t delta;
        bool moved;
        int32_t cursor, top;
    };
    struct Case {
        const char* what;
        int32_t count;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an empty list does not move", 0, {{1, false, 0, 0}, {-1, false, 0, 0}}},
        {"three entries: down to the last, no further", 3, {{1, true, 1, 0}, {1, true, 2, 0}, {1, false, 2, 0}}},
        {"up from the first entry does not move", 8, {{-1, false, 0, 0}}},
        {"past the fifth row the window scrolls",
         8,
         {{1, true, 1, 0}, {1, true, 2, 0}, {1, true, 3, 0}, {1, true, 4, 0}, {1, true, 5, 1}, {1, true, 6, 2},
          {1, true, 7, 3}, {1, false, 7, 3}}},
        {"and back up",
         8,
         {{1, true, 1, 0}, {1, true, 2, 0}, {1, true, 3, 0}, {1, true, 4, 0}, {1, true, 5, 1}, {-1, true, 4, 1},
          {-1, true, 3, 1}, {-1, true, 2, 1}, {-1, true, 1, 1}, {-1, true, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListWindow w;
        w.count = c.count;
        int i = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(i++);
            EXPECT_EQ(w.Move(s.delta), s.moved);
            EXPECT_EQ(w.cursor, s.cursor);
            EXPECT_EQ(w.top, s.top);
        }
    }
}

TEST(ReplayListTest, WindowAfterARemoval) {
    struct Case {
        const char* what;
        int32_t count, top, cursor;  // before the removal of the cursor's entry
        int32_t cursorAfter, topAfter;
    };
    const Case cases[] = {
        {"in the middle the cursor stays on its position (the next replay)", 8, 1, 3, 3, 1},
        {"the last of six (top 1): the new last entry and top 0", 6, 1, 5, 4, 0},
        {"the only entry: an empty list", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListWindow w{c.count - 1, c.top, c.cursor};
        w.RemovedAtCursor();
        w.Move(0);
        EXPECT_EQ(w.cursor, c.cursorAfter);
        EXPECT_EQ(w.top, c.topAfter);
        EXPECT_GE(w.cursor, w.top);
        EXPECT_LT(w.cursor, std::max(1, w.top + kRows));
    }
}

}  // namespace
}  // namespace gumo::menu::mydata
