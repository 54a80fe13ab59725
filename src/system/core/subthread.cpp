#include "src/system/core/subthread.h"

#include <atomic>
#include <vector>

#include "src/platform/os/sync.h"
#include "src/platform/os/time.h"
#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/thread.h"

namespace gumo {
namespace {

using CriticalSection::CriticalSectionObj;

std::atomic<bool (*)()> g_isDisplayShowing{nullptr};
std::atomic<void (*)()> g_drawFrame{nullptr};
std::atomic<void (*)()> g_updateWindowEventTimer{nullptr};
std::atomic<bool> g_inFrameUpdate{false};
std::atomic<uint64_t> g_drawn{0};

bool DisplayShowing() {
    auto f = g_isDisplayShowing.load();
    return f && f();
}

struct Slot {
    bool used = false;
    bool fromMain = false;
    uint32_t kind = 0;
};

class ExecuteSubThreadMainLoop : public Thread::ThreadObj {
public:
    ExecuteSubThreadMainLoop() : semaphore_(0, 256) {
        mainLock_.Enter();  // held by the main thread until the loop is destroyed
        SetStackSize(0x10000);
        SetName("Vosk Sub Thread Main Loop");
        Create();
        Kick();
    }

    ~ExecuteSubThreadMainLoop() override {
        stop_ = true;
        semaphore_.Release();
        while (!stopped_.load()) os::SleepMs(1);
        mainLock_.Leave();
        Destroy();
    }

    uint32_t Begin(uint32_t kind) {
        if (kind >= 2) return 0;
        CriticalSectionObj::ScopedLock lock(&slotLock_);
        int slot = -1;
        for (int i = 0; i < kSubThreadRequestSlots; ++i)
            if (!slots_[i].used) {
                slot = i;
                break;
            }
        if (slot < 0) return 0;
        Slot& s = slots_[slot];
        s.used = true;
        s.kind = kind;
        s.fromMain = false;
        if (mainLock_.TryEnter()) {  // only the main thread, which holds it, succeeds
            ++mainCount_;
            s.fromMain = true;
            mainLock_.Leave();
        }
        ++kindCount_[kind];
        ++active_;
        semaphore_.Release();
        return static_cast<uint32_t>(slot) | kSubThreadHandleTag;
    }

    void End(uint32_t handle) {
        if (handle == 0 || (handle & ~0xFu) != kSubThreadHandleTag) return;
        const uint32_t slot = handle & 0xFu;
        CriticalSectionObj::ScopedLock lock(&slotLock_);
        Slot& s = slots_[slot];
        if (!s.used) return;  // not an open request: ending it twice must not skew the counts
        bool lastMain = false;
        if (s.fromMain) lastMain = --mainCount_ == 0;
        --kindCount_[s.kind];
        --active_;
        s = Slot{};
        if (lastMain) {
            // Do not let the main thread resume while the sub thread is presenting a frame.
            drawLock_.Enter();
            drawLock_.Leave();
        }
    }

    bool IsMain() {
        if (!mainLock_.TryEnter()) return false;
        mainLock_.Leave();
        return true;
    }

    uint32_t Active() const { return active_.load(); }
    uint32_t MainCount() const { return mainCount_.load(); }

