/*
 * Pins the byte layouts of the records kept with the online store: the packed replay description
 * and the player's profile block. Each is built from known input, checked at fixed offsets and
 * read back, the description into a replay header image and the block into a ranking row. Both
 * readers are then given blocks of 0xFF, since such data comes from other players and has to end
 * up within the game's ranges. The profile test works on the process-wide save records and
 * therefore resets them first.
 */
#include "network/store_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/system/core/date.h"

namespace gumo::net {
namespace {

using Header = std::vector<uint8_t>;

// Writes UTF-16 units low byte first and no terminator, so the target has to be zero behind the
// name.
void PutName(uint8_t* at, const char16_t* name) {
    for (int k = 0; name[k] != 0; ++k) {
        at[2 * k] = static_cast<uint8_t>(name[k]);
        at[2 * k + 1] = static_cast<uint8_t>(name[k] >> 8);
    }
}

// A four-player league replay header holding every field the description carries.
Header LeagueHeader() {
    Header h(kHeaderImageSize, 0);
    h[4] = 23;
    h[5] = 1;
    h[6] = 1;
    h[7] = 4;
    h[8] = 1;
    h[9] = 2;
    h[10] = 3;
    h[18] = 5;
    h[19] = 11;
    h[22] = 0x34, h[23] = 0x12;
    h[24] = 1, h[25] = 2, h[26] = 3, h[27] = 4;
    h[28] = 0x78, h[29] = 0x56;
    h[32] = 24, h[34] = 12, h[35] = 31, h[36] = 23, h[37] = 59;
    // The names cover the edges: the third needs the high byte of its units, and the fourth is 17
    // units long, filling bytes 0 to 33 of its entry right up to the terminator.
    const char16_t* names[4] = {u"Alpha", u"Bravo", u"\u3042\u3044", u"Delta0123456789AB"};
    for (int i = 0; i < 4; ++i) {
        uint8_t* e = h.data() + 40 + 64 * i;
        PutName(e, names[i]);
        e[36] = static_cast<uint8_t>(20 + i);
        e[38] = static_cast<uint8_t>(0x10 + i), e[39] = 0x07;
        e[44] = static_cast<uint8_t>(i);
        e[45] = i == 3 ? 5 : 0;
        e[56] = static_cast<uint8_t>(i + 1);
        e[57] = i == 0;
        if (i == 1) {
            e[59] = 150;  // a hometown outside 1..47 lives at 59
        } else {
            e[43] = static_cast<uint8_t>(10 + i);
        }
        e[60] = 100, e[61] = 20, e[62] = 21;
        // Differs per player while staying within four bits (8 to 11), which is the part that
        // survives packing.
        e[63] = static_cast<uint8_t>(8 | i);
    }
    h[296] = 0x60, h[297] = 0x00;
    h[298] = 0x46, h[299] = 0x00;
    h[300] = 1, h[301] = 2, h[302] = 3, h[303] = 4;
    h[308] = 9, h[312] = 10;
    return h;
}

// Player entries shrink from 64 bytes in the header to 45 here, starting at byte 18, so player 2's
// begins at 18 + 90 = 108. Small values share a byte: 0xB5 is 5 in the low half and 11 in the high
// half, the values at header bytes 18 and 19.
TEST(ReplayDescription, PackedBytesFollowTheTable) {
    const Header h = LeagueHeader();
    const uint32_t upload = PackDateTime(2025, 2, 3, 4, 5);
    uint8_t p[kPackedDescriptionBytes];
    PackReplayDescription(h.data(), upload, p);
    EXPECT_EQ(p[0], 0x11);
    EXPECT_EQ(p[1], 0x24);
    EXPECT_EQ(p[2], 2);
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(p[4], 3);
    EXPECT_EQ(p[5], 0xB5);
    EXPECT_EQ(p[6] | p[7] << 8, 0x1234);
    // 24 << 24 | 12 << 20 | 31 << 11 | 23 << 6 | 59
    const uint32_t recorded = 24u << 24 | 12u << 20 | 31u << 11 | 23u << 6 | 59u;
    EXPECT_EQ(p[14] | p[15] << 8 | p[16] << 16 | static_cast<uint32_t>(p[17]) << 24, recorded);
    EXPECT_EQ(p[18], 'A');
    EXPECT_EQ(p[18 + 45 + 41], 150) << "player 1's hometown from byte 59";
    // Byte 41 of a packed entry carries the hometown from whichever header byte holds it: 59 for
    // player 1 above, 43 for player 2 here.
    EXPECT_EQ(p[18 + 45 * 2 + 41], 12);
    EXPECT_EQ(p[18 + 45 * 3 + 38], 5);
    // The year counts from 2000, so 2025 is stored as 25; minutes take the low 6 bits, hours the 5
    // above them, the day starts at bit 11 and the month at bit 20.
    const uint32_t uploaded = 25u << 24 | 2u << 20 | 3u << 11 | 4u << 6 | 5u;
    EXPECT_EQ(p[214] | p[215] << 8 | p[216] << 16 | static_cast<uint32_t>(p[217]) << 24, uploaded);
    EXPECT_EQ(p[218], 23);
    EXPECT_EQ(p[222], 11);
    EXPECT_EQ(p[223], 0);
}

TEST(ReplayDescription, RoundTripGivesTheCarriedFields) {
    const Header h = LeagueHeader();
    uint8_t p[kPackedDescriptionBytes];
    PackReplayDescription(h.data(), PackDateTime(2025, 2, 3, 4, 5), p);
    // Filled with 0xEE rather than zero, so that a byte the unpacking leaves unwritten shows up in
    // the comparison of the whole image.
    Header back(kHeaderImageSize, 0xEE);
    UnpackReplayDescription(p, back.data());
    Header expected = h;
    // These two are zero in the source header; unpacking sets them itself.
    expected[16] = expected[17] = 1;
    // The upload time is not part of the source header. It comes out at 352 in the same layout as
    // the recording time at 32, with the month two bytes after the year.
    expected[352] = 25, expected[354] = 2, expected[355] = 3, expected[356] = 4, expected[357] = 5;
    for (int i = 0; i < 4; ++i) {
        uint8_t* e = expected.data() + 40 + 64 * i;
        e[34] = e[35] = 0;  // the 18th unit is the terminator
        e[63] &= 15;
    }
    std::memcpy(expected.data() + 316, expected.data() + 40 + 64 * 2, 34);  // local player 2 posted it
    EXPECT_EQ(back, expected);
}

// A packed date of zero has month 0 and day 0, which no calendar date has. The recording time then
// reads as 1 January 2017, 03:03, and the upload time as 03:33 on the same day.
TEST(ReplayDescription, ZeroDatesReadAsTheDefaults) {
    uint8_t p[kPackedDescriptionBytes] = {};
    p[1] = 1;
    Header h(kHeaderImageSize);
    UnpackReplayDescription(p, h.data());
    const uint8_t first[6] = {17, 0, 1, 1, 3, 3};
    const uint8_t second[6] = {17, 0, 1, 1, 3, 33};
    EXPECT_EQ(std::memcmp(h.data() + 32, first, 6), 0);
    EXPECT_EQ(std::memcmp(h.data() + 352, second, 6), 0);
}

// With 4 at byte 5 the players' own names are not carried. The poster's name, taken from byte 316,
// travels in the first name slot and returns to 316, while the entries get made-up names.
TEST(ReplayDescription, ManyPlayerReplaysGetGenericNamesAndThePosterFromSlotZero) {
    Gumo::SetGameSettingServices({});
    Header h = LeagueHeader();
    h[5] = 4;
    PutName(h.data() + 316, u"Poster");
    uint8_t p[kPackedDescriptionBytes];
    PackReplayDescription(h.data(), 0, p);
    Header back(kHeaderImageSize);
    UnpackReplayDescription(p, back.data());
    // Stops at a zero unit or after 17 units, so a full-length name needs no terminator.
    const auto name = [&](size_t at) {
        std::u16string s;
        for (size_t k = 0; k < 17 && (back[at + 2 * k] | back[at + 2 * k + 1]); ++k)
            s += static_cast<char16_t>(back[at + 2 * k] | back[at + 2 * k + 1] << 8);
        return s;
    };
    EXPECT_EQ(name(316), u"Poster");
    EXPECT_EQ(name(40), u"Player 1");
    // The number is not the slot's: entry 3 has 5 at its byte 45.
    EXPECT_EQ(name(40 + 64 * 3), u"CPU 5");
}

TEST(ReplayDescription, DescriptionsFromOtherPlayersAreBroughtIntoRange) {
    uint8_t p[kPackedDescriptionBytes];
    std::memset(p, 0xFF, sizeof p);
    Header h(kHeaderImageSize);
    UnpackReplayDescription(p, h.data());
    // The packed half byte reads 15 here. The player count is cut to the maximum of 4, whereas the
    // local slot goes back to 0.
    EXPECT_EQ(h[7], 4) << "player count";
    EXPECT_EQ(h[9], 0) << "local slot";
    EXPECT_EQ(h[18], 0);
    EXPECT_EQ(h[19], 0);
    EXPECT_EQ(h[34], 1);
    EXPECT_EQ(h[36], 3);
    EXPECT_EQ(h[37], 3);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = h.data() + 40 + 64 * i;
        EXPECT_EQ(e[34] | e[35], 0);
        EXPECT_EQ(e[36] | e[37] << 8, 0) << "character";
        EXPECT_EQ(e[43] | e[59], 0) << "hometown";
    }
    EXPECT_EQ(h[350] | h[351], 0) << "the poster name is terminated";
}

TEST(ProfileBlock, LayoutAndRowFromIt) {
    Gumo::InitGameSettingStore();
    Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
    Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
    uint8_t* game = Gumo::GetGameSaveRecord();
    game[72] = 7, game[75] = 150, game[76] = 29, game[77] = 3;
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    r->rate = 2600;
    r->rank = 9;
    r->otherHometown = 100;
    r->leagueFlags = Gumo::kLeagueMaster;
    r->bestClass = 2;
    uint8_t block[kProfileBlockSize];
    BuildProfileBlock(u"Gumo", block);
    // The block opens with the league record's first 20 bytes unchanged; the name follows in 36
    // bytes, 18 units with the terminator, up to byte 55.
    EXPECT_EQ(std::memcmp(block, r, 20), 0);
    EXPECT_EQ(block[20], 'G');
    EXPECT_EQ(block[26], 'o');
    EXPECT_EQ(block[28] | block[55], 0);
    EXPECT_EQ(block[56], 7);
    EXPECT_EQ(block[57], 150);
    // The last two save bytes change places: 77 lands at 58 and 76 at 59.
    EXPECT_EQ(block[58], 3);
    EXPECT_EQ(block[59], 29);

    store::LeaderboardEntry entry{store::MakeId(1, 1, 1, 5), 12, 2600, 15, store::kUgcNone};
    Gumo::Online::RankingRow row = MakeRankingRow(entry, block);
    EXPECT_EQ(std::u16string(row.name), u"Gumo");
    EXPECT_EQ(row.hometown, 100u);
    EXPECT_EQ(row.rank, 9u);
    EXPECT_EQ(row.rankStep, 16u);
    EXPECT_EQ(row.character, 7u);
    EXPECT_EQ(row.score, 2600);
    EXPECT_EQ(row.position, 12);
    EXPECT_EQ(row.master, 1);
    EXPECT_EQ(row.bestClass, 2);
    EXPECT_EQ(row.iconCharacter, 150);
    EXPECT_EQ(row.iconFrame, 3);
    EXPECT_EQ(row.iconBackground, 29);

    // Out-of-range values are treated in two ways: rank and best class are cut to their highest,
    // 15 and 5, while hometown, character and icon fall back to 0. A negative score or position
    // becomes 0.
    std::memset(block, 0xFF, sizeof block);
    entry.score = -5;
    entry.globalRank = -1;
    row = MakeRankingRow(entry, block);
    EXPECT_EQ(row.name[17], 0);
    EXPECT_EQ(row.hometown, 0u);
    EXPECT_EQ(row.rank, 15u);
    EXPECT_EQ(row.character, 0u);
    EXPECT_EQ(row.score, 0);
    EXPECT_EQ(row.position, 0);
    EXPECT_EQ(row.bestClass, 5);
    EXPECT_EQ(row.iconCharacter, 0);
    EXPECT_EQ(row.iconFrame, 0);
    EXPECT_EQ(row.iconBackground, 0);
}

}  // namespace
}  // namespace gumo::net
