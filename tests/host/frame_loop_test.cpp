/*
 * Drives the frame loop with fakes for its window, renderer, settings, services and network, and
 * checks what an iteration does, in which order and when. The fakes write short names into one
 * shared log, so the order across objects can be compared as a single list, and a hand-moved clock
 * makes the waits exact. A test scripts window events, runs frames, then reads the log, the
 * settings and the window. Some results, such as the geometry flag and the wheel delta, come from
 * free functions and are not held by the fixture. The last tests call the loop's helpers directly.
 */
#include "host/frame_loop.h"
#include "src/system/core/frame_clock.h"
#include "src/system/core/frame_parity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "network/matching.h"
#include "network/network_manager.h"

namespace gumo::host {
namespace {

using os::WindowEvent;
using os::WindowEventType;
using Log = std::vector<std::string>;

// Time stands still except in SleepMs or where a test adds to now, so the difference of two
// readings is exactly what was slept or added.
class ManualClock final : public fps::Clock {
public:
    uint64_t NowMs() override { return now; }
    void SleepMs(uint32_t ms) override { now += ms; }
    uint64_t now = 1000;
};

class FakeWindow final : public WindowPort {
public:
    explicit FakeWindow(Log& log) : log_(log) {}
    // Delivers a posted quit first, then at most one batch of the script. A test that wants an
    // event in the second iteration therefore pushes an empty batch before it. The flag is cleared
    // before the callback runs, so a quit posted from inside the callback is kept for the next
    // pump.
    void PumpEvents(const std::function<void(const WindowEvent&)>& onEvent) override {
        log_.push_back("pump");
        if (quitPosted_) {
            quitPosted_ = false;
            onEvent({WindowEventType::Quit});
        }
        if (!script.empty()) {
            for (const WindowEvent& e : script.front()) onEvent(e);
            script.pop_front();
        }
    }
    // Only marks the quit. Nothing stops until the next pump hands the event to the loop.
    void PostQuit() override {
        log_.push_back("postQuit");
        quitPosted_ = true;
    }
    void GetClientSize(int* w, int* h) const override {
        *w = width;
        *h = height;
    }
    void GetPosition(int* px, int* py) const override {
        *px = x;
        *py = y;
    }
    void Minimize() override { log_.push_back("minimize"); }

