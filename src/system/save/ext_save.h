// The save-data utility: the one service that lists, stores, overwrites, deletes and reads the
// replays in the replay region of the primary user's save file.
//
// Region (0x900000 bytes at 419840 of data.bin): u32 CRC-32 of bytes 8..4103, u32 zero,
// 101 headers of 368 bytes from 8, 101 bodies of 92416 bytes from 37176, trailer
// (0xF0581138, 48, 24 zeros) at 9371200. A slot is in use when its header begins with "GREC".
//
// Rules: callers queue requests (at most 16, only while IsBusy() is false) and the frame loop
// calls Update once a frame; each request advances one state per frame and leaves a result and,
// for reads, the record buffer, to pick up once IsBusy() is false. Two copies of the region live
// in memory: the mirror (inside the save image) and the utility's working copy. A modifying
// request ends by writing the changed ranges of the region to data.bin, in the order they were
// changed: the slot's body, then its header, then the CRC word, as one journaled write (see
// save_io.h): a write cut short at any byte leaves the slot as it was or as it was to become, and
// the replays between the ranges are never rewritten. Nothing is written while the save I/O is
// not ready (saving is off). Main thread only.
//
// Checking a region (the start-up load): the CRC word is compared, and every slot in use is
// checked by its own structure (the replay record's owner installs the check; without one, only
// the magic is looked at). A slot that fails is damaged: the load resets it (all zeros, free)
// after keeping a copy of the file, and the utility reports it as damaged, not as a normal
// replay, until something is written into it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gumo::save {

constexpr uint32_t kReplayRegionSize = 0x900000;
constexpr uint32_t kReplaySlotCount = 101;
constexpr uint32_t kReplayHeaderSize = 368;
constexpr uint32_t kReplayBodySize = 92416;
constexpr uint32_t kReplayRecordSize = kReplayHeaderSize + kReplayBodySize;  // 92784
constexpr uint32_t kReplayHeadersOffset = 8;
constexpr uint32_t kReplayHeadersSize = kReplaySlotCount * kReplayHeaderSize;  // 37168
constexpr uint32_t kReplayBodiesOffset = kReplayHeadersOffset + kReplayHeadersSize;  // 37176
constexpr uint32_t kReplayRegionTrailerOffset = 9371200;
constexpr uint32_t kReplayRegionCrcSpan = 4096;
constexpr uint32_t kDeleteListSize = 50;
constexpr uint32_t kRequestQueueSize = 16;

enum ReplayResult : uint8_t { kReplayNoResult = 0, kReplayWritten = 1, kReplayDuplicate = 2, kReplayFull = 3 };
enum ReplaySlotState : uint8_t { kSlotFree = 0, kSlotNormal = 1, kSlotDamaged = 2 };

// Stamps a fresh region: CRC of 4096 zero bytes at 0 and the trailer.
void StampFreshReplayRegion(uint8_t* region);
// Compares two replay headers for "the same replay"; the replay record's owner installs the
// real comparison, the default compares all 368 bytes.
using ReplayHeaderCompare = std::function<bool(const uint8_t* a, const uint8_t* b)>;
void SetReplayHeaderCompare(ReplayHeaderCompare compare);
// Checks one stored replay (header and body as one 92784-byte record) by its own structure.
using ReplaySlotCheck = std::function<bool(const uint8_t* record)>;
void SetReplaySlotCheck(ReplaySlotCheck check);

// What CheckReplayRegion found in a region.
struct ReplayRegionCheck {
    bool crc_ok = true;      // the CRC word matches bytes 8..4103
    bool trailer_ok = true;  // the trailer at 9371200 is as stamped
    ReplaySlotState slots[kReplaySlotCount] = {};  // free, normal, or damaged
    uint32_t damaged = 0;    // slots found damaged
    uint32_t normal = 0;     // slots in use that pass their check
    bool Intact() const { return crc_ok && trailer_ok && damaged == 0; }
};
// Checks a region of which only the first `available` bytes came from the file (the rest of the
// kReplayRegionSize bytes is zero): a slot in use must lie wholly in them to pass.
ReplayRegionCheck CheckReplayRegion(const uint8_t* region, size_t available);
// Resets the damaged slots of a check (all zeros), restores the trailer and stamps the CRC word.
void RepairReplayRegion(uint8_t* region, const ReplayRegionCheck& check);

