// The broadcast station's data manager: the posted replays of the store's replay boards (fetched
// through the data store, merged and ordered for the browser), the download of one of them into
// the save file, and on the player's side the replays saved in the save file, the post of one of
// them, deletes and flag writes.
//
// One instance at a time (Create / Get / Destroy), made by the screens that need it. Every
// operation only starts a request; the owner calls Update once a frame and polls IsBusy, then
// IsDone (true: the request did what it asked).
//
// Requests, by state (0 idle):
//   1 page choice -> 2 player count, recent pages -> 3 list 0 ("Replay_0") -> 4 wait -> 7 top of
//   the newcomers' area board 183 -> 8 wait -> 9 list 1 ("Replay_1"; on a refresh known list B
//   holds that board's top rows) -> 10 wait -> 13, 14 wait for the sign-in module -> 15 friends'
//   list -> 16 wait -> 19 merge -> 0
//   20 download -> 21 wait, check, store -> 22 wait for the save file -> 0
//   23 -> 24 entry action (waits for the modules only) -> 0
//   25 -> 26 saved headers -> 0
//   27 read the saved replay -> 28 post -> 29 wait for the boards -> 0
//   30 (one) or 31 (a batch) delete -> 32 wait -> 0
//   33 -> 34 read a saved replay for playback -> 0
//   35 -> 36 flag write -> 0
// A failed module request ends at 0 with IsDone false.
//
// Rules:
// - Posted lists: 0 the "Replay_0" board, 1 "Replay_1", 3 the friends' posts on "Replay_0", 2 the
//   merge of the three: one record per poster and poster name (list 0 first, then 1, then the
//   friends'), ordered by the smaller non-zero side code 1..11, entries without a side code (or
//   with one outside 1..11) last. In every list a record's flag word (header offset 12) has bit 0
//   for a post less than 8 days old and bit 1 for a post from the friends' list.
// - A downloaded replay is another machine's file. It is checked whole (CheckDownloadedReplay:
//   magic, version 22 or 23, player and round counts, every stream and event offset, the order
//   byte) and converted to native before anything is stored; a refused file leaves the save file
//   untouched and LastError() says why. The store of an accepted one is the save file's journaled
//   write of one free slot, so nothing already saved is lost when it is cut short.
// - A posted replay travels in the exchange form (big-endian, order byte 0) followed by three zero
//   bytes; its header gets the post's mark (byte 17), the poster's name (316), the upload date
//   (352..357) and the player's national and hometown positions (308, 312).
// - Listing mode 0 (posting) lists slots 0..100 whose header begins with "GREC" and whose byte 16
//   (downloaded mark) is 0; mode 1 (my data) every used slot 1..100. Listed indexes count in slot
//   order (up to 101 in mode 0).
// - The station's bookkeeping lives in the network save block: recent pages (1600), player count
//   (1603), refresh counter (1608), last refresh (1612), the known-list counts (1616, 1620) and
//   their user ids (1624, 4024). The page choice has no effect on what the store returns.
// - While a session runs and the store is offline, Update raises the offline error and does
//   nothing else. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/data_store.h"

namespace gumo::net {

constexpr uint32_t kStationListKinds = 4;
constexpr uint32_t kStationImageSize = 92784;

// Network save block offsets of the station's bookkeeping.
namespace StationSave {
constexpr size_t kRecentPages = 1600, kPlayerCount = 1603, kRefreshCounter = 1608, kLastRefresh = 1612,
                 kKnownCountA = 1616, kKnownCountB = 1620, kKnownListA = 1624, kKnownListB = 4024,
                 kKnownEntry = 48, kKnownEntries = 50;
}

// Checks a downloaded replay file (the image, its order byte, anything after it ignored) and
// gives the native image. False with the reason in *why; nothing else is touched.
bool CheckDownloadedReplay(const uint8_t* file, size_t size, std::vector<uint8_t>* native, std::string* why);

// The merge of the three posted lists (see the rules); now is a packed date-time. Sets the new and
// friend bits in the source lists too.
void MergeStationLists(ReplayInfoList* list0, ReplayInfoList* list1, ReplayInfoList* friends, uint32_t now,
                       ReplayInfoList* merged);
// A post less than 8 days (rounded to whole days) from now.
bool IsRecentPost(const uint8_t* header, uint32_t now);
// The record's index in the list with the same owner and poster name, or -1.
int32_t FindStationEntry(const ReplayInfoList& list, const ReplayInfoRecord& entry);

class NetworkRadioManager {
public:
    enum Flag : uint32_t {
        kListsLoaded = 1u << 0,
        kHeadersLoaded = 1u << 1,
        kReplayRead = 1u << 2,
        kDeleteRequested = 1u << 3,
        kHeaderWriteRequested = 1u << 4,
    };

