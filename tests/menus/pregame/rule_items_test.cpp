// The rule item table and its records: stepping worked out by hand from the item ranges, the
// classic and fever defaults as loaded values, the two resets, storing "not set", and the clamp
// of received values.
#include <gtest/gtest.h>

#include <vector>

#include "menus/pregame/rule_items.h"
#include "src/game/match/game_setting.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/challenge_records.h"

namespace gumo::menu::pregame {
namespace {

class RuleItems : public ::testing::Test {
protected:
    void SetUp() override {
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        Gumo::Toko::ResetChallengeMemory();
    }
    static std::vector<int16_t> Walk(int mode, int item, int16_t from, bool up, int steps) {
        std::vector<int16_t> out;
        int16_t v = from;
        for (int i = 0; i < steps; ++i) out.push_back(v = StepRuleValue(GetRuleItem(mode, item), v, up));
        return out;
    }
};

TEST_F(RuleItems, SteppingFollowsTheRanges) {
    // Sets to win: down from 2 is "not set", then 99; up from 99 "not set", then 2.
    EXPECT_EQ(Walk(kModeClassic, 0, 2, false, 2), (std::vector<int16_t>{-1, 99}));
    EXPECT_EQ(Walk(kModeClassic, 0, 99, true, 2), (std::vector<int16_t>{-1, 2}));
    // Margin time: 224, 256, not set, 0, 32.
    EXPECT_EQ(Walk(kModeClassic, 5, 192, true, 5), (std::vector<int16_t>{224, 256, -1, 0, 32}));
    // Erase count wraps both ways; target points wrap 990 to 10.
    EXPECT_EQ(Walk(kModeClassic, 8, 6, true, 1), (std::vector<int16_t>{2}));
    EXPECT_EQ(Walk(kModeClassic, 8, 2, false, 1), (std::vector<int16_t>{6}));
    EXPECT_EQ(Walk(kModeClassic, 7, 990, true, 1), (std::vector<int16_t>{10}));
    EXPECT_EQ(Walk(kModeFever, 6, 200, true, 1), (std::vector<int16_t>{10}));
    // The second special value steps as written, though no item enables it.
    const RuleItemEntry second{0, 1, 3, 1, kFlagSecond};
    EXPECT_EQ(StepRuleValue(second, 3, true), kValueSecond);
    EXPECT_EQ(StepRuleValue(second, kValueSecond, true), 1);
    EXPECT_EQ(StepRuleValue(second, kValueSecond, false), 3);
    EXPECT_EQ(StepRuleValue(second, 1, false), kValueSecond);
}

TEST_F(RuleItems, EveryItemCyclesThroughItsValues) {
    // The number of values of each item, worked out from its range, step and "not set".
    const struct {
        int mode, item, values;
    } rows[] = {{0, 0, 99}, {0, 1, 100}, {0, 2, 2},  {0, 3, 2},  {0, 4, 2},  {0, 5, 10}, {0, 6, 20}, {0, 7, 99},
                {0, 8, 5},  {1, 0, 99},  {1, 1, 100}, {1, 2, 2},  {1, 3, 2},  {1, 4, 2},  {1, 5, 3},  {1, 6, 20},
                {1, 7, 10}, {1, 8, 20},  {1, 9, 99},  {2, 0, 2},  {3, 0, 2},  {4, 0, 5},  {4, 1, 2},  {5, 0, 7},
                {5, 1, 2},  {6, 0, 5}};
    for (const auto& r : rows) {
        const RuleItemEntry& e = GetRuleItem(r.mode, r.item);
        ASSERT_NE(e.kind, kKindNone) << r.mode << "/" << r.item;
        for (bool up : {true, false}) {
            int16_t v = e.min;
            int n = 0;
            do {
                v = StepRuleValue(e, v, up);
                ++n;
                ASSERT_TRUE(v == kValueNotSet || (v >= e.min && v <= e.max)) << r.mode << "/" << r.item;
            } while (v != e.min && n <= 200);
            EXPECT_EQ(n, r.values) << r.mode << "/" << r.item << (up ? " up" : " down");
        }
    }
}

TEST_F(RuleItems, EveryModeStoresLoadsAndResets) {
    for (int8_t mode = kModeClassic; mode <= kModeOfficialChallenge; ++mode) {
        SCOPED_TRACE(int(mode));
        const RuleContext c{mode};
        int16_t defaults[kRuleValueCount], v[kRuleValueCount], back[kRuleValueCount];
        LoadRuleValues(c, defaults);
        // Every present item at its maximum: the records keep each value apart.
        for (int i = 0; i < kRuleValueCount; ++i) v[i] = IsItemPresent(c, i) ? GetRuleItem(mode, i).max : 0;
        StoreRuleValues(c, v);
        LoadRuleValues(c, back);
        for (int i = 0; i < kRuleValueCount; ++i) {
            if (IsItemPresent(c, i)) {
                EXPECT_EQ(back[i], v[i]) << "item " << i;
            }
        }
        ResetRuleValues(c, true, true, back);
        for (int i = 0; i < kRuleValueCount; ++i) {
            // The official challenge's choice is not a rule record: a reset keeps it.
            if (mode == kModeOfficialChallenge) continue;
            EXPECT_EQ(back[i], defaults[i]) << "item " << i;
        }
    }
}

TEST_F(RuleItems, EveryModeHasItsItems) {
    const struct {
        int mode;
        int present;  // count of items with a kind outside a tournament
    } rows[] = {{kModeClassic, 8}, {kModeFever, 9}, {kModeClassicEndless, 1}, {kModeFeverEndless, 1},
                {kModeTimeChallenge, 2}, {kModeScoreChallenge, 2}, {kModeOfficialChallenge, 1}, {kModeNone, 0}};
    for (const auto& r : rows) {
        RuleContext c;
        c.mode = static_cast<int8_t>(r.mode);
        int n = 0;
        for (int i = 0; i < kRuleValueCount; ++i) n += IsItemPresent(c, i) ? 1 : 0;
        EXPECT_EQ(n, r.present) << "mode " << r.mode;
    }
    // The tournament flag only with 4, 7 or 8 entrants.
    for (uint8_t entrants = 3; entrants <= 8; ++entrants) {
        RuleContext c{kModeClassic, true, entrants};
        EXPECT_EQ(IsItemPresent(c, 4), entrants == 4 || entrants == 7 || entrants == 8) << int(entrants);
    }
}

TEST_F(RuleItems, DefaultsLoadAsTheRulesWrite) {
    int16_t v[kRuleValueCount];
    LoadRuleValues({kModeClassic}, v);
    EXPECT_EQ(std::vector<int16_t>(v, v + 10), (std::vector<int16_t>{-1, 2, 0, 0, 0, 96, -1, 70, 4, 0}));
    LoadRuleValues({kModeFever}, v);
    EXPECT_EQ(std::vector<int16_t>(v, v + 10), (std::vector<int16_t>{-1, 2, 0, 0, 0, 1, 100, 192, -1, 120}));
}

TEST_F(RuleItems, StoreWritesTheRecordFields) {
    const RuleContext c{kModeClassic};
    const int16_t v[kRuleValueCount] = {3, 5, 1, 1, 0, -1, 3, 120, 5, 0};
    StoreRuleValues(c, v);
    const Gumo::Gumo2ModeSetting& g = *Gumo::GetGumo2ModeSetting();
    EXPECT_EQ(g.setsToWin, 3);
    EXPECT_EQ(g.winsToTakeSet, 5);
    EXPECT_EQ(g.quickDrop, 1);
    EXPECT_EQ(g.boost, 1);
    EXPECT_EQ(g.marginTime, 65535);  // not set
    EXPECT_EQ(g.minimumChain, 3);
    EXPECT_EQ(g.targetPoints, 120);
    EXPECT_EQ(g.eraseCount, 5);
    int16_t back[kRuleValueCount];
    LoadRuleValues(c, back);
    EXPECT_EQ(std::vector<int16_t>(back, back + 10), std::vector<int16_t>(v, v + 10));
}

TEST_F(RuleItems, ResetsKeepTheOtherHalf) {
    const RuleContext c{kModeClassic};
    const int16_t changed[kRuleValueCount] = {5, 7, 1, 1, 0, 32, 4, 200, 3, 0};
    int16_t v[kRuleValueCount];
    StoreRuleValues(c, changed);
    ResetRuleValues(c, true, false, v);  // the main page's reset
    EXPECT_EQ(std::vector<int16_t>(v, v + 10), (std::vector<int16_t>{-1, 2, 0, 0, 0, 32, 4, 200, 3, 0}));
    StoreRuleValues(c, changed);
    ResetRuleValues(c, false, true, v);  // the game-setting page's reset
    EXPECT_EQ(std::vector<int16_t>(v, v + 10), (std::vector<int16_t>{5, 7, 1, 1, 0, 96, -1, 70, 4, 0}));
}

TEST_F(RuleItems, ChallengesMapTheirTables) {
    Gumo::Gumo2ModeSetting g = *Gumo::GetGumo2ModeSetting();
    g.challengeTargetScore = 12345;  // not in the list: index 0, stored back as 5000
    Gumo::SetGumo2ModeSetting(g);
    int16_t v[kRuleValueCount];
    LoadRuleValues({kModeScoreChallenge}, v);
    EXPECT_EQ(v[0], 0);
    StoreRuleValues({kModeScoreChallenge}, v);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTargetScore, 5000u);
    v[0] = 3;
    StoreRuleValues({kModeTimeChallenge}, v);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTimeLimit, 180);
    EXPECT_EQ(GetChallengeTimeLimit(9), 60);
    EXPECT_EQ(GetChallengeScoreTarget(-1), 5000);
}