    std::deque<std::vector<WindowEvent>> script;  // events delivered by successive pumps
    int x = 10, y = 20, width = 1280, height = 720;
    bool fullScreen = false;

private:
    Log& log_;
    bool quitPosted_ = false;
};

// Applies settings to the fake window as the renderer does to the real one.
class FakeRenderer final : public FrameRenderer {
public:
    FakeRenderer(Log& log, FakeWindow& window) : log_(log), window_(window) {}
    bool Init(void*, int, int) override { return true; }
    void Shutdown() override {}
    void Lock() override { log_.push_back("lock"); }
    void Unlock() override { log_.push_back("unlock"); }
    void SetFramePacer(std::function<int()> pacer) override { pacer_ = std::move(pacer); }
    // Calls the pacer only when a scene was begun since the last present. The first frame on a new
    // renderer therefore waits for nothing, and from then on the wait falls at the start of the
    // frame after the one that drew.
    bool PresentScene() override {
        log_.push_back("present");
        bool begun = sceneBegun_;
        sceneBegun_ = false;
        if (begun && pacer_) pacer_();
        return begun;
    }
    void BeginScene() override {
        log_.push_back("beginScene");
        sceneBegun_ = true;
    }
    // In full screen the place and size stay as they were, so the values a test gave the window
    // survive the switch. The mode has to be compared before the window takes the new one, or a
    // change would never reach the log.
    void ApplyGraphicsConfig(const GraphicsConfig& c, bool resizeBuffers) override {
        log_.push_back(resizeBuffers ? "apply:resize" : "apply:keepBuffers");
        if (c.fullScreen != window_.fullScreen) log_.push_back(c.fullScreen ? "fullScreen:on" : "fullScreen:off");
        window_.fullScreen = c.fullScreen;
        if (!c.fullScreen) {
            window_.x = c.x;
            window_.y = c.y;
            window_.width = c.width;
            window_.height = c.height;
        }
        ++applied;
    }
    void AdvanceFrameCounter() override { log_.push_back("advance"); }
    void RecordOutputUnderWindow() override { log_.push_back("recordOutput"); }
    bool IsWindowAsApplied() const override { return asApplied; }
    int applied = 0;
    bool asApplied = false;  // the window stands where the last apply put it

private:
    Log& log_;
    FakeWindow& window_;
    std::function<int()> pacer_;
    bool sceneBegun_ = false;
};

class FakeSettings final : public SettingsPort {
public:
    explicit FakeSettings(Log& log) : log_(log) {}
    GraphicsConfig GetGraphicsConfig() override { return config; }
    void SetGraphicsConfig(const GraphicsConfig& c) override {
        config = c;
        ++saves;
        log_.push_back("save");
    }
    GraphicsConfig config;
    int saves = 0;

private:
    Log& log_;
};

class FakeServices final : public FrameServices {
public:
    explicit FakeServices(Log& log) : log_(log) {}
    void StoreUpdate() override { log_.push_back("store"); }
    void UpdateInput() override { log_.push_back("input"); }
    void UpdateAudio() override { log_.push_back("audio"); }
    void PollFileRequests() override { log_.push_back("files"); }
    void ServeAllocRequests() override { log_.push_back("alloc"); }
    void UpdateLoadingScreen() override { log_.push_back("loading"); }
    bool IsLoadingScreenActive() override { return loadingActive; }
    // The suffix records whether the loop was in its updating phase at the moment of the call,
    // which a check after the frame could no longer tell. Save data is expected inside that phase,
    // the deletion of killed tasks outside it.
    void UpdateSaveData() override { log_.push_back(IsFrameUpdating() ? "saveData(updating)" : "saveData"); }
    void StepSceneSwitch() override { log_.push_back("scene"); }
    // Copies the geometry flag while the tasks run, because what counts is what a task can read,
    // and the flag may have changed by the time RunFrame returns.
    void ExecuteTasks() override {
        log_.push_back("tasks");
        geometryChangedInTasks = IsGeometryChanged();
    }
    void DrawLayerLists(int screen) override { log_.push_back("drawLayers" + std::to_string(screen)); }
    void ClearDrawLayerLists() override { log_.push_back("clearLayers"); }
    void DrawLoadingScreen() override { log_.push_back("drawLoading"); }
    void DeleteKilledTasks() override {
        log_.push_back(IsFrameUpdating() ? "deleteKilled(updating)" : "deleteKilled");
    }
    void ReleaseSkinData() override { log_.push_back("releaseSkin"); }
    void OnFocusChanged(bool gained) override { log_.push_back(gained ? "focus:on" : "focus:off"); }
    bool loadingActive = false;
    bool geometryChangedInTasks = false;  // what the last task pass read

private:
    Log& log_;
};

class FakeMatching final : public net::BaseMatching {
public:
    bool IsBusy() const override { return false; }
    bool IsSucceeded() const override { return true; }
    void Start() override {}
    void Terminate() override {}
    uint32_t GetOwnIndex() const override { return 0; }
    uint32_t GetMemberCount() const override { return 1; }
    void LeaveLobby(uint8_t) override {}
    bool IsQueueReady() const override { return ready; }
    bool ready = true;
};

class FakeNetwork final : public net::NetworkManager {
public:
    // Starts running, in local mode and with a ready queue, so a loop given this manager steps it
    // at once, and a test only has to set ready to false to get blocked frames.
    explicit FakeNetwork(Log& log) : log_(log) {
        state_ = State::Running;
        mode_ = Mode::Local;
    }
    void Update() override { log_.push_back("netUpdate"); }
    void PostUpdate() override { log_.push_back("netPostUpdate"); }
    net::BaseMatching* GetMatching() override { return hasMatching ? &matching : nullptr; }
    bool HasError() const override { return error; }
    void HandleConnectionLost() override { ++lost; }
    void SetActive(bool on) { state_ = on ? State::Running : State::Idle; }
    void SetMode(Mode m) { mode_ = m; }

    FakeMatching matching;
    bool hasMatching = true;
    bool error = false;
    int lost = 0;

private:
    Log& log_;
};

class FrameLoopTest : public ::testing::Test {
protected:
    FrameLoopTest() : window(log), renderer(log, window), settings(log), services(log), network(log) {
        // The same place as the fake window starts at, so settings and window agree until a test
        // moves one of them.
        settings.config.fullScreen = false;
        settings.config.x = 10;
        settings.config.y = 20;
    }
    // A new loop over the same fakes. The log, the settings, the clock and a scene already begun
    // in the renderer carry over from an earlier loop of the test, which is why several tests
    // clear the log for each case.
    FrameLoop MakeLoop() { return FrameLoop(window, renderer, settings, services, clock); }

