#include "src/platform/os/window/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "src/system/core/log.h"

namespace gumo::os {

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return "/tmp";
}

std::string InstanceLock::PathFor(const char* name) {
    std::string dir = LockDirectory();
    std::string file = name;
    if (dir == "/tmp") file += "-" + std::to_string(static_cast<unsigned long>(getuid()));
    return dir + "/" + file + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(const char* name) {
    Release();
    std::string path = PathFor(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log::Warn("instance lock: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return Result::Unavailable;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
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
