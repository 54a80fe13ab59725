// Scene 26 (three and four players) headless with the generated asset folder: the factories of
// scenes 26-29, a three-player match with its empty fourth column, and four CPU players playing
// a whole fever match through its result windows with no missing asset, and where the
// offsetting cut-in's pictures come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/field_panel8p.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/match_root8p.h"
#include "src/game/view/result_window.h"
#include "src/game/view/win_counter.h"
#include "src/game/view/win_dialogue.h"
#include "src/system/core/random.h"
#include "src/system/core/roster.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using MatchScene8P = MatchViewFixture;

TEST_F(MatchScene8P, ScenesTwentySixToTwentyNineMakeTheFourColumnRoot) {
  SetupVersusMatch(1, 4, 4);
  P8P::RegisterMatchScenes8P();
  for (int scene = gumo::kSceneBattle8P; scene <= static_cast<int>(gumo::kSceneBattle8PLast); ++scene) {
    gumo::SceneFactory factory = gumo::GetSceneFactory(static_cast<uint32_t>(scene));
    ASSERT_NE(factory, nullptr) << scene;
    gumo::TaskBase* task = factory(nullptr);
    EXPECT_NE(dynamic_cast<P8P::cGumo8P*>(task), nullptr) << scene;
    task->Kill();
    RunFrame(false);
  }
}

