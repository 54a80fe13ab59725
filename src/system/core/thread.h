// Threads and locks of the program: the one worker-thread class and the one lock type.
//
// Rules of this system:
// - Thread::ThreadObj is an event-driven worker: Create starts its thread, which waits for a
//   kick; Kick wakes it for one run of Execute (the derived class's work) and returns once the
//   worker has taken the kick. A kick while the worker is busy starts nothing and returns
//   kWaitTimeout (258). The idle event is set whenever Execute is not running.
// - A class derived from ThreadObj must call Destroy in its own destructor (the worker calls the
//   derived Execute, which must not run while the object is being torn down).
// - CriticalSection::CriticalSectionObj is a recursive lock with TryEnter; ScopedLock enters it
//   for a scope. Lock order rules of the callers apply (see the sub-thread loop).
// - Every operation is thread-safe.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "src/platform/os/sync.h"
#include "src/platform/os/thread.h"

namespace gumo {

namespace CriticalSection {

class CriticalSectionObj {
public:
    CriticalSectionObj() { Initialize(); }
    virtual ~CriticalSectionObj() { Delete(); }
    CriticalSectionObj(const CriticalSectionObj&) = delete;
    CriticalSectionObj& operator=(const CriticalSectionObj&) = delete;

    // Blocks until the calling thread owns the lock (recursive).
    void Enter();
    // Gives up one level of ownership.
    void Leave();
    // Enters when free or owned by the caller; false without blocking otherwise.
    bool TryEnter();
    // Sets the lock up when it is not (the constructor does).
    void Initialize();
    // Tears the lock down (count 0); it must not be held.
    void Delete();
    bool IsInitialized() const { return lock_ != nullptr; }
    // Enter count minus leave count.
    int LockCount() const { return count_.load(); }

    class ScopedLock {
    public:
        explicit ScopedLock(CriticalSectionObj* lock) : lock_(lock) {
            if (lock_) lock_->Enter();
        }
        ~ScopedLock() {
            if (lock_) lock_->Leave();
        }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        CriticalSectionObj* lock_;
    };

private:
    std::unique_ptr<os::CriticalSection> lock_;
    std::atomic<int> count_{0};
};

}  // namespace CriticalSection

namespace Thread {

constexpr uint32_t kWaitTimeout = 258;

class ThreadObjInterface {
public:
    virtual ~ThreadObjInterface() = default;
};

class ThreadObj : public ThreadObjInterface {
public:
    ThreadObj() = default;
    // Destroys the thread when one exists (derived classes must have called Destroy already).
    ~ThreadObj() override;

    // Starts the worker (ending a previous one first); it waits for a kick.
    virtual void Create();
    // Ends the worker: stop, kick, wait for the thread, release the events.
    virtual void Destroy();
    // Wakes an idle worker for one Execute and waits until it has started: 0. Busy: 258 and
    // nothing starts. Not created: 0.
    virtual uint32_t Kick();
    // Asks the worker to leave its loop at its next kick (no waiting).
    virtual void RequestStop();
    virtual void SetStackSize(uint32_t bytes) { stackSize_ = bytes; }
    virtual void SetPriority(int32_t priority) { priority_ = priority; }
    // Names the thread for debuggers (applied at Create).
    virtual void SetName(const char* name);
    virtual bool IsCreated() const { return created_.load() != 0; }
    // True while Execute runs (the idle event is clear).
    virtual bool IsBusy() const;
    // Waits until Execute is not running (only when created).
    virtual void WaitIdle();
    // The work of one kick, on the worker thread.
    virtual void Execute() = 0;

    uint32_t StackSize() const { return stackSize_; }
    bool StopRequested() const { return stop_.load() != 0; }
    uint64_t ThreadId() const { return threadId_.load(); }

private:
    void WorkerLoop();

    os::Thread thread_;
    uint32_t stackSize_ = 16384;
    int32_t priority_ = 0;
    std::atomic<uint64_t> threadId_{0};
    std::unique_ptr<os::Event> kick_;
    std::unique_ptr<os::Event> idle_;
    std::unique_ptr<os::Event> started_;
    std::atomic<uint32_t> created_{0};
    std::atomic<uint32_t> stop_{0};
    char name_[32] = {};
};

}  // namespace Thread
}  // namespace gumo
