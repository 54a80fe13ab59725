/*
 * Hands replay records to one worker thread that converts their byte order, a single job at a
 * time. PostConvert fills the job under the lock and kicks the thread; Run copies the job out,
 * calls the installed routine with no lock held, then clears the job and sets done. A pending kind
 * blocks further posts, and a kick that finds no job asks the thread to stop.
 */
#include "src/system/save/data_convert.h"

#include <mutex>
#include <utility>

#include "src/system/core/log.h"
#include "src/system/core/thread.h"

namespace gumo::save {
namespace {

std::mutex g_routine_lock;
ReplayByteOrderRoutine g_routine;
DataConvert* g_instance = nullptr;

// Returns a copy, so the lock is not held during a conversion, and replacing the routine meanwhile
// leaves the running call unaffected.
ReplayByteOrderRoutine CurrentRoutine() {
    std::lock_guard lock(g_routine_lock);
    return g_routine;
}

// The worker thread: each kick runs the owner's Run once.
class Worker final : public Thread::ThreadObj {
public:
    explicit Worker(DataConvert* owner) : owner_(owner) {}
    // Destroy is called while the object is still a Worker; once a base destructor runs, Execute
    // no longer resolves to this override.
    ~Worker() override { Destroy(); }
    void Execute() override { owner_->Run(); }

private:
    DataConvert* owner_;
};

}  // namespace

void SetReplayByteOrderRoutine(ReplayByteOrderRoutine routine) {
    std::lock_guard lock(g_routine_lock);
    g_routine = std::move(routine);
}

struct DataConvert::Impl {
    CriticalSection::CriticalSectionObj lock;
    bool done = true;
    uint32_t kind = kJobNone;
    uint8_t* record = nullptr;
    uint8_t direction = 0;
    std::unique_ptr<Worker> worker;
};

DataConvert::DataConvert() : impl_(std::make_unique<Impl>()) {
    impl_->worker = std::make_unique<Worker>(this);
    impl_->worker->SetName("DataConvert");
    impl_->worker->Create();
}

DataConvert::~DataConvert() {
    // The worker must end before the job record it reads goes away.
    impl_->worker.reset();
    impl_->lock.Delete();
}

bool DataConvert::IsRunning() const { return impl_->worker && impl_->worker->IsCreated(); }

bool DataConvert::PostConvert(uint8_t* record, uint8_t direction) {
    if (record == nullptr || !IsRunning()) return false;
    {
        CriticalSection::CriticalSectionObj::ScopedLock hold(&impl_->lock);
        if (impl_->kind != kJobNone) return false;
        impl_->done = false;
        impl_->kind = kJobConvert;
        impl_->record = record;
        impl_->direction = direction;
    }
    // Kicked outside the lock, because Run takes the same lock. Run clears kind before its thread
    // has gone idle, so a post in that gap passes the test above and can still be refused here.
    if (impl_->worker->Kick() != 0) {
        // The worker is still busy with the previous run: take the job back.
        CriticalSection::CriticalSectionObj::ScopedLock hold(&impl_->lock);
        impl_->kind = kJobNone;
        impl_->record = nullptr;
        impl_->done = true;
        return false;
    }
    return true;
}

bool DataConvert::IsDone() const {
    CriticalSection::CriticalSectionObj::ScopedLock hold(&impl_->lock);
    return impl_->done;
}

void DataConvert::WaitIdle() {
    if (impl_->worker) impl_->worker->WaitIdle();
}

void DataConvert::Run() {
    uint32_t kind;
    uint8_t* record;
    uint8_t direction;
    {
        CriticalSection::CriticalSectionObj::ScopedLock hold(&impl_->lock);
        kind = impl_->kind;
        record = impl_->record;
        direction = impl_->direction;
    }
    if (kind == kJobNone) {
        impl_->worker->RequestStop();
        return;
    }
    if (ReplayByteOrderRoutine routine = CurrentRoutine()) {
        routine(record, direction);
    } else {
        log::Warn("replay byte-order conversion requested, but no routine is installed");
    }
    // The fields change under one lock, so a caller that sees done may reuse the record and post
    // again.
    CriticalSection::CriticalSectionObj::ScopedLock hold(&impl_->lock);
    impl_->record = nullptr;
    impl_->kind = kJobNone;
    impl_->done = true;
}

void CreateDataConvert() {
    if (g_instance == nullptr) g_instance = new DataConvert();
}

void DestroyDataConvert() {
    delete g_instance;
    g_instance = nullptr;
}

DataConvert* GetDataConvert() { return g_instance; }

}  // namespace gumo::save
