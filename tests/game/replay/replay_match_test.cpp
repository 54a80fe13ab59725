// Whole matches recorded, saved into a replay slot, read back and played: the playback must give
// the live match's round results and final hash, and a seek must land on the same state as
// playing straight to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/replay/main_services.h"
#include "src/game/replay/replay_player.h"
#include "tests/game/replay/fake_save_dialog.h"
#include "tests/game/replay/synthetic_replay.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"
#include "tests/system/save/save_fixture.h"
#include "src/system/core/scene.h"
#include "tools/matchsim/matchsim.h"
#include "tests/system/core/scene_stubs.h"

namespace Gumo::Replay {
namespace {

class ReplaySaveFixture : public gumo::save::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    CreateAndLoad();
  }
  void RunUtility() {
    auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
    for (int i = 0; i < 100 && u->IsBusy(); ++i) u->Update();
    ASSERT_FALSE(u->IsBusy());
  }
};

struct MatchCase {
  uint32_t rule;
  int players;
  uint32_t seed;
  int sets;
  std::vector<int> cpu;  // CPU levels, -1 scripted; empty: all scripted
};

class ReplaySaveTest : public ReplaySaveFixture, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(ReplaySaveTest, SavedReplayPlaysBackLikeTheLiveMatch) {
  const MatchCase c = GetParam();
  {
    std::vector<uint8_t> image;
    MatchSim::Options live;
    live.rule = c.rule;
    live.players = c.players;
    live.seed = c.seed;
    live.sets = c.sets;
    live.cpuLevels = c.cpu;
    live.replayOut = &image;
    const MatchSim::Result recorded = MatchSim::Run(live);
    ASSERT_EQ(image.size(), kImageWithOrderSize);
    ASSERT_GE(recorded.lines.size(), 2u);
    if (c.players == 2 && c.rule == 1) {  // recording does not change the match
      live.replayOut = nullptr;
      EXPECT_EQ(MatchSim::Run(live).hash, recorded.hash);
    }

    auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
    ASSERT_TRUE(u->RequestSaveNewReplay(image.data()));
    RunUtility();
    ASSERT_EQ(u->result(), gumo::save::kReplayWritten);
    const uint32_t slot = u->target_slot();
    ASSERT_TRUE(u->RequestSaveNewReplay(image.data()));
    RunUtility();
    EXPECT_EQ(u->result(), gumo::save::kReplayDuplicate);

    // Reload the save file from disk and read the slot back.
    gumo::save::ResetSaveAccounts();
    gumo::save::DestroyExtSaveDataUtility();
    gumo::save::CreateExtSaveDataUtility();
    u = gumo::save::ExtSaveDataUtility::GetInstance();
    ASSERT_TRUE(gumo::save::SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(gumo::save::LoadSaveFile());
    u->RefreshWorkingCopy();
    ASSERT_TRUE(u->RequestReadReplay(slot));
    RunUtility();
    ASSERT_NE(u->replay_record(), nullptr);
    const std::vector<uint8_t> stored(u->replay_record(), u->replay_record() + kImageSize);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), image.begin()));

    MatchSim::Options play;
    play.players = c.players;
    play.replayIn = &stored;
    const MatchSim::Result played = MatchSim::Run(play);
    EXPECT_EQ(played.error, "");
    EXPECT_EQ(played.lines, recorded.lines) << c.players << " players";
    EXPECT_EQ(played.hash, recorded.hash) << c.players << " players";
  }
}

INSTANTIATE_TEST_SUITE_P(ClassicAndFever, ReplaySaveTest,
                         ::testing::Values(MatchCase{1, 2, 1, 2, {}}, MatchCase{1, 4, 8, 1, {}},
                                           MatchCase{0, 2, 2, 1, {}}, MatchCase{0, 4, 2, 1, {}},
                                           MatchCase{1, 2, 3, 1, {6, 6}}, MatchCase{0, 3, 2, 1, {4, -1, 8}}),
                         [](const ::testing::TestParamInfo<MatchCase>& i) {
                           return std::string(i.param.rule == 0 ? "Fever" : "Classic") +
                                  std::to_string(i.param.players) + "Players" + (i.param.cpu.empty() ? "" : "Cpu");
                         });

