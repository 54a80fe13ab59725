// A recorded four-player match played back in the four-column scene: the control banner before
// the round, the play-speed overlay and the time counter (headless, frames captured;
// GUMO_DUMP_DIR keeps them as PNG files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/view/battle_history.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/icon_display.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/replay_info.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/file/localize.h"
#include "src/system/input/input.h"
#include "src/game/view/match_root8p.h"
#include "src/game/match/match_player.h"
#include "src/game/view/replay_play_speed.h"
#include "src/game/view/round_effects.h"
#include "src/game/view/replay_timecount.h"
#include "src/system/core/scene.h"
#include "src/platform/audio/engine.h"
#include "src/system/save/ext_save.h"
#include "src/system/sound/audio_manager.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

constexpr u8 kKeyRight = 0xCD, kKeyLeft = 0xCB, kKeySpace = 0x39, kKeyA = 0x1E, kKeyG = 0x22, kKeyB = 0x30,
             kKeyReturn = 0x1C;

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

// A seek of a playback in the match scene runs fast with the sound down (the audio manager's
// master volume 0) and brings it back at the chosen frame.
TEST_F(ReplayPlayback, ASeekRunsWithTheSoundDown) {
  RecordAndPlay();
  if (HasFatalFailure()) return;
  // An audio manager without a device from here on (its sounds never end, so the recorded match
  // above, whose menus wait for their sounds, ran without one).
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::CreateAudioManager();
  struct AudioGoes {
    ~AudioGoes() {
      gumo::DestroyAudioManager();
      gumo::SetAudioEngineFactory(nullptr);
    }
  } audioGoes;
  const float preset = gumo::GetMasterVolume();
  ASSERT_GT(preset, 0.0f);
  Replay::Player* player = Replay::GetReplayPlayer();
  ASSERT_NE(player, nullptr);
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_EQ(gumo::GetMasterVolume(), preset);
  player->RequestSeek(400, 0);
  for (int f = 0; f < 600 && !player->IsSeeking(); ++f) RunFrame(false);
  ASSERT_TRUE(player->IsSeeking());
  EXPECT_EQ(gumo::GetMasterVolume(), 0.0f) << "the fast run is silent";
  for (int f = 0; f < 3000 && player->IsSeeking(); ++f) RunFrame(false);
  ASSERT_FALSE(player->IsSeeking());
  EXPECT_EQ(gumo::GetMasterVolume(), preset);
  root->Kill();
  RunFrame(false);
  root = nullptr;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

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

// The battle history opened over the playing replay: the cursor's steps, pages, stops, wraps and
// a decision, each checked against what the screen shows (the item under the centre mark and its
// time text) and, for the decision, the frame the playback lands on.
class BattleHistoryScreen : public ReplayPlayback {
 protected:
  ReplayBattleHistoryDrawObj* History() const { return root->GetBattleHistory()->GetDrawObj(); }
  i32 Current() const { return History()->GetNav().Current(); }
  // Runs until the history takes input again (at most `frames`).
  bool RunUntilIdle(int frames = 40) {
    for (int f = 0; f < frames; ++f) {
      if (History()->IsIdle()) return true;
      RunFrame(true);
    }
    return History()->IsIdle();
  }
  // The set-up slot whose item belongs to the column and lies under the centre of the screen:
  // its box's world x, its time text.
  struct Shown {
    bool found = false;
    float x = 0;
    std::u16string time, title;
    u32 frame = 0;
  };
  Shown ShownAtCentre() const {
    Shown out;
    const auto& h = *History();
    for (u32 k = 0; k < h.GetSlotsInUse(); ++k) {
      const auto& slot = h.GetSlots()[k];
      const auto& item = h.GetModel().Items()[slot.item];
      if (item.column != Current()) continue;
      float pos[3] = {}, scale[3] = {};
      slot.layer.GetCast("item").GetWorldPositionAndScale(pos, scale);
      out.found = true;
      out.x = pos[0];
      out.frame = h.GetModel().MoveOf(item).frame;
      out.time = slot.timeText;
      out.title = slot.titleText;
      break;
    }
    return out;
  }
  void ExpectShowsCurrent(const char* where) {
    SCOPED_TRACE(where);
    const Shown s = ShownAtCentre();
    ASSERT_TRUE(s.found);
    EXPECT_FLOAT_EQ(s.x, 960.0f);
    EXPECT_EQ(s.time, View::HistoryTimeText(s.frame));
    EXPECT_EQ(s.frame, History()->GetModel().ColumnFrame(static_cast<u32>(Current())));
    EXPECT_LE(History()->GetSlotsInUse(), ReplayBattleHistoryDrawObj::kMaxSetUpItems);
  }
  void PlayTo(std::vector<u8> image, u32 frame);
  void Hold(u8 key, int frames) {
    gumo::input::FakeInputBackend* in = CreateFakeInput();
    in->keys[key] = 0x80;
    for (int f = 0; f < frames; ++f) RunFrame(true);
    in->keys[key] = 0;
    RunFrame(true);
  }
};

TEST_F(BattleHistoryScreen, StepsPagesStopsWrapsAndSeeksToTheColumnItShows) {
  RecordAndPlay();
  if (HasFatalFailure()) return;
  Replay::Player* player = Replay::GetReplayPlayer();
  const Manager* m = root->GetMatchManager();
  // Well into the round, so the history has moves on both sides of the playback's frame.
  for (int f = 0; f < 2400 && m->IsPlaying(); ++f) RunFrame(false);
  ASSERT_TRUE(m->IsPlaying());
  const u32 playFrame = m->GetPlayer(GetLocalPlayerSlot())->GetFrame();
  const auto& model = History()->GetModel();
  const i32 columns = static_cast<i32>(model.Columns().size());
  ASSERT_GE(columns, 15) << "the recorded round has too few moves to page through";

  // Opening: the playback stops and the cursor stands on the column nearest to its frame.
  PressKey(kKeyA, true);
  EXPECT_TRUE(player->IsHistoryShown());
  // While the frame comes in, the items already stand in their loop: "loop_on" in the cursor's
  // column, "loop_off" in the others.
  for (int f = 0; f < 5 && History()->GetState() != ReplayBattleHistoryDrawObj::kOpened; ++f) RunFrame(true);
  ASSERT_EQ(History()->GetState(), ReplayBattleHistoryDrawObj::kOpened);
  ASSERT_GT(History()->GetSlotsInUse(), 0u);
  for (u32 k = 0; k < History()->GetSlotsInUse(); ++k) {
    const auto& slot = History()->GetSlots()[k];
    if (!History()->GetNav().TakesPart(static_cast<u32>(slot.item))) continue;
    const bool current = History()->GetModel().Items()[slot.item].column == History()->GetNav().Current();
    const char* motion = slot.layer.Get()->GetCurrentAnimationName();
    EXPECT_STREQ(motion != nullptr ? motion : "", current ? "loop_on" : "loop_off") << "slot " << k;
  }
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(m->GetPlayer(GetLocalPlayerSlot())->GetFrame(), playFrame + 1);
  const i32 opened = Current();
  EXPECT_EQ(opened, static_cast<i32>(model.FindNearestColumn(m->GetPlayer(GetLocalPlayerSlot())->GetFrame())));
  EXPECT_EQ(root->GetBattleHistory()->GetCursor().current, opened);
  ExpectShowsCurrent("opened");
  RunFrame(true);
  Dump(Capture(), "history_opened");

  // A fresh press scrolls over ten or eleven frames (towards the inside of the strip).
  const i32 before = Current();
  const bool right = before + 1 < columns;
  const i32 target = right ? before + 1 : before - 1;
  PressKey(right ? kKeyRight : kKeyLeft, true);
  EXPECT_EQ(Current(), target);
  EXPECT_EQ(History()->GetState(), ReplayBattleHistoryDrawObj::kScrolling);
  Dump(Capture(), "history_scrolling");
  ASSERT_TRUE(RunUntilIdle(12));
  ExpectShowsCurrent("one step");

  // Back to the first column by pages (a page from column 3 stops at 0 while held).
  while (Current() >= 10) {
    PressKey(kKeyA, true);
    ASSERT_TRUE(RunUntilIdle(12));
  }
  if (Current() > 0) {
    PressKey(kKeyA, true);
    ASSERT_TRUE(RunUntilIdle(12));
  }
  EXPECT_EQ(Current(), 0);
  ExpectShowsCurrent("first column");
  // A page to the right from column 0 moves ten columns.
  PressKey(kKeyG, true);
  ASSERT_TRUE(RunUntilIdle(12));
  EXPECT_EQ(Current(), std::min(10, columns - 1));
  ExpectShowsCurrent("one page");

  // Near the end by pages, then holding right runs to the last column by repeats and stops there.
  while (Current() < columns - 10) {
    PressKey(kKeyG, true);
    ASSERT_TRUE(RunUntilIdle(12));
  }
  Hold(kKeyRight, 12 + 4 * (columns - 1 - Current()) + 20);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Current(), columns - 1);
  ExpectShowsCurrent("held to the end");
  // A fresh press at the end wraps to the first column at once (no scroll).
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  in->keys[kKeyRight] = 0x80;
  RunFrame(true);
  in->keys[kKeyRight] = 0;
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(History()->GetState(), ReplayBattleHistoryDrawObj::kIdle);
  RunFrame(true);
  ExpectShowsCurrent("wrapped");
  RunFrame(true);
  Dump(Capture(), "history_first_column");

  // Decide on a chain's end, when the round has one: the playback seeks to where the chain began.
  i32 chosen = 3;
  for (i32 c = 1; c < columns; ++c) {
    const auto& first = model.MoveOf(model.Items()[model.Columns()[c].firstItem]);
    if (first.kind == 1 && first.startFrame < first.frame) {
      chosen = c;
      break;
    }
  }
  while (Current() != chosen) {
    PressKey(Current() < chosen ? kKeyRight : kKeyLeft);
    ASSERT_TRUE(RunUntilIdle(12));
  }
  ExpectShowsCurrent("chosen");
  const u32 seekFrame = History()->GetNav().SeekFrame(static_cast<u32>(chosen));
  PressKey(kKeyReturn, true);
  for (int f = 0; f < 60 && History()->IsOpen(); ++f) RunFrame(true);
  EXPECT_FALSE(History()->IsOpen());
  EXPECT_FALSE(player->IsHistoryShown());
  EXPECT_EQ(History()->GetLastSeekFrame(), static_cast<i64>(seekFrame));
  // The round begins again and runs fast up to the chosen frame, where it stands for the fade-in.
  const u32 landing = std::max<u32>(seekFrame, 1);
  auto localFrame = [&] {
    const Manager* now = root->GetMatchManager();
    const IMatchPlayer* p = now != nullptr ? now->GetPlayer(GetLocalPlayerSlot()) : nullptr;
    return p != nullptr && now->IsPlaying() ? p->GetFrame() : 0u;
  };
  for (int f = 0; f < 3000 && (player->IsSeekPending() || localFrame() < landing); ++f) RunFrame(false);
  EXPECT_TRUE(player->IsSeeking());
  EXPECT_EQ(localFrame(), landing);
  m = root->GetMatchManager();

  // The round began again: the history was rebuilt for it and opens and cancels as before.
  for (int f = 0; f < 30; ++f) RunFrame(false);
  PressKey(kKeyG, true);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(static_cast<i32>(model.Columns().size()), columns);
  PressKey(kKeyB, true);
  for (int f = 0; f < 30 && History()->IsOpen(); ++f) RunFrame(true);
  EXPECT_FALSE(History()->IsOpen());
  EXPECT_FALSE(player->IsHistoryShown());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A round of `players` recorded from scripted operations and moves: every `every` frames (from
// frame `first` on) the next player makes a move, its kind running through the list (in turns of
// all players; together: all players move at once).
std::vector<u8> ScriptedRound(u8 players, u32 every, u32 first, const std::vector<u32>& kinds, bool together = false) {
  InitGameSettingStore();
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
  SetupVersusMatch(1, players, 0);
  Replay::Record rec;
  rec.WriteHeader();
  rec.BeginRound();
  rec.SetRoundSeed(0x2007);
  for (u32 f = 0; f < 3000; ++f) {
    for (u8 p = 0; p < players; ++p) rec.RecordOperation(p, Replay::Testing::SyntheticOp(0, p, f));
    if (f < first || (f - first) % every != 0) continue;
    const u32 i = f / every;
    for (u32 p = 0; p < players; ++p) {
      if (!together && p != i % players) continue;
      Replay::ReplayEvent e;
      e.frame = f;
      e.startFrame = f >= 24 ? f - 24 : 0;
      e.player = p;
      e.kind = kinds[(together ? i : i / players) % kinds.size()];
      e.amount = 6 * (i % 7) + 30 * (i % 3) + (e.kind == 4 ? 180 : 0);
      e.count = 1 + i % 5;
      e.detail = (i * 7) % 32;
      rec.RecordMove(e);
    }
  }
  rec.EndRound();
  rec.FinishRecord();
  return rec.GetImage();
}

// Stages a recorded image as the loaded replay and plays it (in the four-column scene for more
// than two players) up to the local player's frame.
void BattleHistoryScreen::PlayTo(std::vector<u8> image, u32 frame) {
  CreateFakeInput();
  ASSERT_TRUE(CreateSaveData());
  auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
  image.resize(gumo::save::kReplayRecordSize);
  ASSERT_TRUE(u->RequestStageReplay(image.data()));
  for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
  ASSERT_NE(u->replay_record(), nullptr);
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  GetGameSetting()->playKind = 3;
  root = image[Replay::Hdr::kPlayerCount] > 2 ? new P8P::cGumo8P(nullptr) : new cGumo2P(nullptr, false);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  const Manager* m = root->GetMatchManager();
  for (int f = 0; f < 3000 && m->IsPlaying() && m->GetPlayer(GetLocalPlayerSlot())->GetFrame() < frame; ++f) RunFrame(false);
  ASSERT_EQ(m->GetPlayer(GetLocalPlayerSlot())->GetFrame(), frame);
}

// The history's arrow and page keys make keyboard and mouse the device in use (as keys the menus
// read do), so hints such as the next round's controls banner come in their keyboard version.
TEST_F(BattleHistoryScreen, ItsKeysMakeTheKeyboardTheDeviceInUse) {
  PlayTo(ScriptedRound(2, 45, 35, {1, 2, 3, 4}), 400);
  if (HasFatalFailure()) return;
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  // The pad's shoulder opens the history: the pad is the device in use.
  in->pads[0].buttons = gumo::input::kPadRightShoulder;
  RunFrame(true);
  in->pads[0].buttons = 0;
  ASSERT_TRUE(RunUntilIdle());
  for (const u8 key : {kKeyRight, kKeyLeft, kKeyA, kKeyG}) {
    SCOPED_TRACE(static_cast<int>(key));
    in->pads[0].buttons = gumo::input::kPadDpadDown;
    RunFrame(true);
    in->pads[0].buttons = 0;
    RunFrame(true);
    ASSERT_FALSE(gumo::IsKeyboardAndMouseInUse()) << "a pad button makes the pad the device in use";
    in->keys[key] = 0x80;
    RunFrame(true);
    in->keys[key] = 0;
    EXPECT_TRUE(gumo::IsKeyboardAndMouseInUse());
    ASSERT_TRUE(RunUntilIdle());
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Golden frames of the history over a scripted round (the same picture on every run): chains,
// offsets, counters, damage, fever and all clears, opened at the nearest column, then a page
// further. The panel is opaque, so the pictures hold only the history.
TEST_F(BattleHistoryScreen, GoldenFramesOfAScriptedRound) {
  PlayTo(ScriptedRound(4, 45, 35, {1, 2, 3, 4, 1, 5, 7, 6, 1, 4}), 700);
  if (HasFatalFailure()) return;
  PressKey(kKeyA, true);
  ASSERT_TRUE(RunUntilIdle());
  RunFrame(true);
  // The panel spans the width from y 216 to 944.
  const gumo::test::Image opened = Capture();
  Dump(opened, "history_scripted_opened");
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(opened, 0, 216, 1920, 728), 2), "battle_history_opened"));
  PressKey(kKeyG, true);
  ASSERT_TRUE(RunUntilIdle(12));
  RunFrame(true);
  const gumo::test::Image paged = Capture();
  Dump(paged, "history_scripted_paged");
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(paged, 0, 216, 1920, 728), 2), "battle_history_paged"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The two-player layout: two rows over the fields.
TEST_F(BattleHistoryScreen, GoldenFrameOfATwoPlayerRound) {
  PlayTo(ScriptedRound(2, 45, 35, {1, 2, 3, 4, 1, 5, 7, 6, 1, 4}), 700);
  if (HasFatalFailure()) return;
  PressKey(kKeyA, true);
  ASSERT_TRUE(RunUntilIdle());
  RunFrame(true);
  const gumo::test::Image opened = Capture();
  Dump(opened, "history_scripted_2p");
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(opened, 0, 216, 1920, 728), 2), "battle_history_2p"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A dense history (all four players move every three frames, in groups that link every item of
// a player to the next) sets up at most the screen's items, during a page's scroll too, and
// shows the current column.
TEST_F(BattleHistoryScreen, ADenseHistoryNeverOverrunsTheScreensItems) {
  PlayTo(ScriptedRound(4, 3, 2, {2, 3, 3, 3, 3, 3, 3, 1}, true), 1500);
  if (HasFatalFailure()) return;
  PressKey(kKeyA, true);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_GE(History()->GetModel().Items().size(), 400u);
  ExpectShowsCurrent("opened");
  // Four items in every column on screen and the ones linked to them.
  EXPECT_GE(History()->GetSlotsInUse(), 32u);
  for (int page = 0; page < 4; ++page) {
    PressKey(kKeyA, true);
    for (int f = 0; f < 12 && !History()->IsIdle(); ++f) {
      EXPECT_LE(History()->GetSlotsInUse(), ReplayBattleHistoryDrawObj::kMaxSetUpItems);
      RunFrame(true);
    }
    ASSERT_TRUE(History()->IsIdle());
    ExpectShowsCurrent("paged");
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}


// The viewer's key guides at the start of a round of two, in English and in Japanese: each guide
// shown ends left of the first player's field (its frame and its picture), so no guide covers it,
// and the controls banner of the round's start stands above both fields.
class ReplayGuides : public BattleHistoryScreen, public ::testing::WithParamInterface<std::pair<u32, const char*>> {};

INSTANTIATE_TEST_SUITE_P(Languages, ReplayGuides,
                         ::testing::Values(std::make_pair(1u, "replay_guides_en"), std::make_pair(0u, "replay_guides_ja")));

TEST_P(ReplayGuides, StandLeftOfTheField) {
  const u32 language = gumo::file::GetLanguage();
  struct Restore {
    u32 language;
    ~Restore() { gumo::file::SetLanguage(language); }
  } restore{language};
  gumo::file::SetLanguage(GetParam().first);
  std::vector<u8> image = ScriptedRound(2, 45, 35, {1, 2, 3, 4});
  CreateFakeInput();
  ASSERT_TRUE(CreateSaveData());
  auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
  image.resize(gumo::save::kReplayRecordSize);
  ASSERT_TRUE(u->RequestStageReplay(image.data()));
  for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
  ASSERT_NE(u->replay_record(), nullptr);
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  GetGameSetting()->playKind = 3;
  auto* match = new cGumo2P(nullptr, false);
  root = match;
  // The round's start: the manager rests between phases and the guides show at full strength.
  for (int f = 0; f < 3000 && (root->GetMatchManager() == nullptr || !root->GetMatchManager()->IsPhaseIdle()); ++f)
    RunFrame(false);
  ASSERT_NE(root->GetMatchManager(), nullptr);
  for (int f = 0; f < 30 && root->GetMatchManager()->IsPhaseIdle(); ++f) RunFrame(true);
  const Replay::InfoButtonDisp* buttons = Replay::InfoButtonDisp::Get();
  ASSERT_NE(buttons, nullptr);
  ASSERT_EQ(buttons->GetGuideAlpha(), 31);
  GumoField2P* panel = match->GetFieldPanel(0);
  ASSERT_NE(panel, nullptr);
  // The field's left edge on the screen: its picture (panel x 0) and the pieces of its frame.
  const float scale = panel->GetDrawScale().x * panel->GetPanelScale().x;
  const float origin = panel->CellToScreen({0, 0}).x;
  float fieldLeft = origin + scale * panel->GetFieldRect()[0];
  const int side = panel->GetDisplaySlot() & 1;
  const FrameDecoration* frame = GetFrameDecoration(side, panel->GetExtra() == -1 ? side : panel->GetExtra());
  ASSERT_NE(frame, nullptr);
  for (int i = 0; i < kFramePieces; ++i)
    fieldLeft = std::min(fieldLeft, origin + scale * (frame[i].x + panel->DecorationOffset().x));
  EXPECT_GT(fieldLeft, 200.0f) << "the field stands at the left edge of the screen";
  int shown = 0;
  for (int g = 0; g < 3; ++g) {
    const gumo::Sprite* guide = buttons->GetGuide(g);
    if (guide == nullptr || !guide->IsVisible()) continue;
    ++shown;
    const float right = guide->GetPosition().x + guide->GetOffset().x +
                        guide->GetScale().x * (Replay::InfoButtonDisp::kGuideW - guide->GetPivot().x);
    EXPECT_LE(right, fieldLeft) << "guide " << g << " covers the field";
  }
  EXPECT_EQ(shown, 3) << "pause, speed and player info";
  // The controls banner of the round's start stands above both fields.
  ASSERT_GT(root->GetPlaySpeed()->GetHintAlpha(), 0);
  const float bannerBottom = ReplayPlaySpeed::kBannerY + ReplaySpeedArt::kKeyboardBanner.h;
  for (u32 n = 0; n < 2; ++n) {
    GumoField2P* field = match->GetFieldPanel(n);
    ASSERT_NE(field, nullptr);
    const float top = field->CellToScreen({0, 0}).y;
    const float s = field->GetDrawScale().y * field->GetPanelScale().y;
    float fieldTop = top + s * field->GetFieldRect()[1];
    const int fieldSide = field->GetDisplaySlot() & 1;
    const FrameDecoration* pieces = GetFrameDecoration(fieldSide, field->GetExtra() == -1 ? fieldSide : field->GetExtra());
    ASSERT_NE(pieces, nullptr);
    for (int i = 0; i < kFramePieces; ++i) fieldTop = std::min(fieldTop, top + s * (pieces[i].y + field->DecorationOffset().y));
    EXPECT_LE(bannerBottom, fieldTop) << "the banner covers field " << n;
  }
  const gumo::test::Image frameImage = Capture();
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(frameImage, 0, 0, 1920, 300), 2), GetParam().second));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A playback of two or four players staged and started in its scene (the four-column scene for
// more than two), in a language; the language goes back when the test ends.
class StagedPlayback : public BattleHistoryScreen {
 protected:
  void TearDown() override {
    gumo::file::SetLanguage(language_);
    BattleHistoryScreen::TearDown();
  }
  void Start(u8 players, u32 language) {
    gumo::file::SetLanguage(language);
    std::vector<u8> image = ScriptedRound(players, 45, 35, {1, 2, 3, 4});
    CreateFakeInput();
    ASSERT_TRUE(CreateSaveData());
    auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
    image.resize(gumo::save::kReplayRecordSize);
    ASSERT_TRUE(u->RequestStageReplay(image.data()));
    for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
    ASSERT_NE(u->replay_record(), nullptr);
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    GetGameSetting()->playKind = 3;
    if (players > 2) root = new P8P::cGumo8P(nullptr);
    else root = new cGumo2P(nullptr, false);
  }
  // The running round-start call's scene player, or null.
  static const gumo::TideWalkScenePlayer* CallPlayer() {
    Effect2P* effect = GetMatchEffect();
    auto* call = effect != nullptr ? dynamic_cast<GameStartEffectBaseTask*>(effect->GetGameStartTask()) : nullptr;
    return call != nullptr ? call->GetScenePlayer() : nullptr;
  }
  const u32 language_ = gumo::file::GetLanguage();
};

// The controls banner before a round comes in the version of the device in use and follows a
// change of device at once: the keyboard's after a key, the pad's after a pad button (whichever
// pad or key the viewer's player is mapped to); the button guides take the version of the device
// in use as the playback opens.
TEST_F(StagedPlayback, ControlsBannerFollowsTheDeviceInUse) {
  constexpr u8 kKeyDown = 0xD0;
  Start(2, 1);
  if (HasFatalFailure()) return;
  // The viewer's pad is found before the round starts.
  for (int f = 0; f < 60 && !gumo::IsPadConnected(0); ++f) RunFrame(false);
  ASSERT_TRUE(gumo::IsPadConnected(0));
  for (int f = 0; f < 3000 && (root->GetMatchManager() == nullptr || !root->GetMatchManager()->IsPhaseIdle()); ++f)
    RunFrame(false);
  ASSERT_NE(root->GetMatchManager(), nullptr);
  const ReplayPlaySpeed* speed = root->GetPlaySpeed();
  ASSERT_NE(speed, nullptr);
  // Nothing pressed yet: keyboard and mouse are not the device in use, so the playback's button
  // guides came in the pad's version too, though the main pad is the keyboard player's slot.
  ASSERT_NE(Replay::InfoButtonDisp::Get(), nullptr);
  EXPECT_FALSE(Replay::InfoButtonDisp::Get()->IsKeyboardVersion());
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  struct Case {
    const char* press;
    bool key;
    bool keyboardBanner;
  };
  const Case cases[] = {{"a key", true, true}, {"a pad button", false, false}, {"a key again", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    if (c.key) in->keys[kKeyDown] = 0x80;
    else in->pads[0].buttons = gumo::input::kPadDpadDown;
    RunFrame(true);
    in->keys[kKeyDown] = 0;
    in->pads[0].buttons = 0;
    ASSERT_TRUE(root->GetMatchManager()->IsPhaseIdle()) << "the round began";
    ASSERT_GT(speed->GetHintAlpha(), 0);
    const TexRect want = c.keyboardBanner ? ReplaySpeedArt::kKeyboardBanner : ReplaySpeedArt::kPadBanner;
    EXPECT_EQ(speed->BannerImage().v, want.v);
    RunFrame(true);
  }
}

// The battle history opened while the button guides still fade after the round's start: the
// guides go on fading in their places and the history's own guide stands over the top one.
TEST_F(StagedPlayback, TheHistoryGuideStandsOverTheFadingGuides) {
  Start(2, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  const Manager* m = root->GetMatchManager();
  for (int f = 0; f < 3000 && !m->IsPlaying(); ++f) RunFrame(false);
  ASSERT_TRUE(m->IsPlaying());
  const Replay::InfoButtonDisp* buttons = Replay::InfoButtonDisp::Get();
  ASSERT_NE(buttons, nullptr);
  PressKey(kKeyA, true);
  ASSERT_TRUE(Replay::GetReplayPlayer()->IsHistoryShown());
  const u8 alpha = buttons->GetGuideAlpha();
  ASSERT_GT(alpha, 0) << "the guides have faded already";
  const gumo::Sprite* history = buttons->GetHistoryGuide();
  EXPECT_TRUE(history->IsVisible());
  EXPECT_EQ(history->GetPosition().y, buttons->GetGuide(0)->GetPosition().y);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(buttons->GetGuide(g)->IsVisible()) << g;
  Dump(Capture(), "history_over_guides");
  // Faded out, only the history's guide stays.
  for (int f = 0; f <= alpha; ++f) RunFrame(true);
  EXPECT_TRUE(history->IsVisible());
  for (int g = 0; g < 3; ++g) EXPECT_FALSE(buttons->GetGuide(g)->IsVisible()) << g;
}

// The replay's pause menu opened while the round's start call ("READY?" with the players'
// portraits) plays stands in front of the call: its window and items are drawn over it, in
// English and in Japanese, with two players and with four.
struct PauseOverCallCase {
  u8 players;
  u32 language;
  const char* golden;
};

class ReplayPauseOverTheCall : public StagedPlayback, public ::testing::WithParamInterface<PauseOverCallCase> {};

INSTANTIATE_TEST_SUITE_P(PlayersAndLanguages, ReplayPauseOverTheCall,
                         ::testing::Values(PauseOverCallCase{2, 1, "replay_pause_over_call_en"},
                                           PauseOverCallCase{2, 0, "replay_pause_over_call_ja"},
                                           PauseOverCallCase{4, 1, "replay_pause_over_call_4p_en"},
                                           PauseOverCallCase{4, 0, "replay_pause_over_call_4p_ja"}));

TEST_P(ReplayPauseOverTheCall, MenuStandsInFrontOfTheCall) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().players, GetParam().language));
  // The call has come in: its portraits and "READY?" stand.
  for (int f = 0; f < 3000 && CallPlayer() == nullptr; ++f) RunFrame(false);
  ASSERT_NE(CallPlayer(), nullptr) << "the round's start call never played";
  for (int f = 0; f < 40; ++f) RunFrame(false);
  ASSERT_NE(CallPlayer(), nullptr);
  // Start (keypad Enter: until the round runs the keys read as the menus' buttons) pauses.
  PressKey(0x9C);
  const auto shown = [] {
    const PauseMenu* menu = PauseMenu::Get();
    const PauseMenuTideWalkScenePlayer* p = menu != nullptr ? menu->GetMainPlayer() : nullptr;
    return menu != nullptr && menu->IsOpen() && p != nullptr && p->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown;
  };
  for (int f = 0; f < 120 && !shown(); ++f) RunFrame(false);
  ASSERT_TRUE(shown()) << "the pause menu did not open over the call";
  const gumo::TideWalkScenePlayer* call = CallPlayer();
  ASSERT_NE(call, nullptr) << "the pause holds the call";
  // Layers are drawn from the back (127) to the front (1): the menu's is the smaller.
  EXPECT_LT(PauseMenu::Get()->GetMainPlayer()->Layer(), call->Layer());
  EXPECT_EQ(call->Layer(), GameStartEffectBaseTask::kDrawLayer);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), GetParam().golden));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A replay pauses on Escape while the round's start call plays, as it does once the round runs
