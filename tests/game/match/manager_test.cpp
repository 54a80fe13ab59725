#include "src/game/match/manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/notice.h"

namespace Gumo {
namespace {

// A player whose field is a few flags: it counts frames while started and goes out when told.
struct FakePlayer : IMatchPlayer {
  u8 index = 0, team = 0;
  u32 frame = 0, outFrame = 0, finishFrame = 0, score = 0, seed = 0;
  u32 outAt = 0;  // goes out (settled at once) when its frame reaches this; 0 = never
  bool started = false, out = false, settled = false, winner = false, stopped = false, flag = false;
  bool cpu = false, paused = false;
  u32 inputFrame = 0;
  bool allowed = true, remoteInput = false, pendingInput = false;
  int steps = 0, handicapApplied = -1, boostPattern = -1;
  u32 bgm = 0;

  void SetSeed(u32 s) override { seed = s; }
  void ApplyHandicap(int row, bool) override { handicapApplied = row; }
  void InitPlayer() override {}
  void Start() override { started = true; }
  bool Step() override {
    steps++;
    if (started && !paused) frame++;
    if (outAt != 0 && frame >= outAt && !out) {
      out = settled = true;
      outFrame = frame;
    }
    if (stopped && !out) {
      out = settled = true;
      outFrame = frame;
    }
    return false;
  }
  u8 GetIndex() const override { return index; }
  u8 GetTeam() const override { return team; }
  u32 GetFrame() const override { return frame; }
  bool IsCpu() const override { return cpu; }
  bool IsOut() const override { return out; }
  bool IsOutSettled() const override { return out && settled; }
  bool IsFinished() const override { return winner; }
  bool IsWinSettled() const override { return winner; }
  bool IsDeathPending() const override { return stopped && !out; }
  bool IsKnockedOut() const override { return false; }
  bool IsDone() const override { return out && settled; }
  bool IsAttackStarted() const override { return false; }
  void SetWinner() override {
    winner = true;
    finishFrame = frame;
  }
  void StopField() override { stopped = true; }
  void LoseByAttack() override {}
  void PauseField() override { paused = true; }
  u32 GetOutFrame() const override { return outFrame; }
  u32 GetFinishFrame() const override { return finishFrame; }
  bool GetFlag() const override { return flag; }
  void SetFlag(bool f) override { flag = f; }
  u32 GetScoreValue() const override { return score; }
  u32 GetBgmVariant() const override { return bgm; }
  void SelectChainPattern(int chain) override { boostPattern = chain; }
  u32 GetInputFrame() const override { return inputFrame; }
  bool IsStepAllowed() const override { return allowed; }
  void SetStepAllowed(bool a) override { allowed = a; }
  bool HasRemoteInput() const override { return remoteInput; }
  bool HasPendingInput() const override { return pendingInput; }
};

// The lobby's message queue as the step permissions see it: one entry per member.
struct FakeQueue : IQueueStepLink {
  bool online = true, ready = true;
  u8 entries[4][64] = {};
  bool present[4] = {true, true, true, true};
  int local = 0;
  bool IsOnline() const override { return online; }
  bool IsQueueReady() const override { return ready; }
  u8* GetLocalEntry() override { return entries[local]; }
  const u8* GetMemberEntry(u32 m) override { return m < 4 && present[m] ? entries[m] : nullptr; }
};

struct FakeMode : IGameMode {
  std::function<void(FakePlayer&)> configure;
  std::vector<FakePlayer*> made;
  void BuildRuleBlock(RuleBlock& block, bool apply) override { BuildClassicRuleBlock(block, apply); }
  IMatchPlayer* CreatePlayer(int index) override {
    auto* p = new FakePlayer;
    p->index = static_cast<u8>(index);
    p->team = static_cast<u8>(index);
    if (configure) configure(*p);
    made.push_back(p);
    return p;
  }
};

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    ResetMatchFeedback();
  }
  FakePlayer* P(int n) { return static_cast<FakePlayer*>(manager->GetPlayer(n)); }
  void Make(int count, u32 gameType = 1) {
    SetupVersusMatch(1, static_cast<u8>(count), 0);
    GetGameSetting()->gameType = gameType;
    manager = std::make_unique<Manager>(1, count);
    manager->SetGameMode(&mode);
    manager->ResetMatch();
    manager->ResetRound();
  }
  FakeMode mode;
  std::unique_ptr<Manager> manager;
};

