// Alt+Enter in the menus, pressed as a player presses it: the whole program in its window on a
// virtual X display (run under xvfb-run), keys sent through the X server (xdotool). On the main
// menu, on the solo selection's rule panels and in its play-kind popup, Alt+Enter switches between
// window and full screen (the window covers the display, the settings file says so) and does
// nothing else: the same scene, the same screen on top with its cursor where it was, the same
// texts, no popup or dialog opened. The Enter of Alt+Enter decides nothing, however it is pressed:
// the left Alt let go before Return, the right Alt, the keypad's Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "src/game/main/menu_codes.h"
#include "src/graphic/text_probe.h"
#include "src/platform/os/window/window.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/text.h"
#include "tests/host/window_services.h"

namespace gumo::host {
namespace {

using testing::ProgramWindow;
using testing::Xdotool;

// What a player sees: the scene, the screen on top and its cursor, whether it takes input with a
// popup open, and the texts drawn in the frame with their places.
struct Look {
    uint32_t scene = 0;
    uint32_t top = 0;
    int32_t cursor = -1;
    bool popupOpen = false;
    std::vector<std::string> texts;
    bool operator==(const Look&) const = default;
};

std::string Describe(const Look& l) {
    std::string s = "scene " + std::to_string(l.scene) + " top " + std::to_string(l.top) + " cursor " +
                    std::to_string(l.cursor) + (l.popupOpen ? " popup" : "") + "\n";
    for (const std::string& t : l.texts) s += "  " + t + "\n";
    return s;
}

class AltEnterRoad final : public testing::ForwardingServices {
public:
    AltEnterRoad(std::unique_ptr<FrameServices> inner, ProgramWindow* program)
        : ForwardingServices(std::move(inner)), program_(program) {
        SetTextBoxObserver(&AltEnterRoad::Observe, this);
    }
    ~AltEnterRoad() override { SetTextBoxObserver(nullptr, nullptr); }

    // Each screen of the road: before and after its Alt+Enter, and whether the window was full
    // screen after it.
    struct Switch {
        const char* where;
        Look before, after;
        bool fullScreenBefore = false, fullScreenAfter = false;
        std::string settings;  // the FullScreen attribute of the settings file after the switch
    };
    std::vector<Switch> switches;
    bool timedOut = false;
    static constexpr int kFrameLimit = 60 * 240;

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
        if (frame_ > kFrameLimit) {
            timedOut = true;
            program_->Port()->PostQuit();
            return;
        }
        Road();
        Send();
    }
    void DrawLayerLists(int screen) override {
        drawn_.clear();
        ForwardingServices::DrawLayerLists(screen);
        std::sort(drawn_.begin(), drawn_.end());
        settled_ = drawn_ == lastDrawn_ ? settled_ + 1 : 0;
        lastDrawn_ = drawn_;
    }

private:
    static void Observe(TextDrawPath, const std::u16string& text, const TextDrawBox& box, void* user) {
        if (box.Empty() || box.alpha < 0.99f) return;
        char at[40];
        std::snprintf(at, sizeof at, " @%.0f,%.0f", std::round(box.left), std::round(box.top));
        static_cast<AltEnterRoad*>(user)->drawn_.push_back(EncodeUtf8(text) + at);
    }

    static menu::CommonMenuTWTask* Screen() {
        menu::MainMenuSeq* seq = menu::MainMenuSeq::Get();
        return seq != nullptr ? dynamic_cast<menu::CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
    }
    static uint32_t Top() {
        menu::MainMenuSeq* seq = menu::MainMenuSeq::Get();
        return seq != nullptr && seq->GetStackCount() > 0 ? seq->GetStackEntry(seq->GetStackCount() - 1) : 99;
    }
    static bool PopupOpen() {
        auto* owner = dynamic_cast<menu::CommonPopupOwnerMenuTask*>(Screen());
        return owner != nullptr && owner->IsPopupOpen();
    }
    Look Now() const {
        Look l;
        l.scene = SceneSwitcher::GetCurrentScene();
        l.top = Top();
        l.cursor = Screen() != nullptr ? Screen()->GetCursor() : -1;
        l.popupOpen = PopupOpen();
        l.texts = lastDrawn_;
        return l;
    }
    // The screen takes input and has looked the same for a while.
    bool Resting() const { return Screen() != nullptr && Screen()->IsIdle() && settled_ >= 20 && events_.empty(); }
    bool FullScreen() const {
        int w = 0, h = 0;
        program_->Port()->GetClientSize(&w, &h);
        return w == 1920 && h == 1200;
    }
    std::string SettingsFullScreen() const {
        std::ifstream in(program_->Dir() / "GumoGumoTarvexium" / "config.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        const size_t at = text.find(" FullScreen=\"");
        return at == std::string::npos ? "" : text.substr(at + 13, 1);
    }

