// The sub-thread loop: keeps the loading screen and the saving icon moving while the main thread
// is blocked in a file call, and the main-thread allocation service.
//
// Rules of this system:
// - One process-wide loop, started once by the run function on the main thread
//   (SubThreadStart) and stopped at shutdown on the main thread (SubThreadStop). The main thread
//   holds the loop's main-thread lock all that time; IsMainThread recognises it by a successful
//   TryEnter.
// - Every blocking file call, on any thread, brackets itself with BeginRequest(0) / EndRequest.
//   There are 16 request slots; a handle is slot | 0xac023df0, 0 when no slot was free, the loop
//   does not exist or the kind is not 0 or 1. EndRequest ignores 0 and foreign values.
// - While the main thread has a request open and a display (the loading screen, the saving icon)
//   is showing, the sub thread draws frames through the hooks, under the draw lock; otherwise it
//   only polls every 4 ms. When the main thread's last request ends, EndRequest waits for a frame
//   in progress to be presented.
// - Lock order: the slot lock may be held while the draw lock is entered, never the reverse.
// - The renderer belongs to one thread at a time. The main thread hands it over as its first
//   request begins while a display shows, and takes it back once its last request has ended; the
//   sub thread draws only while it holds it. Requests while nothing shows cost no hand-over.
// - This layer knows nothing of the renderer or the screens: the host installs SubThreadHooks
//   (renderer, window-event timer, input), and each display sets its own SubThreadDisplay. The
//   host sets the frame-update flag around the main thread's frame update.
// - MainThreadAllocService: worker threads get memory made on the main thread. SaveAlloc and
//   SaveFree act at once on the main thread; on another thread they post a request and wait
//   (1 ms sleeps) until the main thread's ServeAllocRequests (once a frame) has served it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo {

constexpr uint32_t kSubThreadHandleTag = 0xac023df0u;
constexpr int kSubThreadRequestSlots = 16;

// The frame around the displays, wired by the host. Every member may be null.
struct SubThreadHooks {
    // Main thread: lets go of the renderer before it blocks / takes it back afterwards.
    void (*handOverRenderer)() = nullptr;
    void (*takeBackRenderer)() = nullptr;
    // Sub thread: takes the renderer and begins a frame of screen 0 with its brightness overlay;
    // after the displays drew, presents it (waiting out the frame period) and lets it go.
    void (*beginFrame)() = nullptr;
    void (*endFrame)() = nullptr;
    // The window-event timer tick of every sub-thread frame, drawn or not.
    void (*updateWindowEventTimer)() = nullptr;
    // The input update after a drawn frame.
    void (*updateInput)() = nullptr;
};

// Something the sub thread keeps moving while the main thread waits. A display whose isShowing is
// null never starts the drawing, but is drawn whenever another one does.
struct SubThreadDisplay {
    bool (*isShowing)() = nullptr;
    void (*update)() = nullptr;  // one frame of its animation, before the renderer's frame begins
    void (*draw)() = nullptr;    // inside the frame
};
// Updated saving icon first, then the loading screen; drawn loading screen, trick display, saving
// icon, in this order.
enum class SubThreadDisplaySlot : int { kLoadingScreen = 0, kTrick = 1, kSaveIcon = 2 };
constexpr int kSubThreadDisplaySlots = 3;

// Starts the loop (main thread, once); false when it already exists.
bool SubThreadStart();
// Stops and deletes the loop (main thread); no effect when it does not exist.
void SubThreadStop();
bool SubThreadExists();
// True on the thread that started the loop (false when there is no loop).
bool IsMainThread();
// Installs the host's hooks / a display (a default-constructed value removes them).
void SetSubThreadHooks(const SubThreadHooks& hooks);
void SetSubThreadDisplay(SubThreadDisplaySlot slot, const SubThreadDisplay& display);
// True while a display that starts the drawing is showing.
bool IsSubThreadDisplayShowing();
// Whether the display of the slot is registered and says it is showing.
bool IsSubThreadDisplayShown(SubThreadDisplaySlot slot);
// The main thread's "inside the frame update" flag (set by the frame loop).
void SetMainThreadInFrameUpdate(bool inside);
bool IsMainThreadInFrameUpdate();
// Draws the registered displays in the frame's order: loading screen, notice, save icon (the
// sub thread's frame draws them this way; tests draw the same picture on the main thread).
void DrawSubThreadDisplays();
// One frame of the sub thread (the loop calls it under the draw lock): outside the main thread's
// frame update, or without the renderer or a showing display, only the window-event timer ticks
// and the thread sleeps 8 ms.
void SubThreadDrawFrame();

namespace SubThreadMainLoop {
// Registers a blocking request of kind 0 or 1; its handle, or 0.
uint32_t BeginRequest(uint32_t kind);
// Ends a request; 0 and values that are no open request's handle are ignored.
void EndRequest(uint32_t handle);
// Open requests: all, and those made by the main thread.
uint32_t ActiveRequestCount();
uint32_t MainThreadRequestCount();
// Frames drawn by the sub thread since the loop started (diagnostics and tests).
uint64_t DrawnFrameCount();

// One blocking call (kind 0) for the lifetime of the object.
class ScopedRequest {
public:
    ScopedRequest() : handle_(BeginRequest(0)) {}
    ~ScopedRequest() { EndRequest(handle_); }
    ScopedRequest(const ScopedRequest&) = delete;
    ScopedRequest& operator=(const ScopedRequest&) = delete;

private:
    uint32_t handle_;
};
}  // namespace SubThreadMainLoop

namespace MainThreadAllocService {
// Once, on the main thread: the calling thread becomes the owner. False when already initialised.
bool Init();
// Serves what remains (only on the owner thread), then stops; later requests of other threads
// get null at once.
void Term();
bool IsInitialized();
// Memory from heap 0; size 0 gives null. Other threads wait until the owner serves the request
// (a failed allocation gives them null instead of a wait without end).
void* Alloc(uint64_t size);
// Releases Alloc's memory; null does nothing.
void Free(void* p);
// Serves every posted request in order (owner thread only; elsewhere nothing happens).
void ServeRequests();
// Requests waiting to be served.
uint32_t PendingCount();
}  // namespace MainThreadAllocService

// The names the save code uses.
inline bool InitMainThreadAllocService() { return MainThreadAllocService::Init(); }
inline void TermMainThreadAllocService() { MainThreadAllocService::Term(); }
inline void* SaveAlloc(uint64_t size) { return MainThreadAllocService::Alloc(size); }
inline void SaveFree(void* p) { MainThreadAllocService::Free(p); }
inline void ServeAllocRequests() { MainThreadAllocService::ServeRequests(); }
inline bool IsSaveAllocatorReady() { return MainThreadAllocService::IsInitialized(); }

}  // namespace gumo
