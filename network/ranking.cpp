/*
 * Moves the player's rate and the ranking tables between the Steam leaderboards and the game's
 * network save record. Ranking_Win starts a leaderboard request and records a state; its Update,
 * called repeatedly, waits until the leaderboards are idle and then takes the next step, so the
 * whole country's board comes before the hometown's. NetworkRankingManager asks it for one table
 * at a time, copies the finished rows into its own board and drops the source rows. Lists of the
 * top players and changed own positions then go into the save record, which is written in the
 * background.
 */
#include "network/ranking.h"

#include <algorithm>
#include <cstring>

#include "network/network_manager.h"
#include "network/rating_backup.h"
#include "network/steam_wrapper.h"
#include "network/store_records.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"

namespace gumo::net {
namespace {

using Gumo::Online::RankingBoard;
using Gumo::Online::RankingRow;

// One saved list has room for 20 rows, stored as parallel arrays: 20 names of 34 bytes (680), 20
// rates of 2 bytes (40) and 20 positions of 1 byte (20), which puts the board word at 740. These
// offsets are the save format, so moving one makes existing saves unreadable.
constexpr size_t kSavedListSize = 752;
constexpr size_t kSavedNames = 0, kSavedRates = 680, kSavedPositions = 720, kSavedBoardWord = 740,
                 kSavedRowCount = 748, kSavedOwnIndex = 750;

// The board of the player's hometown (area board 0 when there is none).
CSteamLeaderboard* HometownBoard(const SteamWrapper& w) {
    const uint32_t hometown = Gumo::Online::GetRecordHometown(*Gumo::GetLeagueRecord());
    CSteamLeaderboard* board = w.GetAreaLeaderboard(static_cast<int>(hometown));
    return board != nullptr ? board : w.GetAreaLeaderboard(0);
}

// Gives 0 when the download brought no entry, so 0 stands for "no position"; a negative rank also
// becomes 0.
int32_t FirstPosition(const CSteamLeaderboard& board) {
    return board.entryCount() > 0 ? std::max(board.entry(0).globalRank, 0) : 0;
}

}  // namespace

uint32_t Ranking_Win::GetPlayerCount() const {
    const SteamWrapper* w = GetSteamWrapper();
    return w != nullptr ? static_cast<uint32_t>(std::max(w->GetPlayerCount(), 0)) : 0;
}

// A flag of 1 leaves everything as it is, including a request under way. Otherwise the capped rate
// goes to the local backup before any upload starts, so the backup holds it even if both boards
// fail.
void Ranking_Win::UploadRate(uint32_t rate, uint32_t flag) {
    if (flag == 1) return;
    SteamWrapper* w = GetSteamWrapper();
    if (w == nullptr) return;
    rateToUpload_ = std::min<uint32_t>(rate, Gumo::kMaxRate);
    WriteRatingBackup(w->SaveFolder(), static_cast<int32_t>(rateToUpload_));
    hold_ = false;
    // Success is assumed here; the later upload steps only ever clear it, so a failure on either
    // board remains visible at the end.
    succeeded_ = true;
    // A board that failed takes an upload again (the upload turns its failure into a new request).
    CSteamLeaderboard* board = w->GetAreaLeaderboard(0);
    if (board->state() == kBoardIdle || board->state() == kBoardFailed) {
        uint8_t block[kProfileBlockSize];
        BuildProfileBlock(w->GetPersonaName().c_str(), block);
        board->UploadScore(static_cast<int32_t>(rateToUpload_), block, sizeof block);
    } else {
        // Busy with another request: the whole country's board keeps its rate; the hometown's
        // board still takes the new one.
        log::Warn("ranking: the rate is not uploaded to the whole country's board while it is busy");
        succeeded_ = false;
    }
    // Entered even when nothing was sent to the country's board: Update waits for the leaderboards
    // to become idle and then goes on to the hometown's board.
    state_ = kNationalUpload;
}

void Ranking_Win::DropRows() {
    rows_.clear();
    ownIndex_ = -1;
    boardWord_ = 0;
}

// The old rows go first, so a request that cannot start leaves an empty table and not the previous
// area's rows.
void Ranking_Win::RequestRanking(uint32_t area, uint32_t kind) {
    DropRows();
    SteamWrapper* w = GetSteamWrapper();
    CSteamLeaderboard* board = w != nullptr ? w->GetAreaLeaderboard(static_cast<int>(area)) : nullptr;
    hold_ = false;
    if (board == nullptr) {
        succeeded_ = false;
        state_ = kIdle;
        return;
    }
    requestedArea_ = area;
    if (kind == 0) {
        board->DownloadTop(Gumo::Online::kRankingRows);
    } else if (kind == 1) {
        // A range relative to the player's own entry: two places above to two below, at most five
        // rows.
        board->DownloadAroundUser(-2, 2);
    }
    succeeded_ = true;
    state_ = kDownload;
}

// The return value says nothing about the outcome; a request that could not start shows in
// succeeded_.
bool Ranking_Win::FetchOwnPositions() {
    SteamWrapper* w = GetSteamWrapper();
    succeeded_ = w != nullptr && w->GetAreaLeaderboard(0)->DownloadOwnEntry();
    hold_ = false;
    state_ = kNationalEntry;
    return true;
}

// Takes at most one step per call, and none while any leaderboard request runs, so the board
// states read below are final results.
void Ranking_Win::Update() {
    if (hold_ || state_ == kIdle) return;
    SteamWrapper* w = GetSteamWrapper();
    if (w == nullptr) {
        succeeded_ = false;
        state_ = kIdle;
        return;
    }
    if (w->IsLeaderboardBusy()) return;
    CSteamLeaderboard* area0 = w->GetAreaLeaderboard(0);
    switch (state_) {
    case kNationalUpload: {
        if (area0->state() == kBoardFailed) succeeded_ = false;
        uint8_t block[kProfileBlockSize];
        BuildProfileBlock(w->GetPersonaName().c_str(), block);
        // Sent even after the country's board failed, since the two uploads are independent.
        HometownBoard(*w)->UploadScore(static_cast<int32_t>(rateToUpload_), block, sizeof block);
        state_ = kHometownUpload;
        break;
    }
    case kHometownUpload:
        if (HometownBoard(*w)->state() == kBoardFailed) succeeded_ = false;
        state_ = kIdle;
        break;
    case kDownload: {
        const CSteamLeaderboard* board = w->GetAreaLeaderboard(static_cast<int>(requestedArea_));
        if (board->state() == kBoardFailed) {
            succeeded_ = false;
            state_ = kIdle;
            break;
        }
        const int count = std::min(board->entryCount(), Gumo::Online::kRankingRows);
        rows_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            uint8_t profile[kProfileBlockSize];
            std::memcpy(profile, board->details(i).data(), sizeof profile);
            rows_[static_cast<size_t>(i)] = MakeRankingRow(board->entry(i), profile);
            // ownIndex_ keeps the -1 set by DropRows when the player is not among the rows.
            if (board->entry(i).user == w->GetOwnUserId()) ownIndex_ = i;
        }
        state_ = kIdle;
        break;
    }
    case kNationalEntry:
        if (area0->state() == kBoardFailed) {
            succeeded_ = false;
            state_ = kIdle;
            break;
        }
        // Read before the hometown request below, because without a hometown board both steps use
        // area board 0.
        nationalPosition_ = FirstPosition(*area0);
        succeeded_ = HometownBoard(*w)->DownloadOwnEntry();
        state_ = kHometownEntry;
        break;
    case kHometownEntry: {
        const CSteamLeaderboard* board = HometownBoard(*w);
        hometownPosition_ = FirstPosition(*board);
        if (board->state() == kBoardFailed) succeeded_ = false;
        state_ = kIdle;
        break;
    }
    default:
        state_ = kIdle;
        break;
    }
}

