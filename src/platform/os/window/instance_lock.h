// Single-instance lock: an exclusive flock on a lock file named after the program.
//
// The lock belongs to the open file, so the kernel drops it when the process ends in any way
// (exit, crash, kill -9); a lock file left behind never blocks a new start. The file itself is
// never removed (removing it would let two processes lock two different files).
#pragma once
#include <string>

namespace gumo::os {

class InstanceLock {
public:
    enum class Result {
        Acquired,        // this process is the only instance
        AlreadyRunning,  // another process holds the lock
        Unavailable,     // the lock file could not be opened; the caller may go on unguarded
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock "<name>.lock" in LockDirectory() without waiting.
    Result Acquire(const char* name);
    // Drops the lock (also done by the destructor).
    void Release();
    bool Held() const { return fd_ >= 0; }

    // $XDG_RUNTIME_DIR when set and usable, else /tmp.
    static std::string LockDirectory();
    // Full path of the lock file for a name; in /tmp the user id is added so users do not meet.
    static std::string PathFor(const char* name);

private:
    int fd_ = -1;
};

}  // namespace gumo::os
