// The end of a match as a player meets it: a best-of-three against a CPU ends in the after-match
// menu, the replay is saved through the save dialog into the slot the flow chose, and playing the
// saved replay shows the button guide and, on the P key, the players' panels. A tournament's match
// of two people ends in the tournament's after-match menu, which the winner's controller answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/replay_info.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/graphic/sprite.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/system/core/scene.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using MatchEnd = MatchViewFixture;

constexpr u8 kKeyRight = 0xCD, kKeyReturn = 0x1C, kKeyP = 0x19;

void Dump(const gumo::test::Image& img, const char* name) {
  if (const char* dir = std::getenv("GUMO_DUMP_DIR")) gumo::test::WritePng(std::string(dir) + "/" + name + ".png", img);
}

TEST_F(MatchEnd, BestOfThreeSavedThroughTheDialogPlaysBackWithItsOverlays) {
  CreateFakeInput();
  ASSERT_TRUE(CreateSaveData());
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 2;
  GetGumo2ModeSetting()->setsToWin = 1;
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);  // as the menus leave it
  StartVersus(1, 2, 1, 9);  // the person on the keyboard never moves: the CPU takes two rounds
  int frames = 0;
  const auto endMenuOpen = [] {
    const PauseMenu* menu = PauseMenu::Get();
    return menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu();
  };
  for (; frames < 60000 && !endMenuOpen(); ++frames) RunFrame(false);
  ASSERT_TRUE(endMenuOpen()) << "after " << frames << " frames";
  const Manager* m = root->GetMatchManager();
  EXPECT_EQ(m->GetRoundWins(1), 2);
  EXPECT_LE(m->GetRoundWins(0), 1);
  EXPECT_EQ(PauseMenu::Get()->GetKind(), 28u) << "local versus, the set match is over: 1, 2, 3, 7, 23";
  for (int i = 0; i < 40; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "end_menu");

  // Save the replay: the dialog asks (cursor on "no"), the player moves to "yes" and decides,
  // then closes the "saved" message.
  ASSERT_TRUE(ChooseMenuItem(Main::kItemSaveReplay));
  const Replay::Record* record = Replay::GetReplayRecord();
  ASSERT_NE(record, nullptr);
  const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
  ASSERT_NE(dialog, nullptr);
  for (int f = 0; f < 300 && dialog->GetState() != ReplaySaveDialog::kInput; ++f) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kInput);
  EXPECT_EQ(dialog->GetMessageNumber(), Replay::kMessageAskSave);
  RunFrame(true);
  Dump(Capture(), "save_ask");
  PressKey(kKeyRight);
  for (int i = 0; i < 10; ++i) RunFrame(false);
  PressKey(kKeyReturn);
  for (int f = 0; f < 600 && !(dialog->GetState() == ReplaySaveDialog::kInput &&
                               dialog->GetMessageNumber() == Replay::kMessageSavedOwn);
       ++f)
    RunFrame(false);
  ASSERT_EQ(dialog->GetMessageNumber(), Replay::kMessageSavedOwn);
  RunFrame(true);
  Dump(Capture(), "save_done");
  PressKey(kKeyReturn);
  ASSERT_TRUE(record->IsReplaySaved());
  const u32 slot = record->GetSaveFlow().GetSavedSlot();
  EXPECT_EQ(slot, 1u) << "the first free slot (slot 0 is reserved)";

  // The menu comes back without its replay item; leave the match.
  for (int f = 0; f < 600 && !(endMenuOpen() && PauseMenu::Get()->GetState() == PauseMenu::kInput); ++f) RunFrame(false);
  EXPECT_EQ(PauseMenu::Get()->GetItemCount(), 4u);
  EXPECT_EQ(PauseMenu::Get()->GetItemAt(3), static_cast<u32>(Main::kItemLeave));
  ASSERT_TRUE(ChooseMenuItem(Main::kItemLeave));
  ASSERT_TRUE(RunUntilStopped(600));
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  std::vector<u8> recorded = record->GetImage();
  root->Kill();
  RunFrame(false);
  root = nullptr;

  // The slot holds this match.
  auto* u = gumo::save::ExtSaveDataUtility::GetInstance();
  ASSERT_TRUE(u->RequestReadReplay(slot));
  for (int f = 0; f < 200 && u->IsBusy(); ++f) u->Update();
  ASSERT_NE(u->replay_record(), nullptr);
  EXPECT_TRUE(Replay::IsSameReplay(u->replay_record(), recorded.data()));

  // Play it back.
  GetGameSetting()->playKind = 3;
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  root = new cGumo2P(nullptr, false);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  Replay::InfoButtonDisp* buttons = Replay::InfoButtonDisp::Get();
  Replay::InfoDispTask* info = Replay::InfoDispTask::Get();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(buttons->GetVersionClass(), 2u);
  EXPECT_TRUE(buttons->GetVersionPlate()->IsVisible());
  EXPECT_TRUE(info->IsEnabled());
  ASSERT_EQ(info->GetPanelCount(), 2u);
  EXPECT_FALSE(info->IsShown());
  PressKey(kKeyP);
  EXPECT_TRUE(info->IsShown());
  for (int i = 0; i < 20; ++i) RunFrame(false);
  for (u32 n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const Replay::LayerControlReplayInfo* panel = info->GetPanel(n);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetState(), Replay::LayerControlReplayInfo::kShown);
    // A local match keeps no league record: every value shows "---".
    EXPECT_TRUE(panel->AreValuesHidden());
    for (int i = 0; i < Replay::LayerControlReplayInfo::kItems; ++i)
      EXPECT_EQ(std::u16string(panel->GetItemText(i)), u"---") << i;
  }
  RunFrame(true);
  Dump(Capture(), "playback_info");
  PressKey(kKeyP);
  for (int i = 0; i < 20; ++i) RunFrame(false);
  EXPECT_EQ(info->GetPanel(0)->GetState(), Replay::LayerControlReplayInfo::kHidden);
  // Shown again, the panels go when the replay ends.
  PressKey(kKeyP);
  EXPECT_TRUE(info->IsShown());
  const Replay::Player* replay = Replay::GetReplayPlayer();
  ASSERT_NE(replay, nullptr);
  for (int f = 0; f < 60000 && !endMenuOpen() && replay->GetSaveFlow().GetState() < 15; ++f) RunFrame(false);
  ASSERT_TRUE(endMenuOpen() || replay->GetSaveFlow().GetState() >= 15) << "the replay reached its end";
  RunFrame(false);
  EXPECT_FALSE(info->IsShown());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A tournament's match as the bracket sets it up (game type 4, two people on their claimed