NetworkRankingManager::~NetworkRankingManager() {
    NetworkManager* m = GetNetworkManager();
    if (m != nullptr && m->GetRanking() != nullptr) m->GetRanking()->DropRows();
}

// Asking for the current mode keeps the loaded boards. A change discards them all, and pointers
// from GetBoard become invalid.
void NetworkRankingManager::AllocateBoards(uint32_t mode) {
    if (mode == mode_) return;
    FreeBoards();
    if (mode == kFourBoards) boards_.assign(4, RankingBoard{});
    if (mode == kSixtyFourBoards) boards_.assign(64, RankingBoard{});
    mode_ = mode;
}

void NetworkRankingManager::FreeBoards() {
    boards_.clear();
    mode_ = kNoBoards;
}

RankingBoard* NetworkRankingManager::GetBoard(uint32_t i) { return i < boards_.size() ? &boards_[i] : nullptr; }

// Boards 0 and 1 cover the whole country, 2 and 3 the hometown; odd ones are centred on the
// player. For example, board 3 with hometown 12 requests area 12 with kind 1. A loaded board is
// not requested again.
void NetworkRankingManager::RequestBoard(uint32_t i) {
    if (i >= boards_.size() || boards_[i].loaded != 0) return;
    NetworkManager* m = GetNetworkManager();
    BaseRanking* ranking = m != nullptr ? m->GetRanking() : nullptr;
    if (ranking == nullptr) return;
    current_ = i;
    uint32_t area = 0;
    if (i == 2 || i == 3) {
        area = Gumo::Online::GetRecordHometown(*Gumo::GetLeagueRecord());
        if (area >= static_cast<uint32_t>(kAreaBoards)) area = 0;
    }
    ranking->RequestRanking(area, (i == 1 || i == 3) ? 1 : 0);
    state_ = kRequested;
}

