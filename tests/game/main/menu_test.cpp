#include <gtest/gtest.h>

#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

using Menus = MatchFixture;

TEST_F(Menus, PausePadPausesForItsPlayerAndResumeReturns) {
  SetupVersus(4, 4);
  RecordingRecorder recorder;
  services.recorder = &recorder;
  presentation.menu.PlanItem(12, 5);  // resume after five frames
  HeadlessMatch& m = Start({{1, 400}, {1}});
  ASSERT_TRUE(RunUntilState(14));
  for (int i = 0; i < 10; ++i) Frame();
  pads.Press(2, 8);
  Frame();
  ASSERT_EQ(m.GetState(), 16u);
  EXPECT_EQ(m.GetNextState(), 14u);
  EXPECT_EQ(presentation.menu.GetOpenPlayer(), 2u);  // requester 3: player 2
  EXPECT_EQ(presentation.menu.GetOpenKind(), 27u);   // local versus
  const u32 frozen = config.made->players.back()->frame;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(config.made->players.back()->frame, frozen);  // players stand still while paused
  Frame();
  EXPECT_EQ(m.GetState(), 14u);
  EXPECT_FALSE(presentation.menu.IsOpen());
  EXPECT_EQ(CountCalls(recorder.calls, "BeginPause"), 1);
  EXPECT_EQ(CountCalls(recorder.calls, "EndPause"), 1);
  EXPECT_EQ(CountCalls(system.calls, "PauseSeAndVoices"), 1);
  EXPECT_EQ(CountCalls(system.calls, "BeginStatsMatch"), 1);
  EXPECT_EQ(CountCalls(system.calls, "EndStatsMatch"), 1);
}

TEST_F(Menus, PauseIgnoredWithoutAReadyMenuAndInALeague) {
  SetupVersus(2);
  HeadlessMatch& m = Start({{1, 400}});
  ASSERT_TRUE(RunUntilState(14));
  presentation.menu.SetReady(false);
  pads.Press(0, 8);
  Frame();
  EXPECT_EQ(m.GetState(), 14u);
  presentation.menu.SetReady(true);
  GetGameSetting()->playKind = 2;
  pads.Press(0, 8);
  Frame();
  EXPECT_EQ(m.GetState(), 14u);
  GetGameSetting()->playKind = 0;
  pads.Press(0, 8);
  Frame();
  EXPECT_EQ(m.GetState(), 16u);
}

TEST_F(Menus, PauseRestartStartsTheMatchAfresh) {
  SetupVersus(2);
  presentation.menu.PlanItem(9);  // pause menu: restart
  presentation.menu.PlanItem(7);  // end menu: leave
  HeadlessMatch& m = Start({{-1, 0}, {1}, {1}});
  ASSERT_TRUE(RunUntilState(14));
  pads.Press(0, 8);
  ASSERT_TRUE(RunToEnd());
  // The restart replays set-up of a new match: seeds and rules again (1, 2, 3, 4, 5).
  std::vector<u32> expected = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 16, 28, 29, 30, 31};
  const std::vector<u32> second = LocalMatchPath(2);
  expected.insert(expected.end(), second.begin() + 1, second.end());
  EXPECT_EQ(m.GetPath(), expected);
  EXPECT_EQ(m.GetMatchManager()->GetRoundWins(0), 2);
  EXPECT_EQ(m.GetRoundsPlayed(), 1u);
}

TEST_F(Menus, PauseLeaveGoesToTheReturnScene) {
  SetupVersus(2);
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{-1, 0}});
  ASSERT_TRUE(RunUntilState(14));
  pads.Press(0, 8);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(m.GetDecision(), kDecisionLeave);
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  EXPECT_EQ(gumo::SceneSwitcher::GetReturnScene(0), gumo::kSceneNone);
  EXPECT_EQ(CountCalls(system.calls, "ReportElapsed 1"), 1);  // leaving from the pause menu
}

// A return scene that is not built: leaving goes to the title instead of stopping on the match.
TEST_F(Menus, LeaveToASceneNotBuiltGoesToTheTitle) {
  SetupVersus(2);
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneEndlessPractice2, 0);
  const gumo::SceneFactory built = gumo::GetSceneFactory(gumo::kSceneEndlessPractice2);
  gumo::RegisterSceneFactory(gumo::kSceneEndlessPractice2, nullptr);
  presentation.menu.PlanItem(7);
  Start({{-1, 0}});
  ASSERT_TRUE(RunUntilState(14));
  pads.Press(0, 8);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneTitle);
  gumo::RegisterSceneFactory(gumo::kSceneEndlessPractice2, built);
}