// The save load checks every stored replay by the record's own structure: one whose round header
// points its stream outside the body is reset (a copy of the file kept) and listed as damaged; the
// replay beside it survives bit for bit.
// The stream keeps the actions that took effect in each step of the falling shape, not the
// buttons held. A person holding left all the time in a classic match: from its first move the
// first shape moves (column 2), slides for a step with left held to no effect, moves again
// (column 1), slides, then runs into the wall, which still counts as a move tried on every step.
// The buttons held would have been left on every step. A person who presses nothing tries
// nothing: its pieces lock by themselves.
TEST(ReplayRecording, StreamsKeepTheActionsThatTookEffect) {
  MatchSim::Options o;
  o.rule = 1;
  o.players = 2;
  o.seed = 5;
  o.maxRounds = 1;
  o.scripts = {std::vector<uint8_t>(20000, Input::kLeft), std::vector<uint8_t>(20000, 0)};
  std::vector<uint8_t> image;
  o.replayOut = &image;
  MatchSim::Run(o);
  ASSERT_EQ(image.size(), kImageWithOrderSize);
  const u8* body = image.data() + kBodyOffset;
  StreamReader left(body + Get32(body + Rnd::kStreamOffsets), Get32(body + Rnd::kStreamLengths));
  u8 v = left.Next();
  while (v == 0 && !left.IsFinished()) v = left.Next();
  const u8 expected[] = {Input::kLeft, 0, Input::kLeft, 0, Input::kLeft, Input::kLeft, Input::kLeft, Input::kLeft};
  for (u32 i = 0; i < sizeof expected; ++i, v = left.Next()) EXPECT_EQ(v, expected[i]) << "byte " << i;
  StreamReader idle(body + Get32(body + Rnd::kStreamOffsets + 4), Get32(body + Rnd::kStreamLengths + 4));
  u32 steps = 0;
  for (u8 b = idle.Next(); !idle.IsFinished(); b = idle.Next(), ++steps) ASSERT_EQ(b, 0) << "step " << steps;
  EXPECT_GT(steps, 0u);
}

TEST_F(ReplaySaveFixture, StoredReplaysAreCheckedByTheirStructureAtLoad) {
  const std::vector<u8> a = Testing::MakeSyntheticReplay(2, 3, 200);
  const std::vector<u8> b = Testing::MakeSyntheticReplay(3, 2, 150);
  auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
  for (const auto* img : {&a, &b}) {
    ASSERT_TRUE(u->RequestSaveNewReplay(img->data()));
    RunUtility();
    ASSERT_EQ(u->result(), gumo::save::kReplayWritten);
  }
  std::vector<uint8_t> f = ReadFileBytes();
  // Slot 2's body holds image bytes 368 on: its first round header's stream length of player 0.
  const uint64_t body2 = gumo::save::kReplayRegionOffset + gumo::save::kReplayBodiesOffset + 2ull * gumo::save::kReplayBodySize;
  Put32(&f[body2 + kBodyOffset + Rnd::kStreamLengths - kHeaderSize], 0x7FFFFFFF);
  WriteFileBytes(f);

  gumo::save::ResetSaveAccounts();
  ASSERT_TRUE(gumo::save::SelectPrimaryUserSaveAccount(77));
  ASSERT_TRUE(gumo::save::LoadSaveFile());
  u->RefreshWorkingCopy();
  const auto& report = gumo::save::GetSaveLoadReport();
  EXPECT_TRUE(report.damaged);
  EXPECT_EQ(report.region.slots[1], gumo::save::kSlotNormal);
  EXPECT_EQ(report.region.slots[2], gumo::save::kSlotDamaged);
  EXPECT_EQ(u->GetSlotState(2), gumo::save::kSlotDamaged);
  EXPECT_EQ(ReadFileBytes(std::string(gumo::save::kSaveFileName) + ".broken"), f);
  ASSERT_TRUE(u->RequestReadReplay(1));
  RunUtility();
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + kImageSize, u->replay_record()));
  std::vector<u8> native;
  std::string error;
  ASSERT_TRUE(u->RequestReadReplay(2));
  RunUtility();
  EXPECT_FALSE(LoadReplayImage(u->replay_record(), kImageSize, &native, &error));
}

