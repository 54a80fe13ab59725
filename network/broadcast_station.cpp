// The broadcast station's data manager (see broadcast_station.h for the request states and rules).
#include "network/broadcast_station.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "network/authentication.h"
#include "network/network_manager.h"
#include "network/ranking.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/system/core/bytes.h"
#include "src/system/core/date.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"

namespace gumo::net {
namespace broadcast_station {

constexpr uint32_t kNewcomerBoard = 183;  // the area board whose top makes known list B
// This and the offsets below count bytes from the start of a replay header. The flag word is 32
// bits, little-endian; merging the lists sets bit 1 for a recent post and bit 2 for one that came
// from the friends list.
constexpr size_t kFlagWord = 12;
constexpr size_t kDownloadedMark = 16;
constexpr size_t kPostMark = 17;
// Two bytes, one for each side, at 18 and 19; SideOrder reads them to sort the merged list.
constexpr size_t kSideCodes = 18;
constexpr size_t kFriendMark = 30;
constexpr size_t kPosterName = 316;
constexpr size_t kPosterNameUnits = 18;
constexpr size_t kPosterNameBytes = 36;
// A 16-bit year counted from 2000, then one byte each for month, day, hour and minute (352..357).
constexpr size_t kUploadDate = 352;
constexpr uint32_t kSlots = save::kReplaySlotCount;
constexpr uint32_t kNetworkBlockSize = 6640;

NetworkRadioManager* g_instance = nullptr;
// Zero means that the real clock is used; another value replaces it in Now.
uint32_t g_clock = 0;

NetworkManager* Manager() { return GetNetworkManager(); }
BaseDataStore* Store() { return Manager() != nullptr ? Manager()->GetDataStore() : nullptr; }
BaseRanking* Ranking() { return Manager() != nullptr ? Manager()->GetRanking() : nullptr; }
// Null when there is no manager and also when the authentication module is of another type, so
// callers test the result before use.
AuthenticationInet_Win* Auth() {
    return Manager() != nullptr ? dynamic_cast<AuthenticationInet_Win*>(Manager()->GetAuthentication()) : nullptr;
}
// A missing store counts as not busy. Steps that need the store must therefore test for null
// themselves, or they would go on without one.
bool StoreBusy() { return Store() != nullptr && Store()->IsBusy(); }
save::ExtSaveDataUtility* Utility() { return save::ExtSaveDataUtility::GetInstance(); }
bool UtilityBusy() { return Utility() != nullptr && Utility()->IsBusy(); }
uint8_t* Netw() { return Gumo::GetNetworkSaveRecord(); }

bool IsReplayHeader(const uint8_t* h) { return std::memcmp(h, "GREC", 4) == 0; }

// FNV-1a over a replay's match (the player entries and the body, not the header that a post and a
// download mark), for the log: poster and viewer name the same match with the same number.
uint64_t MatchHash(const uint8_t* nativeImage) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = save::kReplayHeaderSize; i < kStationImageSize; ++i) h = (h ^ nativeImage[i]) * 1099511628211ull;
    return h;
}

// The smaller non-zero side code when it is 1..11, else 12 (placed last).
int SideOrder(const uint8_t* header) {
    const int a = header[kSideCodes], b = header[kSideCodes + 1];
    int k = 0;
    if (a != 0 && b != 0) {
        k = std::min(a, b);
    } else {
        k = a != 0 ? a : b;
    }
    // Codes 5 and 3 give 3, 0 and 7 give 7, and 0 and 0 give 12. The result is within 1..12 for
    // any header, which MergeStationLists relies on to place every record.
    return k >= 1 && k <= 11 ? k : 12;
}

}  // namespace broadcast_station

namespace bs = broadcast_station;

// Checks a downloaded file and converts it to native byte order. *native is replaced only when
// every check has passed, and *why is set only on failure; either pointer may be null. Bytes
// beyond kImageWithOrderSize are ignored.
bool CheckDownloadedReplay(const uint8_t* file, size_t size, std::vector<uint8_t>* native, std::string* why) {
    if (file == nullptr || size < Gumo::Replay::kImageWithOrderSize) {
        if (why != nullptr) *why = "the replay file holds " + std::to_string(size) + " bytes, too few for a replay";
        return false;
    }
    std::vector<uint8_t> out;
    std::string error;
    if (!Gumo::Replay::LoadReplayImage(file, Gumo::Replay::kImageWithOrderSize, &out, &error)) {
        if (why != nullptr) *why = error;
        return false;
    }
    // Read from the converted image, not from the file, whose byte order may differ.
    const uint8_t version = out[Gumo::Replay::Hdr::kVersion];
    if (version != Gumo::Replay::kVersion && version != Gumo::Replay::kOldVersion) {
        if (why != nullptr) *why = "replay version " + std::to_string(version) + " is not one this game plays";
        return false;
    }
    if (native != nullptr) *native = std::move(out);
    return true;
}