TEST_F(ManagerTest, AccumulatorTurnsSpeedIntoSteps) {
  struct Case {
    float speed;
    int frames;
    u32 steps;
  } cases[] = {{0.5f, 1, 0}, {0.5f, 2, 1}, {0.5f, 9, 4}, {1.0f, 7, 7}, {2.0f, 5, 10}, {1.25f, 3, 3}, {1.25f, 4, 5}, {1.25f, 8, 10}};
  for (const Case& c : cases) {
    Make(2);
    manager->SetSpeed(c.speed);
    for (int f = 0; f < c.frames; ++f) manager->Update();
    EXPECT_EQ(manager->GetStepCount(), c.steps) << c.speed << " x " << c.frames;
    EXPECT_EQ(P(0)->steps, static_cast<int>(c.steps));
  }
}

TEST_F(ManagerTest, SpeedFractionIsClearedByTheRoundReset) {
  Make(2);
  manager->SetSpeed(0.5f);
  manager->Update();
  manager->ResetRound();
  manager->Update();
  EXPECT_EQ(manager->GetStepCount(), 0u);
}

TEST_F(ManagerTest, WinnerOnlyAfterItsFramePassesTheRoundEndByMoreThanFour) {
  mode.configure = [](FakePlayer& p) { p.outAt = p.index == 1 ? 100 : 0; };
  Make(2);
  manager->BeginPlay();
  ASSERT_TRUE(manager->IsPlaying());
  int guard = 0;
  while (manager->IsPlaying() && guard++ < 1000) manager->Update();
  EXPECT_EQ(manager->GetRoundEndFrame(), 100u);
  // Player 0 is stepped after the check in each logic step: the decision comes at its frame 105.
  EXPECT_EQ(P(0)->finishFrame, 105u);
  EXPECT_EQ(manager->GetWinnerTeam(), 0);
  EXPECT_TRUE(P(0)->winner);
  EXPECT_EQ(manager->GetPhase(), 3u);  // decided, losers settled, result pause of 30 steps
  for (int i = 0; i < 28; ++i) manager->Update();
  EXPECT_EQ(manager->GetPhase(), 3u);
  manager->Update();
  EXPECT_EQ(manager->GetPhase(), 4u);
  EXPECT_EQ(manager->GetRoundWins(0), 1);
  EXPECT_EQ(GetPlayerSetting(0)->roundWins, 1);
  EXPECT_EQ(manager->GetRoundEndSeconds(), 1u);
  EXPECT_EQ(manager->GetRoundEndHundredths(), 66u);
}

TEST_F(ManagerTest, BothOutInTheSameStepIsADraw) {
  mode.configure = [](FakePlayer& p) { p.outAt = 50; };
  Make(2);
  manager->SetWinsToTakeSet(0);
  manager->BeginPlay();
  for (int i = 0; i < 60; ++i) manager->Update();
  EXPECT_EQ(manager->GetWinnerTeam(), -1);
  EXPECT_TRUE(manager->IsRoundDecided());
  EXPECT_TRUE(manager->IsMatchDecided());
  EXPECT_FALSE(P(0)->winner);
  EXPECT_FALSE(P(1)->winner);
}

TEST_F(ManagerTest, DrawWithoutZeroWinsDoesNotDecideTheMatch) {
  mode.configure = [](FakePlayer& p) { p.outAt = 50; };
  Make(2);
  manager->BeginPlay();
  for (int i = 0; i < 60; ++i) manager->Update();
  EXPECT_TRUE(manager->IsRoundDecided());
  EXPECT_FALSE(manager->IsMatchDecided());
}

TEST_F(ManagerTest, TeamsShareAWin) {
  mode.configure = [](FakePlayer& p) {
    p.team = p.index < 2 ? 4 : 5;
    p.outAt = p.index >= 2 ? 30 + p.index : 0;
  };
  Make(4);
  manager->BeginPlay();
  for (int i = 0; i < 60; ++i) manager->Update();
  EXPECT_EQ(manager->GetWinnerTeam(), 4);
  EXPECT_TRUE(P(0)->winner && P(1)->winner);
  EXPECT_EQ(manager->GetRoundEndFrame(), 33u);
}