TEST_F(ReplaySaveFixture, SequenceServicesSaveTheReplay) {
  InitGameSettingStore();
  SetupVersusMatch(1, 2, 0);
  Record rec;
  MainRecorder recorder(&rec);
  recorder.WriteHeader(0, 0);
  recorder.BeginRound();
  recorder.SetRoundSeed(99);
  for (u8 f = 0; f < 100; ++f) rec.RecordOperation(f & 1, f);
  recorder.EndRound();
  recorder.FinishRecord();
  Testing::FakeSaveDialog dialog;
  auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
  recorder.StartSave(0);
  EXPECT_TRUE(recorder.IsSaveBusy());
  for (int f = 0; f < 200 && recorder.IsSaveBusy(); ++f) {
    rec.Execute();
    u->Update();
  }
  EXPECT_FALSE(recorder.IsSaveBusy());
  ASSERT_EQ(u->result(), gumo::save::kReplayWritten);
  ASSERT_TRUE(u->RequestReadReplay(u->target_slot()));
  RunUtility();
  Player player;
  MainPlayer playback(&player);
  std::string error;
  ASSERT_TRUE(player.LoadLoadedReplay(&error)) << error;
  playback.StartPlayback();
  playback.BeginRound();
  EXPECT_EQ(playback.GetRoundSeed(), 99u);
  EXPECT_FALSE(playback.IsEnded());
  playback.EndRound();
  EXPECT_TRUE(playback.IsEnded());
  // Saving the same replay again finds it already stored.
  playback.StartSave(1);
  for (int f = 0; f < 200 && playback.IsSaveBusy(); ++f) {
    dialog.Tick();
    player.Execute();
    u->Update();
  }
  EXPECT_FALSE(playback.IsSaveBusy());
  ASSERT_FALSE(dialog.shown.empty());
  EXPECT_EQ(dialog.shown.back().number, kMessageAlreadySaved);
}

// Plays the first round of a replay headless, frame by frame.
class RoundPlayer {
 public:
  explicit RoundPlayer(const std::vector<uint8_t>& image) {
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    std::string error;
    ok_ = player_.ReadHeader(image.data(), image.size(), &error);
    EXPECT_TRUE(ok_) << error;
    manager_ = std::make_unique<Manager>(GetGameSetting()->rule, GetGameSetting()->playerCount);
    mode_ = GameMode::CreateGameMode(GetGameSetting()->rule);
    manager_->SetGameMode(mode_.get());
    player_.ApplyToManager();
    player_.StartPlayback();
    manager_->ResetMatch();
    StartRound();
  }
  ~RoundPlayer() {
    mode_.reset();
    manager_.reset();
  }
  void StartRound() {
    player_.BeginRound();
    manager_->SetSeed(player_.GetRoundSeed());
    manager_->ResetRound();
    manager_->ApplyPlayerColors();
    manager_->BeginPlay();
  }
  // One displayed frame.
  void Frame() {
    player_.Execute();
    manager_->Update();
    frames_++;
  }
  u32 LocalFrame() const { return manager_->GetPlayer(0)->GetFrame(); }
  std::vector<u32> State() const {
    std::vector<u32> s{manager_->GetSeed(), manager_->GetStepCount(), manager_->GetPhase()};
    for (int n = 0; n < manager_->GetPlayerCount(); ++n) {
      auto* p = dynamic_cast<::Gumo::Player::GumoPlayerBase*>(manager_->GetPlayer(n));
      if (p == nullptr) continue;
      s.insert(s.end(), {p->GetFrame(), p->GetScoreValue(), p->GetState()});
      const Field::GumoFieldBase* f = p->GetField();
      s.insert(s.end(), {f->GetState(), f->GetPhase(), f->GetChainCount()});
      for (u32 y = 0; y < f->GetRowCount(); ++y)
        for (u32 x = 0; x < f->GetColumnCount(); ++x) {
          const Field::Cell* c = f->GetCell(static_cast<int>(x), static_cast<int>(y));
          s.push_back(c == nullptr ? 99 : c->kind * 2 + (c->piece != nullptr ? 1 : 0));
        }
    }
    return s;
  }
  Player& player() { return player_; }
  Manager& manager() { return *manager_; }
  u32 frames() const { return frames_; }

 private:
  Player player_;
  std::unique_ptr<Manager> manager_;
  std::unique_ptr<GameMode::Base> mode_;
  bool ok_ = false;
  u32 frames_ = 0;
};

std::vector<uint8_t> RecordMatch(uint32_t rule, int players, uint32_t seed) {
  std::vector<uint8_t> image;
  MatchSim::Options o;
  o.rule = rule;
  o.players = players;
  o.seed = seed;
  o.replayOut = &image;
  MatchSim::Run(o);
  return image;
}

