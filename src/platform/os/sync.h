// Synchronisation objects of the operating system layer: events, semaphores, recursive locks.
//
// Rules of this system:
// - Event: auto-reset (a successful wait clears it, waking one waiter) or manual-reset (stays set
//   until Reset, waking every waiter).
// - Semaphore: a count between 0 and a maximum; Release adds, a successful Wait takes one.
// - Waits take a time-out in ms; kInfinite waits without limit. They return kWaitObject0 when the
//   object was signalled and kWaitTimeout (258) when the time ran out.
// - CriticalSection: a recursive lock. The owning thread may enter again; TryEnter never blocks.
//   Leave exactly as often as you entered.
// - Every object is thread-safe and must outlive its users; none may be copied.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace gumo::os {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;

class Event {
public:
    // manualReset: stays set until Reset. initiallySet: starts signalled.
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Signals the event.
    void Set();
    // Clears the event.
    void Reset();
    // Waits until signalled (an auto-reset event is cleared by the wait that takes it).
    uint32_t Wait(uint32_t timeoutMs = kInfinite);
    // True while signalled (does not clear it).
    bool IsSet() const;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

class Semaphore {
public:
    Semaphore(uint32_t initial, uint32_t maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    // Adds count; false (and nothing added) when the maximum would be exceeded.
    bool Release(uint32_t count = 1);
    // Takes one unit, waiting up to timeoutMs for one.
    uint32_t Wait(uint32_t timeoutMs = kInfinite);
    uint32_t Count() const;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    uint32_t count_;
    uint32_t max_;
};

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    // Blocks until the calling thread owns the lock (again, if it already does).
    void Enter() { m_.lock(); }
    // Gives up one level of ownership.
    void Leave() { m_.unlock(); }
    // Enters when free or already owned by the calling thread; false otherwise, never blocks.
    bool TryEnter() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

}  // namespace gumo::os
