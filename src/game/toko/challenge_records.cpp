/*
 * Files challenge results in ranking lists that lie inside a caller's save block, and turns
 * records into display text. ChallengeList checks kind, group and index and yields a pointer that
 * the read, insert, name and count functions take; they accept null and then do nothing or report
 * empty. InsertChallengeRecord returns the position that WriteChallengeRecordName needs, so the
 * insertion comes first. The lists change in place; only the official time index and the
 * remembered name are kept here between calls.
 */
#include "src/game/toko/challenge_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Gumo::Toko {
namespace {

constexpr u16 kTimeTable[kTimeLimits] = {60, 90, 120, 180, 240};
constexpr u32 kScoreTable[kScoreTargets] = {5000, 9000, 20000, 40000, 100000, 300000, 10000000};
constexpr u16 kDefaultOfficialIndex = 2;

// Family offsets in the additional block, by kind 0, 1, 2.
constexpr std::size_t kFamilyOffset[3] = {130040, 8, 54188};
constexpr std::size_t kAdditionalBlockSize = 409600;

u16 g_officialIndex = kDefaultOfficialIndex;
std::array<u8, 3> g_name = {0, 0, 0};

// The 69 letters: A-Z, 0-9, space, then the printable ASCII punctuation in ASCII order.
struct Alphabet {
  // Two bytes per letter: the second stays zero and ends the string, so ChallengeLetter can hand
  // out a pointer into this table.
  char text[kAlphabetSize][2];
  constexpr Alphabet() : text() {
    int n = 0;
    for (char c = 'A'; c <= 'Z'; ++c) text[n++][0] = c;
    for (char c = '0'; c <= '9'; ++c) text[n++][0] = c;
    text[n++][0] = ' ';
    for (int c = 0x21; c <= 0x7E; ++c) {
      const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!alnum) text[n++][0] = static_cast<char>(c);
    }
  }
};
constexpr Alphabet kAlphabet;
static_assert(kAlphabet.text[37][0] == '!' && kAlphabet.text[49][0] == '-' && kAlphabet.text[68][0] == '~');

// Assembled byte by byte, so the stored order stays little-endian on any host and the pointer
// needs no alignment.
u32 Get32(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24); }
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Whether the result goes before the entry (the walk of an insertion).
bool GoesBefore(i32 kind, const ChallengeRecord& entry, u32 value) {
  // A shorter time ranks higher, so an empty entry, whose value is 0, would look unbeatable;
  // Occupied is therefore tested first.
  if (kind == kChallengeTime) return !entry.Occupied() || entry.value > value || (entry.value == 0 && value == 0);
  // The strict comparison keeps a tied score behind the earlier one. A score of 0 is not above an
  // empty entry's 0, so the second clause lets it take that slot.
  return entry.value < value || (entry.value == 0 && value == 0 && !entry.Occupied());
}

}  // namespace

i32 GetChallengeTimeLimit(u16 index) { return index < kTimeLimits ? kTimeTable[index] : 60; }

u16 FindChallengeTimeIndex(u16 seconds) {
  for (u16 i = 0; i < kTimeLimits; ++i)
    if (kTimeTable[i] == seconds) return i;
  return 0;
}

u32 GetChallengeScoreTarget(u16 index) { return index < kScoreTargets ? kScoreTable[index] : 5000; }

u16 FindChallengeScoreIndex(u32 target) {
  for (u16 i = 0; i < kScoreTargets; ++i)
    if (kScoreTable[i] == target) return i;
  return 0;
}

int ListsPerGroup(i32 kind) {
  if (kind == kChallengeOfficial || kind == kChallengeScore) return kTimeLimits;
  if (kind == kChallengeTime) return kScoreTargets;
  return 0;
}

u8 GetChallengeRecordGroup(u16 handicapLevel) {
  switch (handicapLevel) {
    case 2: return 1;
    case 4: return 2;
    default: return 0;
  }
}

u16 GetOfficialChallengeTimeIndex() { return g_officialIndex; }
void SetOfficialChallengeTimeIndex(u16 index) { g_officialIndex = index < kTimeLimits ? index : kDefaultOfficialIndex; }
std::array<u8, 3> GetRememberedName() { return g_name; }
void SetRememberedName(const std::array<u8, 3>& letters) {
  // Wraps instead of rejecting: 70 is stored as 1, the letter B.
  for (int i = 0; i < 3; ++i) g_name[i] = static_cast<u8>(letters[i] % kAlphabetSize);
}
void ResetChallengeMemory() {
  g_officialIndex = kDefaultOfficialIndex;
  g_name = {0, 0, 0};
}

// Integer division truncates: 7385 frames give 2 minutes, 3 seconds and 5 * 100 / 60 = 8
// hundredths. The largest remainder, 59 frames, gives 98, so 99 appears only at the cap.
void FramesToClock(u32 frames, u32* minutes, u32* seconds, u32* hundredths) {
  if (frames >= kClockCapFrames) {
    *minutes = 99;
    *seconds = 59;
    *hundredths = 99;
    return;
  }
  *minutes = frames / 3600;
  *seconds = frames / 60 % 60;
  *hundredths = frames % 60 * 100 / 60;
}

const char* ChallengeLetter(u8 letter) { return kAlphabet.text[letter < kAlphabetSize ? letter : kEmptyLetter]; }

const u8* ChallengeList(const u8* block, i32 kind, int group, int index) {
  const int per = ListsPerGroup(kind);
  // A kind with no lists has per == 0 and leaves here, before it could index kFamilyOffset out of
  // range.
  if (block == nullptr || per == 0 || group < 0 || group >= kGroups || index < 0 || index >= per) return nullptr;
  // Kind 2, group 1, index 3 is list 1 * 7 + 3 = 10 of its family: 54188 + 10 * 3612 = 90308.
  const std::size_t at = kFamilyOffset[kind] + static_cast<std::size_t>(group * per + index) * kListSize;
  if (at + kListSize > kAdditionalBlockSize) return nullptr;
  return block + at;
}