// The end menu of a set match: "next set" keeps the sets, "retry" starts them again.
TEST_F(Menus, EndMenuNextSetKeepsSetsAndRetryClearsThem) {
  SetupVersus();
  presentation.hasSetCounter = true;
  presentation.menu.PlanItem(12);  // after the first set: go on
  presentation.menu.PlanItem(1);   // after the second: retry from scratch
  presentation.menu.PlanItem(7);   // after the third: leave
  HeadlessMatch& m = Start({{1}, {1}, {1}, {1}, {0}, {0}}, 2, 3);
  ASSERT_TRUE(RunUntilState(16));
  EXPECT_EQ(presentation.menu.GetOpenKind(), 42u);  // sets still to play
  ASSERT_TRUE(RunUntilState(31));
  ASSERT_TRUE(RunUntilState(16));
  EXPECT_EQ(m.GetMatchManager()->GetSetsWon(0), 2);
  EXPECT_EQ(m.GetMatchesDecided(), 2);
  ASSERT_TRUE(RunUntilState(31));
  ASSERT_TRUE(RunUntilState(14));
  EXPECT_EQ(m.GetMatchManager()->GetSetsWon(0), 0);  // retry: sets start again
  EXPECT_EQ(m.GetMatchesDecided(), 0);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(m.GetMatchManager()->GetSetsWon(1), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "SetCounter.Store 0 1"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "SetCounter.Store 0 2"), 1);
  EXPECT_GE(CountCalls(presentation.calls, "SetCounter.Reset"), 1);
}

TEST_F(Menus, EndMenuKindShowsTheSetMatchOver) {
  SetupVersus();
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}}, 2, 1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(presentation.menu.GetOpenKind(), 28u);
  (void)m;
}

TEST_F(Menus, ResultWindowComesBeforeTheEndMenu) {
  SetupVersus();
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}});
  m.useResultWindow = true;
  ASSERT_TRUE(RunToEnd());
  const std::vector<u32>& path = m.GetPath();
  const std::vector<u32> tail = {26, 27, 36, 16, 28, 29, 30, 32, 38};
  ASSERT_GE(path.size(), tail.size());
  EXPECT_EQ(std::vector<u32>(path.end() - static_cast<long>(tail.size()), path.end()), tail);
}

TEST_F(Menus, ReplaySaveWaitsForTheSaveThenReopensTheEndMenu) {
  SetupVersus();
  *GetGameSaveOptions() |= 1u << 12;
  RecordingRecorder recorder;
  recorder.saveBusyFrames = 20;
  services.recorder = &recorder;
  presentation.menu.PlanItem(23);  // save the replay
  presentation.menu.PlanItem(7);   // then leave
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(16));
  EXPECT_TRUE(presentation.menu.IsReplaySaveVariant());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(CountCalls(recorder.calls, "StartSave 0"), 1);
  EXPECT_EQ(CountCalls(recorder.calls, "StartSave 1"), 1);
  // Reopened as the plain end menu after each save step.
  EXPECT_EQ(CountCalls(presentation.calls, "Reset"), 2);
  EXPECT_EQ(CountCalls(presentation.calls, "Open 0 28"), 2);
  EXPECT_FALSE(m.IsReplaySavePending());
}

TEST_F(Menus, WithoutTheOptionTheReplaySaveIsNeverOffered) {
  SetupVersus();
  *GetGameSaveOptions() &= ~(1u << 12);
  RecordingRecorder recorder;
  services.recorder = &recorder;
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(CountCalls(recorder.calls, "StartSave "), 0);
  EXPECT_EQ(CountCalls(presentation.calls, "OpenReplaySave "), 0);
  (void)m;
}

struct DecisionCase {
  u32 decision;
  u32 playKind;
  u32 scene;
  u32 state;
};

TEST_F(Menus, DecisionsPickTheFollowUpScene) {
  const DecisionCase cases[] = {
      {0, 0, 1, 31},  {1, 0, 5, 32},  {2, 0, 8, 32},   {3, 0, 5, 32},  {5, 0, 5, 32},
      {6, 0, 5, 32},  {6, 1, 1, 32},  {6, 2, 1, 32},   {7, 0, 18, 32}, {8, 0, 15, 32},
      {9, 0, 19, 32}, {10, 0, 3, 32}, {11, 0, 13, 32}, {4, 0, 1, 32},  {12, 0, 1, 32},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.decision);
    SetupVersus();
    GetGameSetting()->playKind = c.playKind;
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    system.returnMemory.soloFlag = 0;
    HeadlessMatch& m = Start({{1}});
    m.OnMenuDecision(c.decision);
    EXPECT_EQ(m.GetFollowUpScene(), c.scene);
    EXPECT_EQ(m.GetState(), c.state);
    if (c.decision == 1) { EXPECT_EQ(system.returnMemory.soloFlag, 1); }
    match.reset();
  }
}

