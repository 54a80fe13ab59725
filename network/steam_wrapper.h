// The game's store wrapper: what every online screen asks of the store (the persona name, the own
// user id, the region, whether the game is online), the 187 leaderboards and the per-frame pump.
//
// The platform layer (src/platform/store/store.h) starts the store client and keeps the save
// folder and the window and overlay flags; this wrapper is the game's side on top of it.
//
// Rules:
// - SteamStartup starts the platform store, creates this wrapper, fills it (Init) and posts the
//   session-open event; SteamShutdown posts the session-close event and deletes both. SteamUpdate
//   runs first in every frame: the store delivers every callback and call result inside it, then
//   the wrapper counts the player count down, tests the connection and retries boards.
// - Init starts the finds of the 184 area boards "Ranking_Area_0".."Ranking_Area_183" and of the
//   replay boards: [0] "Replay_0" (uploads go here first, linked to [1]), [1] "Replay_1" (ranks
//   the posts by the second score) and [2] a second object on "Replay_0" (friends' posts).
// - Online test: the offline counter is 0 in a frame in which the store is connected and every
//   board has been found, 10 when connected with a board missing, and grows by one (up to 10) in
//   every frame without a connection. IsOnline is counter < 10. A connected frame also retries the
//   find of every board not found yet (unless its find runs).
// - The player count is asked 20 frames after Init and then every 1200 frames, also after a
//   request the store refused.
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/leaderboard.h"
#include "src/platform/store/client.h"

namespace gumo::net {

constexpr int kAreaBoards = 184;
constexpr int kReplayBoards = 3;
constexpr int kOfflineFrames = 10;

class SteamWrapper {
public:
    // A wrapper over a running client (not owned), saving files into saveFolder (ends in '/').
    SteamWrapper(store::Client* client, std::string saveFolder);
    ~SteamWrapper();
    SteamWrapper(const SteamWrapper&) = delete;
    SteamWrapper& operator=(const SteamWrapper&) = delete;

    // Persona name, offline counter, boards, player-count countdown and region.
    void Init();
    // The per-frame part of SteamUpdate after the store's callbacks have run.
    void Update();

    store::Client* client() const { return client_; }
    const std::string& SaveFolder() const { return saveFolder_; }
    uint64_t GetOwnUserId() const { return ownId_; }
    // The persona name: up to 16 characters whole, a longer one cut to 16 and U+2026.
    const std::u16string& GetPersonaName() const { return persona_; }
    uint16_t GetRegionIndex() const { return region_; }
    // Players of the game online plus one; 0 until the first answer.
    int32_t GetPlayerCount() const { return playerCount_; }
    bool IsOnline() const { return offlineCounter_ < kOfflineFrames; }
    int offlineCounter() const { return offlineCounter_; }
    // Shows the offline error: clears the session error stack's handler and pushes -1 at level 4
    // (nothing without a session).
    void RaiseOfflineError();

    CSteamLeaderboard* GetAreaLeaderboard(int index) const;
    CSteamLeaderboard* GetReplayLeaderboard(uint32_t kind) const;
    bool HasNoFailedLeaderboard() const;
    // False when any board has failed; otherwise true while any board has a request running.
    bool IsLeaderboardBusy() const;
    void ResetFailedLeaderboards();
    size_t RetryCount() const { return retry_.size(); }

    // The replay cloud file's bookkeeping (the replay upload chain).
    void BeginCloudUpload(const std::string& name);
    void EndCloudUpload();
    int pendingCloudUploads() const { return pendingUploads_; }

private:
    template <class F> void ForEachBoard(F f) const;

    store::Client* client_;
    std::string saveFolder_;
    uint64_t ownId_ = 0;
    std::u16string persona_;
    uint16_t region_ = 0;
    int offlineCounter_ = 0;
    int frames_ = 0;  // frames since Init (for the log)
    int32_t playerCount_ = 0;
    int32_t playerCountdown_ = 20;
    store::CallResult<store::NumberOfCurrentPlayers> playerCountResult_;
    bool cloudDeletePending_ = false;
    int pendingUploads_ = 0;
    std::string cloudFile_;
    std::unique_ptr<CSteamLeaderboard> replay_[kReplayBoards];
    std::unique_ptr<CSteamLeaderboard> area_[kAreaBoards];
    std::vector<CSteamLeaderboard*> retry_;
    std::unique_ptr<store::Callback<store::GameLobbyJoinRequested>> onJoinRequested_;
};

// Called for an invitation accepted in the overlay or given on the command line (lobby id, the
// inviting friend's id or 0). The invitation follower installs it; without one the invitation
// is dropped.
using InvitationHandler = std::function<void(uint64_t lobby, uint64_t friendId)>;
void SetInvitationHandler(InvitationHandler handler);
// "+connect_lobby <id>" of the command line.
void JoinLobbyFromCommandLine(uint64_t lobby);

// The process-wide wrapper (null before SteamStartup and after SteamShutdown).
SteamWrapper* GetSteamWrapper();
// Installs a wrapper made elsewhere (tests); null removes it. Not owned.
void SetSteamWrapper(SteamWrapper* wrapper);

// Starts the store and the wrapper; false when the program must not run. These two are the
// game's (steam_session.cpp, in gumo_network_session with the telemetry they post).
bool SteamStartup();
void SteamShutdown();
// First thing in every frame.
void SteamUpdate();

}  // namespace gumo::net
