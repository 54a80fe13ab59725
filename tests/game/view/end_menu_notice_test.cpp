// The end menu of an online match with its notices in the match's message dialog: the member table
// and the lobby disagreeing, then a player who left (so the room comes back instead of a rematch);
// and a league player who has not chosen yet, told that the opponent left.
#include <gtest/gtest.h>

#include "src/game/main/menu_codes.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/end_menu_notice.h"
#include "src/game/replay/save_flow.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

// The online steps of a room whose members the test sets; the end menu's check runs the notices,
// and while nothing is chosen its watch (in the league it calls off the rematch, as the network
// layer's does).
struct RoomSteps final : Main::OfflineSteps {
  bool IsActive() const override { return true; }
  bool CheckEndMenuItem(Main::Base&, u32*) override {
    u32 item = Online::EndMenuNotice::kItemPlayAgain;
    return notice.Step(Replay::GetSaveDialog(), room, &item) == Online::EndMenuNotice::kGoOn;
  }
  bool WatchOpenEndMenu() override { return notice.Watch(Replay::GetSaveDialog(), room) && room.league; }
  Online::EndMenuNotice notice;
  // The member table knows two members, the lobby three (a change still on its way).
  Online::EndMenuNotice::Room room{2, 3, 2, 0, 2};
};
RoomSteps* g_steps = nullptr;

// A match of one set, whatever the rules of the player, that goes back to the main menu; the
// save data and the input the end menu needs are there.
class OneSetMatch : public MatchViewFixture {
 protected:
  bool PrepareOneSetMatch() {
    CreateFakeInput();
    if (!CreateSaveData()) return false;
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->winsToTakeSet = 1;
    GetGumo2ModeSetting()->setsToWin = 1;
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
    gumo::SysRandSetState(77);
    return true;
  }
  // Runs the match until its after-match menu is open, taking input, with its panel shown.
  bool RunUntilEndMenuShown() {
    const auto shown = [] {
      const PauseMenu* menu = PauseMenu::Get();
      const PauseMenuTideWalkScenePlayer* p = menu != nullptr ? menu->GetMainPlayer() : nullptr;
      return menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu() && menu->GetState() == PauseMenu::kInput &&
             p != nullptr && p->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown;
    };
    for (int f = 0; f < 60000 && !shown(); ++f) RunFrame(false);
    return shown();
  }
};

using EndMenuNotices = OneSetMatch;

