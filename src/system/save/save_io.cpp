#include "src/system/save/save_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "src/platform/os/env.h"
#include "src/system/core/log.h"

namespace gumo::save {
namespace {

std::string g_folder;
std::atomic<uint32_t> g_error{0};
std::atomic<uint32_t> g_write_count{0};
std::atomic<uint64_t> g_bytes_written{0};
std::atomic<int64_t> g_write_cut{-1};

bool WriteAll(int fd, const void* data, size_t size, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    const int64_t cut = g_write_cut.load();
    if (cut >= 0) {
        // A simulated power loss: only the bytes before the cut reach the file.
        const size_t allowed = static_cast<uint64_t>(cut) < size ? static_cast<size_t>(cut) : size;
        g_write_cut = cut - static_cast<int64_t>(allowed);
        if (allowed < size) {
            if (allowed > 0 && pwrite(fd, p, allowed, static_cast<off_t>(offset)) < 0) return false;
            return false;
        }
    }
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
        g_bytes_written += static_cast<uint64_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Writes a whole new file at path (exclusive create of a temporary, then rename over path).
bool WriteNewFile(const std::string& path, const void* data, size_t size, bool replace) {
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size, 0) && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) {
        if (replace) {
            ok = rename(tmp.c_str(), path.c_str()) == 0;
        } else {
            // link() fails when the target exists, so an existing file is never replaced.
            ok = link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST;
            unlink(tmp.c_str());
            return ok;
        }
    }
    if (!ok) unlink(tmp.c_str());
    return ok;
}

}  // namespace

void SetSaveFolder(const std::string& folder) {
    g_folder = folder;
    if (!g_folder.empty() && g_folder.back() != '/') g_folder += '/';
}

const std::string& GetSaveFolder() {
    if (g_folder.empty()) SetSaveFolder(os::GetSaveDirectory());
    return g_folder;
}

std::string SavePath(const char* name) { return GetSaveFolder() + name; }

uint32_t GetSaveFileErrorCode() { return g_error; }
void SetSaveFileError(uint32_t code) { g_error = code; }
uint32_t GetSaveFileWriteCount() { return g_write_count; }
uint64_t GetSaveBytesWritten() { return g_bytes_written; }

bool SaveFileExists(const char* name) {
    struct stat st{};
    return stat(SavePath(name).c_str(), &st) == 0;
}

int64_t SaveFileSize(const char* name) {
    struct stat st{};
    if (stat(SavePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool SaveFileCreate(const char* name, const void* data, size_t size) {
    if (SaveFileExists(name)) return true;
    if (!WriteNewFile(SavePath(name), data, size, false)) {
        log::Error("cannot create %s: %s", SavePath(name).c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    return true;
}

bool SaveFileReplace(const char* name, const void* data, size_t size) {
    ++g_write_count;
    if (!WriteNewFile(SavePath(name), data, size, true)) {
        log::Error("cannot write %s: %s", SavePath(name).c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const char* name, const void* data, size_t size) {
    return WriteNewFile(SavePath(name), data, size, true);
}

bool SaveFileReadAll(const char* name, uint64_t max_size, std::vector<uint8_t>* out) {
    out->clear();
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max_size;
    if (ok) {
        out->resize(static_cast<size_t>(st.st_size));
        ok = ReadAll(fd, out->data(), out->size(), 0);
    }
    close(fd);
    if (!ok) {
        out->clear();
        SetSaveFileError(kSaveErrorRead);
    }
    return ok;
}

bool SaveFileReadAt(const char* name, uint64_t offset, void* buffer, size_t size) {
    const int fd = open(SavePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetSaveFileError(kSaveErrorRead);
        return false;
    }
    const bool ok = ReadAll(fd, buffer, size, offset);
    close(fd);
    if (!ok) SetSaveFileError(kSaveErrorRead);
    return ok;
}

bool SaveFileWriteAt(const char* name, uint64_t offset, const void* data, size_t size) {
    if (size == 0) return true;
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        log::Error("cannot open %s for writing: %s", path.c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    bool ok = WriteAll(fd, data, size, offset) && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        log::Error("writing %zu bytes at %llu of %s failed", size, static_cast<unsigned long long>(offset),
                   path.c_str());
        SetSaveFileError(kSaveErrorWrite);
    }
    return ok;
}

bool SaveFileWriteCopyAt(const char* name, uint64_t offset, const void* data, size_t size) {
    ++g_write_count;
    return SaveFileWriteAt(name, offset, data, size);
}

bool SaveFileWriteRangesAt(const char* name, const SaveWriteRange* ranges, size_t count) {
    if (count == 0) return true;
    ++g_write_count;
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        log::Error("cannot open %s for writing: %s", path.c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i) {
        ok = WriteAll(fd, ranges[i].data, ranges[i].size, ranges[i].offset);
        if (!ok)
            log::Error("writing %zu bytes at %llu of %s failed", ranges[i].size,
                       static_cast<unsigned long long>(ranges[i].offset), path.c_str());
    }
    ok = ok && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) SetSaveFileError(kSaveErrorWrite);
    return ok;
}

void SetSaveWriteCutForTest(int64_t bytes) { g_write_cut = bytes; }

std::string KeepBrokenCopy(const char* name) {
    std::vector<uint8_t> bytes;
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st{};
    bool ok = fstat(fd, &st) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        ok = ReadAll(fd, bytes.data(), bytes.size(), 0);
    }
    close(fd);
    if (!ok) return {};
    for (int i = 1; i < 1000; ++i) {
        std::string copy = std::string(name) + ".broken" + (i > 1 ? std::to_string(i) : "");
        if (SaveFileExists(copy.c_str())) continue;
        if (!WriteNewFile(SavePath(copy.c_str()), bytes.data(), bytes.size(), false)) return {};
        log::Warn("kept a copy of the damaged %s as %s", path.c_str(), copy.c_str());
        return copy;
    }
    return {};
}

}  // namespace gumo::save
