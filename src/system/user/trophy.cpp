/*
 * Counts game events into capped counters in the save records and unlocks achievements when
 * thresholds are reached. Progress picks the counter for an event, writes it back and calls
 * Unlock, which stamps a date word and tells the store. That date word is the only lasting unlock
 * state; the flag array and count are a cache that RefreshUnlockFlags rebuilds. Record pointers
 * are fetched anew from the services on each access, and a null one stops the operation.
 */
#include "src/system/user/trophy.h"

#include "src/system/core/date.h"
#include "src/system/core/log.h"

namespace gumo {
namespace {

using namespace stats_layout;

TrophySystem* g_trophies = nullptr;

// One counter shared by a range of events. Any event in the range advances it, and the thresholds,
// not the event number, decide what unlocks. The cap must fit in the counter's byte size and be no
// lower than the highest threshold.
struct Group {
  int first, last;      // events
  size_t at;            // counter offset
  int bytes;            // counter size
  uint32_t cap;
  bool countsOne;       // +1 per event instead of +value
  uint32_t thresholds[4];
  int achievements[4];
  const char* stat;
};

// Unused fourth slots hold threshold 0, which any count meets, so the -1 achievement id is what
// keeps them from unlocking.
constexpr Group kGroups[] = {
    {2, 5, kMatches, 1, 100, true, {10, 30, 50, 100}, {2, 3, 4, 5}, "NUM_PLAY_MATCH"},
    {14, 16, kLeagueMatches, 1, 100, true, {10, 50, 100, 0}, {14, 15, 16, -1}, "NUM_PLAY_LEAGUE"},
    {17, 19, kQuickDrops, 1, 150, false, {50, 100, 150, 0}, {17, 18, 19, -1}, "NUM_QUICKDROP"},
    {20, 22, kClubMatches, 1, 100, true, {10, 50, 100, 0}, {20, 21, 22, -1}, "NUM_PLAY_CLUB"},
    {23, 25, kAllClears, 1, 100, false, {10, 50, 100, 0}, {23, 24, 25, -1}, "NUM_ALL_ERASE"},
    {26, 28, kOneChainFinishes, 1, 10, false, {1, 5, 10, 0}, {26, 27, 28, -1}, "NUM_1CHAIN_FINISH"},
    {29, 31, kChainFinishes, 2, 50, false, {5, 20, 50, 0}, {29, 30, 31, -1}, "NUM_CHAIN_FINISH"},
    {32, 34, kOffsetFinishes, 1, 50, false, {5, 20, 50, 0}, {32, 33, 34, -1}, "NUM_SOUSAI_FINISH"},
    {35, 37, kFeverFinishes, 1, 30, false, {10, 20, 30, 0}, {35, 36, 37, -1}, "NUM_FEVER_FINISH"},
    {38, 41, kPiecesErased, 4, 100000, false, {500, 1000, 50000, 100000}, {38, 39, 40, 41},
     "NUM_GUMO_ERASE"},
};

// Both the ceiling of the counter and the threshold of its achievement, indexed from events 6 and
// 11.
constexpr uint32_t kChainCaps[5] = {300, 250, 200, 150, 100};
constexpr uint32_t kColourCaps[3] = {10, 5, 3};

}  // namespace

// Ids tied to a counter in kGroups give null: Unlock sends no name for them, and the store gets
// their counter through setStat.
const char* AchievementStoreName(int id) {
  switch (id) {
    case 0: return "ID_00_PLATINUM_ALL_GAT_TROPHY";
    case 1: return "ID_01_ALL_RULE_1PLAY";
    case 6: return "ID_06_GUMO3CHAIN_300";
    case 7: return "ID_07_GUMO4CHAIN_250";
    case 8: return "ID_08_GUMO5CHAIN_200";
    case 9: return "ID_09_GUMO6CHAIN_150";
    case 10: return "ID_10_GUMO7CHAIN_100";
    case 11: return "ID_11_2COLORERASE_10";
    case 12: return "ID_12_3COLORERASE_05";
    case 13: return "ID_13_4COLORERASE_03";
    case 42: return "ID_42_GUMO_OFFICAL_CHALLENGE_PLAY";
    case 43: return "ID_43_GUMO_SCORE_CHALLENGE_PLAY";
    case 44: return "ID_44_GUMO_TIME_CHALLENGE_PLAY";
    default: return nullptr;
  }
}

bool IsChallengeAchievement(int id) { return id >= 42 && id < 58; }

TrophySystem::TrophySystem(TrophyServices services) : services_(std::move(services)) {}

// Assembles the value byte by byte, low byte first, so offsets need no alignment: 0x2C, 0x01 reads
// as 300. A missing record reads as 0.
uint32_t TrophySystem::Read(size_t at, int bytes) const {
  uint8_t* r = services_.statisticsRecord ? services_.statisticsRecord() : nullptr;
  if (r == nullptr) return 0;
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(r[at + size_t(i)]) << (8 * i);
  return v;
}

void TrophySystem::Write(size_t at, int bytes, uint32_t v) {
  uint8_t* r = services_.statisticsRecord ? services_.statisticsRecord() : nullptr;
  if (r == nullptr) return;
  for (int i = 0; i < bytes; ++i) r[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Ids from 42 live in the extension record, so id 45 is at byte 4 + 3 * 4 = 16. An id out of range
// reads as locked.
uint32_t TrophySystem::DateWord(int id) const {
  if (id < 0 || id >= kAchievementCount) return 0;
  if (id < 42) return Read(kUnlockDates + size_t(id) * 4, 4);
  uint8_t* e = services_.statisticsExtRecord ? services_.statisticsExtRecord() : nullptr;
  if (e == nullptr) return 0;
  const uint8_t* p = e + kExtUnlockDates + size_t(id - 42) * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Does not check the id; Unlock does so before calling.
void TrophySystem::SetDateWord(int id, uint32_t w) {
  if (id < 42) {
    Write(kUnlockDates + size_t(id) * 4, 4, w);
    return;
  }
  uint8_t* e = services_.statisticsExtRecord ? services_.statisticsExtRecord() : nullptr;
  if (e == nullptr) return;
  uint8_t* p = e + kExtUnlockDates + size_t(id - 42) * 4;
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(w >> (8 * i));
}

// The low 27 bits hold the date and time; the upper 5 do not count towards the unlocked state.
bool TrophySystem::IsUnlocked(int id) const { return (DateWord(id) & 0x07FFFFFF) != 0; }

bool TrophySystem::AllBaseUnlocked() const {
  for (int i = 1; i <= 41; ++i) {
    if (!IsUnlocked(i)) return false;
  }
  return true;
}

bool TrophySystem::Unlock(int id) {
  if (id < 0 || id >= kAchievementCount) {
    log::Warn("achievements: id %d is out of range", id);
    return false;
  }
  if (!services_.statisticsRecord || services_.statisticsRecord() == nullptr) return false;
  if (id >= 42 && (!services_.statisticsExtRecord || services_.statisticsExtRecord() == nullptr)) {
    return false;
  }
  // Runs before the already-unlocked return, so a record with 1-41 complete but 0 still locked is
  // put right even by a repeated unlock. The id test stops the recursion.
  if (id != 0 && !IsUnlocked(0) && AllBaseUnlocked()) Unlock(0);
  uint32_t w = DateWord(id);
  if ((w & 0x07FFFFFF) != 0) return false;
  uint32_t now = 0;
  if (services_.packedNow) now = services_.packedNow();
  else GetPackedDateTime(&now);
  // Replaces only the stamp and keeps the upper 5 bits as stored.
  w = (w & 0xF8000000u) | (now & 0x07FFFFFFu);
  if ((w & 0x07FFFFFF) == 0) w |= 1;  // a stamp must never read as locked
  SetDateWord(id, w);
  refresh_ = true;
  if (const char* name = AchievementStoreName(id); name && services_.setAchievement) {
    services_.setAchievement(name);
  }
  // Checked again because this unlock may have been the last one of 1-41.
  if (id != 0 && !IsUnlocked(0) && AllBaseUnlocked()) Unlock(0);
  return true;
}

void TrophySystem::GetUnlockDate(int id, int* year, int* month, int* day, int* hour,
                                 int* minute) const {
  uint32_t w = DateWord(id);
  if ((w & 0x07FFFFFF) == 0) {
    *year = *month = *day = *hour = *minute = 0;
    return;
  }
  *year = int(PackedYear(w)) + 2000;
  *month = int(PackedMonth(w));
  *day = int(PackedDay(w));
  *hour = int(PackedHour(w));
  *minute = int(PackedMinute(w));
}

void TrophySystem::RefreshUnlockFlags() {
  // While disabled the request stays pending, so the first call after Enable does the rebuild.
  if (disabled_ || !refresh_) return;
  count_ = 0;
  for (int i = 0; i < kAchievementCount; ++i) {
    flags_[i] = IsUnlocked(i) ? 1 : 0;
    count_ += flags_[i];
  }
  refresh_ = false;
}

void TrophySystem::Progress(int /*user*/, int event, uint32_t value) {
  if (event < 1 || event > 44) return;
  if (!services_.statisticsRecord || services_.statisticsRecord() == nullptr) return;
  if (event == 1) {
    if (value > 1) return;
    // Value 0 fills the low nibble and 1 the high one; achievement 1 needs both, in either order.
    uint32_t rules = Read(kRulesPlayed, 1) | (value == 0 ? 0x0F : 0xF0);
    Write(kRulesPlayed, 1, rules);
    if ((rules & 0x0F) && (rules & 0xF0)) Unlock(1);
    return;
  }
  if (event >= 6 && event <= 10) {
    if (value == 0) return;
    const int k = event - 6;
    const size_t at = kChains + size_t(k) * 2;
    // Summed in 64 bits so a large value cannot wrap before the cap. Event 8 at 195 plus 10 is
    // stored as 200 and unlocks.
    uint64_t c = uint64_t(Read(at, 2)) + value;
    if (c > kChainCaps[k]) c = kChainCaps[k];
    Write(at, 2, uint32_t(c));
    if (c >= kChainCaps[k]) Unlock(event);
    return;
  }
  if (event >= 11 && event <= 13) {
    if (value == 0) return;
    const int k = event - 11;
    uint64_t c = uint64_t(Read(kColourErases + size_t(k), 1)) + value;
    if (c > kColourCaps[k]) c = kColourCaps[k];
    Write(kColourErases + size_t(k), 1, uint32_t(c));
    if (c >= kColourCaps[k]) Unlock(event);
    return;
  }
  if (event >= 42) {
    uint8_t* e = services_.statisticsExtRecord ? services_.statisticsExtRecord() : nullptr;
    if (e == nullptr) return;
    // Events 42-44 set bits 0-2, so 43 sets 0x02. Repeats change nothing, as Unlock keeps the
    // first date.
    e[kExtChallengeFlags] |= uint8_t(1u << (event - 42));
    Unlock(event);
    return;
  }
  for (const Group& g : kGroups) {
    if (event < g.first || event > g.last) continue;
    if (!g.countsOne && value == 0) return;
    uint64_t c = uint64_t(Read(g.at, g.bytes)) + (g.countsOne ? 1 : value);
    if (c > g.cap) c = g.cap;
    Write(g.at, g.bytes, uint32_t(c));
    for (int i = 0; i < 4; ++i) {
      // Every threshold is tested because one value can pass several: 900 erased pieces plus 200
      // makes 1100 and unlocks both 38 and 39. Those already unlocked are refused by Unlock.
      if (g.achievements[i] >= 0 && c >= g.thresholds[i]) Unlock(g.achievements[i]);
    }
    // Sends the capped total, not the increment, even when the counter was already full.
    if (services_.setStat) services_.setStat(g.stat, int32_t(c));
    return;
  }
}

void CreateTrophySystem(TrophyServices services) {
  // A second call keeps the existing system and ignores the new services; delete it first to
  // replace them.
  if (g_trophies == nullptr) g_trophies = new TrophySystem(std::move(services));
}

void DeleteTrophySystem() {
  delete g_trophies;
  g_trophies = nullptr;
}

TrophySystem* GetTrophySystem() { return g_trophies; }

}  // namespace gumo
