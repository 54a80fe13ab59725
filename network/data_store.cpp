/*
 * Runs leaderboard requests one at a time as a small state machine. A request method records its
 * arguments, sets the state and starts a transfer; Update waits until the boards are idle and
 * turns what they hold into a result. Some requests chain: a league refresh becomes a profile
 * upload, which becomes a fetch of the own position, and the success flag then speaks for the last
 * step. Pointers given to a list or download request are kept until Update fills them, so the
 * caller's buffers must live until the request ends.
 */
#include "network/data_store.h"

#include <algorithm>
#include <cstring>

#include "network/network_manager.h"
#include "network/ranking.h"
#include "network/steam_wrapper.h"
#include "src/game/online/league_rules.h"
#include "src/system/core/date.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {

// Shared by every data store: the downloads a registration check may still make.
int g_registrationRetries = 0;

// Null without a store wrapper; the request methods that use it turn that into a false return.
CSteamLeaderboard* AreaBoard0() {
    SteamWrapper* w = GetSteamWrapper();
    return w != nullptr ? w->GetAreaLeaderboard(0) : nullptr;
}

// The index of the own entry among a board's downloaded entries, or -1.
int FindOwnEntry(const CSteamLeaderboard& board, uint64_t ownId) {
    for (int i = 0; i < board.entryCount(); ++i)
        if (board.entry(i).user == ownId) return i;
    return -1;
}

// The ranking module's position wins when that module exists. Otherwise the one kept by
// Gumo::Online is used, which the kOwnPosition step updates.
int32_t NationalPositionForUpload() {
    NetworkManager* m = GetNetworkManager();
    if (m != nullptr && m->GetRanking() != nullptr) return m->GetRanking()->GetNationalPosition();
    return Gumo::Online::GetNationalPosition();
}

}  // namespace

bool DataStore_Win::CheckRegistration() {
    succeeded_ = false;
    registered_ = false;
    spare_ = false;
    g_registrationRetries = kRegistrationRetries;
    state_ = kCheck;
    CSteamLeaderboard* board = AreaBoard0();
    return board != nullptr && board->DownloadOwnEntry();
}

bool DataStore_Win::UploadProfile() {
    hold_ = false;
    succeeded_ = false;
    CSteamLeaderboard* board = AreaBoard0();
    // A failed board counts as free, so one failed transfer does not block later uploads.
    if (board == nullptr || (board->state() != kBoardIdle && board->state() != kBoardFailed)) {
        log::Warn("data store: the profile is not uploaded while its board is busy");
        state_ = kIdle;
        return false;
    }
    registered_ = false;
    state_ = kProfileUpload;
    uint8_t block[kProfileBlockSize];
    BuildProfileBlock(GetSteamWrapper()->GetPersonaName().c_str(), block);
    return board->UploadScore(GetLeagueRecord()->rate, block, sizeof block);
}

bool DataStore_Win::UploadReplay(const uint8_t* file, uint32_t size, const ReplayHeaderHolder* holder) {
    hold_ = false;
    succeeded_ = false;
    state_ = kReplayUpload;
    SteamWrapper* w = GetSteamWrapper();
    CSteamLeaderboard* board = w != nullptr ? w->GetReplayLeaderboard(0) : nullptr;
    if (board == nullptr || holder == nullptr || file == nullptr || size == 0) {
        state_ = kIdle;
        return false;
    }
    uint32_t now = 0;
    GetPackedDateTime(&now);
    uint8_t packed[kPackedDescriptionBytes];
    PackReplayDescription(holder->header, now, packed);
    int32_t uploadDate;
    // Offset 214 is not a multiple of 4, so the date is copied out rather than read through a cast
    // pointer. Taking it from the packed bytes keeps the value passed separately equal to the one
    // in the details.
    std::memcpy(&uploadDate, packed + 214, 4);
    return board->UploadReplayScore(file, static_cast<int32_t>(size), packed, kPackedDescriptionSize,
                                    NationalPositionForUpload(), uploadDate);
}

bool DataStore_Win::FetchOwnPosition() {
    hold_ = false;
    succeeded_ = false;
    state_ = kOwnPosition;
    CSteamLeaderboard* board = AreaBoard0();
    return board != nullptr && board->DownloadOwnEntry();
}

bool DataStore_Win::List(ReplayInfoList* out, uint32_t boardKind, int requestKind) {
    output_ = out;
    hold_ = false;
    succeeded_ = false;
    state_ = kReplayList;
    boardKind_ = boardKind;
    SteamWrapper* w = GetSteamWrapper();
    CSteamLeaderboard* board = w != nullptr ? w->GetReplayLeaderboard(boardKind) : nullptr;
    return board != nullptr && board->DownloadEntries(requestKind);
}

