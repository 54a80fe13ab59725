/*
 * Opens archives into a fixed table of slots and reads their members, at once or through a fixed
 * pool of background requests. An open finds the slot of the localised path or takes a free one,
 * fills it with a whole image or an open stream, and has ReadHeader build the member table. Member
 * calls then turn id and index into a byte range with MemberRange and copy from the image, view it
 * in place or read the stream. Submit starts a background read and CompleteRequests hands over its
 * buffer on the main thread. A streamed archive has one file position, so queued reads on it are
 * settled before a seek.
 */
#include "src/system/file/archive.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "src/system/core/crc.h"
#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"
#include "src/system/file/narc.h"

namespace gumo::file {
namespace {

// The low 27 bits of Slot::flags count the opens that took a reference; the bits above them are
// states. Touch masks the sum, so a full counter wraps to 0 and leaves the state bits alone.
constexpr uint32_t kFlagUseMask = (1u << 27) - 1;
constexpr uint32_t kFlagKeep = 1u << 27;
constexpr uint32_t kFlagHeader = 1u << 28;
// Set from the moment a background load claims the slot until its completion runs. Evict passes
// over such a slot, and openers wait for the load.
constexpr uint32_t kFlagPending = 1u << 29;

// The archive heap: whole-file images, member tables and the archives' streams live there.
constexpr int kArchiveHeap = static_cast<int>(kHeapArchive);

// The stream is built with placement new in memory from SysMemAlloc, so its destructor is run by
// hand and the block goes back through SysMemFree. A plain delete would give the block to the
// wrong allocator.
struct StreamDelete {
    void operator()(FileInputStream* s) const {
        s->~FileInputStream();
        SysMemFree(s);
    }
};
using StreamPtr = std::unique_ptr<FileInputStream, StreamDelete>;

// An archive's own stream, in the archive heap; null when the heap has no room for it.
StreamPtr NewArchiveStream(int mode) {
    void* p = SysMemAlloc(sizeof(FileInputStream), kHeapArchive, alignof(FileInputStream), false);
    return StreamPtr(p ? new (p) FileInputStream(mode) : nullptr);
}

// One cached archive. An id of 0 marks the slot free. A whole archive has data and no stream, a
// streamed one has a stream and no data, and while a background load runs both are null.
struct Slot {
    StreamPtr stream;
    uint32_t id = 0;
    // Added to a member's start to get its offset in the file.
    uint32_t image_base = 0;
    uint32_t refs = 0;
    uint8_t* data = nullptr;
    // The size without padding; the bounds checks on the image use it.
    uint64_t file_size = 0;
    uint64_t last_use = 0;
    uint32_t flags = 0;
    int mode = 0;
    std::string name;
    // Native-order {start, end} pairs: inside the data for a whole-loaded archive, else a buffer
    // of the archive heap that the slot owns.
    narc::Member* members = nullptr;
    uint32_t member_count = 0;
    uint32_t views = 0;  // member views handed out and not yet ended
};

// The image of an archive that was cleared (at FileSystemTerm) while views of it lived: freed
// when its last view ends.
struct OrphanImage {
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint32_t views = 0;
};
std::vector<OrphanImage> g_orphans;

enum RequestKind : uint16_t { kKindFree = 0, kKindPath = 1, kKindMember = 3 };

// One background read. Its buffer belongs to the request until CompleteRequests passes it to the
// completion, or else to *out, or frees it when there is neither.
struct Request {
    RequestKind kind = kKindFree;
    std::unique_ptr<FileInputStream> own_stream;  // kind 1
    // Points at own_stream for a loose file or a whole archive, and at the slot's stream for a
    // member, so that slot must not be cleared while the read is queued.
    FileInputStream* stream = nullptr;
    uint32_t archive_id = 0;
    uint32_t index = 0;
    uint32_t size = 0;
    int heap = 0;  // the buffer's heap
    uint8_t* buffer = nullptr;
    // Written when the read completes, so the caller's pointer variable must live until then.
    uint8_t** out = nullptr;
    uint32_t lookup_id = 0;
    std::function<void(uint8_t*, uint32_t)> completion;
};

Slot g_slots[kArchiveSlotCount];
Request g_requests[kFileRequestCount];
std::vector<uint32_t> g_active;  // request indices in submission order
std::function<uint64_t()> g_probe;

// The largest block a whole load may take from the archive heap now.
uint64_t ArchiveHeapRoom() {
    if (g_probe) return g_probe();
    uint64_t largest = 0;
    SysMemGetFreeStats(kHeapArchive, &largest, nullptr);
    return largest;
}

// The steady clock does not jump when the system time is set, so the last-use times compared by
// Evict stay in order.
uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ClearSlot(Slot& s) {
    // A worker may still be reading through this stream; it has to end before the assignment below
    // destroys the stream.
    if (s.stream) s.stream->WaitAsyncRead();
    // A whole-loaded archive's member table lies inside its data: only the data is freed then.
    if (!s.data) FreeAssetBuffer(reinterpret_cast<uint8_t*>(s.members));
    // Callers still hold pointers into the image, so it moves to the orphan list with its view
    // count and ArchiveEndView frees it later.
    if (s.views && s.data) g_orphans.push_back({s.data, s.file_size, s.views});
    else FreeAssetBuffer(s.data);
    // Destroys the stream, which closes the file, and sets the id to 0, which makes the slot free.
    s = Slot{};
}

// Gives the slot only when the entire id matches, so an id whose slot was emptied or now holds
// another id gives null. For 0x80123405 the top four bits are 8 and the low byte picks slot 5,
// which must hold exactly 0x80123405. The id 0 fails the first test.
Slot* SlotOf(uint32_t id) {
    if ((id & 0xF0000000u) != 0x80000000u) return nullptr;
    const uint32_t index = id & 0xFF;
    if (index >= kArchiveSlotCount) return nullptr;
    Slot& s = g_slots[index];
    return (s.id != 0 && s.id == id) ? &s : nullptr;
}

// Fills the member table once per load; the header flag makes later calls return at once. On
// failure *err holds the reason and the caller clears the slot.
bool ReadHeader(Slot& s, std::string* err) {
    if (s.flags & kFlagHeader) return true;
    narc::Info info;
    bool ok;
    if (s.data) {
        ok = narc::ParseHeader(s.data, s.file_size, &info, err);
    } else if (s.stream) {
        FileInputStream* st = s.stream.get();
        // The parser's access to a streamed file: an absolute seek, then a read that counts only
        // when all n bytes arrive.
        narc::ReadAt read = [st](uint64_t off, void* dst, size_t n) {
            return st->Seek(static_cast<int64_t>(off), 0) && st->Read(dst, static_cast<uint32_t>(n)) == n;
        };
        ok = narc::ParseHeader(read, s.file_size, &info, err);
    } else {
        *err = "no data";
        ok = false;
    }
    if (!ok) return false;
    const uint32_t count = static_cast<uint32_t>(info.members.size());
    const size_t bytes = sizeof(narc::Member) * count;
    if (s.data) {
        // The table read in place, in native order (a big-endian file's entries swapped there).
        s.members = reinterpret_cast<narc::Member*>(s.data + narc::kMemberTableOffset);
    } else if (count) {
        // A streamed archive has no image to hold the table, so it gets a buffer of its own, which
        // ClearSlot frees. With no members the pointer stays null.
        s.members = reinterpret_cast<narc::Member*>(AllocAssetBuffer(bytes, kArchiveHeap, true));
        if (!s.members) {
            *err = "no room for the member table";
            return false;
        }
    }
    if (count) std::memcpy(s.members, info.members.data(), bytes);
    s.member_count = count;
    s.image_base = info.image_base;
    // Set last, because MemberRange takes this flag as proof that the table and image_base can be
    // used.
    s.flags |= kFlagHeader;
    return true;
}

// Completes every active request whose read has finished (all of them when wait is set, or
// only those on the given stream).
void CompleteRequests(bool wait, FileInputStream* only) {
    // The index moves on only past a request that is left queued. Erasing an entry slides the next
    // one into position i, so advancing there would skip it.
    for (size_t i = 0; i < g_active.size();) {
        Request& r = g_requests[g_active[i]];
        if ((only && r.stream != only) || (!wait && r.stream && r.stream->IsReading())) {
            ++i;
            continue;
        }
        // Joins the worker even when its read is over, so the byte count is final and the stream
        // may be destroyed or used again.
        r.stream->WaitAsyncRead();
        uint8_t* buf = r.buffer;
        const uint32_t got = r.stream->AsyncBytesRead();
        // A stream read gives the full size or 0, so any difference means the read failed and the
        // taker gets null.
        if (got != r.size) {
            log::Error("asynchronous read of %u bytes from %s failed", r.size, r.stream->path().c_str());
            FreeAssetBuffer(buf);
            buf = nullptr;
        }
        // What the delivery needs is moved out and the request is reset and dequeued before the
        // callback runs. The callback therefore finds the entry free and may queue or poll
        // requests itself.
        auto completion = std::move(r.completion);
        uint8_t** out = r.out;
        const uint32_t size = r.size;
        r = Request{};
        g_active.erase(g_active.begin() + static_cast<long>(i));
        if (completion) {
            completion(buf, buf ? size : 0);
        } else if (out) {
            *out = buf;
        } else {
            FreeAssetBuffer(buf);
        }
    }
}

int FreeRequest() {
    for (uint32_t i = 0; i < kFileRequestCount; ++i)
        if (g_requests[i].kind == kKindFree) return static_cast<int>(i);
    return -1;
}

// Takes over the request, allocates its buffer and starts the read. On false nothing was queued,
// and a stream owned by the request closes with it.
bool Submit(Request r) {
    const int i = FreeRequest();
    if (i < 0) {
        log::Error("all %u asynchronous read requests are in use", kFileRequestCount);
        return false;
    }
    r.buffer = AllocAssetBuffer(r.size, r.heap);
    if (!r.buffer) {
        log::Error("no room for a read of %u bytes in heap %d", r.size, r.heap);
        return false;
    }
    // The worker holds the address of the stream, not of the request. The stream lies in its own
    // block, so moving the request into the table afterwards does not disturb it.
    r.stream->ReadAsync(r.buffer, r.size);
    g_requests[i] = std::move(r);
    g_active.push_back(static_cast<uint32_t>(i));
    return true;
}

// Clears the evictable slot with the lowest score, or returns false if there is none. A referenced
// open weighs as much as ten seconds of recency: 3 uses with last use at 50000 ms score 80000,
// while 1 use at 65000 ms scores 75000, so the second goes first although it was used later.
bool Evict() {
    int best = -1;
    uint64_t best_score = 0;
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) {
        const Slot& s = g_slots[i];
        if (s.id == 0 || s.refs != 0 || s.views != 0 || !s.data || (s.flags & (kFlagKeep | kFlagPending))) continue;
        const uint64_t score = uint64_t{s.flags & kFlagUseMask} * 10000 + s.last_use;
        if (best < 0 || score <= best_score) {
            best = static_cast<int>(i);
            best_score = score;
        }
    }
    if (best < 0) return false;
    ClearSlot(g_slots[best]);
    return true;
}

// Returns a slot index or -1. A path that is already in the table gives its slot as it is held,
// whatever mode and whole say here, so callers must check the id to tell a hit from a free slot.
int FindOrAllocSlot(const std::string& path, int mode, bool whole, uint64_t size_hint) {
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i)
        if (g_slots[i].id != 0 && g_slots[i].name == path) return static_cast<int>(i);
    if (whole) {
        uint64_t size = size_hint;
        // Without a hint the file is opened just to learn its size, since room must be made before
        // the load.
        if (!size) {
            FileInputStream st(mode);
            if (!st.TryOpen(path.c_str())) return -1;
            size = st.GetSize();
        }
        // The padded image and its alignment: released archives stay cached until the archive
        // heap has no block this large left, then the least used go first.
        const uint64_t need = ((size + 3) & ~uint64_t{3}) + 60;
        // The room is measured again after each eviction, because a freed image helps only once
        // the largest single block is big enough. A file of 1001 bytes needs 1004 + 60 = 1064.
        while (ArchiveHeapRoom() < need)
            if (!Evict()) {
                log::Error("no room for archive %s (%llu bytes)", path.c_str(), static_cast<unsigned long long>(size));
                return -1;
            }
    }
    // If the first pass finds no free slot, one eviction empties a slot and the second pass picks
    // it up.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < kArchiveSlotCount; ++i)
            if (g_slots[i].id == 0 && !(g_slots[i].flags & kFlagPending)) return static_cast<int>(i);
        if (!Evict()) break;
    }
    log::Error("all %u archive slots are in use", kArchiveSlotCount);
    return -1;
}

