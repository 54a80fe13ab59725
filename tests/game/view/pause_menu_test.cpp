// The pause and after-match menu on scene 15.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/pause_menu.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using PauseMenuScene = MatchViewFixture;

void Dump(const gumo::test::Image& img, const char* name) {
  const char* dir = std::getenv("GUMO_DUMP_DIR");
  if (dir != nullptr) gumo::test::WritePng(std::string(dir) + "/" + name + ".png", img);
}

TEST_F(PauseMenuScene, Look) {
  CreateFakeInput();
  ASSERT_TRUE(CreateSaveData());
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 1;
  GetGumo2ModeSetting()->setsToWin = 1;
  StartVersus(1, 2, 1, 0);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
  for (int i = 0; i < 60; ++i) RunFrame(false);
  PressKey(0x01);  // Escape: pause
  for (int i = 0; i < 30; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "pause");
  PressKey(0xD0, true);
  for (int i = 0; i < 20; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "pause_down");
  PressKey(0xC8);
  PressKey(0x1C);
  for (int f = 0; f < 30000 && !(PauseMenu::Get()->IsOpen() && PauseMenu::Get()->IsAfterMatchMenu()); ++f) RunFrame(false);
  for (int i = 0; i < 40; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "after");
  ASSERT_TRUE(ChooseMenuItem(23));
  for (int i = 0; i < 60; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "ask");
  PressKey(0xCD);  // Right: yes
  for (int i = 0; i < 10; ++i) RunFrame(false);
  PressKey(0x1C);
  for (int i = 0; i < 60; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "saved");
  PressKey(0x1C);
  for (int i = 0; i < 60; ++i) RunFrame(false);
  RunFrame(true);
  Dump(Capture(), "after_saved");
}

}  // namespace
}  // namespace Gumo::P2P::Testing
