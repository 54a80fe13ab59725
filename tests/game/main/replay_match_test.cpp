// A match recorded through the match sequence with the real replay recorder, then played back
// through the sequence with the real replay player: the rounds must come out the same, also after a
// seek. The players follow scripts.
#include <gtest/gtest.h>

#include <string>

#include "src/game/replay/main_services.h"
#include "src/game/replay/replay_player.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/input.h"
#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

std::vector<u8> PlacerScript(int player, u32 length) {
  Random r{0x2545F491u + static_cast<u32>(player) * 104729u};
  std::vector<u8> out;
  while (out.size() < length) {
    const int shift = static_cast<int>(r.Rand(6)) - 3;
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
      out.push_back(shift < 0 ? Input::kLeft : Input::kRight);
      out.push_back(0);
    }
    for (int i = r.Rand(4); i > 0; --i) {
      out.push_back(Input::kTurnLeft);
      out.push_back(0);
    }
    for (int i = 0; i < 16; ++i) out.push_back(Input::kSoftDrop);
    out.push_back(0);
  }
  return out;
}

std::unique_ptr<Input::IActionInput> MakeInput(int index, void*) {
  return std::make_unique<Input::ScriptedInput>(PlacerScript(index, 60000));
}

std::unique_ptr<IGameMode> MakeMode(void*) {
  auto mode = GameMode::CreateGameMode(GetGameSetting()->rule == 0 ? 0u : 1u);
  mode->SetInputFactory(&MakeInput, nullptr);
  return mode;
}

struct RoundResult {
  u32 steps;
  u16 wins0, wins1;
  u32 score0, score1;
  bool operator==(const RoundResult&) const = default;
};

// Notes every round's result as the round-over state is left, and sets a played-back match up
// from its replay once the manager exists.
class NotingMatch : public HeadlessMatch {
 public:
  NotingMatch(const Services& s, std::vector<RoundResult>* out, Replay::Player* replay)
      : HeadlessMatch(nullptr, s, &MakeMode, nullptr), out_(out), replay_(replay) {}
  void Init() override {
    HeadlessMatch::Init();
    if (replay_ != nullptr) replay_->ApplyToManager();
  }
  void OnStateChanged(u32 from, u32 to) override {
    HeadlessMatch::OnStateChanged(from, to);
    Manager* m = GetMatchManager();
    if (from == 15 && m != nullptr) {
      const auto score = [m](int n) { return m->GetPlayer(n) != nullptr ? m->GetPlayer(n)->GetScoreValue() : 0u; };
      out_->push_back({m->GetStepCount(), m->GetRoundWins(0), m->GetRoundWins(1), score(0), score(1)});
    }
  }

 private:
  std::vector<RoundResult>* out_;
  Replay::Player* replay_;
};

// Plays a replay back and, once, asks for a seek part-way through the first round.
class SeekingMatch : public NotingMatch {
 public:
  SeekingMatch(const Services& s, std::vector<RoundResult>* out, Replay::Player* replay, u32 seekAt, u32 target)
      : NotingMatch(s, out, replay), replay_(replay), seekAt_(seekAt), target_(target) {}
  void Update() override {
    if (++frames_ == seekAt_) replay_->RequestSeek(target_, 0);
    NotingMatch::Update();
  }

 private:
  Replay::Player* replay_;
  u32 seekAt_, target_;
  u32 frames_ = 0;
};

class ReplayMatch : public MatchFixture {
 protected:
  // A best-of-three two-player match of the rule, without the replay-save offer at its end.
  void SetUpMatch(u32 rule) {
    SetupVersusMatch(rule, 2, 2);
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    GetGumo2ModeSetting()->winsToTakeSet = 2;
    GetFeverModeSetting()->winsToTakeSet = 2;
    for (u32 n = 0; n < 2; ++n) {
      PlayerSettingRecord* r = GetPlayerSetting(n);
      r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    }
    *GetGameSaveOptions() &= ~(1u << 12);
  }

  // Plays the match live with the real recorder and keeps its image, rounds and state path.
  void RecordLive(std::vector<u8>* image, std::vector<RoundResult>* live, std::vector<u32>* path = nullptr) {
    Replay::Record record;
    Replay::MainRecorder recorder(&record);
    services.recorder = &recorder;
    presentation.menu.PlanItem(7);
    match = std::make_unique<NotingMatch>(services, live, nullptr);
    ASSERT_TRUE(RunToEnd(400000));
    *image = record.GetImage();
    if (path != nullptr) *path = match->GetPath();
    match.reset();
    services.recorder = nullptr;
    ASSERT_GE(live->size(), 2u);
  }