    // The fakes keep references to log, and the renderer keeps one to window, so both are declared
    // before their users and are destroyed after them.
    Log log;
    ManualClock clock;
    FakeWindow window;
    FakeRenderer renderer;
    FakeSettings settings;
    FakeServices services;
    FakeNetwork network;
};

// One iteration with a running network manager. The scene presented near the start is the one
// begun near the end of the iteration before. Killed tasks are deleted after the layer lists are
// drawn and cleared, so they still exist while the lists are drawn.
const Log kFrameSteps = {
    "store",     "pump",  "lock",  "unlock", "present", "input",    "audio",
    "files",     "alloc", "netUpdate", "loading", "saveData(updating)", "scene", "tasks",
    "netPostUpdate", "beginScene", "drawLayers0", "clearLayers", "deleteKilled", "advance"};

TEST_F(FrameLoopTest, OneIterationRunsItsStepsInOrder) {
    FrameLoop loop = MakeLoop();
    loop.SetNetworkManager(&network);
    EXPECT_TRUE(loop.RunFrame());
    EXPECT_EQ(log, kFrameSteps);
}

TEST_F(FrameLoopTest, InactiveNetworkManagerIsNotStepped) {
    network.SetActive(false);
    FrameLoop loop = MakeLoop();
    loop.SetNetworkManager(&network);
    loop.RunFrame();
    // Derived from the full list, so the two network steps are the only difference allowed and a
    // new step needs adding in one place.
    Log expected = kFrameSteps;
    std::erase(expected, "netUpdate");
    std::erase(expected, "netPostUpdate");
    EXPECT_EQ(log, expected);
}

TEST_F(FrameLoopTest, LoadingFrameDropsTheTaskDrawLists) {
    services.loadingActive = true;
    FrameLoop loop = MakeLoop();
    loop.RunFrame();
    // A normal frame ends with beginScene, drawLayers0, clearLayers, deleteKilled, advance. Here
    // the lists are emptied before the scene begins and drawLayers0 is missing, so nothing the
    // tasks queued shows behind the loading screen or stays for a later frame.
    const Log tail(log.end() - 5, log.end());
    EXPECT_EQ(tail, (Log{"clearLayers", "beginScene", "drawLoading", "deleteKilled", "advance"}));
}

TEST_F(FrameLoopTest, SceneDrawnAtFrameEndIsPresentedAndPacedAtNextFrameStart) {
    FrameLoop loop = MakeLoop();
    loop.RunFrame();
    EXPECT_EQ(loop.Pacer().HistoryCount(), 0u) << "nothing was presented, so no wait";
    // With 1 ms of the 16.67 gone, 15.67 are left, of which 15 are slept: 1 + 15 = 16.
    uint64_t before = clock.now;
    loop.RunFrame();
    EXPECT_EQ(loop.Pacer().HistoryCount(), 1u);
    EXPECT_EQ(clock.now - before, 16u) << "1 ms sleep, then the rest of the 16.67 ms period in whole ms";
    EXPECT_EQ(GetFrameStartTimeMs(), clock.now);
}

TEST_F(FrameLoopTest, TheFirstWaitSetsThePacerToSixtyWithAMinimumOfFifteen) {
    FrameLoop loop = MakeLoop();
    // Values unlike the 60 and 15 of the first wait, so the checks show whether that wait has
    // happened. It cannot come in the first frame, which has no begun scene to present.
    loop.Pacer().Reset(30, 20);
    loop.RunFrame();
    EXPECT_EQ(loop.Pacer().MinimumFps(), 20u) << "no wait yet";
    loop.RunFrame();
    EXPECT_EQ(loop.Pacer().TargetFps(), 60u);
    EXPECT_EQ(loop.Pacer().MinimumFps(), 15u);
    // In units of 1/4096 ms, 256000 is 62.5 ms, the period of 16 frames a second, one more than
    // the minimum of 15.
    EXPECT_EQ(loop.Pacer().LongestPeriod(), 256000u);
    // The zero leaves the target as it is. The 30 has to survive the next wait, otherwise a later
    // change of the pacing would be lost after one frame.
    loop.Pacer().Reset(0, 30);
    loop.RunFrame();
    EXPECT_EQ(loop.Pacer().MinimumFps(), 30u) << "only the first wait sets it";
}

TEST_F(FrameLoopTest, SecondsSinceFrameStartAreSignedAndRoundedTowardZero) {
    FrameLoop loop = MakeLoop();
    // Set before the first frame, which presents nothing and so does not wait, leaving the frame
    // start at exactly this value. 99001 is 999 ms earlier and gives 0; 102500 lies 2500 ms ahead
    // and gives -2, where rounding down would give -3.
    clock.now = 100000;
    loop.RunFrame();
    ASSERT_EQ(GetFrameStartTimeMs(), 100000u);
    struct Case {
        int64_t timeMs;
        int64_t seconds;
    } cases[] = {{100000, 0}, {99001, 0}, {99000, 1}, {70000, 30}, {0, 100},
                 {100999, 0}, {101000, -1}, {102500, -2}};
    for (const Case& c : cases) EXPECT_EQ(GetSecondsSinceFrameStart(c.timeMs), c.seconds) << c.timeMs;
}

TEST_F(FrameLoopTest, MaxFpsHoldsFramesToTheCapWithoutDriftOrCatchingUp) {
    struct Case {
        uint32_t fps;
        int frames;
        uint64_t ms;  // from the end of the first frame to the end of the last
    } cases[] = {{10, 11, 1000}, {45, 46, 1000}, {30, 4, 100}};
    // After the first frame, 46 frames span 45 periods of 22.22 ms, which must add up to 1000 ms.
    // Dropping the fraction each time would give 45 x 22 = 990, and the three periods at 30 fps
    // would give 99 instead of 100.
    for (const Case& c : cases) {
        FrameLoop loop = MakeLoop();
        loop.SetMaxFps(c.fps);
        loop.RunFrame();
        // Measured from here because the first frame may still present, and wait for, the scene
        // begun by the loop of the case before.
        const uint64_t first = clock.now;
        for (int i = 1; i < c.frames; ++i) loop.RunFrame();
        EXPECT_EQ(clock.now - first, c.ms) << c.fps << " fps";
    }
    // A frame that took 300 ms is not made up for by short frames after it.
    FrameLoop loop = MakeLoop();
    loop.SetMaxFps(10);
    loop.RunFrame();
    // The schedule has to start again from the late frame, so the one after it lasts a full 100
    // ms. On the old schedule that frame would already be due and would not wait.
    clock.now += 300;
    loop.RunFrame();
    const uint64_t late = clock.now;
    loop.RunFrame();
    EXPECT_EQ(clock.now - late, 100u);
    // Without a cap the pacer's 60 frames a second stand.
    FrameLoop free = MakeLoop();
    free.RunFrame();
    const uint64_t before = clock.now;
    free.RunFrame();
    EXPECT_EQ(clock.now - before, 16u);
}

// A clock on a loaded machine: other work runs between any two reads, so each read comes some
// milliseconds after the one before.
class LoadedClock final : public fps::Clock {
public:
    explicit LoadedClock(uint64_t step) : step_(step) {}
    uint64_t NowMs() override { return now_ += step_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }

private:
    uint64_t step_;
    uint64_t now_ = 1000;
};

TEST_F(FrameLoopTest, MaxFpsNeverSleepsPastTheFrameWhenTheClockMovesBetweenItsReads) {
    // The cap's last step reads the clock just before the frame's due time; the time left must
    // come from that same read, not from a later one that may lie past the due time (the
    // difference would wrap round to a sleep of about 49 days: a frozen game instance).
    for (uint32_t fps : {10u, 30u, 45u}) {
        for (uint64_t step : {2u, 3u, 5u}) {
            LoadedClock loaded(step);
            // Built directly, because MakeLoop would pass the fixture's own clock.
            FrameLoop loop(window, renderer, settings, services, loaded);
            loop.SetMaxFps(fps);
            // SleepMs only adds to the clock, so a wrapped sleep does not hang the test. It shows
            // up as one frame of some four thousand million ms, against a limit of 100 + 200 = 300
            // ms at 10 fps.
            uint64_t longest = 0;
            uint64_t last = loaded.NowMs();
            for (int i = 0; i < 90; ++i) {
                loop.RunFrame();
                const uint64_t now = loaded.NowMs();
                longest = std::max(longest, now - last);
                last = now;
            }
            // A frame lasts its period at the cap, plus the reads' own time: far below a second.
            EXPECT_LT(longest, 1000u / fps + 200u) << fps << " fps, " << step << " ms a read";
        }
    }
}

TEST_F(FrameLoopTest, QuitEndsTheLoopBeforeAnythingElseOfTheIteration) {
    // Both events come in one pump. The toggle is asked for first, yet the log holds neither a
    // save nor an apply, because the toggle waits for the frame end and the quit leaves before it.
    window.script.push_back({{WindowEventType::AltEnter}, {WindowEventType::Quit}});
    FrameLoop loop = MakeLoop();
    loop.MainLoop();
    EXPECT_EQ(log, (Log{"store", "pump", "releaseSkin"}));
    EXPECT_EQ(loop.FramesRun(), 0u);
}

TEST_F(FrameLoopTest, AltF4EndsTheLoopAtTheEndOfTheIteration) {
    // The empty batch lets the first iteration pass without events, so the key arrives in the
    // second. Unlike a Quit event it lets that iteration run to its last step, hence two counted
    // frames and advance just before releaseSkin.
    window.script.push_back({});
    window.script.push_back({{WindowEventType::AltF4}});
    FrameLoop loop = MakeLoop();
    loop.MainLoop();
    EXPECT_EQ(loop.FramesRun(), 2u);
    EXPECT_EQ(log.back(), "releaseSkin");
    EXPECT_EQ(log[log.size() - 2], "advance");
}

TEST_F(FrameLoopTest, ExitAfterFramesGoesThroughTheQuitMessage) {
    FrameLoop loop = MakeLoop();
    // Reaching the limit posts a single quit and does not leave the loop by itself, so a further
    // iteration begins and is not counted.
    loop.SetExitAfterFrames(3);
    loop.MainLoop();
    EXPECT_EQ(loop.FramesRun(), 3u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "postQuit"), 1);
    // The fourth iteration stops at its pump.
    EXPECT_EQ(Log(log.end() - 3, log.end()), (Log{"store", "pump", "releaseSkin"}));
}

TEST_F(FrameLoopTest, RequestExitBeforeTheLoopRunsNoFrame) {
    FrameLoop loop = MakeLoop();
    // The request is looked at before the first iteration, so not even "store" is logged. A Quit
    // event needs a pump and would come after it.
    RequestExit();
    loop.MainLoop();
    EXPECT_EQ(log, (Log{"releaseSkin"}));
}

TEST_F(FrameLoopTest, AltEnterTogglesFullScreenAtFrameEndForExactlyOneIteration) {
    window.script.push_back({{WindowEventType::AltEnter}});
    FrameLoop loop = MakeLoop();
    loop.RunFrame();
    EXPECT_TRUE(settings.config.fullScreen);
    EXPECT_EQ(settings.saves, 1);
    EXPECT_TRUE(IsGeometryChanged());
    // A step that is not in the log gets the index log.size(), so a missing "fullScreen:on" fails
    // the comparison with "advance" instead of slipping through.
    auto at = [&](const char* s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(at("deleteKilled"), at("fullScreen:on"));
    EXPECT_LT(at("fullScreen:on"), at("advance"));
    EXPECT_TRUE(window.fullScreen);

    // The flag was raised at the end of the frame before, so it had to outlive that frame for this
    // one to read it. It is down again once this one is over.
    loop.RunFrame();
    EXPECT_FALSE(IsGeometryChanged());
    window.script.push_back({{WindowEventType::AltEnter}});
    loop.RunFrame();
    EXPECT_FALSE(settings.config.fullScreen);
    EXPECT_FALSE(window.fullScreen);
}

// A resize by the player counts once the window has rested: the output under it is recorded, its
// place and its client size fitted to a 16:9 window size (keeping the side that changed more) are
// saved and applied, and the tasks of that iteration see the geometry changed.
TEST_F(FrameLoopTest, AResizedWindowIsFittedToAWindowSizeOnceItRests) {
    struct Case {
        int clientW, clientH, wantW, wantH;
    } cases[] = {
        {1000, 700, 960, 540},     // the width changed more: 1000 x 562, nearest window size 960 x 540
        {1260, 1000, 1760, 990},   // the height changed more: 1777 x 1000, nearest 1760 x 990
        {1366, 768, 1360, 765},
        {2560, 1600, 2560, 1440},  // 1920 wide or more: kept as fitted
    };
    // The change is measured against the stored 1280 x 720. A client of 1000 x 700 is 280 off in
    // width and 20 in height, so the width is kept; 1260 x 1000 is 20 and 280 off, so the height
    // is.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientW) + "x" + std::to_string(c.clientH));
        log.clear();
        settings.config = {};
        settings.config.fullScreen = false;
        settings.saves = 0;
        renderer.applied = 0;
        window.x = 50;
        window.y = 60;
        window.width = c.clientW;
        window.height = c.clientH;
        window.script.push_back({{WindowEventType::Resized, c.clientW, c.clientH}});
        FrameLoop loop = MakeLoop();
        // The event arrives in the first of these frames. They must leave everything as it was;
        // the frame after them applies the size.
        for (uint64_t i = 0; i < kWindowRestFrames; ++i) loop.RunFrame();
        EXPECT_EQ(settings.saves, 0) << "nothing while the window may still be sized";
        EXPECT_FALSE(services.geometryChangedInTasks);
        EXPECT_TRUE(IsWindowEventRecent());
        // Cleared so that the positions compared below belong to the applying iteration alone.
        log.clear();
        loop.RunFrame();
        EXPECT_EQ(settings.saves, 1);
        EXPECT_EQ(renderer.applied, 1);
        EXPECT_TRUE(services.geometryChangedInTasks);
        EXPECT_EQ(settings.config.x, 50);
        EXPECT_EQ(settings.config.y, 60);
        EXPECT_EQ(settings.config.width, c.wantW);
        EXPECT_EQ(settings.config.height, c.wantH);
        EXPECT_EQ(window.width, c.wantW) << "the renderer put the fitted size into effect";
        EXPECT_EQ(window.height, c.wantH);
        auto at = [&](const char* step) { return std::find(log.begin(), log.end(), step) - log.begin(); };
        EXPECT_LT(at("recordOutput"), at("save")) << "the output under the window is in the saved settings";
        EXPECT_LT(at("save"), at("tasks"));
        loop.RunFrame();
        EXPECT_FALSE(IsGeometryChanged()) << "cleared at the end of the iteration";
        EXPECT_EQ(settings.saves, 1);
    }
}

// A drag reports the window's place frame after frame: it is taken once, where the window rests.
// Reports of where the game itself put the window (an apply, a switch to full screen) are no move.
TEST_F(FrameLoopTest, AMoveIsTakenOnceWhereTheWindowRestsAndTheGamesOwnPlacementIsNoMove) {
    FrameLoop loop = MakeLoop();
    // Five reports, ten frames apart. Each one starts the rest period again, so the four places on
    // the way are not saved, and the single save holds the last place.
    for (int x = 100; x <= 500; x += 100) {
        window.x = x;
        window.y = x / 2;
        window.script.push_back({{WindowEventType::Moved, window.x, window.y}});
        for (int i = 0; i < 10; ++i) loop.RunFrame();
    }
    for (uint64_t i = 0; i < kWindowRestFrames; ++i) loop.RunFrame();
    EXPECT_EQ(settings.saves, 1);
    EXPECT_EQ(settings.config.x, 500);
    EXPECT_EQ(settings.config.y, 250);
    EXPECT_EQ(settings.config.width, 1280) << "a move keeps the size";
    EXPECT_EQ(settings.config.height, 720);

    // From here the renderer answers that the window stands where the last apply put it. That
    // answer marks the reports as the game's own, since their type is the same as for a player's
    // move. Twice the rest period gives an unwanted save time to show itself.
    renderer.asApplied = true;
    window.script.push_back({{WindowEventType::Moved, 0, 0}, {WindowEventType::Resized, 1920, 1200}});
    for (uint64_t i = 0; i < 2 * kWindowRestFrames; ++i) loop.RunFrame();
    EXPECT_EQ(settings.saves, 1);
    EXPECT_EQ(renderer.applied, 1);
}

// A plain move takes the window's place and keeps the stored size, though the window manager
// reports a client size off 16:9 (a title bar or frame counted in); only a resize or a maximise
// fits the client size and resizes the back buffer. Alt+Enter and focus apply with a resize.
TEST_F(FrameLoopTest, OnlyAResizeFitsTheClientSizeAndResizesTheBuffers) {
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
        int wantW, wantH;
        const char* apply;
    } cases[] = {
        {"move", {{WindowEventType::Moved, 400, 300}}, 1280, 720, "apply:keepBuffers"},
        {"resize", {{WindowEventType::Resized, 1000, 700}}, 960, 540, "apply:resize"},
        {"move then resize", {{WindowEventType::Moved, 400, 300}, {WindowEventType::Resized, 1000, 700}},
         960, 540, "apply:resize"},
        {"maximise", {{WindowEventType::Maximized}}, 960, 540, "apply:resize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        settings.config = {};
        settings.config.fullScreen = false;
        // The resize and maximise cases carry no place in their events and still expect 400, 300,
        // so the place has to be read from the window. The maximise case carries no size either,
        // so 1000 x 700 must come from there too.
        window.x = 400;
        window.y = 300;
        window.width = 1000;  // off 16:9: a plain move must not take it
        window.height = 700;
        window.script.push_back(c.events);
        FrameLoop loop = MakeLoop();
        // One frame more than the rest period, since the change is applied in the frame after it.
        for (uint64_t i = 0; i <= kWindowRestFrames; ++i) loop.RunFrame();
        // This counter runs on from case to case, so only a lower bound is checked here. The exact
        // number of applies is taken from the log, which is cleared for each case.
        EXPECT_GE(settings.saves, 1);
        EXPECT_EQ(settings.config.x, 400);
        EXPECT_EQ(settings.config.y, 300);
        EXPECT_EQ(settings.config.width, c.wantW);
        EXPECT_EQ(settings.config.height, c.wantH);
        EXPECT_EQ(std::count(log.begin(), log.end(), c.apply), 1);
        // Searching backwards from index 0 can match only at the start of the string, so this
        // counts applies of either kind. Together with the check above it rules out a second apply
        // of the other kind.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("apply:", 0) == 0; }),
                  1);
    }
    // These two take effect in the frame they arrive in, without a rest period, so one frame is
    // enough.
    for (WindowEventType type : {WindowEventType::AltEnter, WindowEventType::FocusGained}) {
        log.clear();
        window.script.push_back({{type}});
        FrameLoop loop = MakeLoop();
        loop.RunFrame();
        EXPECT_EQ(std::count(log.begin(), log.end(), "apply:resize"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "apply:keepBuffers"), 0);
    }
}

