/*
 * Drives one store leaderboard through asynchronous calls, with state_ naming the step in
 * progress. A request starts a store call, binds a callback to it and sets the state; the callback
 * keeps what arrived and moves the state to idle, to failed or to the next step. Score downloads
 * share one path that refills entries_ and details_, which a later file download indexes. A replay
 * upload chains score, share and attach, and then hands the same details to the linked board.
 * FindOrCreate has to succeed first, since the other requests pass on the handle it yields.
 */
#include "network/leaderboard.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "network/steam_wrapper.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {

// The write and the later share both build the name here, so they reach the same file. Id 42 gives
// "42_replay.dat"; the longest id has 20 digits, which makes 32 bytes with the terminator and fits
// the buffer.
std::string CloudFileName(uint64_t ownId) {
    char name[40];
    std::snprintf(name, sizeof name, "%" PRIu64 "_replay.dat", ownId);
    return name;
}

}  // namespace

// The own id is read once, here, so the wrapper must be non-null and already have its client.
CSteamLeaderboard::CSteamLeaderboard(SteamWrapper* wrapper, std::string name)
    : wrapper_(wrapper), name_(std::move(name)), ownId_(wrapper->client()->GetSteamID()) {}

// Old results and the old handle are dropped before the call, so a search that fails leaves
// nothing readable from an earlier one.
bool CSteamLeaderboard::FindOrCreate() {
    file_.clear();
    handle_ = 0;
    entries_.clear();
    details_.clear();
    store::Client* c = wrapper_->client();
    const store::CallHandle call = c->FindOrCreateLeaderboard(name_, store::kSortDescending, store::kDisplayNumeric);
    if (call == 0) {
        state_ = kBoardFailed;
        return false;
    }
    // This callback and those below capture this, so the object has to stay at its address while a
    // call is out.
    findResult_.Set(c, call, [this](const store::LeaderboardFindResult& r, bool io) { OnFound(r, io); });
    state_ = kBoardFind;
    return true;
}

void CSteamLeaderboard::OnFound(const store::LeaderboardFindResult& r, bool io) {
    // io reports that the call itself failed, in which case the answer's fields mean nothing. On
    // failure handle_ keeps the 0 set by FindOrCreate.
    if (r.found != 0 && !io && r.board != 0) {
        handle_ = r.board;
        state_ = kBoardIdle;
    } else {
        state_ = kBoardFailed;
    }
}

// Gate of the download requests: failed counts as idle again, while a busy board refuses. The
// refusal itself is recorded as failed, so callers should wait for the running request to end
// before asking again.
bool CSteamLeaderboard::BeginRequest() {
    if (state_ == kBoardFailed) state_ = kBoardIdle;
    if (state_ != kBoardIdle) {
        state_ = kBoardFailed;
        return false;
    }
    return true;
}

void CSteamLeaderboard::Fail() { state_ = kBoardFailed; }

// Common tail of the score downloads: a call handle of 0 means the store refused, and no callback
// would ever come.
bool CSteamLeaderboard::Download(store::CallHandle call) {
    if (call == 0) {
        Fail();
        return false;
    }
    downloadResult_.Set(wrapper_->client(), call,
                        [this](const store::LeaderboardScoresDownloaded& r, bool io) { OnDownloaded(r, io); });
    state_ = kBoardDownloadEntries;
    return true;
}

bool CSteamLeaderboard::DownloadEntries(int kind) {
    if (!BeginRequest()) return false;
    // Checked before the cast, so a kind such as 3 fails without reaching the store.
    if (kind < store::kRequestGlobal || kind > store::kRequestFriends) {
        Fail();
        return false;
    }
    return Download(wrapper_->client()->DownloadLeaderboardEntries(handle_, static_cast<store::LeaderboardRequest>(kind), 0, 50));
}

bool CSteamLeaderboard::DownloadTop(int last) {
    if (!BeginRequest()) return false;
    return Download(wrapper_->client()->DownloadLeaderboardEntries(handle_, store::kRequestGlobal, 0, last));
}

bool CSteamLeaderboard::DownloadAroundUser(int first, int last) {
    if (!BeginRequest()) return false;
    return Download(wrapper_->client()->DownloadLeaderboardEntries(handle_, store::kRequestAroundUser, first, last));
}

