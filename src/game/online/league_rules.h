// The league's rules over the league record (src/game/match/league_record.h): the rating formula,
// the rank table with its promotion and demotion matches, the results of league and room matches,
// hometowns and rank steps; and the member information (64 bytes) a lobby member publishes about
// itself: its name, character, icon parts and a summary of its league record.
//
// Rules of this module:
// - Pure data and pure functions; the online services (network/) and the online screens both use
//   them. Main thread only (the global record is the active user's network save block).
// - Counters saturate: league and room counters at 9999, the win streak at 65535, the rating at 0
//   and 50000, the rank at 1 and 15.
// - Outside input: a record read from the save file or a member information read from a peer or a
//   leaderboard may hold anything. Every table lookup clamps the rank into 1..15 first, and
//   SanitizeMemberInfo brings a received member information into its ranges before use.
// - Hometown ids are 1..182 (0 none); ids 1..47 are kept in `hometown`, all others in
//   `otherHometown`, never both.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"

namespace Gumo::Online {

constexpr std::size_t kNetNationalTopListOffset = 8;
constexpr std::size_t kNetHometownTopListOffset = 760;

// The own national and hometown ranking positions of the network save block.
i32 GetNationalPosition();
i32 GetHometownPosition();
void SetNationalPosition(i32 position);
void SetHometownPosition(i32 position);

u32 GetRecordHometown(const LeagueRecord& record);
void SetRecordHometown(LeagueRecord* record, u32 id);
bool IsPrimaryHometownId(i8 id);  // 1..47
bool IsValidHometownId(i8 id);    // 1..182, read as a byte

// The rank step 1..59 of a rate (the 60-step table; 2000 is step 11; 65535 gives 1).
u32 RateToDanni(u16 rate);
// How many of 14999, 19999, 29999, 39999 and 50000 the rate reaches (0..5); 0 below 9999.
u8 RatingClass(u32 rate);
// rate + 32 when rate < cap - 32, else cap.
u32 AddRateBonus(u32 rate, u32 cap);

// One row of the rank table: wins for a promotion match (0 none), losses for a demotion match
// (0 none), and the number of promotion chances after which any opponent will do (0: at once).
struct LeagueRankRow {
  u8 promotionWins;
  u8 demotionLosses;
  u8 chanceLimit;
};
// The row of a rank; a rank outside 1..15 is clamped first.
const LeagueRankRow& GetLeagueRankRow(int rank);
// 2 when the losses reach the demotion count, else 1 when the wins reach the promotion count,
// else 0. rank is 1..15 (clamped).
u32 RankOutlook(int rank, u32 wins, u32 losses);

// The rating formula (single precision): expected = 1 / (10^((opponent - own) / 400) + 1); a win
// scores 1.05 - 0.05 h, a loss 0.05 h - 0.05; the new rating is floor((score - expected) * 32 +
// own + 0.5) within 0..50000. h is the handicap of the winner's set-up, 0 for the normal one.
i32 UpdateRate(i32 own, i32 opponent, i32 h, bool win);
// The handicap term h of a player's set-up record: its handicap level minus the normal level.
i32 RatingHandicap(const PlayerSettingRecord& record);

// 0..4 bars for a latency in microseconds: 0 for 0, 4 below 150 ms, 3 below 200 ms, 2 below
// 450 ms, else 1.
u32 LatencyToSignalLevel(u32 latencyMicroseconds);

// A ring of ten round-trip samples (microseconds) of one member: the waiting rooms' latency icons
// and the match's link level read it.
class LatencyRing {
 public:
  static constexpr u32 kSamples = 10;
  void Clear() { *this = LatencyRing(); }
  // The answer to a probe sent at `sent` arrived at `now` (microseconds of one clock, taken
  // modulo 2^32).
  void Add(u32 now, u32 sent);
  void Set(u32 position, u32 sample) { samples_[position % kSamples] = sample; }
  // Over positions 1..9 (position 0 is written but not averaged): the mean of the non-zero
  // samples when there are at least 8 of them, else 0.
  u32 Average() const;
  u32 position() const { return position_; }