// Focus gained in the middle of a move (the player clicked the window while dragging it) applies
// the settings of where the window stands, not the stored place it is leaving.
TEST_F(FrameLoopTest, FocusGainedDuringAMoveKeepsTheWindowWhereItStands) {
    FrameLoop loop = MakeLoop();
    window.x = 300;
    window.y = 200;
    window.script.push_back({{WindowEventType::Moved, 300, 200}});
    // Five frames are fewer than the rest period, so the move is still pending and the settings
    // still hold 10, 20. Applying those on focus would pull the window back, as the fake renderer
    // puts it at the configured place.
    for (int i = 0; i < 5; ++i) loop.RunFrame();
    EXPECT_EQ(settings.saves, 0);
    window.script.push_back({{WindowEventType::FocusGained}});
    loop.RunFrame();
    EXPECT_EQ(settings.saves, 1);
    EXPECT_EQ(settings.config.x, 300);
    EXPECT_EQ(window.x, 300) << "applied where it stands";
    EXPECT_EQ(window.y, 200);
    // The pending move has to be dropped when the focus saves it. If it stayed pending, it would
    // save the same place again once the rest period ran out.
    for (uint64_t i = 0; i < 2 * kWindowRestFrames; ++i) loop.RunFrame();
    EXPECT_EQ(settings.saves, 1) << "the move ended with the focus";
}

