// The league record: 36 bytes at offset 1512 of the network save block (little-endian, as the
// save block). It holds the rating 0..50000 (2000 at the start), the league rank 1..15 with the
// wins and losses counted towards the next promotion or demotion, match counters and a few flags.
// The league's rules over it live with the online data (src/game/online/league_rules.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/game/match/game_setting.h"

namespace Gumo {

constexpr u16 kStartRate = 2000;
constexpr u16 kMaxRate = 50000;
constexpr int kMaxRank = 15;
constexpr u16 kCounterMax = 9999;
constexpr u8 kLeagueMatchInProgress = 0x01;  // leagueFlags bit 0
constexpr u8 kLeagueMaster = 0x02;           // leagueFlags bit 1
constexpr int kHometownCount = 183;          // ids 0..182

struct LeagueRecord {
  u16 rate;             // 0
  u16 word2;            // 20 after a reset
  u16 leagueMatches;    // 4: grows by one per result, wraps
  u8 rank;              // 6: 1..15
  u8 byte7;
  u16 rankWins;         // 8
  u16 rankLosses;       // 10
  u8 promotionChances;  // 12
  u8 hometown;          // 13: 1..47, else 0
  u8 leagueFlags;       // 14
  u8 otherHometown;     // 15: outside 1..47, else 0
  u8 byte16;
  u8 bestClass;         // 17: 0..5
  u8 abandonCounter;    // 18
  u8 byte19;
  u16 leagueWins;       // 20
  u16 leagueCount;      // 22
  u16 roomWins;         // 24
  u16 roomCount;        // 26
  u16 startRate;        // 28: 2000 when the save block is created
  u8 reserved30[4];
  u16 winStreak;        // 34
};
static_assert(sizeof(LeagueRecord) == 36);
static_assert(offsetof(LeagueRecord, leagueWins) == 20 && offsetof(LeagueRecord, winStreak) == 34);

// The active user's league record (inside the network save block of the game-setting store).
LeagueRecord* GetLeagueRecord();
// Rate 2000, word 2 = 20, rank 1, counters of the rank and the league match count 0, no hometown,
// flags bits 0 and 1 clear, byte 16, best class and abandon counter 0. Byte 7, the other flag bits,
// the league and room counters and the streak keep their values.
void ResetLeagueRecord(LeagueRecord* record);

}  // namespace Gumo
