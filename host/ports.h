// What the start-up code and the frame loop need of the window, the renderer, the settings and
// the per-frame services of other subsystems. Production binds them to the real layers
// (host.cpp); tests bind recording doubles.
#pragma once
#include <functional>

#include "src/platform/os/window/window.h"

namespace gumo::host {

class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) = 0;
    virtual void PostQuit() = 0;
    virtual void GetClientSize(int* width, int* height) const = 0;
    virtual void GetPosition(int* x, int* y) const = 0;
    virtual void Minimize() = 0;
};

struct GraphicsConfig;

// The renderer's device and frame calls.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // Once per process: device and presentation on the window (nullptr: headless).
    virtual bool Init(void* nativeWindow, int clientWidth, int clientHeight) = 0;
    virtual void Shutdown() = 0;
    // The renderer's lock (shared with the sub-thread loop).
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The frame pacer, called right after every present; answers 1 on time, 2 when late.
    virtual void SetFramePacer(std::function<int()> pacer) = 0;
    // Presents the scene begun by the last BeginScene, letterboxed into the window, then waits
    // out the frame period through the pacer; false and nothing done when no scene was begun.
    virtual bool PresentScene() = 0;
    // Begins the frame's scene: binds and clears the 1920x1080 target.
    virtual void BeginScene() = 0;
    // Puts graphics settings into effect: window or full screen, window place and size. The back
    // buffer follows the new size when resizeBuffers is true, and always in full screen.
    virtual void ApplyGraphicsConfig(const GraphicsConfig& config, bool resizeBuffers) = 0;
    virtual void AdvanceFrameCounter() = 0;
    // Records the display output under the window's centre in the stored settings (the player
    // moved or sized the window). Nothing without display outputs.
    virtual void RecordOutputUnderWindow() {}
    // True when the window stands where the last apply put it (full screen, or its windowed place
    // and size): a move or size report then tells of the game's own placement. False without a
    // window.
    virtual bool IsWindowAsApplied() const { return false; }
};

// The graphics settings as far as start-up and the loop use them.
struct GraphicsConfig {
    int x = 0;
    int y = 0;
    int width = 1280;
    int height = 720;
    bool fullScreen = true;
    bool borderless = false;
    int fullScreenWidth = 1920;
    int fullScreenHeight = 1080;
    bool vsync = true;
};

class SettingsPort {
public:
    virtual ~SettingsPort() = default;
    virtual GraphicsConfig GetGraphicsConfig() = 0;
    virtual void SetGraphicsConfig(const GraphicsConfig& config) = 0;
};

// Per-frame and start-up services of other subsystems, in the loop's order. Each does nothing
// until its subsystem exists.
class FrameServices {
public:
    virtual ~FrameServices() = default;
    virtual void StoreUpdate() {}
    virtual void UpdateInput() {}
    virtual void UpdateAudio() {}
    virtual void PollFileRequests() {}
    virtual void ServeAllocRequests() {}
    virtual void UpdateLoadingScreen() {}
    virtual bool IsLoadingScreenActive() { return false; }
    virtual void UpdateSaveData() {}
    virtual void StepSceneSwitch() {}
    virtual void ExecuteTasks() {}
    virtual void DrawLayerLists(int /*screen*/) {}
    virtual void ClearDrawLayerLists() {}
    // The loading screen and the notice display on screen 0.
    virtual void DrawLoadingScreen() {}
    virtual void DeleteKilledTasks() {}
    // After the loop ends: the loaded piece-skin data.
    virtual void ReleaseSkinData() {}
    // Focus: input on/off, audio resume/pause, the store's window-inactive flag.
    virtual void OnFocusChanged(bool /*gained*/) {}
};

}  // namespace gumo::host
