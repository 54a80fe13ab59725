// A person plays a classic match against a CPU in the game's own window on a virtual X display
// (run under xvfb-run): the host's start-up, frame loop and devices as the game runs them, scene
// 15 started from the versus-CPU set-up (as the title's quick match will start it), and real key
// presses sent to the window through the X server (xdotool). The person moves, turns and drops
// their pairs with the keyboard until they top out or the CPU does, and presses the decide key
// through the end of the match; in the after-match menu they save the replay through the save
// dialog (unless the option to save every replay already did) and then leave; the result is read
// back from the match.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/main/menu_codes.h"
#include "src/game/view/match_root.h"
#include "src/game/replay/replay_record.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "host/fps.h"
#include "host/host.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/config/config.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "tests/host/window_services.h"

namespace Gumo::P2P {
namespace {

namespace fs = std::filesystem;

using gumo::host::testing::ProgramWindow;

using gumo::host::testing::Xdotool;

// The host's frame services, plus the player at the keyboard: it starts scene 15 once the boot
// flow has started the scene switch, gives every new pair of the person a few moves and turns and
// holds the drop key until the pair lands, and ends the program when the match has ended.
class KeyboardPlayer final : public gumo::host::testing::ForwardingServices {
 public:
  KeyboardPlayer(std::unique_ptr<gumo::host::FrameServices> inner, gumo::host::WindowPort* window)
      : ForwardingServices(std::move(inner)), window_(window) {}

  void ExecuteTasks() override {
    ForwardingServices::ExecuteTasks();
    ++frame_;
    // Once the boot flow has brought the save data up and started the scene switch.
    if (!started_ && gumo::SceneSwitcher::IsEnabled()) {
      started_ = true;
      StartMatch();
    }
    if (frame_ > kFrameLimit) {
      timedOut = true;
      window_->PostQuit();
      return;
    }
    cGumo2P* root = cGumo2P::Get();
    if (frame_ % 600 == 0) {
      std::fprintf(stderr, "frame %d: scene root %s, state %u; loading screen %s (state %u, holds %u)\n", frame_,
                   root != nullptr ? "live" : "none", root != nullptr ? root->GetState() : 0u,
                   gumo::IsNowloadingActive() ? "active" : "off", gumo::GetNowloadingState(),
                   gumo::GetNowloadingHoldCount());
    }
    if (root == nullptr) return;
    const Manager* m = root->GetMatchManager();
    if (m != nullptr) {
      for (int n = 0; n < 2; ++n) roundWins[n] = m->GetRoundWins(n);
    }
    if (root->GetState() == Main::Base::kStopped) {
      ended = true;
      ReleaseAll();
      window_->PostQuit();
      return;
    }
    Play(root);
  }

  bool MatchStarted() const { return started_; }

  static constexpr int kFrameLimit = 60 * 150;
  bool ended = false, timedOut = false, saveDialogShown = false, replaySaved = false;
  u16 roundWins[2] = {};
  int pairsSeen = 0;
  bool movedLeft = false, movedRight = false, turned = false;
  std::string dumpDir;

 private:
  void StartMatch() {
    Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
    SetupVersusCpuMatch(1, 2);
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->winsToTakeSet = 1;
    GetGumo2ModeSetting()->setsToWin = 1;
    PlayerSettingRecord* cpu = GetPlayerSetting(1);
    cpu->flags = static_cast<u16>((cpu->flags & ~kFlagHandicapMask) | kNormalHandicap);
    cpu->strength = 0;  // the weakest CPU
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneTitle, 0);
    gumo::SceneSwitcher::Request(gumo::kSceneBattle2P);
  }

  // Keys by frame: each entry is sent once its frame comes.
  struct KeyEvent {
    int frame;
    std::string command;
  };

  void Schedule(int at, const std::string& key) {
    events_.push_back({at, "keydown " + key});
    events_.push_back({at + 3, "keyup " + key});
  }

  void Play(cGumo2P* root) {
    const GumoField2P* panel = root->GetFieldPanel(0);
    const Player::GumoPlayerBase* person = panel != nullptr ? panel->GetPlayer() : nullptr;
    const Operate::GumoOperateBase* op = person != nullptr ? person->GetOperate() : nullptr;
    if (op != nullptr && op->IsActive()) {
      if (op->GetColumn() < 3) movedLeft = true;
      if (op->GetColumn() > 3) movedRight = true;
      if (op->GetRotation() != 0) turned = true;
      if (!pairActive_) {
        // A new pair: the first goes two columns left, the second is turned and goes right, the
        // others drop straight into the middle column, where the person soon tops out; each is
        // dropped with the drop key held until it lands.
        pairActive_ = true;
        const int k = pairsSeen++;
        int at = frame_ + 2;
        if (k == 0) {
          Schedule(at, "Left");
          Schedule(at += 6, "Left");
        } else if (k == 1) {
          Schedule(at, "x");
          Schedule(at += 6, "Right");
        }
        events_.push_back({at + 6, "keydown Down"});
        if (!dumpDir.empty() && k == 4) {
          std::system(("import -window root '" + dumpDir + "/keyboard_match.png' 2>/dev/null").c_str());
        }
      }
    } else if (pairActive_) {
      pairActive_ = false;
      events_.clear();
      Xdotool("keyup Down");
    }
    // Once the round is decided the decide key hurries the sequence on to the after-match menu.
    const Manager* m = root->GetMatchManager();
    const PauseMenu* menu = PauseMenu::Get();
    if (menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu()) {
      DriveEndMenu(*menu);
    } else if (menu != nullptr && menu->IsOpen()) {
      // A key of the hurry paused the match (the pause key of the layout in use): resume with
      // the first item, and hurry less for a while.
      hurryFrom_ = frame_ + 120;
      if (events_.empty() && menu->GetState() == PauseMenu::kInput && frame_ >= nextMenuKey_) {
        nextMenuKey_ = frame_ + 20;
        Schedule(frame_, "Return");
      }
    } else if (m != nullptr && m->IsRoundDecided() && frame_ >= hurryFrom_ && frame_ % 12 == 0) {
      Schedule(frame_, "Return");
    }
    while (!events_.empty() && events_.front().frame <= frame_) {
      Xdotool(events_.front().command);
      events_.pop_front();
    }
  }

