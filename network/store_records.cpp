/*
 * Converts game records to compact byte blocks and back. PackReplayDescription and
 * UnpackReplayDescription carry a replay header image, BuildProfileBlock and MakeRankingRow a
 * player's profile. Each pair agrees on its layout only through the numeric offsets used here, so
 * a change on one side needs the same change on the other. The reading side limits counts, ids and
 * icon parts before they reach the game. No state is kept between calls.
 */
#include "network/store_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/game/replay/replay_format.h"
#include "src/system/core/bytes.h"
#include "src/system/core/date.h"

namespace gumo::net {
namespace {

using bytes::Le16;
using bytes::Le32;
using bytes::PutLe16;
using bytes::PutLe32;

constexpr size_t kSummaries = 40;
constexpr size_t kSummarySize = 64;
constexpr size_t kPlayerBlock = 45;

uint8_t* Summary(uint8_t* h, size_t i) { return h + kSummaries + kSummarySize * i; }
const uint8_t* Summary(const uint8_t* h, size_t i) { return h + kSummaries + kSummarySize * i; }

uint32_t PackDate(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute) {
    // The year's low byte sits at bit 24, the month at 20, the day at 11, the hour at 6 and the
    // minute at 0; bits 16 to 19 stay zero. Year 17, month 3, day 5, 12:30 gives 0x11302B1E.
    return (year & 0xFF) << 24 | (month & 15) << 20 | (day & 31) << 11 | (hour & 31) << 6 | (minute & 63);
}

// The five date fields of a packed word into u16 year, month, day, hour, minute at out; a zero word
// gives 2017-01-01 at hour and defaultMinute. Out-of-range fields take the default's.
void UnpackDate(uint32_t w, uint8_t* out, uint8_t defaultMinute) {
    uint32_t year = 17, month = 1, day = 1, hour = 3, minute = defaultMinute;
    if (w != 0) {
        year = w >> 24;
        month = (w >> 20) & 15;
        day = (w >> 11) & 31;
        hour = (w >> 6) & 31;
        minute = w & 63;
        if (month < 1 || month > 12) month = 1;
        // The mask already holds the day to 31, so only 0 needs catching.
        if (day < 1) day = 1;
        if (hour > 23) hour = 3;
        if (minute > 59) minute = defaultMinute;
    }
    PutLe16(out, static_cast<uint16_t>(year));
    out[2] = static_cast<uint8_t>(month);
    out[3] = static_cast<uint8_t>(day);
    out[4] = static_cast<uint8_t>(hour);
    out[5] = static_cast<uint8_t>(minute);
}

// 17 UTF-16 units of a name field, bounded by the field and terminated.
void CopyName17(uint8_t* to, const uint8_t* from) {
    // 34 bytes are the 17 units; the zero goes into an 18th, so the target needs 36 bytes.
    std::memcpy(to, from, 34);
    to[34] = to[35] = 0;
}

}  // namespace

void PackReplayDescription(const uint8_t* h, uint32_t uploadDate, uint8_t out[kPackedDescriptionBytes]) {
    std::memset(out, 0, kPackedDescriptionBytes);
    // There is room for four player blocks: 18 + 4 * 45 = 198, where the next fields begin.
    const size_t count = std::min<size_t>(h[7], 4);
    out[0] = static_cast<uint8_t>((h[5] & 15) | (h[6] & 15) << 4);
    // Two values share a byte, the low one first: a count of 2 with slot 1 gives 0x12.
    out[1] = static_cast<uint8_t>((h[7] & 15) | (h[9] & 15) << 4);
    out[2] = 2;
    out[3] = h[8];
    out[4] = h[10];
    out[5] = static_cast<uint8_t>((h[18] & 15) | (h[19] & 15) << 4);
    PutLe16(out + 6, Le16(h + 22));
    PutLe16(out + 8, Le16(h + 28));
    PutLe32(out + 10, Le32(h + 24));
    PutLe32(out + 14, PackDate(Le16(h + 32), h[34], h[35], h[36], h[37]));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = Summary(h, i);
        uint8_t* p = out + 18 + kPlayerBlock * i;
        // Only the 17 name units are packed; CopyName17 adds the terminator again when unpacking.
        std::memcpy(p, e, 34);
        PutLe16(p + 34, Le16(e + 38));
        p[36] = e[36];
        p[37] = e[44];
        p[38] = e[45];
        p[39] = e[56];
        p[40] = e[57];
        // The hometown: byte 59 when it is set, else byte 43. With 0 and 13, 13 is stored.
        p[41] = e[59] != 0 ? e[59] : e[43];
        p[42] = e[60];
        p[43] = e[61];
        p[44] = e[62];
        // This nibble has no place in the 45-byte block, so the four of them follow the header
        // byte at 218.
        out[219 + i] = e[63] & 15;
    }
    // The name at 316 has no field of its own and takes the place of the first player's name.
    // Unpacking moves it back and formats new player names, so that player's own name is not
    // carried over.
    if (h[5] == 4) std::memcpy(out + 18, h + 316, 34);
    PutLe16(out + 198, Le16(h + 296));
    PutLe16(out + 200, Le16(h + 298));
    std::memcpy(out + 202, h + 300, 4);
    PutLe32(out + 206, Le32(h + 308));
    PutLe32(out + 210, Le32(h + 312));
    // The upload date arrives in another packing, so it is taken apart and packed again in the
    // layout of PackDate.
    PutLe32(out + 214, PackDate(PackedYear(uploadDate), PackedMonth(uploadDate), PackedDay(uploadDate),
                                PackedHour(uploadDate), PackedMinute(uploadDate)));
    out[218] = h[4];
}