// After a counted league match "play on" is a rematch in the lobby: the match ends through the
// online finish with the rematch decision and the stay in the lobby, for the same scene again
// (the finish starts the league's new match); it does not play on in this scene.
TEST_F(Menus, PlayingOnAfterACountedLeagueMatchIsARematchInTheLobby) {
  struct LeagueSteps final : OfflineSteps {
    bool IsActive() const override { return true; }
    bool IsLeagueFlagSet() const override { return true; }
    bool FinishOnlineMatch(Base& m) override {
      finished.push_back(m.GetDecision());
      stay = m.IsStayInLobby();
      return true;
    }
    std::vector<u32> finished;
    bool stay = false;
  } steps;
  SetupVersus();
  GetGameSetting()->playKind = kPlayLeague;
  services.online = &steps;
  presentation.menu.PlanItem(kItemContinue);
  HeadlessMatch& m = Start({{1}, {1}}, 2, 1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(presentation.menu.GetOpenKind(), static_cast<u32>(kEndLeagueSetOver));
  EXPECT_EQ(steps.finished, std::vector<u32>{kDecisionRematch});
  EXPECT_TRUE(steps.stay);
  EXPECT_EQ(m.GetFollowUpScene(), gumo::SceneSwitcher::GetCurrentScene());
}

// Both waiting rooms set their matches up as play kind 2: after the match a room (its room flag
// set, no league flag) gets the menu that plays again, goes back to the room or leaves the lobby,
// as a counted league match does; only an uncounted league match offers the league menu.
TEST_F(Menus, EndMenuKindOfPlayKindTwoReadsTheRoomFlagAsTheLeagueFlag) {
  struct Case {
    bool league, room;
    u32 kind;
  };
  const Case cases[] = {{true, false, kEndLeagueSetOver}, {false, false, kEndLeagueUncounted}, {false, true, kEndLeagueSetOver}};
  auto* const offline = services.online;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.league << " " << c.room);
    struct Steps final : OfflineSteps {
      bool league = false, room = false;
      bool IsActive() const override { return true; }
      bool IsLeagueFlagSet() const override { return league; }
      bool IsInternetRoom() const override { return room; }
    } steps;
    steps.league = c.league;
    steps.room = c.room;
    SetupVersus();
    GetGameSetting()->playKind = kPlayLeague;
    services.online = &steps;
    HeadlessMatch& m = Start({{1}});
    EXPECT_EQ(m.GetEndMenuKind(), c.kind);
    match.reset();
    services.online = offline;
  }
}

TEST_F(Menus, DemoLeavesToTitleAfterAButtonAndToLogoAfterTheTimer) {
  for (const bool press : {true, false}) {
    SCOPED_TRACE(press);
    SetupDemoMatch({1, 2});
    HeadlessMatch& m = Start({{-1}});
    ASSERT_TRUE(RunUntilState(14));
    if (press) pads.Press(3, 0x2000);
    ASSERT_TRUE(RunToEnd(5000));
    EXPECT_EQ(m.IsDemoAborted(), press);
    EXPECT_EQ(m.GetFollowUpScene(), press ? gumo::kSceneTitle : gumo::kSceneLogo);
    match.reset();
  }
}

struct KindCase {
  u32 gameType;
  u32 playKind;
  u32 pauseKind;
};

TEST_F(Menus, PauseMenuKindByMatch) {
  const KindCase cases[] = {{0, 0, 24}, {0, 3, 35}, {1, 0, 27}, {1, 1, 27}, {1, 2, 4},
                            {2, 0, 5},  {3, 0, 6},  {6, 0, 6},  {5, 0, 44}, {7, 0, 1}};
  SetupVersus();
  HeadlessMatch& m = Start({{1}});
  for (const KindCase& c : cases) {
    GetGameSetting()->gameType = c.gameType;
    GetGameSetting()->playKind = c.playKind;
    EXPECT_EQ(m.GetPauseMenuKind(), c.pauseKind) << c.gameType << " " << c.playKind;
  }
  GetGameSetting()->gameType = 0;
  GetGameSetting()->playKind = 0;
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneTitle, 0);
  EXPECT_EQ(m.GetPauseMenuKind(), 22u);
  EXPECT_EQ(m.GetEndMenuKind(), 23u);
  GetGameSetting()->playKind = 3;
  EXPECT_EQ(m.GetEndMenuKind(), 36u);
  GetGameSetting()->replayListFlag = 1;
  EXPECT_EQ(m.GetEndMenuKind(), 37u);
}