TEST(ReplaySeek, SeekLandsOnTheStateOfPlayingStraightThere) {
  struct Case {
    uint32_t rule;
    int players;
  };
  for (const Case& c : {Case{1, 2}, Case{1, 4}, Case{0, 2}}) {
    const int players = c.players;
    const std::vector<uint8_t> image = RecordMatch(c.rule, players, 11);
    for (u32 target : {30u, 700u}) {
      std::vector<u32> straight;
      {
        RoundPlayer rp(image);
        while (rp.LocalFrame() < target && rp.frames() < 20000) rp.Frame();
        ASSERT_EQ(rp.LocalFrame(), target) << "the round ends before the frame sought";
        straight = rp.State();
      }
      RoundPlayer rp(image);
      for (int i = 0; i < 200; ++i) rp.Frame();
      rp.player().RequestSeek(target, 0);
      EXPECT_EQ(rp.manager().GetSpeed(), 0.0f);
      ASSERT_TRUE(rp.player().IsSeekPending());
      // The match flow ends and begins the round again; the player then fast-forwards.
      rp.player().EndRound();
      rp.manager().EndRound();
      rp.StartRound();
      EXPECT_TRUE(rp.player().IsSeeking());
      const u32 start = rp.frames();
      float fastest = 0;
      while (rp.player().IsSeeking() && rp.frames() - start < 2000) {
        rp.Frame();
        if (rp.manager().GetSpeed() > fastest) fastest = rp.manager().GetSpeed();
        if (rp.manager().GetSpeed() == 0.0f && rp.LocalFrame() >= target) break;
      }
      EXPECT_EQ(rp.LocalFrame(), target);
      EXPECT_EQ(rp.State(), straight) << "rule " << c.rule << ", " << players << " players, frame " << target;
      if (target <= 60) {
        EXPECT_LE(fastest, 1.0f);  // a near target runs one step per frame
      } else {
        EXPECT_EQ(fastest, static_cast<float>(target - 60));
        EXPECT_LT(rp.frames() - start, 80u);
      }
      // After the fade-in the chosen speed comes back and play goes on from there.
      for (u32 i = 0; i < Player::kFadeInFrames + 1; ++i) rp.Frame();
      EXPECT_FALSE(rp.player().IsSeeking());
      EXPECT_EQ(rp.manager().GetSpeed(), 1.0f);
    }
  }
}

}  // namespace
}  // namespace Gumo::Replay

