// Native threads of the operating system layer.
//
// Rules of this system:
// - A Thread runs one function on a new POSIX thread with a chosen stack size (rounded up to the
//   system minimum) and an optional name (visible in debuggers, cut to 15 bytes).
// - Join waits for the function to return; a started thread must be joined before the Thread
//   object is destroyed or started again (the destructor joins as a last resort).
// - Priority is recorded only: changing scheduling priority needs privileges on Linux.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <pthread.h>
#include <string>

namespace gumo::os {

class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts fn on a new thread; false when one is still running or creation failed.
    bool Start(std::function<void()> fn, size_t stackSize = 0, const char* name = nullptr);
    // Waits for the thread to end (no effect when none was started).
    void Join();
    bool IsStarted() const { return started_; }
    void SetPriority(int32_t priority) { priority_ = priority; }
    int32_t Priority() const { return priority_; }

    // An id of the calling thread, unique among live threads.
    static uint64_t CurrentId();

private:
    static void* Entry(void* self);
    pthread_t handle_{};
    bool started_ = false;
    int32_t priority_ = 0;
    std::function<void()> fn_;
    std::string name_;
};

}  // namespace gumo::os
