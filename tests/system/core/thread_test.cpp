/*
 * Checks worker threads, the recursive lock, the sub-thread loop that draws while the main thread
 * waits, and the service that lets workers get memory made on the main thread. Threads report
 * through atomics or a locked event list, and tests mostly wait in bounded polling loops, so a
 * broken build fails instead of hanging. Hooks and displays are process-wide: they are set before
 * the loop starts and cleared after it stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/platform/os/time.h"
#include "src/system/core/subthread.h"
#include "src/system/core/thread.h"

namespace gumo {
namespace {

// A worker whose Execute blocks until released, counting its runs.
class GateWorker : public Thread::ThreadObj {
public:
    // The thread has to end here, while Execute and the two atomics still exist; by the time the
    // base destructor runs they are gone.
    ~GateWorker() override { Destroy(); }
    void Execute() override {
        // Counted on entry, so runs tells how many executions have started, even while one is
        // still blocked.
        ++runs;
        while (!release.load()) os::SleepMs(1);
    }
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
};

TEST(ThreadObj, KickIdleStarted) {
    GateWorker w;
    EXPECT_EQ(w.Kick(), 0u);  // not created: nothing, 0
    EXPECT_FALSE(w.IsCreated());
    w.Create();
    EXPECT_TRUE(w.IsCreated());
    EXPECT_FALSE(w.IsBusy());
    EXPECT_EQ(w.Kick(), 0u);  // returns once the worker has taken the kick
    EXPECT_TRUE(w.IsBusy());
    // The refused kick is not kept for later: after WaitIdle the count is still 1.
    EXPECT_EQ(w.Kick(), Thread::kWaitTimeout);  // busy: nothing starts
    w.release = true;
    w.WaitIdle();
    EXPECT_FALSE(w.IsBusy());
    EXPECT_EQ(w.runs.load(), 1);
    // The gate stays open from the first round, so this run finishes without further help.
    EXPECT_EQ(w.Kick(), 0u);
    w.WaitIdle();
    EXPECT_EQ(w.runs.load(), 2);
    EXPECT_NE(w.ThreadId(), 0u);
}

TEST(ThreadObj, StopAndRecreate) {
    GateWorker w;
    // Opened before the thread exists, so no Execute in this test can block.
    w.release = true;
    w.Create();
    w.RequestStop();
    // RequestStop only asks; the thread leaves its loop some time later, so the test polls for up
    // to about a second.
    for (int i = 0; i < 1000 && w.IsCreated(); ++i) os::SleepMs(1);
    EXPECT_FALSE(w.IsCreated());  // the worker left its loop
    EXPECT_EQ(w.runs.load(), 0);
    w.Create();  // a second Create ends the old thread and starts a new one
    EXPECT_EQ(w.Kick(), 0u);
    w.WaitIdle();
    EXPECT_EQ(w.runs.load(), 1);
    w.Destroy();
    EXPECT_FALSE(w.IsCreated());
    w.Destroy();  // twice is harmless
}

TEST(CriticalSectionObj, RecursiveCountsAndTryEnter) {
    CriticalSection::CriticalSectionObj cs;
    {
        CriticalSection::CriticalSectionObj::ScopedLock a(&cs);
        EXPECT_TRUE(cs.TryEnter());
        // The scoped lock counts one and TryEnter another. Leave takes the count back to 1, and
        // the end of the scope to 0.
        EXPECT_EQ(cs.LockCount(), 2);
        // Starts as true, so a false can only come from the refused TryEnter on the other thread.
        bool other = true;
        std::thread t([&] { other = cs.TryEnter(); });
        t.join();
        EXPECT_FALSE(other);
        cs.Leave();
    }
    EXPECT_EQ(cs.LockCount(), 0);
    cs.Delete();
    EXPECT_FALSE(cs.IsInitialized());
    // A deleted section can be set up again and then works as before.
    cs.Initialize();
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
}

std::atomic<bool> g_showing{false};
std::atomic<int> g_frames{0};
std::atomic<int> g_timerTicks{0};

class SubThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_showing = false;
        g_frames = 0;
        g_timerTicks = 0;
        // Only the hooks a test needs are filled in; the loop has to skip the empty ones.
        SubThreadHooks hooks;
        hooks.endFrame = [] {
            ++g_frames;
            os::SleepMs(2);
        };
        hooks.updateWindowEventTimer = [] { ++g_timerTicks; };
        SetSubThreadHooks(hooks);
        SubThreadDisplay loading;
        loading.isShowing = [] { return g_showing.load(); };
        SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, loading);
        ASSERT_TRUE(SubThreadStart());
    }
    void TearDown() override {
        // The loop must be stopped first, since it calls the hooks and displays that the next
        // lines clear.
        SubThreadStop();
        SetSubThreadHooks({});
        SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, {});
        SetMainThreadInFrameUpdate(false);
    }
};

TEST_F(SubThreadTest, RequestSlotsAndHandles) {
    EXPECT_FALSE(SubThreadStart());  // only one loop
    EXPECT_TRUE(IsMainThread());
    bool workerIsMain = true;
    std::thread([&] { workerIsMain = IsMainThread(); }).join();
    EXPECT_FALSE(workerIsMain);

    EXPECT_EQ(SubThreadMainLoop::BeginRequest(2), 0u);  // kinds 0 and 1 only
    std::vector<uint32_t> handles;
    for (int i = 0; i < kSubThreadRequestSlots; ++i) {
        handles.push_back(SubThreadMainLoop::BeginRequest(0));
        // The low four bits carry the slot, 0 to 15, and the rest is a fixed tag: slot 3 gives
        // 0xac023df3.
        EXPECT_EQ(handles.back(), static_cast<uint32_t>(i) | 0xac023df0u);
    }
    EXPECT_EQ(SubThreadMainLoop::BeginRequest(0), 0u);  // the 17th gets 0
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 16u);
    EXPECT_EQ(SubThreadMainLoop::MainThreadRequestCount(), 16u);
    SubThreadMainLoop::EndRequest(0);           // ignored
    // Its low bits would name slot 5, which is taken, but the tag above them does not match.
    SubThreadMainLoop::EndRequest(0x12345675);  // foreign: ignored
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 16u);
    SubThreadMainLoop::EndRequest(handles[3]);
    SubThreadMainLoop::EndRequest(handles[3]);  // a second end changes nothing
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 15u);
    EXPECT_EQ(SubThreadMainLoop::BeginRequest(1), 3u | 0xac023df0u);  // the lowest free slot
    // The handle returned for slot 3 equals the old handles[3], so this loop ends the newer
    // request as well and the count reaches 0.
    for (uint32_t h : handles) SubThreadMainLoop::EndRequest(h);
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 0u);
    EXPECT_EQ(SubThreadMainLoop::MainThreadRequestCount(), 0u);
}

TEST_F(SubThreadTest, WorkerRequestWakesWithoutDrawing) {
    g_showing = true;
    SetMainThreadInFrameUpdate(true);
    uint32_t h = 0;
    std::thread t([&] {
        h = SubThreadMainLoop::BeginRequest(0);
        // Gives the loop time to draw, so that a frame count of 0 afterwards means something.
        os::SleepMs(40);
        SubThreadMainLoop::EndRequest(h);
    });
    t.join();
    EXPECT_NE(h, 0u);
    EXPECT_EQ(g_frames.load(), 0);  // not the main thread's request: nothing drawn
}

TEST_F(SubThreadTest, MainThreadRequestDrawsWhileTheLoadingScreenShows) {
    g_showing = true;
    SetMainThreadInFrameUpdate(true);
    const uint32_t h = SubThreadMainLoop::BeginRequest(0);
    for (int i = 0; i < 2000 && g_frames.load() < 3; ++i) os::SleepMs(1);
    SubThreadMainLoop::EndRequest(h);
    // Read after EndRequest has returned. The check below holds only if EndRequest waits for a
    // frame in progress, which would otherwise still raise the count.
    const int atEnd = g_frames.load();
    EXPECT_GE(atEnd, 3);
    os::SleepMs(30);
    EXPECT_EQ(g_frames.load(), atEnd);  // no frame after the request ended
    // Nothing showing: the request only wakes the loop.
    g_showing = false;
    const uint32_t h2 = SubThreadMainLoop::BeginRequest(0);
    os::SleepMs(30);
    SubThreadMainLoop::EndRequest(h2);
    EXPECT_EQ(g_frames.load(), atEnd);
}

TEST_F(SubThreadTest, OutsideTheFrameUpdateOnlyTheTimerTicks) {
    g_showing = true;
    SetMainThreadInFrameUpdate(false);
    const uint32_t h = SubThreadMainLoop::BeginRequest(0);
    for (int i = 0; i < 2000 && g_timerTicks.load() < 2; ++i) os::SleepMs(1);
    SubThreadMainLoop::EndRequest(h);
    // Neither a showing display nor an open request is enough to draw: the main thread must also
    // be inside its frame update.
    EXPECT_GE(g_timerTicks.load(), 2);
    EXPECT_EQ(g_frames.load(), 0);
}

// The order of one drawn frame, between the main thread's hand-over and take-back of the
// renderer; with nothing showing a request hands nothing over.
std::mutex g_eventLock;
// Filled from the main thread and from the loop's thread, hence the lock in Note.
std::vector<std::string> g_events;
void Note(const char* e) {
    std::lock_guard lock(g_eventLock);
    g_events.emplace_back(e);
}

TEST(SubThreadFrame, HandsTheRendererOverAndDrawsTheDisplaysInOrder) {
    g_events.clear();
    SubThreadHooks hooks;
    hooks.handOverRenderer = [] { Note("handOver"); };
    hooks.takeBackRenderer = [] { Note("takeBack"); };
    hooks.beginFrame = [] { Note("begin"); };
    hooks.endFrame = [] { Note("end"); };
    hooks.updateWindowEventTimer = [] { Note("timer"); };
    hooks.updateInput = [] { Note("input"); };
    SetSubThreadHooks(hooks);
    SubThreadDisplay loading{[] { return g_showing.load(); }, [] { Note("update loading"); },
                             [] { Note("draw loading"); }};
    // Without an isShowing callback a display does not start the drawing by itself, but it is
    // drawn along once another one shows. The save icon below works the same way.
    SubThreadDisplay trick{nullptr, nullptr, [] { Note("draw trick"); }};
    SubThreadDisplay save{nullptr, [] { Note("update save"); }, [] { Note("draw save"); }};
    SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, loading);
    SetSubThreadDisplay(SubThreadDisplaySlot::kTrick, trick);
    SetSubThreadDisplay(SubThreadDisplaySlot::kSaveIcon, save);
    ASSERT_TRUE(SubThreadStart());
    SetMainThreadInFrameUpdate(true);

    g_showing = false;
    SubThreadMainLoop::EndRequest(SubThreadMainLoop::BeginRequest(0));
    EXPECT_TRUE(g_events.empty());

    g_showing = true;
    const uint64_t before = SubThreadMainLoop::DrawnFrameCount();
    const uint32_t h = SubThreadMainLoop::BeginRequest(0);
    const uint32_t nested = SubThreadMainLoop::BeginRequest(0);  // one wait: no second hand-over
    // Waits for the count of finished frames rather than for a time, so at least one full sequence
    // is in the list.
    for (int i = 0; i < 2000 && SubThreadMainLoop::DrawnFrameCount() == before; ++i) os::SleepMs(1);
    SubThreadMainLoop::EndRequest(nested);
    SubThreadMainLoop::EndRequest(h);
    // The checks below read g_events without its lock, so the loop has to be gone first.
    SubThreadStop();
    SetMainThreadInFrameUpdate(false);
    SetSubThreadHooks({});
    for (SubThreadDisplaySlot slot :
         {SubThreadDisplaySlot::kLoadingScreen, SubThreadDisplaySlot::kTrick, SubThreadDisplaySlot::kSaveIcon})
        SetSubThreadDisplay(slot, {});
    g_showing = false;

    const std::vector<std::string> frame = {"update save", "update loading", "begin",      "draw loading",
                                            "draw trick",  "draw save",      "end",        "timer",
                                            "input"};
    ASSERT_GE(g_events.size(), 2 + frame.size());
    EXPECT_EQ(g_events.front(), "handOver");
    EXPECT_EQ(g_events.back(), "takeBack");
    EXPECT_EQ(std::vector<std::string>(g_events.begin() + 1, g_events.begin() + 1 + frame.size()), frame);
    // Taking the hand-over and take-back away leaves a multiple of nine events: two frames make 20
    // in all, and 18 divides evenly. A remainder would mean the renderer was taken back in the
    // middle of a frame.
    EXPECT_EQ((g_events.size() - 2) % frame.size(), 0u) << "whole frames only";
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "handOver"), 1);
}

TEST(MainThreadAlloc, WorkersGetMemoryMadeOnTheMainThread) {
    EXPECT_EQ(SaveAlloc(16), nullptr);  // before the service starts
    ASSERT_TRUE(InitMainThreadAllocService());
    EXPECT_FALSE(InitMainThreadAllocService());
    EXPECT_EQ(SaveAlloc(0), nullptr);
    SaveFree(nullptr);
    void* own = SaveAlloc(64);  // the owner allocates at once
    ASSERT_NE(own, nullptr);
    SaveFree(own);

    // Ten workers at once: more than the 8 table entries, so some wait for room.
    constexpr int kWorkers = 10;
    std::atomic<int> done{0};
    std::vector<void*> got(kWorkers, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkers; ++i)
        threads.emplace_back([&, i] {
            got[i] = SaveAlloc(1000 + i);
            // The smallest request is 1000 bytes, so index 999 lies inside each block, and the
            // write shows the memory is usable from the worker.
            if (got[i]) static_cast<char*>(got[i])[999] = 1;
            SaveFree(got[i]);
            ++done;
        });
    // The main thread has to serve before it joins: the workers block inside SaveAlloc until it
    // does, and joining first would never return.
    for (int frame = 0; frame < 5000 && done.load() < kWorkers; ++frame) {
        ServeAllocRequests();  // the main thread's once-a-frame service
        os::SleepMs(1);
    }
    for (auto& t : threads) t.join();
    // The blocks are already freed; the pointers are compared with null and not followed.
    for (void* p : got) EXPECT_NE(p, nullptr);
    EXPECT_EQ(MainThreadAllocService::PendingCount(), 0u);
    TermMainThreadAllocService();
    EXPECT_FALSE(IsSaveAllocatorReady());
    // Starts as non-null, so the null below must have come from SaveAlloc.
    void* late = reinterpret_cast<void*>(1);
    std::thread([&] { late = SaveAlloc(10); }).join();  // refused at once, no endless wait
    EXPECT_EQ(late, nullptr);
}

}  // namespace
}  // namespace gumo