  // Loads the image into the player and makes the next match its playback.
  void StartPlayback(const std::vector<u8>& image, Replay::Player* player, Replay::MainPlayer* playback) {
    std::string error;
    ASSERT_TRUE(player->ReadHeader(image.data(), image.size(), &error)) << error;
    GetGameSetting()->playKind = 3;
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    services.player = playback;
  }
};

TEST_F(ReplayMatch, SeekDuringPlaybackThroughTheSequenceKeepsTheRounds) {
  SetUpMatch(0);
  std::vector<RoundResult> live, played;
  std::vector<u8> image;
  ASSERT_NO_FATAL_FAILURE(RecordLive(&image, &live));

  Replay::Player player;
  Replay::MainPlayer playback(&player);
  ASSERT_NO_FATAL_FAILURE(StartPlayback(image, &player, &playback));
  presentation.menu.PlanItem(7);
  // The seek restarts the first round and runs it fast to frame 900; without the player's
  // per-frame step the match would stand still at speed 0 from then on.
  match = std::make_unique<SeekingMatch>(services, &played, &player, 500, 900);
  ASSERT_TRUE(RunToEnd(400000));
  // The restarted round skips its opening fade, so only the manager's step count may differ.
  ASSERT_EQ(played.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(i);
    played[i].steps = live[i].steps;
    EXPECT_EQ(played[i], live[i]);
  }
  match.reset();
  services.player = nullptr;
}

// The headless root hands the frame's keys to the replay player: speed and pause follow them
// during play, and the rounds still come out as recorded.
TEST_F(ReplayMatch, PlaybackControlsFollowTheKeysEachFrame) {
  SetUpMatch(0);
  std::vector<RoundResult> live, played;
  std::vector<u8> image;
  ASSERT_NO_FATAL_FAILURE(RecordLive(&image, &live));
  Replay::Player player;
  Replay::MainPlayer playback(&player);
  ASSERT_NO_FATAL_FAILURE(StartPlayback(image, &player, &playback));
  presentation.menu.Close();  // the recorded match left its end menu open
  presentation.menu.PlanItem(7);
  match = std::make_unique<NotingMatch>(services, &played, &player);
  ASSERT_TRUE(RunUntilState(14));
  for (int i = 0; i < 30; ++i) Frame();
  Manager* m = static_cast<NotingMatch*>(match.get())->GetMatchManager();
  struct Step {
    u32 key;
    float speed;
  };
  const Step steps[] = {{0xCD, 1.5f}, {0xCD, 2.0f}, {0xCB, 1.5f}, {0x39, 0.0f}, {0x39, 1.5f}, {0xCB, 1.0f}};
  for (const Step& st : steps) {
    ASSERT_EQ(match->GetState(), 14u);
    pads.PressKey(st.key);
    Frame();
    EXPECT_EQ(m->GetSpeed(), st.speed) << st.key;
  }
  ASSERT_TRUE(RunToEnd(400000));
  ASSERT_EQ(played.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(played[i], live[i]);
  }
  match.reset();
  services.player = nullptr;
}

TEST_F(ReplayMatch, RecordedMatchPlaysBackThroughTheSequence) {
  for (const u32 rule : {1u, 0u}) {
    SCOPED_TRACE(rule);
    SetUpMatch(rule);
    std::vector<RoundResult> live, played;
    std::vector<u8> image;
    std::vector<u32> livePath;
    ASSERT_NO_FATAL_FAILURE(RecordLive(&image, &live, &livePath));

    Replay::Player player;
    Replay::MainPlayer playback(&player);
    ASSERT_NO_FATAL_FAILURE(StartPlayback(image, &player, &playback));
    presentation.menu.PlanItem(7);
    match = std::make_unique<NotingMatch>(services, &played, &player);
    ASSERT_TRUE(RunToEnd(400000));
    EXPECT_EQ(played, live);
    EXPECT_EQ(match->GetPath(), livePath);
    EXPECT_EQ(match->GetPath(), LocalMatchPath(static_cast<int>(live.size())));
    EXPECT_EQ(presentation.menu.GetOpenKind(), 36u);  // the end menu of a playback
    match.reset();
    services.player = nullptr;
  }
}

}  // namespace
}  // namespace Gumo::Main::Testing
