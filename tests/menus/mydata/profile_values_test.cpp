// Every profile row through the save records: the bytes written are checked against offsets worked
// out by hand (option word at 72, icon bytes 75-77, style records at 80/100/120 and the challenge
// one at 184220, the league record's hometown bytes 1525/1527, the hometown ranking values 1504/1508), and read
// back into the same rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "menus/mydata/profile_values.h"
#include "src/game/match/game_setting.h"

namespace gumo::menu::mydata {
namespace {

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class ProfileValues : public ::testing::Test {
protected:
    void SetUp() override {
        game.assign(2048, 0);
        net.assign(6640, 0);
        add.assign(409600, 0);
        BuildDecorationItemList(&list);
    }
    void TearDown() override { FreeDecorationItemList(&list); }
    ProfileRecords Records() { return {game.data(), net.data(), add.data()}; }
    Gumo::StyleOptionRecord Style(const uint8_t* at) {
        Gumo::StyleOptionRecord s;
        std::memcpy(&s, at, sizeof s);
        return s;
    }
    std::vector<uint8_t> game, net, add;
    DecorationItemList list;
};

TEST_F(ProfileValues, HometownMappingAndStepOrders) {
    struct Row {
        int id, picture;
    };
    for (const Row& r : {Row{0, 0}, Row{99, 99}, Row{100, 182}, Row{101, 100}, Row{182, 181}}) {
        EXPECT_EQ(HometownIdToPicture(r.id), r.picture);
        EXPECT_EQ(HometownPictureToId(r.picture), r.id);
    }
    EXPECT_EQ(HometownIdToPicture(200), 0);  // a byte outside the ids
    // Japanese: 99 -> 100 (picture 182) -> 101 (picture 100).
    EXPECT_EQ(StepHometown(99, true, 1, true, nullptr), 182);
    EXPECT_EQ(StepHometown(182, true, 1, true, nullptr), 100);
    // The end of each order wraps on a fresh press and stops while held.
    struct End {
        int group, lastId;
    };
    for (const End& e : {End{1, 182}, End{2, 47}, End{3, 47}, End{4, 47}}) {
        const int last = HometownIdToPicture(e.lastId);
        EXPECT_EQ(StepHometown(last, true, e.group, true, nullptr), 0) << e.group;
        bool hit = false;
        EXPECT_EQ(StepHometown(last, true, e.group, false, &hit), last);
        EXPECT_TRUE(hit);
        EXPECT_EQ(StepHometown(0, false, e.group, true, nullptr), last);
    }
    EXPECT_EQ(StepHometown(0, true, 2, true, nullptr), HometownIdToPicture(48));
    EXPECT_EQ(StepHometown(0, true, 4, true, nullptr), HometownIdToPicture(167));
    EXPECT_EQ(StepHometown(HometownIdToPicture(182), true, 4, true, nullptr), HometownIdToPicture(48));
    EXPECT_EQ(StepHometown(HometownIdToPicture(166), true, 4, true, nullptr), HometownIdToPicture(1));
}

TEST_F(ProfileValues, IconRowsRoundTrip) {
    SaveIconRows(game.data(), {12, 155, 29});
    EXPECT_EQ(game[77], 12);
    EXPECT_EQ(game[75], 155);
    EXPECT_EQ(game[76], 29);
    const IconRows r = LoadIconRows(game.data());
    EXPECT_EQ(r.frame, 12);
    EXPECT_EQ(r.picture, 155);
    EXPECT_EQ(r.background, 29);
    game[75] = 250;  // a damaged byte stays in range
    EXPECT_EQ(LoadIconRows(game.data()).picture, 155);
}

TEST_F(ProfileValues, CharacterHometownAndRuleRoundTrip) {
    struct Row {
        CharaRows rows;
        uint32_t ruleBits;
        uint8_t primary, other;  // league record bytes 13 and 15
    };
    const Row rows[] = {
        {{24 + 5, 47, 3}, 1, 47, 0},
        {{24 + 23, 182, 4}, 2, 0, 100},
        {{24, 100, 5}, 0, 0, 101},
        {{24 + 1, 0, 3}, 1, 0, 0},
    };
    for (const Row& r : rows) {
        SaveCharaRows(Records(), r.rows);
        const uint32_t word = U32(&game[72]);
        EXPECT_EQ(word & 0xFF, static_cast<uint32_t>(r.rows.character - 24));
        EXPECT_EQ(word >> 19 & 3, r.ruleBits);
        EXPECT_EQ(net[1512 + 13], r.primary);
        EXPECT_EQ(net[1512 + 15], r.other);
        EXPECT_EQ((word & kOptionHometownSet) != 0, r.primary != 0 || r.other != 0);
        const CharaRows back = LoadCharaRows(Records());
        EXPECT_EQ(back.character, r.rows.character);
        EXPECT_EQ(back.hometown, r.rows.hometown);
        EXPECT_EQ(back.rule, r.rows.rule);
    }
    // A stored rule of 3 (never written here) reads as 5.
    game[74] |= 0x18;
    EXPECT_EQ(LoadCharaRows(Records()).rule, 5);
}

TEST_F(ProfileValues, HometownChangeClearsTheRankingValues) {
    SaveCharaRows(Records(), {24, 10, 3});
    net[752] = 5, net[1504] = 7, net[1508] = 9;  // national position; hometown position; hometown list's rows
    SaveCharaRows(Records(), {24, 10, 4});  // unchanged hometown: both kept
    EXPECT_EQ(net[1504], 7);
    EXPECT_EQ(net[1508], 9);
    SaveCharaRows(Records(), {24, 11, 4});  // changed: the old hometown's saved list emptied
    EXPECT_EQ(net[1504], 7);
    EXPECT_EQ(net[1508], 0);
    net[1508] = 9;
    SaveCharaRows(Records(), {24, 0, 4});  // none: both cleared, bit 8 off
    EXPECT_EQ(net[1504], 0);
    EXPECT_EQ(net[1508], 0);
    EXPECT_EQ(net[752], 5);  // the national position is no hometown's
    EXPECT_EQ(U32(&game[72]) & kOptionHometownSet, 0u);
}

TEST_F(ProfileValues, DecorationRowsGoIntoAllFourRecords) {
    struct Row {
        DecorationRows rows;
        int16_t background, skin;
        int32_t music;
        uint8_t musicOn, soundOn, flags;
    };
    const Row rows[] = {
        {{42, 0, 10, 0}, 3, 0, 6, 1, 1, 0},         // first background, music position 6
        {{82, 14, 49, 1}, 38, 14, 45, 1, 0, 0},     // last background, music position 45
        {{83, 15, 50, 0}, -1, -1, -1, 1, 1, 1 | 2 | 8},
        {{60, 3, 51, 0}, 20, 3, -1, 0, 1, 0},       // music off clears the random flag
    };
    for (const Row& r : rows) {
        SaveDecorationRows(Records(), r.rows, list);
        for (const uint8_t* at : {&game[80], &game[100], &game[120], &add[184220]}) {
            const Gumo::StyleOptionRecord s = Style(at);
            EXPECT_EQ(s.background, r.background);
            EXPECT_EQ(s.skin, r.skin);
            EXPECT_EQ(s.music, r.music);
            EXPECT_EQ(s.musicOn, r.musicOn);
            EXPECT_EQ(s.soundOn, r.soundOn);
            EXPECT_EQ(s.randomFlags, r.flags);
            EXPECT_EQ(s.randomBackground, -1);
        }
        const DecorationRows back = LoadDecorationRows(Style(&game[120]), list);
        EXPECT_EQ(back.background, r.rows.background);
        EXPECT_EQ(back.skin, r.rows.skin);
        EXPECT_EQ(back.music, r.rows.music);
        EXPECT_EQ(back.sounds, r.rows.sounds);
    }
}

TEST_F(ProfileValues, DefaultDecorationAndAllowedValues) {
    SaveDecorationRows(Records(), {83, 15, 50, 1}, list);
    WriteDefaultDecoration(Records(), list);
    const Gumo::StyleOptionRecord s = Style(&add[184220]);
    EXPECT_EQ(s.background, 3);
    EXPECT_EQ(s.skin, 0);
    EXPECT_EQ(s.music, 6);
    EXPECT_EQ(s.musicOn, 1);
    EXPECT_EQ(s.soundOn, 1);
    EXPECT_EQ(s.randomFlags & 8, 0);
    EXPECT_EQ(s.randomFlags & 3, 3);  // the background and skin flags are left as they were
    // Music positions 15 and 34 and 36 are not in the catalogue (values 19, 38, 40).
    for (int v : {19, 38, 40}) EXPECT_FALSE(IsDecorationValueAllowed(2, v, list)) << v;
    for (int v : {5, 18, 20, 49, 50, 51}) EXPECT_TRUE(IsDecorationValueAllowed(2, v, list)) << v;
    EXPECT_TRUE(IsDecorationValueAllowed(0, 83, list));
    EXPECT_FALSE(IsDecorationValueAllowed(0, 41, list));
    DecorationItemList empty;
    EXPECT_FALSE(IsDecorationValueAllowed(1, 3, empty));
    EXPECT_TRUE(IsDecorationValueAllowed(1, 15, empty));
}

// The picture cells of the row kinds: the value, or on the highlighted row its lit cell.
TEST(ProfileRowCells, ValueAndLitCellOfEachKind) {
    struct Case {
        int kind, value, cell, lit;
    };
    const Case cases[] = {
        {0, 42, 42, 0},   {0, 83, 83, 41},   // stages 42-82 and random
        {1, 0, 0, 183},   {1, 182, 182, 365},  // hometown pictures
        {2, 3, 3, 0},     {2, 5, 5, 2},      // league rules
        {3, 24, 24, 0},   {3, 47, 47, 23},   // characters
        {4, 155, 155, 155},                  // an icon part (its name is a text)
        {5, 0, 0, 2},     {5, 1, 1, 3},      // sounds on, off
        {5, 5, 5, 53},    {5, 49, 49, 97},   {5, 50, 50, 98}, {5, 51, 51, 99},  // music, random, off
        {6, 0, 0, 16},    {6, 15, 15, 31},   // piece skins and random
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileRowCell(c.kind, c.value, false), c.cell) << c.kind << " " << c.value;
        EXPECT_EQ(ProfileRowCell(c.kind, c.value, true), c.lit) << c.kind << " " << c.value;
    }
}

}  // namespace
}  // namespace gumo::menu::mydata
