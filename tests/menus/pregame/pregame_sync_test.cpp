// The pre-game member entry: bytes written out from the entry table, and what a received entry
// changes (owner-only parts refused from anyone but the owner, values clamped).
#include <gtest/gtest.h>

#include <cstring>

#include "menus/pregame/pregame_sync.h"

namespace gumo::menu::pregame {
namespace {

TEST(PreGameEntry, WritesTheTableLayout) {
    MemberEntry e;
    e.senderKind = 0;
    e.handicap = 3;
    e.flags = kEntryReady | kEntryLeaving;
    e.values[0] = -1;
    e.values[7] = 70;
    uint8_t out[MemberEntry::kSize];
    std::memset(out, 0xEE, sizeof out);
    out[0] = 2;  // the sync point's byte stays
    e.Write(out);
    const uint8_t head[] = {2, 0, 3, 3, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0, 0, 0, 0xEE};
    EXPECT_EQ(0, std::memcmp(out, head, sizeof head));
}

uint8_t* Entry(uint8_t* b, uint8_t kind, uint8_t handicap, uint8_t flags, int16_t target) {
    std::memset(b, 0, MemberEntry::kSize);
    b[1] = kind;
    b[2] = handicap;
    b[3] = flags;
    b[4 + 14] = static_cast<uint8_t>(target & 0xFF);
    b[4 + 15] = static_cast<uint8_t>((target >> 8) & 0xFF);
    return b;
}

TEST(PreGameEntry, TakesOnlyTheOwnersValuesAndClampsThem) {
    uint8_t b[MemberEntry::kSize];
    // The owner sends target points 0 and handicap 7: clamped to 10 and 4.
    TakenEntry t = TakeEntry(Entry(b, 0, 7, kEntryReady | kEntryLeaving, 0), true, kModeClassic);
    EXPECT_FALSE(t.refused);
    EXPECT_TRUE(t.fromOwner);
    EXPECT_TRUE(t.leaving);
    EXPECT_TRUE(t.ready);
    EXPECT_EQ(t.handicap, 4);
    EXPECT_EQ(t.values[7], 10);
    // A member that claims to be the owner: its handicap and mark count, its values and leaving not.
    t = TakeEntry(Entry(b, 0, 1, kEntryReady | kEntryLeaving, 500), false, kModeClassic);
    EXPECT_TRUE(t.refused);
    EXPECT_FALSE(t.fromOwner);
    EXPECT_FALSE(t.leaving);
    EXPECT_TRUE(t.ready);
    EXPECT_EQ(t.handicap, 1);
    // A member's leaving mark, an unknown sender kind and unknown flags are refused.
    EXPECT_TRUE(TakeEntry(Entry(b, 1, 2, kEntryLeaving, 0), false, kModeClassic).refused);
    EXPECT_FALSE(TakeEntry(Entry(b, 1, 2, kEntryLeaving, 0), false, kModeClassic).leaving);
    t = TakeEntry(Entry(b, 2, 2, 0, 0), true, kModeClassic);
    EXPECT_TRUE(t.refused);
    EXPECT_FALSE(t.fromOwner);
    EXPECT_TRUE(TakeEntry(Entry(b, 1, 2, 0x80, 0), false, kModeClassic).refused);
    EXPECT_FALSE(TakeEntry(Entry(b, 1, 2, 0x80, 0), false, kModeClassic).valid);
}

// The queue hands over an entry every frame, also when its member wrote nothing (the barrier's
// frame, or an owner that has stopped sending while it leaves): such an entry must not reset the
// owner's values or anyone's handicap and ready mark.
TEST(PreGameEntry, AnEntryWithNothingWrittenChangesNothing) {
    uint8_t b[MemberEntry::kSize] = {};
    for (const uint8_t sync : {0, 2, 3}) {
        b[0] = sync;
        for (const bool owner : {true, false}) {
            const TakenEntry t = TakeEntry(b, owner, kModeClassic);
            EXPECT_FALSE(t.valid);
            EXPECT_FALSE(t.fromOwner);
            EXPECT_FALSE(t.refused);
        }
    }
    // One written byte makes it an entry again (here a member's ready mark with sender kind 0).
    b[3] = kEntryReady;
    EXPECT_TRUE(TakeEntry(b, false, kModeClassic).valid);
}

}  // namespace
}  // namespace gumo::menu::pregame
