// The set counter of a set match: its caps, the shared match point over teams, and its plates
// and marks on a two-player and a four-player match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/set_counter.h"
#include "src/game/view/stage_bg8p.h"
#include "src/graphic/sprite.h"
#include "tests/graphic/png_image.h"
#include "src/graphic/text/message_manager.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class SetCounterScene : public MatchViewFixture {
 protected:
  // A versus match of `players` CPUs that needs `sets` sets, in play.
  SetCounter* Start(u8 players, u32 sets) {
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->setsToWin = static_cast<u8>(sets);
    StartVersus(1, players, players, 0);
    if (!RunUntilState(Main::Base::kStatePlay, 2000)) return nullptr;
    return SetCounter::Get();
  }
  static void SetTeam(u32 player, u32 team) {
    PlayerSettingRecord* r = GetPlayerSetting(player);
    r->flags = static_cast<u16>((r->flags & ~kFlagTeamMask) | (team << kFlagTeamShift));
  }
};

TEST_F(SetCounterScene, CountsStopAtOneHundred) {
  SetCounter* c = Start(2, 3);
  ASSERT_NE(c, nullptr);
  c->SetPoints(0, 250);
  EXPECT_EQ(c->GetPoints(0), 100u);
  c->SetPoints(1, 99);
  c->AddTeamPoints(1, 1);
  c->AddTeamPoints(1, 7);
  EXPECT_EQ(c->GetPoints(1), 100u);
  c->SetPoints(4, 5);
  c->AddTeamPoints(9, 5);
  EXPECT_EQ(c->GetPoints(4), 0u);
  EXPECT_EQ(c->GetShownPoints(0), 0u) << "shown follows only when committed";
  c->CommitShown();
  EXPECT_EQ(c->GetShownPoints(0), 100u);
  EXPECT_EQ(c->GetShownPoints(7), 0u);
  // A retry restores what was saved; a reset clears both.
  c->SaveState();
  c->SetPoints(0, 1);
  c->RestoreSavedState();
  EXPECT_EQ(c->GetPoints(0), 100u);
  c->ResetAll();
  c->RestoreSavedState();
  EXPECT_EQ(c->GetPoints(0), 0u);
  EXPECT_EQ(c->GetShownPoints(1), 0u);
}

// Sets to win 3: a member stands at match point with 2 points. Teams by the set-up records'
// team ids (a player without one is a side of its own); two records even with one team.
TEST_F(SetCounterScene, SharedMatchPointOverTeams) {
  SetCounter* c = Start(2, 3);
  ASSERT_NE(c, nullptr);
  // The teams of four set-up records (the counter reads the store's player count).
  GetGameSetting()->playerCount = 4;
  struct Case {
    u32 teams[4];
    u32 points[4];
    bool shared;
    u8 flags[4];
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {2, 2, 0, 0}, true, {1, 1, 0, 0}},   // no ids: every player a side
      {{0, 0, 0, 0}, {2, 0, 0, 0}, false, {}},            // one side at point
      {{1, 0, 1, 0}, {0, 2, 2, 0}, true, {0, 1, 1, 0}},   // a team and two players on their own
      {{1, 2, 1, 2}, {2, 0, 0, 2}, true, {1, 0, 0, 1}},   // two teams, one member each at point
      {{1, 2, 1, 2}, {2, 0, 2, 0}, false, {}},            // both at point are team 1
      {{1, 2, 3, 4}, {0, 1, 2, 5}, true, {0, 0, 1, 1}},   // four teams
      {{1, 1, 1, 1}, {2, 2, 2, 2}, false, {}},            // a single team is one record
      {{1, 2, 3, 4}, {1, 1, 1, 1}, false, {}},            // nobody one short
  };
  for (const Case& k : cases) {
    for (u32 p = 0; p < 4; ++p) {
      SetTeam(p, k.teams[p]);
      c->SetPoints(p, k.points[p]);
    }
    u8 flags[4] = {9, 9, 9, 9};
    EXPECT_EQ(c->CheckSharedMatchPoint(flags, 4), k.shared) << k.teams[0] << k.teams[1] << k.teams[2] << k.teams[3];
    if (k.shared) {
      for (u32 p = 0; p < 4; ++p) EXPECT_EQ(flags[p], k.flags[p]) << p;
    } else {
      for (u8 f : flags) EXPECT_EQ(f, 9) << "flags are copied out only for a shared match point";
    }
  }
  // A short flag array takes only its count.
  SetTeam(0, 1);
  SetTeam(1, 2);
  c->SetPoints(0, 2);
  c->SetPoints(1, 2);
  u8 one[2] = {0, 7};
  EXPECT_TRUE(c->CheckSharedMatchPoint(one, 1));
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(one[1], 7);
  EXPECT_TRUE(c->CheckSharedMatchPoint(nullptr, 0));
  GetGameSetting()->playerCount = 2;
}