// (Escape and F1 there): until then the keyboard reads as the menus' buttons (Escape is back
// there), so the match reads Escape itself. Each key is pressed on a fresh playback, during the
// call or during play; the replay's pause menu (kind 35) opens.
struct PauseKeyCase {
  u8 key;
  bool duringCall;
  const char* what;
};

void PrintTo(const PauseKeyCase& c, std::ostream* os) { *os << c.what; }

class ReplayPauseKeys : public StagedPlayback, public ::testing::WithParamInterface<PauseKeyCase> {};

INSTANTIATE_TEST_SUITE_P(Keys, ReplayPauseKeys,
                         ::testing::Values(PauseKeyCase{0x01, true, "Escape during the call"},
                                           PauseKeyCase{0x01, false, "Escape during play"},
                                           PauseKeyCase{0x3B, false, "F1 during play"}),
                         [](const auto& info) {
                           return std::string(info.param.key == 0x01 ? "escape" : "f1") +
                                  (info.param.duringCall ? "_during_call" : "_during_play");
                         });

TEST_P(ReplayPauseKeys, OpenTheReplaysPauseMenu) {
  const PauseKeyCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 1));
  if (c.duringCall) {
    for (int f = 0; f < 3000 && CallPlayer() == nullptr; ++f) RunFrame(false);
    ASSERT_NE(CallPlayer(), nullptr) << "the round's start call never played";
    for (int f = 0; f < 20; ++f) RunFrame(false);
    ASSERT_TRUE(root->GetMatchManager()->IsPhaseIdle()) << "the call is over before the key";
  } else {
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
    for (int f = 0; f < 30; ++f) RunFrame(false);
  }
  PressKey(c.key);
  const PauseMenu* menu = PauseMenu::Get();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsOpen()) << c.what;
  EXPECT_FALSE(menu->IsAfterMatchMenu()) << c.what;
  EXPECT_EQ(menu->GetKind(), Main::kPauseReplay) << c.what;
  EXPECT_EQ(root->GetState(), Main::Base::kStateMenu) << c.what;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The playback's time counter covers no player's icon under the fields (nor leaves the screen),