bool CSteamLeaderboard::DownloadEntriesForUsers(const uint64_t* ids, int count) {
    if (!BeginRequest()) return false;
    if (ids == nullptr || count < 1) {
        Fail();
        return false;
    }
    return Download(wrapper_->client()->DownloadLeaderboardEntriesForUsers(handle_, ids, count));
}

// A list of one; it points at a member, not at a temporary.
bool CSteamLeaderboard::DownloadOwnEntry() { return DownloadEntriesForUsers(&ownId_, 1); }

void CSteamLeaderboard::OnDownloaded(const store::LeaderboardScoresDownloaded& r, bool io) {
    entries_.clear();
    details_.clear();
    if (io || r.count < 0) {
        Fail();
        return;
    }
    int count = r.count;
    // The count sizes both vectors, so it is bounded first: an answer of 250 entries keeps indices
    // 0 to 99.
    if (count > kMaxBoardEntries) {
        log::Warn("leaderboard %s: %d entries, the first %d kept", name_.c_str(), count, kMaxBoardEntries);
        count = kMaxBoardEntries;
    }
    entries_.resize(static_cast<size_t>(count));
    details_.assign(static_cast<size_t>(count), Details{});
    const store::Client* c = wrapper_->client();
    for (int i = 0; i < count; ++i) {
        // One unreadable entry discards the whole download, so readers never see a half-filled
        // board and both vectors keep equal lengths.
        if (!c->GetDownloadedLeaderboardEntry(r.entries, i, &entries_[i], details_[i].data(), kMaxDetails)) {
            entries_.clear();
            details_.clear();
            Fail();
            return;
        }
        // Details beyond the entry's own count stay zero.
        const int n = std::clamp(entries_[i].detailCount, 0, kMaxDetails);
        // With a count of 5, integers 5 to 63 are zeroed; a count of 200 is clamped to 64 and
        // zeroes none, and -1 zeroes them all.
        std::fill(details_[i].begin() + n, details_[i].end(), 0);
    }
    state_ = kBoardIdle;
}

bool CSteamLeaderboard::DownloadEntryFile(int index) {
    if (!BeginRequest()) return false;
    // The index refers to the latest score download; an entry without an attached file fails here.
    if (index < 0 || index >= entryCount() || entries_[index].ugc == store::kUgcNone) {
        Fail();
        return false;
    }
    store::Client* c = wrapper_->client();
    const store::CallHandle call = c->UGCDownload(entries_[index].ugc, 0);
    if (call == 0) {
        Fail();
        return false;
    }
    fileResult_.Set(c, call, [this](const store::RemoteStorageDownloadUGCResult& r, bool io) { OnFile(r, io); });
    state_ = kBoardDownloadFile;
    return true;
}

void CSteamLeaderboard::OnFile(const store::RemoteStorageDownloadUGCResult& r, bool io) {
    file_.clear();
    // The size is tested before the resize, because a negative one would turn into a huge size_t.
    if (r.result != store::kResultOk || io || r.size < 0 || r.size > kMaxFileBytes) {
        Fail();
        return;
    }
    file_.resize(static_cast<size_t>(r.size));
    const int32_t read = wrapper_->client()->UGCRead(r.ugc, file_.data(), r.size, 0, 2);
    // A short read discards the buffer, so file() holds either the whole file or nothing.
    if (read != r.size) {
        file_.clear();
        Fail();
        return;
    }
    state_ = kBoardIdle;
}

void CSteamLeaderboard::SetOutgoing(const void* details, uint32_t bytes) {
    outgoing_.fill(0);
    // Ten bytes become three integers, the last padded with two zero bytes; 300 bytes would be 75
    // integers and are cut to 64, of which 256 bytes are copied.
    outgoingCount_ = std::min<uint32_t>((bytes + 3) / 4, kMaxDetails);
    if (details != nullptr) std::memcpy(outgoing_.data(), details, std::min<uint32_t>(bytes, outgoingCount_ * 4));
}

