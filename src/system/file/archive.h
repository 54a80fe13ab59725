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
// whole-loaded, unreferenced, not-kept slots are evicted, the least used first (use count x
// 10000 + last-use milliseconds; the later slot on a tie). Eviction is needed when the archive
// heap's largest free block is smaller than a new whole load (its size padded to 4, plus 60
// for the alignment) and when every slot is taken; when nothing can be evicted the open fails
// instead of waiting.
// Memory: whole-file images (read at once or in the background), streamed archives' member
// tables and the archives' streams live in the archive heap (heap 1); images and tables are
// allocated with the heap's direction inverted, so they gather at the arena's far end. Member
// and loose-file buffers go to the heap the caller names. Packed ("COMP") members are refused
// with an error (no codec is defined for them); every member index and size is checked.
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
// The member's bytes read in place in a whole-loaded archive's image, without a copy: null when
// the archive is streamed (or the member is empty, packed, or its padding to 4 bytes is not zero
// in the image), and then ArchiveLoadMember gives a copy. *out_size is as ArchiveLoadMember's.
// Owner rule: a view holds the image. While any view of an archive lives, the archive is never
// evicted (releasing its last reference keeps it cached), and an archive cleared by
// FileSystemTerm hands its image over to its views: the image is freed when the last ends.
// Every view is ended exactly once with ArchiveEndView.
const uint8_t* ArchiveViewMember(uint32_t id, uint32_t index, uint32_t* out_size);
void ArchiveEndView(const uint8_t* view);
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
    const uint8_t* image = nullptr;         // the whole file in memory, or null
    const void* member_table = nullptr;     // native {start, end} pairs (inside the image when whole)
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

// Replaces the archive heap's largest free block (what a whole load may take now) by the
// function's answer; null gives the heap back.
// test seam
void SetArchiveMemoryProbe(std::function<uint64_t()> largest_free_block);

// File bytes of the archives held whole, by why they are held.
struct ArchiveMemory {
    uint64_t referenced = 0;  // opened and not yet released
    uint64_t kept = 0;        // opened with keep: held for the whole game
    uint64_t cached = 0;      // released, kept for a reopen until evicted
};
ArchiveMemory GetArchiveMemory();

}  // namespace gumo::file
