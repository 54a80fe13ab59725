// The data store module: the player's online profile and the broadcast station's posted replays,
// kept on the store's leaderboards.
//
// A player's profile is an entry on area board 0 (score = rate, details = the profile block). A
// posted replay travels in two pieces: the replay file (the cloud file of the replay upload
// chain) and its packed description in the entry's details; listing a board unpacks each entry's
// description into a header image again.
//
// Requests (one at a time; poll IsBusy, then IsSucceeded), by state:
//   1 registration check: own entry on area board 0? (1 + up to 3 more downloads) -> 2 -> idle
//   3 profile upload -> 5 own position -> idle (the position goes to the network save block, 752)
//   4 replay upload -> idle (the file's share and attach go on inside the boards)
//   6 replay download -> idle (92788 bytes copied to the destination)
//   7 replay list -> idle (the output list holds one record per entry)
//   8 league refresh: waits for the boards and any running request, then the profile upload (3)
//     with the league record as it is now, and the own position (5)
// The machine waits while any board is busy; a request's result is whether no board failed.
//
// Rules:
// - A profile upload that cannot start (area board 0 busy, or the store refuses it) fails: it
//   uploads nothing, reports false and leaves the registered flag alone.
// - A downloaded replay file shorter than 92788 bytes fails the download; nothing beyond the file
//   is read and nothing beyond the destination's capacity written.
// - Descriptions are unpacked with their values checked (store_records.h).
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/network_object.h"
#include "network/store_records.h"
#include "src/game/match/league_record.h"

namespace gumo::net {

class SteamWrapper;

constexpr size_t kReplayFileBytes = 92788;  // replay image (92784), order byte and 3 zero bytes

struct ReplayInfoRecord {
    uint8_t header[kHeaderImageSize];
    uint64_t ownerId;
    uint32_t index;      // the entry's index in the board's last download
    uint32_t boardKind;  // 0 "Replay_0", 1 "Replay_1", 2 friends' list on "Replay_0"
    uint64_t ownerId2;
};

struct ReplayInfoList {
    std::vector<ReplayInfoRecord> records;
};

// A replay header to post: a leading word, the header image and its order byte.
struct ReplayHeaderHolder {
    uint32_t lead;
    uint8_t header[kHeaderImageSize];
    uint8_t order;
};

class BaseDataStore : public NetworkObject {
public:
    virtual bool CheckRegistration() = 0;
    virtual bool UploadProfile() = 0;
    // Posts a replay file with its header's description; the first score is the national position.
    virtual bool UploadReplay(const uint8_t* file, uint32_t size, const ReplayHeaderHolder* holder) = 0;
    virtual bool FetchOwnPosition() = 0;
    virtual bool ListReplays(ReplayInfoList* out) = 0;
    virtual bool ListNewReplays(ReplayInfoList* out) = 0;
    virtual bool ListFriendReplays(ReplayInfoList* out) = 0;
    virtual bool IsRegistered() const = 0;
    virtual bool GetSpareFlag() const = 0;
    virtual bool DownloadReplay(uint8_t* destination, size_t capacity, const ReplayInfoRecord* record) = 0;
    // After a match result: the profile on area board 0 and the own position follow the league
    // record again. Runs after the request that is running, never in its place.
    virtual void RefreshLeagueData() = 0;
    // The active user's league record.
    static Gumo::LeagueRecord* GetLeagueRecord() { return Gumo::GetLeagueRecord(); }
};

class DataStore_Win final : public BaseDataStore {
public:
    enum State : uint32_t {
        kIdle = 0,
        kCheck = 1,
        kCheckDecided = 2,
        kProfileUpload = 3,
        kReplayUpload = 4,
        kOwnPosition = 5,
        kReplayDownload = 6,
        kReplayList = 7,
        kLeagueRefresh = 8,
    };
    static constexpr int kRegistrationRetries = 3;

    // Works on the process-wide store wrapper.
    DataStore_Win() = default;
    bool IsBusy() const override { return state_ != kIdle || refreshPending_; }
    bool IsSucceeded() const override { return succeeded_; }
    void Start() override {}
    void Terminate() override {}
    void Update() override;

    bool CheckRegistration() override;
    bool UploadProfile() override;
    bool UploadReplay(const uint8_t* file, uint32_t size, const ReplayHeaderHolder* holder) override;
    bool FetchOwnPosition() override;
    bool ListReplays(ReplayInfoList* out) override { return List(out, 0, 0); }
    bool ListNewReplays(ReplayInfoList* out) override { return List(out, 1, 0); }
    bool ListFriendReplays(ReplayInfoList* out) override { return List(out, 2, 2); }
    bool IsRegistered() const override { return registered_; }
    bool GetSpareFlag() const override { return spare_; }
    bool DownloadReplay(uint8_t* destination, size_t capacity, const ReplayInfoRecord* record) override;
    void RefreshLeagueData() override;
    uint32_t state() const { return state_; }

private:
    bool List(ReplayInfoList* out, uint32_t boardKind, int requestKind);
    void Finish() { state_ = kIdle; }

    uint8_t* destination_ = nullptr;
    size_t capacity_ = 0;
    ReplayInfoList* output_ = nullptr;
    uint32_t state_ = kIdle;
    bool hold_ = false;
    bool succeeded_ = false;
    bool registered_ = false;
    bool spare_ = false;
    // A league refresh asked for while another request ran: it starts once that one is over.
    bool refreshPending_ = false;
    uint32_t boardKind_ = 0;
};

}  // namespace gumo::net