// The official challenge's item is the challenge records' time index: 2 (120 seconds) in a fresh
// program run; a store writes the index there and its limit into the classic record.
TEST_F(RuleItems, TheOfficialChallengesItemIsTheRecordsTimeIndex) {
    int16_t v[kRuleValueCount];
    LoadRuleValues({kModeOfficialChallenge}, v);
    EXPECT_EQ(v[0], 2);
    v[0] = 4;
    StoreRuleValues({kModeOfficialChallenge}, v);
    EXPECT_EQ(Gumo::Toko::GetOfficialChallengeTimeIndex(), 4);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTimeLimit, 240);
    v[0] = 2;
    StoreRuleValues({kModeOfficialChallenge}, v);
    v[0] = 9;  // out of range: the last limit, for the index and the limit alike
    StoreRuleValues({kModeOfficialChallenge}, v);
    EXPECT_EQ(Gumo::Toko::GetOfficialChallengeTimeIndex(), 4);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTimeLimit, 240);
}

TEST_F(RuleItems, ReceivedValuesAreClamped) {
    const struct {
        int mode, item;
        int16_t in, out;
    } rows[] = {
        {kModeClassic, 7, 0, 10},        // target points 0 would divide by zero
        {kModeClassic, 7, -1, 10},       // "not set" is not allowed for target points
        {kModeClassic, 7, 32000, 990},
        {kModeClassic, 8, 255, 6},       // erase count
        {kModeClassic, 1, 0, 1},         // wins per set
        {kModeClassic, 5, -1, -1},       // margin time may be "not set"
        {kModeClassic, 5, -2, 0},
        {kModeFever, 9, -300, 10},
        {kModeClassic, 9, 77, 0},        // absent item
        {kModeNone, 0, 5, 0},
        {kModeTimeChallenge, 0, 9, 4},
    };
    for (const auto& r : rows) EXPECT_EQ(ClampRuleValue(r.mode, r.item, r.in), r.out) << r.mode << "/" << r.item;
}

}  // namespace
}  // namespace gumo::menu::pregame
