// Program entry, start-up and shutdown.
//
// Start-up order: single-instance lock, heap, store start-up, window from the graphics settings,
// renderer, then the run function; every step that came up is torn down in reverse. The run
// function brings the system services up in a fixed order (SystemInit), creates the boot task
// and then the network manager, runs the frame loop and tears everything down in the reverse
// order (SystemTerm).
//
// Exit codes: 0 after a normal run (also when the loop ended by a signal or a closed window, and
// when the renderer could not start), 1 when another instance runs or the store start-up failed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/ports.h"

namespace gumo::fps {
class Clock;
}

namespace gumo::net {
struct NetworkHostServices;
}

namespace gumo::host {

constexpr const char* kWindowTitle = "Gumo Gumo Tarvexium";
constexpr const char* kInstanceLockName = "gumotarvexium_active";
constexpr const char* kAlreadyRunningText = "Gumo Gumo Tarvexium is already running!";

struct HostPorts {
    WindowPort* window = nullptr;
    FrameRenderer* renderer = nullptr;
    SettingsPort* settings = nullptr;
    FrameServices* services = nullptr;
    fps::Clock* clock = nullptr;
};

// The run function. exitAfterFrames 0: until quit.
void RunApplication(const std::string& commandLine, const HostPorts& ports, uint64_t exitAfterFrames);

// What the network manager asks of the host: the window-event timer, the keep-awake hold and the
// busy hold. RunApplication makes the manager with these.
net::NetworkHostServices NetworkHostServicesOfHost();

// The per-frame services of the subsystems built so far (tasks, store, boot flow).
std::unique_ptr<FrameServices> CreateHostServices();

// The graphics settings' defaults for the desktop this runs on.
GraphicsConfig DefaultGraphicsConfig();

// The whole program; answers the exit code.
int HostMain(int argc, char** argv);

// Points the renderer's graphics settings (window size and mode) at config.ini, as HostMain does
// before it makes the window.
void BindRendererSettings();

// Hands the settings file the display's rules for its graphics defaults and their reset: the
// window fitted to a standard 16:9 size, the reset snapped to a display mode of the configured
// output. HostMain runs it as soon as the desktop is known.
void BindGraphicsDefaultRules();

// Registers the factory of every scene the program has, and the menu sequencer's screens. Every
// scene factory is registered here (the scene-table test checks the roads against this).
void RegisterScenes();

// What the match asks of the rest of the game through installers: the game-setting store's
// services (the local user of each player slot and the users' names; the system texts 84 and 85,
// the formats of CPU and player names) and the source of the match's link level (the network
// session's matching module). RunApplication binds them before the boot scene and unbinds them at
// its end.
void BindMatchServices();
void UnbindMatchServices();

// Rich presence: the status texts of the system text table, sent to the store's client; the
// league statuses read the player's league rate and ranking position from the network save data.
// Run by the run function with the menus' bindings.
void BindRichPresence();

// The add-on folder: "addon" in the save folder (README: its layout), handed to the backgrounds,
// the skins and the music. Run by the run function before the menus start.
constexpr const char* kAddOnFolderName = "addon";
void BindAddOnContent();

// Test seam: receives the name of every start-up and shutdown step as it runs; empty to stop.
void SetStartupTrace(std::function<void(const char*)> trace);

}  // namespace gumo::host
