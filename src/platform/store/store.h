// Store platform wrapper: offline stand-in.
//
// Rules:
// - SteamStartup creates the one wrapper and settles the save folder; with no store hub it runs
//   offline and always succeeds. SteamShutdown deletes the wrapper.
// - SteamUpdate runs once a frame while the wrapper exists.
// - The window procedure sets and clears the window-inactive flag on focus loss and gain.
#pragma once
#include <string>

namespace gumo::store {

class SteamWrapper {
public:
    // The save folder, ending in '/'. Every save-file path is formed from it.
    const std::string& SaveFolder() const { return saveFolder_; }
    // False: the stand-in never reaches an online service.
    bool IsOnline() const { return false; }

    bool windowInactive = false;
    bool overlayOpen = false;     // the platform overlay is open
    bool overlayOpening = false;  // an overlay open was requested

private:
    friend bool SteamStartup();
    std::string saveFolder_;
};

// Creates the wrapper and the save folder. Answers false only when the program must not run.
bool SteamStartup();
void SteamShutdown();
// Once a frame while the wrapper exists.
void SteamUpdate(SteamWrapper* wrapper);
// The wrapper, or nullptr before start-up and after shutdown.
SteamWrapper* GetSteamWrapper();

}  // namespace gumo::store