// Two players: two plates at (867, 942) and (1053, 942) that show the committed counts, and one
// mark at (960, 846) shown while the manager says both sides stand one set short.
TEST_F(SetCounterScene, TwoPlayerPlatesAndMark) {
  SetCounter* c = Start(2, 2);
  ASSERT_NE(c, nullptr);
  const SetCounterDrawer* plates = c->GetPlateDrawer();
  const MatchPointDrawer* marks = c->GetMarkDrawer();
  ASSERT_NE(plates, nullptr);
  ASSERT_NE(marks, nullptr);
  EXPECT_FALSE(plates->IsWide());
  RunFrame(false);
  const float at[2][2] = {{867, 942}, {1053, 942}};
  for (int n = 0; n < 2; ++n) {
    ASSERT_NE(plates->GetPlate(n), nullptr);
    EXPECT_TRUE(plates->GetPlate(n)->IsVisible());
    EXPECT_FLOAT_EQ(plates->GetPlate(n)->GetPosition().x, at[n][0]);
    EXPECT_FLOAT_EQ(plates->GetPlate(n)->GetPosition().y, at[n][1]);
    EXPECT_EQ(plates->GetWrittenValue(n), 0);
    EXPECT_TRUE(plates->GetText(n)->IsVisible());
  }
  EXPECT_FALSE(plates->GetPlate(2)->IsVisible());
  ASSERT_NE(marks->GetMark(0), nullptr);
  EXPECT_EQ(marks->GetMark(1), nullptr) << "one mark in the narrow layout";
  EXPECT_FLOAT_EQ(marks->GetMark(0)->GetPosition().x, 960);
  EXPECT_FLOAT_EQ(marks->GetMark(0)->GetPosition().y, 846);
  EXPECT_FALSE(marks->GetMark(0)->IsVisible());
  // New points show on the plate only once committed, on the next frame.
  c->SetPoints(1, 1);
  RunFrame(false);
  EXPECT_EQ(plates->GetWrittenValue(1), 0);
  c->CommitShown();
  RunFrame(false);
  EXPECT_EQ(plates->GetWrittenValue(1), 1);
  // The mark follows the manager's shared flag, which asks the counter.
  c->SetPoints(0, 1);
  root->GetMatchManager()->ResetMatch();
  RunFrame(false);
  EXPECT_TRUE(root->GetMatchManager()->IsMatchPointShared());
  EXPECT_TRUE(marks->GetMark(0)->IsVisible());
  EXPECT_GE(marks->GetScale(), 0.95f);
  EXPECT_LE(marks->GetScale(), 1.05f);
}

// Four players (scene 26): a plate on each column's header at (199, 60), (617, 60), (1037, 60),
// (1455, 60), drawn from the background's frame texture, with that column's committed count.
TEST_F(SetCounterScene, FourPlayerPlatesStandOnTheColumns) {
  SetCounter* c = Start(4, 2);
  ASSERT_NE(c, nullptr);
  const SetCounterDrawer* plates = c->GetPlateDrawer();
  ASSERT_NE(plates, nullptr);
  EXPECT_TRUE(plates->IsWide());
  c->SetPoints(2, 1);
  c->CommitShown();
  RunFrame(false);
  const P8P::Bg8P* bg = P8P::Bg8P::Get();
  ASSERT_NE(bg, nullptr);
  const float x[4] = {199, 617, 1037, 1455};
  for (int n = 0; n < 4; ++n) {
    ASSERT_NE(plates->GetPlate(n), nullptr);
    EXPECT_TRUE(plates->GetPlate(n)->IsVisible()) << n;
    EXPECT_EQ(plates->GetPlate(n)->GetTexture(), bg->GetFrameTexture());
    EXPECT_FLOAT_EQ(plates->GetPlate(n)->GetPosition().x, x[n]);
    EXPECT_FLOAT_EQ(plates->GetPlate(n)->GetPosition().y, 60);
    EXPECT_EQ(plates->GetWrittenValue(n), n == 2 ? 1 : 0);
    EXPECT_TRUE(plates->GetText(n)->IsVisible());
  }
  // A rewritten count replaces the one before: the writer holds only the new one.
  EXPECT_EQ(PlacedText(plates->GetText(2)), u"1");
  RunFrame(true);
  if (const char* dir = std::getenv("GUMO_DUMP_DIR")) gumo::test::WritePng(std::string(dir) + "/wide.png", Capture());
  // The third column's plate over its win counter (the next pieces beside it vary with the seed).
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 985, 35, 140, 60), "set_counter_wide_plate"));
}

TEST_F(SetCounterScene, OneSetToWinHasNoDrawersButCounts) {
  SetCounter* c = Start(2, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetPlateDrawer(), nullptr);
  EXPECT_EQ(c->GetMarkDrawer(), nullptr);
  c->SetPoints(0, 1);
  EXPECT_EQ(c->GetPoints(0), 1u);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