// A path with CRC 0x1234 in slot 5 gets 0x80123405. The slot number keeps ids apart when two paths
// share a CRC.
uint32_t MakeId(const std::string& path, int slot) {
    return 0x80000000u + (uint32_t{Crc16(path.data(), path.size())} << 8) + static_cast<uint32_t>(slot);
}

void Touch(Slot& s, bool reference) {
    // The count stops at 0xFFFF instead of wrapping to 0, which would make an archive in use
    // evictable. Without a reference only the last-use time changes.
    if (reference) {
        if (s.refs < 0xFFFF) ++s.refs;
        s.flags = (s.flags & ~kFlagUseMask) | (((s.flags & kFlagUseMask) + 1) & kFlagUseMask);
    }
    s.last_use = NowMs();
}

// Finishes any reads that use the archive's stream, so that it can seek.
void SettleStream(Slot& s) {
    // Queued reads on this stream are delivered here, ahead of the next poll. A seek made while a
    // worker reads would move the position under it.
    if (s.stream) CompleteRequests(true, s.stream.get());
}

// The member's range in the file, after checking the id and index.
Slot* MemberRange(uint32_t id, uint32_t index, uint64_t* pos, uint32_t* size) {
    Slot* s = SlotOf(id);
    // An archive still loading has no header flag yet, so its members are refused here without a
    // log line.
    if (!s || !(s->flags & kFlagHeader) || (!s->data && !s->stream)) return nullptr;
    if (index >= s->member_count) {
        log::Error("archive %s has no member %u (%u members)", s->name.c_str(), index, s->member_count);
        return nullptr;
    }
    // The end is exclusive. With image_base 0x100 and the pair {0x20, 0x50}, the position is 0x120
    // and the size 0x30.
    const narc::Member& m = s->members[index];
    *pos = uint64_t{s->image_base} + m.start;
    *size = m.end - m.start;
    return s;
}

