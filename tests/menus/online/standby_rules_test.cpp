// The waiting rooms' rules without a screen: greeting files and order, the picker's reachable
// links, the 16-byte room message, latency averages and held-back member events. Expected values
// are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menus/online/standby_rules.h"

namespace gumo::menu::online {
namespace {

TEST(GreetingTable, PicturesFollowTheFileOrder) {
    const GreetingTable t;
    struct Row {
        uint32_t id;
        const char* file;
    };
    const Row rows[] = {
        {0, "greeting_01"},  {2, "greeting_03"},  {3, "greeting_05"}, {4, "greeting_07"},   {5, "greeting_08"},
        {6, "greeting_04"},  {7, "greeting_09"},  {14, "greeting_16"}, {15, "greeting_01"}, {0x10003, "greeting_01"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(t.GetPicturePath(r.id), std::string("internet/greeting/pack_def/") + r.file + "_bc3.dat") << r.id;
    EXPECT_EQ(t.GetThumbnailPath(0), "internet/greeting_tmb/pack_def/greeting_tmb_01_bc3.dat");
    EXPECT_EQ(t.GetThumbnailPath(4), "internet/greeting_tmb/pack_def/greeting_tmb_05_bc3.dat");
    EXPECT_EQ(t.GetThumbnailPath(5), "internet/greeting_tmb/pack_def/greeting_tmb_07_bc3.dat");
    EXPECT_EQ(t.GetThumbnailPath(8), "internet/greeting_tmb/pack_def/greeting_tmb_10_bc3.dat");
    EXPECT_EQ(t.GetThumbnailPath(9), "");
    EXPECT_EQ(t.GetThumbnailPath(15), "");
    EXPECT_EQ(t.GetGreetingId(14), 14u);
    EXPECT_EQ(t.GetGreetingId(15), 0u);
    EXPECT_TRUE(t.IsOtherSetId(0x10003));
    EXPECT_FALSE(t.IsOtherSetId(3));
}

TEST(GreetingOrder, ChosenGreetingMovesToTheFront) {
    struct Row {
        std::vector<uint8_t> before;
        uint32_t chosen;
        std::vector<uint8_t> after;
    };
    const std::vector<Row> rows = {
        // Found in the middle: the entries before it move back one.
        {{3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 7,
         {7, 3, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        // Already first: nothing moves.
        {{3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 3,
         {3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        // Not in the order: the last entry drops out.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 9, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}},
        {{3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 12,
         {12, 3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Row& r : rows) {
        uint8_t order[kGreetingCount];
        std::memcpy(order, r.before.data(), kGreetingCount);
        MoveGreetingToFront(order, r.chosen);
        EXPECT_EQ(std::vector<uint8_t>(order, order + kGreetingCount), r.after) << "chosen " << r.chosen;
    }
    const uint8_t nine[kGreetingCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(CountReachableGreetings(nine), 9u);
    const uint8_t none[kGreetingCount] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(CountReachableGreetings(none), 0u);
}

TEST(GreetingLinks, UnreachableIconsAreSkipped) {
    struct Row {
        uint32_t reachable, icon;
        int8_t up, down, left, right;
    };
    const Row rows[] = {
        // Full: plain wrapping in a 5 x 3 grid.
        {15, 0, 10, 5, 4, 1},
        {15, 14, 9, 4, 13, 10},
        // Nine reachable (icons 0..8).
        {9, 3, 8, 8, 2, 4},
        {9, 8, 3, 3, 7, 5},
        {9, 4, 4, 4, 3, 0},
        {9, 5, 0, 0, 8, 6},
        // Beyond the reachable ones: no links.
        {9, 9, -1, -1, -1, -1},
        {9, 14, -1, -1, -1, -1},
        // One reachable icon stays where it is.
        {1, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const auto links = BuildGreetingLinks(r.reachable);
        const GreetingLinks& l = links[r.icon];
        EXPECT_EQ(l.up, r.up) << r.reachable << "/" << r.icon;
        EXPECT_EQ(l.down, r.down) << r.reachable << "/" << r.icon;
        EXPECT_EQ(l.left, r.left) << r.reachable << "/" << r.icon;
        EXPECT_EQ(l.right, r.right) << r.reachable << "/" << r.icon;
    }
}

TEST(RoomMessage, BytesAsTheFormatTableSays) {
    RoomMessage m;
    m.a = 1;
    m.b = 0x0A0B0C0D;
    m.count = -9;
    m.mark = 2;
    m.topMark = 5;
    m.startAck = 1;
    m.reply = 1;
    uint8_t bytes[kRoomMessageSize];
    WriteRoomMessage(m, bytes);
    const uint8_t expected[kRoomMessageSize] = {1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0xF7, 2, 5, 1, 1, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, kRoomMessageSize));

    // A sender of the other byte order (marker not 1): the two words are reversed.
    const uint8_t swapped[kRoomMessageSize] = {0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    RoomMessage r;
    ASSERT_TRUE(ReadRoomMessage(swapped, kRoomMessageSize, &r));
    EXPECT_EQ(r.a, 1u);
    EXPECT_EQ(r.b, 8u);
    // Any other length is refused, the short one included.
    EXPECT_FALSE(ReadRoomMessage(expected, 15, &r));
    EXPECT_FALSE(ReadRoomMessage(expected, 17, &r));
    EXPECT_FALSE(ReadRoomMessage(expected, 0, &r));
    EXPECT_FALSE(ReadRoomMessage(nullptr, 16, &r));
}

TEST(RoomMessage, KindIsTheFirstFilledFieldInPriorityOrder) {
    struct Row {
        uint32_t greeting;
        uint8_t mark, topMark, startAck;
        int8_t count;
        LeagueMessageKind kind;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 0, LeagueMessageKind::kNone},        {3, 2, 1, 1, -9, LeagueMessageKind::kGreeting},
        {0, 1, 1, 1, -9, LeagueMessageKind::kMark},       {0, 0, 4, 1, -9, LeagueMessageKind::kTopMark},
        {0, 0, 0, 1, -9, LeagueMessageKind::kStartAck},   {0, 0, 0, 0, -9, LeagueMessageKind::kCount},
        {0, 0, 0, 0, 5, LeagueMessageKind::kCount},
    };
    for (const Row& r : rows) {
        RoomMessage m;
        m.a = 1;  // the ready flag never decides the kind
        m.b = r.greeting;
        m.mark = r.mark;
        m.topMark = r.topMark;
        m.startAck = r.startAck;
        m.count = r.count;
        uint8_t bytes[kRoomMessageSize];
        WriteRoomMessage(m, bytes);
        RoomMessage read;
        ASSERT_TRUE(ReadRoomMessage(bytes, kRoomMessageSize, &read));
        EXPECT_EQ(LeagueMessageKindOf(read), r.kind) << r.greeting << " " << int(r.mark) << " " << int(r.count);
    }
}

TEST(LatencyRing, AverageOverPositionsOneToNine) {
    struct Row {
        std::vector<uint32_t> samples;  // positions 0..9
        uint32_t average;
    };
    const std::vector<Row> rows = {
        {{0, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 0}, 10000},  // eight samples
        {{0, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 0, 0}, 0},          // seven: no average
        {{99999, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 0, 0}, 0},      // position 0 never counts
        {{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, 500},                  // nine samples
        {{0, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u, 0},
         4000000000u},  // the sum does not wrap
    };
    for (const Row& r : rows) {
        LatencyRing ring;
        for (uint32_t i = 0; i < LatencyRing::kSamples; ++i) ring.Set(i, r.samples[i]);
        EXPECT_EQ(ring.Average(), r.average);
    }
}

TEST(LatencyRing, AnswersAcrossTheClockWrapAndTheRingWrap) {
    LatencyRing ring;
    // Probes sent just before the 32-bit clock wraps and answered just after: 20 000 us each.
    for (int i = 0; i < 10; ++i) ring.Add(15000u + static_cast<uint32_t>(i), 0xFFFFEC78u + static_cast<uint32_t>(i));
    EXPECT_EQ(ring.position(), 0u);  // ten answers: back at position 0
    EXPECT_EQ(ring.Average(), 20000u);
    // The eleventh answer overwrites position 0, which is not averaged.
    ring.Add(5000000, 0);
    EXPECT_EQ(ring.position(), 1u);
    EXPECT_EQ(ring.Average(), 20000u);
    // The twelfth overwrites position 1.
    ring.Add(100000, 0);
    EXPECT_EQ(ring.Average(), (20000u * 8 + 100000u) / 9);
    ring.Clear();
    EXPECT_EQ(ring.Average(), 0u);
}

TEST(DeferredMemberEvents, OneEntryPerMemberIndexInStoredOrder) {
    DeferredMemberEvents events;
    Gumo::Online::MemberInfo a{}, b{};
    a.rate = 1000;
    b.rate = 2000;
    for (int i = 0; i < 18; ++i) a.name[i] = u'A';  // no terminator from the peer
    events.Store(1, 2, &a);   // index 2 leaves
    events.Store(0, 1, &a);   // index 1 placed
    events.Store(0, 2, &b);   // index 2 placed again: overwrites in place
    events.Store(3, 1, nullptr);  // index 1 information without a record
    ASSERT_EQ(events.count(), 2u);
    MemberEventEntry out[DeferredMemberEvents::kCapacity];
    ASSERT_EQ(events.TakeAll(out), 2u);
    EXPECT_EQ(events.count(), 0u);
    EXPECT_EQ(out[0].index, 2u);
    EXPECT_EQ(out[0].kind, 0u);
    EXPECT_EQ(out[0].info.rate, 2000);
    EXPECT_EQ(out[1].index, 1u);
    EXPECT_EQ(out[1].kind, 3u);
    EXPECT_EQ(out[1].info.rate, 0);
    Gumo::Online::MemberInfo cut{};
    CopyMemberInfo(&a, &cut);
    EXPECT_EQ(cut.name[17], 0);
    EXPECT_EQ(cut.name[16], u'A');
}

}  // namespace
}  // namespace gumo::menu::online
