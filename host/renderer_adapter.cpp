/*
 * Gives the frame loop one of two renderers, chosen at build time: one that drives the graphics
 * library, or one that only keeps the frame state and the window's place. In both, beginning a
 * scene sets a flag that presenting clears, so a scene is presented at most once and the pacer
 * runs only after a real present. The rest wires the sub-thread loop, which borrows the renderer:
 * the GL context is released by one thread and made current on the other, with the renderer lock
 * held around each switch and throughout a sub-thread frame.
 */
#include "host/renderer_adapter.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "host/system_state.h"
#include "src/platform/os/window/window.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/input/input.h"

#if GUMO_HAVE_GRAPHIC
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/window_mapping.h"
#endif

namespace gumo::host {
namespace {

#if GUMO_HAVE_GRAPHIC
// The renderer: device on the window (or headless), 1920x1080 scene, letterboxed present.
class GraphicFrameRenderer final : public FrameRenderer {
public:
    bool Init(void* nativeWindow, int clientWidth, int clientHeight) override {
        // CreateGraphicDevice receives only the size, so the window handle has to be set first.
        SetMainWindowHandle(nativeWindow);
        if (!CreateGraphicDevice(clientWidth, clientHeight)) return false;
        CreateGraphic();
        TideWalk::InitTideWalk();
        ::gumo::SetFramePacer([this] { return pacer_ ? pacer_() : 1; });
        return GetGraphic() != nullptr;
    }
    // The library's pacer is replaced first because the one set in Init captures this object and
    // must not be called after it is gone. The rest is torn down in the reverse order of Init.
    void Shutdown() override {
        ::gumo::SetFramePacer([] { return 1; });
        TideWalk::ShutdownTideWalk();
        DestroyGraphic();
        ReleaseGraphicDevice();
        sceneBegun_ = false;
    }
    // Lock and Unlock each look the renderer up, so it must not be created or destroyed between
    // the two.
    void Lock() override {
        if (Graphic* g = GetGraphic()) g->Lock();
    }
    void Unlock() override {
        if (Graphic* g = GetGraphic()) g->Unlock();
    }
    // May be called before or after Init: the function registered there reads pacer_ at each call
    // and answers 1 (on time) while none is set.
    void SetFramePacer(std::function<int()> pacer) override { pacer_ = std::move(pacer); }
    bool PresentScene() override {
        Graphic* g = GetGraphic();
        if (!sceneBegun_ || g == nullptr) return false;
        sceneBegun_ = false;
        g->EndFrame(2);  // presents, then calls the pacer
        return true;
    }
    void BeginScene() override {
        if (Graphic* g = GetGraphic()) {
            g->BeginFrame();
            // Set only when a renderer exists, so PresentScene never ends a frame that was not
            // begun.
            sceneBegun_ = true;
        }
    }
    // Starts from the library's current settings, so fields the host does not carry, such as
    // Description, survive. Sizes must not be negative: -1 would turn into 4294967295.
    void ApplyGraphicsConfig(const GraphicsConfig& config, bool resizeBuffers) override {
        ::gumo::GraphicsConfig c = ::gumo::GetGraphicsConfig();
        c.X = config.x;
        c.Y = config.y;
        c.Width = static_cast<uint32_t>(config.width);
        c.Height = static_cast<uint32_t>(config.height);
        c.FullScreen = config.fullScreen ? 1 : 0;
        c.Borderless = config.borderless ? 1 : 0;
        c.FullScreenWidth = static_cast<uint32_t>(config.fullScreenWidth);
        c.FullScreenHeight = static_cast<uint32_t>(config.fullScreenHeight);
        c.VSync = config.vsync ? 1 : 0;
        ::gumo::ApplyGraphicsConfigEx(resizeBuffers, &c);
    }
    void AdvanceFrameCounter() override { ::gumo::AdvanceFrameCounter(); }
    void RecordOutputUnderWindow() override {
        ::gumo::GraphicsConfig c = ::gumo::GetGraphicsConfig();
        // A copy, because the sync below may change c in place. The settings are stored only when
        // the output differs, so a move within one display writes nothing.
        const std::string configured = c.Description;
        SyncConfigOutputToWindow(c);
        if (c.Description != configured) ::gumo::SetGraphicsConfig(c);
    }
    bool IsWindowAsApplied() const override { return ::gumo::IsWindowAsApplied(); }

private:
    std::function<int()> pacer_;
    bool sceneBegun_ = false;
};
#endif

// Without the renderer library: the frame bookkeeping alone (scene begun, pacing, lock) and the
// window's mode and place, so the loop runs exactly as it will with drawing.
class [[maybe_unused]] DeviceFrameRenderer final : public FrameRenderer {
public:
    explicit DeviceFrameRenderer(os::Window& window) : window_(window) {}

