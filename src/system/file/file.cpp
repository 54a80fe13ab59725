/*
 * Turns asset paths into real ones and reads files through FileInputStream, at once or on a worker
 * thread. The loaders open a stream, take its size, allocate a padded buffer from the named heap
 * and read the file in one go; ReadWholeFile fills a vector instead. A stream owns its file handle
 * and at most one worker, which must be joined before the handle closes. Opens, reads and closes
 * hold a sub-thread request while they may block.
 */
#include "src/system/file/file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/file/narc.h"

namespace gumo::file {
namespace {
std::string g_root = "gameAsset/steam/gameAsset";
}

void SetAssetRoot(const std::string& root) { g_root = root; }
const std::string& GetAssetRoot() { return g_root; }

// Modes 0 and 1 put the asset root in front, so "a/b.narc" becomes "<root>/a/b.narc"; other modes
// use the path as it is. A null path gives an empty string, which Open reports as ENOENT.
std::string BuildPath(const char* path, int mode) {
    if (!path) return {};
    if (mode == 0 || mode == 1) return g_root + "/" + path;
    return path;
}

// Rounds the size up to 4 and aligns to 64. A size of 10 takes 12 bytes with the last two zeroed;
// a size of 0 takes 4, so null still means failure. The first size bytes are not initialised.
uint8_t* AllocAssetBuffer(uint64_t size, int heap, bool invert) {
    if (heap < 0 || size > 0xFFFFFFF0u) return nullptr;
    const uint64_t padded = size ? (size + 3) & ~uint64_t{3} : 4;
    uint32_t old = 0;
    // The direction is shared state, so it is flipped for this one allocation and put back right
    // after.
    if (invert) old = SysMemSetDirection(SysMemGetDirection() == 0 ? 1 : 0);
    auto* p = static_cast<uint8_t*>(SysMemAlloc(padded, static_cast<uint32_t>(heap), 64, false));
    if (invert) SysMemSetDirection(old);
    if (p) std::memset(p + size, 0, padded - size);
    return p;
}

void FreeAssetBuffer(uint8_t* p) { SysMemFree(p); }

FileInputStream::~FileInputStream() { Close(); }

FileResult FileInputStream::Open(const char* path) {
    Close();
    path_ = BuildPath(path, mode_);
    result_.code = 0;
    if (path_.empty()) {
        result_.code = ENOENT;
        return result_;
    }
    // Opening may block (a slow disk): the sub-thread loop keeps the loading screen moving.
    SubThreadMainLoop::ScopedRequest request;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) {
        result_.code = errno ? errno : ENOENT;
        return result_;
    }
    struct stat st{};
    // On POSIX systems fopen can open a directory for reading, so anything but a regular file is
    // refused here. Testing the open handle checks the very file that will be read.
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        result_.code = EISDIR;
        return result_;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    return result_;
}

void FileInputStream::Close() {
    // The worker reads through file_, so it has to end before the handle is closed.
    WaitAsyncRead();
    if (file_) {
        SubThreadMainLoop::ScopedRequest request;
        std::fclose(file_);
    }
    file_ = nullptr;
    size_ = 0;
}

// All or nothing: a short read returns 0, although the file position has moved. Callers compare
// the result with the size they asked for.
uint32_t FileInputStream::Read(void* buffer, uint32_t size) {
    if (!file_ || size == 0) return 0;
    SubThreadMainLoop::ScopedRequest request;
    const size_t got = std::fread(buffer, 1, size, file_);
    return got == size ? size : 0;
}

void FileInputStream::ReadAsync(void* buffer, uint32_t size) {
    // Assigning to a thread object that is still joinable ends the program, so the previous worker
    // is joined first.
    WaitAsyncRead();
    async_read_ = 0;
    // Raised before the thread starts, so a poll right after this call cannot take the read for
    // finished. The buffer must live until the worker is joined.
    reading_.store(true, std::memory_order_release);
    worker_ = std::thread([this, buffer, size] {
        async_read_ = Read(buffer, size);
        reading_.store(false, std::memory_order_release);
    });
}