TEST_F(ManagerTest, PauseFreezesPlayersButNotPhases) {
  mode.configure = [](FakePlayer& p) { p.outAt = p.index == 1 ? 10 : 0; };
  Make(2);
  manager->BeginPlay();
  for (int i = 0; i < 20; ++i) manager->Update();
  ASSERT_EQ(manager->GetPhase(), 3u);
  const u32 frames = manager->GetPlayFrames();
  const int steps = P(0)->steps;
  manager->SetPauseOpen(true);
  for (int i = 0; i < 40; ++i) manager->Update();
  EXPECT_EQ(P(0)->steps, steps);
  EXPECT_EQ(manager->GetPlayFrames(), frames);
  EXPECT_EQ(manager->GetPhase(), 4u);
}

std::vector<uint32_t> g_retireNotices;

TEST_F(ManagerTest, RetirementStopsCpus) {
  struct Case {
    bool person0;
    u32 scores[3];
    bool stopped[3];
  } cases[] = {
      {true, {0, 5, 9}, {false, true, true}},    // one person: every CPU stops
      {false, {0, 10, 20}, {true, true, false}},  // no person: all but the best-scoring CPU
      {false, {0, 0, 0}, {false, true, true}},    // nobody scored: the best stays index 0
  };
  for (const Case& c : cases) {
    Make(3);
    for (int n = 0; n < 3; ++n) {
      PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
      const bool cpu = n > 0 || !c.person0;
      r->flags = static_cast<u16>(cpu ? (n + 1) << kFlagCpuShift : 0);
      P(n)->cpu = cpu;
      P(n)->score = c.scores[n];
    }
    manager->BeginPlay();
    g_retireNotices.clear();
    gumo::SetNoticeShower([](uint32_t id) { g_retireNotices.push_back(id); });
    EXPECT_EQ(manager->RetireCpuPlayers(true), true);
    EXPECT_TRUE(g_retireNotices.empty()) << "a dry run shows nothing";
    manager->Retire();
    gumo::SetNoticeShower(nullptr);
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(P(n)->stopped, c.stopped[n]) << n;
      EXPECT_EQ(P(n)->flag, c.stopped[n]) << n;
    }
    EXPECT_TRUE(manager->IsRetired());
    EXPECT_EQ(g_retireNotices, std::vector<uint32_t>{0}) << "the notice of the retired computers";
  }
}

TEST_F(ManagerTest, TwoLivingPeopleBlockRetirement) {
  Make(3);
  GetPlayerSetting(2)->flags = 1 << kFlagCpuShift;
  manager->BeginPlay();
  EXPECT_TRUE(manager->RetireCpuPlayers(false));
  EXPECT_FALSE(P(2)->stopped);
}

TEST_F(ManagerTest, RetiredCpuEndsTheRoundForTheLastPerson) {
  Make(2);
  GetPlayerSetting(1)->flags = 1 << kFlagCpuShift;
  manager->BeginPlay();
  for (int i = 0; i < 10; ++i) manager->Update();
  manager->Retire();
  for (int i = 0; i < 20; ++i) manager->Update();
  EXPECT_TRUE(manager->IsRoundDecided());
  EXPECT_EQ(manager->GetWinnerTeam(), 0);
}

TEST_F(ManagerTest, ReactionsAndDisplaySlots) {
  Make(2);
  manager->SetPlayerReaction(0, 7);
  manager->SetPlayerReaction(0, 3);
  EXPECT_EQ(manager->GetPlayerReaction(0), 7);
  manager->SetPlayerReaction(0, 6);
  EXPECT_EQ(manager->GetPlayerReaction(0), 6);
  manager.reset();
  GetGameSetting()->localSlot = 1;
  Manager m(1, 2);
  EXPECT_EQ(m.GetDisplaySlot(1), 0);
  EXPECT_EQ(m.GetDisplaySlot(0), 1);
  EXPECT_EQ(m.GetPlayerAtDisplaySlot(0), 1);
  EXPECT_EQ(m.GetPlayerAtDisplaySlot(3), 2);
  Manager four(1, 4);  // the last constructed manager is the current one
  EXPECT_EQ(GetManager(), &four);
  EXPECT_EQ(four.GetDisplaySlot(1), 1);
}

TEST_F(ManagerTest, EndlessEndsOnlyWhenTheLocalPlayerIsOut) {
  mode.configure = [](FakePlayer& p) { p.outAt = p.index == 0 ? 40 : 20; };
  Make(2, 2);
  manager->BeginPlay();
  for (int i = 0; i < 30; ++i) manager->Update();
  EXPECT_FALSE(manager->IsRoundDecided());  // the opponent is out, the local player lives
  EXPECT_EQ(manager->GetRuleBlock().marginTime, 65535);
  EXPECT_EQ(manager->GetRuleBlock().endless, 1);
}

