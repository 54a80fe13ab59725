// The frame loop: one iteration per frame at 60 fps on the main thread.
//
// Rules:
// - Each iteration runs its steps in a fixed order (see MainLoop in frame_loop.cpp); the scene
//   drawn at the end of one iteration is presented at the start of the next, and the pacer waits
//   out the period right after that present.
// - A quit message (window closed, SIGINT, SIGTERM, the exit-after-N-frames setting) ends the
//   loop at the next event pump, before anything else of that iteration. Alt+F4 and RequestExit
//   end it at the end of the current iteration.
// - Alt+Enter toggles FullScreen in the settings, saves and applies it at the end of the frame;
//   the geometry-changed flag (window_geometry.h) is then true for the next iteration's tasks.
// - The player moves and sizes the window through the window manager, which reports the window's
//   place and size while they change; there is no end-of-move message. Once the window has rested
//   for kWindowRestFrames frames the move or resize counts as ended: the output under the window
//   and its place (after a resize also its client size fitted to a 16:9 window size) are saved in
//   the settings and applied, the back buffer resized only after a resize, and the
//   geometry-changed flag is true for that iteration. Events that only report
//   where the game itself put the window (an apply, a full-screen switch) are not the player's.
// - Only while the network manager is active: 900 frames in a row in which the local-mode
//   matching module cannot send declare the connection lost, again on every further such frame.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/fps.h"
#include "host/ports.h"
#include "host/system_state.h"
#include "src/system/core/window_geometry.h"

namespace gumo::net {
class NetworkManager;
}

namespace gumo::host {

// Frames in a row without a possible send before the connection counts as lost.
constexpr uint32_t kLostConnectionFrames = 900;

// Frames without a move or size report after which the player's move or resize of the window
// counts as ended (half a second: a pause in a drag seldom lasts so long).
constexpr uint64_t kWindowRestFrames = 30;

// Counts frames in which the matching module could not send. Step answers true when the
// connection-lost handler must run this frame.
class LostConnectionWatch {
public:
    // hasError: the network error stack holds an entry; watched: a matching module exists and the
    // manager runs in local mode; canSend: the module's queue is ready.
    bool Step(bool hasError, bool watched, bool canSend);
    void Reset() { count_ = 0; }
    uint32_t Count() const { return count_; }

private:
    uint32_t count_ = 0;
};

// Process-wide frame state read by other parts of the program.
bool IsFrameUpdating();               // the main thread is inside the frame's update and draw
int32_t TakeWheelDelta();             // last wheel delta (1/120 notch), then 0
void RequestExit();                   // clears the running flag: the loop ends after this frame
uint32_t GetFramesPerUpdate();        // display frames per game frame: 1

class FrameLoop {
public:
    FrameLoop(WindowPort& window, FrameRenderer& renderer, SettingsPort& settings, FrameServices& services,
              fps::Clock& clock);
    ~FrameLoop();

    void SetNetworkManager(net::NetworkManager* manager) { network_ = manager; }
    // 0: never. Otherwise a quit message is posted after that many completed frames.
    void SetExitAfterFrames(uint64_t frames) { exitAfterFrames_ = frames; }
    // 0: no cap. Otherwise each frame lasts at least 1/fps s (a test throttles a game instance
    // below the pacer's 60 frames a second, to play peers at unequal frame rates).
    void SetMaxFps(uint32_t fps) { maxFps_ = fps; }

    // Runs until a quit message or a cleared running flag.
    void MainLoop();
    // One iteration; false when the loop ends.
    bool RunFrame();

    // Presents the previous frame's scene (the renderer waits out the period through
    // WaitFrame) and stamps the frame start time.
    void BeginFrame();
    // Begins and draws this frame's scene.
    void EndFrame();
    // One pacer step: a 1 ms sleep, then the rest of the period. 1 on time, 2 late. The first
    // step sets the pacer to 60 frames a second with a minimum of 15.
    int WaitFrame();
    // Puts graphics settings into effect on the window and the renderer; a windowed apply resizes
    // the back buffer only when resizeBuffers is true.
    void ApplyGraphicsConfig(const GraphicsConfig& config, bool resizeBuffers = true);
    // Takes the player's move or resize of the window into the settings: records the output under
    // the window and, in window mode, the window's place; after a resize (sized) also its client
    // size fitted to 16:9, keeping the side that changed more. Saves them and applies them, with a
    // back-buffer resize only after a resize.
    void ApplyWindowMode(bool sized);

    uint64_t FramesRun() const { return framesRun_; }
    LostConnectionWatch& LostConnection() { return lostConnection_; }
    fps::FpsChecker& Pacer() { return pacer_; }

private:
    void OnWindowEvent(const os::WindowEvent& event, bool* quit);
    // Takes a move or resize of the player's into the settings once the window has rested.
    void EndRestedSizeMove();
    void EndSizeMove();
    void NetworkStep();
    void CapFrameRate();

    WindowPort& window_;
    FrameRenderer& renderer_;
    SettingsPort& settings_;
    FrameServices& services_;
    fps::Clock& clock_;
    fps::FpsChecker pacer_;
    bool pacerConfigured_ = false;
    net::NetworkManager* network_ = nullptr;
    LostConnectionWatch lostConnection_;
    bool altEnterRequest_ = false;
    bool inSizeMove_ = false;        // the player moves or sizes the window
    bool sizedDuringMove_ = false;   // ... and the client size changed
    uint64_t lastSizeMoveFrame_ = 0;  // the frame of the last move or size report
    uint64_t exitAfterFrames_ = 0;
    uint64_t framesRun_ = 0;
    uint32_t maxFps_ = 0;
    uint64_t capStartMs_ = 0;     // when the capped run of frames began
    uint64_t cappedFrames_ = 0;   // frames ended since then
    bool capRunning_ = false;
};

// Reads GUMO_EXIT_AFTER_FRAMES: a positive whole number, else 0 (run until quit).
uint64_t ExitAfterFramesFromEnvironment();

// Reads GUMO_MAX_FPS: a whole number 1..1000 caps the frame rate, else 0 (no cap; a bad value is
// warned about).
uint32_t MaxFpsFromEnvironment();

// Reads GUMO_HEADLESS_FRAME ("WIDTHxHEIGHT", each 16..16384): the frame size of a run without a
// window (the tests' game instances draw small frames). False, with a warning for a bad value,
// when it is not set or not such a size.
bool HeadlessFrameFromEnvironment(int* width, int* height);

}  // namespace gumo::host