bool CSteamLeaderboard::UploadScore(int32_t score, const void* details, uint32_t bytes) {
    if (state_ == kBoardFailed) state_ = kBoardIdle;
    // Unlike the downloads, a busy board refuses here without touching the state, so the running
    // request goes on undisturbed.
    if (state_ != kBoardIdle) return false;
    SetOutgoing(details, bytes);
    store::Client* c = wrapper_->client();
    const store::CallHandle call = c->UploadLeaderboardScore(handle_, store::kUploadForceUpdate, score, outgoing_.data(),
                                                             static_cast<int>(outgoingCount_));
    if (call == 0) {
        Fail();
        return false;
    }
    uploadResult_.Set(c, call, [this](const store::LeaderboardScoreUploaded& r, bool io) {
        state_ = r.success != 0 && !io ? kBoardIdle : kBoardFailed;
    });
    state_ = kBoardUploadScore;
    return true;
}

bool CSteamLeaderboard::UploadReplayScore(const void* file, int32_t size, const void* details, uint32_t bytes,
                                          int32_t firstScore, int32_t secondScore) {
    if (state_ == kBoardFailed) state_ = kBoardIdle;
    if (state_ != kBoardIdle) {
        EndReplayStep(false);
        return false;
    }
    store::Client* c = wrapper_->client();
    if (size > 0) {
        const std::string name = CloudFileName(ownId_);
        // A failed write uses Fail, not EndReplayStep: BeginCloudUpload has not run yet for this
        // file, so there is no pending upload to take back.
        if (file == nullptr || !c->FileWrite(name, file, size)) {
            Fail();
            return false;
        }
        wrapper_->BeginCloudUpload(name);
    }
    // Both scores are kept because OnAttached passes them on to the linked board long after this
    // call has returned.
    firstScore_ = firstScore;
    secondScore_ = secondScore;
    SetOutgoing(details, bytes);
    const store::CallHandle call = c->UploadLeaderboardScore(handle_, store::kUploadForceUpdate,
                                                             useSecondScore_ ? secondScore : firstScore,
                                                             outgoing_.data(), static_cast<int>(outgoingCount_));
    if (call == 0) {
        EndReplayStep(false);
        return false;
    }
    uploadResult_.Set(c, call, [this](const store::LeaderboardScoreUploaded& r, bool io) { OnReplayUploaded(r, io); });
    state_ = kBoardUploadReplay;
    return true;
}

// Common end of the chain for success and failure, so each board that finishes also reports it to
// the wrapper's pending count.
void CSteamLeaderboard::EndReplayStep(bool ok) {
    wrapper_->EndCloudUpload();
    state_ = ok ? kBoardIdle : kBoardFailed;
}

// The file is shared only once the score is accepted, as the attach step needs an entry to attach
// to.
void CSteamLeaderboard::OnReplayUploaded(const store::LeaderboardScoreUploaded& r, bool io) {
    if (r.success == 0 || io) {
        EndReplayStep(false);
        return;
    }
    store::Client* c = wrapper_->client();
    const store::CallHandle call = c->FileShare(CloudFileName(ownId_));
    if (call == 0) {
        EndReplayStep(false);
        return;
    }
    shareResult_.Set(c, call, [this](const store::RemoteStorageFileShareResult& s, bool e) { OnShared(s, e); });
    state_ = kBoardFileShare;
}

void CSteamLeaderboard::OnShared(const store::RemoteStorageFileShareResult& r, bool io) {
    if (r.result != store::kResultOk || io) {
        EndReplayStep(false);
        return;
    }
    store::Client* c = wrapper_->client();
    const store::CallHandle call = c->AttachLeaderboardUGC(handle_, r.ugc);
    if (call == 0) {
        EndReplayStep(false);
        return;
    }
    attachResult_.Set(c, call, [this](const store::LeaderboardUGCSet& s, bool e) { OnAttached(s, e); });
    state_ = kBoardAttach;
}

void CSteamLeaderboard::OnAttached(const store::LeaderboardUGCSet& r, bool io) {
    const bool ok = r.result == store::kResultOk && !io;
    EndReplayStep(ok);
    // A failure stops here and the linked board is not started. The details survive the hand-over
    // unchanged: a count of 3 is passed as 12 bytes, which rounds to 3 again.
    if (ok && linked_ != nullptr) {
        linked_->UploadReplayScore(nullptr, 0, outgoing_.data(), outgoingCount_ * 4, firstScore_, secondScore_);
    }
}

bool CSteamLeaderboard::GetEntryUserId(uint64_t* out, int index) const {
    // On a bad index *out is left untouched.
    if (index < 0 || index >= entryCount()) return false;
    *out = entries_[index].user;
    return true;
}

}  // namespace gumo::net