u8* ChallengeList(u8* block, i32 kind, int group, int index) {
  return const_cast<u8*>(ChallengeList(static_cast<const u8*>(block), kind, group, index));
}

ChallengeRecord ReadChallengeRecord(const u8* list, int n) {
  ChallengeRecord r;
  if (list == nullptr || n < 0 || n >= kListEntries) return r;
  const u8* p = list + n * kRecordSize;
  r.value = Get32(p);
  std::memcpy(r.name, p + 4, 3);
  r.bestChain = p[7];
  r.character = static_cast<std::int8_t>(p[8]);
  r.flags = p[9];
  return r;
}

// Bytes 10 and 11 of the entry are left as they were.
void WriteChallengeRecord(u8* list, int n, const ChallengeRecord& r) {
  if (list == nullptr || n < 0 || n >= kListEntries) return;
  u8* p = list + n * kRecordSize;
  Put32(p, r.value);
  std::memcpy(p + 4, r.name, 3);
  p[7] = r.bestChain;
  p[8] = static_cast<u8>(r.character);
  p[9] = r.flags;
}

u32 CountChallengeRecords(const u8* list) {
  u32 n = 0;
  while (n < kRankedEntries && ReadChallengeRecord(list, static_cast<int>(n)).Occupied()) ++n;
  return n;
}

int InsertChallengeRecord(u8* list, i32 kind, u32 value, std::int8_t character, u8 bestChain, bool quickDrop) {
  if (list == nullptr) return kRankedEntries;
  // The shift below reads from this copy, because the new record overwrites its slot in the list
  // first.
  u8 scratch[kListSize];
  std::memcpy(scratch, list, kListSize);
  int position = kRankedEntries;
  // With scores 900, 500, 500 and then an empty entry, a new 500 passes both ties and stops at
  // position 3.
  for (int i = 0; i <= kRankedEntries; ++i) {
    if (GoesBefore(kind, ReadChallengeRecord(scratch, i), value)) {
      position = i;
      break;
    }
  }
  // Starts from the old entry so that its name letters survive until WriteChallengeRecordName
  // replaces them.
  ChallengeRecord r = ReadChallengeRecord(scratch, position);
  r.value = value;
  r.character = character;
  r.bestChain = bestChain;
  r.flags = static_cast<u8>(1 | (quickDrop ? 2 : 0));
  WriteChallengeRecord(list, position, r);
  // Moves whole 12-byte entries, with entry 299 landing in 300 and the old entry 300 lost. At
  // position 300 the loop does not run.
  for (int i = position; i < kRankedEntries; ++i) {
    std::memcpy(list + (i + 1) * kRecordSize, scratch + i * kRecordSize, kRecordSize);
  }
  return position;
}

void WriteChallengeRecordName(u8* list, int position, const std::array<u8, 3>& letters) {
  if (list == nullptr || position < 0 || position >= kListEntries) return;
  for (int i = 0; i < 3; ++i) list[position * kRecordSize + 4 + i] = static_cast<u8>(letters[i] % kAlphabetSize);
}

void ClearChallengeList(u8* list) {
  if (list != nullptr) std::memset(list, 0, kListSize);
}

std::string FormatChallengeScore(u32 score) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08u", std::min(score, kMaxScore));
  return buf;
}

std::string FormatChallengeTime(u32 frames, bool occupied) {
  // An occupied record of 0 frames still prints as 00:00.00; only the flag decides on the dashes.
  if (!occupied) return "--:--.--";
  u32 m, s, h;
  FramesToClock(frames, &m, &s, &h);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02u:%02u.%02u", m, s, h);
  return buf;
}

std::string FormatChallengeValue(i32 kind, const ChallengeRecord& r) {
  if (kind == kChallengeTime) return FormatChallengeTime(r.value, r.Occupied());
  return FormatChallengeScore(r.value);
}

std::string FormatChallengeName(const ChallengeRecord& r) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += ChallengeLetter(r.Occupied() ? r.name[i] : kEmptyLetter);
  return s;
}

// One all clear is worth 1000 at difficulties 0 to 2; two give 2500, 3000 and 4000. The 64-bit
// product lets 3000 all clears at difficulty 2 reach 9000000000 and be clamped rather than wrap at
// 32 bits.
u32 AllClearBonus(u32 difficulty, u32 n) {
  unsigned long long v = 0;
  switch (difficulty) {
    case 0: v = (n + 3ull) * n * 250; break;
    case 1: v = (n + 1ull) * n * 500; break;
    case 2: v = static_cast<unsigned long long>(n) * n * 1000; break;
    default: v = 0; break;
  }
  return static_cast<u32>(std::min<unsigned long long>(v, kMaxScore));
}

// A chain of 5 gives 50000; from 224 on the cap applies.
u32 ChainBonus(u32 c) {
  return static_cast<u32>(std::min<unsigned long long>(static_cast<unsigned long long>(c) * c * 2000, kMaxScore));
}

// The bonuses arrive already capped, and the sum is capped again: 50000 points, chain 5 and 2 all
// clears at difficulty 0 give 50000 + 50000 + 2500 = 102500.
u32 ChallengeScore(u32 score, u32 bestChain, u32 allClears, u32 difficulty) {
  const unsigned long long total =
      static_cast<unsigned long long>(score) + ChainBonus(bestChain) + AllClearBonus(difficulty, allClears);
  return static_cast<u32>(std::min<unsigned long long>(total, kMaxScore));
}

}  // namespace Gumo::Toko
