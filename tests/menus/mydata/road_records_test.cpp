// A person plays a local match in the game's own window on a virtual X display (run under
// xvfb-run), with real key presses sent through the X server (xdotool): title -> main menu ->
// solo selection (classic, against one computer) -> character select -> pre-game settings (one win
// per set) -> the match, lost by dropping every pair -> leave -> main menu -> my data -> records.
// The records menu then shows what was played: the matches counter and the classic rule on the
// bronze collection's progress, read back from the page's texts, and the figures of the league
// page from the untouched network record; the match's counters are in the save file.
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

#include "menus/frame/sequencer.h"
#include "menus/mydata/records_menu.h"
#include "menus/pregame/pregame_task.h"
#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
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

namespace gumo::menu::mydata {
namespace {

namespace fs = std::filesystem;

using host::testing::ProgramWindow;

using host::testing::Xdotool;

class RecordsRoad final : public host::testing::ForwardingServices {
public:
    RecordsRoad(std::unique_ptr<host::FrameServices> inner, host::WindowPort* window)
        : ForwardingServices(std::move(inner)), window_(window) {}

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
        if (frame_ > kFrameLimit) {
            timedOut = true;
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
        } else if (scene == kSceneMainMenu && matchEnded) {
            Menus();
        } else if (frame_ % 30 == 0 && !matchEnded) {
            Tap("Return");  // title, menus, character select: decide what the cursor is on
        }
        Send();
    }

    static constexpr int kFrameLimit = 60 * 420;
    bool matchEnded = false, done = false, timedOut = false;
    std::vector<uint32_t> scenes;
    int matchesPlayed = -1;
    std::u16string leagueRecord, matchesProgress, rulesProgress;

private:
    void PreGame() {
        auto* task = dynamic_cast<pregame::PreGameSettingTask*>(SceneSwitcher::GetRootTask());
        if (task == nullptr || task->GetState() != pregame::PreGameSettingTask::kStateInput || !events_.empty()) return;
        if (task->GetPage() == pregame::PreGameSettingTask::kPageItemEditor && step_ == 1) {
            step_ = 2;
            Tap("Down", 0);
            Tap("Left", 8);
            Tap("Escape", 20);
        } else if (task->GetPage() == pregame::PreGameSettingTask::kPageMain && step_ == 0) {
            step_ = 1;
            Tap("Down", 2);  // round into the rule panel at its first item
        } else if (task->GetPage() == pregame::PreGameSettingTask::kPageMain && step_ == 2) {
            step_ = 3;
            Tap("Return", 2);
        }
    }

    void Match() {
        Gumo::P2P::cGumo2P* root = Gumo::P2P::cGumo2P::Get();
        if (root == nullptr) return;
        const Gumo::Manager* m = root->GetMatchManager();
        const Gumo::PauseMenu* menu = Gumo::PauseMenu::Get();
        if (menu != nullptr && menu->IsOpen()) {
            if (!menu->IsAfterMatchMenu()) hurryFrom_ = frame_ + 120;
            const Gumo::PauseMenuTideWalkScenePlayer* panels = menu->GetMainPlayer();
            const bool shown = panels != nullptr && panels->GetPanelState() == Gumo::PauseMenuTideWalkScenePlayer::kShown;
            if (menu->GetState() == Gumo::PauseMenu::kInput && shown && events_.empty() && frame_ >= nextKey_) {
                nextKey_ = frame_ + 20;
                const bool onLeave = menu->GetItemAt(menu->GetCursor()) == Gumo::Main::kItemLeave;
                if (menu->IsAfterMatchMenu() && onLeave) matchEnded = true;
                Tap(!menu->IsAfterMatchMenu() || onLeave ? "Return" : "Down");
            }
        } else if (m != nullptr) {
            if (m->IsRoundDecided()) {
                if (frame_ >= hurryFrom_ && frame_ % 12 == 0) Tap("Return");
            } else if (frame_ % 10 == 0) {
                Tap("space");  // hard drop
            }
        }
    }

