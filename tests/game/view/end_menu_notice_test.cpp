// The end menu of an online room with its notices in the match's message dialog: a member missing
// from the room, then a player who left (so the room comes back instead of a rematch).
#include <gtest/gtest.h>

#include "src/game/main/menu_codes.h"
#include "src/game/main/services.h"
#include "src/game/online/end_menu_notice.h"
#include "src/game/replay/save_flow.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

// The online steps of a room whose members the test sets; the end menu's check runs the notices.
struct RoomSteps final : Main::OfflineSteps {
  bool IsActive() const override { return true; }
  bool CheckEndMenuItem(Main::Base&, u32*) override {
    u32 item = Online::EndMenuNotice::kItemPlayAgain;
    return notice.Step(Replay::GetSaveDialog(), room, &item) == Online::EndMenuNotice::kGoOn;
  }
  Online::EndMenuNotice notice;
  Online::EndMenuNotice::Room room{2, 1, 1, 0, 2};
};
RoomSteps* g_steps = nullptr;

using EndMenuNotices = MatchViewFixture;

TEST_F(EndMenuNotices, TheDialogSaysAMemberIsMissingThenThatAPlayerLeft) {
  CreateFakeInput();
  ASSERT_TRUE(CreateSaveData());
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 1;
  GetGumo2ModeSetting()->setsToWin = 1;
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  gumo::SysRandSetState(77);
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
  // A member is missing: the waiting notice, no button, low on the screen.
  for (int f = 0; f < 300 && dialog->GetState() != ReplaySaveDialog::kProgress; ++f) RunFrame(false);
  ASSERT_EQ(dialog->GetState(), ReplaySaveDialog::kProgress);
  EXPECT_EQ(dialog->GetMessageNumber(), Online::EndMenuNotice::kMessageMembersMissing);
  EXPECT_EQ(dialog->GetKind(), Online::EndMenuNotice::kKindWaiting);
  for (int i = 0; i < 30; ++i) RunFrame(false);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 4), "end_menu_member_missing"));
  // The member is back but chose not to play again: the waiting notice goes, "a player left" comes.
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

}  // namespace
}  // namespace Gumo::P2P::Testing
