// What the records and achievements pages show, worked out from the save records alone (no
// screen, no task): the achievement table with each achievement's place, goal and counter, the
// progress and unlock-date texts, and the battle records of the league and of free rooms.
//
// Rules:
// - Achievements 0-44 are shown, in four collections: 14, 14, 14 and 3 achievements. The order
//   inside a collection is fixed (CollectionAchievement); collection 3 holds 42, 43, 44.
// - Progress is the achievement's counter in the statistics record (or a bit of the extension
//   record for 42-44), shown at most as the goal; numbers are right-aligned to the goal's width.
//   Achievements with a goal below 2 (0, 26, 42-44) show no progress while locked.
// - The battle records are u16 counters of the network save record, shown at most as 9999.
// - Texts come from message tables (outside data): markers are replaced in code, never used as
//   printf formats; a missing marker leaves the text as it is.
#pragma once
#include <cstdint>
#include <string>

namespace gumo::menu::mydata {

inline constexpr int kShownAchievements = 45;  // ids 0..44
inline constexpr int kCollections = 4;
inline constexpr int kCollectionRows = 14;      // icons of collections 0..2
inline constexpr uint32_t kTrophyTextGroup = 1;
inline constexpr uint32_t kRankTextGroup = 2;
inline constexpr uint32_t kLeagueClassTextGroup = 3;
inline constexpr uint32_t kUnlockDateMessage = 1;  // group 1: the unlock-date template
inline constexpr uint32_t kLockedMessage = 0;      // group 1: empty

enum class Counter : uint8_t { kNone, kNibbles, kU8, kU16, kU32, kExtBit };

struct AchievementInfo {
    uint8_t collection;
    uint8_t row;
    int32_t goal;
    Counter counter;
    uint8_t offset;  // byte offset in the statistics record, or the bit of the extension byte
};

// Info of achievement 0..44; null for any other id.
const AchievementInfo* GetAchievementInfo(int id);
// Achievements in a collection (0..3): 14, 14, 14, 3; 0 for another collection.
int CollectionSize(int collection);
// The achievement id at a row of a collection, or -1.
int CollectionAchievement(int collection, int row);
// Message base of a collection in group 1 (name = base + 3 row, condition + 1, progress + 2).
int32_t CollectionMessageBase(int collection);

// The counter of an achievement (1..44) in the records (stats: the statistics record, ext: the
// extension record; either may be null, which reads as 0); -1 for any other id.
int32_t GetProgressValue(const uint8_t* stats, const uint8_t* ext, int id);
// A printf format of the goal's width ("%3d" for 300, "%5.1f" with decimal set).
std::string BuildProgressFormat(int32_t goal, bool decimal);
// The progress template with its first '-' replaced by the value (capped at the goal) and its
// first '+' by the goal, both in the goal's width.
std::u16string FillProgressText(const std::u16string& templ, int32_t value, int32_t goal);
// The unlock-date template with "yyyy" replaced by the year (4 digits) and "mm", "dd", "jj", "hh"
// by month, day, hour and minute (2 digits each).
std::u16string FillUnlockDate(const std::u16string& templ, int year, int month, int day, int hour, int minute);

// What the detail line of an achievement shows.
struct TrophyDetail {
    bool visible = false;
    bool useDate = false;     // the unlock-date template, filled
    bool useProgress = false; // the progress template (message base + 2 + 3 row), filled
    uint32_t message = kLockedMessage;  // group 1 message when neither is used
};
TrophyDetail ChooseTrophyDetail(int id, bool unlocked, int unlockYear);

// The league and free-room figures of the network save record.
struct RecordsView {
    uint32_t leagueWins, leagueLosses;
    uint32_t roomWins, roomLosses;
    uint32_t rating;
    uint32_t leagueClass;  // 1-based as stored
};
RecordsView ReadRecordsView(const uint8_t* network);
// "W - L" style battle record: the first two "%d" of the text replaced by the two numbers (each
// capped at 9999); other '%' stay as they are.
std::u16string FillBattleRecord(const std::u16string& templ, uint32_t wins, uint32_t losses);

}  // namespace gumo::menu::mydata
