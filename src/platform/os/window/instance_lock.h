// Single-instance lock: an exclusive flock on a lock file named after the program, in the folder
// of the data it protects (the save folder), so that two processes never use one save folder at
// once, whatever their runtime folders; processes with different save folders do not meet.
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

    // Tries to take the lock "<name>.lock" in folder (which exists) without waiting.
    Result Acquire(const std::string& folder, const char* name);
    // Drops the lock (also done by the destructor).
    void Release();
    bool Held() const { return fd_ >= 0; }

    // Full path of the lock file for a name in a folder.
    static std::string PathFor(const std::string& folder, const char* name);

private:
    int fd_ = -1;
};

}  // namespace gumo::os
