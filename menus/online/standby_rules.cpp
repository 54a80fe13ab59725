/*
 * Rules of the waiting rooms that need no scene: which file a greeting uses, how the greeting list
 * is reordered and walked, how a room message is packed, unpacked and classified, a local clock,
 * and a buffer for member events. A greeting list is filled from the front; its reachable count
 * feeds the cursor links. Messages pass through a fixed-size byte layout that the writer and the
 * reader must agree on. Member events wait in the buffer, one per member, until they are taken
 * together.
 */
#include "menus/online/standby_rules.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "src/game/online/online_menu_state.h"

namespace gumo::menu::online {
namespace standby_rules {

// Greeting number -> file list index.
constexpr uint8_t kPictureOrder[kGreetingCount] = {0, 1, 2, 4, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, 14};

// File list index -> the file's number in its name (05 is followed by 07).
uint32_t FileNumber(uint32_t listIndex) { return listIndex < 5 ? listIndex + 1 : listIndex + 2; }

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Writes byte by byte, so the layout does not depend on the machine: 0x01020304 becomes 04 03 02
// 01.
void WriteLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace standby_rules

uint32_t GreetingTable::GetGreetingId(uint32_t position) const { return position < kGreetingCount ? position : 0; }

bool GreetingTable::IsOtherSetEntry(uint32_t) const { return false; }

std::string GreetingTable::GetPicturePath(uint32_t id) const {
    // An id with high bits set or past the table falls back to list index 0. Id 4 maps to list
    // index 5 and so to greeting_07; id 6 maps to 3 and greeting_04.
    const uint32_t list = (id >> 16) == 0 && (id & 0xFFFF) < kGreetingCount ? standby_rules::kPictureOrder[id & 0xFFFF] : 0;
    char path[64];
    std::snprintf(path, sizeof path, "internet/greeting/pack_def/greeting_%02u_bc3.dat", standby_rules::FileNumber(list));
    return path;
}

std::string GreetingTable::GetThumbnailPath(uint32_t position) const {
    // ReplaceSceneTexture takes the empty path as a request to remove the texture.
    if (position >= kGreetingThumbnails) return "";
    char path[72];
    std::snprintf(path, sizeof path, "internet/greeting_tmb/pack_def/greeting_tmb_%02u_bc3.dat",
                  standby_rules::FileNumber(position));
    return path;
}

void MoveGreetingToFront(uint8_t order[kGreetingCount], uint32_t number) {
    // A number not in the list takes the last slot's place, so the last entry drops out. With 3,
    // 1, 2 in front, moving 2 gives 2, 3, 1 and leaves the rest alone.
    uint32_t at = kGreetingCount - 1;
    for (uint32_t i = 0; i < kGreetingCount; ++i) {
        if (order[i] == number) {
            at = i;
            break;
        }
    }
    // Runs from the back so that no entry is overwritten before it is copied.
    for (uint32_t i = at; i > 0; --i) order[i] = order[i - 1];
    order[0] = static_cast<uint8_t>(number);
}

uint32_t CountReachableGreetings(const uint8_t order[kGreetingCount]) {
    // The first kNoGreeting ends the list, whatever follows it.
    for (uint32_t i = 0; i < kGreetingCount; ++i)
        if (order[i] == kNoGreeting) return i;
    return kGreetingCount;
}

// Icons lie row by row in a grid of 5 by 3, and each direction wraps within its own row or column.
// Unreachable icons keep -1 in all four links.
std::array<GreetingLinks, kGreetingCount> BuildGreetingLinks(uint32_t reachable) {
    constexpr int kCols = 5, kRows = 3;
    auto step = [](int icon, int dir) {
        const int row = icon / kCols, col = icon % kCols;
        switch (dir) {
            case 0: return ((row + kRows - 1) % kRows) * kCols + col;
            case 1: return ((row + 1) % kRows) * kCols + col;
            case 2: return row * kCols + (col + kCols - 1) % kCols;
            default: return row * kCols + (col + 1) % kCols;
        }
    };
    std::array<GreetingLinks, kGreetingCount> links{};
    for (int icon = 0; icon < static_cast<int>(kGreetingCount); ++icon) {
        int8_t out[4] = {-1, -1, -1, -1};
        if (static_cast<uint32_t>(icon) < reachable) {
            for (int dir = 0; dir < 4; ++dir) {
                int target = step(icon, dir);
                // Skips unreachable icons by going on in the same direction. With 7 reachable, up
                // from 1 meets 11, then 6; down from 3 passes 8 and 13 and returns to 3. The ring
                // leads back to the reachable start, so the search ends.
                for (uint32_t guard = 0; guard < kGreetingCount && static_cast<uint32_t>(target) >= reachable; ++guard)
                    target = step(target, dir);
                out[dir] = static_cast<uint32_t>(target) < reachable ? static_cast<int8_t>(target) : static_cast<int8_t>(icon);
            }
        }
        links[static_cast<size_t>(icon)] = {out[0], out[1], out[2], out[3]};
    }
    return links;
}

void WriteRoomMessage(const RoomMessage& m, uint8_t out[kRoomMessageSize]) {
    // Clears the bytes that no field fills, so no stack contents are sent.
    std::memset(out, 0, kRoomMessageSize);
    standby_rules::WriteLe32(out, m.a);
    standby_rules::WriteLe32(out + 4, m.b);
    out[8] = static_cast<uint8_t>(m.count);
    out[9] = m.mark;
    out[10] = m.topMark;
    out[11] = m.startAck;
    out[12] = 1;
    out[13] = m.reply;
}

bool ReadRoomMessage(const uint8_t* data, size_t length, RoomMessage* out) {
    if (data == nullptr || length != kRoomMessageSize) return false;
    // The swap works in place, so it gets a copy and the received packet stays as it was.
    uint8_t copy[kRoomMessageSize];
    std::memcpy(copy, data, kRoomMessageSize);
    Gumo::Online::ByteSwapRoomMessage(copy);
    // The swap leaves the u32s in this machine's order; read them the way they are stored.
    uint32_t a = 0, b = 0;
    std::memcpy(&a, copy, 4);
    std::memcpy(&b, copy + 4, 4);
    out->a = a;
    out->b = b;
    // The sign is restored from the single byte: a count of -1 travels as 0xFF.
    out->count = static_cast<int8_t>(copy[8]);
    out->mark = copy[9];
    out->topMark = copy[10];
    out->startAck = copy[11];
    out->reply = copy[13];
    return true;
}

// The first non-zero field in this order decides, so a message with both b and count set is a
// greeting.
LeagueMessageKind LeagueMessageKindOf(const RoomMessage& m) {
    if (m.b != 0) return LeagueMessageKind::kGreeting;
    if (m.mark != 0) return LeagueMessageKind::kMark;
    if (m.topMark != 0) return LeagueMessageKind::kTopMark;
    if (m.startAck != 0) return LeagueMessageKind::kStartAck;
    if (m.count != 0) return LeagueMessageKind::kCount;
    return LeagueMessageKind::kNone;
}

uint32_t LocalMicroseconds() {
    // Local wall-clock time as a count since the epoch: UTC plus the zone's offset now.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{}, utc{};
    localtime_r(&t, &local);
    gmtime_r(&t, &utc);
    // Both mktime calls must assume the same daylight saving state, or the offset could be an hour
    // out in summer.
    utc.tm_isdst = local.tm_isdst;
    const int64_t offset = static_cast<int64_t>(std::difftime(std::mktime(&local), std::mktime(&utc)));
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    constexpr int64_t kBase = 1537574400;  // 2018-09-22 00:00:00 as seconds since the epoch
    // Keeps the low 32 bits, which wrap about every 71.6 minutes: 5,000,000,000 microseconds past
    // the base give 705,032,704.
    return static_cast<uint32_t>(static_cast<uint64_t>(micros + (offset - kBase) * 1000000));
}

// A later event for the same index replaces the earlier one but keeps its position, so only the
// latest kind and info survive.
void DeferredMemberEvents::Store(uint32_t kind, uint32_t index, const Gumo::Online::MemberInfo* info) {
    for (uint32_t i = 0; i < count_; ++i) {
        if (entries_[i].index != index) continue;
        entries_[i].kind = kind;
        CopyMemberInfo(info, &entries_[i].info);
        return;
    }
    // When the buffer is full, an event for a new index is dropped.
    if (count_ >= kCapacity) return;
    entries_[count_].kind = kind;
    entries_[count_].index = index;
    CopyMemberInfo(info, &entries_[count_].info);
    ++count_;
}

uint32_t DeferredMemberEvents::TakeAll(MemberEventEntry out[kCapacity]) {
    const uint32_t n = count_;
    for (uint32_t i = 0; i < n; ++i) out[i] = entries_[i];
    count_ = 0;
    return n;
}

void CopyMemberInfo(const Gumo::Online::MemberInfo* in, Gumo::Online::MemberInfo* out) {
    if (in == nullptr) {
        *out = Gumo::Online::MemberInfo{};
        return;
    }
    *out = *in;
    // Ends the name at its last slot even if the source came without a terminator.
    out->name[17] = 0;
}

}  // namespace gumo::menu::online