namespace Gumo::Replay {
namespace {

TEST(ReplayControls, SpeedPauseAndHistoryDuringPlayback) {
  const std::vector<uint8_t> image = RecordMatch(1, 2, 11);
  RoundPlayer rp(image);
  for (int i = 0; i < 10; ++i) rp.Frame();
  ASSERT_TRUE(rp.manager().IsPlaying());
  Player& p = rp.player();
  auto press = [&](PlaybackControls c, bool menu = false, bool asks = false) { p.HandleControls(c, menu, asks); };
  // Paused or with the history shown, the effect layer's update pass stands.
  auto effectsHeld = [] { return gumo::TaskManager::PauseCount(6, 0) != 0; };
  ASSERT_FALSE(effectsHeld());
  press({.faster = true});
  EXPECT_EQ(rp.manager().GetSpeed(), 1.5f);
  press({.slower = true});
  press({.slower = true});
  EXPECT_EQ(rp.manager().GetSpeed(), 0.75f);
  press({.faster = true}, /*menu=*/true);  // the pause menu takes the keys
  EXPECT_EQ(rp.manager().GetSpeed(), 0.75f);
  press({.pause = true});
  EXPECT_EQ(rp.manager().GetSpeed(), 0.0f);
  EXPECT_EQ(p.GetSpeedDisplayIndex(), -1);
  EXPECT_TRUE(effectsHeld());
  press({.pause = true});
  EXPECT_EQ(rp.manager().GetSpeed(), 0.75f);
  EXPECT_FALSE(effectsHeld());
  // The battle history stops playback; only its close brings the speed back.
  press({.history = true});
  EXPECT_TRUE(p.IsHistoryShown());
  EXPECT_EQ(rp.manager().GetSpeed(), 0.0f);
  EXPECT_TRUE(effectsHeld());
  press({.faster = true});
  press({.close = true});
  EXPECT_TRUE(p.IsHistoryShown());
  press({.close = true}, false, /*asks=*/true);
  EXPECT_FALSE(p.IsHistoryShown());
  EXPECT_EQ(rp.manager().GetSpeed(), 0.75f);
  EXPECT_FALSE(effectsHeld());
  // Paused, then the history: closing it keeps the pause and its hold.
  press({.pause = true});
  press({.history = true});
  press({.close = true}, false, true);
  EXPECT_TRUE(effectsHeld());
  EXPECT_EQ(rp.manager().GetSpeed(), 0.0f);
  press({.pause = true});
  EXPECT_FALSE(effectsHeld());
  // No controls while a seek is pending; the seek lets the effects run.
  press({.pause = true});
  p.RequestSeek(50, 0);
  EXPECT_FALSE(effectsHeld());
  press({.faster = true});
  EXPECT_EQ(rp.manager().GetSpeed(), 0.0f);
  EXPECT_EQ(p.GetSpeedIndex(), -1);
}

// Keys and pads of one frame, as a test sets them.
class FrameInput : public Main::IMatchInput {
 public:
  std::vector<u32> keys;
  u32 mainPad = 0, triggered[4] = {}, repeat[4] = {};
  u32 GetHeld(u32) const override { return 0; }
  u32 GetTriggered(u32 pad) const override { return pad < 4 ? triggered[pad] : 0; }
  u32 GetRepeat(u32 pad) const override { return pad < 4 ? repeat[pad] : 0; }
  u32 GetMainPad() const override { return mainPad; }
  bool IsKeyTriggered(u32 key) const override {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
};

TEST(ReplayControls, KeysAndTheMainPadGiveTheControls) {
  struct Case {
    const char* what;
    std::vector<u32> keys;
    u32 pad, triggered, repeat;
    PlaybackControls want;
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0, 0, {}},
      {"A", {0x1E}, 0, 0, 0, {.history = true}},
      {"G", {0x22}, 0, 0, 0, {.history = true}},
      {"left shoulder", {}, 0, 0x100, 0, {.history = true}},
      {"right shoulder", {}, 0, 0x200, 0, {.history = true}},
      {"Right arrow", {0xCD}, 0, 0, 0, {.faster = true}},
      {"Left arrow", {0xCB}, 0, 0, 0, {.slower = true}},
      {"pad right repeats", {}, 0, 0, 0x10, {.faster = true}},
      {"pad left repeats", {}, 0, 0, 0x20, {.slower = true}},
      {"pad right only triggered, no repeat", {}, 0, 0x10, 0, {}},
      {"Space", {0x39}, 0, 0, 0, {.pause = true}},
      {"pad A", {}, 0, 0x01, 0, {.pause = true}},
      {"B", {0x30}, 0, 0, 0, {.close = true}},
      {"pad B", {}, 0, 0x02, 0, {.close = true}},
      {"another pad than the main one", {}, 1, 0, 0, {}},
      {"main pad 2", {}, 2, 0x02, 0, {.close = true}},
  };
  for (const Case& c : cases) {
    FrameInput in;
    in.keys = c.keys;
    in.mainPad = c.pad;
    // Buttons go to pad 2; with the main pad elsewhere they must not count.
    in.triggered[2] = c.triggered;
    in.repeat[2] = c.repeat;
    if (c.pad == 0) {
      in.triggered[0] = c.triggered;
      in.repeat[0] = c.repeat;
      in.triggered[2] = in.repeat[2] = 0;
    } else if (c.pad == 1) {
      in.triggered[2] = 0x1FF;
      in.repeat[2] = 0x30;
    }
    const PlaybackControls got = ReadPlaybackControls(in);
    EXPECT_EQ(got.history, c.want.history) << c.what;
    EXPECT_EQ(got.faster, c.want.faster) << c.what;
    EXPECT_EQ(got.slower, c.want.slower) << c.what;
    EXPECT_EQ(got.pause, c.want.pause) << c.what;
    EXPECT_EQ(got.close, c.want.close) << c.what;
  }
}

// The match flow's per-frame call reads the devices itself; a shown menu keeps the keys.
TEST(ReplayControls, TheFrameCallReadsTheDevicesUnlessAMenuIsShown) {
  const std::vector<uint8_t> image = RecordMatch(1, 2, 11);
  RoundPlayer rp(image);
  for (int i = 0; i < 10; ++i) rp.Frame();
  MainPlayer mp(&rp.player());
  struct Step {
    std::vector<u32> keys;
    u32 pad;
    bool menu;
    float speed;
    bool history;
  };
  const Step steps[] = {
      {{0xCD}, 0, false, 1.5f, false},
      {{0xCD}, 0, true, 1.5f, false},  // the menu takes it
      {{}, 0x20, false, 1.0f, false},
      {{0x39}, 0, false, 0.0f, false},
      {{}, 0x01, false, 1.0f, false},
      {{0x22}, 0, false, 0.0f, true},
      {{0xCD}, 0, false, 0.0f, true},  // history shown: only its close works
      {{0x30}, 0, false, 1.0f, false},
  };
  for (const Step& st : steps) {
    FrameInput in;
    in.keys = st.keys;
    in.repeat[0] = st.pad;
    in.triggered[0] = st.pad;
    mp.Execute(&in, st.menu);
    EXPECT_EQ(rp.manager().GetSpeed(), st.speed);
    EXPECT_EQ(rp.player().IsHistoryShown(), st.history);
  }
  mp.Execute(nullptr, false);  // no input: no controls
  EXPECT_EQ(rp.manager().GetSpeed(), 1.0f);
  // The end menus take a shown history down with its hold on the effects.
  FrameInput g;
  g.keys = {0x22};
  mp.Execute(&g, false);
  ASSERT_TRUE(rp.player().IsHistoryShown());
  mp.AllowHistory();
  mp.HideHistoryOnEnd();
  EXPECT_FALSE(rp.player().IsHistoryShown());
  EXPECT_FALSE(mp.IsHistoryAllowed());
  EXPECT_EQ(gumo::TaskManager::PauseCount(6, 0), 0);
}

class SoundLog : public IPlaybackSound {
 public:
  void SetMuted(bool m) override { calls.push_back(m ? "mute" : "unmute"); }
  void StopSeAndVoices() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

// A seek's fast-forward runs muted; its end unmutes and stops what the skipped steps started.
TEST(ReplayControls, SoundIsMutedWhileASeekFastForwards) {
  const std::vector<uint8_t> image = RecordMatch(1, 2, 11);
  SoundLog sound;
  {
    RoundPlayer rp(image);
    rp.player().SetSound(&sound);
    for (int i = 0; i < 100; ++i) rp.Frame();
    EXPECT_TRUE(sound.calls.empty());
    rp.player().RequestSeek(300, 0);
    rp.player().EndRound();
    rp.manager().EndRound();
    EXPECT_TRUE(sound.calls.empty());  // muted only once the round begins again
    rp.StartRound();
    EXPECT_EQ(sound.calls, std::vector<std::string>{"mute"});
    for (int i = 0; i < 2000 && rp.player().IsSeeking(); ++i) {
      rp.Frame();
      if (rp.player().IsSeeking()) { EXPECT_EQ(sound.calls.size(), 1u); }
    }
    ASSERT_FALSE(rp.player().IsSeeking());
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"mute", "unmute", "stop"}));
    // A seek still running when the player goes away leaves the sound unmuted.
    rp.player().RequestSeek(600, 0);
    rp.player().EndRound();
    rp.manager().EndRound();
    rp.StartRound();
    rp.Frame();
    ASSERT_TRUE(rp.player().IsSeeking());
  }
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"mute", "unmute", "stop", "mute", "unmute", "stop"}));
}