// One person and two CPUs: three columns play, the fourth has a frame and nothing else — no
// field, no name strip, no win counter.
TEST_F(MatchScene8P, ThreePlayersLeaveTheFourthColumnEmpty) {
  gumo::SysRandSetState(303);
  StartVersus(1, 3, 2, 5);
  ASSERT_NE(dynamic_cast<P8P::cGumo8P*>(root), nullptr);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  for (int f = 0; f < 120; ++f) RunFrame(false);
  for (u32 n = 0; n < 3; ++n) {
    const auto* panel = dynamic_cast<const P8P::Field8P*>(root->GetFieldPanel(n));
    ASSERT_NE(panel, nullptr) << n;
    EXPECT_EQ(panel->GetDisplaySlot(), n);
    EXPECT_EQ(panel->GetPosition().x, P8P::kPanelOrigins8P[n].x);
  }
  EXPECT_EQ(root->GetFieldPanel(3), nullptr);
  RunFrame(true);
  const gumo::test::Image image = Capture();
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/three.png", image);
  // Pixels that are not the cleared screen (no stage picture is built headless) in a rectangle.
  auto lit = [&](int x, int y, int w, int h) {
    const gumo::test::Image part = Crop(image, x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 3 < part.rgba.size(); i += 4) n += part.rgba[i] + part.rgba[i + 1] + part.rgba[i + 2] > 30;
    return n;
  };
  // The fields of columns 0-2 show their pictures; column 3's field is empty.
  for (int c = 0; c < 3; ++c) EXPECT_GT(lit(160 + 418 * c, 300, 340, 560), 100000) << "column " << c;
  EXPECT_EQ(lit(1420, 300, 340, 560), 0) << "column 3";
  // Column 3's footer keeps only its dark frame: no bright score or name strip as the others have.
  auto bright = [&](int x, int y, int w, int h) {
    const gumo::test::Image part = Crop(image, x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 3 < part.rgba.size(); i += 4) n += part.rgba[i] + part.rgba[i + 1] + part.rgba[i + 2] > 250;
    return n;
  };
  EXPECT_GT(bright(980, 929, 380, 80), 8000);
  EXPECT_EQ(bright(1398, 929, 380, 80), 0);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The offsetting cut-in's character pictures come from the folder of the match's layout: sousai_2p
// for one or two players, sousai_4p (one archive a character, no alternate costume) for three or
// four.
TEST_F(MatchScene8P, OffsettingPicturesComeFromTheLayoutsFolder) {
  struct Case {
    u8 players;
    const char* folder;
  } cases[] = {{2, "gumo/sousai_2p/sousai_chara_tex_"}, {3, "gumo/sousai_4p/sousai_chara_tex_"},
               {4, "gumo/sousai_4p/sousai_chara_tex_"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    gumo::SysRandSetState(77);
    StartVersus(1, c.players, c.players);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
    for (u32 n = 0; n < c.players; ++n) {
      gumo::file::ArchiveSlotInfo slot;
      ASSERT_TRUE(gumo::file::GetArchiveSlot(root->GetOffsetPictureArchive(n), &slot)) << "player " << n;
      const std::string want =
          std::string(c.folder) + gumo::CharacterCode(static_cast<u32>(GetPlayerSetting(n)->character));
      EXPECT_NE(slot.name.find(want), std::string::npos) << slot.name;
      if (c.players > 2) EXPECT_EQ(slot.name.find(want + "_2p"), std::string::npos) << slot.name;
    }
    root->Kill();
    root = nullptr;
    for (int f = 0; f < 4; ++f) RunFrame(false);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Character ids from the set-up records outside the roster (a damaged save or a peer's record)
// play as the first character: their field pictures, cut-ins and result picture come from there,
// nothing is missing and nothing reads past a table.
TEST_F(MatchScene8P, CharacterIdsOutsideTheRosterPlayAsTheFirstCharacter) {
  gumo::SysRandSetState(404);
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  SetupVersusMatch(1, 3, 3);
  for (u32 n = 0; n < 3; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    r->strength = static_cast<u16>(2 << 2);
  }
  GetPlayerSetting(1)->character = 24;
  GetPlayerSetting(2)->character = 77;
  root = new P8P::cGumo8P(nullptr);
  int frames = 0;
  for (; frames < 40000 && root->GetState() != Main::Base::kStopped; ++frames) {
    RunFrame(frames % 1000 == 0);
    LeaveFromEndMenu();
  }
  EXPECT_EQ(root->GetState(), Main::Base::kStopped) << "after " << frames << " frames";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Four CPUs play a whole fever match (best of three) in scene 26: through every round, the result
// windows (the win dialogue slides in, idles and out) and the after-match menu (left through its
// "leave" item), to the request of the next scene; no asset is missing on the way.
TEST_F(MatchScene8P, FourCpusPlayAFeverMatchToItsResult) {
  gumo::SysRandSetState(5);
  ResetFeverModeSetting();
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);
  StartVersus(0, 4, 4, 7);
  std::vector<u32> states;
  std::vector<int32_t> dialogueStates;
  int frames = 0;
  for (; frames < 40000 && root->GetState() != Main::Base::kStopped; ++frames) {
    RunFrame(frames % 900 == 0);
    LeaveFromEndMenu();
    if (states.empty() || states.back() != root->GetState()) states.push_back(root->GetState());
    const ResultWindowManager* windows = root->GetResultWindow();
    if (const WinDialogue* w = windows != nullptr ? windows->GetWinDialogue() : nullptr) {
      if (dialogueStates.empty() || dialogueStates.back() != w->GetState()) dialogueStates.push_back(w->GetState());
    }
  }
  ASSERT_EQ(root->GetState(), Main::Base::kStopped) << "after " << frames << " frames";
  EXPECT_NE(std::find(states.begin(), states.end(), Main::Base::kStateResultWindow), states.end());
  EXPECT_EQ(dialogueStates, (std::vector<int32_t>{WinDialogue::kIn, WinDialogue::kInEnded, WinDialogue::kWaiting,
                                                  WinDialogue::kShown, WinDialogue::kOut, WinDialogue::kClosed}));
  // The win counter counted every round won (it lives until the scene goes).
  const Manager* m = root->GetMatchManager();
  const WinBase2P* counter = WinBase2P::Get();
  ASSERT_NE(counter, nullptr);
  int wins = 0;
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(counter->GetWins(static_cast<u32>(n)), m->GetRoundWins(n)) << "player " << n;
    wins += m->GetRoundWins(n);
  }
  EXPECT_EQ(std::count(states.begin(), states.end(), Main::Base::kStateRoundOver), wins);
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