TEST_F(FrameLoopTest, FocusLossMinimisesOnlyInExclusiveFullScreen) {
    struct Case {
        bool fullScreen, borderless, minimised;
    };
    // The services are told of the focus change in each case; only the minimise depends on the
    // settings. The last case shows that borderless being off is not enough without full screen.
    for (Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        log.clear();
        settings.config.fullScreen = c.fullScreen;
        settings.config.borderless = c.borderless;
        window.script.push_back({{WindowEventType::FocusLost}});
        FrameLoop loop = MakeLoop();
        loop.RunFrame();
        EXPECT_EQ(std::count(log.begin(), log.end(), "minimize"), c.minimised ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "focus:off"), 1);
    }
}

TEST_F(FrameLoopTest, WheelDeltaIsKeptUntilTaken) {
    window.script.push_back({{WindowEventType::MouseWheel, -240}});
    FrameLoop loop = MakeLoop();
    loop.RunFrame();
    // Taking the delta also clears it, so one turn of the wheel is not handled twice.
    EXPECT_EQ(TakeWheelDelta(), -240);
    EXPECT_EQ(TakeWheelDelta(), 0);
}

TEST_F(FrameLoopTest, ConnectionLostOnThe900thBlockedFrameAndEveryOneAfter) {
    network.matching.ready = false;
    FrameLoop loop = MakeLoop();
    loop.SetNetworkManager(&network);
    // At 60 frames a second, 900 blocked frames are 15 seconds. The handler then runs again on
    // each further blocked frame, so it has to stand being called repeatedly.
    for (int i = 0; i < 899; ++i) loop.RunFrame();
    EXPECT_EQ(network.lost, 0);
    loop.RunFrame();
    EXPECT_EQ(network.lost, 1);
    loop.RunFrame();
    EXPECT_EQ(network.lost, 2);
    // A single ready frame brings the count back to 0, so the next break has to last the full 900
    // frames again.
    network.matching.ready = true;
    loop.RunFrame();
    EXPECT_EQ(loop.LostConnection().Count(), 0u);
}