// controllers, one round decides it, the bracket in return slot 0): the person on pad 0 holds
// the drop and tops out, the person on pad 1 wins. The after-match menu is the tournament's
// (back to the bracket, the main menu), drawn in the player's language; it answers the winner's
// controller only (the requester's pad), and its first item goes back to the bracket.
class TournamentMatchEnd : public MatchViewFixture, public ::testing::WithParamInterface<u32> {
 protected:
  void TearDown() override {
    gumo::file::SetLanguage(language_);
    MatchViewFixture::TearDown();
  }
  const u32 language_ = gumo::file::GetLanguage();
};

INSTANTIATE_TEST_SUITE_P(Languages, TournamentMatchEnd, ::testing::Values(1u, 0u),
                         [](const auto& info) { return std::string(info.param == 0 ? "ja" : "en"); });

TEST_P(TournamentMatchEnd, AfterMatchMenuGoesBackToTheBracketOnTheWinnersController) {
  gumo::file::SetLanguage(GetParam());
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  in->connected[1] = true;
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 1;
  GetGumo2ModeSetting()->setsToWin = 1;
  SetupVersusMatch(1, 2, 0);
  GetGameSetting()->gameType = kGameEightPlayers;
  for (u32 n = 0; n < 2; ++n) GetPlayerSetting(n)->pad = static_cast<u8>(n);
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneTournament, 0);
  root = new cGumo2P(nullptr, false);
  const auto menuShown = [] {
    const PauseMenu* menu = PauseMenu::Get();
    const PauseMenuTideWalkScenePlayer* p = menu != nullptr ? menu->GetMainPlayer() : nullptr;
    return menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu() && menu->GetState() == PauseMenu::kInput &&
           p != nullptr && p->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown;
  };
  int frames = 0;
  for (; frames < 60000 && !menuShown(); ++frames) {
    const Manager* m = root->GetMatchManager();
    in->pads[0].buttons = m != nullptr && m->IsPlaying() ? gumo::input::kPadDpadDown : 0;
    RunFrame(false);
  }
  in->pads[0].buttons = 0;
  ASSERT_TRUE(menuShown()) << "after " << frames << " frames";
  ASSERT_EQ(root->GetMatchManager()->GetRoundWins(1), 1) << "the person on pad 1 wins";
  PauseMenu* menu = PauseMenu::Get();
  EXPECT_EQ(menu->GetKind(), static_cast<u32>(Main::kEndEightSetOver));
  EXPECT_EQ(menu->GetRequester(), 1u) << "the winner's controller";
  ASSERT_GE(menu->GetItemCount(), 2u);
  EXPECT_EQ(menu->GetItemAt(0), static_cast<u32>(Main::kItemEightLeave));
  EXPECT_EQ(menu->GetItemAt(1), static_cast<u32>(Main::kItemEightMainMenu));
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), GetParam() == 0 ? "tournament_end_menu_ja"
                                                                                  : "tournament_end_menu_en"));
  // The loser's controller neither moves nor decides.
  for (const u16 button : {gumo::input::kPadDpadDown, gumo::input::kPadA, gumo::input::kPadA}) {
    in->pads[0].buttons = button;
    RunFrame(false);
    in->pads[0].buttons = 0;
    for (int i = 0; i < 5; ++i) RunFrame(false);
  }
  EXPECT_EQ(menu->GetCursor(), 0);
  EXPECT_EQ(menu->GetDecidedItem(), 0u);
  EXPECT_EQ(menu->GetState(), PauseMenu::kInput);
  // The winner's decides: back to the bracket.
  in->pads[1].buttons = gumo::input::kPadA;
  RunFrame(false);
  in->pads[1].buttons = 0;
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemEightLeave));
  ASSERT_TRUE(RunUntilStopped(600));
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneTournament);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The pointer of the replay save dialog: its button and position (fractions of the picture).
struct DialogPointer final : Main::IMatchInput {
  u32 GetHeld(u32 pad) const override { return pad == 0 ? held : 0; }
  u32 GetTriggered(u32 pad) const override { return pad == 0 ? triggered : 0; }
  u32 GetMainPad() const override { return 0; }
  bool IsKeyTriggered(u32) const override { return false; }
  void GetPointer(float* px, float* py) const override { *px = x, *py = y; }
  bool IsPointerInUse() const override { return true; }
  u32 held = 0, triggered = 0;
  float x = 0.5f, y = 0.1f;
};

