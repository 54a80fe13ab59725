// Save-file I/O in the save folder: whole reads, range reads and writes, creation, atomic
// replacement and keeping a copy of a damaged file. Every failure is reported (false) and also
// kept in the save-file error code (2 cannot create or write, 3 cannot read); a write is only
// successful when every byte reached the file.
//
// Range writes go into the existing file in place, never truncating or creating it, so bytes
// outside the range are never touched; whole-file writes (creation, conversion) go to a
// temporary file that replaces the target only when complete.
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
bool SaveFileReadAt(const char* name, uint64_t offset, void* buffer, size_t size);
// Writes into the existing file at offset; a missing file is not created. Size 0 is true.
bool SaveFileWriteAt(const char* name, uint64_t offset, const void* data, size_t size);
// As SaveFileWriteAt, raising the write counter first.
bool SaveFileWriteCopyAt(const char* name, uint64_t offset, const void* data, size_t size);
// Writes several ranges into the existing file in the order given, with one open and one sync,
// raising the write counter once. False when any range did not reach the file whole.
struct SaveWriteRange {
    uint64_t offset;
    const void* data;
    size_t size;
};
bool SaveFileWriteRangesAt(const char* name, const SaveWriteRange* ranges, size_t count);
// Copies the file to "<name>.broken" (or ".broken2", ".broken3", ... when taken) beside it.
// Returns the copy's file name, or "" when the copy could not be made.
std::string KeepBrokenCopy(const char* name);
// Total bytes handed to the file system by writes since start (for measurements).
uint64_t GetSaveBytesWritten();
// Tests: after this many more bytes every write stops short and fails, as if the machine lost
// power there; a negative value turns it off.
void SetSaveWriteCutForTest(int64_t bytes);

}  // namespace gumo::save