bool ReadRange(Slot& s, uint64_t pos, void* dst, uint32_t size) {
    if (s.data) {
        // Testing pos first keeps the subtraction from going below zero, and comparing with the
        // remainder avoids an overflow of pos + size.
        if (pos > s.file_size || size > s.file_size - pos) return false;
        std::memcpy(dst, s.data + pos, size);
        return true;
    }
    SettleStream(s);
    return s.stream->Seek(static_cast<int64_t>(pos), 0) && s.stream->Read(dst, size) == size;
}

bool IsPacked(Slot& s, uint64_t pos, uint32_t size) {
    uint8_t head[8];
    narc::CompHeader comp;
    // A member under 8 bytes cannot hold the header and counts as not packed. So does one whose
    // head cannot be read; the read that follows then reports the failure.
    if (size < 8 || !ReadRange(s, pos, head, 8) || !narc::ReadCompHeader(head, 8, &comp)) return false;
    log::Error("member at %llu of %s is packed (COMP method %u), which this build cannot unpack",
               static_cast<unsigned long long>(pos), s.name.c_str(), comp.method);
    return true;
}

}  // namespace

// Uses the path exactly as given. Archive loads are queued under their localised name, so a wait
// for one must pass that name.
uint32_t FileNameId(const char* path) { return Crc16(path, std::strlen(path)) | 0x80000000u; }