// A player with nothing to play asks once for the scene that led to the match (none: nothing).
TEST(ReplayPlayback, WithoutAReplayThePreviousSceneIsAskedForOnce) {
  struct Case {
    bool switched;  // a scene switch led to the match, so a previous scene exists
    bool refusedImage;
    u32 requested;
  };
  const Case cases[] = {
      {true, true, gumo::kSceneMainMenu},
      {true, false, gumo::kSceneMainMenu},
      {false, true, gumo::kSceneBattle2P},
  };
  gumo::testing::StubScenes stubs;  // the scenes the replay goes back to
  for (const Case& c : cases) {
    gumo::SceneSwitcher::Reset();
    gumo::SceneSwitcher::Start(c.switched ? gumo::kSceneMainMenu : gumo::kSceneBattle2P);
    if (c.switched) {
      gumo::SceneSwitcher::Request(gumo::kSceneBattle2P);
      for (int i = 0; i < 2; ++i) gumo::SceneSwitcher::Step();
      ASSERT_EQ(gumo::SceneSwitcher::GetCurrentScene(), gumo::kSceneBattle2P);
    }
    Player p;
    if (c.refusedImage) {
      const std::vector<u8> junk(100, 0x47);
      std::string error;
      EXPECT_FALSE(p.ReadHeader(junk.data(), junk.size(), &error));
    }
    p.Execute();
    EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), c.requested);
    // Once there, a further frame asks for nothing more.
    for (int i = 0; i < 2; ++i) gumo::SceneSwitcher::Step();
    p.Execute();
    EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), c.requested);
  }
  gumo::SceneSwitcher::Reset();
}

}  // namespace
}  // namespace Gumo::Replay
