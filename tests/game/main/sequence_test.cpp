#include <gtest/gtest.h>

#include "src/game/main/tutorial.h"
#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

using Sequence = MatchFixture;

TEST_F(Sequence, BestOfThreeFollowsTheLocalMatchPath) {
  SetupVersus();
  presentation.menu.PlanItem(7);  // the end menu: leave
  HeadlessMatch& m = Start({{1}, {0}, {1}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(m.GetPath(), LocalMatchPath(3));
  Manager* mgr = m.GetMatchManager();
  EXPECT_EQ(mgr->GetRoundWins(0), 2);
  EXPECT_EQ(mgr->GetRoundWins(1), 1);
  EXPECT_EQ(mgr->GetSetsWon(0), 1);
  EXPECT_EQ(mgr->GetSetsWon(1), 0);
  EXPECT_EQ(m.GetRoundsPlayed(), 2u);
  EXPECT_EQ(m.GetMatchesDecided(), 1);
  // Only the set's winner carries the set-won mark.
  EXPECT_NE(GetPlayerSetting(0)->flags & kFlagSetWon, 0);
  EXPECT_EQ(GetPlayerSetting(1)->flags & kFlagSetWon, 0);
  // Leaving goes back to the scene the match was started from.
  EXPECT_EQ(m.GetFollowUpScene(), gumo::kSceneMainMenu);
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  // Statistics start once per match; the end-of-match report comes at the decision.
  EXPECT_EQ(CountCalls(system.calls, "StartStatsMatch"), 1);
  EXPECT_EQ(CountCalls(system.calls, "ReportElapsed 0"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "PlayStartCutIn"), 1);
}

// A match that ends in the middle of play (as a lost connection ends it, with the keys still
// playing the pieces) hands the keys back to the menus' buttons for the next scene.
TEST_F(Sequence, AMatchThatEndsMidPlayGivesTheKeysBackToTheMenus) {
  SetupVersus();
  Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(9));
  pads.SetMouseControlMode(1);  // what a closed pause or end menu leaves behind
  match.reset();
  EXPECT_EQ(pads.MouseControlMode(), 0u);
}

TEST_F(Sequence, FadesGateTheRoundStartAndTheLeave) {
  SetupVersus();
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(9));
  // From black to normal takes the 16 frames of the fade.
  EXPECT_EQ(CountCalls(presentation.calls, "FadeToNormal 16"), 16);
  ASSERT_TRUE(RunUntilState(28));
  presentation.calls.clear();
  ASSERT_TRUE(RunUntilState(30));
  EXPECT_EQ(CountCalls(presentation.calls, "FadeToBlack 8"), 8);
  (void)m;
}

// The registry's user-left flag is taken every frame, in any state, and leaves the path alone.
TEST_F(Sequence, UserLeftFlagFollowsTheRegistryEveryFrame) {
  SetupVersus();
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}});
  struct Step {
    u32 untilState;
    bool registry;
  };
  const Step steps[] = {{1, true}, {9, false}, {14, true}, {15, true}, {25, false}, {16, true}};
  for (const Step& st : steps) {
    system.userLeft = st.registry;
    ASSERT_TRUE(RunUntilState(st.untilState)) << st.untilState;
    Frame();
    EXPECT_EQ(m.IsUserLeft(), st.registry) << "state " << m.GetState();
  }
  system.userLeft = false;
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(m.IsUserLeft());
  EXPECT_EQ(m.GetPath(), LocalMatchPath(2));
}

TEST_F(Sequence, DrawRoundCountsForNobody) {
  SetupVersus();
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{-2}, {1}, {1}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(m.GetPath(), LocalMatchPath(3));
  EXPECT_EQ(m.GetMatchManager()->GetRoundWins(0), 2);
  EXPECT_EQ(m.GetMatchManager()->GetRoundWins(1), 0);
  EXPECT_EQ(m.GetMatchManager()->GetSetsWon(0), 1);
}

TEST_F(Sequence, MatchEndWaitsForTheButtonLockOrTheTimer) {
  SetupVersus();
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(20));
  EXPECT_EQ(m.GetWaitTimer(), 223u);
  // The menu button ends the wait at once.
  pads.Press(0, 1);
  Frame();
  EXPECT_EQ(m.GetState(), 21u);
}

TEST_F(Sequence, TimerEndsTheMatchEndDisplay) {
  SetupVersus();
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(20));
  int frames = 0;
  while (m.GetState() == 20 && frames < 1000) {
    Frame();
    frames++;
  }
  EXPECT_EQ(frames, 223);
}

