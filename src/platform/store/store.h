// Store platform wrapper.
//
// Rules:
// - SteamStartup creates the one wrapper, settles the save folder and starts the store client
//   (client.h) from the settings: with GUMO_STORE_HUB it connects to that hub, else it runs
//   offline; either way it succeeds. SteamShutdown deletes the wrapper and the client.
// - SteamUpdate runs once a frame while the wrapper exists: it is where the client delivers its
//   callbacks and call results.
// - The window procedure sets and clears the window-inactive flag on focus loss and gain.
// - The game's side of the wrapper (the online test, the leaderboards, the persona name as the
//   game shows it, telemetry) is network/steam_wrapper.h, which starts and stops this one.
#pragma once
#include <memory>
#include <string>

namespace gumo::store {

template <class T> class Callback;
struct GameOverlayActivated;

class SteamWrapper {
public:
    SteamWrapper();
    ~SteamWrapper();
    // The save folder, ending in '/'. Every save-file path is formed from it.
    const std::string& SaveFolder() const { return saveFolder_; }

    bool windowInactive = false;
    bool overlayOpen = false;     // the platform overlay is open (GameOverlayActivated)
    bool overlayOpening = false;  // an overlay open was requested

private:
    friend bool SteamStartup();
    std::string saveFolder_;
    std::unique_ptr<Callback<GameOverlayActivated>> onOverlay_;
};

// Creates the wrapper and the save folder. Answers false only when the program must not run.
bool SteamStartup();
void SteamShutdown();
// Once a frame while the wrapper exists.
void SteamUpdate(SteamWrapper* wrapper);
// The wrapper, or nullptr before start-up and after shutdown.
SteamWrapper* GetSteamWrapper();

}  // namespace gumo::store
