/*
 * Checks how a presence kind and its values become a status line. The fixture supplies canned
 * formats by text id and a network record the tests can change. A RichPresenceState carries the
 * kind, the values and the sent flag between calls: setters fill it, UpdateRichPresence brings in
 * the network values for league kinds and marks it sent, and BuildRichPresenceText formats the
 * result or refuses.
 */
#include "src/system/user/rich_presence.h"

#include <gtest/gtest.h>

#include <vector>

namespace gumo {
namespace {

TEST(PresenceFormat, OnlyNumbersAndExactlyTheGivenCount) {
  const int32_t v[2] = {7, -3};
  struct Row {
    const char* format;
    int count;
    bool ok;
    const char* text;
  } rows[] = {
      {"Level %d", 1, true, "Level 7"},
      {"Rate %d, rank %d", 2, true, "Rate 7, rank -3"},
      {"100%% sure", 0, true, "100% sure"},
      {"Level %d", 0, false, ""},
      {"Level %d %d", 1, false, ""},
      {"Level", 1, false, ""},
      {"Name %s", 1, false, ""},
      {"Trap %n", 0, false, ""},
      {"Wide %5d", 1, false, ""},
      {"Dangling %", 0, false, ""},
  };
  // The formatter accepts %d and %%, and the number of %d must equal count. %5d is refused
  // although printf knows it, as are %s, %n and a lone % at the end.
  for (const Row& r : rows) {
    // Starting from "x" shows that a refused format empties the output.
    std::string out = "x";
    EXPECT_EQ(FormatPresenceText(r.format, v, r.count, &out), r.ok) << r.format;
    EXPECT_EQ(out, r.text) << r.format;
  }
  std::string longText(300, 'a');
  std::string out;
  // Overlong text is cut to 127 characters and still counts as success.
  EXPECT_TRUE(FormatPresenceText(longText, v, 0, &out));
  EXPECT_EQ(out.size(), 127u);
}

class PresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RichPresenceServices s;
    s.systemText = [](int id) -> std::string {
      switch (id) {
        case 39: return "At the title screen";
        case 43: return "Playing against the computer (level %d)";
        case 58: return "Online match, room of %d players";
        case 64: return "Ranked match, rate %d, rank %d";
        case 65: return "Ranked match, rate %d";
        case 76: return "Bad %s text";
        default: return "text " + std::to_string(id);
      }
    };
    // The members are read at call time, so a test can change word_ and see it at the next update.
    s.networkValues = [this](int32_t* rate, int32_t* w) {
      *rate = rate_;
      *w = word_;
      return true;
    };
    SetRichPresenceServices(s);
  }
  // The network service captures this fixture, so it must not stay installed after the test.
  void TearDown() override { SetRichPresenceServices({}); }
  int32_t rate_ = 1500, word_ = 0;
};

TEST_F(PresenceTest, KindsPrintTheirValues) {
  RichPresenceState s;
  std::string t;
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  EXPECT_EQ(t, "At the title screen");
  SetRichPresenceKind(&s, 3);
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  // With value 1 unset, kind 3 prints level 0, whereas kind 5 below gives no text until it has a
  // value.
  EXPECT_EQ(t, "Playing against the computer (level 0)");
  SetRichPresenceValues(&s, 6, -1, -1);
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  EXPECT_EQ(t, "Playing against the computer (level 6)");
  SetRichPresenceKind(&s, 5);  // value 1 unset: no text
  EXPECT_FALSE(BuildRichPresenceText(s, &t));
  SetRichPresenceValues(&s, 4, -1, -1);
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  EXPECT_EQ(t, "Online match, room of 4 players");
  SetRichPresenceKind(&s, 15);
  // Value 1 is set so that the refusal comes from the %s in the text and not from a missing value.
  SetRichPresenceValues(&s, 1, -1, -1);
  EXPECT_FALSE(BuildRichPresenceText(s, &t));  // the text of 76 is not a valid status
  SetRichPresenceKind(&s, 99);
  EXPECT_FALSE(BuildRichPresenceText(s, &t));
}

TEST_F(PresenceTest, LeagueKindsReadTheNetworkRecord) {
  RichPresenceState s;
  SetRichPresenceKind(&s, 9);
  // The update copies rate and rank into the state. The rank picks the format: 0 gives text 65
  // with the rate alone, 12 gives text 64 with both, and -1 gives none.
  UpdateRichPresence(&s);
  std::string t;
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  EXPECT_EQ(t, "Ranked match, rate 1500");
  word_ = 12;
  UpdateRichPresence(&s);
  EXPECT_EQ(s.sent, 1);
  EXPECT_TRUE(BuildRichPresenceText(s, &t));
  EXPECT_EQ(t, "Ranked match, rate 1500, rank 12");
  word_ = -1;  // not set: nothing
  UpdateRichPresence(&s);
  EXPECT_FALSE(BuildRichPresenceText(s, &t));
}

TEST_F(PresenceTest, SameKindKeepsValuesAndSentFlag) {
  RichPresenceState s;
  SetRichPresenceKind(&s, 3);
  SetRichPresenceValues(&s, 2, -1, -1);
  UpdateRichPresence(&s);
  EXPECT_EQ(s.sent, 1);
  SetRichPresenceKind(&s, 3);
  // Setting the same kind again changes nothing, so no resend is due. New values clear the flag,
  // and a new kind puts the values back to -1.
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(s.value1, 2);
  SetRichPresenceValues(&s, 3, -1, -1);
  EXPECT_EQ(s.sent, 0);
  SetRichPresenceKind(&s, 4);
  EXPECT_EQ(s.value1, -1);
}

}  // namespace
}  // namespace gumo