void FileInputStream::WaitAsyncRead() {
    if (worker_.joinable()) worker_.join();
    reading_.store(false, std::memory_order_release);
}

bool FileInputStream::Seek(int64_t offset, int origin) {
    if (!file_) return false;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
}

int64_t FileInputStream::Tell() const { return file_ ? static_cast<int64_t>(ftello(file_)) : -1; }

int Directory::Open(const char* path, int mode) {
    Close();
    const std::string full = BuildPath(path, mode);
    dir_ = opendir(full.c_str());
    return dir_ ? 0 : 22;
}

// Returns 0 with an entry, 13 when the entries run out and 22 when no directory is open. The "."
// and ".." entries are skipped.
int Directory::Next(DirectoryEntry* out) {
    if (!dir_) return 22;
    auto* d = static_cast<DIR*>(dir_);
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out->name = e->d_name;
        out->is_directory = e->d_type == DT_DIR;
        return 0;
    }
    return 13;
}

int Directory::Close() {
    if (!dir_) return 0;
    const int rc = closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
    return rc == 0 ? 0 : 9;
}

bool FileExists(const char* path, int mode) {
    FileInputStream s(mode);
    return s.TryOpen(path);
}

// Gives 0 for a file that cannot be opened as well as for an empty one.
uint64_t GetFileSize(const char* path, int mode) {
    FileInputStream s(mode);
    return s.TryOpen(path) ? s.GetSize() : 0;
}

void LogOpenFailure(const FileInputStream& stream) {
    log::Error("cannot open %s: %s", stream.path().c_str(), std::strerror(stream.GetResult().code));
}

// The caller frees the buffer with FreeAssetBuffer. The reported size is the padded one, and an
// empty file gives null without a log line.
uint8_t* LoadWholeFile(const char* path, int mode, uint32_t* out_size, int heap) {
    if (out_size) *out_size = 0;
    FileInputStream s(mode);
    if (!s.TryOpen(path)) {
        LogOpenFailure(s);
        return nullptr;
    }
    const uint64_t size = s.GetSize();
    if (size == 0 || size > 0xFFFFFFF0u) return nullptr;
    uint8_t* buf = AllocAssetBuffer(size, heap);
    if (!buf) {
        log::Error("no room for %s (%llu bytes) in heap %d", s.path().c_str(), static_cast<unsigned long long>(size), heap);
        return nullptr;
    }
    if (s.Read(buf, static_cast<uint32_t>(size)) != size) {
        log::Error("cannot read %s", s.path().c_str());
        FreeAssetBuffer(buf);
        return nullptr;
    }
    if (out_size) *out_size = static_cast<uint32_t>((size + 3) & ~uint64_t{3});
    return buf;
}

uint8_t* LoadFile(const char* path, int mode, uint32_t* out_size, int heap) {
    uint32_t size = 0;
    uint8_t* buf = LoadWholeFile(path, mode, &size, heap);
    narc::CompHeader comp;
    // A packed file is refused after loading, and its buffer is freed so that the caller sees null
    // and size 0.
    if (buf && narc::ReadCompHeader(buf, size, &comp)) {
        log::Error("%s is a packed (COMP method %u) file, which this build cannot unpack", path,
                   comp.method);
        FreeAssetBuffer(buf);
        buf = nullptr;
        size = 0;
    }
    if (out_size) *out_size = size;
    return buf;
}

// Unlike LoadWholeFile, it keeps the exact size, accepts an empty file as success and reports
// failure through *error instead of the log. On failure the vector is empty.
bool ReadWholeFile(const char* path, int mode, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    FileInputStream s(mode);
    if (!s.TryOpen(path)) {
        if (error) *error = std::string("cannot open: ") + std::strerror(s.GetResult().code);
        return false;
    }
    const uint64_t size = s.GetSize();
    if (size > 0xFFFFFFF0u) {
        if (error) *error = "file too large";
        return false;
    }
    out->resize(size);
    if (size && s.Read(out->data(), static_cast<uint32_t>(size)) != size) {
        out->clear();
        if (error) *error = "short read";
        return false;
    }
    return true;
}

}  // namespace gumo::file
