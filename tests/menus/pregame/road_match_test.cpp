// A person sets up a local match from the title in the game's own window on a virtual X display
// (run under xvfb-run), with real key presses sent through the X server (xdotool): title (when
// the boot screens exist, else the road starts at the main menu) -> main menu -> solo selection (classic, against one computer) -> character select -> pre-game
// settings, where the item editor sets wins per set to 1 and Start is decided -> the match,
// which the person loses by dropping every pair; the decide key hurries the match on to the
// after-match menu, where the person leaves. The scenes seen, the stored rule and the match's result are read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menus/charaselect/chara_select.h"
#include "menus/pregame/pregame_task.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/main/menu_codes.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
#include "host/fps.h"
#include "host/host.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "tests/host/window_services.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/config/config.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace gumo::menu::pregame {
namespace {

namespace fs = std::filesystem;

using host::testing::ProgramWindow;

using host::testing::Xdotool;

// The host's frame services plus the person at the keyboard.
class RoadPlayer final : public host::testing::ForwardingServices {
public:
    RoadPlayer(std::unique_ptr<host::FrameServices> inner, host::WindowPort* window)
        : ForwardingServices(std::move(inner)), window_(window) {}

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) {
            Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
            // Without the boot screens the road starts at the main menu.
            if (GetSceneFactory(kSceneTitle) == nullptr) SceneSwitcher::Request(kSceneMainMenu);
        }
        if (frame_ > kFrameLimit) {
            timedOut = true;
            Shot("timeout");
            window_->PostQuit();
            return;
        }
        const uint32_t scene = SceneSwitcher::GetCurrentScene();
        if (scenes.empty() || scenes.back() != scene) {
            scenes.push_back(scene);
            std::fprintf(stderr, "frame %d: scene %u\n", frame_, scene);
        }
        if (scene == kScenePreGameSetting) {
            PreGame();
        } else if (scene == kSceneBattle2P) {
            Match();
        } else if (frame_ % 30 == 0) {
            Tap("Return");  // title, menus, character select: decide what the cursor is on
        }
        Send();
    }

    static constexpr int kFrameLimit = 60 * 240;
    bool ended = false, timedOut = false;
    std::vector<uint32_t> scenes;
    int winsPerSetAtStart = -1;
    uint16_t roundWins[2] = {};
    std::string dumpDir;

private:
    // The pre-game settings: into the item editor, wins per set 2 -> 1, back out (stores), and
    // start from the Start button.
    void PreGame() {
        auto* task = dynamic_cast<PreGameSettingTask*>(SceneSwitcher::GetRootTask());
        if (task == nullptr || task->GetState() != PreGameSettingTask::kStateInput || !events_.empty()) return;
        if (task->GetPage() == PreGameSettingTask::kPageItemEditor && step_ == 1) {
            step_ = 2;
            Tap("Down", 0);
            Tap("Left", 8);
            Shot("pregame_editor", 16);
            Tap("Escape", 20);
        } else if (task->GetPage() == PreGameSettingTask::kPageMain && step_ == 0) {
            step_ = 1;
            Shot("pregame_main", 0);
            Tap("Down", 2);  // round into the rule panel above the buttons, at its first item
        } else if (task->GetPage() == PreGameSettingTask::kPageMain && step_ == 2) {
            step_ = 3;
            winsPerSetAtStart = Gumo::GetGumo2ModeSetting()->winsToTakeSet;
            Tap("Return", 2);
        }
    }

    // The match: every pair dropped at once, so the person soon tops out.
    void Match() {
        Gumo::P2P::cGumo2P* root = Gumo::P2P::cGumo2P::Get();
        if (root == nullptr) return;
        if (!matchSeen_) {
            matchSeen_ = true;
            Shot("match", 240);
        }
        const Gumo::Manager* m = root->GetMatchManager();
        if (m != nullptr) for (int n = 0; n < 2; ++n) roundWins[n] = m->GetRoundWins(n);
        const Gumo::PauseMenu* menu = Gumo::PauseMenu::Get();
        if (menu != nullptr && menu->IsOpen()) {
            // The after-match menu: Down to "leave" and decide. A pause the hurrying key opened
            // is resumed with its first item, and the hurry waits a while after it.
            if (!menu->IsAfterMatchMenu()) hurryFrom_ = frame_ + 120;
            const Gumo::PauseMenuTideWalkScenePlayer* panels = menu->GetMainPlayer();
            const bool shown = panels != nullptr &&
                               panels->GetPanelState() == Gumo::PauseMenuTideWalkScenePlayer::kShown;
            if (menu->GetState() == Gumo::PauseMenu::kInput && shown && events_.empty() &&
                frame_ >= nextMenuKey_) {
                nextMenuKey_ = frame_ + 20;
                if (menu->IsAfterMatchMenu() && !endMenuSeen_) {
                    endMenuSeen_ = true;
                    Shot("end_menu");
                }
                const bool onLeave = menu->GetItemAt(menu->GetCursor()) == Gumo::Main::kItemLeave;
                Tap(!menu->IsAfterMatchMenu() || onLeave ? "Return" : "Down");
            }
        } else if (m != nullptr) {
            if (m->IsRoundDecided()) {
                if (frame_ >= hurryFrom_ && frame_ % 12 == 0) Tap("Return");
            } else if (frame_ % 10 == 0) {
                Tap("space");  // hard drop
            }
        }
        if (root->GetState() == Gumo::Main::Base::kStopped) {
            ended = true;
            Xdotool("keyup Return keyup space");
            window_->PostQuit();
        }
    }

    void Tap(const std::string& key, int after = 0) {
        events_.push_back({frame_ + after, "keydown " + key});
        events_.push_back({frame_ + after + 3, "keyup " + key});
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
    void Shot(const std::string& name, int after = 0) {
        if (!dumpDir.empty()) events_.push_back({frame_ + after, "@" + name});
    }
    void Send() {
        while (!events_.empty() && events_.front().frame <= frame_) {
            const std::string& c = events_.front().command;
            if (c[0] == '@') std::system(("import -window root '" + dumpDir + "/" + c.substr(1) + ".png' 2>/dev/null").c_str());
            else Xdotool(c);
            events_.pop_front();
        }
    }

    struct Event {
        int frame;
        std::string command;
    };
    host::WindowPort* window_;
    int frame_ = 0;
    int step_ = 0;
    bool matchSeen_ = false;
    bool endMenuSeen_ = false;
    int nextMenuKey_ = 0;
    int hurryFrom_ = 0;
    std::deque<Event> events_;
};