    static NetworkRadioManager* Create();
    static NetworkRadioManager* Get();
    static void Destroy();

    void Update();
    bool IsBusy() const { return state_ != 0; }
    bool IsDone() const { return done_; }
    uint32_t state() const { return state_; }
    uint32_t flags() const { return flags_; }
    const std::string& LastError() const { return lastError_; }

    bool RequestRefresh();
    // destination: kStationImageSize bytes for the native image.
    bool RequestDownload(uint8_t* destination, uint32_t index, uint32_t kind);
    void ClearMergedList() { lists_[2].records.clear(); }
    bool RequestEntryAction(uint32_t index, uint32_t value);
    bool RequestSavedHeaders();
    bool RequestPost(uint32_t listed);
    bool RequestDeleteSaved(uint32_t listed, const int32_t* listedBatch /* 50 entries, -1 none */);
    bool RequestDeleteOne(uint32_t listed);
    bool RequestReadSaved(uint32_t listed);
    bool RequestWriteFlags(uint32_t listed);

    // Kind 0, 1, 2 (merged) or 3 (friends); any other gives the merged list.
    const ReplayInfoList& GetReplayList(uint32_t kind) const { return lists_[kind < kStationListKinds ? kind : 2]; }
    ReplayInfoList& MutableReplayList(uint32_t kind) { return lists_[kind < kStationListKinds ? kind : 2]; }
    bool IsEntryNew(uint32_t index, uint32_t kind) const { return EntryFlags(index, kind) & 1u; }
    bool IsEntryFromFriend(uint32_t index, uint32_t kind) const { return EntryFlags(index, kind) & 2u; }

    void SetListingMode(uint8_t mode) { listingMode_ = mode; }
    uint8_t GetListingMode() const { return listingMode_; }
    int32_t GetListedCount() const { return static_cast<int32_t>(listed_.size()); }
    const uint8_t* GetSavedReplayHeader(uint32_t listed) const;
    int32_t GetSavedSlot(uint32_t listed) const;
    uint32_t GetSavedReplayFlags(uint32_t listed) const;
    void SetSavedReplayFlags(uint32_t listed, uint32_t bits);
    void ClearSavedReplayFlags(uint32_t listed, uint32_t bits);
    void WriteFlagsNow(uint32_t listed);
    void WriteAllHeadersNow();
    // The native image of the last accepted download.
    const uint8_t* DownloadedImage() const { return downloaded_.empty() ? nullptr : downloaded_.data(); }
    uint32_t refreshCounter() const { return refreshCounter_; }
    uint32_t page() const { return page_; }

    // Test seam: the packed date-time taken as "now" (0: the clock).
    static void SetClockForTesting(uint32_t packedNow);

private:
    NetworkRadioManager();
    ~NetworkRadioManager() = default;
    uint32_t EntryFlags(uint32_t index, uint32_t kind) const;
    bool Begin(uint32_t state);
    void Fail(const std::string& why);
    void Finish() {
        done_ = true;
        state_ = 0;
    }
    void ChoosePage();
    void StoreRecentPage();
    void StoreKnownList(bool second);
    void BuildListing();
    bool StepDownload();
    bool StepPost();
    uint32_t Now() const;

    uint32_t state_ = 0;
    uint32_t flags_ = 0;
    uint32_t refreshCounter_ = 1;
    bool done_ = true;
    bool refresh_ = false;
    uint8_t listingMode_ = 0;
    uint32_t argument_ = 0;
    uint32_t page_ = 0;
    uint32_t downloadIndex_ = 0, downloadKind_ = 0;
    uint8_t* destination_ = nullptr;
    ReplayInfoList lists_[kStationListKinds];
    std::vector<uint8_t> image_;        // the file being posted or downloaded
    std::vector<uint8_t> downloaded_;   // the native image of the last accepted download
    ReplayHeaderHolder holder_{};
    std::vector<uint8_t> headers_;      // 101 saved headers
    std::vector<uint32_t> listed_;      // slots of the listed replays
    uint32_t deleteTable_[50] = {};
    std::string lastError_;
    uint64_t postedHash_ = 0;
};

}  // namespace gumo::net
