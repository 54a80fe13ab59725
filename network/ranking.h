// The ranking module and the ranking manager.
//
// The league's rate ranking lives on the area leaderboards: area board 0 ranks every player, area
// board h (1..182) the players of hometown h; an entry's score is the rate and its details the
// profile block.
//
// Ranking_Win (a module of the network manager), by state:
//   1 national upload (UploadRate) -> 2 hometown upload -> idle
//   3 ranking download (RequestRanking) -> idle, rows built from the entries
//   5 own national entry (FetchOwnPositions) -> 6 own hometown entry -> idle
// NetworkRankingManager (owned by the network manager, updated before the modules): a buffer of
// ranking boards for the rate ranking screen, one board requested at a time; a filled national
// (0) or hometown (2) top board is copied to its saved top list in the network save block, and
// the own positions are stored there, then the block is written.
//
// Rules:
// - Every upload writes the rating backup first (rating_backup.h).
// - A rate upload goes to area board 0 when it can take one (idle, or failed: the upload starts
//   anew) and then, in every case, to the hometown board (area board 0 again without a
//   hometown).
// - Failures are reported: a rate upload that could not start on area board 0 (busy) or whose
//   board failed, a download whose board fails, report false, and a failed download leaves no
//   rows.
// - Rows come from other players: at most 20 are kept, and every value is brought into its range
//   (store_records.h). The own row is the one with the own user id.
// - Saved top list (752 bytes; national at NETW 8, hometown at NETW 760): 20 names of 17 units (at
//   most 16 characters), 20 u16 rates at 680, 20 position bytes at 720, the board word at 740,
//   the own position at 744 (the block's 752 or 1504), the row count at 748, the own row index at
//   750.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "network/network_object.h"
#include "src/game/online/online_records.h"

namespace gumo::net {

class BaseRanking : public NetworkObject {
public:
    // Players online plus one (the store wrapper's count).
    virtual uint32_t GetPlayerCount() const = 0;
    // Uploads the rate and profile to area board 0 and the hometown board (flag 1: nothing).
    virtual void UploadRate(uint32_t rate, uint32_t flag) = 0;
    // Top 20 (kind 0) or around the player (kind 1) of an area board, into rows.
    virtual void RequestRanking(uint32_t area, uint32_t kind) = 0;
    virtual bool FetchOwnPositions() = 0;
    virtual int32_t GetNationalPosition() const = 0;
    virtual int32_t GetHometownPosition() const = 0;
    // The rows of the last ranking download, their own row index (-1 none) and the board word.
    virtual const std::vector<Gumo::Online::RankingRow>& GetRows() const = 0;
    virtual int32_t GetOwnRowIndex() const = 0;
    virtual uint32_t GetBoardWord() const = 0;
    virtual void DropRows() = 0;
};

class Ranking_Win final : public BaseRanking {
public:
    enum State : uint32_t {
        kIdle = 0,
        kNationalUpload = 1,
        kHometownUpload = 2,
        kDownload = 3,
        kNationalEntry = 5,
        kHometownEntry = 6,
    };

    bool IsBusy() const override { return state_ != kIdle; }
    bool IsSucceeded() const override { return succeeded_; }
    void Start() override {}
    void Terminate() override {}
    void Update() override;
    uint32_t GetPlayerCount() const override;
    void UploadRate(uint32_t rate, uint32_t flag) override;
    void RequestRanking(uint32_t area, uint32_t kind) override;
    bool FetchOwnPositions() override;
    int32_t GetNationalPosition() const override { return nationalPosition_; }
    int32_t GetHometownPosition() const override { return hometownPosition_; }
    const std::vector<Gumo::Online::RankingRow>& GetRows() const override { return rows_; }
    int32_t GetOwnRowIndex() const override { return ownIndex_; }
    uint32_t GetBoardWord() const override { return boardWord_; }
    void DropRows() override;
    uint32_t state() const { return state_; }

private:
    uint32_t boardWord_ = 0;
    std::vector<Gumo::Online::RankingRow> rows_;
    int32_t nationalPosition_ = 0;
    int32_t hometownPosition_ = 0;
    int32_t ownIndex_ = -1;
    uint32_t requestedArea_ = 0;
    uint32_t state_ = kIdle;
    bool hold_ = false;
    bool succeeded_ = false;
    uint32_t rateToUpload_ = 0;
};

class NetworkRankingManager {
public:
    enum State : uint32_t { kIdle = 0, kRequested = 1, kSaving = 2 };
    enum Mode : uint32_t { kNoBoards = 0, kFourBoards = 1, kSixtyFourBoards = 2 };

    virtual ~NetworkRankingManager();
    void AllocateBoards(uint32_t mode);
    void FreeBoards();
    // Requests board i (0 national top, 1 national around the player, 2 hometown top, 3 hometown
    // around the player) unless it is loaded already.
    void RequestBoard(uint32_t i);
    void Update();
    Gumo::Online::RankingBoard* GetBoard(uint32_t i);
    uint32_t GetBoardCount() const { return static_cast<uint32_t>(boards_.size()); }
    uint32_t state() const { return state_; }
    bool result() const { return result_; }

private:
    void FillBoard(BaseRanking& ranking);
    bool CopyBoardToSave() const;
    bool StoreOwnPosition() const;

    std::vector<Gumo::Online::RankingBoard> boards_;
    uint32_t state_ = kIdle;
    bool result_ = true;
    uint32_t mode_ = kNoBoards;
    uint32_t current_ = 0;
};

}  // namespace gumo::net