// Archive 0x80123405 with member 7 gives 0x12340007: the shifts drop the slot and the top byte,
// which leaves the CRC in the upper half. An index of 0x10000 or more would carry into the CRC.
uint32_t ArchiveFileId(uint32_t archive_id, uint32_t index) { return ((archive_id >> 8) << 16) + index; }

bool IsArchiveId(uint32_t id) { return SlotOf(id) != nullptr; }

void SetArchiveMemoryProbe(std::function<uint64_t()> probe) { g_probe = std::move(probe); }

// Each whole image is counted once, and the keep flag wins over references. An unreferenced
// archive with live views counts as referenced, since it cannot be evicted. Streamed archives and
// unfinished loads add nothing.
ArchiveMemory GetArchiveMemory() {
    ArchiveMemory m;
    for (const Slot& s : g_slots) {
        if (s.id == 0 || !s.data) continue;
        if (s.flags & kFlagKeep) m.kept += s.file_size;
        else if (s.refs != 0 || s.views != 0) m.referenced += s.file_size;
        else m.cached += s.file_size;
    }
    return m;
}

void FileSystemInit() {
    FileSystemTerm();
}

void FileSystemTerm() {
    // Must come before the slots are cleared: member reads use the slots' streams, and the
    // completions of archive loads look up their slots.
    CompleteRequests(true, nullptr);
    for (auto& s : g_slots) ClearSlot(s);
    for (auto& r : g_requests) r = Request{};
    g_active.clear();
}

