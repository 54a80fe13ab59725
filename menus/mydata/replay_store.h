// Saved replays as the my-data menus see them: the headers of the save file's replay slots, their
// list flags, and the requests that delete and read them, over the save-data utility.
//
// Rules:
// - One store at a time (Create / Find / Destroy). The my-data top menu makes it while the my-data
//   screens run; the viewing menu's replay page makes its own when it finds none.
// - A listed index is the position of a used slot among slots 1-100 in slot order, as of the last
//   header load. Every request names replays by listed index; an index that is not listed is
//   refused (the request fails at once, it is not queued).
// - A slot is listed when its header begins with "GREC" or the utility reports it damaged (reset
//   by the start-up check). A listed header that fails CheckSavedReplayHeader, or a damaged slot,
//   is damaged: shown as such, never read for playing.
// - Requests are taken only while the store is idle (false otherwise: the caller asks again next
//   frame). Update, once a frame after the utility's own step, notices the end of a request;
//   LastRequestSucceeded then tells whether it did what it asked, written to the file included.
//   A request that cannot start (no utility, an index not listed) ends at once as failed.
// - Flags: bit 0 viewed (not new), bit 1 favourite, in the copy of the headers held here. Writing
//   them back stores only the headers whose flag word changed, one slot at a time, so nothing
//   else of the file is rewritten and the slots the start-up check found damaged stay marked.
// - Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::menu::mydata {

inline constexpr uint32_t kReplayFlagViewed = 1u << 0;
inline constexpr uint32_t kReplayFlagFavourite = 1u << 1;
inline constexpr uint32_t kSavedReplayHeaderSize = 368;

// Checks a saved header before any of its fields is used for the list: magic, version, rule, game
// type, player count 1-4, local slot, and the date fields (month 1-12, day 1-31, hour, minute).
// False with the first fault in *why.
bool CheckSavedReplayHeader(const uint8_t* header, std::string* why);

class SavedReplayStore {
public:
    enum Request : uint32_t { kNone = 0, kLoadHeaders, kDeleteOne, kDeleteMany, kLoadReplay, kWriteFlags };

    static SavedReplayStore* Create();  // the existing store when there is one
    static SavedReplayStore* Find();
    static void Destroy();

    void SetListingMode(uint32_t mode) { listingMode_ = mode; }
    uint32_t GetListingMode() const { return listingMode_; }

    bool RequestLoadSavedHeaders();
    bool RequestDeleteSavedReplay(int32_t listed);
    // listed: up to 50 indexes, -1 ends the list.
    bool RequestDeleteSavedReplays(const int32_t* listed, uint32_t count);
    bool RequestLoadSavedReplay(int32_t listed);
    // Stores the flag words changed since the last load or write.
    bool WriteSavedReplayHeaders();

    void Update();
    bool IsBusy() const { return request_ != kNone; }
    bool LastRequestSucceeded() const { return succeeded_; }
    Request LastRequest() const { return last_; }
    bool HeadersLoaded() const { return loaded_; }

    int32_t GetListedCount() const { return static_cast<int32_t>(listed_.size()); }
    // The listed header (368 bytes), null for an index that is not listed.
    const uint8_t* GetSavedReplayHeader(int32_t listed) const;
    uint32_t GetSlot(int32_t listed) const;
    bool IsDamaged(int32_t listed) const;
    uint32_t GetSavedReplayFlags(int32_t listed) const;
    void SetSavedReplayFlags(int32_t listed, uint32_t bits);
    void ClearSavedReplayFlags(int32_t listed, uint32_t bits);
    // After a successful replay load: the record (header and body) the utility read.
    const uint8_t* GetLoadedReplay() const;

private:
    SavedReplayStore() = default;
    bool Begin(Request r);
    void Fail();
    void FinishHeaders();
    bool QueueFlagWrites();
    void SetFlags(int32_t listed, uint32_t flags);

    struct Listed {
        uint32_t slot;
        bool damaged;
    };
    uint32_t listingMode_ = 0;
    Request request_ = kNone;
    Request last_ = kNone;
    bool succeeded_ = false;
    bool loaded_ = false;
    std::vector<uint8_t> headers_;    // 101 headers as read
    std::vector<uint8_t> reading_;    // the buffer the utility fills
    std::vector<Listed> listed_;
    std::vector<uint32_t> changed_;   // slots whose flag word changed
    std::vector<uint32_t> writing_;   // slots of the write under way
    uint32_t loadSlot_ = 0;
};

}  // namespace gumo::menu::mydata
