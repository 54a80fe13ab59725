// Files and directories of the operating system layer.
//
// Rules of this system:
// - Paths use '/' and are passed as they are (case-sensitive, UTF-8).
// - File wraps one open descriptor: Open for reading ("rb"), for writing an existing file without
//   creating it and with an exclusive advisory lock (no other writer at the same time), or for
//   creating/truncating ("wb"). Reads and writes report the bytes actually moved; short reads at
//   the end of a file are normal, short writes are failures the caller must see.
// - WriteFileAtomic replaces a file as a whole: data goes to a temporary file beside it, is
//   flushed to disk and renamed over the target, so a crash leaves the old or the new file,
//   never a torn one.
// - Directory listing skips "." and ".."; it reports names, not paths.
// - Every function is thread-safe; a File object is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::os {

class File {
public:
    enum class Mode { Read, WriteExisting, Create };

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens path in the mode; false when it cannot (a missing file in Read or WriteExisting mode,
    // a file another writer holds in WriteExisting mode, a missing folder in Create mode).
    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Reads up to size bytes at the current position; bytes read (0 at the end or on error).
    size_t Read(void* buffer, size_t size);
    // Writes all size bytes; false when any byte could not be written.
    bool Write(const void* data, size_t size);
    // Moves to the absolute offset; false on failure.
    bool Seek(uint64_t offset);
    // Current position, or -1.
    int64_t Tell() const;
    // File length in bytes, or -1.
    int64_t Size() const;
    // Flushes written data to the disk.
    bool Sync();

private:
    int fd_ = -1;
};

struct DirectoryEntry {
    std::string name;
    bool isDirectory;
};

bool FileExists(const std::string& path);       // a regular file (or a link to one) exists
bool DirectoryExists(const std::string& path);  // a directory exists
int64_t FileSize(const std::string& path);      // size of a regular file, or -1
// Creates one directory level; true when it exists afterwards.
bool CreateDirectory(const std::string& path);
// Creates every missing level of the path; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
// Renames (replacing an existing target atomically).
bool RenameFile(const std::string& from, const std::string& to);
// Entries of a directory, without "." and ".."; false when it cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>* out);
// Reads a whole regular file; false when it cannot be opened, read whole, or exceeds maxSize.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize = UINT64_MAX);
// Replaces path with the bytes through a temporary file and a rename; false (old file kept)
// on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

}  // namespace gumo::os