    // A second call succeeds without doing anything until Shutdown clears the flag.
    bool Init(void* nativeWindow, int clientWidth, int clientHeight) override {
        if (initialized_) return true;
        initialized_ = true;
        log::Info("renderer: %dx%d client, %s", clientWidth, clientHeight,
                  nativeWindow != nullptr ? "window" : "headless");
        return true;
    }
    void Shutdown() override {
        initialized_ = false;
        sceneBegun_ = false;
    }
    // The mutex is recursive, so the thread that holds it may lock again, but every Lock needs its
    // own Unlock.
    void Lock() override { lock_.lock(); }
    void Unlock() override { lock_.unlock(); }
    void SetFramePacer(std::function<int()> pacer) override { pacer_ = std::move(pacer); }
    bool PresentScene() override {
        if (!sceneBegun_) return false;
        sceneBegun_ = false;
        // The pacer is called for its wait; its on-time or late answer is not used here.
        if (pacer_) pacer_();
        return true;
    }
    void BeginScene() override { sceneBegun_ = true; }
    void ApplyGraphicsConfig(const GraphicsConfig& config, bool /*resizeBuffers*/) override {
        window_.SetFullScreen(config.fullScreen);
        if (config.fullScreen) return;
        int x, y, w, h;
        window_.GetPosition(&x, &y);
        window_.GetClientSize(&w, &h);
        // The window is touched only on a difference: at 0,0 with 1280x720 already in place, the
        // same settings cause no call, while x = 10 moves it.
        if (x != config.x || y != config.y || w != config.width || h != config.height)
            window_.SetGeometry(config.x, config.y, config.width, config.height);
    }
    void AdvanceFrameCounter() override { ++frameCounter_; }

private:
    os::Window& window_;
    std::recursive_mutex lock_;
    std::function<int()> pacer_;
    bool initialized_ = false;
    bool sceneBegun_ = false;
    uint64_t frameCounter_ = 0;
};

#if GUMO_HAVE_GRAPHIC
// The GL context is current on one thread at a time; the renderer lock guards the hand-over.
void ReleaseRenderer() {
    Graphic* g = GetGraphic();
    if (g == nullptr || g->Device() == nullptr) return;
    g->Lock();
    g->Device()->ReleaseCurrent();
    g->Unlock();
}

// Once the lock is obtained no sub-thread frame is in progress, and EndSubThreadFrame has already
// released the context, so it can be made current here.
void TakeRenderer() {
    Graphic* g = GetGraphic();
    if (g == nullptr || g->Device() == nullptr) return;
    g->Lock();
    g->Device()->MakeCurrent();
    g->Unlock();
}

// Sub thread: the renderer stays locked from the frame's begin to its end.
void BeginSubThreadFrame() {
    Graphic* g = GetGraphic();
    if (g == nullptr) return;
    // Still held on return. EndSubThreadFrame must follow on the same thread to unlock it.
    g->Lock();
    if (g->Device() != nullptr) g->Device()->MakeCurrent();
    g->BeginFrame();
    g->SetLayerDepth(0.0f);
    g->SelectScreen(0, true);
    SetCurrentDrawScreen(0);
    DrawScreenBrightnessOfSlot(0);
}

void EndSubThreadFrame() {
    Graphic* g = GetGraphic();
    if (g == nullptr) return;
    // The wait happens with the lock held, so another thread calling Lock may be blocked for the
    // rest of the frame period.
    g->EndFrame(2);  // presents, then waits out the frame period
    // Released before the unlock, so the next thread to get the lock finds the context free.
    if (g->Device() != nullptr) g->Device()->ReleaseCurrent();
    g->Unlock();
}
#endif

// Without a renderer there is no lock to take, and the timer is still updated.
void TickWindowEventTimerLocked() {
#if GUMO_HAVE_GRAPHIC
    Graphic* g = GetGraphic();
    if (g != nullptr) g->Lock();
    UpdateWindowEventTimer();
    if (g != nullptr) g->Unlock();
#else
    UpdateWindowEventTimer();
#endif
}

}  // namespace

// Without the graphics library only the timer and input hooks are set; the others keep their
// defaults.
void BindSubThreadFrames() {
    SubThreadHooks hooks;
#if GUMO_HAVE_GRAPHIC
    hooks.handOverRenderer = &ReleaseRenderer;
    hooks.takeBackRenderer = &TakeRenderer;
    hooks.beginFrame = &BeginSubThreadFrame;
    hooks.endFrame = &EndSubThreadFrame;
#endif
    hooks.updateWindowEventTimer = &TickWindowEventTimerLocked;
    hooks.updateInput = [] { ::gumo::UpdateInput(); };
    SetSubThreadHooks(hooks);
}

void UnbindSubThreadFrames() { SetSubThreadHooks({}); }

// The version without graphics keeps a reference to the window, so the window must outlive it.
std::unique_ptr<FrameRenderer> CreateFrameRenderer(os::Window& window) {
#if GUMO_HAVE_GRAPHIC
    (void)window;
    return std::make_unique<GraphicFrameRenderer>();
#else
    return std::make_unique<DeviceFrameRenderer>(window);
#endif
}

}  // namespace gumo::host