TEST_F(ManagerTest, ChallengeEndsAtItsTimeLimit) {
  GetGumo2ModeSetting()->challengeTimeLimit = 2;
  SetupChallengeMatch(1, 0);
  manager = std::make_unique<Manager>(1, 1);
  manager->SetGameMode(&mode);
  manager->ResetMatch();
  manager->ResetRound();
  EXPECT_NE(manager->GetRuleBlock().flags & kRuleShuffleVariantA, 0u);
  manager->BeginPlay();
  for (int i = 0; i < 119; ++i) manager->Update();
  EXPECT_FALSE(manager->IsRoundDecided());
  manager->Update();
  manager->Update();
  EXPECT_TRUE(P(0)->winner);  // finished at its frame 120 (2 seconds)
  EXPECT_EQ(P(0)->finishFrame, 120u);
  EXPECT_FALSE(manager->IsRoundDecided());  // the usual 4-frame margin follows
  for (int i = 0; i < 5; ++i) manager->Update();
  EXPECT_TRUE(manager->IsRoundDecided());
}

TEST_F(ManagerTest, BoostGoesToTheLosingPersonAfterTheRound) {
  GetGumo2ModeSetting()->boost = 1;
  mode.configure = [](FakePlayer& p) { p.outAt = p.index == 1 ? 10 : 0; };
  Make(2);
  manager->BeginPlay();
  for (int i = 0; i < 20; ++i) manager->Update();
  EXPECT_EQ(manager->GetPendingBoost(1), 1);
  EXPECT_EQ(manager->GetPendingBoost(0), 0);
  manager->EndRound();
  EXPECT_EQ(GetPlayerSetting(1)->BoostLevel(), 1);
  EXPECT_EQ(manager->GetPlayer(0), nullptr);
  manager->ResetRound();
  manager->ApplyPlayerColors();
  EXPECT_EQ(P(1)->boostPattern, 3);
  EXPECT_EQ(P(0)->boostPattern, -1);
}

TEST_F(ManagerTest, PlayersGetTheRoundSeedAndNormalHandicap) {
  Make(2);
  manager->SetSeed(1234);
  manager->ResetRound();
  EXPECT_EQ(P(0)->seed, P(1)->seed);
  EXPECT_EQ(P(0)->handicapApplied, 2);
  GetPlayerSetting(1)->flags = 7;  // a level outside 0..4 from old data is clamped
  manager->ApplyPlayerColors();
  EXPECT_EQ(P(1)->handicapApplied, 4);
}

TEST_F(ManagerTest, EndlessOpponentRecordMakesNoPlayer) {
  SetupEndlessMatch(1);
  GetGameSetting()->playerCount = 2;
  manager = std::make_unique<Manager>(1, 2);
  manager->SetGameMode(&mode);
  manager->ResetRound();
  EXPECT_NE(manager->GetPlayer(0), nullptr);
  EXPECT_EQ(manager->GetPlayer(1), nullptr);
}

// A recording audio sink.
struct Audio : IMatchAudio {
  std::vector<u32> se;
  std::vector<std::pair<u32, u32>> voices;  // frame, voice
  std::vector<std::pair<u32, bool>> pauses;
  u32 frame = 0;
  u32 PlaySe(u32 id) override {
    se.push_back(id);
    return static_cast<u32>(se.size());
  }
  void PlayCharacterVoice(u32, u32, u32 voice, bool) override { voices.push_back({frame, voice}); }
  bool IsVoicePlaying(u32) const override { return false; }
  void FadeBgmVolume(u32, u32, u32) override {}
  void PauseBgm(u32 ch, bool p) override { pauses.push_back({ch, p}); }
  void StartBgm(u32) override {}
  void StopBgm(u32, bool) override {}
};

