// The game's window loses the keyboard focus in the middle of a match against a CPU, in the
// game's own window on a virtual X display (run under xvfb-run): the host's start-up, frame loop
// and devices as the game runs them, scene 15 started from the versus-CPU set-up, and another
// window (xmessage) that takes the focus through the X server (xdotool). The match asks for a
// pause for the first player: the pause menu opens for player 1 and the match stands still.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "src/game/main/base.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "tests/host/window_services.h"

extern char** environ;

namespace Gumo::P2P {
namespace {

using gumo::host::testing::ProgramWindow;
using gumo::host::testing::Xdotool;

constexpr const char* kThiefTitle = "gumo_focus_thief";

// Another program's window on the same display; killed (by its process id) when the object goes.
class ThiefWindow {
 public:
  ThiefWindow() {
    char* argv[] = {const_cast<char*>("xmessage"), const_cast<char*>("-title"), const_cast<char*>(kThiefTitle),
                    const_cast<char*>("focus"), nullptr};
    if (posix_spawnp(&pid_, "xmessage", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~ThiefWindow() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ThiefWindow(const ThiefWindow&) = delete;
  ThiefWindow& operator=(const ThiefWindow&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The host's frame services, plus the test's hand: it starts scene 15 once the boot flow has
// started the scene switch, gives the game's window the focus, and once the person's pair has been
// in play for a while lets another window take the focus; then it watches the pause.
class FocusWatcher final : public gumo::host::testing::ForwardingServices {
 public:
  FocusWatcher(std::unique_ptr<gumo::host::FrameServices> inner, gumo::host::WindowPort* window)
      : ForwardingServices(std::move(inner)), window_(window) {}

  void ExecuteTasks() override {
    ForwardingServices::ExecuteTasks();
    ++frame_;
    if (!started_ && gumo::SceneSwitcher::IsEnabled()) {
      started_ = true;
      StartMatch();
    }
    if (frame_ > kFrameLimit) {
      timedOut = true;
      Quit();
      return;
    }
    cGumo2P* root = cGumo2P::Get();
    const Manager* m = root != nullptr ? root->GetMatchManager() : nullptr;
    if (m == nullptr) return;
    const PauseMenu* menu = PauseMenu::Get();
    const bool open = menu != nullptr && menu->IsOpen();
    switch (phase_) {
      case Phase::kPlaying: {
        if (open) pausedEarly = true;
        const GumoField2P* panel = root->GetFieldPanel(0);
        const Player::GumoPlayerBase* person = panel != nullptr ? panel->GetPlayer() : nullptr;
        const Operate::GumoOperateBase* op = person != nullptr ? person->GetOperate() : nullptr;
        if (op != nullptr && op->IsActive() && ++framesInPlay_ == 30) {
          thief_ = std::make_unique<ThiefWindow>();
          thiefStarted = thief_->Started();
          phase_ = Phase::kThief;
        }
        break;
      }
      case Phase::kThief:
        if (!focusTaken && frame_ % 10 == 0) {
          focusTaken = Xdotool(std::string("search --sync --name ") + kThiefTitle + " windowfocus --sync");
          if (focusTaken) focusFrame_ = frame_;
        }
        if (open) {
          paused = true;
          requester = menu->GetRequester();
          stepsAtPause = PersonFrame(root);
          framesToPause = frame_ - focusFrame_;
          phase_ = Phase::kPaused;
          pausedFrame_ = frame_;
        }
        break;
      case Phase::kPaused:
        if (frame_ - pausedFrame_ == 60 && !dumpDir.empty())
          std::system(("import -window root '" + dumpDir + "/focus_pause.png' 2>/dev/null").c_str());
        if (frame_ - pausedFrame_ == 60) {
          stepsAfter = PersonFrame(root);
          stillOpen = open;
          Quit();
        }
        break;
    }
  }

  static constexpr int kFrameLimit = 60 * 120;
  bool timedOut = false, pausedEarly = false, thiefStarted = false, focusTaken = false, paused = false,
       stillOpen = false;
  u32 requester = 99, stepsAtPause = 0, stepsAfter = 0;
  int framesToPause = -1;
  std::string dumpDir;  // GUMO_DUMP_FRAMES: a picture of the display under the pause

 private:
  enum class Phase { kPlaying, kThief, kPaused };

  void StartMatch() {
    Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
    SetupVersusCpuMatch(1, 2);
    ResetGumo2ModeSetting();
    PlayerSettingRecord* cpu = GetPlayerSetting(1);
    cpu->strength = 0;  // the weakest CPU: the round lasts
    gumo::SceneSwitcher::SetReturnScene(gumo::kSceneTitle, 0);
    gumo::SceneSwitcher::Request(gumo::kSceneBattle2P);
  }

  // The person's game frame: it stands still while the match is paused.
  static u32 PersonFrame(const cGumo2P* root) {
    const GumoField2P* panel = root->GetFieldPanel(0);
    const Player::GumoPlayerBase* person = panel != nullptr ? panel->GetPlayer() : nullptr;
    return person != nullptr ? person->GetFrame() : 0;
  }

  void Quit() {
    thief_.reset();
    window_->PostQuit();
  }

  gumo::host::WindowPort* window_;
  std::unique_ptr<ThiefWindow> thief_;
  Phase phase_ = Phase::kPlaying;
  int frame_ = 0;
  int framesInPlay_ = 0;
  int focusFrame_ = 0;
  int pausedFrame_ = 0;
  bool started_ = false;
};

TEST(FocusPause, AMatchPausesForThePlayerWhenItsWindowLosesTheFocus) {
  if (!gumo::os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
  if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
  ProgramWindow program("gumo_focus_pause", 480, 270);
  ASSERT_TRUE(program.Open());
  FocusWatcher watcher(gumo::host::CreateHostServices(), program.Port());
  if (const char* d = std::getenv("GUMO_DUMP_FRAMES")) watcher.dumpDir = d;
  program.Run(&watcher);
  program.Close();

  EXPECT_FALSE(watcher.timedOut) << "no pause within " << FocusWatcher::kFrameLimit << " frames";
  EXPECT_FALSE(watcher.pausedEarly) << "the match paused while its window had the focus";
  ASSERT_TRUE(watcher.thiefStarted) << "xmessage did not start";
  ASSERT_TRUE(watcher.focusTaken) << "the other window did not take the focus";
  ASSERT_TRUE(watcher.paused);
  EXPECT_EQ(watcher.requester, 0u) << "the pause is the first player's";
  EXPECT_TRUE(watcher.stillOpen) << "the pause menu stays while the window is away";
  EXPECT_GT(watcher.stepsAtPause, 0u) << "the person had played";
  EXPECT_EQ(watcher.stepsAfter, watcher.stepsAtPause) << "the match stands still under the pause menu";
  std::printf("focus pause: the menu opened %d frames after the focus went\n", watcher.framesToPause);
}

}  // namespace
}  // namespace Gumo::P2P