    // After the match: back to the main menu, into my data, the records, the bronze collection.
    void Menus() {
        MainMenuSeq* seq = MainMenuSeq::Get();
        if (seq == nullptr || seq->GetStackCount() == 0 || !events_.empty() || frame_ < nextKey_) return;
        auto* screen = dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen());
        if (screen == nullptr || !screen->IsIdle()) return;
        nextKey_ = frame_ + 30;
        const uint32_t top = seq->GetStackEntry(seq->GetStackCount() - 1);
        if (top == kScreenMainMenu) {
            Tap("Up", 0);
            Tap("Left", 10);
            Tap("Return", 20);
            nextKey_ = frame_ + 60;
        } else if (top == kScreenMydataMenu) {
            Tap("Right", 0);
            Tap("Return", 10);
            nextKey_ = frame_ + 60;
        } else if (top == kScreenMydataRecords) {
            auto* records = dynamic_cast<RecordsMenu*>(screen);
            if (records == nullptr) return;
            if (records->Page() == 0 && records->TabBarFocus() && leagueRecord.empty()) {
                if (TextManagerSeiseki* t = records->GetRecordsPage()->Texts()) leagueRecord = t->ShownText(0);
                Tap("Left", 0);
                Tap("Left", 10);
            } else if (records->Page() == 3 && records->TabBarFocus()) {
                Tap("Return", 0);  // onto the first icon: both rules
            } else if (records->Page() == 3 && records->GetCursor() == 0 && rulesProgress.empty()) {
                rulesProgress = records->GetTrophyPage(2)->Texts()->DetailText();
                Tap("Right", 0);  // ten matches
            } else if (records->Page() == 3 && records->GetCursor() == 1) {
                matchesProgress = records->GetTrophyPage(2)->Texts()->DetailText();
                matchesPlayed = Gumo::GetStatisticsRecord()[1];
                done = true;
                Xdotool("keyup Return keyup space");
                window_->PostQuit();
            }
        } else {
            Tap("Escape", 0);  // a submenu the return memory reopened
        }
    }

    void Tap(const std::string& key, int after = 0) {
        events_.push_back({frame_ + after, "keydown " + key});
        events_.push_back({frame_ + after + 3, "keyup " + key});
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
    void Send() {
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
    int frame_ = 0;
    int step_ = 0;
    int nextKey_ = 0;
    int hurryFrom_ = 0;
    std::deque<Event> events_;
};

TEST(RoadToRecords, AMatchPlayedShowsOnTheAchievementPages) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    ProgramWindow program("gumo_records_road", 480, 270);
    ASSERT_TRUE(program.Open());
    RecordsRoad road(host::CreateHostServices(), program.Port());
    log::SetSink([&](log::Level, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    program.Run(&road);
    log::SetSink(nullptr);
    program.Close();
    // The match's counters reached the save file (the statistics record at 176 of the game block).
    std::vector<uint8_t> file;
    if (FILE* f = std::fopen((program.Dir() / "GumoGumoTarvexium" / "data.bin").c_str(), "rb")) {
        file.resize(4096);
        file.resize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
    }

    EXPECT_FALSE(road.timedOut) << "the road did not reach the records in " << RecordsRoad::kFrameLimit << " frames";
    ASSERT_TRUE(road.done);
    EXPECT_EQ(road.matchesPlayed, 1);
    EXPECT_EQ(road.matchesProgress, u"Progress:  1 / 10");
    EXPECT_EQ(road.rulesProgress, u"Progress: 1 / 2");
    EXPECT_EQ(road.leagueRecord, u"Wins 0 / Losses 0");
    ASSERT_GT(file.size(), 177u);
    EXPECT_EQ(file[176 + 1], 1);
}

}  // namespace
}  // namespace gumo::menu::mydata