struct WatchStep {
    bool hasError, watched, canSend;
};

TEST(LostConnectionWatch, CountsOnlyBlockedFramesInLocalMode) {
    struct Case {
        const char* name;
        uint32_t before;
        WatchStep step;
        uint32_t after;
        bool handler;
    } cases[] = {
        {"blocked counts", 5, {false, true, false}, 6, false},
        {"899th does nothing", 898, {false, true, false}, 899, false},
        {"900th runs the handler", 899, {false, true, false}, 900, true},
        {"later ones too", 950, {false, true, false}, 951, true},
        {"a send resets", 950, {false, true, true}, 0, false},
        {"an error resets", 950, {true, true, false}, 0, false},
        {"not watched leaves it", 950, {false, false, false}, 950, false},
    };
    for (const Case& c : cases) {
        LostConnectionWatch w;
        // Blocked steps bring the count to its starting value, running past 900 where the case
        // starts at 950. The step under test comes after them, and a step that is not watched must
        // neither count nor reset.
        for (uint32_t i = 0; i < c.before; ++i) w.Step(false, true, false);
        EXPECT_EQ(w.Step(c.step.hasError, c.step.watched, c.step.canSend), c.handler) << c.name;
        EXPECT_EQ(w.Count(), c.after) << c.name;
    }
}