  // The after-match menu: Down to "save the replay" and Return; in the save dialog Right to
  // "yes", Return, and Return on the closing message; then Down to "leave" and Return.
  void DriveEndMenu(const PauseMenu& menu) {
    if (!events_.empty() || frame_ < nextMenuKey_) return;
    nextMenuKey_ = frame_ + 20;
    const auto* dialog = dynamic_cast<const ReplaySaveDialog*>(Replay::GetSaveDialog());
    if (dialog != nullptr && dialog->GetState() == ReplaySaveDialog::kInput) {
      saveDialogShown = true;
      if (dialog->GetMessageNumber() == Replay::kMessageSavedOwn) replaySaved = true;
      Dump(dialog->GetMessageNumber() == Replay::kMessageAskSave ? "save_dialog" : "save_done");
      if (dialog->GetMessageNumber() == Replay::kMessageAskSave && dialog->GetCursor() != 0) {
        Schedule(frame_, "Right");
      } else {
        Schedule(frame_, "Return");
      }
      return;
    }
    const PauseMenuTideWalkScenePlayer* panels = menu.GetMainPlayer();
    if (menu.GetState() != PauseMenu::kInput || panels == nullptr ||
        panels->GetPanelState() != PauseMenuTideWalkScenePlayer::kShown) {
      return;
    }
    Dump(saveDialogShown ? "end_menu_again" : "end_menu");
    // With the option that saves every replay on its own (fresh save data has it) the menu no
    // longer offers the replay item: the replay is saved already.
    bool offersReplay = false;
    for (u32 i = 0; i < menu.GetItemCount(); ++i) offersReplay = offersReplay || menu.GetItemAt(static_cast<i32>(i)) == Main::kItemSaveReplay;
    if (const Replay::Record* record = Replay::GetReplayRecord()) replaySaved = replaySaved || record->IsReplaySaved();
    const u32 target = saveDialogShown || !offersReplay ? Main::kItemLeave : Main::kItemSaveReplay;
    Schedule(frame_, menu.GetItemAt(menu.GetCursor()) == target ? "Return" : "Down");
  }

  void Dump(const std::string& name) {
    if (dumpDir.empty() || !dumped_.insert(name).second) return;
    std::system(("import -window root '" + dumpDir + "/" + name + ".png' 2>/dev/null").c_str());
  }

  void ReleaseAll() {
    events_.clear();
    Xdotool("keyup Down keyup Left keyup Right keyup x keyup Return");
  }

  gumo::host::WindowPort* window_;
  int frame_ = 0;
  bool started_ = false;
  bool pairActive_ = false;
  int nextMenuKey_ = 0;
  int hurryFrom_ = 0;
  std::deque<KeyEvent> events_;
  std::set<std::string> dumped_;
};

TEST(KeyboardMatch, PersonPlaysAClassicMatchAgainstACpuToItsEnd) {
  if (!gumo::os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
  if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
  ProgramWindow program("gumo_keyboard", 480, 270);
  ASSERT_TRUE(program.Open());

  std::vector<std::string> problems;
  KeyboardPlayer player(gumo::host::CreateHostServices(), program.Port());
  // Errors of the match (from its start on; the scenes before it are not built yet).
  gumo::log::SetSink([&](gumo::log::Level level, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    if (level == gumo::log::Level::Error && player.MatchStarted()) problems.push_back(line);
  });
  if (const char* d = std::getenv("GUMO_DUMP_FRAMES")) player.dumpDir = d;
  program.Run(&player);
  gumo::log::SetSink(nullptr);
  program.Close();

  EXPECT_FALSE(player.timedOut) << "the match did not end in " << KeyboardPlayer::kFrameLimit << " frames";
  ASSERT_TRUE(player.ended);
  // One round decides the match: exactly one side took it.
  EXPECT_EQ(player.roundWins[0] + player.roundWins[1], 1);
  EXPECT_GE(player.pairsSeen, 3);
  EXPECT_TRUE(player.movedLeft) << "Left moved the person's pair";
  EXPECT_TRUE(player.movedRight) << "Right moved the person's pair";
  EXPECT_TRUE(player.turned) << "X turned the person's pair";
  EXPECT_TRUE(player.replaySaved) << "the replay was saved, through the menu's dialog or on its own";
  for (const std::string& p : problems) ADD_FAILURE() << p;
  std::printf("keyboard match: %d pairs; round won by player %d\n", player.pairsSeen, player.roundWins[0] ? 0 : 1);
}

}  // namespace
}  // namespace Gumo::P2P