TEST_F(Sequence, SkipPlayEndsTheRoundAndLeaves) {
  SetupVersus();
  HeadlessMatch& m = Start({{-1}});
  m.SetSkipPlay(true);
  ASSERT_TRUE(RunToEnd(5000));
  const std::vector<u32> expected = {0, 1, 2, 3, 4, 5, 8, 9, 15, 25, 26, 28, 29, 30, 32, 38};
  EXPECT_EQ(m.GetPath(), expected);
  EXPECT_EQ(m.GetDecision(), kDecisionLeave);
}

TEST_F(Sequence, HoldKeepsTheRoundFromStarting) {
  SetupVersus();
  HeadlessMatch& m = Start({{1}});
  m.SetHold(true);
  ASSERT_TRUE(RunUntilState(9));
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(m.GetState(), 9u);
  m.SetHold(false);
  Frame();
  EXPECT_EQ(m.GetState(), 12u);
}

TEST_F(Sequence, NowLoadingScreenClosesBeforeTheFirstRound) {
  SetupVersus();
  presentation.nowLoading = true;
  HeadlessMatch& m = Start({{1}, {1}});
  m.SetLoadingToken(true);
  ASSERT_TRUE(RunUntilState(9));
  const std::vector<u32> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(m.GetPath(), expected);
  EXPECT_EQ(CountCalls(presentation.calls, "CloseNowLoading"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "ReleaseLoadingToken"), 1);
}

TEST_F(Sequence, GameStartEffectHoldsPlayButAllowsPause) {
  SetupVersus(2);
  presentation.gameStartFrames = 30;
  HeadlessMatch& m = Start({{1}});
  ASSERT_TRUE(RunUntilState(13));
  Frame();
  EXPECT_EQ(m.GetState(), 13u);
  pads.Press(1, 8);
  Frame();
  EXPECT_EQ(m.GetState(), 16u);
  EXPECT_EQ(m.GetNextState(), 13u);
}

// Until the round runs the keyboard reads as the menus' buttons, so Escape, the key that pauses a
// running round, pauses during the start call by itself, for the keyboard's player only; once the
// round runs it pauses through the pause button its key layout gives, and the bare key does
// nothing more. Enter (decide) pauses nothing.
struct PauseKeyCase {
  u32 key;
  u32 keyboardPad;  // 4: no player reads the keyboard
  bool duringCall;
  u32 requester;  // the player + 1 the menu opens for; 0: no pause
};

void PrintTo(const PauseKeyCase& c, std::ostream* os) {
  *os << "key " << c.key << ", keyboard pad " << c.keyboardPad << (c.duringCall ? ", during the call" : ", during play");
}

class PauseKeys : public MatchFixture, public ::testing::WithParamInterface<PauseKeyCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PauseKeys,
                         ::testing::Values(PauseKeyCase{0x01, 1, true, 2}, PauseKeyCase{0x01, 0, true, 1},
                                           PauseKeyCase{0x01, 4, true, 0},
                                           PauseKeyCase{0x1C, 1, true, 0}, PauseKeyCase{0x01, 1, false, 0}));

TEST_P(PauseKeys, PauseTheKeyboardsPlayerDuringTheStartCall) {
  const PauseKeyCase c = GetParam();
  SetupVersus(2);
  presentation.gameStartFrames = c.duringCall ? 30 : 0;
  pads.SetKeyboardPad(c.keyboardPad);
  HeadlessMatch& m = Start({{1}});
  ASSERT_TRUE(RunUntilState(c.duringCall ? 13 : 14));
  Frame();
  ASSERT_EQ(m.GetState(), c.duringCall ? 13u : 14u);
  pads.PressKey(c.key);
  Frame();
  if (c.requester == 0) {
    EXPECT_NE(m.GetState(), 16u);
  } else {
    ASSERT_EQ(m.GetState(), 16u);
    EXPECT_EQ(presentation.menu.GetOpenPlayer(), c.requester - 1);
  }
}