    void Road() {
        switch (step_) {
            case 0:  // through the title to the main menu (a first visit's notice closed too)
                if (SceneSwitcher::GetCurrentScene() == kSceneMainMenu && Top() == menu::kScreenMainMenu &&
                    Resting() && !PopupOpen()) {
                    step_ = 1;
                } else if (frame_ % 30 == 0 && events_.empty() &&
                           (SceneSwitcher::GetCurrentScene() != kSceneMainMenu || PopupOpen())) {
                    Tap("Return");
                }
                break;
            case 1:
                SwitchHere("main menu", menu::kScreenMainMenu,
                           {{0, "keydown Alt_L"}, {2, "keydown Return"}, {6, "keyup Alt_L"}, {10, "keyup Return"}});
                break;
            case 2:  // decide the solo panel: the solo selection's rule panels
                Tap("Return");
                step_ = 3;
                break;
            case 3:
                SwitchHere("solo selection's panels", menu::kScreenSoloSelect,
                           {{0, "keydown Alt_R"}, {2, "keydown Return"}, {6, "keyup Return"}, {8, "keyup Alt_R"}});
                break;
            case 4:  // decide the classic panel: the play-kind popup
                Tap("Return");
                step_ = 5;
                break;
            case 5:
                if (pending_ != nullptr || (Resting() && Screen()->GetCursor() >= 2))
                    SwitchHere("play-kind popup", menu::kScreenSoloSelect,
                               {{0, "keydown Alt_L"}, {2, "keydown KP_Enter"}, {6, "keyup KP_Enter"}, {8, "keyup Alt_L"}});
                break;
            default:
                program_->Port()->PostQuit();
                break;
        }
    }

    // On the screen, once it rests: Alt+Enter as the key events say (frames after the start, xdotool
    // commands), then the look once the switch has settled.
    struct Key {
        int after;
        const char* command;
    };
    void SwitchHere(const char* where, uint32_t screen, const std::vector<Key>& keys) {
        if (pending_ == nullptr) {
            if (!Resting() || Top() != screen) return;
            switches.push_back({where, Now(), {}, FullScreen(), false, ""});
            pending_ = &switches.back();
            switchFrame_ = frame_;
            for (const Key& k : keys) events_.push_back({frame_ + k.after, k.command});
            return;
        }
        if (frame_ - switchFrame_ < 60 || !Resting()) {
            if (frame_ - switchFrame_ < 600) return;
        }
        pending_->after = Now();
        pending_->fullScreenAfter = FullScreen();
        pending_->settings = SettingsFullScreen();
        std::fprintf(stderr, "%s: switched %s -> %s\n", where, pending_->fullScreenBefore ? "full" : "window",
                     pending_->fullScreenAfter ? "full" : "window");
        pending_ = nullptr;
        ++step_;
    }

    void Tap(const std::string& key) {
        events_.push_back({frame_, "keydown " + key});
        events_.push_back({frame_ + 3, "keyup " + key});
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
    ProgramWindow* program_;
    int frame_ = 0;
    int step_ = 0;
    std::deque<Event> events_;
    std::vector<std::string> drawn_, lastDrawn_;
    int settled_ = 0;
    Switch* pending_ = nullptr;
    int switchFrame_ = 0;
};

TEST(AltEnterRoad, SwitchesTheScreenModeAndDoesNothingElseOnThreeScreens) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    ProgramWindow program("gumo_alt_enter_road", 960, 540);
    ASSERT_TRUE(program.Open());
    AltEnterRoad road(CreateHostServices(), &program);
    road.switches.reserve(3);
    log::SetSink([&](log::Level, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    program.Run(&road);
    log::SetSink(nullptr);
    program.Close();

    EXPECT_FALSE(road.timedOut) << "the road did not reach the popup in " << AltEnterRoad::kFrameLimit << " frames";
    ASSERT_EQ(road.switches.size(), 3u);
    for (const AltEnterRoad::Switch& s : road.switches) {
        SCOPED_TRACE(s.where);
        EXPECT_NE(s.fullScreenAfter, s.fullScreenBefore) << "Alt+Enter switched between window and full screen";
        EXPECT_EQ(s.settings, s.fullScreenAfter ? "1" : "0") << "the settings file keeps the mode";
        EXPECT_EQ(Describe(s.after), Describe(s.before)) << "and nothing else changed";
        EXPECT_FALSE(s.after.texts.empty());
    }
}

}  // namespace
}  // namespace gumo::host