TEST(RoadToMatch, TitleToPreGameSettingsToTheMatchsEnd) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    // A small window: the road checks behaviour, not pictures, and small frames cost far less to draw.
    ProgramWindow program("gumo_road", 480, 270);
    ASSERT_TRUE(program.Open());

    std::vector<std::string> problems;
    RoadPlayer player(host::CreateHostServices(), program.Port());
    log::SetSink([&](log::Level level, const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        // Errors from the pre-game settings on (the screens before them are other folders' tests').
        const bool ours = std::find(player.scenes.begin(), player.scenes.end(), kScenePreGameSetting) != player.scenes.end();
        if (level == log::Level::Error && ours) problems.push_back(line);
    });
    if (const char* d = std::getenv("GUMO_DUMP_FRAMES")) player.dumpDir = d;
    program.Run(&player);
    log::SetSink(nullptr);
    program.Close();

    EXPECT_FALSE(player.timedOut) << "the road did not reach the match's end in " << RoadPlayer::kFrameLimit
                                  << " frames";
    ASSERT_TRUE(player.ended);
    // The road in order: title (when the boot screens exist), main menu, character select,
    // pre-game settings, the match.
    std::vector<uint32_t> expected = {kSceneMainMenu, kSceneCharacterSelect, kScenePreGameSetting, kSceneBattle2P};
    if (GetSceneFactory(kSceneTitle) != nullptr) expected.insert(expected.begin(), kSceneTitle);
    std::vector<uint32_t> road;
    for (uint32_t s : player.scenes)
        if (s == kSceneTitle || s == kSceneMainMenu || s == kSceneCharacterSelect || s == kScenePreGameSetting ||
            s == kSceneBattle2P)
            if (road.empty() || road.back() != s) road.push_back(s);
    EXPECT_EQ(road, expected);
    // The rule chosen on the pre-game settings decides the match in one round.
    EXPECT_EQ(player.winsPerSetAtStart, 1);
    EXPECT_EQ(player.roundWins[0] + player.roundWins[1], 1);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// One person against two computers, from character select (as the solo menu leaves for it) to