void FileRequestPoll() { CompleteRequests(false, nullptr); }

// Adds a reference on success, to be given back with ArchiveRelease. A cached archive is returned
// without touching the file.
uint32_t ArchiveOpen(const char* path, int mode, bool load_whole) {
    if (!path) return kInvalidArchiveId;
    const std::string name = LocalizeAssetPath(path, mode);
    const int index = FindOrAllocSlot(name, mode, load_whole, 0);
    if (index < 0) return kInvalidArchiveId;
    Slot& s = g_slots[index];
    if (s.id != 0) {
        if (s.flags & kFlagPending) {
            // Opening while its background load runs: let that load finish first.
            WaitForFileRequest(FileNameId(s.name.c_str()));
            // A failed background load has cleared the slot, so its id is now 0 and no longer
            // resolves.
            if (SlotOf(s.id) == nullptr) return kInvalidArchiveId;
        }
        Touch(s, true);
        SettleStream(s);
        return s.id;
    }
    StreamPtr stream = NewArchiveStream(mode);
    if (!stream) {
        log::Error("no room for the stream of archive %s in the archive heap", name.c_str());
        return kInvalidArchiveId;
    }
    if (!stream->TryOpen(name.c_str())) {
        LogOpenFailure(*stream);
        return kInvalidArchiveId;
    }
    s.name = name;
    s.mode = mode;
    s.file_size = stream->GetSize();
    s.id = MakeId(name, index);
    if (load_whole) {
        // The image gathers at the archive heap's far end; the stream is done with.
        s.data = AllocAssetBuffer(s.file_size, kArchiveHeap, true);
        if (!s.data || stream->Read(s.data, static_cast<uint32_t>(s.file_size)) != s.file_size) {
            if (s.data) log::Error("cannot read archive %s", name.c_str());
            else log::Error("no room for archive %s (%llu bytes) in the archive heap", name.c_str(),
                            static_cast<unsigned long long>(s.file_size));
            ClearSlot(s);
            return kInvalidArchiveId;
        }
        // Closes the file and returns the stream's block to the archive heap.
        stream.reset();
    } else {
        s.stream = std::move(stream);
    }
    std::string err;
    if (!ReadHeader(s, &err)) {
        log::Error("archive %s: %s", name.c_str(), err.c_str());
        ClearSlot(s);
        return kInvalidArchiveId;
    }
    // The reference is counted only once the header is good; the failure paths above clear the
    // slot instead.
    Touch(s, true);
    return s.id;
}