TEST_F(Sequence, RecorderFollowsMatchAndRounds) {
  SetupVersus();
  RecordingRecorder recorder;
  services.recorder = &recorder;
  presentation.menu.PlanItem(7);  // after the replay-save offer
  HeadlessMatch& m = Start({{1}, {0}, {0}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(CountCalls(recorder.calls, "WriteHeader"), 1);
  EXPECT_EQ(CountCalls(recorder.calls, "BeginRound"), 3);
  EXPECT_EQ(CountCalls(recorder.calls, "SetRoundSeed"), 3);
  EXPECT_EQ(CountCalls(recorder.calls, "StoreRuleSettings"), 1);
  EXPECT_EQ(CountCalls(recorder.calls, "EndRound"), 3);
  EXPECT_EQ(CountCalls(recorder.calls, "FinishRecord"), 1);
  EXPECT_EQ(CountCalls(recorder.calls, "RefreshPlayerCopies"), 1);
  // The recorded seed is the one the round was played with.
  EXPECT_EQ(recorder.roundSeed >> 16, 0u);
  EXPECT_EQ(m.GetMatchManager()->GetSetsWon(1), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "ShowReplayCut recorded"), 0);
}

class Scripts : public ITutorialScripts {
 public:
  void RunPhase(u32 phase, u32 slot) override { phases.push_back(phase * 10 + slot); }
  std::vector<u32> phases;
};
class Hook : public Tutorial {
 public:
  explicit Hook(gumo::TaskBase* t) : Tutorial(t) {}
  void OnLessonCleared(u32 p) override { cleared.push_back(p); }
  void OnLessonFailed(u32 p) override { failed.push_back(p); }
  std::vector<u32> cleared, failed;
};

TEST(TutorialHook, ReportsReachOnlyALiveHookWithScripts) {
  gumo::TaskManager::Init();
  NotifyTutorialPhase(0, 0);  // no hook: nothing
  EXPECT_EQ(GetTutorial(), nullptr);
  Scripts scripts;
  {
    Hook hook(nullptr);
    EXPECT_EQ(GetTutorial(), &hook);
    NotifyTutorialPhase(3, 1);  // no script manager yet: nothing
    hook.SetScriptManager(&scripts);
    NotifyTutorialPhase(4, 1);
    NotifyLessonCleared(1);
    NotifyLessonFailed(0);
    EXPECT_EQ(scripts.phases, std::vector<u32>{41});
    EXPECT_EQ(hook.cleared, std::vector<u32>{1});
    EXPECT_EQ(hook.failed, std::vector<u32>{0});
  }
  EXPECT_EQ(GetTutorial(), nullptr);
  NotifyTutorialPhase(5, 0);
  EXPECT_EQ(scripts.phases.size(), 1u);
  gumo::TaskManager::Term();
}

TEST_F(Sequence, LessonHookHearsSetUpRoundStartsAndPlay) {
  SetupVersus();
  Scripts scripts;
  Hook hook(nullptr);
  hook.SetScriptManager(&scripts);
  HeadlessMatch& m = Start({{1}, {1}});
  // A lesson's round end leaves the match between rounds (decision 6).
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(scripts.phases, (std::vector<u32>{0, 20}));
  EXPECT_EQ(m.GetDecision(), kDecisionLeave);
}

TEST_F(Sequence, RandomCharactersAreDrawnOnceAtTheMatchStart) {
  SetupVersus();
  for (u32 n = 0; n < 2; ++n) {
    PlayerSettingRecord r = *GetPlayerSetting(n);
    r.flags = static_cast<u16>((r.flags & ~(3u << kFlagRandomCharShift)) | ((n == 0 ? 2u : 1u) << kFlagRandomCharShift));
    r.strength = 0xFFFF;
    r.character = -1;
    SetPlayerSetting(n, r);
  }
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(3));
  const PlayerSettingRecord* a = GetPlayerSetting(0);
  EXPECT_GE(a->character, 0);
  EXPECT_LT(a->character, 24);
  EXPECT_EQ(a->strength & 3, 1);              // bit 0 kept, auto play (bit 1) cleared
  EXPECT_EQ(a->strength & 0xFFC0, 0);         // strength bits above the pick cleared
  EXPECT_EQ(a->strength >> 2, CharacterCpuStrength(a->character));
  // A field of 1 becomes 2 and draws nothing yet.
  const PlayerSettingRecord* b = GetPlayerSetting(1);
  EXPECT_EQ((b->flags >> kFlagRandomCharShift) & 3, 2);
  EXPECT_EQ(b->character, -1);
  (void)m;
}

TEST_F(Sequence, StoppedSequenceAndFreeStatesDoNothing) {
  SetupVersus();
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunToEnd());
  const size_t pathLength = m.GetPath().size();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(m.GetState(), Base::kStopped);
  EXPECT_EQ(m.GetPath().size(), pathLength);
}

}  // namespace
}  // namespace Gumo::Main::Testing