// the pre-game settings and back, again and again: the person picks his character and the two
// computers', then a team each, and the pre-game settings open; Escape goes back to character
// select for the next lap. Laps: GUMO_ROAD_LAPS (default 2). A long hunt in the sanitizer build,
// from build-san (where its asset folder is): GUMO_ROAD_LAPS=50 sh
// ../tests/graphic/run_on_virtual_display.sh tests/gumo_road_match_test --gtest_filter=RoadToMatch.ThreePlayers*
class ThreePlayerRoad final : public host::testing::ForwardingServices {
public:
    ThreePlayerRoad(std::unique_ptr<host::FrameServices> inner, host::WindowPort* window, int laps)
        : ForwardingServices(std::move(inner)), window_(window), laps_(laps) {}

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
        if (frame_ > FrameLimit()) {
            timedOut = true;
            window_->PostQuit();
            return;
        }
        const uint32_t scene = SceneSwitcher::GetCurrentScene();
        // Once the boot has settled (the title, or the main menu without the boot screens), the
        // solo menu's set-up for a match against two computers, and character select.
        if (!started_ && (scene == kSceneTitle || scene == kSceneMainMenu)) {
            started_ = true;
            Gumo::SetupVersusCpuMatch(1, 3);
            SceneSwitcher::Request(kSceneCharacterSelect);
        }
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
        if (frame_ >= nextKey_) {
            if (scene == kSceneCharacterSelect) CharacterSelectStep();
            else if (scene == kScenePreGameSetting) PreGameStep();
        }
        Send();
    }

    // Ten minutes of frames for the boot and two laps, half a minute more for each further lap
    // (a lap takes about five seconds of frames).
    int FrameLimit() const { return 60 * 600 + 60 * 30 * std::max(0, laps_ - 2); }
    bool timedOut = false;
    int laps = 0;
    std::vector<uint32_t> scenes;
    std::vector<int> playerCounts;  // the match's player count at each arrival

private:
    void CharacterSelectStep() {
        auto* screen = dynamic_cast<CharacterSelect*>(SceneSwitcher::GetRootTask());
        if (screen == nullptr || !screen->IsInputActive()) return;
        if (screen->GetStage() == CharacterSelect::kStageCharacters) {
            Tap("Return");
        } else if (screen->GetStage() == CharacterSelect::kStageTeams) {
            // Each a team of his own: the last player may not join a team that holds all others.
            Tap("Right");
            Tap("Return", 8);
        }
    }
    void PreGameStep() {
        auto* task = dynamic_cast<PreGameSettingTask*>(SceneSwitcher::GetRootTask());
        if (task == nullptr || task->GetState() != PreGameSettingTask::kStateInput || arrived_) return;
        arrived_ = true;
        ++laps;
        playerCounts.push_back(Gumo::GetGameSetting()->playerCount);
        if (laps >= laps_) {
            window_->PostQuit();
            return;
        }
        Tap("Escape", 10);
    }
    void Tap(const std::string& key, int after = 0) {
        events_.push_back({frame_ + after, "keydown " + key});
        events_.push_back({frame_ + after + 3, "keyup " + key});
        nextKey_ = frame_ + after + 20;
        if (key == "Escape") arrivedReset_ = frame_ + after + 30;
    }
    void Send() {
        if (arrived_ && arrivedReset_ != 0 && frame_ >= arrivedReset_) {
            arrived_ = false;
            arrivedReset_ = 0;
        }
        while (!events_.empty() && events_.front().frame <= frame_) {
            Xdotool(events_.front().command);
            events_.pop_front();
        }
    }

    struct Event {
        int frame;
        std::string command;
    };
    host::WindowPort* window_;
    int laps_;
    int frame_ = 0;
    bool started_ = false;
    int nextKey_ = 0;
    bool arrived_ = false;
    int arrivedReset_ = 0;
    std::deque<Event> events_;
};

TEST(RoadToMatch, ThreePlayersFromCharacterSelectToPreGameAndBackAgain) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    ProgramWindow program("gumo_road3", 480, 270);
    ASSERT_TRUE(program.Open());

    int laps = 2;
    if (const char* l = std::getenv("GUMO_ROAD_LAPS")) laps = std::max(1, std::atoi(l));
    std::vector<std::string> problems;
    ThreePlayerRoad player(host::CreateHostServices(), program.Port(), laps);
    log::SetSink([&](log::Level level, const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        if (level == log::Level::Error) problems.push_back(line);
    });
    program.Run(&player);
    log::SetSink(nullptr);
    program.Close();

    EXPECT_FALSE(player.timedOut) << "only " << player.laps << " of " << laps << " laps in " << player.FrameLimit()
                                  << " frames";
    EXPECT_EQ(player.laps, laps);
    for (int count : player.playerCounts) EXPECT_EQ(count, 3);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace gumo::menu::pregame