uint32_t ArchiveOpenAsync(const char* path, int mode, bool no_reference, bool keep) {
    if (!path) return kInvalidArchiveId;
    const std::string name = LocalizeAssetPath(path, mode);
    FileInputStream probe(mode);
    const bool exists = probe.TryOpen(name.c_str());
    if (!exists) LogOpenFailure(probe);
    const uint64_t size = exists ? probe.GetSize() : 0;
    probe.Close();
    // A missing file passes size 0. A cached archive of that path is still found, but otherwise
    // the lookup fails and no slot is taken.
    const int index = FindOrAllocSlot(name, mode, true, size);
    if (index < 0) return kInvalidArchiveId;
    Slot& s = g_slots[index];
    // Done before the test for an existing archive, so a cached one can become kept and has its
    // use recorded too.
    if (keep) s.flags |= kFlagKeep;
    Touch(s, !no_reference);
    if (s.id != 0 && (s.data || s.stream || (s.flags & kFlagPending))) return s.id;
    // The upper limit leaves room to round the size up to 4 within 32 bits.
    if (size == 0 || size > 0xFFFFFFF0u) {
        ClearSlot(s);
        return kInvalidArchiveId;
    }
    s.name = name;
    s.mode = mode;
    s.file_size = size;
    s.id = MakeId(name, index);
    s.flags |= kFlagPending;
    Request r;
    r.kind = kKindPath;
    r.own_stream = std::make_unique<FileInputStream>(mode);
    if (!r.own_stream->TryOpen(name.c_str())) {
        LogOpenFailure(*r.own_stream);
        ClearSlot(s);
        return kInvalidArchiveId;
    }
    r.stream = r.own_stream.get();
    r.archive_id = s.id;
    r.index = static_cast<uint32_t>(index);
    r.size = static_cast<uint32_t>(size);
    r.heap = kArchiveHeap;
    // ArchiveOpen and ArchiveRelease wait for this load by the same id, made from the slot's name.
    r.lookup_id = FileNameId(name.c_str());
    const uint32_t id = s.id;
    // Captures the id, not the slot's address, and looks the slot up again. A buffer whose slot is
    // gone is freed.
    r.completion = [id](uint8_t* buf, uint32_t) {
        Slot* slot = SlotOf(id);
        if (!slot) {
            FreeAssetBuffer(buf);
            return;
        }
        slot->flags &= ~kFlagPending;
        // The slot owns the image from here, so the ClearSlot below also frees it when the header
        // is bad.
        slot->data = buf;
        std::string err;
        if (!buf || !ReadHeader(*slot, &err)) {
            log::Error("archive %s: %s", slot->name.c_str(), buf ? err.c_str() : "read failed");
            ClearSlot(*slot);
        }
    };
    if (!Submit(std::move(r))) {
        ClearSlot(s);
        return kInvalidArchiveId;
    }
    return id;
}

// The result is a reference count only for a live id. A value of archive shape whose slot does not
// hold it gives its low byte, so a nonzero result alone does not prove that references remain.
uint32_t ArchiveRelease(uint32_t id) {
    if ((id & 0xF0000000u) != 0x80000000u) return id & 0xF0000000u;
    Slot* s = SlotOf(id);
    if (!s) return id & 0xFF;
    // A load in progress is finished first. If it fails the slot is already cleared, and the
    // result is 0.
    if (s->flags & kFlagPending) {
        WaitForFileRequest(FileNameId(s->name.c_str()));
        s = SlotOf(id);
        if (!s) return 0;
    }
    if (s->stream) SettleStream(*s);
    if (s->refs) --s->refs;
    return s->refs;
}

