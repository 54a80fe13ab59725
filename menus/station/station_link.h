// What the broadcast-station screens ask of the station's data manager: the posted lists, the
// download of one replay, and the player's saved replays with their post.
//
// Rules:
// - The menus sit beside the online services, so the screens reach the data manager through
//   this one interface; the host binds the real one (SetStationLink), tests bind a fake.
// - Every request is started and then polled per frame (IsBusy, then IsDone); nothing blocks.
// - Headers and entries come from other machines: the screens read them only through the
//   records of the online records library, which bring every value into its range.
// - Without a bound link the screens show empty lists and every request fails.
// - Main thread only.
#pragma once
#include <cstdint>

namespace gumo::menu::station {

class StationLink {
public:
    virtual ~StationLink() = default;

    // The one data manager: made when none exists (true when this call made it).
    virtual bool CreateManager() = 0;
    virtual bool HasManager() = 0;
    virtual void DestroyManager() = 0;
    virtual void Update() = 0;
    virtual bool IsBusy() = 0;
    virtual bool IsDone() = 0;

    // --- posted replays (kind 0 "Replay_0", 1 "Replay_1", 2 merged, 3 friends) ---
    virtual bool RequestRefresh() = 0;
    virtual uint32_t ListCount(uint32_t kind) = 0;
    // The entry's 368-byte header image, null past the list.
    virtual const uint8_t* EntryHeader(uint32_t kind, uint32_t index) = 0;
    virtual uint64_t EntryOwner(uint32_t kind, uint32_t index) = 0;
    virtual bool IsEntryNew(uint32_t kind, uint32_t index) = 0;
    // Into destination (92784 bytes, native); the save file keeps it too.
    virtual bool RequestDownload(uint8_t* destination, uint32_t index, uint32_t kind) = 0;
    virtual uint64_t OwnUserId() = 0;

    // --- saved replays (listed in slot order) ---
    virtual void SetListingMode(uint8_t mode) = 0;
    virtual bool RequestSavedHeaders() = 0;
    virtual int32_t ListedCount() = 0;
    virtual const uint8_t* SavedHeader(uint32_t listed) = 0;
    virtual uint32_t SavedFlags(uint32_t listed) = 0;
    virtual void SetSavedFlags(uint32_t listed, uint32_t bits) = 0;
    // Writes the listed header back into its slot at once.
    virtual void WriteFlagsNow(uint32_t listed) = 0;
    virtual bool RequestPost(uint32_t listed) = 0;
    // Reads the saved replay into the save-data utility's replay buffer (for playback).
    virtual bool RequestReadSaved(uint32_t listed) = 0;
};

// The bound link (null: none).
void SetStationLink(StationLink* link);
StationLink* GetStationLink();

}  // namespace gumo::menu::station
