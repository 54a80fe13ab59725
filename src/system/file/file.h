// Files under the asset folder and elsewhere: the input stream with its one-shot asynchronous
// read, directory listing, and whole-file loads.
//
// Open modes 0 and 1 name a path under the asset root ("gameAsset/steam/gameAsset" below the
// working folder unless changed with SetAssetRoot); any other mode takes the path as given.
// Asset buffers come from the game's heap (the caller's heap id: 0-31, or 32 for the calling
// thread's current heap), 64-byte aligned and padded with zeros to a multiple of 4 bytes; free
// them with FreeAssetBuffer. A short read is an error everywhere: no caller ever gets a partial
// buffer.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace gumo::file {

// Test seam: the asset folder (the game keeps the build's generated one).
void SetAssetRoot(const std::string& root);
const std::string& GetAssetRoot();
// The path that is opened for (path, mode).
std::string BuildPath(const char* path, int mode);

// size rounded up to 4 in the heap, 64-byte aligned, zero padding; null when the heap has no room.
// With invert the heap's allocation direction is inverted for this one allocation (archive
// images and tables gather at the far end of the archive heap, apart from passing buffers).
uint8_t* AllocAssetBuffer(uint64_t size, int heap = 0, bool invert = false);
void FreeAssetBuffer(uint8_t* p);

struct FileResult {
    int code = 0;  // 0 success, else errno of the failed open
    bool IsSucceeded() const { return code == 0; }
};

class FileInputStream {
public:
    explicit FileInputStream(int mode = 0) : mode_(mode) {}
    ~FileInputStream();
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    FileResult Open(const char* path);
    bool TryOpen(const char* path) { return Open(path).IsSucceeded(); }
    void Close();
    // Reads size bytes; returns size when the whole block was read, else 0.
    uint32_t Read(void* buffer, uint32_t size);
    // Starts a read of size bytes on a worker thread; the result comes from AsyncBytesRead once
    // IsReading is false and WaitAsyncRead has run.
    void ReadAsync(void* buffer, uint32_t size);
    bool IsReading() const { return reading_.load(std::memory_order_acquire); }
    void WaitAsyncRead();
    uint32_t AsyncBytesRead() const { return async_read_; }
    bool Seek(int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
    int64_t Tell() const;
    bool Skip(int64_t offset) { return Seek(offset, 1); }
    uint64_t GetSize() const { return size_; }
    bool IsOpen() const { return file_ != nullptr; }
    int GetOpenMode() const { return mode_; }
    void SetOpenMode(int mode) { mode_ = mode; }
    FileResult GetResult() const { return result_; }
    const std::string& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    FileResult result_;
    std::string path_;
    int mode_;
    uint64_t size_ = 0;
    std::thread worker_;
    std::atomic<bool> reading_{false};
    uint32_t async_read_ = 0;
};

// Logs a failed open of a file the program needs (an asset, or a file it was told to read) as an
// error naming the file: "cannot open <path>: <reason>". Every loader reports through this one
// wording; probes (FileExists, GetFileSize, the localised lookup) stay silent.
void LogOpenFailure(const FileInputStream& stream);

struct DirectoryEntry {
    std::string name;
    bool is_directory = false;
};

// Lists a folder's entries, "." and ".." skipped. Result codes: 0 success, 9 closing failed,
// 13 no more entries, 22 not open or the listing could not start.
class Directory {
public:
    ~Directory() { Close(); }
    int Open(const char* path, int mode);
    int Next(DirectoryEntry* out);
    int Close();

private:
    void* dir_ = nullptr;
};

bool FileExists(const char* path, int mode);
uint64_t GetFileSize(const char* path, int mode);  // 0 when missing
// Whole file into an asset buffer of the heap; null for a missing, empty or unreadable file.
uint8_t* LoadWholeFile(const char* path, int mode, uint32_t* out_size, int heap = 0);
// As LoadWholeFile, but a "COMP" packed file is refused (null, logged): no codec is defined
// for them, and handing back an undecoded buffer would pass garbage off as data.
uint8_t* LoadFile(const char* path, int mode, uint32_t* out_size, int heap = 0);
// Whole file into a vector (exact size); false with a reason for a missing or unreadable file.
bool ReadWholeFile(const char* path, int mode, std::vector<uint8_t>* out, std::string* error);

}  // namespace gumo::file
