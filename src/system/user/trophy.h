// Achievements and play statistics.
//
// Rules:
// - 58 achievements, ids 0-57. Progress counters and unlock dates live in two save records
//   (StatisticsRecord in the game save record, StatisticsExtRecord in the additional one); the
//   holder reads and writes them through the record source.
// - Progress events 1-44 advance capped counters; every threshold reached unlocks its
//   achievement, stamping the local date. Achievement 0 unlocks itself once 1-41 are unlocked.
// - Unlocks with a store name and the counters' statistics go to the store sink.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace gumo {

inline constexpr int kAchievementCount = 58;

// Byte layout of the statistics record (little-endian fields).
namespace stats_layout {
inline constexpr size_t kRulesPlayed = 0;     // u8: low nibble rule 0, high nibble rule 1
inline constexpr size_t kMatches = 1;         // u8
inline constexpr size_t kChains = 2;          // 5 x u16: 3- to 7-chains
inline constexpr size_t kColourErases = 12;   // 3 x u8: 2, 3, 4 colours at once
inline constexpr size_t kLeagueMatches = 15;  // u8
inline constexpr size_t kQuickDrops = 16;     // u8
inline constexpr size_t kClubMatches = 17;    // u8
inline constexpr size_t kAllClears = 18;      // u8
inline constexpr size_t kOneChainFinishes = 19;  // u8
inline constexpr size_t kChainFinishes = 20;  // u16
inline constexpr size_t kOffsetFinishes = 22; // u8
inline constexpr size_t kFeverFinishes = 23;  // u8
inline constexpr size_t kPiecesErased = 24;   // u32
inline constexpr size_t kUnlockDates = 28;    // 42 x u32: achievements 0-41
inline constexpr size_t kSize = 28 + 42 * 4;
// Extension record.
inline constexpr size_t kExtChallengeFlags = 0;  // u8: bit 0 official, 1 score, 2 time
inline constexpr size_t kExtUnlockDates = 4;     // 16 x u32: achievements 42-57
inline constexpr size_t kExtSize = 4 + 16 * 4;
}  // namespace stats_layout

// Where the holder finds its records (null: nothing is counted) and where it reports.
struct TrophyServices {
  std::function<uint8_t*()> statisticsRecord;     // stats_layout::kSize bytes
  std::function<uint8_t*()> statisticsExtRecord;  // stats_layout::kExtSize bytes
  std::function<void(const char* name)> setAchievement;
  std::function<void(const char* name, int32_t value)> setStat;
  std::function<uint32_t()> packedNow;  // packed local date-time (default: the clock)
};

class TrophySystem {
 public:
  explicit TrophySystem(TrophyServices services);
  void Enable() { disabled_ = false; }
  bool IsEnabled() const { return !disabled_; }
  bool NeedsRefresh() const { return refresh_; }
  void RefreshUnlockFlags();
  // 58 flag bytes (ids 0-57), or null while disabled.
  const uint8_t* GetUnlockFlags() const { return disabled_ ? nullptr : flags_; }
  uint32_t UnlockedCount() const { return count_; }
  // False when already unlocked (the first date stays) or for an id outside 0-57.
  bool Unlock(int id);
  bool UnlockId(int id) { return Unlock(id); }
  bool IsUnlocked(int id) const;
  // The unlock date (year as 2000 + field); all zero while locked.
  void GetUnlockDate(int id, int* year, int* month, int* day, int* hour, int* minute) const;
  // Reports a game event (1-44) with its value.
  void Progress(int user, int event, uint32_t value);

 private:
  uint32_t DateWord(int id) const;
  void SetDateWord(int id, uint32_t word);
  bool AllBaseUnlocked() const;
  uint32_t Read(size_t at, int bytes) const;
  void Write(size_t at, int bytes, uint32_t v);

  TrophyServices services_;
  uint8_t flags_[kAchievementCount] = {};
  uint32_t count_ = 0;
  bool refresh_ = true;
  bool disabled_ = true;
};

bool IsChallengeAchievement(int id);
// Store name of an achievement unlocked by name, or null.
const char* AchievementStoreName(int id);

void CreateTrophySystem(TrophyServices services);
void DeleteTrophySystem();
TrophySystem* GetTrophySystem();

}  // namespace gumo