// with two players and with four; the lower right corner is drawn in both languages.
struct TimecountCase {
  u8 players;
  u32 language;
  const char* golden;
};

class ReplayTimecountPlace : public StagedPlayback, public ::testing::WithParamInterface<TimecountCase> {};

INSTANTIATE_TEST_SUITE_P(PlayersAndLanguages, ReplayTimecountPlace,
                         ::testing::Values(TimecountCase{2, 1, "replay_timecount_en"},
                                           TimecountCase{2, 0, "replay_timecount_ja"},
                                           TimecountCase{4, 1, "replay_timecount_4p_en"},
                                           TimecountCase{4, 0, "replay_timecount_4p_ja"}));

TEST_P(ReplayTimecountPlace, CoversNoIcon) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().players, GetParam().language));
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  for (int f = 0; f < 200; ++f) RunFrame(false);
  const ReplayTimecount* counter = root->GetTimecount();
  ASSERT_NE(counter, nullptr);
  float box[4] = {};  // left, top, right, bottom
  counter->GetBox(box);
  EXPECT_GE(box[0], 0.0f);
  EXPECT_GE(box[1], 0.0f);
  EXPECT_LE(box[2], 1920.0f);
  EXPECT_LE(box[3], 1080.0f);
  int icons = 0;
  std::vector<gumo::TaskBase*> open = {root};
  while (!open.empty()) {
    gumo::TaskBase* t = open.back();
    open.pop_back();
    for (gumo::TaskBase* c = t->FirstChild(); c != nullptr; c = c->NextSibling()) open.push_back(c);
    const auto* display = dynamic_cast<const IconDisp2P*>(t);
    if (display == nullptr) continue;
    for (const gumo::Sprite* s : display->Sprites()) {
      const gumo::ResTex* tex = s->GetTexture();
      ASSERT_NE(tex, nullptr);
      const float left = s->GetPosition().x - s->GetPivot().x * s->GetScale().x;
      const float top = s->GetPosition().y - s->GetPivot().y * s->GetScale().y;
      const float right = left + static_cast<float>(tex->Width()) * s->GetScale().x;
      const float bottom = top + static_cast<float>(tex->Height()) * s->GetScale().y;
      const bool apart = right <= box[0] || left >= box[2] || bottom <= box[1] || top >= box[3];
      EXPECT_TRUE(apart) << "the counter (" << box[0] << ", " << box[1] << ")-(" << box[2] << ", " << box[3]
                         << ") covers an icon at (" << left << ", " << top << ")-(" << right << ", " << bottom << ")";
      ++icons;
    }
  }
  EXPECT_EQ(icons, 3 * GetParam().players) << "background, picture and frame of every player's icon";
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 1280, 780, 640, 300), GetParam().golden));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
