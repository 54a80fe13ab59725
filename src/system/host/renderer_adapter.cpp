#include "src/system/host/renderer_adapter.h"

#include <cstdint>
#include <mutex>

#include "src/system/core/log.h"

namespace gumo::host {
namespace {

class DeviceFrameRenderer final : public FrameRenderer {
public:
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
    bool PresentScene() override {
        if (!sceneBegun_) return false;
        sceneBegun_ = false;
        return true;
    }
    void BeginScene() override { sceneBegun_ = true; }
    void ApplyWindowMode(int, int, bool) override {}
    void AdvanceFrameCounter() override { ++frameCounter_; }

private:
    std::recursive_mutex lock_;
    bool initialized_ = false;
    bool sceneBegun_ = false;
    uint64_t frameCounter_ = 0;
};

}  // namespace

std::unique_ptr<FrameRenderer> CreateFrameRenderer() { return std::make_unique<DeviceFrameRenderer>(); }

}  // namespace gumo::host