bool IsRecentPost(const uint8_t* header, uint32_t now) {
    const int year = bytes::Le16(header + bs::kUploadDate) + 2000;
    // Days from the upload to now, rounded to the nearest whole day.
    const int days = DaysBetween(year, header[bs::kUploadDate + 2], header[bs::kUploadDate + 3],
                                 header[bs::kUploadDate + 4], header[bs::kUploadDate + 5],
                                 static_cast<int>(PackedYear(now)) + 2000, static_cast<int>(PackedMonth(now)),
                                 static_cast<int>(PackedDay(now)), static_cast<int>(PackedHour(now)),
                                 static_cast<int>(PackedMinute(now)));
    // Seven days still count and eight do not. The absolute value lets a post dated slightly ahead
    // of this clock, for example by a poster in another time zone, count as recent too.
    return std::abs(days) < 8;
}

// Two entries are the same when the owner and all 36 bytes of the poster name match; the replay
// itself is not compared. Returns the index of the first match or -1.
int32_t FindStationEntry(const ReplayInfoList& list, const ReplayInfoRecord& entry) {
    for (size_t i = 0; i < list.records.size(); ++i) {
        const ReplayInfoRecord& r = list.records[i];
        if (r.ownerId == entry.ownerId &&
            std::memcmp(r.header + bs::kPosterName, entry.header + bs::kPosterName, bs::kPosterNameBytes) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Joins the three lists into one without duplicates and orders it by side code. The first entry of
// an owner and name wins, in the order list0, list1, friends, so a post already found in the first
// two does not get the friend bit.
void MergeStationLists(ReplayInfoList* list0, ReplayInfoList* list1, ReplayInfoList* friends, uint32_t now,
                       ReplayInfoList* merged) {
    ReplayInfoList work;
    work.records.reserve(list0->records.size() + list1->records.size() + friends->records.size());
    ReplayInfoList* sources[3] = {list0, list1, friends};
    for (int s = 0; s < 3; ++s) {
        for (ReplayInfoRecord& r : sources[s]->records) {
            if (FindStationEntry(work, r) >= 0) continue;
            uint32_t flags = 0;
            if (IsRecentPost(r.header, now)) flags |= 1u;
            if (s == 2) flags |= 2u;
            const uint32_t word = bytes::Le32(r.header + bs::kFlagWord) | flags;
            // r refers to the source list, so the flags are set there as well as in the merged
            // copy. Bits already in the word are kept.
            bytes::PutLe32(r.header + bs::kFlagWord, word);
            work.records.push_back(r);
        }
    }
    merged->records.clear();
    merged->records.reserve(work.records.size());
    // One pass for each side code keeps the source order among equal codes, and since SideOrder
    // stays within 1..12 each record is copied exactly once.
    for (int k = 1; k <= 12; ++k)
        for (const ReplayInfoRecord& r : work.records)
            if (bs::SideOrder(r.header) == k) merged->records.push_back(r);
}

// ---- NetworkRadioManager ----

NetworkRadioManager* NetworkRadioManager::Create() {
    if (bs::g_instance == nullptr) bs::g_instance = new NetworkRadioManager();
    return bs::g_instance;
}

NetworkRadioManager* NetworkRadioManager::Get() { return bs::g_instance; }

// Drops the ranking module's rows, which a refresh may have left loaded, and clears the pointer so
// that Get returns null and Create can build a new manager.
void NetworkRadioManager::Destroy() {
    if (bs::g_instance == nullptr) return;
    if (BaseRanking* r = bs::Ranking()) r->DropRows();
    delete bs::g_instance;
    bs::g_instance = nullptr;
}

void NetworkRadioManager::SetClockForTesting(uint32_t packedNow) { bs::g_clock = packedNow; }

NetworkRadioManager::NetworkRadioManager() {
    const uint32_t counter = bytes::Le32(bs::Netw() + StationSave::kRefreshCounter);
    // A counter outside 1..4, such as the 0 of an empty save, starts at 1, so that
    // StoreKnownList's cycle stays in range.
    refreshCounter_ = counter >= 1 && counter <= 4 ? counter : 1;
    image_.assign(kReplayFileBytes, 0);
}

// The clock set for testing comes first and is returned as it is. Otherwise the packed date comes
// from an idle authentication module, or directly from the system, and only its low 27 bits are
// kept.
uint32_t NetworkRadioManager::Now() const {
    if (bs::g_clock != 0) return bs::g_clock;
    uint32_t now = 0;
    if (const AuthenticationInet_Win* a = bs::Auth(); a != nullptr && !a->IsBusy()) {
        a->GetCurrentDate(&now);
    } else {
        GetPackedDateTime(&now);
    }
    return now & 0x07FFFFFFu;
}

uint32_t NetworkRadioManager::EntryFlags(uint32_t index, uint32_t kind) const {
    const ReplayInfoList& l = GetReplayList(kind);
    return index < l.records.size() ? bytes::Le32(l.records[index].header + bs::kFlagWord) : 0;
}

// Common entry of the requests: refuses while another one runs, and clears the last result and
// error so that they cannot be taken for the new request's. The work itself begins with the next
// Update.
bool NetworkRadioManager::Begin(uint32_t state) {
    if (IsBusy()) return false;
    state_ = state;
    done_ = false;
    lastError_.clear();
    return true;
}

// Ends the running request as failed. The state goes back to 0 so that a new request can start,
// and the reason stays in lastError_ until the next Begin.
void NetworkRadioManager::Fail(const std::string& why) {
    lastError_ = why;
    log::Warn("station: %s", why.c_str());
    done_ = false;
    state_ = 0;
}

bool NetworkRadioManager::RequestRefresh() {
    if (IsBusy()) return false;
    // Lists loaded earlier are reused: the request is done at once, without a state change or any
    // network traffic.
    if (flags_ & kListsLoaded) {
        done_ = true;
        return true;
    }
    return Begin(1);
}

bool NetworkRadioManager::RequestDownload(uint8_t* destination, uint32_t index, uint32_t kind) {
    if (IsBusy() || lists_[2].records.empty()) return false;
    // The index must fit both the merged list and the list of the chosen kind, since state 20
    // takes its record from the latter.
    if (index >= lists_[2].records.size() || index >= GetReplayList(kind).records.size()) return false;
    // Only the pointer is kept. State 21 copies kStationImageSize bytes to it, so the buffer must
    // live until the request ends; null is allowed and skips the copy.
    destination_ = destination;
    downloadIndex_ = index;
    downloadKind_ = kind;
    return Begin(20);
}

bool NetworkRadioManager::RequestEntryAction(uint32_t index, uint32_t) {
    if (IsBusy() || index >= lists_[2].records.size()) return false;
    return Begin(23);
}

bool NetworkRadioManager::RequestSavedHeaders() {
    if (IsBusy()) return false;
    // The headers are read once and kept. A finished download or a deletion clears the flag, and
    // the next request then reads them again.
    if (flags_ & kHeadersLoaded) {
        done_ = true;
        return true;
    }
    return Begin(25);
}

bool NetworkRadioManager::RequestPost(uint32_t listed) {
    if (IsBusy()) return false;
    argument_ = listed;
    return Begin(27);
}

// Deletes a batch of saved replays. listedBatch, if given, must hold 50 entries; negative ones are
// unused.
bool NetworkRadioManager::RequestDeleteSaved(uint32_t listed, const int32_t* listedBatch) {
    if (IsBusy()) return false;
    for (uint32_t i = 0; i < 50; ++i) {
        // The table holds save slots, not listing positions. With listed_ = {0, 3, 7} the entry 2
        // becomes slot 7; an unused or unlisted entry becomes -1, stored as 0xFFFFFFFF.
        const int32_t slot = listedBatch != nullptr && listedBatch[i] >= 0 ? GetSavedSlot(static_cast<uint32_t>(listedBatch[i])) : -1;
        deleteTable_[i] = static_cast<uint32_t>(slot);
    }
    argument_ = listed;
    return Begin(31);
}

bool NetworkRadioManager::RequestDeleteOne(uint32_t listed) {
    if (IsBusy()) return false;
    argument_ = listed;
    return Begin(30);
}

// Reads a saved replay without posting it. On success the replay is left in the save utility's
// replay record, where the caller finds it.
bool NetworkRadioManager::RequestReadSaved(uint32_t listed) {
    if (IsBusy()) return false;
    argument_ = listed;
    return Begin(33);
}

bool NetworkRadioManager::RequestWriteFlags(uint32_t listed) {
    if (IsBusy()) return false;
    argument_ = listed;
    return Begin(35);
}

// Maps a position in the listing to its save slot: with listed_ = {1, 4, 9}, position 2 gives slot
// 9. A position past the end gives -1, which the callers treat as no replay.
int32_t NetworkRadioManager::GetSavedSlot(uint32_t listed) const {
    return listed < listed_.size() ? static_cast<int32_t>(listed_[listed]) : -1;
}

// The pointer leads into headers_, so its content changes when the headers are read again. Null
// when the position is not listed or no headers were read.
const uint8_t* NetworkRadioManager::GetSavedReplayHeader(uint32_t listed) const {
    const int32_t slot = GetSavedSlot(listed);
    return slot >= 0 && !headers_.empty() ? &headers_[static_cast<size_t>(slot) * save::kReplayHeaderSize] : nullptr;
}

uint32_t NetworkRadioManager::GetSavedReplayFlags(uint32_t listed) const {
    const uint8_t* h = GetSavedReplayHeader(listed);
    return h != nullptr ? bytes::Le32(h + bs::kFlagWord) : 0;
}

void NetworkRadioManager::SetSavedReplayFlags(uint32_t listed, uint32_t bits) {
    // The cast is valid because headers_ belongs to this non-const object. Only the copy in memory
    // changes; the save file gets it through RequestWriteFlags, WriteFlagsNow or
    // WriteAllHeadersNow.
    if (uint8_t* h = const_cast<uint8_t*>(GetSavedReplayHeader(listed))) bytes::PutLe32(h + bs::kFlagWord, bytes::Le32(h + bs::kFlagWord) | bits);
}

void NetworkRadioManager::ClearSavedReplayFlags(uint32_t listed, uint32_t bits) {
    if (uint8_t* h = const_cast<uint8_t*>(GetSavedReplayHeader(listed))) bytes::PutLe32(h + bs::kFlagWord, bytes::Le32(h + bs::kFlagWord) & ~bits);
}

// Hands one header to the save utility at once and does not wait for the write, unlike
// RequestWriteFlags, which goes through states 35 and 36.
void NetworkRadioManager::WriteFlagsNow(uint32_t listed) {
    const int32_t slot = GetSavedSlot(listed);
    if (slot >= 0 && bs::Utility() != nullptr)
        bs::Utility()->RequestWriteReplayHeader(static_cast<uint32_t>(slot), GetSavedReplayHeader(listed));
    done_ = true;
    state_ = 0;
    flags_ &= ~kHeaderWriteRequested;
}

void NetworkRadioManager::WriteAllHeadersNow() {
    // headers_ is empty until the saved headers are first requested, and the size test keeps a
    // short buffer from being passed as a full set.
    if (headers_.size() == save::kReplayHeadersSize && bs::Utility() != nullptr) bs::Utility()->RequestWriteReplayHeaders(headers_.data());
    done_ = true;
    state_ = 0;
    flags_ &= ~kHeaderWriteRequested;
}

// Collects the slots to show from headers_, which must already hold every slot. Mode 0 starts at
// slot 0 and leaves out downloaded replays; other modes start at slot 1 and keep them. With own
// replays in slots 0 and 3, a downloaded one in 1 and nothing in 2, mode 0 lists {0, 3} and the
// others {1, 3}.
void NetworkRadioManager::BuildListing() {
    listed_.clear();
    for (uint32_t s = listingMode_ == 0 ? 0 : 1; s < bs::kSlots; ++s) {
        const uint8_t* h = &headers_[static_cast<size_t>(s) * save::kReplayHeaderSize];
        if (!bs::IsReplayHeader(h)) continue;
        if (listingMode_ == 0 && h[bs::kDownloadedMark] != 0) continue;
        listed_.push_back(s);
    }
}

// Decides whether this is a real refresh or a repeat of the last one, and which page of 50 players
// to use. It reads the player count and recent pages of earlier runs, so it must run before
// StoreRecentPage changes them.
void NetworkRadioManager::ChoosePage() {
    const uint32_t now = Now();
    const uint32_t last = bytes::Le32(bs::Netw() + StationSave::kLastRefresh);
    // A last refresh of 0 means that there was none yet.
    refresh_ = last == 0 || IsPackedDateFar(now, last, 1);
    const uint8_t* recent = bs::Netw() + StationSave::kRecentPages;
    const uint32_t players = bs::Netw()[StationSave::kPlayerCount];
    page_ = 0;
    if (refresh_) {
        if (players > 50) {
            // 120 players give 3 pages, 0 to 2. With page 0 among the recent ones, the choice is
            // between 1 and 2; if all pages are recent, page_ stays 0.
            const uint32_t pages = players / 50 + 1;
            std::vector<uint32_t> open;
            for (uint32_t p = 0; p < pages; ++p)
                if (p != recent[0] && p != recent[1] && p != recent[2]) open.push_back(p);
            if (!open.empty()) page_ = open[SysRand(static_cast<uint16_t>(open.size())) % open.size()];
        }
    } else {
        // StoreRecentPage fills the entries from the front, so the last one that is not 255 is the
        // newest page. Without any, page 0 is used.
        for (int i = 2; i >= 0; --i)
            if (recent[i] != 255) {
                page_ = recent[i];
                break;
            }
    }
}

// Remembers the page just chosen among the last three. It only changes the save block in memory;
// on a refresh, StoreKnownList writes that block to the file.
void NetworkRadioManager::StoreRecentPage() {
    uint8_t* netw = bs::Netw();
    if (const BaseRanking* r = bs::Ranking()) netw[StationSave::kPlayerCount] = static_cast<uint8_t>(r->GetPlayerCount() & 0xFF);
    uint8_t* recent = netw + StationSave::kRecentPages;
    if (recent[0] != 255 && recent[1] != 255 && recent[2] != 255) {
        // When all three entries are taken the oldest drops out: {0, 2, 3} with page 1 becomes {2,
        // 3, 1}. While a 255 is left, the page takes the first free entry instead.
        recent[0] = recent[1];
        recent[1] = recent[2];
        recent[2] = static_cast<uint8_t>(page_);
    } else {
        for (int i = 0; i < 3; ++i)
            if (recent[i] == 255) {
                recent[i] = static_cast<uint8_t>(page_);
                break;
            }
    }
}

// Replaces known list A or B with the user ids of the rows that the ranking module holds at this
// moment. The caller must therefore run it after those rows have arrived and before other rows
// replace them.
void NetworkRadioManager::StoreKnownList(bool second) {
    // Between refreshes the known lists, the counter and the date all stay as saved.
    if (!refresh_) return;
    uint8_t* netw = bs::Netw();
    const size_t listAt = second ? StationSave::kKnownListB : StationSave::kKnownListA;
    // Cleared first, so that a shorter list leaves no ids of the previous one behind its end.
    std::memset(netw + listAt, 0, StationSave::kKnownEntry * StationSave::kKnownEntries);
    uint32_t count = 0;
    if (const BaseRanking* r = bs::Ranking()) {
        for (const Gumo::Online::RankingRow& row : r->GetRows()) {
            if (count >= StationSave::kKnownEntries) break;
            bytes::PutLe32(netw + listAt + count * StationSave::kKnownEntry, static_cast<uint32_t>(row.userId));
            // The 64-bit id is stored as two little-endian words, the low one first.
            bytes::PutLe32(netw + listAt + count * StationSave::kKnownEntry + 4, static_cast<uint32_t>(row.userId >> 32));
            ++count;
        }
    }
    bytes::PutLe32(netw + (second ? StationSave::kKnownCountB : StationSave::kKnownCountA), count);
    // Only list A advances the counter (1, 2, 3, 4, then 1 again) and the date, so a refresh that
    // stores both lists counts once.
    if (!second) {
        refreshCounter_ = refreshCounter_ % 4 + 1;
        bytes::PutLe32(netw + StationSave::kRefreshCounter, refreshCounter_);
        bytes::PutLe32(netw + StationSave::kLastRefresh, Now());
    }
    save::WriteSaveBlock(save::kBlockNetwork, netw, bs::kNetworkBlockSize, true);
}

// One step of a download: 20 starts it, 21 checks the file and hands it to the save utility, 22
// waits for the write. Returns false while waiting for a module and true when the step was taken,
// also when it failed.
bool NetworkRadioManager::StepDownload() {
    BaseDataStore* store = bs::Store();
    switch (state_) {
        case 20: {
            if (store == nullptr) {
                Fail("no data store to download from");
                return true;
            }
            if (store->IsBusy()) return false;
            const ReplayInfoList& list = GetReplayList(downloadKind_);
            // Checked again because the request only stored an index, and the step may have waited
            // for the store since then.
            if (downloadIndex_ >= list.records.size()) {
                Fail("the replay chosen is no longer listed");
                return true;
            }
            // Clears the previous replay or post, so that a shorter file is not completed with old
            // bytes.
            std::fill(image_.begin(), image_.end(), 0);
            if (!store->DownloadReplay(image_.data(), image_.size(), &list.records[downloadIndex_])) {
                Fail("the replay download could not start");
                return true;
            }
            state_ = 21;
            return true;
        }
        case 21: {
            if (store == nullptr) {
                Fail("the data store went away");
                return true;
            }
            if (store->IsBusy()) return false;
            if (!store->IsSucceeded()) {
                Fail("the replay could not be downloaded");
                return true;
            }
            std::vector<uint8_t> native;
            std::string why;
            if (!CheckDownloadedReplay(image_.data(), image_.size(), &native, &why)) {
                Fail("the downloaded replay is refused: " + why);
                return true;
            }
            // The marks go into the native copy before it is handed on, so that the caller's
            // buffer, downloaded_ and the saved replay all carry them. BuildListing uses this one
            // to tell downloads from own replays.
            native[bs::kDownloadedMark] = 1;
            if (GetReplayList(downloadKind_).records[downloadIndex_].boardKind == 2 || downloadKind_ == 3)
                native[bs::kFriendMark] = 1;
            if (destination_ != nullptr) std::memcpy(destination_, native.data(), kStationImageSize);
            downloaded_ = native;
            log::Info("station: downloaded replay %016llx", static_cast<unsigned long long>(bs::MatchHash(native.data())));
            save::ExtSaveDataUtility* u = bs::Utility();
            // The order matters: staging is asked for only when the utility has accepted the save.
            if (u == nullptr || !u->RequestSaveNewReplay(native.data()) || !u->RequestStageReplay(native.data())) {
                Fail("the downloaded replay could not be handed to the save file");
                return true;
            }
            state_ = 22;
            return true;
        }
        case 22: {
            if (bs::UtilityBusy()) return false;
            flags_ &= ~kHeadersLoaded;  // a new saved replay: the headers must be read again
            // Kept means written now or already saved; anything else is a failed download.
            const uint8_t result = bs::Utility() != nullptr ? bs::Utility()->result() : uint8_t{save::kReplayNoResult};
            if (result == save::kReplayFull) {
                Fail("the save file has no free replay slot; the downloaded replay is not kept");
            } else if (result != save::kReplayWritten && result != save::kReplayDuplicate) {
                Fail("the downloaded replay could not be written to the save file");
            } else {
                Finish();
            }
            return true;
        }
        default:
            return true;
    }
}

// Steps of posting (27, 28, 29) and of only reading a saved replay (33, 34). Both begin with the
// same read, and kReplayRead records that it was requested. Returns false while waiting, as
// StepDownload does.
bool NetworkRadioManager::StepPost() {
    BaseDataStore* store = bs::Store();
    save::ExtSaveDataUtility* u = bs::Utility();
    switch (state_) {
        case 27:
        case 33: {
            // The listing position becomes a slot only now, so the listing must not change between
            // the request and this step.
            const int32_t slot = GetSavedSlot(argument_);
            if (slot < 0 || u == nullptr || !u->RequestReadReplay(static_cast<uint32_t>(slot))) {
                Fail("the saved replay cannot be read");
                return true;
            }
            flags_ |= kReplayRead;
            state_ = state_ == 27 ? 28 : 34;
            return true;
        }
        case 34:
            if (bs::UtilityBusy()) return false;
            if (flags_ & kReplayRead) {
                flags_ &= ~kReplayRead;
                if (u != nullptr && u->replay_record() != nullptr) {
                    Finish();
                } else {
                    Fail("the saved replay could not be read");
                }
            } else {
                Finish();
            }
            return true;
        case 28: {
            if (bs::UtilityBusy() || bs::StoreBusy()) return false;
            // Without a read there is nothing to post; state 29 then ends the request as failed,
            // because it requires this flag.
            if (!(flags_ & kReplayRead)) {
                state_ = 29;
                return true;
            }
            const uint8_t* record = u != nullptr ? u->replay_record() : nullptr;
            if (store == nullptr || record == nullptr) {
                flags_ &= ~kReplayRead;
                Fail(store == nullptr ? "no data store to post to" : "the saved replay could not be read");
                return true;
            }
            std::fill(image_.begin(), image_.end(), 0);
            holder_ = {};
            const uint32_t now = Now();
            // The changes for the post are made in this copy, so the saved replay keeps its own
            // flags and names.
            std::memcpy(image_.data(), record, kStationImageSize);
            // Taken before the conversion to exchange order. A viewer hashes the converted native
            // image, so both get the same number.
            postedHash_ = bs::MatchHash(image_.data());
            uint8_t* h = image_.data();
            bytes::PutLe32(h + bs::kFlagWord, 0);
            h[bs::kPostMark] = 1;
            // These 32 bytes and the 4 at 348 make up the 36 of the name field. FindStationEntry
            // compares all of them, so nothing may be left behind a short name.
            std::memset(h + bs::kPosterName, 0, 32);
            bytes::PutLe32(h + 348, 0);
            // The whole second name: the field holds 18 characters (316..351, zeroed above).
            const std::u16string name = Gumo::GetActiveUserName2();
            // A longer name is cut at 18 characters, and one of exactly 18 fills the field without
            // a terminator.
            for (size_t k = 0; k < name.size() && k < bs::kPosterNameUnits; ++k)
                bytes::PutLe16(h + bs::kPosterName + 2 * k, name[k]);
            bytes::PutLe16(h + bs::kUploadDate, static_cast<uint16_t>(PackedYear(now)));
            h[bs::kUploadDate + 2] = static_cast<uint8_t>(PackedMonth(now));
            h[bs::kUploadDate + 3] = static_cast<uint8_t>(PackedDay(now));
            h[bs::kUploadDate + 4] = static_cast<uint8_t>(PackedHour(now));
            h[bs::kUploadDate + 5] = static_cast<uint8_t>(PackedMinute(now));
            const uint8_t* netw = bs::Netw();
            // The national and hometown ranking positions, which the profile sync keeps at 752 and
            // 1504 of the network block, travel in the header.
            bytes::PutLe32(h + 308, bytes::Le32(netw + 752));
            bytes::PutLe32(h + 312, bytes::Le32(netw + 1504));
            // Copied before the conversion below, so holder_ keeps the header in native order and
            // says so in its order field, while image_ changes to exchange order.
            std::memcpy(holder_.header, h, kHeaderImageSize);
            holder_.order = Gumo::Replay::kNativeOrder;
            // The order byte follows directly after the image and is set before the conversion,
            // which starts from native order.
            image_[kStationImageSize] = Gumo::Replay::kNativeOrder;
            std::string why;
            if (!Gumo::Replay::ConvertReplayByteOrder(image_.data(), Gumo::Replay::kExchangeOrder, &why)) {
                flags_ &= ~kReplayRead;
                Fail("the saved replay cannot be posted: " + why);
                return true;
            }
            // image_ and holder_ are members, so they outlive this call while the store works on
            // the upload.
            if (!store->UploadReplay(image_.data(), static_cast<uint32_t>(kReplayFileBytes), &holder_)) {
                flags_ &= ~kReplayRead;
                Fail("the replay post could not start");
                return true;
            }
            state_ = 29;
            return true;
        }
        case 29:
            if (bs::StoreBusy() || bs::UtilityBusy()) return false;
            // The post has its own copy: the save utility's replay buffer goes.
            if (u != nullptr) u->ReleaseReplayRecord();
            // Success needs both a finished upload and a replay that was really read; an idle
            // store that succeeded at something earlier is not enough.
            done_ = store != nullptr && store->IsSucceeded() && (flags_ & kReplayRead);
            if (!done_) {
                lastError_ = "the replay could not be posted";
                log::Warn("station: %s", lastError_.c_str());
            } else {
                log::Info("station: posted replay %016llx", static_cast<unsigned long long>(postedHash_));
            }
            flags_ &= ~kReplayRead;
            state_ = 0;
            return true;
        default:
            return true;
    }
}

// Takes at most one step of the running request per call; a step that finds its module busy leaves
// the state alone and is tried again. A refresh runs 1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16, 19.
void NetworkRadioManager::Update() {
    const NetworkManager* m = bs::Manager();
    if (m != nullptr && m->IsActive()) {
        if (SteamWrapper* w = GetSteamWrapper(); w != nullptr && !w->IsOnline()) {
            // While the session is active but offline, the error is raised and the request stays
            // in its state, without a step or a Fail.
            w->RaiseOfflineError();
            return;
        }
    }
    BaseDataStore* store = bs::Store();
    save::ExtSaveDataUtility* u = bs::Utility();
    switch (state_) {
        case 0:
            break;
        case 1:
            if (bs::Ranking() != nullptr && bs::Ranking()->IsBusy()) break;
            ChoosePage();
            state_ = 2;
            break;
        case 2:
            StoreRecentPage();
            state_ = 3;
            break;
        case 3:
        case 9:
        case 15: {
            if (store == nullptr) {
                Fail("no data store to list the posted replays");
                break;
            }
            if (store->IsBusy()) break;
            // States 3 and 9 store the known list from the rows loaded so far before asking for
            // their posts: 3 makes list A, 9 makes list B. The friends list in state 15 has no
            // known list.
            if (state_ != 15) StoreKnownList(state_ == 9);
            // Entry 2 is skipped here because it holds the merged list.
            ReplayInfoList* out = &lists_[state_ == 3 ? 0 : state_ == 9 ? 1 : 3];
            out->records.clear();
            const bool started = state_ == 3 ? store->ListReplays(out) : state_ == 9 ? store->ListNewReplays(out)
                                                                                      : store->ListFriendReplays(out);
            if (!started) {
                Fail("a posted list could not be requested");
                break;
            }
            state_ = state_ == 3 ? 4 : state_ == 9 ? 10 : 16;
            break;
        }
        case 4:
        case 10:
        case 16:
            if (store == nullptr || store->IsBusy()) {
                if (store == nullptr) Fail("the data store went away");
                break;
            }
            if (!store->IsSucceeded()) {
                Fail("a posted list could not be downloaded");
                break;
            }
            state_ = state_ == 4 ? 7 : state_ == 10 ? 13 : 19;
            break;
        case 7: {
            // The top of the newcomers' board: on a refresh, known list B is made of its rows.
            BaseRanking* r = bs::Ranking();
            if (r == nullptr) {
                Fail("no ranking module for the newcomers' board");
                break;
            }
            if (r->IsBusy()) break;
            // This replaces the ranking module's rows, which is why known list A was already
            // stored in state 3.
            r->RequestRanking(bs::kNewcomerBoard, 0);
            state_ = 8;
            break;
        }
        case 8: {
            BaseRanking* r = bs::Ranking();
            if (r == nullptr || r->IsBusy()) {
                if (r == nullptr) Fail("the ranking module went away");
                break;
            }
            if (!r->IsSucceeded()) {
                Fail("the newcomers' board could not be downloaded");
                break;
            }
            state_ = 9;
            break;
        }
        case 13:
        case 14:
            if (bs::Auth() != nullptr && bs::Auth()->IsBusy()) break;
            state_ = state_ == 13 ? 14 : 15;
            break;
        case 19:
            if (bs::UtilityBusy()) break;
            MergeStationLists(&lists_[0], &lists_[1], &lists_[3], Now(), &lists_[2]);
            // Both known lists have been stored by now, so the rows are no longer needed.
            if (BaseRanking* r = bs::Ranking()) r->DropRows();
            flags_ |= kListsLoaded;
            log::Info("station: posted replays listed: %zu, %zu, %zu merged, %zu from friends", lists_[0].records.size(),
                      lists_[1].records.size(), lists_[2].records.size(), lists_[3].records.size());
            Finish();
            break;
        case 20:
        case 21:
        case 22:
            StepDownload();
            break;
        case 23:
            if ((bs::Auth() != nullptr && bs::Auth()->IsBusy()) || bs::StoreBusy()) break;
            state_ = 24;
            break;
        case 24:
            Finish();
            break;
        case 25:
            if (u == nullptr) {
                Fail("no save file to list the saved replays");
                break;
            }
            headers_.assign(save::kReplayHeadersSize, 0);
            // The old positions belong to the headers just cleared; with an empty listing,
            // GetSavedSlot gives -1 until BuildListing has run.
            listed_.clear();
            // If the utility refuses, the state stays at 25 and the next Update asks again.
            if (!u->RequestReadReplayHeaders(headers_.data())) break;
            state_ = 26;
            break;
        case 26:
            if (bs::UtilityBusy()) break;
            // Only now has the utility finished filling headers_, which BuildListing reads.
            BuildListing();
            flags_ |= kHeadersLoaded;
            Finish();
            break;
        case 27:
        case 28:
        case 29:
        case 33:
        case 34:
            StepPost();
            break;
        case 30:
        case 31: {
            if (u == nullptr) {
                Fail("no save file to delete from");
                break;
            }
            bool started = false;
            if (state_ == 30) {
                const int32_t slot = GetSavedSlot(argument_);
                started = slot >= 0 && u->RequestDeleteReplay(static_cast<uint32_t>(slot));
            } else {
                // The utility takes the batch from its own list, so that is filled before the
                // request is made.
                std::memcpy(u->delete_list, deleteTable_, sizeof deleteTable_);
                const int32_t first = GetSavedSlot(argument_);
                // When argument_ names no listed replay, the first entry of the table is passed
                // instead.
                started = u->RequestDeleteReplays(first >= 0 ? static_cast<uint32_t>(first) : deleteTable_[0]);
            }
            if (!started) {
                Fail("the saved replays could not be deleted");
                break;
            }
            flags_ |= kDeleteRequested;
            state_ = 32;
            break;
        }
        case 32:
            if (bs::UtilityBusy()) break;
            // The deletion changed the slots, so the next RequestSavedHeaders must read them again
            // rather than reuse the old headers.
            if (flags_ & kDeleteRequested) flags_ &= ~(kDeleteRequested | kHeadersLoaded);
            Finish();
            break;
        case 35: {
            const int32_t slot = GetSavedSlot(argument_);
            // Needs the saved headers to be loaded: without them the position gives no slot and
            // the request fails.
            if (slot < 0 || u == nullptr || !u->RequestWriteReplayHeader(static_cast<uint32_t>(slot), GetSavedReplayHeader(argument_))) {
                Fail("the saved replay's flags could not be written");
                break;
            }
            flags_ |= kHeaderWriteRequested;
            state_ = 36;
            break;
        }
        case 36:
            if (bs::UtilityBusy()) break;
            flags_ &= ~kHeaderWriteRequested;
            Finish();
            break;
        default:
            // A state without a step returns to 0, so that it cannot block later requests.
            state_ = 0;
            break;
    }
}

}  // namespace gumo::net
