// Challenge records: the local ranking lists of the three challenge kinds, the tables of their
// settings, the clock conversion and the text forms of a record.
//
// Layout (little-endian, inside the 409600-byte additional save block "ADDI"):
// - A record is 12 bytes: u32 value (score for kinds 0 and 1, time in frames for kind 2),
//   three name letters (indexes 0-68 of the name alphabet), u8 best chain, i8 character id,
//   u8 flags (bit 0 occupied, bit 1 the "qd" rule option), two zero bytes.
// - A list is 301 records (3612 bytes): entries 0-299 are ranks 1-300, best first, occupied ones
//   before the empty ones; entry 300 keeps the entry that last fell out of the ranking.
// - Lists per family: kind 1 at 8 (3 groups x 5 time limits), kind 2 at 54188 (3 groups x 7
//   score targets), kind 0 at 130040 (3 groups x 5 time limits); the list of group g and setting
//   index i lies at family + (g x lists per group + i) x 3612.
//
// Rules of this module:
// - Everything read from a list is outside input (an old or edited save): letters above 68 show
//   as "-", character ids outside 0-23 as no character, kinds, groups and indexes outside their
//   ranges pick no list (null) instead of memory beyond the block.
// - Insertion ranks a result behind the results it ties with; a result that reaches no rank is
//   kept in entry 300 and nothing else moves.
// - The official time index and the remembered name live for the run of the program only.
// - Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Gumo::Toko {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

enum ChallengeKind : i32 {
  kChallengeNone = -1,
  kChallengeOfficial = 0,
  kChallengeScore = 1,  // a time limit, ranked by score
  kChallengeTime = 2,   // a score target, ranked by time
};

constexpr int kRecordSize = 12;
constexpr int kListEntries = 301;
constexpr int kRankedEntries = 300;
constexpr int kListSize = kRecordSize * kListEntries;  // 3612
constexpr int kGroups = 3;
constexpr int kTimeLimits = 5;
constexpr int kScoreTargets = 7;
constexpr int kAlphabetSize = 69;
constexpr u8 kEmptyLetter = 49;  // "-"
constexpr u32 kClockCapFrames = 360000;
constexpr u32 kMaxScore = 99999999;

struct ChallengeRecord {
  u32 value = 0;
  u8 name[3] = {0, 0, 0};
  u8 bestChain = 0;
  std::int8_t character = 0;
  u8 flags = 0;
  bool Occupied() const { return (flags & 1) != 0; }
  bool QuickDrop() const { return (flags & 2) != 0; }
};

// Tables of the settings and their index functions (fallbacks: 60 s, 5000 points, index 0).
i32 GetChallengeTimeLimit(u16 index);
u16 FindChallengeTimeIndex(u16 seconds);
u32 GetChallengeScoreTarget(u16 index);
u16 FindChallengeScoreIndex(u32 target);
// Lists per group of a kind: 5 for kinds 0 and 1, 7 for kind 2, 0 for any other kind.
int ListsPerGroup(i32 kind);

// Handicap level 0 -> group 0, 2 -> 1, 4 -> 2, any other level -> 0.
u8 GetChallengeRecordGroup(u16 handicapLevel);

// The official challenge's time index (initially 2, 120 seconds); out-of-range values store 2.
u16 GetOfficialChallengeTimeIndex();
void SetOfficialChallengeTimeIndex(u16 index);
// The name that the next name entry of kinds 1 and 2 starts from (initially "AAA").
std::array<u8, 3> GetRememberedName();
void SetRememberedName(const std::array<u8, 3>& letters);
// Back to the start-of-program values (tests).
void ResetChallengeMemory();

// Minutes, seconds and hundredths of a frame count (60 per second); 99:59.99 from 360000 on.
void FramesToClock(u32 frames, u32* minutes, u32* seconds, u32* hundredths);

// The letter's one-character string; letters outside the alphabet read as "-".
const char* ChallengeLetter(u8 letter);

// The list of a kind, group and setting index in an additional save block, or null when any of
// them is out of range (or the block is null).
u8* ChallengeList(u8* additionalBlock, i32 kind, int group, int index);
const u8* ChallengeList(const u8* additionalBlock, i32 kind, int group, int index);

// Reads and writes entry n (0-300) of a list; n out of range reads an empty record and writes
// nothing.
ChallengeRecord ReadChallengeRecord(const u8* list, int n);
void WriteChallengeRecord(u8* list, int n, const ChallengeRecord& r);

// Occupied entries from entry 0 up to the first empty one, at most 300.
u32 CountChallengeRecords(const u8* list);

// Files a result: finds its position (0-299, or 300 when it reaches no rank), shifts the entries
// behind it down by one (old entry 299 becomes entry 300) and writes value, character, best chain
// and the occupied and "qd" flags at the position; the name letters stay as they were there.
int InsertChallengeRecord(u8* list, i32 kind, u32 value, std::int8_t character, u8 bestChain, bool quickDrop);
// Writes the three letters of entry `position` (0-300); letters are taken modulo the alphabet.
void WriteChallengeRecordName(u8* list, int position, const std::array<u8, 3>& letters);
// Zeroes the whole list.
void ClearChallengeList(u8* list);

// Text forms: a score "%08d"; a time "%02d:%02d.%02d" (empty: "--:--.--"); a rank "%d".
std::string FormatChallengeScore(u32 score);
std::string FormatChallengeTime(u32 frames, bool occupied);
// The value of a record as its kind shows it (kind 2 a time, else a score).
std::string FormatChallengeValue(i32 kind, const ChallengeRecord& r);
// The three letters of a record ("---" for an empty one).
std::string FormatChallengeName(const ChallengeRecord& r);

// Bonus formulas shared by the displays, the result window and the ranking result.
// difficulty = (player flags >> 1) & 3: handicap 0-4 gives 0, 0, 1, 1, 2.
u32 AllClearBonus(u32 difficulty, u32 allClears);
u32 ChainBonus(u32 bestChain);
u32 ChallengeScore(u32 score, u32 bestChain, u32 allClears, u32 difficulty);

// Ranking pages: ten ranks a page; the last page of a list of `count` records (0 when empty).
inline u32 LastRankingPage(u32 count) { return count == 0 ? 0 : (count - 1) / 10; }
// A page step with wrap-around over 0..last.
inline u32 StepRankingPage(u32 page, int delta, u32 last) {
  const long p = static_cast<long>(page) + delta;
  if (p < 0) return last;
  if (p > static_cast<long>(last)) return 0;
  return static_cast<u32>(p);
}

}  // namespace Gumo::Toko
