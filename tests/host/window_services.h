// What the tests that run the whole program in its window on a virtual X display share: the
// window as the host's window port, and frame services that forward every operation to the
// host's own, so a test can add its player in ExecuteTasks (a forgotten operation would silently
// fall back to doing nothing).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/fps.h"
#include "host/host.h"
#include "host/ports.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/config/config.h"

namespace gumo::host::testing {

// Runs xdotool with the arguments, its output dropped (key presses and window focus sent through
// the X server); true when it succeeded.
inline bool Xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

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

// The whole program in its own window, for a test that plays it: a fresh save folder as
// XDG_DATA_HOME, windowed settings of the given size (bound to the renderer as the game binds them,
// so that the renderer keeps that size) and a window of that size with the host's renderer. Open
// says whether the store, the window and the renderer started; Run runs the host's frame loop with
// the test's services until they quit; Close (or the destructor) shuts the renderer, the window and
// the store down. The save folder stays until the object dies, so a test can read it after Close.
class ProgramWindow {
public:
    ProgramWindow(const std::string& name, int width, int height)
        : dir_(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()))),
          width_(width),
          height_(height) {}
    ~ProgramWindow() {
        Close();
        std::filesystem::remove_all(dir_);
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool Open() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        config::ResetSettingsForTest();
        if (!store::SteamStartup()) return false;
        storeUp_ = true;
        BindSettingsSources();
        BindRendererSettings();
        GraphicsConfig config = settings_.GetGraphicsConfig();
        config.fullScreen = false;
        config.width = width_;
        config.height = height_;
        settings_.SetGraphicsConfig(config);
        os::WindowDesc desc;
        desc.title = kWindowTitle;
        desc.width = width_;
        desc.height = height_;
        if (!window_.Create(desc)) return false;
        windowUp_ = true;
        renderer_ = CreateFrameRenderer(window_);
        if (!renderer_->Init(window_.NativeHandle(), width_, height_)) return false;
        rendererUp_ = true;
        window_.Show();
        return true;
    }
    WindowPort* Port() { return &port_; }
    const std::filesystem::path& Dir() const { return dir_; }
    void Run(FrameServices* services) {
        HostPorts ports{&port_, renderer_.get(), &settings_, services, &fps::SystemClock()};
        RunApplication("", ports, 0);
    }
    void Close() {
        if (rendererUp_) renderer_->Shutdown();
        if (windowUp_) window_.Destroy();
        if (storeUp_) store::SteamShutdown();
        rendererUp_ = windowUp_ = storeUp_ = false;
    }

private:
    std::filesystem::path dir_;
    int width_, height_;
    ConfigSettings settings_;
    os::Window window_;
    WindowPortOf port_{window_};
    std::unique_ptr<FrameRenderer> renderer_;
    bool storeUp_ = false, windowUp_ = false, rendererUp_ = false;
};

}  // namespace gumo::host::testing
