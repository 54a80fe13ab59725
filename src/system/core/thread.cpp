/*
 * Implements the counted lock and the kick-driven worker thread. A kick passes through three
 * events: kick_ wakes the worker, started_ tells the kicker it was taken, and idle_ shows that no
 * run is in progress. Stopping uses the same path, with stop_ raised before kick_ so that the
 * woken worker leaves instead of running Execute.
 */
#include "src/system/core/thread.h"

#include <cstring>

namespace gumo {
namespace CriticalSection {

void CriticalSectionObj::Enter() {
    if (!lock_) Initialize();
    lock_->Enter();
    // The count changes only while the lock is held, which is why Leave lowers it before
    // releasing.
    ++count_;
}

void CriticalSectionObj::Leave() {
    if (!lock_) return;
    --count_;
    lock_->Leave();
}

bool CriticalSectionObj::TryEnter() {
    if (!lock_) Initialize();
    if (!lock_->TryEnter()) return false;
    ++count_;
    return true;
}

void CriticalSectionObj::Initialize() {
    if (!lock_) lock_ = std::make_unique<os::CriticalSection>();
}

void CriticalSectionObj::Delete() {
    lock_.reset();
    count_ = 0;
}

}  // namespace CriticalSection

namespace Thread {

ThreadObj::~ThreadObj() { Destroy(); }

void ThreadObj::SetName(const char* name) {
    std::memset(name_, 0, sizeof name_);
    if (name) std::strncpy(name_, name, sizeof name_ - 1);
}

void ThreadObj::Create() {
    if (thread_.IsStarted()) {
        stop_ = 1;
        if (kick_) kick_->Set();
        thread_.Join();
    }
    created_ = 0;
    stop_ = 0;
    kick_ = std::make_unique<os::Event>(false, false);
    // Has to start out set, since Kick refuses a worker whose idle event is clear.
    idle_ = std::make_unique<os::Event>(true, true);
    started_ = std::make_unique<os::Event>(false, false);
    // Raised before the start and taken back if that fails, so Kick and WaitIdle return at once on
    // a worker that never ran.
    created_ = 1;
    thread_.SetPriority(priority_);
    if (!thread_.Start([this] { WorkerLoop(); }, stackSize_, name_[0] ? name_ : nullptr)) created_ = 0;
}

void ThreadObj::WorkerLoop() {
    threadId_ = os::Thread::CurrentId();
    for (;;) {
        kick_->Wait();
        // Cleared before started_ is set: once Kick returns, WaitIdle cannot mistake the new run
        // for an idle worker.
        idle_->Reset();
        started_->Set();
        if (stop_.load()) break;
        Execute();
        idle_->Set();
    }
    // Releases anyone still in WaitIdle when the worker leaves.
    idle_->Set();
    created_ = 0;
}

uint32_t ThreadObj::Kick() {
    if (!created_.load() || !idle_) return 0;
    if (!idle_->IsSet()) return kWaitTimeout;
    kick_->Set();
    started_->Wait();
    return 0;
}

void ThreadObj::RequestStop() {
    if (!created_.load()) return;
    stop_ = 1;
    kick_->Set();
}

bool ThreadObj::IsBusy() const { return idle_ && !idle_->IsSet(); }

void ThreadObj::WaitIdle() {
    if (created_.load() && idle_) idle_->Wait();
}

void ThreadObj::Destroy() {
    if (!thread_.IsStarted()) return;
    stop_ = 1;
    kick_->Set();
    thread_.Join();
    created_ = 0;
    kick_.reset();
    idle_.reset();
    started_.reset();
}

}  // namespace Thread
}  // namespace gumo