    void Execute() override {
        if (stop_.load()) {
            stopped_ = true;
            return;
        }
        while (!stop_.load()) {
            semaphore_.Wait();
            if (stop_.load()) break;
            while (active_.load() > 0 && !stop_.load()) {
                if (kindCount_[0].load() + kindCount_[1].load() > 0 && DisplayShowing() && mainCount_.load() > 0) {
                    drawLock_.Enter();
                    if (mainCount_.load() > 0) SubThreadDrawFrame();
                    drawLock_.Leave();
                } else {
                    os::SleepMs(4);
                }
            }
        }
        stopped_ = true;
    }

private:
    os::Semaphore semaphore_;
    CriticalSectionObj slotLock_;
    CriticalSectionObj mainLock_;
    CriticalSectionObj drawLock_;
    std::atomic<uint32_t> mainCount_{0};
    Slot slots_[kSubThreadRequestSlots];
    std::atomic<uint32_t> active_{0};
    std::atomic<uint32_t> kindCount_[2] = {0, 0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopped_{false};
};

std::atomic<ExecuteSubThreadMainLoop*> g_loop{nullptr};

}  // namespace

bool SubThreadStart() {
    if (g_loop.load()) return false;
    g_loop = new ExecuteSubThreadMainLoop();
    return true;
}

void SubThreadStop() {
    ExecuteSubThreadMainLoop* loop = g_loop.exchange(nullptr);
    delete loop;
}

bool SubThreadExists() { return g_loop.load() != nullptr; }

bool IsMainThread() {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    return loop && loop->IsMain();
}

void SetSubThreadHooks(const SubThreadHooks& hooks) {
    g_isDisplayShowing = hooks.isDisplayShowing;
    g_drawFrame = hooks.drawFrame;
    g_updateWindowEventTimer = hooks.updateWindowEventTimer;
}

void SetMainThreadInFrameUpdate(bool inside) { g_inFrameUpdate = inside; }
bool IsMainThreadInFrameUpdate() { return g_inFrameUpdate.load(); }

void SubThreadDrawFrame() {
    if (!g_inFrameUpdate.load() || !DisplayShowing()) {
        if (auto f = g_updateWindowEventTimer.load()) f();
        os::SleepMs(8);
        return;
    }
    if (auto f = g_drawFrame.load()) f();
    ++g_drawn;
}

namespace SubThreadMainLoop {
uint32_t BeginRequest(uint32_t kind) {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    return loop ? loop->Begin(kind) : 0;
}
void EndRequest(uint32_t handle) {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    if (loop) loop->End(handle);
}
uint32_t ActiveRequestCount() {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    return loop ? loop->Active() : 0;
}
uint32_t MainThreadRequestCount() {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    return loop ? loop->MainCount() : 0;
}
uint64_t DrawnFrameCount() { return g_drawn.load(); }
}  // namespace SubThreadMainLoop

// ---- Main-thread allocation service ------------------------------------------------------------

namespace MainThreadAllocService {
namespace {

struct Request {
    void* pointer;          // result of an allocation, or the pointer to free
    uint64_t size;          // 0: a release
    std::atomic<bool> done{false};
};

constexpr int kMaxRequests = 8;

struct Service {
    CriticalSectionObj ownerLock;
    CriticalSectionObj tableLock;
    Request* table[kMaxRequests] = {};
    uint32_t count = 0;
    std::atomic<bool> initialized{false};
};

Service& S() {
    static Service* s = new Service();  // lives to the end of the process
    return *s;
}

bool IsOwner() {
    Service& s = S();
    if (!s.ownerLock.TryEnter()) return false;
    s.ownerLock.Leave();
    return true;
}

void Serve(Request* r) {
    if (r->size) r->pointer = SysMemAlloc(r->size, kHeapGeneral, 4, false);
    else {
        SysMemFree(r->pointer);
        r->pointer = nullptr;
    }
    r->done = true;
}

// Posts a request and waits for the owner to serve it; false when the service stopped.
bool PostAndWait(Request* r) {
    Service& s = S();
    for (;;) {
        if (!s.initialized.load()) return false;
        {
            CriticalSectionObj::ScopedLock lock(&s.tableLock);
            if (!s.initialized.load()) return false;
            if (s.count < kMaxRequests) {  // a full table makes the requester wait for room
                s.table[s.count++] = r;
                break;
            }
        }
        os::SleepMs(1);
    }
    while (!r->done.load()) os::SleepMs(1);
    return true;
}

}  // namespace

bool Init() {
    Service& s = S();
    if (s.initialized.load()) return false;
    s.ownerLock.Enter();  // kept by the calling (main) thread
    s.count = 0;
    s.initialized = true;
    return true;
}

void Term() {
    Service& s = S();
    if (!s.initialized.load() || !IsOwner()) return;
    // Serve what was posted, then refuse: a late requester gets null instead of waiting forever.
    for (;;) {
        ServeRequests();
        s.initialized = false;
        CriticalSectionObj::ScopedLock lock(&s.tableLock);
        if (s.count == 0) break;
        s.initialized = true;
    }
    s.ownerLock.Leave();
}

bool IsInitialized() { return S().initialized.load(); }

void* Alloc(uint64_t size) {
    if (size == 0) return nullptr;
    Service& s = S();
    if (!s.initialized.load()) {
        log::Error("save allocation of %llu bytes before the allocation service started",
                   static_cast<unsigned long long>(size));
        return nullptr;
    }
    if (IsOwner()) return SysMemAlloc(size, kHeapGeneral, 4, false);
    Request r{nullptr, size};
    if (!PostAndWait(&r)) return nullptr;
    return r.pointer;
}

void Free(void* p) {
    if (!p) return;
    Service& s = S();
    if (!s.initialized.load() || IsOwner()) {
        SysMemFree(p);  // the heap is locked; releasing from here is safe
        return;
    }
    Request r{p, 0};
    if (!PostAndWait(&r)) SysMemFree(p);
}

void ServeRequests() {
    Service& s = S();
    if (!s.initialized.load() || !IsOwner()) return;
    CriticalSectionObj::ScopedLock lock(&s.tableLock);
    for (uint32_t i = 0; i < s.count; ++i) Serve(s.table[i]);
    s.count = 0;
}

uint32_t PendingCount() {
    Service& s = S();
    CriticalSectionObj::ScopedLock lock(&s.tableLock);
    return s.count;
}

}  // namespace MainThreadAllocService
}  // namespace gumo