TEST_F(ManagerTest, SoundTableAndDelayedVoices) {
  Audio audio;
  SetMatchAudio(&audio);
  Make(2);
  EXPECT_EQ(GetMatchSoundId(18), 1022);
  EXPECT_EQ(GetMatchSoundId(58), 1000);
  EXPECT_EQ(GetMatchSoundId(75), 65535);
  EXPECT_EQ(PlayMatchSe(18), 1);
  EXPECT_EQ(audio.se.back(), 1022u);
  RegisterDelayedVoice(0, 9, 3, 20);
  for (audio.frame = 1; audio.frame <= 80; ++audio.frame) UpdateMatchFeedback();
  ASSERT_EQ(audio.voices.size(), 3u);
  EXPECT_EQ(audio.voices[0].first, 20u);
  EXPECT_EQ(audio.voices[1].first, 40u);
  EXPECT_EQ(audio.voices[2].first, 60u);
  EXPECT_FALSE(IsPlayerVoiceBusy(0));
  // With sound effects switched off in the style option, nothing plays in a normal match.
  GetCurrentStyleOptionRecord()->soundOn = 0;
  EXPECT_EQ(PlayPlayerSe(0, 18), ~0u);
  GetGameSetting()->playKind = 3;  // but replays play it
  EXPECT_NE(PlayPlayerSe(0, 18), ~0u);
  SetMatchAudio(nullptr);
}

TEST_F(ManagerTest, BgmFadePauseAndSuspensions) {
  Audio audio;
  SetMatchAudio(&audio);
  FadeOutAndPauseBgm(0, 16);
  for (int i = 0; i < 15; ++i) UpdateMatchFeedback();
  EXPECT_FALSE(IsBgmChannelPaused(0));
  UpdateMatchFeedback();
  EXPECT_TRUE(IsBgmChannelPaused(0));
  FadeOutAndPauseBgm(1, 16);
  ResumeBgmChannel(1, 8);  // cancels the pause
  for (int i = 0; i < 20; ++i) UpdateMatchFeedback();
  EXPECT_FALSE(IsBgmChannelPaused(1));
  ResetMatchFeedback();
  Make(2);
  manager->Update();  // music starts on channel 0
  EXPECT_EQ(manager->GetMusicChannel(), 0u);
  manager->SuspendBgm(10);
  manager->SuspendBgm(10);
  for (int i = 0; i < 12; ++i) UpdateMatchFeedback();
  EXPECT_TRUE(IsBgmChannelPaused(0));
  manager->ResumeBgm(5);
  EXPECT_TRUE(IsBgmChannelPaused(0));
  manager->ResumeBgm(5);
  EXPECT_FALSE(IsBgmChannelPaused(0));
  SetMatchAudio(nullptr);
}

TEST_F(ManagerTest, DangerMusicFollowsOnlyTheLocalTeamWhenLimited) {
  Make(2, 0);  // solo match against a CPU: danger music limited to the local team
  manager->Update();
  P(1)->bgm = 2;
  for (int i = 0; i < 40; ++i) manager->Update();
  EXPECT_EQ(manager->GetMusicChannel(), 0u);
  P(0)->bgm = 2;
  for (int i = 0; i < 40; ++i) manager->Update();
  EXPECT_EQ(manager->GetMusicChannel(), 2u);
  P(1)->bgm = 1;  // fever forces channel 1 over any danger
  for (int i = 0; i < 40; ++i) manager->Update();
  EXPECT_EQ(manager->GetMusicChannel(), 1u);
}

// Step permissions of online matches without net play: the lag windows, tables of frames.
class StepPermissionTest : public ManagerTest {
 protected:
  // Players 0..count-1; the listed ones are CPUs (record and player); the local slot is 0.
  void MakeOnline(int count, std::initializer_list<int> cpus, u32 playKind) {
    Make(count);
    GetGameSetting()->playKind = playKind;
    GetGameSetting()->localSlot = 0;
    for (int n : cpus) {
      GetPlayerSetting(static_cast<u32>(n))->flags = static_cast<u16>((n + 1) << kFlagCpuShift);
      P(n)->cpu = true;
    }
    manager->SetQueueStepLink(&queue);
    manager->BeginPlay();
  }
  void Frames(std::initializer_list<u32> frames, std::initializer_list<u32> inputs) {
    int n = 0;
    for (u32 f : frames) P(n++)->frame = f;
    n = 0;
    for (u32 f : inputs) P(n++)->inputFrame = f;
  }
  FakeQueue queue;
};