class ExtSaveDataUtility {
public:
    ExtSaveDataUtility();
    ~ExtSaveDataUtility();
    static ExtSaveDataUtility* GetInstance();

    void Update();
    bool IsBusy() const;

    // Requests; false (nothing queued) when the queue is full or an argument is invalid.
    bool RequestSaveNewReplay(const uint8_t* record);  // 92784 bytes
    // Stores a record into an occupied (or free) slot 1-100 in place of what it holds, as one
    // journaled write: a write cut short leaves the old replay or the new one, never neither.
    bool RequestOverwriteReplay(uint32_t slot, const uint8_t* record);
    bool RequestWriteReplayHeader(uint32_t slot, const uint8_t* header);
    bool RequestWriteReplayHeaders(const uint8_t* headers);  // 37168 bytes
    bool RequestDeleteReplay(uint32_t slot);
    bool RequestDeleteReplays(uint32_t first_slot);  // clears the slots of delete_list
    bool RequestReadReplayHeaders(uint8_t* buffer);  // 37168 bytes, filled when idle again
    bool RequestReadReplay(uint32_t slot);
    bool RequestStageReplay(const uint8_t* record);

    // The region inside a loaded or created save image (no slot damaged).
    void SetReplayRegionMirror(uint8_t* region, size_t size);
    // After a load that reset damaged slots: they report damaged until written again.
    void MarkDamagedSlots(const ReplayRegionCheck& check);
    // Free, normal (in use), or damaged (reset by the load, not written since).
    ReplaySlotState GetSlotState(uint32_t slot) const;
    void SetupFreshReplayRegion(uint8_t* region, size_t size);
    bool HasMirror() const { return mirror_ != nullptr; }
    // Copies a whole region into the working copy and the mirror; with flush writes the mirror's
    // changed ranges to data.bin. False when the write failed.
    bool WriteRegion(const uint8_t* data, bool flush);
    void RefreshWorkingCopy();

    uint8_t result() const { return result_; }
    uint32_t state() const { return state_; }
    const uint8_t* replay_record() const { return record_.empty() ? nullptr : record_.data(); }
    // Frees the replay buffer that a read or a staging filled (replay_record is null after);
    // refused (false) while a request runs, which may be filling it.
    bool ReleaseReplayRecord();
    const uint8_t* working_copy() const { return work_.data(); }
    uint32_t target_slot() const { return target_slot_; }
    // Bytes of the mirror that differ from the file (not yet written).
    uint64_t DirtyBytes() const;

    // Slots to clear with RequestDeleteReplays, 0xFFFFFFFF ends the list. Reset to all
    // 0xFFFFFFFF when such a request finishes, so a stale list is never carried out twice.
    uint32_t delete_list[kDeleteListSize];

private:
    struct Request {
        uint32_t kind = 0;
        std::vector<uint8_t> owned;
        uint8_t* caller_buffer = nullptr;
        uint32_t slot = 0;
    };
    bool Queue(Request r);
    void StartNextRequest();
    void RunState();
    void WriteReplayBody(uint32_t slot, const uint8_t* record);
    void WriteReplayHeader(uint32_t slot, const uint8_t* header);
    void Widen(uint64_t offset, uint64_t length);
    bool FlushMirror();
    void FinishDeleteList();

    uint32_t state_ = 0;
    Request queue_[kRequestQueueSize];
    uint32_t count_ = 0;
    bool head_taken_ = false;
    uint32_t target_slot_ = 0;
    const uint8_t* current_ = nullptr;
    std::vector<uint8_t> zero_;
    std::vector<uint8_t> headers_;
    std::vector<uint8_t> record_;
    uint32_t read_slot_ = 0;
    uint8_t result_ = 0;
    std::vector<uint8_t> work_;
    uint32_t list_index_ = 0;
    uint8_t* mirror_ = nullptr;
    // Changed ranges {start, end} of the mirror, in the order they were changed; touching ranges
    // are joined.
    std::vector<std::pair<uint64_t, uint64_t>> dirty_;
    bool damaged_[kReplaySlotCount] = {};
};

void CreateExtSaveDataUtility();
void DestroyExtSaveDataUtility();

}  // namespace gumo::save