// Needs result_ set beforehand: a failed board stays marked as not loaded and can be requested
// again.
void NetworkRankingManager::FillBoard(BaseRanking& ranking) {
    RankingBoard& b = boards_[current_];
    const std::vector<RankingRow>& rows = ranking.GetRows();
    b.boardWord = ranking.GetBoardWord();
    b.rowCount = static_cast<uint32_t>(std::min<size_t>(rows.size(), Gumo::Online::kRankingRows));
    b.ownIndex = ranking.GetOwnRowIndex();
    b.playerCount = b.rowCount > 0 ? ranking.GetPlayerCount() : 0;
    for (uint32_t i = 0; i < b.rowCount; ++i) b.rows[i] = rows[i];
    // With no rows the index becomes 0, which the range check below still rejects because 0 is not
    // less than 0.
    if (b.rowCount == 0) b.ownIndex = 0;
    if (b.ownIndex >= 0 && static_cast<uint32_t>(b.ownIndex) < b.rowCount) {
        const std::u16string name = Gumo::GetActiveUserName();
        char16_t* field = b.rows[b.ownIndex].name;
        // At most 17 units are copied into the cleared 18, so the name stays terminated.
        std::fill(field, field + 18, u'\0');
        std::copy_n(name.begin(), std::min<size_t>(name.size(), 17), field);
    }
    ranking.DropRows();
    b.loaded = result_ ? 1 : 0;
}

// Only the top lists, boards 0 and 2, are saved. True means copied, not changed, so each
// successful load of one leads to a save write.
bool NetworkRankingManager::CopyBoardToSave() const {
    if (current_ != 0 && current_ != 2) return false;
    const RankingBoard& b = boards_[current_];
    uint8_t* list = Gumo::GetNetworkSaveRecord() +
                    (current_ == 0 ? Gumo::Online::kNetNationalTopListOffset : Gumo::Online::kNetHometownTopListOffset);
    bytes::PutLe16(list + kSavedRowCount, static_cast<uint16_t>(b.rowCount));
    bytes::PutLe32(list + kSavedBoardWord, b.boardWord);
    bytes::PutLe16(list + kSavedOwnIndex, static_cast<uint16_t>(b.ownIndex));
    for (uint32_t i = 0; i < b.rowCount; ++i) {
        // Row 3, for example, has its name at 102, its rate at 686 and its position at 723. At
        // most 16 units are written into the 17 cleared ones, which leaves a terminator.
        uint8_t* name = list + kSavedNames + 34 * i;
        std::memset(name, 0, 34);
        for (int k = 0; k < 16 && b.rows[i].name[k] != 0; ++k) bytes::PutLe16(name + 2 * k, b.rows[i].name[k]);
        bytes::PutLe16(list + kSavedRates + 2 * i, static_cast<uint16_t>(b.rows[i].score));
        list[kSavedPositions + i] = static_cast<uint8_t>(b.rows[i].position);
    }
    static_assert(kSavedOwnIndex + 2 == kSavedListSize);
    return true;
}

// Returns true only when the saved position really changed, which spares a save write for an
// unchanged one.
bool NetworkRankingManager::StoreOwnPosition() const {
    const RankingBoard& b = boards_[current_];
    if (current_ > 3 || b.ownIndex < 0 || static_cast<uint32_t>(b.ownIndex) >= b.rowCount) return false;
    const int32_t position = b.rows[b.ownIndex].position;
    const bool national = current_ < 2;
    const int32_t saved = national ? Gumo::Online::GetNationalPosition() : Gumo::Online::GetHometownPosition();
    if (position == saved) return false;
    if (national) {
        Gumo::Online::SetNationalPosition(position);
    } else {
        Gumo::Online::SetHometownPosition(position);
    }
    return true;
}

void NetworkRankingManager::Update() {
    NetworkManager* m = GetNetworkManager();
    BaseRanking* ranking = m != nullptr ? m->GetRanking() : nullptr;
    if (ranking == nullptr) {
        result_ = true;
        return;
    }
    if (ranking->IsBusy()) return;
    result_ = ranking->IsSucceeded();
    switch (state_) {
    case kRequested: {
        if (mode_ != kFourBoards) break;  // the room list's boards are not filled here
        FillBoard(*ranking);
        bool changed = false;
        if (result_) {
            // Both calls run before their results are combined; joined directly with ||, a copied
            // list would skip storing the position.
            const bool copied = CopyBoardToSave();
            const bool stored = StoreOwnPosition();
            changed = copied || stored;
        }
        if (changed &&
            save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true) ==
                save::kSaveOk) {
            state_ = kSaving;
        } else {
            state_ = kIdle;
        }
        break;
    }
    case kSaving:
        // Any end of the write, failed or not, returns to idle; result_ reports the ranking
        // request, not the save.
        if (save::PollSaveBlockWrites() != save::kSaveBusy) state_ = kIdle;
        break;
    default:
        break;
    }
}

}  // namespace gumo::net