TEST_F(StepPermissionTest, TheLocalPersonIsHeldByTheWindowsOfItsPlayKind) {
  struct Case {
    u32 playKind, hold, release;
  } cases[] = {{1, 30, 22}, {2, 30, 22}, {0, 200, 160}, {3, 200, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playKind);
    MakeOnline(2, {}, c.playKind);
    manager->SetPlayerState(0, 1);  // a shape in play
    // The frame of the local person over the remote person's input frame 100, step by step:
    // allowed up to the hold window, held past it, and held until back within the release window.
    struct Step {
      u32 frame;
      bool allowed;
    } steps[] = {{100 + c.hold, true},        {100 + c.hold + 1, false}, {100 + c.hold, false},
                 {100 + c.release + 1, false}, {100 + c.release, true},   {100 + c.hold, true}};
    for (const Step& s : steps) {
      Frames({s.frame, 100}, {0, 100});
      EXPECT_EQ(manager->CheckLocalLag(0), s.allowed) << s.frame;
    }
    // Between turns the local person is never held.
    manager->SetPlayerState(0, 0);
    Frames({100 + c.hold + 50, 100}, {0, 100});
    EXPECT_TRUE(manager->CheckLocalLag(0));
  }
}

TEST_F(StepPermissionTest, ACpuNeverRunsAheadAndIsHeldByTheRoomWindowsAgainstEveryPerson) {
  MakeOnline(3, {2}, 0);  // the CPU's windows are 30/22 whatever the play kind
  struct Step {
    u32 frames[3];
    u32 inputs[3];
    bool allowed;
  } steps[] = {
      {{50, 50, 51}, {50, 50, 0}, false},   // ahead of a player's frame
      {{50, 50, 50}, {20, 50, 0}, true},    // 30 over person 0's input frame
      {{51, 51, 51}, {20, 51, 0}, false},   // 31 over: held against person 0
      {{51, 51, 51}, {28, 51, 0}, false},   // 23 over: still held
      {{51, 51, 51}, {29, 51, 0}, true},    // 22 over: released
      {{60, 60, 60}, {60, 29, 0}, false},   // 31 over person 1's input frame
  };
  for (const Step& s : steps) {
    Frames({s.frames[0], s.frames[1], s.frames[2]}, {s.inputs[0], s.inputs[1], s.inputs[2]});
    EXPECT_EQ(manager->CheckCpuLag(2), s.allowed) << s.frames[2] << " over " << s.inputs[0] << "/" << s.inputs[1];
  }
  EXPECT_EQ(manager->GetLagHold(2), 0b10);
}

TEST_F(StepPermissionTest, InputReadyAheadAndBehind) {
  MakeOnline(3, {}, 1);
  // Between turns a remote person always may step; with a shape in play only with input.
  manager->SetPlayerState(1, 0);
  EXPECT_TRUE(manager->IsInputReady(1));
  manager->SetPlayerState(1, 1);
  EXPECT_FALSE(manager->IsInputReady(1));
  P(1)->remoteInput = true;
  EXPECT_TRUE(manager->IsInputReady(1));
  struct Case {
    u32 frames[3], inputs[3];
    bool notAhead0, behind0;
  } cases[] = {
      {{10, 10, 10}, {10, 10, 10}, true, false},
      {{11, 10, 12}, {11, 10, 12}, false, true},   // ahead of player 1, behind player 2's input
      {{10, 12, 12}, {10, 10, 10}, true, false},   // behind frames, not behind confirmed input
      {{10, 12, 12}, {10, 11, 10}, true, true},
  };
  for (const Case& c : cases) {
    Frames({c.frames[0], c.frames[1], c.frames[2]}, {c.inputs[0], c.inputs[1], c.inputs[2]});
    EXPECT_EQ(manager->IsNotAheadOfOthers(0), c.notAhead0);
    EXPECT_EQ(manager->IsBehindConfirmedFrame(0), c.behind0);
  }
}

TEST_F(StepPermissionTest, TheGateWaitsForTheQueueAndFreesEveryPlayerOutsidePlay) {
  MakeOnline(2, {}, 1);
  P(0)->allowed = P(1)->allowed = true;
  queue.ready = false;
  manager->UpdateStepPermissions();
  EXPECT_FALSE(P(0)->allowed);
  EXPECT_FALSE(P(1)->allowed);
  // Ready: the local person (between turns) steps; the remote one with a shape in play waits for
  // its input.
  queue.ready = true;
  manager->SetPlayerState(0, 0);
  manager->SetPlayerState(1, 1);
  manager->UpdateStepPermissions();
  EXPECT_TRUE(P(0)->allowed);
  EXPECT_FALSE(P(1)->allowed);
  // Outside play everybody may step.
  manager->SetPauseOpen(true);
  manager->UpdateStepPermissions();
  EXPECT_FALSE(P(0)->allowed);
  manager->SetPauseOpen(false);
  manager->ResetRound();  // idle again
  manager->UpdateStepPermissions();
  EXPECT_TRUE(P(0)->allowed);
  EXPECT_TRUE(P(1)->allowed);
}