TEST_F(EndMenuNotices, TheDialogSaysAMemberIsMissingThenThatAPlayerLeft) {
  ASSERT_TRUE(PrepareOneSetMatch());
  Main::SetOnlineStepsFactory([] {
    auto steps = std::make_unique<RoomSteps>();
    g_steps = steps.get();
    return std::unique_ptr<Main::IOnlineSteps>(std::move(steps));
  });
  StartVersus(1, 2, 1, 9);
  Main::SetOnlineStepsFactory(nullptr);
  ASSERT_NE(g_steps, nullptr);
  const auto endMenuOpen = [] {
    const PauseMenu* menu = PauseMenu::Get();
    return menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu();
  };
  for (int f = 0; f < 60000 && !endMenuOpen(); ++f) RunFrame(false);
  ASSERT_TRUE(endMenuOpen());
  const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
  ASSERT_NE(dialog, nullptr);
  const u32 first = PauseMenu::Get()->GetItemAt(0);
  ASSERT_TRUE(ChooseMenuItem(first));
  // The table and the lobby disagree on the members: the waiting notice, no button, low on the screen.
  for (int f = 0; f < 300 && dialog->GetState() != ReplaySaveDialog::kProgress; ++f) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
  EXPECT_EQ(dialog->GetMessageNumber(), Online::EndMenuNotice::kMessageMembersMissing);
  EXPECT_EQ(dialog->GetKind(), Online::EndMenuNotice::kKindWaiting);
  for (int i = 0; i < 30; ++i) RunFrame(false);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), "end_menu_member_missing"));
  // They agree again, and a member chose not to play again: the waiting notice goes, "a player left" comes.
  g_steps->room = {2, 2, 1, 1, 2};
  for (int f = 0; f < 300 && !(dialog->GetState() == ReplaySaveDialog::kProgress &&
                               dialog->GetMessageNumber() == Online::EndMenuNotice::kMessageMemberLeft);
       ++f)
    RunFrame(false);
  ASSERT_EQ(dialog->GetMessageNumber(), Online::EndMenuNotice::kMessageMemberLeft);
  EXPECT_EQ(dialog->GetKind(), Online::EndMenuNotice::kKindProgress);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), "end_menu_member_left"));
  // After 120 frames the notice closes and the menu goes on.
  for (int f = 0; f < 400 && !dialog->IsDialogIdle(); ++f) RunFrame(false);
  EXPECT_TRUE(dialog->IsDialogIdle());
  g_steps = nullptr;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The dialog closes once: Close asked again on every frame of its closing (as the end menu's check
// once did while it waited for the notice before its own to go) lets the "out" run to its end, and
// the dialog is closed as soon as after a single Close.
TEST_F(EndMenuNotices, ClosingAgainWhileItClosesLetsItsOutEnd) {
  auto* dialog = new ReplaySaveDialog(nullptr, nullptr);
  gumo::TaskHandle handle;
  handle.Assign(dialog);
  ASSERT_NE(dialog->GetPlayer(), nullptr);
  auto framesToClose = [&](bool again) {
    dialog->SetDialogMessage(0, Online::EndMenuNotice::kMessagePlayerLeft, Online::EndMenuNotice::kKindProgress,
                             nullptr);
    dialog->Open(0);
    for (int f = 0; f < 300 && dialog->GetState() != ReplaySaveDialog::kProgress; ++f) RunFrame(false);
    EXPECT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
    dialog->Close();
    int frames = 0;
    for (; frames < 600 && !dialog->IsClosed(); ++frames) {
      RunFrame(false);
      if (again) dialog->Close();
    }
    return frames;
  };
  const int once = framesToClose(false);
  EXPECT_GT(once, 2) << "the out motion takes frames";
  EXPECT_LT(once, 600);
  EXPECT_EQ(framesToClose(true), once);
  EXPECT_TRUE(dialog->IsDialogIdle());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A league player who has not chosen yet: the opponent leaves, and the end menu says so at once
// (message 19) while play on no longer answers.
class UndecidedLeagueNotice : public OneSetMatch {
 protected:
  void Play(u32 language, const char* golden, const char* menuGolden) {
    const u32 before = gumo::file::GetLanguage();
    gumo::file::SetLanguage(language);
    ASSERT_TRUE(PrepareOneSetMatch());
    Main::SetOnlineStepsFactory([] {
      auto steps = std::make_unique<RoomSteps>();
      steps->room = {2, 2, 0, 0, 2, true};
      g_steps = steps.get();
      return std::unique_ptr<Main::IOnlineSteps>(std::move(steps));
    });
    StartVersus(1, 2, 1, 9);
    Main::SetOnlineStepsFactory(nullptr);
    ASSERT_NE(g_steps, nullptr);
    ASSERT_TRUE(RunUntilEndMenuShown());
    const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 30; ++i) RunFrame(false);
    EXPECT_TRUE(dialog->IsDialogIdle()) << "nobody left yet";
    EXPECT_FALSE(PauseMenu::Get()->IsItemDisabled(Main::kItemContinue));
    g_steps->room = {1, 1, 0, 0, 2, true};
    int frames = 0;
    for (; frames < 60 && dialog->GetState() != ReplaySaveDialog::kProgress; ++frames) RunFrame(false);
    EXPECT_LT(frames, 40) << "told at once (the dialog's own opening takes some frames)";
    ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
    EXPECT_EQ(dialog->GetMessageNumber(), Online::EndMenuNotice::kMessageOpponentLeft);
    EXPECT_TRUE(PauseMenu::Get()->IsItemDisabled(Main::kItemContinue));
    for (int i = 0; i < 20; ++i) RunFrame(false);
    RunFrame(true);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), golden));
    // The notice goes after 120 frames; play on still answers nothing.
    for (int f = 0; f < 400 && !dialog->IsDialogIdle(); ++f) RunFrame(false);
    EXPECT_TRUE(dialog->IsDialogIdle());
    EXPECT_EQ(PauseMenu::Get()->GetItemAt(PauseMenu::Get()->GetCursor()), static_cast<u32>(Main::kItemContinue));
    // The menu again: play on under the cursor in its disabled look, its label still readable.
    for (int i = 0; i < 30; ++i) RunFrame(false);
    RunFrame(true);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), menuGolden));
    PressKey(0x1C);
    for (int i = 0; i < 30; ++i) RunFrame(false);
    EXPECT_EQ(PauseMenu::Get()->GetDecidedItem(), 0u);
    g_steps = nullptr;
    gumo::file::SetLanguage(before);
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
};

