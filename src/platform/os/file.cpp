/*
 * Implements file access over POSIX descriptors, plus path helpers built on stat, mkdir and
 * rename. A File owns its descriptor, with -1 meaning closed, and its operations check for that
 * before touching the system. The whole-file helpers use a local File, so each early return also
 * closes the descriptor. Failures come back as false, -1 or a short count, not as exceptions of
 * their own.
 */
#include "src/platform/os/file.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gumo::os {

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten. The self-assignment check
        // keeps this from closing the very file that is to be kept.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, Mode mode) {
    // The previous file is given up even if the new open fails.
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::WriteExisting: flags |= O_WRONLY; break;
        case Mode::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX, so it has to be rejected here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking the caller.
    if (mode == Mode::WriteExisting && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only after every check has passed, so a failed Open leaves the object closed.
    fd_ = fd;
    return true;
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // also drops the advisory lock
        fd_ = -1;
    }
}

size_t File::Read(void* buffer, size_t size) {
    if (fd_ < 0 || !buffer) return 0;
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    // One read may deliver less than asked, so the loop goes on until the buffer is full, the file
    // ends or an error occurs. Bytes read before an error still count in the result.
    while (done < size) {
        const ssize_t n = ::read(fd_, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool File::Write(const void* data, size_t size) {
    // A null pointer is accepted only together with size 0, which writes nothing and succeeds.
    if (fd_ < 0 || (!data && size)) return false;
    size_t done = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    while (done < size) {
        const ssize_t n = ::write(fd_, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Seek(uint64_t offset) {
    // lseek takes a signed offset; a larger value would turn negative in the cast.
    if (fd_ < 0 || offset > static_cast<uint64_t>(INT64_MAX)) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t File::Tell() const {
    if (fd_ < 0) return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

int64_t File::Size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool CreateDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // mkdir also fails when the path exists, which counts as success only if it is a directory.
    return DirectoryExists(path);
}

bool CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    // Starting at 1 keeps a leading '/' from producing an empty part: "/a/b" handles "/a", then
    // "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            // The second check covers another thread or process creating the same level between
            // the first check and mkdir.
            if (!DirectoryExists(part) && ::mkdir(part.c_str(), 0755) != 0 && !DirectoryExists(part)) return false;
        }
    }
    return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>* out) {
    if (!out) return false;
    out->clear();
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems do not report a type, and a link reports itself rather than its
        // target, so both cases are settled by a stat that follows links.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = DirectoryExists(path + "/" + name);
        out->push_back({name, isDir});
    }
    ::closedir(d);
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize) {
    if (!out) return false;
    out->clear();
    File f;
    if (!f.Open(path, File::Mode::Read)) return false;
    const int64_t size = f.Size();
    // Checked before the resize, so an oversized file costs no allocation.
    if (size < 0 || static_cast<uint64_t>(size) > maxSize) return false;
    out->resize(static_cast<size_t>(size));
    // A file that shrank after Size was taken ends up here, and no partial content is handed out.
    if (f.Read(out->data(), out->size()) != out->size()) {
        out->clear();
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    // Kept in the target's folder because rename cannot cross file systems. Two simultaneous
    // writers of one path would share this name, so callers must serialize them.
    const std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the file before the rename.
        File f;
        if (!f.Open(tmp, File::Mode::Create)) return false;
        // The data must reach the disk before the rename does; otherwise a crash could leave the
        // new name pointing at incomplete content.
        if (!f.Write(data, size) || !f.Sync()) {
            f.Close();
            RemoveFile(tmp);
            return false;
        }
    }
    if (!RenameFile(tmp, path)) {
        RemoveFile(tmp);
        return false;
    }
    // Make the rename itself durable.
    const size_t slash = path.find_last_of('/');
    // "save/a.dat" gives "save", "a.dat" gives "." and "/a.dat" gives "/".
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced by now, so failing to open the folder does not change the
    // result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace gumo::os