uint8_t* ArchiveReadMember(uint32_t id, uint32_t index, uint32_t* out_size, int heap) {
    if (out_size) *out_size = 0;
    uint64_t pos;
    uint32_t size;
    Slot* s = MemberRange(id, index, &pos, &size);
    if (!s || size == 0) return nullptr;
    uint8_t* buf = AllocAssetBuffer(size, heap);
    if (!buf) {
        log::Error("no room for member %u of %s (%u bytes) in heap %d", index, s->name.c_str(), size, heap);
        return nullptr;
    }
    if (!ReadRange(*s, pos, buf, size)) {
        log::Error("cannot read member %u of %s", index, s->name.c_str());
        FreeAssetBuffer(buf);
        return nullptr;
    }
    // The reported size is rounded up, so 10 becomes 12; AllocAssetBuffer has zeroed the two extra
    // bytes.
    if (out_size) *out_size = (size + 3) & ~3u;
    return buf;
}

uint8_t* ArchiveLoadMember(uint32_t id, uint32_t index, uint32_t* out_size, int heap) {
    if (out_size) *out_size = 0;
    uint64_t pos;
    uint32_t size;
    Slot* s = MemberRange(id, index, &pos, &size);
    if (!s || size == 0 || IsPacked(*s, pos, size)) return nullptr;
    return ArchiveReadMember(id, index, out_size, heap);
}

const uint8_t* ArchiveViewMember(uint32_t id, uint32_t index, uint32_t* out_size) {
    if (out_size) *out_size = 0;
    uint64_t pos;
    uint32_t size;
    Slot* s = MemberRange(id, index, &pos, &size);
    if (!s || !s->data || size == 0 || pos > s->file_size || size > s->file_size - pos) return nullptr;
    // A view reads as the copy would: the copy's zero padding to 4 bytes must be the image's too.
    const uint64_t padded = (uint64_t{size} + 3) & ~uint64_t{3};
    if (padded > s->file_size - pos) return nullptr;
    // For a 10-byte member, bytes 10 and 11 after its start must be zero, because the reported
    // size of 12 covers them.
    for (uint64_t i = size; i < padded; ++i)
        if (s->data[pos + i] != 0) return nullptr;
    if (IsPacked(*s, pos, size)) return nullptr;
    // Keeps the image from eviction until ArchiveEndView takes the count down again.
    ++s->views;
    if (out_size) *out_size = static_cast<uint32_t>(padded);
    return s->data + pos;
}

// Finds the owner by address: first among the live slots, then among the images that outlived
// theirs. The last view of such an image frees it.
void ArchiveEndView(const uint8_t* view) {
    if (!view) return;
    const auto inside = [view](const uint8_t* data, uint64_t size) {
        return data && view >= data && view < data + size;
    };
    for (Slot& s : g_slots) {
        if (s.views && inside(s.data, s.file_size)) {
            --s.views;
            return;
        }
    }
    for (size_t i = 0; i < g_orphans.size(); ++i) {
        OrphanImage& o = g_orphans[i];
        if (!inside(o.data, o.size)) continue;
        if (--o.views == 0) {
            FreeAssetBuffer(o.data);
            g_orphans.erase(g_orphans.begin() + static_cast<long>(i));
        }
        return;
    }
    log::Error("an archive member view ended that no archive handed out");
}

