// The achievement progress, the texts of the achievement details and the records figures, from a
// statistics fixture whose bytes are written out by hand (offsets from the record's layout table).
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "menus/mydata/records_data.h"

namespace gumo::menu::mydata {
namespace {

// Statistics: rules played nibbles 1 and 1, 7 matches, 3-chains 301, 7-chains 12, colour erases
// 2/0/1, league 4, quick drops 200, clubs 0, all clears 9, one-chain finishes 0, chain finishes
// 260, offset 3, fever 255, pieces 1234.
std::array<uint8_t, 200> Stats() {
    std::array<uint8_t, 200> s{};
    s[0] = 0x11;
    s[1] = 7;
    s[2] = 301 & 0xFF, s[3] = 301 >> 8;
    s[10] = 12;
    s[12] = 2, s[14] = 1;
    s[15] = 4;
    s[16] = 200;
    s[18] = 9;
    s[20] = 260 & 0xFF, s[21] = 260 >> 8;
    s[22] = 3;
    s[23] = 255;
    s[24] = 1234 & 0xFF, s[25] = 1234 >> 8;
    return s;
}

TEST(RecordsData, ProgressOfEveryCounterKind) {
    const auto stats = Stats();
    const uint8_t ext[4] = {0x05, 0, 0, 0};  // official and time challenges played
    struct Row {
        int id;
        int32_t value;
    };
    const Row rows[] = {
        {0, -1},   {1, 2},    {2, 7},    {5, 7},   {6, 301}, {10, 12}, {11, 2},  {12, 0},  {13, 1},
        {14, 4},   {19, 200}, {22, 0},   {25, 9},  {28, 0},  {31, 260}, {34, 3}, {37, 255}, {38, 1234},
        {41, 1234}, {42, 1},  {43, 0},   {44, 1},  {45, -1}, {-1, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(GetProgressValue(stats.data(), ext, r.id), r.value) << "id " << r.id;
    EXPECT_EQ(GetProgressValue(nullptr, nullptr, 5), 0);
    // A rule is marked by a filled nibble: one rule played counts one, not fifteen.
    auto one = stats;
    one[0] = 0x0F;
    EXPECT_EQ(GetProgressValue(one.data(), ext, 1), 1);
}

TEST(RecordsData, ProgressTextsAreRightAlignedToTheGoal) {
    struct Row {
        int32_t goal, value;
        const char16_t* text;
    };
    const Row rows[] = {
        {50000, 1234, u"[ 1234/50000]"},  // five places each
        {300, 7, u"[  7/300]"},
        {10, 25, u"[10/10]"},             // above the goal shows the goal
        {2, 1, u"[1/2]"},
    };
    for (const Row& r : rows) EXPECT_EQ(FillProgressText(u"[-/+]", r.value, r.goal), r.text) << r.goal;
    EXPECT_EQ(BuildProgressFormat(300, false), "%3d");
    EXPECT_EQ(BuildProgressFormat(0, false), "%1d");
    EXPECT_EQ(BuildProgressFormat(300, true), "%5.1f");
    // No markers: the text stays.
    EXPECT_EQ(FillProgressText(u"done", 3, 10), u"done");
}

TEST(RecordsData, UnlockDateFillsEveryMarker) {
    EXPECT_EQ(FillUnlockDate(u"yyyy/mm/dd jj:hh", 2018, 3, 7, 9, 5), u"2018/03/07 09:05");
    EXPECT_EQ(FillUnlockDate(u"Unlocked dd.mm.yyyy", 2026, 12, 31, 0, 0), u"Unlocked 31.12.2026");
}

TEST(RecordsData, DetailChoice) {
    struct Row {
        int id;
        bool unlocked;
        int year;
        bool visible, date, progress;
    };
    const Row rows[] = {
        {40, false, 0, true, false, true},   // locked with a goal: progress
        {26, false, 0, true, false, false},  // goal 1: never a progress text
        {0, false, 0, true, false, false},
        {43, false, 0, true, false, false},
        {40, true, 2018, true, true, false},
        {40, true, 0, false, false, false},  // unlocked without a date: nothing
    };
    for (const Row& r : rows) {
        const TrophyDetail d = ChooseTrophyDetail(r.id, r.unlocked, r.year);
        EXPECT_EQ(d.visible, r.visible) << r.id;
        EXPECT_EQ(d.useDate, r.date) << r.id;
        EXPECT_EQ(d.useProgress, r.progress) << r.id;
    }
}

TEST(RecordsData, CollectionsHoldEachShownAchievementOnceAtItsRow) {
    std::set<int> seen;
    for (int c = 0; c < kCollections; ++c)
        for (int row = 0; row < CollectionSize(c); ++row) {
            const int id = CollectionAchievement(c, row);
            ASSERT_NE(GetAchievementInfo(id), nullptr);
            EXPECT_EQ(GetAchievementInfo(id)->collection, c);
            EXPECT_EQ(GetAchievementInfo(id)->row, row);
            EXPECT_TRUE(seen.insert(id).second);
        }
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(CollectionAchievement(3, 3), -1);
    EXPECT_EQ(CollectionMessageBase(3), 128);
}

TEST(RecordsData, BattleRecordsAreCappedAndTheTextIsNoFormat) {
    uint8_t net[6640] = {};
    net[1512] = 0xD0, net[1513] = 0x07;  // rating 2000
    net[1518] = 3;
    net[1532] = 0x39, net[1533] = 0x30;  // 12345
    net[1534] = 8;
    net[1536] = 2, net[1538] = 5;
    const RecordsView v = ReadRecordsView(net);
    EXPECT_EQ(v.rating, 2000u);
    EXPECT_EQ(v.leagueClass, 3u);
    EXPECT_EQ(FillBattleRecord(u"Wins %d / Losses %d", v.leagueWins, v.leagueLosses), u"Wins 9999 / Losses 8");
    EXPECT_EQ(FillBattleRecord(u"%d-%d %s %n", v.roomWins, v.roomLosses), u"2-5 %s %n");
}

}  // namespace
}  // namespace gumo::menu::mydata
