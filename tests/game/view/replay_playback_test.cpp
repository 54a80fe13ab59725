// A recorded four-player match played back in the four-column scene: the control banner before
// the round, the play-speed overlay and the time counter (headless, frames captured;
// GUMO_DUMP_DIR keeps them as PNG files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/view/match_root8p.h"
#include "src/game/match/match_player.h"
#include "src/game/view/replay_play_speed.h"
#include "src/game/view/replay_timecount.h"
#include "src/system/core/scene.h"
#include "src/system/save/ext_save.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

constexpr u8 kKeyRight = 0xCD, kKeyLeft = 0xCB, kKeySpace = 0x39;

void Dump(const gumo::test::Image& img, const char* name) {
  if (const char* dir = std::getenv("GUMO_DUMP_DIR")) gumo::test::WritePng(std::string(dir) + "/" + name + ".png", img);
}

class ReplayPlayback : public MatchViewFixture {
 protected:
  // Records one round of four CPUs and starts its playback.
  void RecordAndPlay() {
    CreateFakeInput();
    ASSERT_TRUE(CreateSaveData());
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->winsToTakeSet = 1;
    GetGumo2ModeSetting()->setsToWin = 1;
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    StartVersus(1, 4, 4, 9);
    int frames = 0;
    for (; frames < 60000 && !LeaveFromEndMenu(); ++frames) RunFrame(false);
    ASSERT_LT(frames, 60000) << "the match never ended";
    ASSERT_TRUE(RunUntilStopped(600));
    const Replay::Record* record = Replay::GetReplayRecord();
    ASSERT_NE(record, nullptr);
    std::vector<u8> image = record->GetImage();
    root->Kill();
    RunFrame(false);
    root = nullptr;
    auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
    image.resize(gumo::save::kReplayRecordSize);
    ASSERT_TRUE(u->RequestStageReplay(image.data()));
    for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
    ASSERT_NE(u->replay_record(), nullptr);
    GetGameSetting()->playKind = 3;
    root = new P8P::cGumo8P(nullptr);
    for (int f = 0; f < 3000 && (root->GetMatchManager() == nullptr || !root->GetMatchManager()->IsPhaseIdle()); ++f)
      RunFrame(false);
    for (int f = 0; f < 45 && root->GetMatchManager()->IsPhaseIdle(); ++f) RunFrame(true);
    Dump(Capture(), "playback_banner");
    EXPECT_EQ(root->GetPlaySpeed()->GetHintAlpha(), 31);
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  }
};

TEST_F(ReplayPlayback, BannerSpeedOverlayAndTimeCounter) {
  RecordAndPlay();
  if (HasFatalFailure()) return;
  ASSERT_NE(root->GetPlaySpeed(), nullptr);
  Replay::Player* player = Replay::GetReplayPlayer();
  ASSERT_NE(player, nullptr);
  for (int f = 0; f < 120; ++f) RunFrame(false);
  PressKey(kKeyRight);
  PressKey(kKeyRight);
  EXPECT_EQ(player->GetSpeedDisplayIndex(), 4);
  for (int f = 0; f < 31; ++f) RunFrame(true);
  Dump(Capture(), "playback_speed_x2");
  EXPECT_EQ(root->GetPlaySpeed()->GetSpeedAlpha(), 31);
  PressKey(kKeySpace);
  for (int f = 0; f < 40; ++f) RunFrame(true);
  Dump(Capture(), "playback_paused");
  EXPECT_EQ(root->GetPlaySpeed()->GetShownIndex(), -1);
  const Manager* m = root->GetMatchManager();
  EXPECT_EQ(root->GetTimecount()->GetShownFrame(), m->GetPlayer(GetLocalPlayerSlot())->GetFrame());
  PressKey(kKeySpace);
  PressKey(kKeyLeft);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