TEST(WindowEventTimer, StaysRecentForSixtyFramesAfterAMoveEnds) {
    // The timer is shared by the whole process, and frames run by earlier tests may have left it
    // counting.
    ResetWindowEventTimer();
    EXPECT_FALSE(IsWindowEventRecent());
    NotifyWindowEvent(true);
    // While a move is under way the updates do not run the time down, so 200 of them, far more
    // than 60, change nothing. The count starts when the move is reported as ended: after 59
    // updates the event is still recent, after the 60th it is not.
    for (int i = 0; i < 200; ++i) UpdateWindowEventTimer();
    EXPECT_TRUE(IsWindowEventRecent()) << "still moving";
    NotifyWindowEvent(false);
    for (int i = 0; i < 59; ++i) UpdateWindowEventTimer();
    EXPECT_TRUE(IsWindowEventRecent());
    UpdateWindowEventTimer();
    EXPECT_FALSE(IsWindowEventRecent());
}

TEST(ExitAfterFrames, ReadsOnlyWholeNumbers) {
    struct Case {
        const char* value;
        uint64_t frames;
    } cases[] = {{"", 0}, {"5", 5}, {"600", 600}, {"0", 0}, {"-3", 0}, {"12x", 0}, {"x", 0}, {" 4", 0}};
    // A plain strtoull would skip the blank in " 4", stop at the x of "12x" and turn "-3" into a
    // huge count. Here each of them must read as 0.
    for (const Case& c : cases) {
        setenv("GUMO_EXIT_AFTER_FRAMES", c.value, 1);
        EXPECT_EQ(ExitAfterFramesFromEnvironment(), c.frames) << '"' << c.value << '"';
    }
    // An absent variable reads like an empty one, and removing it keeps the last value from
    // reaching later tests in this process.
    unsetenv("GUMO_EXIT_AFTER_FRAMES");
    EXPECT_EQ(ExitAfterFramesFromEnvironment(), 0u);
}

