// Archives and asynchronous reads: the table of 80 cached NARC archives (opened whole into memory
// or streamed from their file), their ids, eviction, member reads, and the 16 asynchronous read
// requests that the frame loop completes once a frame with FileRequestPoll.
//
// Ids: archive id = 0x80000000 + (CRC-16 of the localised path << 8) + slot (0-79);
// file id = ((archive id >> 8) << 16) + member index; name id = CRC-16 of a path | 0x80000000.
// A value is an archive id only when its top four bits are 8, its low byte is a slot index and
// that slot holds exactly this id.
//
// Rules: main thread only (the read workers touch only their own stream and buffer). Releasing
// never frees a slot: a slot at reference count 0 stays cached until eviction needs it; only
// whole-loaded, unreferenced, not-kept slots are evicted, the least used first. Eviction is
// needed when the memory probe says a load does not fit, when every slot is taken, and when
// the released archives held whole exceed the cache limit as a new whole load starts (so a
// large archive opened once, for one picture, does not stay in memory for the whole game).
// When nothing can be evicted the open fails instead of waiting. A synchronous whole open of a
// file of 1 MiB or more keeps the file open and reads each member from it when asked, at once
// as from memory, instead of holding the file's bytes. Packed ("COMP") members are refused with an
// error (no codec is defined for them); every member index and size is checked.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace gumo::file {

constexpr uint32_t kArchiveSlotCount = 80;
constexpr uint32_t kFileRequestCount = 16;
constexpr uint32_t kInvalidArchiveId = 0xFFFFFFFF;

uint32_t FileNameId(const char* path);
uint32_t ArchiveFileId(uint32_t archive_id, uint32_t index);
bool IsArchiveId(uint32_t id);

void FileSystemInit();
void FileSystemTerm();
void FileRequestPoll();

// Opens (or finds the cached) archive: its id, or kInvalidArchiveId.
uint32_t ArchiveOpen(const char* path, int mode, bool load_whole);
// Opens an archive whose whole file is read in the background; the id is usable for member
// loads once IsArchiveLoading is false.
uint32_t ArchiveOpenAsync(const char* path, int mode, bool no_reference, bool keep);
// The remaining reference count (see the rules of the original for odd ids: an id that is not an
// archive id gives id & 0xF0000000).
uint32_t ArchiveRelease(uint32_t id);
// Raw member bytes (an asset buffer, free with FreeAssetBuffer); null for a bad id or index, an
// empty member or a failed read.
uint8_t* ArchiveReadMember(uint32_t id, uint32_t index, uint32_t* out_size, int heap = 0);
// As ArchiveReadMember, but a packed member is refused.
uint8_t* ArchiveLoadMember(uint32_t id, uint32_t index, uint32_t* out_size, int heap = 0);
// Queues a member read (done at once for a whole-loaded archive). *out receives the buffer (null
// on failure) when the poll completes it. False when nothing could be queued.
bool ArchiveLoadMemberAsync(uint32_t id, uint32_t index, uint8_t** out, uint32_t* out_size, int heap = 0);
// Queues a loose-file read (lookup id = name id); *out is null on failure.
bool LoadFileAsync(const char* path, int mode, uint8_t** out, uint32_t* out_size, int heap = 0);

struct ArchiveSlotInfo {
    uint32_t id = 0;
    uint32_t references = 0;
    uint32_t member_count = 0;
    uint32_t use_count = 0;
    bool whole = false;     // the file is held in memory
    bool streamed = false;  // members are read from the open file
    bool keep = false;
    bool pending = false;
    std::string name;
};
// False for an id that is not a live archive id.
bool GetArchiveSlot(uint32_t id, ArchiveSlotInfo* out);
uint32_t ArchiveMemberCount(uint32_t id);
bool IsArchiveLoading(uint32_t id);
bool IsFileRequestPending(uint32_t lookup_id);
bool IsMemberRequestPending(uint32_t archive_id, uint32_t index);
bool IsAnyFileRequestPending();
// Waits (polling the requests) until no request with this lookup id is queued.
void WaitForFileRequest(uint32_t lookup_id);

// The largest block that whole-archive loads may take now; eviction frees cached archives until
// a load fits. By default there is no limit (the game's; a test seam for tests of eviction).
void SetArchiveMemoryProbe(std::function<uint64_t()> largest_free_block);

// Bytes of released (unreferenced, not kept) whole archives kept cached; beyond it a new whole
// load evicts the least used. Returns the previous limit.
constexpr uint64_t kDefaultArchiveCacheLimit = uint64_t{16} << 20;
uint64_t SetArchiveCacheLimit(uint64_t bytes);

// File bytes of the archives held whole, by why they are held.
struct ArchiveMemory {
    uint64_t referenced = 0;  // opened and not yet released
    uint64_t kept = 0;        // opened with keep: held for the whole game
    uint64_t cached = 0;      // released, kept for a reopen until evicted
};
ArchiveMemory GetArchiveMemory();

}  // namespace gumo::file
