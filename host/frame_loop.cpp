/*
 * Runs the game frame by frame on the main thread and turns window events into settings changes.
 * RunFrame presents the scene the previous iteration drew, updates input, audio and network, steps
 * the tasks and draws the next scene. OnWindowEvent often just leaves flags behind, such as
 * altEnterRequest_ and inSizeMove_, which later steps of RunFrame act on. The renderer reaches
 * WaitFrame through the hook set in the constructor, while CapFrameRate adds an optional second
 * limit at the end of the frame. A file-level struct holds the state that free functions expose to
 * the rest of the program.
 */
#include "host/frame_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "network/matching.h"
#include "network/network_manager.h"
#include "src/graphic/window_mapping.h"
#include "src/system/core/frame_clock.h"
#include "src/system/core/frame_parity.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"

namespace gumo::host {
namespace {

struct HostState {
    std::atomic<bool> running{true};
    std::atomic<bool> frameUpdate{false};  // read by the sub-thread loop
    int32_t wheelDelta = 0;
};

HostState g;

}  // namespace

bool LostConnectionWatch::Step(bool hasError, bool watched, bool canSend) {
    if (hasError) {
        count_ = 0;
        return false;
    }
    // An unwatched frame leaves the count as it was, so blocked frames before and after such a gap
    // add up.
    if (!watched) return false;
    if (canSend) {
        count_ = 0;
        return false;
    }
    // Stopping at UINT32_MAX keeps the count from wrapping to 0, which would silence the watch for
    // another 900 frames. Step answers true on the 900th blocked frame and on every blocked one
    // after it, until an error, a possible send or Reset clears the count.
    if (count_ != UINT32_MAX) ++count_;
    return count_ >= kLostConnectionFrames;
}

bool IsFrameUpdating() { return g.frameUpdate.load(std::memory_order_acquire); }

int32_t TakeWheelDelta() {
    int32_t d = g.wheelDelta;
    g.wheelDelta = 0;
    return d;
}

void RequestExit() { g.running = false; }
uint32_t GetFramesPerUpdate() { return 1; }

uint64_t ExitAfterFramesFromEnvironment() {
    const char* v = std::getenv("GUMO_EXIT_AFTER_FRAMES");
    if (v == nullptr || v[0] == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
    // strtoull itself accepts leading blanks and a sign, and would turn "-1" into a huge count, so
    // the first character must be a digit. The test of *end catches trailing text such as "10x".
    if (errno != 0 || *end != '\0' || v[0] < '0' || v[0] > '9') {
        log::Warn("GUMO_EXIT_AFTER_FRAMES=\"%s\" is not a whole number; ignored", v);
        return 0;
    }
    return n;
}

uint32_t MaxFpsFromEnvironment() {
    const char* v = std::getenv("GUMO_MAX_FPS");
    if (v == nullptr || v[0] == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    unsigned long n = std::strtoul(v, &end, 10);
    if (errno != 0 || *end != '\0' || v[0] < '0' || v[0] > '9' || n < 1 || n > 1000) {
        log::Warn("GUMO_MAX_FPS=\"%s\" is not a frame rate of 1 to 1000; ignored", v);
        return 0;
    }
    return static_cast<uint32_t>(n);
}

bool HeadlessFrameFromEnvironment(int* width, int* height) {
    const char* v = std::getenv("GUMO_HEADLESS_FRAME");
    if (v == nullptr || v[0] == '\0') return false;
    int w = 0, h = 0, used = 0;
    // %n stores how many characters were read and does not count as a conversion: "480x270" gives
    // 2 and used = 7, where the string must end. The limit of 5 characters keeps each number
    // inside an int, and v[used] is read only once both numbers have matched.
    if (std::sscanf(v, "%5dx%5d%n", &w, &h, &used) != 2 || v[used] != '\0' || v[0] < '0' || v[0] > '9' ||
        w < 16 || h < 16 || w > 16384 || h > 16384) {
        log::Warn("GUMO_HEADLESS_FRAME=\"%s\" is not a size such as 480x270; ignored", v);
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

FrameLoop::FrameLoop(WindowPort& window, FrameRenderer& renderer, SettingsPort& settings, FrameServices& services,
                     fps::Clock& clock)
    : window_(window), renderer_(renderer), settings_(settings), services_(services), clock_(clock), pacer_(clock) {
    // The hook captures this, so the destructor has to take it back before the object goes.
    renderer_.SetFramePacer([this] { return WaitFrame(); });
    g.running = true;
    g.frameUpdate = false;
    SetGeometryChanged(false);
    g.wheelDelta = 0;
    SetFrameParityBoth();
    ResetWindowEventTimer();
}

FrameLoop::~FrameLoop() { renderer_.SetFramePacer(nullptr); }

void FrameLoop::MainLoop() {
    if (g.running) {
        while (RunFrame()) {
        }
    }
    services_.ReleaseSkinData();
}

bool FrameLoop::RunFrame() {
    services_.StoreUpdate();

    bool quit = false;
    window_.PumpEvents([&](const os::WindowEvent& e) { OnWindowEvent(e, &quit); });
    if (quit) return false;
    EndRestedSizeMove();

    renderer_.Lock();
    UpdateWindowEventTimer();
    renderer_.Unlock();

    BeginFrame();
    services_.UpdateInput();
    services_.UpdateAudio();
    services_.PollFileRequests();
    services_.ServeAllocRequests();
    NetworkStep();
    services_.UpdateLoadingScreen();

    // The release store pairs with the acquire load in IsFrameUpdating, so a thread that sees true
    // also sees what the main thread wrote before it.
    g.frameUpdate.store(true, std::memory_order_release);
    SetMainThreadInFrameUpdate(true);
    services_.UpdateSaveData();
    services_.StepSceneSwitch();
    services_.ExecuteTasks();
    if (network_ != nullptr && network_->IsActive()) network_->PostUpdate();
    EndFrame();
    g.frameUpdate.store(false, std::memory_order_release);
    SetMainThreadInFrameUpdate(false);

    services_.DeleteKilledTasks();

    if (altEnterRequest_) {
        altEnterRequest_ = false;
        // Set after this frame's tasks have run, the flag lasts until the else branch of the next
        // iteration clears it. A finished window move sets it during the event pump instead, so
        // there the same iteration clears it.
        SetGeometryChanged(true);
        GraphicsConfig config = settings_.GetGraphicsConfig();
        config.fullScreen = !config.fullScreen;
        settings_.SetGraphicsConfig(config);
        ApplyGraphicsConfig(config);
    } else {
        SetGeometryChanged(false);
    }

    renderer_.AdvanceFrameCounter();
    CapFrameRate();
    ++framesRun_;
    // Equality posts the message once; with a limit of 3, the third frame completes and the fourth
    // iteration stops at its event pump.
    if (exitAfterFrames_ != 0 && framesRun_ == exitAfterFrames_) window_.PostQuit();
    return g.running;
}

void FrameLoop::BeginFrame() {
    renderer_.PresentScene();
    // Taken after the present, so the pacer's wait belongs to the previous frame.
    SetFrameStartTimeMs(clock_.NowMs());
}

int FrameLoop::WaitFrame() {
    if (!pacerConfigured_) {
        pacerConfigured_ = true;
        pacer_.Reset(60, 15);
    }
    clock_.SleepMs(1);
    return pacer_.Wait(GetFramesPerUpdate());
}

void FrameLoop::CapFrameRate() {
    if (maxFps_ == 0) return;
    // Frame n of a run ends no sooner than n/fps s after the run began (no drift from whole
    // milliseconds). A frame that ends late starts a new run from its end: no catching up.
    const uint64_t now = clock_.NowMs();
    if (!capRunning_) {
        capRunning_ = true;
        capStartMs_ = now;
    }
    ++cappedFrames_;
    // Multiplying before dividing spreads the remainder: at 30 fps from a start of 0, the first
    // three frames are due at 33, 66 and 100 ms.
    const uint64_t due = capStartMs_ + (cappedFrames_ * 1000) / maxFps_;
    if (now >= due) {
        capStartMs_ = now;
        cappedFrames_ = 0;
        return;
    }
    // One read of the clock per step: a second read for the sleep could come past the due time
    // (a loaded machine runs other work between the two), and the difference would wrap round
    // to a sleep of 49 days.
    for (uint64_t t = clock_.NowMs(); t < due; t = clock_.NowMs()) clock_.SleepMs(static_cast<uint32_t>(due - t));
}

void FrameLoop::EndFrame() {
    if (!services_.IsLoadingScreenActive()) {
        renderer_.BeginScene();
        services_.DrawLayerLists(0);
        services_.ClearDrawLayerLists();
    } else {
        // The tasks' draw lists are dropped in a loading frame.
        services_.ClearDrawLayerLists();
        renderer_.BeginScene();
        services_.DrawLoadingScreen();
    }
}

void FrameLoop::NetworkStep() {
    if (network_ == nullptr || !network_->IsActive()) return;
    network_->Update();
    bool hasError = network_->HasError();
    net::BaseMatching* matching = network_->GetMatching();
    bool watched = matching != nullptr && network_->IsLocalMode();
    // An unwatched frame counts as able to send, which also keeps a null matching from being
    // dereferenced.
    bool canSend = !watched || matching->IsQueueReady();
    if (lostConnection_.Step(hasError, watched, canSend)) network_->HandleConnectionLost();
}

void FrameLoop::ApplyGraphicsConfig(const GraphicsConfig& config, bool resizeBuffers) {
    renderer_.ApplyGraphicsConfig(config, resizeBuffers);
}

void FrameLoop::ApplyWindowMode(bool sized) {
    renderer_.RecordOutputUnderWindow();
    GraphicsConfig config = settings_.GetGraphicsConfig();
    if (!config.fullScreen) {
        window_.GetPosition(&config.x, &config.y);
        // A plain move keeps the stored size: the client size is only taken after a resize.
        int w = 0, h = 0;
        if (sized) window_.GetClientSize(&w, &h);
        if (w > 0 && h > 0) {
            // With a stored 1280x720 and a client size of 1600x750 the width changed by 320 and
            // the height by 30, so the width is kept.
            const bool keepWidth = std::abs(w - config.width) > std::abs(h - config.height);
            const Size16x9 fitted =
                ::gumo::FitWindowSize16x9(static_cast<uint32_t>(w), static_cast<uint32_t>(h), keepWidth);
            config.width = static_cast<int>(fitted.width);
            config.height = static_cast<int>(fitted.height);
        }
    }
    settings_.SetGraphicsConfig(config);
    ApplyGraphicsConfig(config, sized);
}

void FrameLoop::EndRestedSizeMove() {
    // The frame counter is the timer: a last report while framesRun_ is 100 ends the move in the
    // iteration where it is 130.
    if (inSizeMove_ && framesRun_ - lastSizeMoveFrame_ >= kWindowRestFrames) EndSizeMove();
}

void FrameLoop::EndSizeMove() {
    inSizeMove_ = false;
    ApplyWindowMode(sizedDuringMove_);
    SetGeometryChanged(true);
    NotifyWindowEvent(false);
}

void FrameLoop::OnWindowEvent(const os::WindowEvent& e, bool* quit) {
    // The callback has no way to stop the pump, so events queued behind a quit are dropped here.
    if (*quit) return;
    switch (e.type) {
    case os::WindowEventType::Quit:
        *quit = true;
        break;
    case os::WindowEventType::AltEnter:
        altEnterRequest_ = true;
        break;
    case os::WindowEventType::AltF4:
        g.running = false;
        break;
    case os::WindowEventType::Resized:
    case os::WindowEventType::Moved:
        // Where the game itself put the window (or full screen, where the player places nothing).
        if (renderer_.IsWindowAsApplied()) break;
        // The first report opens the move; the notice given here is closed by
        // NotifyWindowEvent(false) in EndSizeMove.
        if (!inSizeMove_) {
            inSizeMove_ = true;
            sizedDuringMove_ = false;
            NotifyWindowEvent(true);
        }
        if (e.type == os::WindowEventType::Resized) sizedDuringMove_ = true;
        lastSizeMoveFrame_ = framesRun_;
        break;
    case os::WindowEventType::Maximized: {
        int w, h;
        window_.GetClientSize(&w, &h);
        if (h > 0) {
            ApplyWindowMode(true);
            SetGeometryChanged(true);
        }
        break;
    }
    case os::WindowEventType::FocusGained:
        services_.OnFocusChanged(true);
        // A move still under way ends here: the settings applied are those of where it stands.
        if (inSizeMove_) EndSizeMove();
        else ApplyGraphicsConfig(settings_.GetGraphicsConfig());
        break;
    case os::WindowEventType::FocusLost: {
        services_.OnFocusChanged(false);
        GraphicsConfig config = settings_.GetGraphicsConfig();
        if (config.fullScreen && !config.borderless) window_.Minimize();
        break;
    }
    case os::WindowEventType::MouseWheel:
        // Replaces a delta that has not been taken yet rather than adding to it.
        g.wheelDelta = e.a;
        break;
    }
}

}  // namespace gumo::host
