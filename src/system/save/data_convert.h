// The replay byte-order worker: a worker thread created beside the save-data utility that
// converts one replay record between byte orders when a job is posted.
//
// Rules:
// - The conversion routine belongs to the replay layer and is installed with
//   SetReplayByteOrderRoutine; without one a posted job finishes without touching the record.
// - One job at a time: PostConvert refuses while a job is pending. The record must stay alive
//   and untouched by the caller until IsDone answers true.
// - Nothing in the game posts jobs today, so the worker waits idle from start-up to shutdown.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace gumo::save {

// Converts a replay record (92784 bytes) in place; direction 0 or 1 as the replay layer defines.
using ReplayByteOrderRoutine = std::function<void(uint8_t* record, uint8_t direction)>;
void SetReplayByteOrderRoutine(ReplayByteOrderRoutine routine);

class DataConvert {
public:
    enum JobKind : uint32_t { kJobNone = 0, kJobConvert = 1 };

    DataConvert();
    ~DataConvert();
    DataConvert(const DataConvert&) = delete;
    DataConvert& operator=(const DataConvert&) = delete;

    // Posts a conversion of record and wakes the worker; false (nothing posted) for a null
    // record, a pending job or a worker that is not running.
    bool PostConvert(uint8_t* record, uint8_t direction);
    // The last posted job has finished (true before any job).
    bool IsDone() const;
    // Waits until the worker is idle.
    void WaitIdle();
    bool IsRunning() const;

    // The worker's body for one kick: a conversion job runs and is marked done; a kick without
    // a job ends the worker.
    void Run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

void CreateDataConvert();
void DestroyDataConvert();
DataConvert* GetDataConvert();  // null outside CreateDataConvert .. DestroyDataConvert

}  // namespace gumo::save