namespace Gumo::Main::Testing {
namespace {

class FakeReplay : public IReplayPlayer {
 public:
  CallLog calls;
  u32 seed = 0x1234;
  bool seeking = false, seekPending = false, streamsDone = false, ended = false, cut = false;
  void StartPlayback() override { calls.push_back("StartPlayback"); }
  void BeginRound() override { calls.push_back("BeginRound"); }
  u32 GetRoundSeed() const override { return seed; }
  bool IsSeeking() const override { return seeking; }
  bool IsSeekPending() const override { return seekPending; }
  void AllowHistory() override { calls.push_back("AllowHistory"); }
  bool AreAllStreamsFinished() const override { return streamsDone; }
  bool IsEnded() const override { return ended; }
  void EndRound() override { calls.push_back("EndRound"); }
  void HideHistoryOnEnd() override { calls.push_back("HideHistoryOnEnd"); }
  void StartSave(u32 kind) override { calls.push_back("StartSave " + std::to_string(kind)); }
  bool IsSaveBusy() const override { return false; }
  void SetSaveFlowState(u32 s) override { calls.push_back("SetSaveFlowState " + std::to_string(s)); }
  bool IsCut() const override { return cut; }
};

TEST_F(Sequence, PlaybackTakesTheReplaysSeedAndSeekSkipsTheFade) {
  SetupVersus();
  GetGameSetting()->playKind = 3;
  FakeReplay replay;
  replay.seeking = true;
  services.player = &replay;
  HeadlessMatch& m = Start({{-1}});
  ASSERT_TRUE(RunUntilState(9));
  EXPECT_EQ(m.GetMatchManager()->GetSeed(), 0x1234u);
  EXPECT_EQ(CountCalls(presentation.calls, "FadeToNormal 16"), 0);
  EXPECT_EQ(CountCalls(replay.calls, "StartPlayback"), 1);
  EXPECT_EQ(CountCalls(system.calls, "StartStatsMatch"), 0);  // playback keeps no statistics
  replay.seeking = false;
  ASSERT_TRUE(RunUntilState(14));
  EXPECT_EQ(CountCalls(replay.calls, "AllowHistory"), 1);
  // The recorded operations run out: the match ends there, and the save flow takes over.
  replay.streamsDone = true;
  replay.ended = true;
  presentation.menu.PlanItem(7);
  ASSERT_TRUE(RunToEnd());
  const std::vector<u32> tail = {14, 15, 20, 23, 26, 27, 16, 28, 29, 30, 32, 38};
  const std::vector<u32>& path = m.GetPath();
  EXPECT_EQ(std::vector<u32>(path.end() - static_cast<long>(tail.size()), path.end()), tail);
  EXPECT_EQ(CountCalls(replay.calls, "SetSaveFlowState 15"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "PlayStartCutIn"), 0);
  EXPECT_EQ(presentation.menu.GetOpenKind(), 36u);
}

// A match that did not fit the replay record, recorded or played back, tells the player once,
// when the match ends.
TEST_F(Sequence, ACutRecordingIsShownToThePlayerAtTheMatchEnd) {
  SetupVersus();
  RecordingRecorder recorder;
  recorder.cut = true;
  services.recorder = &recorder;
  presentation.menu.PlanItem(7);
  Start({{1}, {1}});
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(CountCalls(presentation.calls, "ShowReplayCut recorded"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "ShowReplayCut played"), 0);
}

TEST_F(Sequence, ACutReplayIsShownToThePlayerAtItsEnd) {
  SetupVersus();
  GetGameSetting()->playKind = 3;
  FakeReplay replay;
  replay.cut = true;
  services.player = &replay;
  presentation.menu.PlanItem(7);
  Start({{-1}});
  ASSERT_TRUE(RunUntilState(14));
  replay.streamsDone = replay.ended = true;
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(CountCalls(presentation.calls, "ShowReplayCut played"), 1);
  EXPECT_EQ(CountCalls(presentation.calls, "ShowReplayCut recorded"), 0);
}

TEST_F(Sequence, SeekRestartsTheRoundFromTheSeed) {
  SetupVersus();
  GetGameSetting()->playKind = 3;
  FakeReplay replay;
  services.player = &replay;
  HeadlessMatch& m = Start({{-1}, {-1}});
  ASSERT_TRUE(RunUntilState(14));
  replay.seekPending = true;
  Frame();
  EXPECT_EQ(m.GetState(), 28u);
  replay.seekPending = false;
  ASSERT_TRUE(RunUntilState(31));
  Frame();
  EXPECT_EQ(m.GetState(), 1u);
  EXPECT_EQ(m.GetDecision(), kDecisionContinue);
}

TEST_F(Sequence, ButtonLockHoldsTheMatchEndInShortChallenges) {
  SetupVersus();
  GetGameSetting()->challengeKind = 1;
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(20));
  int frames = 0;
  while (m.GetState() == 20 && frames < 1000) {
    pads.Press(0, 8);  // pressed every frame: only counts once the 120-frame lock is over
    Frame();
    frames++;
  }
  EXPECT_EQ(frames, 120);
}

}  // namespace
}  // namespace Gumo::Main::Testing

