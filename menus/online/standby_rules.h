// What the two waiting rooms (league, screen 25; room, screen 26) compute without a screen: the
// greeting table and the player's greeting order, the 16-byte room message, the latency rings and
// the member events held back while panels move.
//
// Greetings: 15 built-in greetings with ids 0..14 (id = set << 16 | number; the built-in set is
// 0). Each has a picture file and, for list positions 0..8, a thumbnail file. The player's
// greeting order is 15 bytes of the network save record (a greeting number, or 255 for an empty
// place), most recently chosen first.
//
// Room message (16 bytes, the payload of a game-data message between members):
//   0 u32 a, 4 u32 b (little-endian as written, see ByteSwapRoomMessage), 8 i8 count, 9 u8 mark,
//   10 u8 top mark, 11 u8 start ack, 12 u8 order marker (1), 13..15 zero.
//   League room: a = the sender's ready flag, b = greeting + 1; one of b, mark, top mark, start ack,
//   count is filled and the first non-zero of them in that order is the message's kind.
//   Room waiting room: a = kind (0 greeting, 1 latency probe), b = greeting + 1 or a time in
//   microseconds, byte 13 = 1 on a probe's answer.
//
// Rules of trust: a received message is read only when it is exactly 16 bytes; the member index
// it arrives with is the sender's place in the member table (the matching module checked the
// sender), and each room checks that index against its own arrays before it indexes anything.
// Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/game/online/league_rules.h"

namespace gumo::menu::online {

constexpr uint32_t kGreetingCount = 15;
constexpr uint32_t kGreetingThumbnails = 9;
constexpr uint8_t kNoGreeting = 255;
// Offset of the greeting order in the network save record.
constexpr size_t kGreetingOrderOffset = 6424;

// The table of the built-in greetings (list position i holds greeting i, thumbnail i).
class GreetingTable {
public:
    uint32_t GetCount() const { return kGreetingCount; }
    // set << 16 | number of the entry; 0 for a position at or above the count.
    uint32_t GetGreetingId(uint32_t position) const;
    // Never true for the built-in set.
    bool IsOtherSetEntry(uint32_t position) const;
    bool IsOtherSetId(uint32_t id) const { return (id >> 16) != 0; }
    // The picture of a greeting id: set 0 numbers 0..14 through the file order; anything else
    // gives the first file.
    std::string GetPicturePath(uint32_t id) const;
    // The thumbnail of a list position; "" for positions without one (9 and above).
    std::string GetThumbnailPath(uint32_t position) const;
};

// Greeting order (15 bytes): the chosen number goes first and the entries before its old place
// move back one; a number that is not in the order drops the last entry.
void MoveGreetingToFront(uint8_t order[kGreetingCount], uint32_t number);
// Entries before the first empty place (15 when full).
uint32_t CountReachableGreetings(const uint8_t order[kGreetingCount]);

// The picker's cursor links: icons 5 a row in 3 rows, left/right wrap within the row, up/down
// within the column. Links of reachable icons that point past the reachable ones follow the
// target's own link in the same direction until a reachable icon; links of the other icons are
// -1 (they can be reached only with the pointer).
struct GreetingLinks {
    int8_t up, down, left, right;
};
std::array<GreetingLinks, kGreetingCount> BuildGreetingLinks(uint32_t reachable);

// ---- the room message ----

constexpr size_t kRoomMessageSize = 16;
struct RoomMessage {
    uint32_t a = 0;
    uint32_t b = 0;
    int8_t count = 0;
    uint8_t mark = 0;
    uint8_t topMark = 0;
    uint8_t startAck = 0;
    uint8_t reply = 0;  // byte 13 (the room waiting room's answer flag)
};
constexpr int8_t kStartCommand = -9;

void WriteRoomMessage(const RoomMessage& m, uint8_t out[kRoomMessageSize]);
// False (nothing read) for any length but 16. The byte order is brought to this machine's.
bool ReadRoomMessage(const uint8_t* data, size_t length, RoomMessage* out);

enum class LeagueMessageKind { kNone, kGreeting, kMark, kTopMark, kStartAck, kCount };
// The first non-zero of greeting, mark, top mark, start ack, count.
LeagueMessageKind LeagueMessageKindOf(const RoomMessage& m);

// ---- latency ----

// Microseconds of the local wall clock since 22 September 2018 00:00, low 32 bits (wraps after
// about 71.6 minutes; differences are taken modulo 2^32).
uint32_t LocalMicroseconds();

using LatencyRing = Gumo::Online::LatencyRing;

// ---- member events held back ----

struct MemberEventEntry {
    uint32_t kind = 0;
    uint32_t index = 0;
    Gumo::Online::MemberInfo info{};
};

// At most one entry per member index: a later event for a stored index overwrites its kind and
// information in place; a new index is appended (16 places).
class DeferredMemberEvents {
public:
    static constexpr uint32_t kCapacity = 16;
    void Store(uint32_t kind, uint32_t index, const Gumo::Online::MemberInfo* info);
    // Copies the entries out in stored order and empties the list; the count copied.
    uint32_t TakeAll(MemberEventEntry out[kCapacity]);
    uint32_t count() const { return count_; }
    const MemberEventEntry& entry(uint32_t i) const { return entries_[i < kCapacity ? i : 0]; }
    void Clear() { count_ = 0; }

private:
    MemberEventEntry entries_[kCapacity];
    uint32_t count_ = 0;
};

// Names of peers are terminated by contract only: a copy cut at 17 characters and terminated.
void CopyMemberInfo(const Gumo::Online::MemberInfo* in, Gumo::Online::MemberInfo* out);

}  // namespace gumo::menu::online
