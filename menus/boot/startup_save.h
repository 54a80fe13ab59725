// The save task of the boot: loads the primary user's save data from data.bin on the worker
// thread "StartupSave", or, when there is no save file at all, writes fresh save data on the
// worker thread "StartCreateSave".
//
// Rules:
// - The load runs the save layer's start-up (save_file.h): a damaged file is salvaged there (a
//   copy kept beside it, what failed reset); blocks that are absent or were reset get the store's
//   fresh records and are written back. A file that exists but cannot be read is never replaced:
//   the layer turns saving off and this task asks the player.
// - Part results, one per block (GAME, NETW, SSTM, ADDI) and fifth the file itself: 0 present
//   and valid, 1 missing, 2 damaged. All five 1 (no file) starts the create thread; a finished
//   load with anything else goes on with the data in place.
// - The worker writes the part results first and its state word (load state, create result)
//   last, with release order; the main thread acts on a state word only once it is no longer
//   0, reading it with acquire order. Nothing else is shared, and no lock is taken.
// - Errors never end the boot and never overwrite data.bin: an unreadable or unconvertible file
//   and a failed creation open a yes/no system dialog, "try again" (yes) or "play without
//   saving" (no, the dialog's default). Without saving the fresh records stay in memory and
//   nothing is written (the save-data ready flag is cleared). A salvaged file is told once in a
//   one-button dialog, then the boot goes on.
// - States: 0 start the load -> 1 wait for it -> done (loaded), or -> 2 wait for the creation ->
//   done (created); failures -> 3 ask -> 5 wait for the answer -> 0 / 2 again or done (no saving);
//   salvage -> 4 tell -> 6 wait for the dialog -> done (loaded).
// - Killing the task stops both threads (each waits for a run in progress to end).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "src/system/core/task.h"
#include "src/system/core/thread.h"

namespace gumo::boot {

class SystemDialog;

class PlatformStartupSaveTaskBase : public TaskBase {
public:
    enum Done : uint32_t {
        kWorking = 0,
        kCreated = 1,
        kLoaded = 2,
        kWithoutSaving = 3,  // the player chose to play on without saving
    };
    enum LoadState : uint32_t {
        kLoadRunning = 0,
        kLoadFinished = 1,
        kLoadFailed = 2,         // the file exists but cannot be read, or a block read failed
        kLoadConvertFailed = 3,  // converting an older file failed with code 6
        kLoadIdle = 2,           // at construction
    };
    enum CreateResult : uint32_t {
        kCreateRunning = 0,
        kCreateDone = 1,
        kCreateFailed = 2,
        kCreateFailedCode4 = 3,
        kCreateIdle = 2,  // at construction
    };
    enum Part : uint32_t { kPartPresent = 0, kPartMissing = 1, kPartDamaged = 2, kPartUnknown = 0xFFFFFFFFu };
    static constexpr int kParts = 5;  // four blocks, then the file

    PlatformStartupSaveTaskBase(TaskBase* parent, uint64_t userId);
    ~PlatformStartupSaveTaskBase() override;

    uint32_t GetDone() const { return done_; }
    uint64_t GetUserId() const { return userId_; }
    bool IsLoadBusy() const { return loadState_.load(std::memory_order_acquire) == kLoadRunning; }
    uint32_t GetLoadState() const { return loadState_.load(std::memory_order_acquire); }
    // 2 while the load runs, else part result i (kPartUnknown outside 0-4 or before a load).
    uint32_t GetPartResult(int i) const;
    // The load finished and all five parts are present.
    bool IsAllLoaded() const;
    bool IsAllMissing() const;
    uint32_t GetCreateResult() const { return createResult_.load(std::memory_order_acquire); }
    virtual int32_t GetThreadPriority() const = 0;

    // Main thread: start the workers.
    void StartLoadThread();
    void StartCreateThread();

    // The workers' runs (public for the thread objects).
    void LoadSaveData();
    void CreateSaveData();

protected:
    uint32_t done_ = kWorking;

private:
    class LoadThreadObj final : public Thread::ThreadObj {
    public:
        explicit LoadThreadObj(PlatformStartupSaveTaskBase* owner) : owner_(owner) {}
        ~LoadThreadObj() override { Destroy(); }
        void Execute() override { owner_->LoadSaveData(); }

    private:
        PlatformStartupSaveTaskBase* owner_;
    };
    class CreateThreadObj final : public Thread::ThreadObj {
    public:
        explicit CreateThreadObj(PlatformStartupSaveTaskBase* owner) : owner_(owner) {}
        ~CreateThreadObj() override { Destroy(); }
        void Execute() override { owner_->CreateSaveData(); }

    private:
        PlatformStartupSaveTaskBase* owner_;
    };

    void FinishLoad(uint32_t state);
    void SetPart(int i, uint32_t value);

    uint64_t userId_;
    std::atomic<uint32_t> loadState_{kLoadIdle};
    std::array<std::atomic<uint32_t>, kParts> parts_;
    std::atomic<uint32_t> createResult_{kCreateIdle};
    LoadThreadObj loadThread_{this};
    CreateThreadObj createThread_{this};
};

class PlatformStartupSaveTask final : public PlatformStartupSaveTaskBase {
public:
    enum State : uint32_t {
        kStateStartLoad = 0,
        kStateLoading = 1,
        kStateCreating = 2,
        kStateAsk = 3,
        kStateTell = 4,
        kStateWaitAnswer = 5,
        kStateWaitTold = 6,
    };
    // What went wrong, for the question.
    enum Failure : uint32_t { kFailureNone = 0, kFailureRead = 1, kFailureCreate = 2 };

    PlatformStartupSaveTask(TaskBase* parent, uint64_t userId);
    ~PlatformStartupSaveTask() override;
    void Update() override;
    int32_t GetThreadPriority() const override { return -1; }

    uint32_t GetState() const { return state_; }
    uint32_t GetFailure() const { return failure_; }
    // The dialog shown in states 3-6 (null otherwise).
    SystemDialog* GetDialog() const;

private:
    void SetState(uint32_t state) { state_ = state; }
    void OnLoadFinished();
    void Ask(uint32_t failure);
    void Tell();
    void OnAnswer(uint32_t cursor);
    void GoOnWithoutSaving();

    uint32_t state_ = kStateStartLoad;
    uint32_t failure_ = kFailureNone;
    TaskHandle dialog_;
};

}  // namespace gumo::boot