namespace Gumo::Main::Testing {
namespace {

// An active network manager whose barriers open after a few frames.
class SlowOnline : public OfflineSteps {
 public:
  std::vector<u32> barriers;  // ids in the order they were first asked for
  int ticks = 0;
  int endMenuChecks = 0;
  u32 waitFrames = 3;
  bool IsActive() const override { return true; }
  bool WaitSync(u8 id) override {
    if (barriers.empty() || barriers.back() != id) {
      barriers.push_back(id);
      left_ = waitFrames;
    }
    if (left_ > 0) {
      left_--;
      return false;
    }
    return true;
  }
  void TickConnectionTimeout(i32* timeout) override {
    ticks++;
    (*timeout)--;
  }
  bool CheckEndMenuItem(Base&, u32*) override {
    endMenuChecks++;
    return true;
  }

 private:
  u32 left_ = 0;
};

TEST_F(Sequence, OnlineBarriersHoldTheRoundAndCountTheTimeout) {
  SetupOnlineMatch(1, 2, 0);
  SlowOnline online;
  services.online = &online;
  presentation.menu.PlanItem(7);
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunToEnd());
  // Before each round, at each round's end, and before the next round or the match end.
  EXPECT_EQ(online.barriers, (std::vector<u32>{19, 25, 26, 19, 25, 26}));
  EXPECT_EQ(online.ticks, 6 * 3);
  // Set to 600 again on the way to each barrier: the last wait took three frames off it.
  EXPECT_EQ(m.GetConnectionTimeout(), 597);
  EXPECT_EQ(online.endMenuChecks, 1);
  // An online room match counts the user's room matches and saves them.
  const u8* game = GetGameSaveRecord();
  EXPECT_EQ(game[kGameRoomCountersOffset + 2], 1);
  EXPECT_EQ(CountCalls(system.calls, "WriteGameSave"), 1);
  // Leaving an online room goes back to scene 1.
  EXPECT_EQ(m.GetFollowUpScene(), 1u);
}

// An invitation accepted during play: from that frame the match no longer steps, the screen fades
// to black over 16 frames and the match task ends itself; its destruction points the main menu's
// return memory at the network menus and hands over to the invitation, once.
TEST_F(Sequence, AnAcceptedInvitationEndsTheMatchAndHandsOverToIt) {
  SetupVersus();
  // What the local multiplayer selection left before the match: resume there, panel 1.
  system.returnMemory = {1, 1, 1, 0, 1, 0, 3};
  HeadlessMatch& m = Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(Base::kStatePlay));
  for (int i = 0; i < 5; ++i) Frame();
  bool pending = true;
  int joins = 0;
  InviteHandOver handOver;
  handOver.isPending = [&] { return pending; };
  handOver.beginJoin = [&] { ++joins; };
  SetInviteHandOver(handOver);
  const u32 frame = config.made->players[0]->frame;
  presentation.calls.clear();
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_FALSE(m.IsKilled()) << "still fading";
  Frame();
  EXPECT_TRUE(m.IsKilled());
  EXPECT_EQ(CountCalls(presentation.calls, "FadeToBlack 16"), 16);
  EXPECT_EQ(m.GetState(), Base::kStatePlay);
  EXPECT_EQ(config.made->players[0]->frame, frame) << "the match stood still";
  EXPECT_EQ(joins, 0);
  match.reset();
  EXPECT_EQ(joins, 1);
  // Written over what a selection screen left: the menus start at the main menu's network item.
  EXPECT_EQ(system.returnMemory.active, 1);
  EXPECT_EQ(system.returnMemory.soloFlag, 0);
  EXPECT_EQ(system.returnMemory.flag2, 1) << "not the match's to change";
  EXPECT_EQ(system.returnMemory.cursor, 3u);
  EXPECT_EQ(system.returnMemory.kind, 0u);
  SetInviteHandOver({});
}

// A match that did not end for the invitation hands nothing over.
TEST_F(Sequence, AMatchThatEndsOtherwiseLeavesTheInvitationWaiting) {
  SetupVersus();
  Start({{1}, {1}});
  ASSERT_TRUE(RunUntilState(Base::kStatePlay));
  int joins = 0;
  InviteHandOver handOver;
  handOver.isPending = [] { return true; };
  handOver.beginJoin = [&] { ++joins; };
  SetInviteHandOver(handOver);
  Frame();
  match.reset();
  EXPECT_EQ(joins, 0);
  SetInviteHandOver({});
}

}  // namespace
}  // namespace Gumo::Main::Testing