TEST(MaxFps, ReadsOnlyRatesFromOneTo1000) {
    struct Case {
        const char* value;
        uint32_t fps;
    } cases[] = {{"", 0}, {"10", 10}, {"45", 45}, {"1", 1}, {"1000", 1000}, {"0", 0}, {"1001", 0}, {"-5", 0}, {"10fps", 0}, {" 10", 0}};
    // A rate outside the range is dropped, not moved to the nearest limit: 1001 gives 0, not 1000.
    for (const Case& c : cases) {
        setenv("GUMO_MAX_FPS", c.value, 1);
        EXPECT_EQ(MaxFpsFromEnvironment(), c.fps) << '"' << c.value << '"';
    }
    unsetenv("GUMO_MAX_FPS");
    EXPECT_EQ(MaxFpsFromEnvironment(), 0u);
}

TEST(HeadlessFrame, ReadsOnlySizes) {
    struct Case {
        const char* value;
        bool valid;
        int width, height;
    } cases[] = {{"480x270", true, 480, 270}, {"16x16", true, 16, 16}, {"", false, 0, 0},
                 {"480", false, 0, 0},        {"480x", false, 0, 0},   {"x270", false, 0, 0},
                 {"-480x270", false, 0, 0},   {"480x270x", false, 0, 0}, {"8x8", false, 0, 0},
                 {"99999x270", false, 0, 0},  {" 480x270", false, 0, 0}};
    // The text must be two numbers joined by an x and nothing more, so "480x270x" fails on its
    // tail. Well-formed sizes can fail as well: 8x8 is too small and 99999x270 too large.
    for (const Case& c : cases) {
        setenv("GUMO_HEADLESS_FRAME", c.value, 1);
        int w = 0, h = 0;
        EXPECT_EQ(HeadlessFrameFromEnvironment(&w, &h), c.valid) << '"' << c.value << '"';
        // The sizes are compared only after a success, so what a refused text leaves in w and h is
        // not part of the contract.
        if (c.valid) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.value;
        }
    }
    unsetenv("GUMO_HEADLESS_FRAME");
}

TEST(FrameParity, EveryFrameServesBothParities) {
    // Once set, neither parity is turned away, so work divided between the two is done in full on
    // a single frame.
    SetFrameParityBoth();
    EXPECT_TRUE(IsFrameOfParity(0));
    EXPECT_TRUE(IsFrameOfParity(1));
}

}  // namespace
}  // namespace gumo::host