 private:
  u32 samples_[kSamples] = {};
  u32 position_ = 0;
};

// Member information (64 bytes): the Base64 text of the lobby member data "userdata", and the body
// of a member profile message. Bytes 36..59 are the league summary.
struct MemberInfo {
  char16_t name[18];               // 0: at most 17 characters, terminated
  u8 character;                    // 36: favourite character 0..23
  u8 rankStep;                     // 37: RateToDanni(rate)
  u8 hometown;                     // 38: 1..47, else 0
  u8 leagueRank;                   // 39: 1..15
  u32 hometownRankingPosition;     // 40
  u32 nationalRankingPosition;     // 44
  u16 rate;                        // 48
  u16 leagueMatches;               // 50
  u16 rankWins;                    // 52
  u16 rankLosses;                  // 54
  u8 promotionChances;             // 56
  u8 master;                       // 57
  u8 otherHometown;                // 58: outside 1..47, else 0
  u8 bestClass;                    // 59: 0..5
  u8 iconCharacter;                // 60: 0..155
  u8 iconFrame;                    // 61: 0..29
  u8 iconBackground;               // 62: 0..29
  u8 zero63;
};
static_assert(sizeof(MemberInfo) == 64);
static_assert(offsetof(MemberInfo, hometownRankingPosition) == 40 && offsetof(MemberInfo, rate) == 48);

constexpr int kIconCharacterParts = 156;
constexpr int kIconFrameParts = 30;
constexpr int kIconBackgroundParts = 30;
constexpr std::size_t kLeagueSummarySize = 28;
constexpr std::size_t kMemberProfileSize = 68;

// The league summary (28 bytes) of a record: favourite character, rank step, hometown (1..47),
// rank, the local player's hometown and national positions, rate, league matches, rank wins and
// losses, promotion chances, master flag, other hometown, best class, then the local player's icon
// character, frame and background parts and a zero. Bytes 0, 4..11 and 24..26 always describe the
// local player.
void MakeLeagueSummary(u8 out[kLeagueSummarySize], const LeagueRecord& record);
// The local player's member information: the name (at most 17 characters) and the summary of the
// active user's league record.
void MakeOwnMemberInfo(MemberInfo* out, const char16_t* name);
// Brings a member information from outside into its ranges: the name terminated at 17 characters,
// character 0..23 (else 0), rank 1..15 (clamped), hometowns valid and in their own field (else 0),
// rate at most 50000, rank step recomputed from the rate, best class at most 5, master 0/1,
// icon parts in range (else 0), byte 63 zero.
void SanitizeMemberInfo(MemberInfo* info);
// Member profile (68 bytes): byte 0 the sender's byte-order marker (1 little-endian), bytes 1-3
// zero, then a member information. When the marker differs from order, the two positions and the
// rate are byte-reversed and the marker becomes order.
void SwapMemberProfile(u8 profile[kMemberProfileSize], u8 order);

// The stake of a league match for the first player against the second: 0 nothing, 1 promotion
// match, 2 demotion match. An eligible player's first promotion chance needs an opponent rated at
// least 200 above; every further chance lowers the gap by 50, and after the rank's chance limit
// any opponent will do.
u32 LeagueMatchStake(const MemberInfo& self, const MemberInfo& opponent);

// What a finished league match did to the record.
struct LeagueResult {
  bool won = false;
  i32 opponentRate = 0;  // the opponent's published rate (or the own rate when unknown)
  i32 h = 0;             // RatingHandicap of the winner's set-up
  u32 stake = 0;         // LeagueMatchStake taken when the match started
  bool streakFrozen = false;
};
// Applies a league result: the streak, the rating (a change of 200 or more is not applied, and the
// master flag and best class follow only an applied rating), the rank counters and the promotion or
// demotion the stake decided. The league win counter grows on a win; leagueCount is the caller's.
void ApplyLeagueResult(LeagueRecord* record, const LeagueResult& result);
// A room match: the room win counter grows on a win.
void ApplyRoomResult(LeagueRecord* record, bool won);
// The league mark of an unfinished match: when bit 0 of the flags is set, the abandon counter grows
// by 3 (at most 255), a promotion outlook clears the rank counters, a demotion outlook lowers the
// rank (not below 1), the rate loses 32 (not below 0) and the mark is cleared; true. False (nothing
// changed) without the mark.
bool ApplyUnfinishedMatchPenalty(LeagueRecord* record);

}  // namespace Gumo::Online