TEST_F(Menus, RetireChordStopsTheCpusAndThePersonWins) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key);
    SetupVersusCpuMatch(1, 3);  // a person against two CPUs
    HeadlessMatch& m = Start({{-1}});
    ASSERT_TRUE(RunUntilState(14));
    for (int i = 0; i < 5; ++i) Frame();
    // Not the whole chord: nothing happens.
    pads.Hold(0, 0xF01);
    pads.Press(0, 0x001);
    Frame();
    EXPECT_FALSE(m.IsRetireRequested());
    if (key) {
      pads.PressKey(0x3F);
    } else {
      pads.Hold(0, 0xF03 | 0x3000);  // buttons outside the chord's mask do not matter
      pads.Press(0, 0x002);
    }
    Frame();
    EXPECT_TRUE(m.IsRetireRequested());
    EXPECT_EQ(m.GetState(), 14u);  // the chord opens no menu
    pads.Hold(0, 0);
    ASSERT_TRUE(RunUntilState(15));
    ASSERT_TRUE(RunUntilState(25));
    EXPECT_EQ(m.GetMatchManager()->GetRoundWins(0), 1);
    EXPECT_EQ(m.GetMatchManager()->GetRoundWins(1), 0);
    match.reset();
  }
}

// A match of the five-to-eight-player set-up (a tournament's match) is played by the game
// setting's players: their records' pad fields name the controllers; the set-up's eight entrant
// records are not the match's.
TEST_F(Menus, EndMenuOpensForTheFirstPersonInEightPlayerMatches) {
  SetupVersus(2, 3);
  HeadlessMatch& m = Start({{1}});
  GetGameSetting()->gameType = 4;
  GetPlayerSetting(0)->flags = 1 << kFlagCpuShift;
  GetPlayerSetting(1)->pad = 2;
  GetPlayerSetting(2)->pad = 3;
  GetPlayerSetting(2)->flags = kFlagSetWon;
  // An entrant record of the set-up that is no player of the match names no controller.
  GameSetting8PRecord* r = GetGameSetting8P();
  r->playerCount = 8;
  r->players[0].pad = 1;
  r->players[0].flags = kFlagSetWon;
  EXPECT_EQ(m.GetFirstPersonPad(), 3u);  // the last set's winner first
  GetPlayerSetting(2)->flags = 0;
  EXPECT_EQ(m.GetFirstPersonPad(), 2u);
  u32 pad = 9;
  pads.Press(3, 8);
  EXPECT_TRUE(m.IsAnyPersonButtonTriggered(8, &pad));
  EXPECT_EQ(pad, 3u);
  pads.EndFrame();
  pads.Press(0, 8);  // pad 0 is no person's
  EXPECT_FALSE(m.IsAnyPersonButtonTriggered(8, &pad));
  pads.EndFrame();
  pads.Press(1, 8);  // nor pad 1 (an entrant's who does not play)
  EXPECT_FALSE(m.IsAnyPersonButtonTriggered(8, &pad));
}

// The pause menu of a tournament's match: with a person playing the two items of people (continue,
// quit); a match of two CPUs that people watch offers to leave it back to the bracket, whatever
// people the tournament's other entrants are.
TEST_F(Menus, EightPlayerPauseKindFollowsTheMatchsPlayers) {
  SetupVersus(0, 2);
  HeadlessMatch& m = Start({{1}});
  GetGameSetting()->gameType = 4;
  GameSetting8PRecord* r = GetGameSetting8P();
  r->playerCount = 4;
  r->players[0].flags = 0;  // a person among the entrants
  EXPECT_EQ(m.GetPauseMenuKind(), 10u) << "CPUs only: 1, 15, 19";
  GetPlayerSetting(1)->flags = 0;
  EXPECT_EQ(m.GetPauseMenuKind(), 9u) << "a person plays: 1, 19";
}

TEST_F(Menus, WithoutAMenuObjectTheMatchEndsAfterItsDecision) {
  SetupVersus();
  presentation.hasMenu = false;
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(m.GetPath(), LocalMatchPath(2));
  EXPECT_EQ(m.GetDecision(), kDecisionLeave);
}

}  // namespace
}  // namespace Gumo::Main::Testing
