/*
 * Works out the texts and figures of the records and achievements pages from raw save bytes,
 * holding no state of its own. One table, indexed by achievement id, gives the place, goal,
 * counter type and offset; the progress lookup and the choice of the detail line both start from
 * it. A page goes from collection and row to an id, from the id to a counter value, and then fills
 * a message template with it. The templates are only searched for markers, while the printf
 * formats are built in code.
 */
#include "menus/mydata/records_data.h"

#include <algorithm>
#include <cstdio>

#include "src/system/user/trophy.h"

namespace gumo::menu::mydata {
namespace records_data {

using C = Counter;
namespace L = gumo::stats_layout;

// By id: collection, row, goal, counter, offset.
constexpr AchievementInfo kTable[kShownAchievements] = {
    {0, 0, 0, C::kNone, 0},
    {2, 0, 2, C::kNibbles, L::kRulesPlayed},
    {2, 1, 10, C::kU8, L::kMatches},
    {1, 0, 30, C::kU8, L::kMatches},
    {0, 1, 50, C::kU8, L::kMatches},
    {0, 2, 100, C::kU8, L::kMatches},
    {1, 9, 300, C::kU16, L::kChains + 0},
    {1, 10, 250, C::kU16, L::kChains + 2},
    {1, 11, 200, C::kU16, L::kChains + 4},
    {1, 12, 150, C::kU16, L::kChains + 6},
    {1, 13, 100, C::kU16, L::kChains + 8},
    {2, 10, 10, C::kU8, L::kColourErases + 0},
    {2, 11, 5, C::kU8, L::kColourErases + 1},
    {2, 12, 3, C::kU8, L::kColourErases + 2},
    {2, 2, 10, C::kU8, L::kLeagueMatches},
    {1, 1, 50, C::kU8, L::kLeagueMatches},
    {0, 3, 100, C::kU8, L::kLeagueMatches},
    {2, 4, 50, C::kU8, L::kQuickDrops},
    {1, 3, 100, C::kU8, L::kQuickDrops},
    {0, 5, 150, C::kU8, L::kQuickDrops},
    {2, 3, 10, C::kU8, L::kClubMatches},
    {1, 2, 50, C::kU8, L::kClubMatches},
    {0, 4, 100, C::kU8, L::kClubMatches},
    {2, 5, 10, C::kU8, L::kAllClears},
    {1, 4, 50, C::kU8, L::kAllClears},
    {0, 6, 100, C::kU8, L::kAllClears},
    {2, 6, 1, C::kU8, L::kOneChainFinishes},
    {1, 5, 5, C::kU8, L::kOneChainFinishes},
    {0, 7, 10, C::kU8, L::kOneChainFinishes},
    {2, 7, 5, C::kU16, L::kChainFinishes},
    {1, 6, 20, C::kU16, L::kChainFinishes},
    {0, 8, 50, C::kU16, L::kChainFinishes},
    {2, 8, 5, C::kU8, L::kOffsetFinishes},
    {1, 7, 20, C::kU8, L::kOffsetFinishes},
    {0, 9, 50, C::kU8, L::kOffsetFinishes},
    {2, 9, 10, C::kU8, L::kFeverFinishes},
    {1, 8, 20, C::kU8, L::kFeverFinishes},
    {0, 10, 30, C::kU8, L::kFeverFinishes},
    {2, 13, 500, C::kU32, L::kPiecesErased},
    {0, 11, 1000, C::kU32, L::kPiecesErased},
    {0, 12, 50000, C::kU32, L::kPiecesErased},
    {0, 13, 100000, C::kU32, L::kPiecesErased},
    {3, 0, 0, C::kExtBit, 0},
    {3, 1, 0, C::kExtBit, 1},
    {3, 2, 0, C::kExtBit, 2},
};

// The inverse of the collection and row columns in kTable: id 16 has {0, 3} there and stands at
// [0][3] here. A change to one must be made in the other. The -1 entries pad the short collection
// to the common row count.
constexpr int kOrder[kCollections][kCollectionRows] = {
    {0, 4, 5, 16, 22, 19, 25, 28, 31, 34, 37, 39, 40, 41},
    {3, 15, 21, 18, 24, 27, 30, 33, 36, 6, 7, 8, 9, 10},
    {1, 2, 14, 20, 17, 23, 26, 29, 32, 35, 11, 12, 13, 38},
    {42, 43, 44, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

// Each row takes three messages, so 14 rows put the bases 42 apart. Row 2 of collection 1 has its
// name at 44 + 6 = 50, its condition at 51 and its progress at 52.
constexpr int32_t kMessageBase[kCollections] = {2, 44, 86, 128};

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    // Starts at the highest byte, so the bytes 34 12 (hex) give 0x1234 whatever the host's byte
    // order or the alignment of p. At most 4 bytes fit the result.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Counts decimal digits: 300 gives 3, and 0 still gives 1, so a format width is never zero.
int Digits(int32_t goal) {
    int n = 1;
    for (int32_t g = goal; g >= 10; g /= 10) ++n;
    return n;
}

// Copies char by char without decoding, which is correct for ASCII only; here it gets formatted
// numbers.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The format must take exactly one int. It comes from code, not from a message text, since a stray
// '%' there would make snprintf read arguments that were not passed.
std::u16string FormatInt(const char* format, int32_t v) {
    char b[32];
    std::snprintf(b, sizeof b, format, v);
    return Widen(b);
}

// Replaces one occurrence per call. Callers with several markers rely on inserted text not
// containing a later marker, which holds for digits and padding spaces.
void ReplaceFirst(std::u16string* text, const std::u16string& marker, const std::u16string& with) {
    const size_t at = text->find(marker);
    if (at != std::u16string::npos) text->replace(at, marker.size(), with);
}

uint32_t Cap(uint32_t v) { return std::min<uint32_t>(v, 9999); }

}  // namespace records_data

const AchievementInfo* GetAchievementInfo(int id) {
    return id >= 0 && id < kShownAchievements ? &records_data::kTable[id] : nullptr;
}

int CollectionSize(int collection) {
    // Has to come before any use of kOrder or kMessageBase, which have just four collections.
    if (collection < 0 || collection >= kCollections) return 0;
    return collection == 3 ? 3 : kCollectionRows;
}

int CollectionAchievement(int collection, int row) {
    // An unknown collection has size 0, so this check rejects its rows too. For collection 3 it
    // stops at row 3, before the padding.
    if (row < 0 || row >= CollectionSize(collection)) return -1;
    return records_data::kOrder[collection][row];
}

int32_t CollectionMessageBase(int collection) {
    return collection >= 0 && collection < kCollections ? records_data::kMessageBase[collection] : 0;
}

int32_t GetProgressValue(const uint8_t* stats, const uint8_t* ext, int id) {
    const AchievementInfo* info = GetAchievementInfo(id);
    // Id 0 is in the table but has no counter, so it gets the same -1 as an unknown id. An absent
    // record gives 0 instead, which shows as no progress.
    if (info == nullptr || id == 0) return -1;
    const uint8_t* s = stats;
    switch (info->counter) {
        case Counter::kNibbles:
            // One for each rule played: the achievement system marks a rule by filling its nibble.
            return s == nullptr ? 0 : ((s[info->offset] >> 4) != 0) + ((s[info->offset] & 0x0F) != 0);
        // For the three integer counters, offset is a byte position in the statistics record and
        // the counter type sets how many bytes are read.
        case Counter::kU8:
            return s == nullptr ? 0 : static_cast<int32_t>(records_data::ReadLe(s + info->offset, 1));
        case Counter::kU16:
            return s == nullptr ? 0 : static_cast<int32_t>(records_data::ReadLe(s + info->offset, 2));
        case Counter::kU32: {
            if (s == nullptr) return 0;
            const uint32_t v = records_data::ReadLe(s + info->offset, 4);
            // Capped so that a counter above the int32_t range does not turn negative and then
            // show as 0.
            return static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF));
        }
        case Counter::kExtBit:
            // Here offset is a bit number, not a byte position: ids 42, 43 and 44 test bits 0, 1
            // and 2 of a single byte.
            return ext == nullptr ? 0 : (ext[stats_layout::kExtChallengeFlags] >> info->offset) & 1;
        case Counter::kNone:
            break;
    }
    return -1;
}

std::string BuildProgressFormat(int32_t goal, bool decimal) {
    const int digits = records_data::Digits(goal);
    // The decimal form is two wider, for the point and one decimal, so the whole digits still line
    // up: a goal of 10 gives "%4.1f" or "%2d".
    return decimal ? "%" + std::to_string(digits + 2) + ".1f" : "%" + std::to_string(digits) + "d";
}

std::u16string FillProgressText(const std::u16string& templ, int32_t value, int32_t goal) {
    const std::string format = BuildProgressFormat(goal, false);
    std::u16string text = templ;
    // Keeps the value from exceeding the goal and turns -1 into 0. With a goal of 100, a value of
    // 7 becomes "  7" and 250 becomes "100". The goal must not be negative, as clamp needs ordered
    // limits.
    const int32_t shown = std::clamp<int32_t>(value, 0, goal);
    records_data::ReplaceFirst(&text, u"-", records_data::FormatInt(format.c_str(), shown));
    records_data::ReplaceFirst(&text, u"+", records_data::FormatInt(format.c_str(), goal));
    return text;
}

std::u16string FillUnlockDate(const std::u16string& templ, int year, int month, int day, int hour, int minute) {
    std::u16string text = templ;
    // Only the first match of each marker is filled, so hours use "jj" and minutes "hh"; swapping
    // the two values would still give a plausible but wrong time.
    records_data::ReplaceFirst(&text, u"yyyy", records_data::FormatInt("%04d", year));
    records_data::ReplaceFirst(&text, u"mm", records_data::FormatInt("%02d", month));
    records_data::ReplaceFirst(&text, u"dd", records_data::FormatInt("%02d", day));
    records_data::ReplaceFirst(&text, u"jj", records_data::FormatInt("%02d", hour));
    records_data::ReplaceFirst(&text, u"hh", records_data::FormatInt("%02d", minute));
    return text;
}

TrophyDetail ChooseTrophyDetail(int id, bool unlocked, int unlockYear) {
    TrophyDetail d;
    const AchievementInfo* info = GetAchievementInfo(id);
    if (info == nullptr) return d;
    if (unlocked) {
        // Year 0 counts as no known unlock date, so the line is hidden rather than filled with
        // zeros.
        d.visible = unlockYear != 0;
        d.useDate = d.visible;
        return d;
    }
    d.visible = true;
    // With a goal of 0 or 1 there is nothing to count towards, so the line falls back to the
    // default message.
    d.useProgress = info->goal >= 2;
    return d;
}

// Copies the counters uncapped; the limit of 9999 is applied only when the text is filled. A null
// record gives zeros throughout.
RecordsView ReadRecordsView(const uint8_t* n) {
    RecordsView v{};
    if (n == nullptr) return v;
    v.rating = records_data::ReadLe(n + 1512, 2);
    v.leagueClass = n[1518];
    v.leagueWins = records_data::ReadLe(n + 1532, 2);
    v.leagueLosses = records_data::ReadLe(n + 1534, 2);
    v.roomWins = records_data::ReadLe(n + 1536, 2);
    v.roomLosses = records_data::ReadLe(n + 1538, 2);
    return v;
}

std::u16string FillBattleRecord(const std::u16string& templ, uint32_t wins, uint32_t losses) {
    std::u16string text = templ;
    records_data::ReplaceFirst(&text, u"%d", records_data::FormatInt("%d", static_cast<int32_t>(records_data::Cap(wins))));
    // The same marker again: the first "%d" is gone by now, so this search finds the one for the
    // losses. With 12000 wins and 35 losses the text gets 9999 and 35.
    records_data::ReplaceFirst(&text, u"%d", records_data::FormatInt("%d", static_cast<int32_t>(records_data::Cap(losses))));
    return text;
}

}  // namespace gumo::menu::mydata
