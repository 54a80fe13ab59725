// Room records from other machines: the check that brings every field into range, the rows' and
// the panel's texts, and the rule summary of a record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "menus/online/room_record.h"
#include "src/game/online/room_info.h"
#include "src/game/rules/player/rule_block.h"

namespace gumo::menu::online {
namespace room_record_test {

namespace On = Gumo::Online;

// Builds the starting record the tests below alter: a room of the given rule type with one member
// out of four and that rule's default values. Fields not set here, such as the title, the tag and
// the latency filter, stay zero.
On::RoomInfo DefaultRecord(uint8_t ruleType) {
    On::RoomInfo r{};
    r.ruleType = ruleType;
    r.memberLimit = 4;
    r.memberCount = 1;
    // Resets settings held outside the record, so a call also changes state shared with other
    // tests.
    On::ResetClubRuleSettings(ruleType, true);
    On::ClubRuleItemState states[On::kRuleStates] = {};
    On::InitClubRuleStates(states);
    On::WriteClubRuleValues(&r, states);
    return r;
}

// One byte to damage: its offset from the start of On::RoomInfo, the value put there and the value
// expected after the check. The offsets are literal, so moving a field in the struct means
// changing the cases too.
struct FieldCase {
    const char* what;
    size_t offset;
    uint8_t written;
    uint8_t checked;
};

// Out-of-range values are not all treated alike. A member limit goes to the nearer end of 2 to 4
// (0 gives 2, 9 gives 4), an unknown tag or icon part falls back to 0, and the latency byte keeps
// just bits 4 and 5 (0xFF gives 0x30).
TEST(RoomRecord, CheckBringsEveryFieldIntoRange) {
    const FieldCase cases[] = {
        {"rule type", 36, 7, 0},          {"member limit 0", 37, 0, 2},   {"member limit 9", 37, 9, 4},
        {"members above the limit", 38, 9, 4}, {"tag", 39, 6, 0},       {"tag 5 stays", 39, 5, 5},
        {"latency other bits", 40, 0xFF, 0x30}, {"icon character", 41, 156, 0}, {"icon frame", 42, 30, 0},
        {"icon background", 43, 200, 0},  {"private", 44, 5, 1},        {"classic sets to win", 59, 255, 98},
        {"classic wins per set", 58, 255, 99}, {"classic pieces to pop", 57, 200, 4}, {"classic chain bonus", 56, 99, 19},
        {"classic boost", 55, 9, 1},      {"classic quick drop", 54, 3, 1},
    };
    for (const FieldCase& c : cases) {
        // A fresh record for each case keeps one damaged byte from affecting the next; the member
        // count case relies on the limit being 4 again.
        On::RoomInfo r = DefaultRecord(0);
        reinterpret_cast<uint8_t*>(&r)[c.offset] = c.written;
        CheckRoomRecord(&r);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[c.offset], c.checked) << c.what;
    }
}

TEST(RoomRecord, CheckClampsTheWideValuesAndTheTitle) {
    On::RoomInfo r = DefaultRecord(0);
    // Fills the whole array and leaves no terminator, so the zero at index 17 has to come from the
    // check.
    for (char16_t& c : r.title) c = u'A';
    r.distanceClass = 77;
    uint8_t* b = reinterpret_cast<uint8_t*>(&r);
    b[60] = 0xFF;  // margin time, u16 at 60: at most 256
    b[61] = 0xFF;
    b[62] = 0xFF;  // target points, u16 at 62: at most 98 steps of 10 past 10
    b[63] = 0xFF;
    CheckRoomRecord(&r);
    EXPECT_EQ(r.title[17], 0);
    EXPECT_EQ(r.distanceClass, 2u);
    EXPECT_EQ(b[60] | b[61] << 8, 256);
    EXPECT_EQ(b[62] | b[63] << 8, 980);
}

TEST(RoomRecord, ParseTakesExactlyOneRecord) {
    // The buffer is longer than a record, so the sizes 77 and 80 are refused for their length
    // while still lying inside real memory.
    std::vector<uint8_t> bytes(80, 0xFF);
    On::RoomInfo r{};
    for (size_t size : {0u, 1u, 75u, 77u, 80u}) EXPECT_FALSE(ParseRoomRecord(bytes.data(), size, &r)) << size;
    EXPECT_FALSE(ParseRoomRecord(nullptr, 76, &r));
    ASSERT_TRUE(ParseRoomRecord(bytes.data(), 76, &r));
    // A successful parse has already run the range check: the 0xFF bytes come out as 4 members of
    // 4.
    EXPECT_EQ(r.memberLimit, 4);
    EXPECT_EQ(r.memberCount, 4);
    EXPECT_EQ(r.title[17], 0);
}

// A hostile record can no longer give a match rule the game cannot play.
TEST(RoomRecord, CheckedRecordGivesPlayableRules) {
    std::vector<uint8_t> bytes(76, 0xFF);
    bytes[36] = 0;
    bytes[68] = 0;
    On::RoomInfo r{};
    ASSERT_TRUE(ParseRoomRecord(bytes.data(), bytes.size(), &r));
    // The record has to be stored first, because the next call takes no argument and works from
    // the stored room.
    On::SetClubRoomInfo(r);
    On::ApplyClubRuleToGame();
    const Gumo::Gumo2ModeSetting& s = *Gumo::GetGumo2ModeSetting();
    // The game's values are the capped stored ones plus each item's lowest value: 4 + 2 pieces, 99
    // + 1 wins, 98 + 1 sets and 980 + 10 points.
    EXPECT_EQ(s.eraseCount, 6);
    EXPECT_EQ(s.winsToTakeSet, 100);
    EXPECT_EQ(s.setsToWin, 99);
    EXPECT_EQ(s.targetPoints, 990);
}

// A limit of 0, or a 10 on either side, gives an empty text, while a count of 0 is still shown.
TEST(RoomRecord, PeopleText) {
    struct Case {
        uint32_t count, limit;
        const char* text;
    } cases[] = {{3, 4, "3/4"}, {1, 0, ""}, {10, 4, ""}, {9, 9, "9/9"}, {0, 2, "0/2"}, {1, 10, ""}};
    for (const Case& c : cases) EXPECT_EQ(RoomPeopleText(c.count, c.limit), c.text) << c.count << "/" << c.limit;
}

// Reading stops at the first character that is not a digit, so "12a4" is 12 and not 124. The shown
// form is padded with zeros to 14 digits in groups of 2, 4, 4 and 4, and 0 stands for no number.
TEST(RoomRecord, RoomNumberTexts) {
    struct Case {
        const char16_t* typed;
        uint64_t number;
        const char* shown;
    } cases[] = {
        {u"42", 42, "00-0000-0000-0042"},
        {u"12345678901234", 12345678901234ull, "12-3456-7890-1234"},
        {u"123456789012345678", 12345678901234ull, "12-3456-7890-1234"},  // the first 14 digits
        {u"12a4", 12, "00-0000-0000-0012"},
        {u"", 0, "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoomNumberFromText(c.typed), c.number);
        EXPECT_EQ(RoomNumberText(c.number), c.shown);
    }
}

TEST(RoomRecord, TitleIsCutAndKeptPrintable) {
    On::RoomInfo r{};
    const char16_t name[] = u"A name longer than sixteen";
    // Copies 17 characters; index 17 keeps the zero from the initialisation and ends the title.
    for (int i = 0; i < 17; ++i) r.title[i] = name[i];
    r.title[2] = 0x3042;  // a character the row font does not hold
    EXPECT_EQ(RoomTitleText(r, 19), "A ?ame longer tha");
    EXPECT_EQ(RoomTitleText(r, 16), "A ?ame longer th");
}

TEST(RoomRecord, ShownTitleKeepsEveryScriptAndIsCut) {
    On::RoomInfo r{};
    // "あしたの部屋" and a Latin tail, a control character and a lone surrogate half among them.
    const char16_t name[] = u"\u3042\u3057\u305f\u306e\u90e8\u5c4b room\u0007 of \xD800lots";
    // The 17th unit copied is the lone surrogate, so the "lots" after it never reaches the record.
    for (size_t i = 0; i < 17; ++i) r.title[i] = name[i];
    EXPECT_EQ(RoomTitle(r, 19), u"\u3042\u3057\u305f\u306e\u90e8\u5c4b room? of ?");
    EXPECT_EQ(RoomTitle(r, 8), u"\u3042\u3057\u305f\u306e\u90e8\u5c4b r");
    // A zero ends the title early even though the old characters still follow it.
    r.title[3] = 0;
    EXPECT_EQ(RoomTitle(r, 19), u"\u3042\u3057\u305f");
}

TEST(RoomRecord, RuleSummaryOfTheDefaultRooms) {
    EXPECT_EQ(JoinRuleLines(RoomRuleSummary(DefaultRecord(0), false)),
              "Sets to win 1, Wins per set 2, Boost Off, Margin time 96, Chain bonus None, Target points 70, "
              "Pieces to pop 4");
    EXPECT_EQ(JoinRuleLines(RoomRuleSummary(DefaultRecord(1), false)),
              "Sets to win 1, Wins per set 2, Boost Off, Gauge step 1, Fever start 100, Margin time 192, "
              "Chain bonus None, Target points 120");
    // With the second argument true the lines keep their labels and each value becomes a dash.
    for (const RuleLine& l : RoomRuleSummary(DefaultRecord(1), true)) EXPECT_EQ(l.value, "-") << l.label;
}

TEST(RoomRecord, RuleSummaryReadsTheChainedItems) {
    On::RoomInfo r = DefaultRecord(0);
    uint8_t* b = reinterpret_cast<uint8_t*>(&r);
    b[56] = 5;   // chain bonus: stored 5 is the number 6
    b[59] = 98;  // sets to win 99
    const std::vector<RuleLine> lines = RoomRuleSummary(r, false);
    // Stops the test before the indexing below could run past a shorter list.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].value, "99");
    EXPECT_EQ(lines[4].value, "6");
}

}  // namespace room_record_test
}  // namespace gumo::menu::online
