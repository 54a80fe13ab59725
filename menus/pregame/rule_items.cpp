/*
 * Turns the rule records of the game-setting store into the ten small values of a settings screen
 * and back again. A constant table gives each mode its row of items with their range, step and
 * special values; stepping and clamping read only that table. Loading copies the current mode's
 * fields into the array, and storing writes them back through a copy of the whole record, so
 * fields the mode does not edit survive. A position in the array means what the same position in
 * the mode's table row means, so table, load and store must change together. Resetting works on
 * the records first and then loads the array again.
 */
#include "menus/pregame/rule_items.h"

#include <algorithm>
#include <cstring>

#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/challenge_records.h"

namespace gumo::menu::pregame {
namespace {

using Gumo::FeverModeSetting;
using Gumo::Gumo2ModeSetting;

// Stepping an absent entry from 0 stays at 0, because minimum, maximum and step are all 0.
constexpr RuleItemEntry kAbsent{kKindNone, 0, 0, 0, 0};

// One row per mode; entries not written are absent.
constexpr RuleItemEntry kTable[kModeCount][kRuleValueCount] = {
    // 0 classic
    {{kKindSetsToWin, 2, 99, 1, kFlagNotSet},
     {kKindWinsPerSet, 1, 100, 1, 0},
     {kKindQuickDrop, 0, 1, 1, 0},
     {kKindBoost, 0, 1, 1, 0},
     {kKindTournamentFlag, 0, 1, 1, 0},
     {kKindMarginTime, 0, 256, 32, kFlagNotSet},
     {kKindMinimumChain, 2, 20, 1, kFlagNotSet},
     {kKindTargetPoints, 10, 990, 10, 0},
     {kKindEraseCount, 2, 6, 1, 0},
     kAbsent},
    // 1 fever
    {{kKindSetsToWin, 2, 99, 1, kFlagNotSet},
     {kKindWinsPerSet, 1, 100, 1, 0},
     {kKindQuickDrop, 0, 1, 1, 0},
     {kKindBoost, 0, 1, 1, 0},
     {kKindTournamentFlag, 0, 1, 1, 0},
     {kKindFeverBonus, 0, 2, 1, 0},
     {kKindFeverPower, 10, 200, 10, 0},
     {kKindMarginTime, 0, 256, 32, kFlagNotSet},
     {kKindMinimumChain, 2, 20, 1, kFlagNotSet},
     {kKindTargetPoints, 10, 990, 10, 0}},
    // 2 classic endless, 3 fever endless
    {{kKindQuickDrop, 0, 1, 1, 0}, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
    {{kKindQuickDrop, 0, 1, 1, 0}, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
    // 4 time, 5 score, 6 official challenge
    {{kChallengeTime, 0, 4, 1, 0}, {kChallengeFlag, 0, 1, 1, 0}, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent,
     kAbsent, kAbsent},
    {{kChallengeScore, 0, 6, 1, 0}, {kChallengeFlag, 0, 1, 1, 0}, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent,
     kAbsent, kAbsent},
    {{kChallengeTime, 0, 4, 1, 0}, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
};

// An index or a seconds value for the challenge tables: outside 0..65535 it reads as 65535, which
// no table holds.
Gumo::Toko::u16 ChallengeTableArgument(int64_t v) {
    // The range test has to come before the cast: 65536 cast directly would wrap to 0, which is a
    // valid index.
    return static_cast<Gumo::Toko::u16>(v < 0 || v > 0xFFFF ? 0xFFFF : v);
}

// Fields of the classic record the table names by offset (the record keeps them in its spare
// bytes): the time and score challenge flags and the time challenge limit.
constexpr size_t kClassicTimeFlag = 25;
// Each challenge has its own flag byte, apart from the quickDrop field that the classic modes
// share, so a change made in one mode does not alter what the other challenge loads.
constexpr size_t kClassicScoreFlag = 26;
constexpr size_t kClassicTimeLimit2 = 28;

// These helpers address raw bytes of the record, so the offsets above hold only as long as its
// layout does.
uint8_t GetByte(const Gumo2ModeSetting& s, size_t offset) {
    uint8_t b;
    std::memcpy(&b, reinterpret_cast<const uint8_t*>(&s) + offset, 1);
    return b;
}
void SetByte(Gumo2ModeSetting& s, size_t offset, uint8_t b) { std::memcpy(reinterpret_cast<uint8_t*>(&s) + offset, &b, 1); }
void SetWord(Gumo2ModeSetting& s, size_t offset, uint16_t w) { std::memcpy(reinterpret_cast<uint8_t*>(&s) + offset, &w, 2); }

// A "not set" byte field stores 1, a "not set" 16-bit field 65535.
int16_t FromByte(uint8_t b) { return b == 1 ? kValueNotSet : static_cast<int16_t>(b); }
// Inverse of FromByte: -1 becomes 1 and 99 stays 99. The stored 1 is free to mean "not set"
// because both items kept this way, sets to win and minimum chain, start at 2 in the table.
uint8_t ToByte(int16_t v) { return v == kValueNotSet ? 1 : static_cast<uint8_t>(v & 0xFF); }
int16_t FromWord(uint16_t w) { return static_cast<int16_t>(w); }
// The cast alone carries the special value: -1 becomes 65535, and FromWord turns it back into -1.
uint16_t ToWord(int16_t v) { return static_cast<uint16_t>(v); }
// Only exactly 1 counts as on; a special value such as -1 stores as off.
uint8_t Flag(int16_t v) { return v == 1 ? 1 : 0; }

}  // namespace

// The returned reference points at constant data with static lifetime, so callers may keep it.
const RuleItemEntry& GetRuleItem(int mode, int item) {
    if (mode < 0 || mode >= kModeCount || item < 0 || item >= kRuleValueCount) return kAbsent;
    return kTable[mode][item];
}

// The special values are tested before any arithmetic. Otherwise margin time stepped up from -1
// would give -1 + 32 = 31, a value off its 32 grid, instead of the minimum 0.
int16_t StepRuleValue(const RuleItemEntry& e, int16_t v, bool up) {
    const bool notSet = (e.flags & kFlagNotSet) != 0;
    const bool second = (e.flags & kFlagSecond) != 0;
    if (up) {
        if (v == kValueNotSet) return e.min;
        if (v == kValueSecond) return notSet ? kValueNotSet : e.min;
        // Computed as int, so the sum cannot overflow 16 bits before the range test. Margin time
        // 224 goes to 256; from 256 the sum 288 is past the maximum, so the result is -1.
        const int next = v + e.step;
        if (next <= e.max) return static_cast<int16_t>(next);
        return notSet ? kValueNotSet : second ? kValueSecond : e.min;
    }
    if (v == kValueNotSet) return second ? kValueSecond : e.max;
    if (v == kValueSecond) return e.max;
    const int next = v - e.step;
    if (next >= e.min) return static_cast<int16_t>(next);
    // Margin time stepped down from 0 gives -32 and so becomes -1, while quick drop, which has no
    // special value, wraps from 0 to 1.
    return notSet ? kValueNotSet : second ? kValueSecond : e.max;
}

// Looks only at mode and item, not at the tournament. Sets to win 100 becomes 99, and -1 for quick
// drop becomes 0 since that item has no "not set". The result is not rounded to the step: margin
// time 33 stays 33.
int16_t ClampRuleValue(int mode, int item, int16_t v) {
    const RuleItemEntry& e = GetRuleItem(mode, item);
    if (e.kind == kKindNone) return 0;
    if (v == kValueNotSet && (e.flags & kFlagNotSet) != 0) return v;
    if (v == kValueSecond && (e.flags & kFlagSecond) != 0) return v;
    return std::clamp<int16_t>(v, e.min, e.max);
}

// The challenge kind wins over rule and game type. The numbers do not line up: rule 0 is fever but
// mode 0 is classic, so rule 1 in an endless game gives mode 2.
int8_t ModeFromSetting(const Gumo::GameSettingRecord& s) {
    switch (s.challengeKind) {
    case 0: return kModeOfficialChallenge;
    case 1: return kModeTimeChallenge;
    case 2: return kModeScoreChallenge;
    default: break;
    }
    const bool endless = s.gameType == Gumo::kGameEndless;
    if (s.rule == 0) return endless ? kModeFeverEndless : kModeFever;
    if (s.rule == 1) return endless ? kModeClassicEndless : kModeClassic;
    return kModeNone;
}

// Kind numbers are reused between modes: 0 is wins per set in modes 0 and 1 but the challenge flag
// in modes 4 and 5. Read the result together with the mode.
int32_t GetItemKind(const RuleContext& c, int item) {
    const RuleItemEntry& e = GetRuleItem(c.mode, item);
    if (e.kind == kKindTournamentFlag && c.mode <= kModeFever) {
        const bool counts = c.tournament && (c.entrants == 4 || c.entrants == 7 || c.entrants == 8);
        return counts ? e.kind : kKindNone;
    }
    return e.kind;
}

bool IsItemPresent(const RuleContext& c, int item) { return GetItemKind(c, item) != kKindNone; }

// Clearing the array first makes absent items, and every item of an unknown mode, read 0.
void LoadRuleValues(const RuleContext& c, int16_t v[kRuleValueCount]) {
    std::fill(v, v + kRuleValueCount, int16_t{0});
    // The tournament flag lives in the 8-player record, not in a rule record, so it is handled
    // outside the switch and the cases below skip position 4.
    if (c.tournament) v[4] = Gumo::GetGameSetting8P()->tournamentFlag != 0 ? 1 : 0;
    const Gumo2ModeSetting& g = *Gumo::GetGumo2ModeSetting();
    const FeverModeSetting& f = *Gumo::GetFeverModeSetting();
    // From position 5 on the same index differs by mode: 5 is margin time in classic but the fever
    // bonus in fever, where margin time sits at 7.
    switch (c.mode) {
    case kModeClassic:
        v[0] = FromByte(g.setsToWin);
        v[1] = g.winsToTakeSet;
        v[2] = g.quickDrop != 0;
        v[3] = g.boost != 0;
        v[5] = FromWord(g.marginTime);
        v[6] = FromByte(g.minimumChain);
        v[7] = FromWord(g.targetPoints);
        v[8] = g.eraseCount;
        break;
    case kModeFever:
        v[0] = FromByte(f.setsToWin);
        v[1] = f.winsToTakeSet;
        v[2] = f.quickDrop != 0;
        v[3] = f.boost != 0;
        v[5] = f.feverGain;
        v[6] = f.feverPowerPercent;
        v[7] = FromWord(f.marginTime);
        v[8] = FromByte(f.minimumChain);
        v[9] = FromWord(f.targetPoints);
        break;
    case kModeClassicEndless: v[0] = g.quickDrop != 0; break;
    case kModeFeverEndless: v[0] = f.quickDrop != 0; break;
    case kModeTimeChallenge:
        // The record keeps seconds while the item holds a table index. A limit missing from the
        // table loads as index 0, and the next store then writes that entry's limit.
        v[0] = static_cast<int16_t>(FindChallengeTimeIndex(g.challengeTimeLimit));
        v[1] = GetByte(g, kClassicTimeFlag) != 0;
        break;
    case kModeScoreChallenge:
        v[0] = static_cast<int16_t>(FindChallengeScoreIndex(static_cast<int32_t>(g.challengeTargetScore)));
        v[1] = GetByte(g, kClassicScoreFlag) != 0;
        break;
    case kModeOfficialChallenge: v[0] = static_cast<int16_t>(Gumo::Toko::GetOfficialChallengeTimeIndex()); break;
    default: break;
    }
}

// Expects values already within their item's range, since the casts to byte fields only narrow.
// The largest table values, 100 wins and 200 percent, fit a byte.
void StoreRuleValues(const RuleContext& c, const int16_t v[kRuleValueCount]) {
    if (c.tournament) {
        Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
        t.tournamentFlag = v[4] == 1 ? 1 : 0;
        Gumo::SetGameSetting8P(t);
    }
    // Working copies of the full records; only the one the mode edits is written back.
    Gumo2ModeSetting g = *Gumo::GetGumo2ModeSetting();
    FeverModeSetting f = *Gumo::GetFeverModeSetting();
    switch (c.mode) {
    case kModeClassic:
        g.setsToWin = ToByte(v[0]);
        g.winsToTakeSet = static_cast<uint8_t>(v[1]);
        g.quickDrop = Flag(v[2]);
        g.boost = Flag(v[3]);
        g.marginTime = ToWord(v[5]);
        g.minimumChain = ToByte(v[6]);
        g.targetPoints = ToWord(v[7]);
        g.eraseCount = static_cast<uint8_t>(v[8]);
        Gumo::SetGumo2ModeSetting(g);
        break;
    case kModeFever:
        f.setsToWin = ToByte(v[0]);
        f.winsToTakeSet = static_cast<uint8_t>(v[1]);
        f.quickDrop = Flag(v[2]);
        f.boost = Flag(v[3]);
        f.feverGain = static_cast<uint8_t>(v[5]);
        f.feverPowerPercent = static_cast<uint8_t>(v[6]);
        f.marginTime = ToWord(v[7]);
        f.minimumChain = ToByte(v[8]);
        f.targetPoints = ToWord(v[9]);
        Gumo::SetFeverModeSetting(f);
        break;
    case kModeClassicEndless:
        g.quickDrop = Flag(v[0]);
        Gumo::SetGumo2ModeSetting(g);
        break;
    case kModeFeverEndless:
        f.quickDrop = Flag(v[0]);
        Gumo::SetFeverModeSetting(f);
        break;
    case kModeTimeChallenge: {
        const auto limit = static_cast<uint16_t>(GetChallengeTimeLimit(v[0]));
        g.challengeTimeLimit = limit;
        // The limit is kept twice in the record and both places are written together so that they
        // agree. Loading reads challengeTimeLimit.
        SetWord(g, kClassicTimeLimit2, limit);
        // The flag goes both to quickDrop and to the challenge's own byte, which is the one
        // LoadRuleValues reads back.
        g.quickDrop = Flag(v[1]);
        SetByte(g, kClassicTimeFlag, Flag(v[1]));
        Gumo::SetGumo2ModeSetting(g);
        break;
    }
    case kModeScoreChallenge:
        g.challengeTargetScore = static_cast<uint32_t>(GetChallengeScoreTarget(v[0]));
        g.quickDrop = Flag(v[1]);
        SetByte(g, kClassicScoreFlag, Flag(v[1]));
        Gumo::SetGumo2ModeSetting(g);
        break;
    case kModeOfficialChallenge: {
        // The challenge's records remember the limit: its display and the ranking menu read its list.
        const int16_t index = std::clamp<int16_t>(v[0], 0, 4);
        // The clamped index serves both the challenge records and the seconds below, so the two
        // cannot disagree: 7 is stored as 4 in one and as entry 4's limit in the other.
        Gumo::Toko::SetOfficialChallengeTimeIndex(static_cast<Gumo::Toko::u16>(index));
        g.challengeTimeLimit = static_cast<uint16_t>(GetChallengeTimeLimit(index));
        // This mode has no item at position 1 and loading leaves it 0, so storing a loaded array
        // turns quick drop off.
        g.quickDrop = Flag(v[1]);
        Gumo::SetGumo2ModeSetting(g);
        break;
    }
    default: break;
    }
}

// Resets the whole record and then puts back the groups that were not asked for. Any rule other
// than 0 takes the classic path.
void ResetRuleRecords(uint32_t rule, bool tournament, bool resetMain, bool resetGame) {
    // The tournament flag is one of the main items, so resetting only the game items leaves it
    // alone.
    if (tournament && resetMain) {
        Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
        t.tournamentFlag = 0;
        Gumo::SetGameSetting8P(t);
    }
    if (rule == 0) {
        // Must be a copy taken before the reset, as the store's record is overwritten by it.
        const FeverModeSetting old = *Gumo::GetFeverModeSetting();
        Gumo::ResetFeverModeSetting();
        FeverModeSetting f = *Gumo::GetFeverModeSetting();
        if (!resetMain) {
            f.winsToTakeSet = old.winsToTakeSet;
            f.setsToWin = old.setsToWin;
            f.quickDrop = old.quickDrop;
            f.boost = old.boost;
        }
        // Mirrors the test above for the other group: with only resetMain set, sets and wins keep
        // their defaults while chain, points and margin time return to their old values.
        if (!resetGame) {
            f.minimumChain = old.minimumChain;
            f.zero1 = old.zero1;
            f.targetPoints = old.targetPoints;
            f.marginTime = old.marginTime;
            f.feverGain = old.feverGain;
            f.feverPowerPercent = old.feverPowerPercent;
        }
        Gumo::SetFeverModeSetting(f);
        return;
    }
    const Gumo2ModeSetting old = *Gumo::GetGumo2ModeSetting();
    Gumo::ResetGumo2ModeSetting();
    Gumo2ModeSetting g = *Gumo::GetGumo2ModeSetting();
    // The challenge limit and target score count as main items here, so they survive a reset of
    // the game items alone.
    if (!resetMain) {
        g.winsToTakeSet = old.winsToTakeSet;
        g.setsToWin = old.setsToWin;
        g.quickDrop = old.quickDrop;
        g.boost = old.boost;
        g.challengeTimeLimit = old.challengeTimeLimit;
        g.challengeTargetScore = old.challengeTargetScore;
        g.word28 = old.word28;
    }
    if (!resetGame) {
        g.eraseCount = old.eraseCount;
        g.minimumChain = old.minimumChain;
        g.targetPoints = old.targetPoints;
        g.marginTime = old.marginTime;
    }
    Gumo::SetGumo2ModeSetting(g);
}

// The mode decides which rule is reset; only without a mode does the store's current rule count.
// Loading comes last so that the array shows the defaults as well as the values that were kept.
void ResetRuleValues(const RuleContext& c, bool resetMain, bool resetGame, int16_t values[kRuleValueCount]) {
    uint32_t rule = Gumo::GetGameSetting()->rule;
    if (c.mode == kModeFever || c.mode == kModeFeverEndless) rule = 0;
    else if (c.mode != kModeNone) rule = 1;
    ResetRuleRecords(rule, c.tournament, resetMain, resetGame);
    LoadRuleValues(c, values);
}

// The challenge records' tables. A negative index or value reads as one outside the table.
int32_t GetChallengeTimeLimit(int index) { return Gumo::Toko::GetChallengeTimeLimit(ChallengeTableArgument(index)); }
int32_t GetChallengeScoreTarget(int index) {
    return static_cast<int32_t>(Gumo::Toko::GetChallengeScoreTarget(ChallengeTableArgument(index)));
}
int FindChallengeTimeIndex(int32_t seconds) { return Gumo::Toko::FindChallengeTimeIndex(ChallengeTableArgument(seconds)); }
// Does not go through the 16-bit argument helper, because score targets run far beyond 65535. A
// negative score is looked up as 0.
int FindChallengeScoreIndex(int32_t score) { return Gumo::Toko::FindChallengeScoreIndex(score < 0 ? 0u : static_cast<uint32_t>(score)); }

}  // namespace gumo::menu::pregame
