// One leaderboard of the store: a small request machine around the store's asynchronous
// leaderboard, cloud-file and shared-content calls.
//
// Each request starts a store call, binds its answer and moves the request state; the answer
// arrives in the store's RunCallbacks and moves the state on. Callers poll the state, then read the
// downloaded entries, details or file from the object.
//
// States: 0 idle, 1 find, 2 upload score, 3 upload score with replay, 4 file share, 5 attach file,
// 6 download entries, 7 download file, 8 failed. 0 -> 1 -> 0 or 8; 0 -> 2 -> 0 or 8;
// 0 -> 3 -> 4 -> 5 -> 0 (or 8 at any step); 0 -> 6 -> 0 or 8; 0 -> 7 -> 0 or 8. A request turns 8
// into 0 first, so a failed board is retried by its next request.
//
// Rules:
// - A request that the store refuses (no call) fails at once: state 8 and false. So does a score
//   upload the store answers as failed: nothing here reports a failure as a success.
// - Downloaded entries are outside input: at most 100 are kept, details at most 64 per entry
//   (missing ones read 0), and a downloaded file larger than kMaxFileBytes fails the request.
// - The replay upload chain (board [0] of the replay boards): cloud file "%llu_replay.dat" of the
//   own id, upload with the replay description as details, share the file, attach it to the
//   entry, then the linked board (Replay_1) does the same with the second score and no new file.
//   Each board's end of the chain lowers the wrapper's pending cloud uploads; at 0 the wrapper
//   deletes the cloud file (the shared content stays).
// - Main thread only; the object must not outlive its store client.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/store/client.h"

namespace gumo::net {

class SteamWrapper;

enum LeaderboardRequestState : uint32_t {
    kBoardIdle = 0,
    kBoardFind = 1,
    kBoardUploadScore = 2,
    kBoardUploadReplay = 3,
    kBoardFileShare = 4,
    kBoardAttach = 5,
    kBoardDownloadEntries = 6,
    kBoardDownloadFile = 7,
    kBoardFailed = 8,
};

constexpr int kMaxBoardEntries = 100;
constexpr int kMaxDetails = 64;
constexpr int32_t kMaxFileBytes = 1 << 20;

class CSteamLeaderboard {
public:
    using Details = std::array<int32_t, kMaxDetails>;

    CSteamLeaderboard(SteamWrapper* wrapper, std::string name);
    CSteamLeaderboard(const CSteamLeaderboard&) = delete;
    CSteamLeaderboard& operator=(const CSteamLeaderboard&) = delete;

    // Find or create the board (sorted descending, numeric); does not look at the state.
    bool FindOrCreate();
    // Global (0), around the user (1) or friends (2), ranks 0..50.
    bool DownloadEntries(int kind);
    bool DownloadTop(int last);
    bool DownloadAroundUser(int first, int last);
    bool DownloadEntriesForUsers(const uint64_t* ids, int count);
    bool DownloadOwnEntry();
    // The file attached to downloaded entry index.
    bool DownloadEntryFile(int index);
    // A plain score with up to 64 detail integers (bytes rounded up to a multiple of 4).
    bool UploadScore(int32_t score, const void* details, uint32_t bytes);
    // The replay upload chain (see the rules); size 0 uploads no new file.
    bool UploadReplayScore(const void* file, int32_t size, const void* details, uint32_t bytes, int32_t firstScore,
                           int32_t secondScore);

    bool GetEntryUserId(uint64_t* out, int index) const;
    uint32_t state() const { return state_; }
    void set_state(uint32_t s) { state_ = s; }
    store::LeaderboardHandle handle() const { return handle_; }
    const std::string& name() const { return name_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    const store::LeaderboardEntry& entry(int i) const { return entries_[i]; }
    const Details& details(int i) const { return details_[i]; }
    const std::vector<uint8_t>& file() const { return file_; }
    void SetUseSecondScore(bool on) { useSecondScore_ = on; }
    void SetLinkedBoard(CSteamLeaderboard* board) { linked_ = board; }

private:
    bool BeginRequest();
    // The details of an upload (bytes rounded up to whole integers, at most 64).
    void SetOutgoing(const void* details, uint32_t bytes);
    bool Download(store::CallHandle call);
    void Fail();
    void EndReplayStep(bool ok);
    void OnFound(const store::LeaderboardFindResult& r, bool io);
    void OnDownloaded(const store::LeaderboardScoresDownloaded& r, bool io);
    void OnFile(const store::RemoteStorageDownloadUGCResult& r, bool io);
    void OnReplayUploaded(const store::LeaderboardScoreUploaded& r, bool io);
    void OnShared(const store::RemoteStorageFileShareResult& r, bool io);
    void OnAttached(const store::LeaderboardUGCSet& r, bool io);

    SteamWrapper* wrapper_;
    std::string name_;
    store::CallResult<store::LeaderboardFindResult> findResult_;
    store::CallResult<store::LeaderboardScoreUploaded> uploadResult_;
    store::CallResult<store::LeaderboardScoresDownloaded> downloadResult_;
    store::CallResult<store::RemoteStorageFileShareResult> shareResult_;
    store::CallResult<store::LeaderboardUGCSet> attachResult_;
    store::CallResult<store::RemoteStorageDownloadUGCResult> fileResult_;
    store::LeaderboardHandle handle_ = 0;
    std::vector<uint8_t> file_;
    uint32_t state_ = kBoardIdle;
    Details outgoing_ = {};
    uint32_t outgoingCount_ = 0;
    int32_t firstScore_ = 0, secondScore_ = 0;
    std::vector<store::LeaderboardEntry> entries_;
    std::vector<Details> details_;
    bool useSecondScore_ = false;
    CSteamLeaderboard* linked_ = nullptr;
    uint64_t ownId_;
};

}  // namespace gumo::net
