/*
 * Brings the save data up at boot. One worker loads the save file and replaces absent or damaged
 * blocks, another writes a fresh file when there is none, and the task's Update steps between them
 * and puts failures to the player in a dialog. The workers report through atomics: part results
 * first, then the overall state with release order, so the state is the signal that a worker's
 * results are complete. The task ends with done_ set to loaded, created or going on without
 * saving.
 */
#include "menus/boot/startup_save.h"

#include "menus/boot/system_dialog.h"
#include "src/game/match/game_setting.h"
#include "src/platform/os/time.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"

namespace gumo::boot {
namespace {

constexpr const char* kFont = "vosk/text/error/errorJapanese.narc";
constexpr const char* kTable = "vosk/text/error/errorJapanese.mtx";
// Messages of the error table (group 0).
enum Message : uint16_t {
    kMessageCannotRead = 1,     // the file was left as it is; try again?
    kMessageCannotCreate = 2,   // the save data could not be written; try again?
    kMessageSalvaged = 3,       // damaged; what could be kept was kept, with a copy
};
constexpr uint32_t kStyleOneButton = 0;
constexpr uint32_t kStyleYesNo = 1;

// The store's record of a block and its fresh contents.
struct BlockRecord {
    uint8_t* (*record)();
    void (*reset)(uint8_t*);
};
// The getter takes an argument, so it is wrapped to fit the table's plain function pointer.
uint8_t* SystemStateRecord() { return Gumo::GetSystemStateSaveRecord(0); }
// The order is part of the contract: entry b is paired with kSaveBlockTable[b] and part b, and the
// four entries are passed to CreateSaveFile by position.
constexpr BlockRecord kBlocks[save::kSaveBlockCount] = {
    {Gumo::GetGameSaveRecord, Gumo::ResetGameSaveRecord},
    {Gumo::GetNetworkSaveRecord, Gumo::ResetNetworkSaveRecord},
    {SystemStateRecord, Gumo::ResetSystemStateSaveRecord},
    {Gumo::GetAdditionalSaveRecord, Gumo::ResetAdditionalSaveRecord},
};

// Changes only the records in memory; writing them to a file is a separate step.
void ResetAllRecords() {
    for (const BlockRecord& b : kBlocks) b.reset(b.record());
}

void RefreshReplayWorkingCopy() {
    if (save::ExtSaveDataUtility* utility = save::ExtSaveDataUtility::GetInstance()) utility->RefreshWorkingCopy();
}

}  // namespace

// ---- PlatformStartupSaveTaskBase ----

PlatformStartupSaveTaskBase::PlatformStartupSaveTaskBase(TaskBase* parent, uint64_t userId)
    : TaskBase(0, parent), userId_(userId) {
    for (auto& p : parts_) p.store(kPartUnknown, std::memory_order_relaxed);
}

PlatformStartupSaveTaskBase::~PlatformStartupSaveTaskBase() {
    // A worker still running may be waiting for this (the main) thread to serve its save
    // memory: serve until both are done, then join them.
    while (loadThread_.IsBusy() || createThread_.IsBusy()) {
        ServeAllocRequests();
        os::SleepMs(1);
    }
    loadThread_.Destroy();
    createThread_.Destroy();
}

uint32_t PlatformStartupSaveTaskBase::GetPartResult(int i) const {
    // While the load runs the parts are still changing, so a fixed value that is neither present
    // nor missing is given, even for an index out of range.
    if (IsLoadBusy()) return kPartDamaged;
    if (i < 0 || i >= kParts) return kPartUnknown;
    return parts_[static_cast<size_t>(i)].load(std::memory_order_relaxed);
}

bool PlatformStartupSaveTaskBase::IsAllLoaded() const {
    if (GetLoadState() != kLoadFinished) return false;
    for (int i = 0; i < kParts; ++i)
        if (GetPartResult(i) != kPartPresent) return false;
    return true;
}

// True only when no save file was found: with a file, a finished load sets the last part to
// present or damaged. A file whose blocks are all absent therefore never leads to the create
// thread.
bool PlatformStartupSaveTaskBase::IsAllMissing() const {
    if (GetLoadState() != kLoadFinished) return false;
    for (int i = 0; i < kParts; ++i)
        if (GetPartResult(i) != kPartMissing) return false;
    return true;
}

void PlatformStartupSaveTaskBase::StartLoadThread() {
    save::InitSaveData(save::kSaveFileSize);
    // Stored before the kick: set afterwards, it could overwrite the final state of a quick load.
    // On a retry it also replaces the earlier failure.
    loadState_.store(kLoadRunning, std::memory_order_release);
    loadThread_.SetPriority(GetThreadPriority());
    loadThread_.SetName("StartupSave");
    loadThread_.Create();
    loadThread_.Kick();
}

void PlatformStartupSaveTaskBase::StartCreateThread() {
    // Replaces the result of an earlier attempt, which Update would otherwise read as the outcome
    // of this one.
    createResult_.store(kCreateRunning, std::memory_order_release);
    createThread_.SetPriority(GetThreadPriority());
    createThread_.SetName("StartCreateSave");
    createThread_.Create();
    createThread_.Kick();
}

void PlatformStartupSaveTaskBase::SetPart(int i, uint32_t value) {
    parts_[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
}

// The state is stored last because the main thread acts on it; part results must be set before
// this call.
void PlatformStartupSaveTaskBase::FinishLoad(uint32_t state) {
    save::SelectPrimaryUserSaveAccount(userId_);
    loadState_.store(state, std::memory_order_release);
}

// Every return is preceded by FinishLoad; a path without it would leave the state at kLoadRunning.
// Failure states are for files that must not be touched further, while missing or damaged blocks
// still end in kLoadFinished.
void PlatformStartupSaveTaskBase::LoadSaveData() {
    // The last part stands for the file as a whole; the ones before it are indexed by block.
    constexpr int kFilePart = kParts - 1;
    save::SelectPrimaryUserSaveAccount(userId_);
    if (!save::LoadSaveFile()) {
        if (!save::GetSaveLoadReport().found) {
            // No save file at all: the create thread writes one.
            save::InitSaveData(save::kSaveFileSize);
            for (int i = 0; i < kParts; ++i) SetPart(i, kPartMissing);
            // Having no file is an ordinary first start, so no error from the failed load is left
            // standing.
            save::SetSaveFileError(save::kSaveErrorNone);
            FinishLoad(kLoadFinished);
            return;
        }
        // The file is there but cannot be read: it stays as it is, and saving is off.
        SetPart(kFilePart, kPartDamaged);
        FinishLoad(kLoadFailed);
        return;
    }
    // The user is registered before any record is used, the same order as in CreateSaveData and
    // GoOnWithoutSaving.
    Gumo::RegisterUserDataBlock(userId_, 1);
    const uint32_t migrate = save::MigrateOldSaveFile();
    if (migrate != 0) {
        log::Error("boot: the older save file could not be converted (code %u); it is left as it is", migrate);
        // Code 6 has a state of its own, but OnLoadFinished treats it like any other failure, as
        // it tests only for kLoadFinished.
        FinishLoad(migrate == 6 ? kLoadConvertFailed : kLoadFailed);
        return;
    }
    const save::SaveLoadReport& report = save::GetSaveLoadReport();
    for (uint32_t b = 0; b < save::kSaveBlockCount; ++b) {
        const BlockRecord& block = kBlocks[b];
        const uint32_t size = save::kSaveBlockTable[b].size;
        // Reads straight into the live record, so a load that fails at block 2 leaves blocks 0 and
        // 1 already filled.
        int code = save::ReadSaveBlock(b, block.record(), size);
        if (code == save::kSaveOk && b == save::kBlockAdditional) {
            code = save::UpgradeAdditionalSaveRecord(block.record());
            if (code != save::kSaveOk) {
                log::Error("boot: the additional save block has a data version this program does not know");
                // Returning here keeps the block in the file: the reset and write below would
                // replace data of an unknown version with a fresh record.
                FinishLoad(kLoadFailed);
                return;
            }
        }
        switch (code) {
            // The continue goes on to the next block, while a break only leaves the switch; so
            // just absent and bad-check blocks reach the reset below.
            case save::kSaveOk: SetPart(static_cast<int>(b), kPartPresent); continue;
            case save::kSaveAbsent:
            case save::kSaveBadCheck:
                // An absent block counts as damaged if the report says the load reset it, and as
                // missing if it was simply not there. A failed check is damaged either way.
                SetPart(static_cast<int>(b), report.blocks[b] == save::kBlockReset || code == save::kSaveBadCheck
                                                 ? kPartDamaged
                                                 : kPartMissing);
                break;
            default:
                log::Error("boot: save block %u could not be read", b);
                FinishLoad(kLoadFailed);
                return;
        }
        // Absent, or reset by the load: the fresh record takes its place in the file.
        block.reset(block.record());
        if (save::WriteSaveBlock(b, block.record(), size, true) == save::kSaveOk) {
            save::CompleteSaveBlockWrite(b);
        } else {
            // Not fatal: the fresh record stays in use in memory, the part keeps its missing or
            // damaged result, and the loop goes on.
            log::Warn("boot: the fresh save block %u could not be written", b);
        }
    }
    RefreshReplayWorkingCopy();
    SetPart(kFilePart, report.damaged ? kPartDamaged : kPartPresent);
    FinishLoad(kLoadFinished);
}

void PlatformStartupSaveTaskBase::CreateSaveData() {
    // Cleared first so that the error code tested after the write belongs to this attempt.
    save::SetSaveFileError(save::kSaveErrorNone);
    save::SelectPrimaryUserSaveAccount(userId_);
    Gumo::RegisterUserDataBlock(userId_, 1);
    ResetAllRecords();
    save::InitSaveData(save::kSaveFileSize);
    const bool created = save::CreateSaveFile(kBlocks[0].record(), kBlocks[1].record(), kBlocks[2].record(),
                                              kBlocks[3].record());
    uint32_t result = kCreateDone;
    // Both signs must be good: a create that reports success but leaves an error code still counts
    // as failed.
    if (!created || save::GetSaveFileErrorCode() != save::kSaveErrorNone) {
        result = save::GetSaveFileErrorCode() == 4 ? kCreateFailedCode4 : kCreateFailed;
    } else if (save::LoadSaveFile()) {
        RefreshReplayWorkingCopy();
    }
    createResult_.store(result, std::memory_order_release);
}

// ---- PlatformStartupSaveTask ----

PlatformStartupSaveTask::PlatformStartupSaveTask(TaskBase* parent, uint64_t userId)
    : PlatformStartupSaveTaskBase(parent, userId) {}

PlatformStartupSaveTask::~PlatformStartupSaveTask() = default;

// The dialog is held by handle, so callers must expect null once it is gone.
SystemDialog* PlatformStartupSaveTask::GetDialog() const { return dialog_.As<SystemDialog>(); }

// Goes from starting the load to loading, then to creating, to one of the two dialog waits, or
// straight to done. A "yes" leads back to the step that failed. Once done_ leaves kWorking,
// further calls do nothing.
void PlatformStartupSaveTask::Update() {
    if (done_ != kWorking) return;
    switch (state_) {
        case kStateStartLoad:
            StartLoadThread();
            SetState(kStateLoading);
            break;
        case kStateLoading:
            if (!IsLoadBusy()) OnLoadFinished();
            break;
        case kStateCreating: {
            const uint32_t result = GetCreateResult();
            if (result == kCreateRunning) break;
            if (result == kCreateDone) {
                log::Info("boot: fresh save data written to %s", save::SavePath(save::kSaveFileName).c_str());
                done_ = kCreated;
            } else {
                log::Error("boot: the save data could not be created (error %u)", save::GetSaveFileErrorCode());
                Ask(kFailureCreate);
            }
            break;
        }
        case kStateWaitAnswer:
            if (SystemDialog* d = GetDialog(); d != nullptr && d->IsClosed()) OnAnswer(d->GetCursor());
            break;
        case kStateWaitTold:
            // This message only informs, so a dialog that has already gone counts as closed.
            if (SystemDialog* d = GetDialog(); d == nullptr || d->IsClosed()) {
                dialog_.KillTask();
                done_ = kLoaded;
            }
            break;
        default:
            break;
    }
}

// The order of the tests matters: a failed load asks the player, a missing file starts the create
// thread, and only then is damage told. A finished load with some missing blocks but no damage
// notice ends quietly, as the loader has already put fresh records in their place.
void PlatformStartupSaveTask::OnLoadFinished() {
    save::SaveLoadReport notice;
    const bool tell = save::TakeSaveDamageNotice(&notice);
    if (GetLoadState() != kLoadFinished) {
        log::Error("boot: %s cannot be read; it is kept as it is and nothing is written to it",
                   save::SavePath(save::kSaveFileName).c_str());
        Ask(kFailureRead);
        return;
    }
    if (IsAllMissing()) {
        StartCreateThread();
        SetState(kStateCreating);
        return;
    }
    if (tell) {
        log::Warn("boot: the save data was damaged; what passed its checks was kept%s%s",
                  notice.copy_name.empty() ? "" : ", the damaged file was copied to ", notice.copy_name.c_str());
        Tell();
        return;
    }
    done_ = kLoaded;
}

void PlatformStartupSaveTask::Ask(uint32_t failure) {
    // Kept for OnAnswer, which needs it to choose the step to repeat.
    failure_ = failure;
    dialog_.KillTask();
    auto* dialog = new SystemDialog(this, kStyleYesNo, kFont, kTable);
    dialog->Setup(0, failure == kFailureCreate ? kMessageCannotCreate : kMessageCannotRead, 2);
    dialog->Open();
    dialog_.Assign(dialog);
    SetState(kStateWaitAnswer);
}

void PlatformStartupSaveTask::Tell() {
    dialog_.KillTask();
    auto* dialog = new SystemDialog(this, kStyleOneButton, kFont, kTable);
    dialog->Setup(0, kMessageSalvaged, 1);
    dialog->Open();
    dialog_.Assign(dialog);
    SetState(kStateWaitTold);
}

void PlatformStartupSaveTask::OnAnswer(uint32_t cursor) {
    dialog_.KillTask();
    // Anything but "yes" means going on without saving. After "yes", a failed create repeats only
    // the create, while a failed read starts again from the load.
    if (cursor != SystemDialog::kCursorYes) {
        GoOnWithoutSaving();
        return;
    }
    if (failure_ == kFailureCreate) {
        StartCreateThread();
        SetState(kStateCreating);
    } else {
        SetState(kStateStartLoad);
    }
}

void PlatformStartupSaveTask::GoOnWithoutSaving() {
    log::Warn("boot: going on without saving; nothing will be written to the save folder");
    save::SelectPrimaryUserSaveAccount(GetUserId());
    Gumo::RegisterUserDataBlock(GetUserId(), 1);
    // A load that stopped midway may have filled some records from the file, so all four are reset
    // and the game starts from one consistent set.
    ResetAllRecords();
    save::ResetSaveDataReady();
    done_ = kWithoutSaving;
}

}  // namespace gumo::boot