void UnpackReplayDescription(const uint8_t* p, uint8_t h[kHeaderImageSize]) {
    std::memset(h, 0, kHeaderImageSize);
    // The stored nibble can say up to 15, but only four blocks exist to read.
    const size_t count = std::min<size_t>(p[1] & 15, 4);
    size_t slot = p[1] >> 4;
    // With a count of 0 the slot becomes 0 as well; the name copy at the end then checks the count
    // before using it.
    if (slot >= count) slot = 0;
    h[5] = p[0] & 15;
    h[6] = p[0] >> 4;
    h[7] = static_cast<uint8_t>(count);
    h[9] = static_cast<uint8_t>(slot);
    h[8] = p[3];
    PutLe16(h + 10, p[4]);
    const uint8_t side0 = p[5] & 15, side1 = p[5] >> 4;
    // Values above 11 become 0: a byte of 0xC3 gives 3 here and 0 for the second.
    h[18] = side0 <= 11 ? side0 : 0;
    h[19] = side1 <= 11 ? side1 : 0;
    PutLe16(h + 22, Le16(p + 6));
    PutLe16(h + 28, Le16(p + 8));
    PutLe32(h + 24, Le32(p + 10));
    UnpackDate(Le32(p + 14), h + 32, 3);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* e = Summary(h, i);
        const uint8_t* b = p + 18 + kPlayerBlock * i;
        CopyName17(e, b);
        PutLe16(e + 38, Le16(b + 34));
        PutLe16(e + 36, static_cast<uint16_t>(Gumo::ClampCharacterId(b[36])));
        e[44] = b[37];
        e[45] = b[38];
        e[56] = b[39];
        e[57] = b[40];
        // An id outside the hometown table becomes 0 before it is stored in the summary.
        Gumo::Replay::SetPlayerSummaryHometown(e, b[41] < Gumo::kHometownCount ? b[41] : 0);
        e[60] = b[42];
        e[61] = b[43];
        e[62] = b[44];
        e[63] = static_cast<uint8_t>(p[219 + i] & 15);
    }
    PutLe16(h + 296, Le16(p + 198));
    PutLe16(h + 298, Le16(p + 200));
    std::memcpy(h + 300, p + 202, 4);
    PutLe32(h + 308, Le32(p + 206));
    PutLe32(h + 312, Le32(p + 210));
    UnpackDate(Le32(p + 214), h + 352, 33);
    h[4] = p[218];
    // Neither byte is carried in the packed form; both are set to 1 for every unpacked header.
    h[16] = 1;
    h[17] = 1;
    if (h[5] == 4) {
        CopyName17(h + 316, p + 18);
        std::u16string names[4];
        // The names are formatted from the summaries into separate strings first, because the loop
        // below overwrites the name fields in those summaries.
        Gumo::Replay::FormatPlayerSummaryNames(names, h + kSummaries, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            uint8_t* e = Summary(h, i);
            // Clears exactly the name and its terminator; the character id at 36 must survive. At
            // most 17 units are written, so the 18th stays zero.
            std::memset(e, 0, 36);
            for (size_t k = 0; k < names[i].size() && k < 17; ++k) PutLe16(e + 2 * k, names[i][k]);
        }
    } else if (count > 0) {
        // In the other modes the name at 316 is that of the player in the chosen slot.
        CopyName17(h + 316, Summary(h, slot));
    }
}

