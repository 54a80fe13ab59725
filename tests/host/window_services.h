// What the tests that run the whole program in its window on a virtual X display share: the
// window as the host's window port, and frame services that forward every operation to the
// host's own, so a test can add its player in ExecuteTasks (a forgotten operation would silently
// fall back to doing nothing).
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "src/host/ports.h"
#include "src/platform/os/window/window.h"

namespace gumo::host::testing {

class WindowPortOf final : public WindowPort {
public:
    explicit WindowPortOf(os::Window& w) : w_(w) {}
    void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override { w_.PumpEvents(onEvent); }
    void PostQuit() override { w_.PostQuit(); }
    void GetClientSize(int* w, int* h) const override { w_.GetClientSize(w, h); }
    void GetPosition(int* x, int* y) const override { w_.GetPosition(x, y); }
    void Minimize() override { w_.Minimize(); }

private:
    os::Window& w_;
};

class ForwardingServices : public FrameServices {
public:
    explicit ForwardingServices(std::unique_ptr<FrameServices> inner) : inner_(std::move(inner)) {}

    void StoreUpdate() override { inner_->StoreUpdate(); }
    void UpdateInput() override { inner_->UpdateInput(); }
    void UpdateAudio() override { inner_->UpdateAudio(); }
    void PollFileRequests() override { inner_->PollFileRequests(); }
    void ServeAllocRequests() override { inner_->ServeAllocRequests(); }
    void UpdateLoadingScreen() override { inner_->UpdateLoadingScreen(); }
    bool IsLoadingScreenActive() override { return inner_->IsLoadingScreenActive(); }
    void DrawLoadingScreen() override { inner_->DrawLoadingScreen(); }
    void UpdateSaveData() override { inner_->UpdateSaveData(); }
    void StepSceneSwitch() override { inner_->StepSceneSwitch(); }
    void ExecuteTasks() override { inner_->ExecuteTasks(); }
    void DrawLayerLists(int screen) override { inner_->DrawLayerLists(screen); }
    void ClearDrawLayerLists() override { inner_->ClearDrawLayerLists(); }
    void DeleteKilledTasks() override { inner_->DeleteKilledTasks(); }
    void ReleaseSkinData() override { inner_->ReleaseSkinData(); }
    void OnFocusChanged(bool gained) override { inner_->OnFocusChanged(gained); }

private:
    std::unique_ptr<FrameServices> inner_;
};

}  // namespace gumo::host::testing
