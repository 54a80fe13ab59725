// What the online services keep in leaderboard details: the 223-byte description of a posted
// replay (packed from and unpacked into a 368-byte replay header image) and the 60-byte profile
// block of a player's entry on the area boards (score = rate).
//
// Packed description (uploaded as 56 integers; byte 223 and unlisted bytes zero; H the header, E(i)
// = H + 40 + 64 i the summary of player i, for i below the player count):
//   0 H5 | H6 << 4   1 H7 | H9 << 4   2 the value 2   3 H8   4 H10   5 H18 | H19 << 4
//   6 u16 H22   8 u16 H28   10 u32 H24   14 recording date (year << 24 | month << 20 | day << 11 |
//   hour << 6 | minute, from H32 (low byte), H34..H37)
//   18 + 45 i: 34 bytes name (17 units of E(i) 0..33), u16 E38, E36 (character), E44, E45, E56,
//   E57, hometown (E59, else E43), E60..E62
//   198 u16 H296   200 u16 H298   202 H300 H301   204 H302 H303   206 u32 H308   210 u32 H312
//   214 upload date (the upload's local time, years since 2000)   218 H4   219 + i E(i) 63 & 15
// For a five-to-eight-player replay (H5 = 4) player 0's name slot carries the poster name (H316).
//
// Unpacking rebuilds the image: zero date words read as 2017-01-01 03:03 (recording) and 03:33
// (upload, into H352..H357); H16 = H17 = 1; the poster name (H316) is the name of the local player's
// summary, or for H5 = 4 the name in player 0's slot, the players then getting generic names.
// Descriptions come from other players: unpacking limits the player count to 4, the local slot to
// the players present (else 0), side codes to 0..11 (else 0), characters to 0..23, hometowns to
// 0..182 and the date fields to their ranges (else the default date's), and terminates names.
//
// Profile block: 0 the league record's bytes 0..19, 20 the persona name (18 UTF-16 units), 56 the
// favourite character, 57 the icon character part, 58 the icon frame part, 59 the icon background
// part.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/game/online/online_records.h"
#include "src/platform/store/client.h"

namespace gumo::net {

constexpr size_t kHeaderImageSize = 368;
constexpr size_t kPackedDescriptionSize = 223;
constexpr size_t kPackedDescriptionBytes = 224;  // as uploaded: 56 integers
constexpr size_t kProfileBlockSize = 60;

// Packs a header image; uploadDate is a packed local date-time (GetPackedDateTime).
void PackReplayDescription(const uint8_t* header, uint32_t uploadDate, uint8_t out[kPackedDescriptionBytes]);
void UnpackReplayDescription(const uint8_t* packed, uint8_t header[kHeaderImageSize]);

// The profile block of the active user (league record, persona name, game save bytes).
void BuildProfileBlock(const char16_t* persona, uint8_t out[kProfileBlockSize]);
// A ranking row from a downloaded entry and its profile block, with every value brought into its
// range (name terminated, hometown 0..182, rank 1..15, character 0..23, score 0..50000, best class
// 0..5, icon parts in range).
Gumo::Online::RankingRow MakeRankingRow(const store::LeaderboardEntry& entry, const uint8_t* profile);

}  // namespace gumo::net