// Online without net play the decided round settles only once the remote person's input has
// reached the round's end frame, five frames past it while that person is still in; offline it
// settles at once.
TEST_F(StepPermissionTest, TheRoundResultWaitsForTheRemotePersonsInput) {
  struct Case {
    const char* what;
    bool online;
    int outPlayer;          // goes out at frame 100
    u32 heldAt, settledAt;  // the remote person's input frame that holds / settles phase 2
  } cases[] = {
      {"the remote person is out", true, 1, 99, 100},
      {"the remote person won", true, 0, 104, 105},
      {"offline", false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode.configure = [&](FakePlayer& p) { p.outAt = p.index == c.outPlayer ? 100 : 0; };
    queue.online = c.online;
    MakeOnline(2, {}, 1);
    int guard = 0;
    while (manager->IsPlaying() && guard++ < 1000) manager->Update();
    ASSERT_EQ(manager->GetRoundEndFrame(), 100u);
    if (c.online) {
      P(1)->inputFrame = c.heldAt;
      for (int i = 0; i < 10; ++i) manager->Update();
      EXPECT_EQ(manager->GetPhase(), 2u);
    }
    P(1)->inputFrame = c.settledAt;
    manager->Update();
    EXPECT_EQ(manager->GetPhase(), 3u);
  }
}

// The retire vote in byte 7 of the queue entries: requested, announced once nobody steps, two
// confirmations, then the CPUs retire; a player that steps sends it back to the announcement.
TEST_F(StepPermissionTest, TheRetireVoteConfirmsTwiceThroughTheQueue) {
  MakeOnline(3, {2}, 1);
  P(1)->out = true;  // the remote person lost: the local one plays the CPU alone
  for (int n = 0; n < 3; ++n) manager->SetPlayerState(n, 0);
  Frames({40, 40, 40}, {40, 40, 40});
  manager->RequestRetireVote(true);
  EXPECT_EQ(manager->GetRetireVoteState(), 1u);
  EXPECT_EQ(queue.entries[0][7], 0);
  manager->UpdateStepPermissions();  // announced, and nobody steps: the first confirmation
  EXPECT_EQ(manager->GetRetireVoteState(), 3u);
  EXPECT_EQ(queue.entries[0][7], 1);
  manager->UpdateStepPermissions();  // the remote person has not answered
  EXPECT_EQ(manager->GetRetireVoteState(), 3u);
  queue.entries[1][7] = 1;
  manager->UpdateStepPermissions();
  EXPECT_EQ(manager->GetRetireVoteState(), 4u);
  EXPECT_EQ(queue.entries[0][7], 2);
  // The remote person's input moves on: back to the announcement.
  P(1)->pendingInput = true;
  manager->UpdateStepPermissions();
  EXPECT_EQ(manager->GetRetireVoteState(), 2u);
  EXPECT_EQ(queue.entries[0][7], 0);
  P(1)->pendingInput = false;
  manager->UpdateStepPermissions();
  queue.entries[1][7] = 1;
  manager->UpdateStepPermissions();
  queue.entries[1][7] = 2;
  EXPECT_FALSE(P(2)->stopped);
  manager->UpdateStepPermissions();
  EXPECT_EQ(manager->GetRetireVoteState(), 5u);
  EXPECT_EQ(queue.entries[0][7], 0);
  EXPECT_TRUE(P(2)->stopped);
}

TEST_F(StepPermissionTest, ARemoteRefusalEndsTheVote) {
  MakeOnline(3, {2}, 1);
  for (int n = 0; n < 3; ++n) manager->SetPlayerState(n, 0);
  Frames({40, 40, 40}, {40, 40, 40});
  manager->RequestRetireVote(true);
  manager->UpdateStepPermissions();
  queue.entries[1][7] = 255;
  manager->UpdateStepPermissions();
  EXPECT_EQ(manager->GetRetireVoteState(), 5u);
  EXPECT_FALSE(P(2)->stopped);
}

}  // namespace
}  // namespace Gumo
