// The rule options of the pre-game settings: ten small values per screen, their table of items,
// and how they move between the values and the rule records of the game-setting store.
//
// Rules:
// - The screen's mode picks one row of the item table: 0 classic, 1 fever, 2 classic endless,
//   3 fever endless, 4 time challenge, 5 score challenge, 6 official challenge; -1 none (every
//   item absent). Items 0-4 are the main items, 5-9 the game-setting items.
// - Value -1 means "not set" (a byte field stores 1, a 16-bit field 65535); -2 is a second special
//   value that the stepping rule knows and no item enables.
// - Stepping up from max (down from min) gives -1 for items with kFlagNotSet, else wraps.
// - Values that come from another machine pass ClampRuleValue before they reach a record: a value
//   outside the item's range takes the nearest bound, a special value only stays where the item
//   allows it, and an absent item reads 0. So no division by zero targets reach the rules engine.
// - Main thread only (the records are the game's process-wide rule records).
#pragma once
#include <cstdint>

#include "src/game/match/game_setting.h"

namespace gumo::menu::pregame {

enum RuleValueMode : int8_t {
    kModeNone = -1,
    kModeClassic = 0,
    kModeFever = 1,
    kModeClassicEndless = 2,
    kModeFeverEndless = 3,
    kModeTimeChallenge = 4,
    kModeScoreChallenge = 5,
    kModeOfficialChallenge = 6,
};

inline constexpr int kRuleValueCount = 10;
inline constexpr int kMainItemCount = 5;
inline constexpr int kModeCount = 7;
inline constexpr int16_t kValueNotSet = -1;
inline constexpr int16_t kValueSecond = -2;

// Item kinds: the name and the look of an item's value (main and game-setting items).
enum ItemKind : int32_t {
    kKindNone = -1,
    kKindWinsPerSet = 0,
    kKindMarginTime = 1,
    kKindSetsToWin = 2,
    kKindBoost = 3,
    kKindFeverBonus = 4,
    kKindFeverPower = 5,
    kKindQuickDrop = 6,
    kKindMinimumChain = 7,
    kKindTargetPoints = 8,
    kKindEraseCount = 9,
    kKindTournamentFlag = 11,
};
// Kinds of the challenge items (modes 4-6).
enum ChallengeKind : int32_t { kChallengeFlag = 0, kChallengeTime = 1, kChallengeScore = 2 };

struct RuleItemEntry {
    int32_t kind;
    int16_t min, max, step;
    uint16_t flags;
};
enum RuleItemFlag : uint16_t { kFlagNotSet = 2, kFlagSecond = 4 };

// The entry of a mode's item; an absent entry (kind -1) for any mode or item out of range.
const RuleItemEntry& GetRuleItem(int mode, int item);
// The next value of a step up (right) or down (left).
int16_t StepRuleValue(const RuleItemEntry& entry, int16_t value, bool up);
// A received value made safe for the item (see the rules above).
int16_t ClampRuleValue(int mode, int item, int16_t value);

// What the rule functions need to know of the screen.
struct RuleContext {
    int8_t mode = kModeNone;
    bool tournament = false;
    uint8_t entrants = 0;  // tournament entrants (GameSetting8PRecord player count)
};

// The mode of the coming match in the store: by challenge kind, else by rule and endless.
int8_t ModeFromSetting(const Gumo::GameSettingRecord& setting);
// The item's kind, or -1 when absent; the tournament flag counts only in a tournament of 4, 7 or 8.
int32_t GetItemKind(const RuleContext& context, int item);
bool IsItemPresent(const RuleContext& context, int item);

void LoadRuleValues(const RuleContext& context, int16_t values[kRuleValueCount]);
void StoreRuleValues(const RuleContext& context, const int16_t values[kRuleValueCount]);
// The mode's rule back to its defaults for the main items, the game items or both, then loaded.
void ResetRuleValues(const RuleContext& context, bool resetMain, bool resetGame, int16_t values[kRuleValueCount]);
// rule: 0 fever, 1 classic.
void ResetRuleRecords(uint32_t rule, bool tournament, bool resetMain, bool resetGame);

// The challenge tables (those of the challenge records): the time limits 60-240 s, the score
// targets 5000-10000000; an index out of range gives the first entry, a value not in the list
// index 0. The official challenge's item is the records' official time index.
int32_t GetChallengeTimeLimit(int index);
int32_t GetChallengeScoreTarget(int index);
int FindChallengeTimeIndex(int32_t seconds);
int FindChallengeScoreIndex(int32_t score);

}  // namespace gumo::menu::pregame
