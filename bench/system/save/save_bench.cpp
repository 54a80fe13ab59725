// Save file costs: loading data.bin, storing one replay through the save-data utility, and
// writing one block; each reports the bytes it hands to the file system.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"

using namespace gumo::save;

namespace {

// Fixture that brings the save modules up on a fresh temporary folder and takes them down again.
// Each benchmark declares it first, so it is destroyed last, and the folder is removed only after
// the utility working on it is gone.
struct Folder {
    Folder() {
        char tmpl[] = "/tmp/gumo_save_bench_XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so the template has to be a writable array; dir
        // keeps its own copy of the name, as the array ends with the constructor.
        dir = mkdtemp(tmpl);
        SetSaveFolder(dir);
        CreateExtSaveDataUtility();
        ResetSaveAccounts();
        SelectPrimaryUserSaveAccount(1);
        InitSaveData(kSaveFileSize);
        CreateSaveFile(nullptr, nullptr, nullptr, nullptr);
        LoadSaveFile();
        ExtSaveDataUtility::GetInstance()->RefreshWorkingCopy();
    }
    ~Folder() {
        ResetSaveAccounts();
        DestroyExtSaveDataUtility();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

void BM_LoadSaveFile(benchmark::State& state) {
    Folder f;
    // Read after the fixture is built, so the bytes written to create the save file are not
    // charged to the loads.
    const uint64_t before = GetSaveBytesWritten();
    for (auto _ : state) benchmark::DoNotOptimize(LoadSaveFile());
    state.counters["bytes_written"] = static_cast<double>(GetSaveBytesWritten() - before) / state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSaveFileSize);
}
BENCHMARK(BM_LoadSaveFile)->Unit(benchmark::kMillisecond);

// Stores a replay into slot `range(0)` (the slots before it are in use), then deletes it again
// outside the timing.
void BM_WriteReplaySlot(benchmark::State& state) {
    Folder f;
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    std::vector<uint8_t> headers(kReplayHeadersSize, 0);
    const uint32_t slot = static_cast<uint32_t>(state.range(0));
    // Marks slots 1 to slot - 1 as used and leaves header 0 zeroed: with 50, headers 1 to 49 get
    // the tag and their own number at byte 8; with 1, none do.
    for (uint32_t s = 1; s < slot; ++s) {
        std::memcpy(&headers[s * kReplayHeaderSize], "GREC", 4);
        headers[s * kReplayHeaderSize + 8] = static_cast<uint8_t>(s);
    }
    // A request is carried through by calling Update until IsBusy turns false, so the headers are
    // settled before the first timed save.
    u->RequestWriteReplayHeaders(headers.data());
    while (u->IsBusy()) u->Update();
    std::vector<uint8_t> replay(kReplayRecordSize, 0x33);
    std::memcpy(replay.data(), "GREC", 4);
    uint64_t bytes = 0;
    for (auto _ : state) {
        // Taken anew on each pass, so whatever the delete below writes stays out of the total.
        const uint64_t before = GetSaveBytesWritten();
        u->RequestSaveNewReplay(replay.data());
        while (u->IsBusy()) u->Update();
        bytes += GetSaveBytesWritten() - before;
        state.PauseTiming();
        // SkipWithError does not leave the loop body, so the delete and ResumeTiming still run on
        // a failed pass.
        if (u->result() != kReplayWritten) state.SkipWithError("replay not stored");
        // Gives back the slot just filled; without this, later passes would meet a fuller folder
        // than the first.
        u->RequestDeleteReplay(u->target_slot());
        while (u->IsBusy()) u->Update();
        state.ResumeTiming();
    }
    state.counters["bytes_written"] = static_cast<double>(bytes) / state.iterations();
}
BENCHMARK(BM_WriteReplaySlot)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_WriteSaveBlock(benchmark::State& state) {
    Folder f;
    const uint32_t block = static_cast<uint32_t>(state.range(0));
    // The argument is an index into kSaveBlockTable, which also gives the record's size, so a new
    // Arg must be a valid index there.
    std::vector<uint8_t> rec(kSaveBlockTable[block].size, 0x21);
    const uint64_t before = GetSaveBytesWritten();
    for (auto _ : state) {
        WriteSaveBlock(block, rec.data(), kSaveBlockTable[block].size, true);
        CompleteSaveBlockWrite(block);
    }
    state.counters["bytes_written"] = static_cast<double>(GetSaveBytesWritten() - before) / state.iterations();
}
BENCHMARK(BM_WriteSaveBlock)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
