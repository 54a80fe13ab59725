#include "src/system/core/subthread.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "src/platform/os/sync.h"
#include "src/platform/os/time.h"
#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/thread.h"

namespace gumo {
namespace {

using CriticalSection::CriticalSectionObj;

// Hooks and displays: set on the main thread, read by both threads under this lock (a copy per
// use, so a hook never runs under it).
std::mutex g_hookLock;
SubThreadHooks g_hooks;
SubThreadDisplay g_displays[kSubThreadDisplaySlots];
std::atomic<bool> g_inFrameUpdate{false};
std::atomic<uint64_t> g_drawn{0};
// The main thread handed the renderer over for its current wait.
std::atomic<bool> g_handedOver{false};

SubThreadHooks Hooks() {
    std::lock_guard lock(g_hookLock);
    return g_hooks;
}

void Displays(SubThreadDisplay out[kSubThreadDisplaySlots]) {
    std::lock_guard lock(g_hookLock);
    for (int i = 0; i < kSubThreadDisplaySlots; ++i) out[i] = g_displays[i];
}

bool DisplayShowing() { return IsSubThreadDisplayShowing(); }

SubThreadDisplay& DisplayAt(SubThreadDisplay all[], SubThreadDisplaySlot slot) { return all[static_cast<int>(slot)]; }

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
                // The main thread waits and handed the renderer over (a display was showing).
                if (kindCount_[0].load() + kindCount_[1].load() > 0 && mainCount_.load() > 0 && g_handedOver.load()) {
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
    std::lock_guard lock(g_hookLock);
    g_hooks = hooks;
}

void SetSubThreadDisplay(SubThreadDisplaySlot slot, const SubThreadDisplay& display) {
    const int i = static_cast<int>(slot);
    if (i < 0 || i >= kSubThreadDisplaySlots) return;
    std::lock_guard lock(g_hookLock);
    g_displays[i] = display;
}

bool IsSubThreadDisplayShowing() {
    SubThreadDisplay displays[kSubThreadDisplaySlots];
    Displays(displays);
    for (const SubThreadDisplay& d : displays)
        if (d.isShowing != nullptr && d.isShowing()) return true;
    return false;
}

bool IsSubThreadDisplayShown(SubThreadDisplaySlot slot) {
    const int i = static_cast<int>(slot);
    if (i < 0 || i >= kSubThreadDisplaySlots) return false;
    SubThreadDisplay displays[kSubThreadDisplaySlots];
    Displays(displays);
    return displays[i].isShowing != nullptr && displays[i].isShowing();
}

void SetMainThreadInFrameUpdate(bool inside) { g_inFrameUpdate = inside; }
bool IsMainThreadInFrameUpdate() { return g_inFrameUpdate.load(); }

void DrawSubThreadDisplays() {
    SubThreadDisplay d[kSubThreadDisplaySlots];
    Displays(d);
    for (SubThreadDisplaySlot slot :
         {SubThreadDisplaySlot::kLoadingScreen, SubThreadDisplaySlot::kTrick, SubThreadDisplaySlot::kSaveIcon})
        if (auto f = DisplayAt(d, slot).draw) f();
}

void SubThreadDrawFrame() {
    const SubThreadHooks hooks = Hooks();
    if (!g_inFrameUpdate.load() || !g_handedOver.load() || !DisplayShowing()) {
        if (hooks.updateWindowEventTimer) hooks.updateWindowEventTimer();
        os::SleepMs(8);
        return;
    }
    SubThreadDisplay d[kSubThreadDisplaySlots];
    Displays(d);
    for (SubThreadDisplaySlot slot : {SubThreadDisplaySlot::kSaveIcon, SubThreadDisplaySlot::kLoadingScreen})
        if (auto f = DisplayAt(d, slot).update) f();
    if (hooks.beginFrame) hooks.beginFrame();
    DrawSubThreadDisplays();
    if (hooks.endFrame) hooks.endFrame();
    ++g_drawn;
    if (hooks.updateWindowEventTimer) hooks.updateWindowEventTimer();
    if (hooks.updateInput) hooks.updateInput();
}

namespace SubThreadMainLoop {
uint32_t BeginRequest(uint32_t kind) {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    if (loop == nullptr) return 0;
    // The main thread's first request of a wait hands the renderer over when there is something
    // to draw; only the main thread changes its own count, so the test cannot race.
    bool handed = false;
    if (kind < 2 && loop->MainCount() == 0 && loop->IsMain() && DisplayShowing()) {
        if (auto f = Hooks().handOverRenderer) f();
        g_handedOver = true;
        handed = true;
    }
    const uint32_t handle = loop->Begin(kind);
    if (handle == 0 && handed) {
        g_handedOver = false;
        if (auto f = Hooks().takeBackRenderer) f();
    }
    return handle;
}
void EndRequest(uint32_t handle) {
    ExecuteSubThreadMainLoop* loop = g_loop.load();
    if (loop == nullptr) return;
    loop->End(handle);  // waits for a frame in progress when the main thread's last request ends
    if (g_handedOver.load() && loop->MainCount() == 0 && loop->IsMain()) {
        g_handedOver = false;
        if (auto f = Hooks().takeBackRenderer) f();
    }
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
