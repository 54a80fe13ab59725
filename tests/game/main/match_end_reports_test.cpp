/*
 * Checks the events a finished match sends to its achievement sink, and the one-shot timer of a
 * delayed sound. Each achievement case starts from the facts of a classic versus match, changes a
 * few fields, and compares the whole list of reports with the expected one. Reports are flattened
 * to strings, so a wrong user, event, value, count or order fails the comparison. The timer test
 * passes its own clock values and waits for nothing.
 */
#include "src/game/main/match_end_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gumo::Main {
namespace {

// Both are nonzero because user 0 stands for a player without a local user, who reports nothing.
constexpr uint64_t kMain = 0x1111, kSecond = 0x2222;

// "user:event:value" for every report, in order.
std::vector<std::string> Report(const MatchAchievementFacts& f) {
  std::vector<std::string> out;
  // The sink writes into a local by reference, so every report has to arrive before the call
  // returns.
  ReportMatchAchievements(f, [&out](uint64_t user, int event, i32 value) {
    out.push_back(std::to_string(user) + ":" + std::to_string(event) + ":" + std::to_string(value));
  });
  return out;
}

// Must build the same text as the sink in Report, since the two are compared as strings.
std::string E(uint64_t user, int event, i32 value) {
  return std::to_string(user) + ":" + std::to_string(event) + ":" + std::to_string(value);
}

// The per-player reports of a player with statistics 1..15 (7 and 8 zero: not reported).
std::vector<std::string> PlayerEvents(uint64_t user, i32 ruleValue) {
  // Each value is the statistic's index plus one: event 23 carries 7 from statistics[6], and the
  // next, event 13, carries 10 from statistics[9]. The rule event comes last, with 0 for rule 1
  // and 1 for rule 0.
  return {E(user, 38, 1), E(user, 6, 2),  E(user, 7, 3),  E(user, 8, 4),  E(user, 9, 5),  E(user, 10, 6),
          E(user, 23, 7), E(user, 13, 10), E(user, 17, 11), E(user, 26, 12), E(user, 29, 13), E(user, 32, 14),
          E(user, 35, 15), E(user, 1, ruleValue)};
}

MatchAchievementPlayer Human(uint64_t user) {
  MatchAchievementPlayer p;
  p.present = true;
  p.human = true;
  p.user = user;
  for (u32 i = 0; i < 15; ++i) p.statistics[i] = i + 1;
  p.statistics[7] = p.statistics[8] = 0;
  return p;
}

MatchAchievementPlayer Computer() {
  MatchAchievementPlayer p;
  p.present = true;
  // A nonzero statistic, so a computer reported by mistake would add an entry to the list.
  p.statistics[0] = 99;
  return p;
}

MatchAchievementFacts Versus() {
  MatchAchievementFacts f;
  f.gameType = 0;
  f.playKind = 0;
  f.rule = 1;  // classic
  f.mainUser = kMain;
  f.players[0] = Human(kMain);
  f.players[1] = Computer();
  return f;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MatchAchievements, EachKindOfMatchReportsItsEvents) {
  struct Case {
    const char* what;
    MatchAchievementFacts facts;
    std::vector<std::string> want;
  };
  std::vector<Case> cases;
  cases.push_back({"versus the computer, classic", Versus(), Join(PlayerEvents(kMain, 0), {E(kMain, 2, -1)})});
  {
    MatchAchievementFacts f = Versus();
    f.rule = 0;
    f.players[1] = Human(kSecond);
    cases.push_back({"two people, fever: each reports and each played",
                     f,
                     Join(Join(PlayerEvents(kMain, 1), {E(kMain, 2, -1)}),
                          Join(PlayerEvents(kSecond, 1), {E(kSecond, 2, -1)}))});
  }
  {
    MatchAchievementFacts f = Versus();
    f.playKind = 3;
    cases.push_back({"replay playback reports nothing", f, {}});
  }
  {
    MatchAchievementFacts f = Versus();
    f.gameType = 3;
    f.players[0] = Computer();
    cases.push_back({"attract demo of computers reports nothing", f, {}});
  }
  {
    MatchAchievementFacts f = Versus();
    f.retired = true;
    cases.push_back({"a retired computer: statistics, but no match played", f, PlayerEvents(kMain, 0)});
  }
  {
    MatchAchievementFacts f = Versus();
    f.players[0].user = 0;
    cases.push_back({"a player without a local user reports nothing", f, {}});
  }
  {
    MatchAchievementFacts f = Versus();
    f.challengeKind = 1;
    cases.push_back({"score challenge adds its flag event",
                     f,
                     Join(Join(PlayerEvents(kMain, 0), {E(kMain, 43, -1)}), {E(kMain, 2, -1)})});
  }
  {
    MatchAchievementFacts f = Versus();
    f.gameType = 4;
    f.players[1] = Human(kSecond);
    f.players[1].statistics[0] = 50;
    // Slot 1 belongs to kSecond, yet its reports are expected under kMain; the 50 tells them from
    // those of slot 0.
    std::vector<std::string> second = PlayerEvents(kMain, 0);
    second[0] = E(kMain, 38, 50);
    cases.push_back({"tournament: every person as the user of slot 0, one match played",
                     f,
                     Join(Join(PlayerEvents(kMain, 0), second), {E(kMain, 2, -1)})});
  }
  {
    MatchAchievementFacts f = Versus();
    f.playKind = 2;
    f.localSlot = 1;
    f.players[0] = Human(0);  // the opponent on the other machine
    f.players[1] = Human(kMain);
    f.players[1].statistics[0] = 77;
    std::vector<std::string> local = PlayerEvents(kMain, 0);
    local[0] = E(kMain, 38, 77);
    cases.push_back({"online league: the league match, then the local player's statistics",
                     f,
                     Join(Join({E(kMain, 14, -1)}, local), {E(kMain, 2, -1)})});
    // Reuses the league facts with localSlot still 1; the case above holds its own copy. Only the
    // leading event changes, from 14 to 20.
    f.clubMatching = true;
    cases.push_back({"online league of club matches", f, Join(Join({E(kMain, 20, -1)}, local), {E(kMain, 2, -1)})});
  }
  for (const Case& c : cases) EXPECT_EQ(Report(c.facts), c.want) << c.what;
}

// These facts would produce reports, so the empty sink is really reached.
TEST(MatchAchievements, NoSinkNoCrash) { ReportMatchAchievements(Versus(), nullptr); }

TEST(DelayedSoundTest, DueOnceAtLeastTheDelayAfterArming) {
  DelayedSound sound;
  EXPECT_FALSE(sound.Take(5000));  // never armed
  sound.Arm(10000);
  EXPECT_FALSE(sound.Take(10000));
  EXPECT_FALSE(sound.Take(10000 + DelayedSound::kDelayMs - 1));
  EXPECT_TRUE(sound.Take(10000 + DelayedSound::kDelayMs));
  EXPECT_FALSE(sound.Take(10000 + DelayedSound::kDelayMs + 1));  // once only
  EXPECT_FALSE(sound.Take(99999));
  // Taking the sound used it up, so only a new Arm makes it due; 30000 is late enough as long as
  // the delay is at most 10000 ms.
  sound.Arm(20000);  // a later match arms it again
  EXPECT_TRUE(sound.Take(30000));
}

}  // namespace
}  // namespace Gumo::Main