// The online steps of a room whose owner leaves while this member still chooses: the end menu's
// check runs the notices on the item the menu chose, and the room is an internet room, so that
// back to the room takes the match back to it.
struct OwnerLeavesSteps final : Main::OfflineSteps {
  bool IsActive() const override { return true; }
  bool IsInternetRoom() const override { return true; }
  bool CheckEndMenuItem(Main::Base&, u32* item) override {
    checked = *item;
    const bool done = notice.Step(Replay::GetSaveDialog(), room, item) == Online::EndMenuNotice::kGoOn;
    if (done) turnedInto = *item;
    return done;
  }
  bool WatchOpenEndMenu() override { return notice.Watch(Replay::GetSaveDialog(), room) && room.league; }
  Online::EndMenuNotice notice;
  Online::EndMenuNotice::Room room{2, 2, 0, 0, 2};
  u32 checked = 0;     // the item the menu handed to the check
  u32 turnedInto = 0;  // the item the check went on with
};
OwnerLeavesSteps* g_ownerLeaves = nullptr;

// A room member who has not chosen is told that the owner left (message 18, for 120 frames) and
// chooses play again some frames after the notice came up: while it is up, as it closes, or just
// after. His choice turns into back to the room after the left notice (message 21, 120 frames),
// and the match goes back to the room. (The dialog used to start its closing motion over on every
// frame the check asked it to close the notice before it, so the member stayed on the menu.)
class PlayAgainUnderTheLeftNotice : public OneSetMatch, public ::testing::WithParamInterface<int> {};

