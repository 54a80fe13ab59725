// Save-file I/O in the save folder: whole reads, range reads and writes, creation, atomic
// replacement and keeping a copy of a damaged file. Every failure is reported (false) and also
// kept in the save-file error code (2 cannot create or write, 3 cannot read); a write is only
// successful when every byte reached the file.
//
// Range writes go into the existing file in place, never truncating or creating it, so bytes
// outside the ranges are never touched; whole-file writes (creation, conversion, repair) go to a
// temporary file that replaces the target only when complete.
//
// Range writes land whole or not at all. Before the first byte goes in place, the ranges are
// written with their offsets and a CRC-32 to "<name>.journal" and synced; then they are written
// in place and synced, and the journal is retired (its magic cleared). RecoverSaveFileJournal, run
// before the file is read, writes a complete journal's ranges again (a write cut short in place
// is finished) and drops an incomplete one (nothing of that write reached the file). Journal
// layout (little-endian): u32 "GJNL" (0 once retired), u32 version 1, u64 size and u64 inode of
// the target file, u32 range count (1-64), u32 write number (differs from write to write),
// count x {u64 offset, u64 length}, the ranges' bytes in order, u32 CRC-32 of everything before
// it. The file is never shortened (a sync then carries no change of size): bytes past the
// journal's own length are left over from longer ones, and a cut can leave the previous journal
// whole again, whose ranges are then written once more, changing nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::save {

enum SaveFileError : uint32_t { kSaveErrorNone = 0, kSaveErrorWrite = 2, kSaveErrorRead = 3 };

// The save folder, ending in '/': the platform's save folder unless set here (tests set it, or
// XDG_DATA_HOME, to a temporary folder).
void SetSaveFolder(const std::string& folder);
const std::string& GetSaveFolder();
std::string SavePath(const char* name);

uint32_t GetSaveFileErrorCode();
void SetSaveFileError(uint32_t code);
// Raised by every range write; the saving icon watches it.
uint32_t GetSaveFileWriteCount();

bool SaveFileExists(const char* name);
// Size of the file, or -1 when it does not exist or cannot be examined.
int64_t SaveFileSize(const char* name);
// Creates the file with the data unless it exists (then nothing is written and the result is
// true). False when it could not be written whole.
bool SaveFileCreate(const char* name, const void* data, size_t size);
// Replaces the file's whole content atomically (temporary file, then rename).
bool SaveFileReplace(const char* name, const void* data, size_t size);
// As SaveFileReplace, for files that are not save data (the write counter stays).
bool WriteFileAtomically(const char* name, const void* data, size_t size);
// Reads the whole file when its size is at most max_size; false when missing (error code
// untouched), too large or unreadable (error code 3).
bool SaveFileReadAll(const char* name, uint64_t max_size, std::vector<uint8_t>* out);
// Reads the first min(file size, capacity) bytes into buffer and gives their count; false as
// SaveFileReadAll, but never for size.
bool SaveFileReadUpTo(const char* name, void* buffer, uint64_t capacity, uint64_t* got);
bool SaveFileReadAt(const char* name, uint64_t offset, void* buffer, size_t size);
// Writes into the existing file at offset; a missing file is not created. Size 0 is true.
bool SaveFileWriteAt(const char* name, uint64_t offset, const void* data, size_t size);
// As SaveFileWriteAt, raising the write counter first.
bool SaveFileWriteCopyAt(const char* name, uint64_t offset, const void* data, size_t size);
// Writes several ranges (at most 64) into the existing file in the order given, through the
// journal, raising the write counter once. False when any range did not reach the file whole.
struct SaveWriteRange {
    uint64_t offset;
    const void* data;
    size_t size;
};
bool SaveFileWriteRangesAt(const char* name, const SaveWriteRange* ranges, size_t count);
// Finishes or drops a write cut short (see above); true when nothing is left to do. A journal
// that does not match the file (size, bounds) is dropped with a warning.
bool RecoverSaveFileJournal(const char* name);

// Keeps a copy of a damaged file beside it before anything replaces it: "<name>.broken", then
// "<name>.broken2", ".broken3", ... (numbers only grow). A file equal to a copy already kept is
// not copied again; at most kMaxDamagedCopies copies of one file, of max_bytes in all, are kept,
// and the oldest copies give way to a new one. With move the file itself is renamed to the copy's
// name (costs no space, so only the number bound applies; for files the caller will write anew).
// name is "" when no copy could be kept (unreadable, larger than max_bytes, or the write failed);
// fresh is false when an equal copy was already there.
constexpr uint32_t kMaxDamagedCopies = 4;
struct DamagedCopy {
    std::string name;
    bool fresh = false;
};
DamagedCopy KeepDamagedCopy(const char* name, uint64_t max_bytes, bool move = false);
// The copies kept of a file, oldest first.
std::vector<std::string> ListDamagedCopies(const char* name);
// Total bytes handed to the file system by writes since start (for measurements).
uint64_t GetSaveBytesWritten();
// Test seam: after this many more bytes every write stops short and fails, as if the machine
// lost power there; a negative value turns it off.
void SetSaveWriteCutForTest(int64_t bytes);

}  // namespace gumo::save
