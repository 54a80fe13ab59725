/*
 * Stands in for a renderer with frame bookkeeping alone. BeginScene arms a flag, and PresentScene
 * consumes it and runs the pacer, so one begun scene allows one paced present. Window changes go
 * straight to the os::Window it was given.
 */
#include "src/system/host/renderer_adapter.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "src/platform/os/window/window.h"
#include "src/system/core/log.h"

namespace gumo::host {
namespace {

class DeviceFrameRenderer final : public FrameRenderer {
public:
    explicit DeviceFrameRenderer(os::Window& window) : window_(window) {}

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
    void Lock() override { lock_.lock(); }
    void Unlock() override { lock_.unlock(); }
    void SetFramePacer(std::function<int()> pacer) override { pacer_ = std::move(pacer); }
    bool PresentScene() override {
        // Without a BeginScene since the last present, the pacer is skipped too, so the caller
        // gets false and no pacing for that pass.
        if (!sceneBegun_) return false;
        sceneBegun_ = false;
        if (pacer_) pacer_();
        return true;
    }
    void BeginScene() override { sceneBegun_ = true; }
    void ApplyGraphicsConfig(const GraphicsConfig& config) override {
        window_.SetFullScreen(config.fullScreen);
        if (config.fullScreen) return;
        int x, y, w, h;
        window_.GetPosition(&x, &y);
        window_.GetClientSize(&w, &h);
        // Position and size are compared first, so applying an unchanged config leaves the window
        // alone.
        if (x != config.x || y != config.y || w != config.width || h != config.height)
            window_.SetGeometry(config.x, config.y, config.width, config.height);
    }
    void AdvanceFrameCounter() override { ++frameCounter_; }

private:
    // Held by reference: the window must outlive the renderer.
    os::Window& window_;
    // Recursive, so the holding thread may lock again, but each Lock needs its own Unlock.
    std::recursive_mutex lock_;
    std::function<int()> pacer_;
    bool initialized_ = false;
    bool sceneBegun_ = false;
    uint64_t frameCounter_ = 0;
};

}  // namespace

std::unique_ptr<FrameRenderer> CreateFrameRenderer(os::Window& window) {
    return std::make_unique<DeviceFrameRenderer>(window);
}

}  // namespace gumo::host