TEST_P(PlayAgainUnderTheLeftNotice, GoesBackToTheRoom) {
  const int delay = GetParam();
  ASSERT_TRUE(PrepareOneSetMatch());
  Main::SetOnlineStepsFactory([] {
    auto steps = std::make_unique<OwnerLeavesSteps>();
    g_ownerLeaves = steps.get();
    return std::unique_ptr<Main::IOnlineSteps>(std::move(steps));
  });
  StartVersus(1, 2, 1, 9);
  Main::SetOnlineStepsFactory(nullptr);
  ASSERT_NE(g_ownerLeaves, nullptr);
  ASSERT_TRUE(RunUntilEndMenuShown());
  ASSERT_EQ(PauseMenu::Get()->GetItemAt(PauseMenu::Get()->GetCursor()), static_cast<u32>(Main::kItemContinue));
  const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
  ASSERT_NE(dialog, nullptr);
  // The owner leaves: this member is told at once.
  g_ownerLeaves->room = {1, 1, 0, 0, 2};
  int frames = 0;
  for (; frames < 60 && dialog->GetState() != ReplaySaveDialog::kProgress; ++frames) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
  ASSERT_EQ(dialog->GetMessageNumber(), Online::EndMenuNotice::kMessagePlayerLeft);
  for (int i = 0; i < delay; ++i) RunFrame(false);
  PressKey(0x1C);  // play again
  // The left notice comes, stays its 120 frames and goes; the match goes back to the room.
  int leftShown = 0;
  for (frames = 0; frames < 1200 && root->GetDecision() == Main::kDecisionContinue; ++frames) {
    RunFrame(false);
    if (dialog->GetState() == ReplaySaveDialog::kProgress &&
        dialog->GetMessageNumber() == Online::EndMenuNotice::kMessageMemberLeft)
      ++leftShown;
  }
  EXPECT_EQ(g_ownerLeaves->checked, static_cast<u32>(Main::kItemContinue));
  EXPECT_EQ(g_ownerLeaves->turnedInto, static_cast<u32>(Main::kItemRoomRematch));
  EXPECT_EQ(root->GetDecision(), static_cast<u32>(Main::kDecisionMenuScreen28)) << "after " << frames << " frames";
  EXPECT_TRUE(root->IsStayInLobby());
  EXPECT_GE(leftShown, static_cast<int>(Online::EndMenuNotice::kLeftFrames) - 2);
  EXPECT_LE(leftShown, static_cast<int>(Online::EndMenuNotice::kLeftFrames) + 1);
  for (int f = 0; f < 200 && !dialog->IsDialogIdle(); ++f) RunFrame(false);
  EXPECT_TRUE(dialog->IsDialogIdle());
  g_ownerLeaves = nullptr;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Frames between the departure's notice coming up and the press of play again.
INSTANTIATE_TEST_SUITE_P(FramesAfterTheNotice, PlayAgainUnderTheLeftNotice, ::testing::Values(0, 60, 119, 121));

TEST_F(UndecidedLeagueNotice, InJapanese) { Play(0, "end_menu_opponent_left_ja", "end_menu_rematch_off_ja"); }
TEST_F(UndecidedLeagueNotice, InEnglish) { Play(1, "end_menu_opponent_left_en", "end_menu_rematch_off_en"); }


// The steps of a counted league match whose end menu has not been chosen from, and the lobby as
// the menu's link shows it: the menu's countdown leaves it (as the network layer's link does, the
// player's own time is noted as run out and nobody is left in the lobby).
struct TimeRanOutSteps final : Main::OfflineSteps {
  bool IsActive() const override { return true; }
  bool IsLeagueFlagSet() const override { return true; }
  bool CheckEndMenuItem(Main::Base&, u32* item) override {
    return notice.Step(Replay::GetSaveDialog(), room, item) == Online::EndMenuNotice::kGoOn;
  }
  bool WatchOpenEndMenu() override { return notice.Watch(Replay::GetSaveDialog(), room) && room.league; }
  Online::EndMenuNotice notice;
  Online::EndMenuNotice::Room room{2, 2, 0, 0, 2, true};
};
TimeRanOutSteps* g_timeRanOut = nullptr;

struct TimeRanOutLink final : MatchMenuLink {
  bool IsActive() const override { return true; }
  bool IsInternetMode() const override { return true; }
  bool IsInLobby() const override { return inLobby; }
  void LeaveLobby() override {
    ++leaves;
    inLobby = false;
    if (g_timeRanOut != nullptr) {
      g_timeRanOut->room.ownTimeRanOut = true;
      g_timeRanOut->room.members = g_timeRanOut->room.expectedMembers = 0;
    }
  }
  bool inLobby = true;
  int leaves = 0;
};

// The set-over menu of a counted league match (kind 39, 30 counts of 61 frames) that nobody
// chooses from: when its own countdown runs out it leaves the lobby, and the player is told that
// his time to choose ran out (message 27), not that the opponent left; on the other side the
// opponent's time ran out (it said so as it left) and the player is told that (message 28) at
// once. Either way play on and the rematch are no longer offered, and the menu still leaves.
// The notices in both languages, looked at beside the departure's (message 19).
class TimeRanOutNotice : public OneSetMatch {
 protected:
  void Play(u32 language, bool own, const char* golden) {
    const u32 before = gumo::file::GetLanguage();
    gumo::file::SetLanguage(language);
    ASSERT_TRUE(PrepareOneSetMatch());
    Main::SetOnlineStepsFactory([] {
      auto steps = std::make_unique<TimeRanOutSteps>();
      g_timeRanOut = steps.get();
      return std::unique_ptr<Main::IOnlineSteps>(std::move(steps));
    });
    TimeRanOutLink link;
    // The link, the steps and the language go back whatever the test's end.
    struct Restore {
      u32 language;
      ~Restore() {
        SetMatchMenuLink(nullptr);
        g_timeRanOut = nullptr;
        gumo::file::SetLanguage(language);
      }
    } restore{before};
    StartVersus(1, 2, 1, 9);
    GetGameSetting()->playKind = kPlayLeague;
    Main::SetOnlineStepsFactory(nullptr);
    ASSERT_NE(g_timeRanOut, nullptr);
    ASSERT_TRUE(RunUntilEndMenuShown());
    SetMatchMenuLink(&link);  // the lobby the menu's countdown leaves
    const PauseMenuTideWalkScenePlayer* player = PauseMenu::Get()->GetMainPlayer();
    ASSERT_EQ(PauseMenu::Get()->GetKind(), 39u);
    ASSERT_TRUE(player->IsCountdownRunning());
    const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
    ASSERT_NE(dialog, nullptr);
    int frames = 0;
    if (own) {
      // 31 counts of 61 frames: the last count shows 0 for a whole count before it runs out.
      for (; frames < 31 * 61 + 10 && link.leaves == 0; ++frames) {
        RunFrame(false);
        ASSERT_TRUE(dialog->IsDialogIdle()) << "nothing to tell before the time runs out, frame " << frames;
      }
      EXPECT_TRUE(player->IsCountdownExpired());
      EXPECT_EQ(link.leaves, 1);
    } else {
      for (int i = 0; i < 30; ++i) RunFrame(false);
      EXPECT_TRUE(dialog->IsDialogIdle());
      g_timeRanOut->room = {1, 1, 0, 0, 2, true, false, 1};  // the opponent's time ran out; it left
    }
    const u16 message = own ? Online::EndMenuNotice::kMessageTimeRanOut : Online::EndMenuNotice::kMessageOpponentTimeRanOut;
    for (frames = 0; frames < 60 && dialog->GetState() != ReplaySaveDialog::kProgress; ++frames) RunFrame(false);
    EXPECT_LT(frames, 40) << "told at once (the dialog's own opening takes some frames)";
    ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
    EXPECT_EQ(dialog->GetMessageNumber(), message);
    EXPECT_EQ(dialog->GetKind(), Online::EndMenuNotice::kKindProgress);
    EXPECT_TRUE(PauseMenu::Get()->IsItemDisabled(Main::kItemContinue));
    for (int i = 0; i < 20; ++i) RunFrame(false);
    RunFrame(true);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), golden));
    // The notice goes after 120 frames; play on answers nothing; leaving still leaves.
    for (int f = 0; f < 400 && !dialog->IsDialogIdle(); ++f) RunFrame(false);
    EXPECT_TRUE(dialog->IsDialogIdle());
    EXPECT_EQ(dialog->GetMessageNumber(), message) << "told once, with the same words";
    ASSERT_TRUE(ChooseMenuItem(Main::kItemLeave));
    for (int f = 0; f < 600 && root->GetDecision() == Main::kDecisionContinue; ++f) RunFrame(false);
    EXPECT_EQ(root->GetDecision(), static_cast<u32>(Main::kDecisionLeave));
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
};

TEST_F(TimeRanOutNotice, OwnTimeInJapanese) { Play(0, true, "end_menu_time_ran_out_ja"); }
TEST_F(TimeRanOutNotice, OwnTimeInEnglish) { Play(1, true, "end_menu_time_ran_out_en"); }
TEST_F(TimeRanOutNotice, OpponentsTimeInJapanese) { Play(0, false, "end_menu_opponent_time_ran_out_ja"); }
TEST_F(TimeRanOutNotice, OpponentsTimeInEnglish) { Play(1, false, "end_menu_opponent_time_ran_out_en"); }

}  // namespace
}  // namespace Gumo::P2P::Testing