bool DataStore_Win::DownloadReplay(uint8_t* destination, size_t capacity, const ReplayInfoRecord* record) {
    destination_ = destination;
    capacity_ = capacity;
    hold_ = false;
    succeeded_ = false;
    state_ = kReplayDownload;
    SteamWrapper* w = GetSteamWrapper();
    CSteamLeaderboard* board = w != nullptr && record != nullptr ? w->GetReplayLeaderboard(record->boardKind) : nullptr;
    // This check is what lets Update copy a fixed 92788 bytes. A buffer sized for the bare
    // 92784-byte image is refused, because the order byte and the three zero bytes would not fit.
    if (board == nullptr || destination == nullptr || capacity < kReplayFileBytes) {
        state_ = kIdle;
        return false;
    }
    boardKind_ = record->boardKind;
    // The index counts in the board's current entries, so the record must come from that board's
    // latest listing.
    return board->DownloadEntryFile(static_cast<int>(record->index));
}

void DataStore_Win::RefreshLeagueData() {
    if (state_ == kIdle) {
        state_ = kLeagueRefresh;
        succeeded_ = false;
    } else {
        // Several refreshes asked for during one request collapse into this flag and cause a
        // single upload. The league record is read only when that upload starts, so it carries the
        // latest values.
        refreshPending_ = true;
    }
}

void DataStore_Win::Update() {
    SteamWrapper* w = GetSteamWrapper();
    // Tested before the idle return, so a deferred refresh begins on the first update after the
    // other request ended. IsBusy reports the flag too, so a caller polling it sees no idle gap in
    // between.
    if (state_ == kIdle && refreshPending_) {
        refreshPending_ = false;
        state_ = kLeagueRefresh;
        succeeded_ = false;
    }
    if (state_ == kIdle || hold_) return;
    if (w == nullptr) {
        succeeded_ = false;
        Finish();
        return;
    }
    if (w->IsLeaderboardBusy()) return;
    // The result covers the boards as a whole: a failure on a board the request did not use fails
    // it as well.
    const bool ok = w->HasNoFailedLeaderboard();
    CSteamLeaderboard* area0 = w->GetAreaLeaderboard(0);
    switch (state_) {
    case kCheck:
        succeeded_ = ok;
        if (!ok) {
            Finish();
            break;
        }
        if (FindOwnEntry(*area0, w->GetOwnUserId()) >= 0) registered_ = true;
        // A missing entry is asked for again while retries remain. The count goes 3, 2, 1, 0, and
        // the fourth download without the entry ends the check. Success stays true then, since it
        // only says that the downloads worked; IsRegistered holds the answer.
        if (registered_ || g_registrationRetries < 1) {
            state_ = kCheckDecided;
        } else {
            --g_registrationRetries;
            succeeded_ = area0->DownloadOwnEntry();
        }
        break;
    case kCheckDecided:
        Finish();
        break;
    case kProfileUpload:
        succeeded_ = ok;
        if (!ok) {
            Finish();
            break;
        }
        registered_ = true;
        // This resets the success flag and moves the state to kOwnPosition, so the whole upload
        // succeeds only if the own entry can also be read back.
        FetchOwnPosition();
        break;
    case kLeagueRefresh:
        // The boards are idle: the profile block carries the league record as the result left it.
        UploadProfile();
        break;
    case kReplayUpload:
        succeeded_ = ok;
        Finish();
        break;
    case kOwnPosition: {
        const int own = ok ? FindOwnEntry(*area0, w->GetOwnUserId()) : -1;
        succeeded_ = own >= 0;
        // A negative rank is stored as 0. When the entry is missing, the stored position stays as
        // it was.
        if (own >= 0) Gumo::Online::SetNationalPosition(std::max(area0->entry(own).globalRank, 0));
        Finish();
        break;
    }
    case kReplayDownload: {
        const CSteamLeaderboard* board = w->GetReplayLeaderboard(boardKind_);
        // A longer file passes too, but only its first 92788 bytes are copied.
        succeeded_ = ok && board != nullptr && board->file().size() >= kReplayFileBytes;
        if (ok && !succeeded_) log::Warn("data store: a downloaded replay file is too short");
        if (succeeded_) std::memcpy(destination_, board->file().data(), kReplayFileBytes);
        Finish();
        break;
    }
    case kReplayList: {
        succeeded_ = ok;
        if (!ok || output_ == nullptr) {
            Finish();
            break;
        }
        // Cleared only after a good download, so a failed listing leaves the caller's previous
        // records in place.
        output_->records.clear();
        const CSteamLeaderboard* board = w->GetReplayLeaderboard(boardKind_);
        for (int i = 0; i < board->entryCount(); ++i) {
            ReplayInfoRecord r{};
            uint8_t packed[kPackedDescriptionBytes];
            std::memcpy(packed, board->details(i).data(), sizeof packed);
            UnpackReplayDescription(packed, r.header);
            r.ownerId = board->entry(i).user;
            r.ownerId2 = r.ownerId;
            // DownloadReplay later uses this index together with the board kind to find the
            // entry's file.
            r.index = static_cast<uint32_t>(i);
            r.boardKind = boardKind_;
            output_->records.push_back(r);
        }
        Finish();
        break;
    }
    default:
        Finish();
        break;
    }
}

}  // namespace gumo::net
