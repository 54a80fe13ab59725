/*
 * Guards a folder with a non-blocking flock on a file inside it. The open descriptor carries the
 * lock, so fd_ is set only once the lock is taken and doubles as the held state.
 */
#include "src/platform/os/window/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/platform/common/log.h"

namespace gumo::os {

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::PathFor(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& folder, const char* name) {
    // A lock this object still holds would conflict with the new descriptor and be reported as
    // AlreadyRunning.
    Release();
    std::string path = PathFor(folder, name);
    // O_NOFOLLOW refuses a symbolic link as the lock file; O_CLOEXEC keeps executed programs from
    // inheriting the descriptor and with it the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log::Warn("instance lock: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return Result::Unavailable;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved because close may overwrite errno.
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return Result::AlreadyRunning;
        log::Warn("instance lock: cannot lock %s: %s", path.c_str(), std::strerror(err));
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

}  // namespace gumo::os