bool ArchiveLoadMemberAsync(uint32_t id, uint32_t index, uint8_t** out, uint32_t* out_size, int heap) {
    if (out) *out = nullptr;
    if (out_size) *out_size = 0;
    uint64_t pos;
    uint32_t size;
    Slot* s = MemberRange(id, index, &pos, &size);
    if (!s || size == 0 || IsPacked(*s, pos, size)) return false;
    // With the image in memory the copy is made now: *out is set on return and no request is
    // queued. Without an out the copy is freed at once.
    if (s->data) {
        uint8_t* buf = ArchiveReadMember(id, index, out_size, heap);
        if (out) *out = buf;
        else FreeAssetBuffer(buf);
        return buf != nullptr;
    }
    // An earlier read on this archive is waited for, so one streamed archive has at most one read
    // in flight. Reads on different archives can overlap.
    SettleStream(*s);
    if (!s->stream->Seek(static_cast<int64_t>(pos), 0)) return false;
    Request r;
    r.kind = kKindMember;
    r.stream = s->stream.get();
    r.archive_id = id;
    r.index = index;
    r.size = size;
    r.heap = heap;
    r.out = out;
    r.lookup_id = ArchiveFileId(id, index);
    // Known before the read ends. If the read later fails, *out stays null while this size
    // remains, so the caller must test the pointer.
    if (out_size) *out_size = (size + 3) & ~3u;
    if (!Submit(std::move(r))) {
        if (out_size) *out_size = 0;
        return false;
    }
    return true;
}

// The path is neither localised nor checked for packing, and the lookup id comes from it as
// passed. An empty file returns false.
bool LoadFileAsync(const char* path, int mode, uint8_t** out, uint32_t* out_size, int heap) {
    if (out) *out = nullptr;
    if (out_size) *out_size = 0;
    if (!path) return false;
    Request r;
    r.kind = kKindPath;
    r.own_stream = std::make_unique<FileInputStream>(mode);
    if (!r.own_stream->TryOpen(path)) {
        LogOpenFailure(*r.own_stream);
        return false;
    }
    const uint64_t size = r.own_stream->GetSize();
    if (size == 0 || size > 0xFFFFFFF0u) return false;
    r.stream = r.own_stream.get();
    r.size = static_cast<uint32_t>(size);
    r.heap = heap;
    r.out = out;
    r.lookup_id = FileNameId(path);
    if (!Submit(std::move(r))) return false;
    if (out_size) *out_size = static_cast<uint32_t>((size + 3) & ~uint64_t{3});
    return true;
}

// The image and table pointers are borrowed and hold only while the slot keeps this archive.
bool GetArchiveSlot(uint32_t id, ArchiveSlotInfo* out) {
    const Slot* s = SlotOf(id);
    if (!s) return false;
    out->id = s->id;
    out->references = s->refs;
    out->member_count = s->member_count;
    out->use_count = s->flags & kFlagUseMask;
    out->whole = s->data != nullptr;
    out->streamed = s->stream != nullptr;
    out->keep = (s->flags & kFlagKeep) != 0;
    out->pending = (s->flags & kFlagPending) != 0;
    out->name = s->name;
    out->image = s->data;
    out->member_table = s->members;
    return true;
}

uint32_t ArchiveMemberCount(uint32_t id) {
    const Slot* s = SlotOf(id);
    return s ? s->member_count : 0;
}

bool IsArchiveLoading(uint32_t id) {
    const Slot* s = SlotOf(id);
    return s && (s->flags & kFlagPending);
}

// A request leaves the active list before its callback runs, so it no longer counts as pending
// inside its own callback. Ids rest on a 16-bit CRC, so different paths can share one.
bool IsFileRequestPending(uint32_t lookup_id) {
    for (uint32_t i : g_active)
        if (g_requests[i].lookup_id == lookup_id) return true;
    return false;
}

bool IsMemberRequestPending(uint32_t archive_id, uint32_t index) {
    return IsFileRequestPending(ArchiveFileId(archive_id, index));
}

bool IsAnyFileRequestPending() { return !g_active.empty(); }

// Each round polls the whole queue, so other finished requests are delivered during the wait as
// well. With no matching request it returns at once.
void WaitForFileRequest(uint32_t lookup_id) {
    while (IsFileRequestPending(lookup_id)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FileRequestPoll();
    }
}

}  // namespace gumo::file
