/*
 * Builds events and counting semaphores from a mutex and a condition variable. State changes
 * happen under the mutex, and waiters recheck the state under it, so a signal given before the
 * wait begins is not lost.
 */
#include "src/platform/os/sync.h"

#include <chrono>

namespace gumo::os {

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> lock(m_);
        set_ = true;
    }
    // Notifying after the unlock spares the woken thread from blocking on m_. One wake-up is
    // enough for an auto-reset event, since only one waiter can take it.
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(m_);
    set_ = false;
}

uint32_t Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    auto ready = [this] { return set_; };
    if (timeoutMs == kInfinite) cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return kWaitTimeout;
    // Still under the lock, so a single waiter consumes the signal. Two Sets with no wait between
    // them count as one.
    if (!manual_) set_ = false;
    return kWaitObject0;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(m_);
    return set_;
}

Semaphore::Semaphore(uint32_t initial, uint32_t maximum)
    : count_(initial > maximum ? maximum : initial), max_(maximum) {}

bool Semaphore::Release(uint32_t count) {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Subtracting avoids overflow in count_ + count and cannot wrap, because count_ never
        // exceeds max_. With 3 of 5 in use as the count, Release(2) fits and Release(3) is
        // refused.
        if (count > max_ - count_) return false;
        count_ += count;
    }
    if (count == 1) cv_.notify_one();
    else cv_.notify_all();
    return true;
}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    auto ready = [this] { return count_ > 0; };
    if (timeoutMs == kInfinite) cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return kWaitTimeout;
    --count_;
    return kWaitObject0;
}

uint32_t Semaphore::Count() const {
    std::lock_guard<std::mutex> lock(m_);
    return count_;
}

}  // namespace gumo::os