// The answers of the yes/no question are written in the game's language.
TEST_F(MatchEnd, TheSaveDialogsAnswersAreInTheGamesLanguage) {
  const u32 before = gumo::file::GetLanguage();
  const struct {
    u32 language;
    const char* golden;
  } cases[] = {{0, "replay_save_answers_ja"}, {1, "replay_save_answers_en"}};
  for (const auto& c : cases) {
    gumo::file::SetLanguage(c.language);
    DialogPointer in;
    gumo::TaskHandle task;
    task.Assign(new ReplaySaveDialog(nullptr, &in));
    auto* dialog = task.As<ReplaySaveDialog>();
    dialog->SetDialogMessage(0, Replay::kMessageAskSave, 2, nullptr);
    dialog->Open(0);
    for (int f = 0; f < 120 && dialog->GetState() != ReplaySaveDialog::kInput; ++f) RunFrame(false);
    ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kInput) << c.golden;
    RunFrame(true);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(Capture(), 500, 680, 920, 100), 2), c.golden));
    task.KillTask();
    RunFrame(false);
  }
  gumo::file::SetLanguage(before);
}

// A press over a button of the yes/no question selects it and a release over the same button
// decides; released over the other button nothing is decided. The buttons leave with the motion
// of their coming in: "yes" came in lit and goes out lit though "no" was chosen.
TEST_F(MatchEnd, TheSaveDialogDecidesOnAPressAndAReleaseOverOneButton) {
  DialogPointer in;
  gumo::TaskHandle task;
  task.Assign(new ReplaySaveDialog(nullptr, &in));
  auto* dialog = task.As<ReplaySaveDialog>();
  dialog->SetDialogMessage(0, Replay::kMessageAskSave, 2, nullptr);
  dialog->Open(0);
  for (int f = 0; f < 120 && dialog->GetState() != ReplaySaveDialog::kInput; ++f) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kInput);
  RunFrame(false);
  // A point over each button's shadow.
  float at[2][2] = {{-1, -1}, {-1, -1}};
  for (int py = 0; py < 1080; py += 10)
    for (int px = 0; px < 1920; px += 10) {
      const i32 b = dialog->ButtonAt(static_cast<float>(px), static_cast<float>(py));
      if (b >= 0 && b < 2 && at[b][0] < 0) at[b][0] = px / 1920.0f, at[b][1] = py / 1080.0f;
    }
  ASSERT_GE(at[0][0], 0.0f);
  ASSERT_GE(at[1][0], 0.0f);
  const auto press = [&](int on, int off) {
    in.x = at[on][0], in.y = at[on][1];
    in.held = in.triggered = 0x2000;
    RunFrame(false);
    in.triggered = 0;
    in.x = at[off][0], in.y = at[off][1];
    RunFrame(false);
    in.held = 0;
    RunFrame(false);
  };
  press(1, 0);
  EXPECT_EQ(dialog->GetState(), ReplaySaveDialog::kInput) << "released over the other button";
  press(1, 1);
  EXPECT_NE(dialog->GetState(), ReplaySaveDialog::kInput);
  EXPECT_EQ(dialog->GetCursor(), 1u);
  for (int f = 0; f < 120 && dialog->GetState() != ReplaySaveDialog::kWaitOut; ++f) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kWaitOut);
  const char* motions[2] = {"out_on", "out_off"};
  for (int b = 0; b < 2; ++b) {
    const char* motion = dialog->GetButton(b).Get()->GetCurrentAnimationName();
    EXPECT_STREQ(motion != nullptr ? motion : "", motions[b]) << b;
  }
  task.KillTask();
  RunFrame(false);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