void BuildProfileBlock(const char16_t* persona, uint8_t out[kProfileBlockSize]) {
    std::memset(out, 0, kProfileBlockSize);
    std::memcpy(out, Gumo::GetLeagueRecord(), 20);
    // At most 17 units end at byte 54, and the cleared bytes after them terminate the name. A null
    // persona leaves it empty.
    for (size_t k = 0; persona != nullptr && k < 17 && persona[k] != 0; ++k) PutLe16(out + 20 + 2 * k, persona[k]);
    const uint8_t* game = Gumo::GetGameSaveRecord();
    out[56] = static_cast<uint8_t>(Gumo::GetFavouriteCharacter());
    // The icon bytes go out as character, frame, background, the order MakeRankingRow reads; the
    // save record holds the background before the frame.
    out[57] = game[75];
    out[58] = game[77];
    out[59] = game[76];
}

// Score, position and user id come from the store's entry, the rest from the profile, which must
// hold at least 60 bytes. Values outside their range are clamped or replaced, so a damaged profile
// still gives a row.
Gumo::Online::RankingRow MakeRankingRow(const store::LeaderboardEntry& entry, const uint8_t* profile) {
    using namespace Gumo::Online;
    RankingRow row{};
    for (size_t k = 0; k < 17; ++k) row.name[k] = static_cast<char16_t>(Le16(profile + 20 + 2 * k));
    row.name[17] = 0;
    Gumo::LeagueRecord league{};
    std::memcpy(&league, profile, 20);
    const uint32_t hometown = GetRecordHometown(league);
    row.hometown = IsValidHometownId(static_cast<int8_t>(hometown)) ? hometown : 0;
    row.rank = static_cast<uint32_t>(std::clamp<int>(league.rank, 1, Gumo::kMaxRank));
    row.score = std::clamp<int32_t>(entry.score, 0, Gumo::kMaxRate);
    // The step follows the rate inside the profile, not the entry's score, so the two can differ.
    row.rankStep = RateToDanni(std::min<uint16_t>(league.rate, Gumo::kMaxRate));
    row.character = static_cast<uint32_t>(Gumo::ClampCharacterId(profile[56]));
    row.position = std::max<int32_t>(entry.globalRank, 0);
    row.master = (league.leagueFlags & Gumo::kLeagueMaster) != 0 ? 1 : 0;
    row.bestClass = std::min<uint8_t>(league.bestClass, 5);
    // An icon part beyond its table becomes part 0, not the last one.
    row.iconCharacter = profile[57] < kIconCharacterParts ? profile[57] : 0;
    row.iconFrame = profile[58] < kIconFrameParts ? profile[58] : 0;
    row.iconBackground = profile[59] < kIconBackgroundParts ? profile[59] : 0;
    row.userId = entry.user;
    return row;
}

}  // namespace gumo::net
