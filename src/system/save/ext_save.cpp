/*
 * Carries out queued replay requests as a state machine that moves one state per Update. The
 * Request methods copy the caller's data into the queue, StartNextRequest picks the entry state,
 * and RunState does the work on the working copy and the mirror together. Each change is noted in
 * dirty_, and state 13 stamps the CRC word and flushes those ranges to the file. The free
 * functions check, repair and stamp a region without needing the utility, so the load can use them
 * on a raw image.
 */
#include "src/system/save/ext_save.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "src/system/core/crc.h"
#include "src/system/core/log.h"
#include "src/system/core/bytes.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"

namespace gumo::save {
namespace {

ExtSaveDataUtility* g_instance = nullptr;
ReplayHeaderCompare g_compare;
ReplaySlotCheck g_slot_check;

// Kinds are not state numbers: StartNextRequest maps them, so kReadHeaders (6) enters state 9 and
// kStage (9) enters state 11.
enum Kind : uint32_t {
    kSaveNew = 1, kWriteHeader = 2, kWriteHeaders = 3, kDeleteOne = 4, kDeleteList = 5,
    kReadHeaders = 6, kReadReplay = 7, kStage = 9, kOverwrite = 10,
};

bool IsInUse(const uint8_t* header) { return std::memcmp(header, "GREC", 4) == 0; }

}  // namespace

// The CRC is taken over the bytes as they stand, so this serves a repaired region as well as a
// zeroed one. Its 4096 bytes cover the headers of slots 0-10 and the first 48 bytes of slot 11's
// (11 * 368 = 4048); later headers and the bodies are outside it.
void StampFreshReplayRegion(uint8_t* region) {
    bytes::PutLe32(region, Crc32(region + kReplayHeadersOffset, kReplayRegionCrcSpan));
    bytes::PutLe32(region + 4, 0);
    uint8_t* t = region + kReplayRegionTrailerOffset;
    std::memset(t, 0, 32);
    bytes::PutLe32(t, kTrailerMagic);
    bytes::PutLe32(t + 4, 48);
}

void SetReplayHeaderCompare(ReplayHeaderCompare compare) { g_compare = std::move(compare); }
void SetReplaySlotCheck(ReplaySlotCheck check) { g_slot_check = std::move(check); }

// Headers are read even beyond available, because the caller's buffer is zero there and a zero
// header counts as free. A wrong CRC word or trailer does not mark any slot as damaged; those
// results are kept apart.
ReplayRegionCheck CheckReplayRegion(const uint8_t* region, size_t available) {
    ReplayRegionCheck c;
    c.crc_ok = available >= kReplayHeadersOffset + kReplayRegionCrcSpan &&
               bytes::Le32(region) == Crc32(region + kReplayHeadersOffset, kReplayRegionCrcSpan);
    uint8_t trailer[32] = {};
    bytes::PutLe32(trailer, kTrailerMagic);
    bytes::PutLe32(trailer + 4, 48);
    c.trailer_ok = available >= kReplayRegionTrailerOffset + sizeof trailer &&
                   std::memcmp(region + kReplayRegionTrailerOffset, trailer, sizeof trailer) == 0;
    std::vector<uint8_t> record;
    for (uint32_t s = 0; s < kReplaySlotCount; ++s) {
        const uint8_t* header = region + kReplayHeadersOffset + s * kReplayHeaderSize;
        if (!IsInUse(header)) continue;
        const uint64_t body = kReplayBodiesOffset + uint64_t{s} * kReplayBodySize;
        // The bodies lie behind all headers, so a body that fits implies its header does too. Slot
        // 0 needs 37176 + 92416 = 129592 bytes.
        bool ok = body + kReplayBodySize <= available;
        if (ok && g_slot_check) {
            // Header and body are stored apart; the installed check expects them joined as one
            // record.
            record.resize(kReplayRecordSize);
            std::memcpy(record.data(), header, kReplayHeaderSize);
            std::memcpy(record.data() + kReplayHeaderSize, region + body, kReplayBodySize);
            ok = g_slot_check(record.data());
        }
        c.slots[s] = ok ? kSlotNormal : kSlotDamaged;
        ++(ok ? c.normal : c.damaged);
    }
    return c;
}

// Takes the result of checking this same region. The slots are zeroed before the stamp, since the
// CRC covers the first headers and would be wrong the other way round.
void RepairReplayRegion(uint8_t* region, const ReplayRegionCheck& check) {
    for (uint32_t s = 0; s < kReplaySlotCount; ++s) {
        if (check.slots[s] != kSlotDamaged) continue;
        std::memset(region + kReplayHeadersOffset + s * kReplayHeaderSize, 0, kReplayHeaderSize);
        std::memset(region + kReplayBodiesOffset + uint64_t{s} * kReplayBodySize, 0, kReplayBodySize);
    }
    StampFreshReplayRegion(region);
}

ExtSaveDataUtility::ExtSaveDataUtility() : work_(kReplayRegionSize, 0) {
    for (auto& s : delete_list) s = 0xFFFFFFFF;
}

ExtSaveDataUtility::~ExtSaveDataUtility() {
    if (g_instance == this) g_instance = nullptr;
}

ExtSaveDataUtility* ExtSaveDataUtility::GetInstance() { return g_instance; }

void CreateExtSaveDataUtility() {
    if (!g_instance) g_instance = new ExtSaveDataUtility();
}

void DestroyExtSaveDataUtility() {
    delete g_instance;
    g_instance = nullptr;
}

bool ExtSaveDataUtility::ReleaseReplayRecord() {
    if (IsBusy()) return false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(record_);
    return true;
}

// A finished request still counts until the next Update drops it. A header read runs entirely in
// its first Update, yet IsBusy answers false only after the second.
bool ExtSaveDataUtility::IsBusy() const { return state_ != 0 || count_ != 0; }

bool ExtSaveDataUtility::Queue(Request r) {
    if (count_ >= kRequestQueueSize) {
        log::Error("save-data request queue is full; request %u dropped", r.kind);
        return false;
    }
    queue_[count_++] = std::move(r);
    return true;
}

bool ExtSaveDataUtility::RequestSaveNewReplay(const uint8_t* record) {
    if (!record) return false;
    return Queue({kSaveNew, std::vector<uint8_t>(record, record + kReplayRecordSize), nullptr, 0});
}

bool ExtSaveDataUtility::RequestOverwriteReplay(uint32_t slot, const uint8_t* record) {
    // Slot 0 is refused, in line with the search for a new replay, which starts at slot 1.
    if (!record || slot == 0 || slot >= kReplaySlotCount) return false;
    return Queue({kOverwrite, std::vector<uint8_t>(record, record + kReplayRecordSize), nullptr, slot});
}

bool ExtSaveDataUtility::RequestWriteReplayHeader(uint32_t slot, const uint8_t* header) {
    if (!header || slot >= kReplaySlotCount) return false;
    return Queue({kWriteHeader, std::vector<uint8_t>(header, header + kReplayHeaderSize), nullptr, slot});
}

bool ExtSaveDataUtility::RequestWriteReplayHeaders(const uint8_t* headers) {
    if (!headers) return false;
    return Queue({kWriteHeaders, std::vector<uint8_t>(headers, headers + kReplayHeadersSize), nullptr, 0});
}

// The slot is not checked here. State 4 tests it, and a slot of 101 or more ends the request with
// no write and kReplayNoResult.
bool ExtSaveDataUtility::RequestDeleteReplay(uint32_t slot) { return Queue({kDeleteOne, {}, nullptr, slot}); }

// The slots come from delete_list, which is read as the states run and not copied here, so it must
// stay unchanged until the request is over. first_slot is replaced by the first valid entry.
bool ExtSaveDataUtility::RequestDeleteReplays(uint32_t first_slot) {
    return Queue({kDeleteList, {}, nullptr, first_slot});
}

// The caller's pointer is kept, not a copy, so the buffer must live until the request has run.
bool ExtSaveDataUtility::RequestReadReplayHeaders(uint8_t* buffer) {
    if (!buffer) return false;
    return Queue({kReadHeaders, {}, buffer, 0});
}

bool ExtSaveDataUtility::RequestReadReplay(uint32_t slot) {
    if (slot >= kReplaySlotCount) return false;
    return Queue({kReadReplay, {}, nullptr, slot});
}

bool ExtSaveDataUtility::RequestStageReplay(const uint8_t* record) {
    if (!record) return false;
    return Queue({kStage, std::vector<uint8_t>(record, record + kReplayRecordSize), nullptr, 0});
}

// A region that is null or too short leaves the utility without a mirror. The dirty ranges and
// damage flags describe the previous mirror and are dropped, so MarkDamagedSlots has to come after
// this call.
void ExtSaveDataUtility::SetReplayRegionMirror(uint8_t* region, size_t size) {
    mirror_ = (region && size >= kReplayRegionSize) ? region : nullptr;
    dirty_.clear();
    for (bool& d : damaged_) d = false;
}

void ExtSaveDataUtility::MarkDamagedSlots(const ReplayRegionCheck& check) {
    for (uint32_t s = 0; s < kReplaySlotCount; ++s) damaged_[s] = check.slots[s] == kSlotDamaged;
}

ReplaySlotState ExtSaveDataUtility::GetSlotState(uint32_t slot) const {
    if (slot >= kReplaySlotCount) return kSlotFree;
    // Tested before the header: the load zeroed a damaged slot, which would otherwise read as
    // free.
    if (damaged_[slot]) return kSlotDamaged;
    const uint8_t* region = mirror_ ? mirror_ : work_.data();
    return IsInUse(region + kReplayHeadersOffset + slot * kReplayHeaderSize) ? kSlotNormal : kSlotFree;
}

void ExtSaveDataUtility::SetupFreshReplayRegion(uint8_t* region, size_t size) {
    SetReplayRegionMirror(region, size);
    if (mirror_) StampFreshReplayRegion(mirror_);
}

// Needed before reading from work_, because a load or adoption can replace the mirror without
// touching the working copy.
void ExtSaveDataUtility::RefreshWorkingCopy() {
    if (mirror_) std::memcpy(work_.data(), mirror_, kReplayRegionSize);
}

// Adds [offset, offset + length) to the dirty list. With [8, 376) and [744, 1112) stored, adding
// [376, 744) touches both: the first grows to [8, 744), the second is taken in and erased, and [8,
// 1112) remains in the first place. One pass is enough, since stored ranges do not touch each
// other and one already passed over cannot touch the joined range.
void ExtSaveDataUtility::Widen(uint64_t offset, uint64_t length) {
    if (length == 0) return;
    uint64_t start = offset, end = offset + length;
    // Join every range this one touches into the earliest of them, which keeps its place.
    size_t keep = dirty_.size();
    for (size_t i = 0; i < dirty_.size();) {
        auto& r = dirty_[i];
        if (r.first <= end && start <= r.second) {
            start = std::min(start, r.first);
            end = std::max(end, r.second);
            if (keep == dirty_.size()) {
                keep = i;
                ++i;
            } else {
                dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            continue;
        }
        ++i;
    }
    if (keep == dirty_.size()) {
        dirty_.emplace_back(start, end);
    } else {
        dirty_[keep] = {start, end};
    }
}

uint64_t ExtSaveDataUtility::DirtyBytes() const {
    uint64_t n = 0;
    for (const auto& r : dirty_) n += r.second - r.first;
    return n;
}

// Succeeds at once when nothing is dirty. On a refusal or a failed write the ranges stay listed,
// and the next flush takes them along.
bool ExtSaveDataUtility::FlushMirror() {
    if (dirty_.empty()) return true;
    if (!mirror_ || !IsSaveDataReady()) {
        log::Error(mirror_ ? "saving is off: the replay region is not written" : "replay region has no save image to write to");
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    std::vector<SaveWriteRange> ranges;
    ranges.reserve(dirty_.size());
    // Region offsets become file offsets here. For slot 1 the body at 129592 goes to 419840 +
    // 129592 = 549432 and the header at 376 goes to 420216.
    for (const auto& r : dirty_)
        ranges.push_back({kReplayRegionOffset + r.first, mirror_ + r.first, static_cast<size_t>(r.second - r.first)});
    // A failed write keeps every range dirty: writing them again with the next request is harmless.
    if (!SaveFileWriteRangesAt(kSaveFileName, ranges.data(), ranges.size())) return false;
    dirty_.clear();
    return true;
}

bool ExtSaveDataUtility::WriteRegion(const uint8_t* data, bool flush) {
    // data may be the working copy or the mirror itself; memcpy must not be given overlapping
    // buffers, so that copy is skipped.
    if (data != work_.data()) std::memcpy(work_.data(), data, kReplayRegionSize);
    if (mirror_ && data != mirror_) std::memcpy(mirror_, data, kReplayRegionSize);
    Widen(0, kReplayRegionSize);
    return flush ? FlushMirror() : true;
}

// Called before WriteReplayHeader for the same slot, so that the body's range comes first in
// dirty_.
void ExtSaveDataUtility::WriteReplayBody(uint32_t slot, const uint8_t* record) {
    const uint64_t off = kReplayBodiesOffset + uint64_t{slot} * kReplayBodySize;
    std::memcpy(&work_[off], record + kReplayHeaderSize, kReplayBodySize);
    if (mirror_) std::memcpy(mirror_ + off, record + kReplayHeaderSize, kReplayBodySize);
    Widen(off, kReplayBodySize);
}

void ExtSaveDataUtility::WriteReplayHeader(uint32_t slot, const uint8_t* header) {
    const uint64_t off = kReplayHeadersOffset + uint64_t{slot} * kReplayHeaderSize;
    std::memcpy(&work_[off], header, kReplayHeaderSize);
    if (mirror_) std::memcpy(mirror_ + off, header, kReplayHeaderSize);
    Widen(off, kReplayHeaderSize);
    // Any header write ends the damaged state, even a zero one, after which the slot reads as
    // free.
    damaged_[slot] = false;
}

void ExtSaveDataUtility::FinishDeleteList() {
    for (auto& s : delete_list) s = 0xFFFFFFFF;
    list_index_ = 0;
}

void ExtSaveDataUtility::StartNextRequest() {
    // The finished request stayed at queue_[0] until now because current_ may point into its owned
    // data. Only here is it dropped and the rest moved up.
    if (head_taken_) {
        head_taken_ = false;
        for (uint32_t i = 1; i < count_; ++i) queue_[i - 1] = std::move(queue_[i]);
        queue_[--count_] = Request{};
        current_ = nullptr;
    }
    if (count_ == 0) return;
    Request& r = queue_[0];
    head_taken_ = true;
    switch (r.kind) {
    case kSaveNew:
        result_ = kReplayNoResult;
        target_slot_ = 1;
        current_ = r.owned.data();
        state_ = 1;
        break;
    case kOverwrite:
        // The body, then the header, then the CRC word: states 4, 6, 12, 13.
        result_ = kReplayNoResult;
        target_slot_ = r.slot;
        current_ = r.owned.data();
        state_ = 4;
        break;
    case kWriteHeader:
        target_slot_ = r.slot;
        current_ = r.owned.data();
        state_ = 6;
        break;
    case kWriteHeaders:
        current_ = r.owned.data();
        state_ = 8;
        break;
    case kDeleteOne:
    case kDeleteList:
        target_slot_ = r.slot;
        // A deletion is an overwrite with zeros: one zeroed record supplies both the empty header
        // and the empty body. A single deletion then shares states 4 and 6 with the other writes.
        zero_.assign(kReplayRecordSize, 0);
        current_ = zero_.data();
        result_ = kReplayNoResult;
        list_index_ = 0;
        state_ = r.kind == kDeleteOne ? 4 : 5;
        break;
    case kReadHeaders:
        state_ = 9;
        break;
    case kReadReplay:
        record_.assign(kReplayRecordSize, 0);
        read_slot_ = r.slot;
        state_ = 10;
        break;
    case kStage:
        state_ = 11;
        break;
    default:
        break;
    }
}

// The entry state runs in the same call that starts the request. Storing a new replay passes
// states 1, 2, 3, 4, 6, 12, 13 and 14 in eight Updates; the ninth drops it from the queue.
void ExtSaveDataUtility::Update() {
    if (state_ == 0) StartNextRequest();
    if (state_ != 0) RunState();
}

void ExtSaveDataUtility::RunState() {
    Request& head = queue_[0];
    switch (state_) {
    case 1:
        result_ = kReplayNoResult;
        RefreshWorkingCopy();
        headers_.assign(work_.begin() + kReplayHeadersOffset,
                        work_.begin() + kReplayHeadersOffset + kReplayHeadersSize);
        state_ = 2;
        break;
    case 2:
        // Looks for the same replay among the stored ones before anything is changed; a match ends
        // the request with both copies untouched.
        for (uint32_t s = 1; s < kReplaySlotCount; ++s) {
            const uint8_t* h = &headers_[s * kReplayHeaderSize];
            if (!IsInUse(h)) continue;
            const bool same = g_compare ? g_compare(h, current_) : std::memcmp(h, current_, kReplayHeaderSize) == 0;
            if (same) {
                headers_.clear();
                result_ = kReplayDuplicate;
                state_ = 0;
                return;
            }
        }
        state_ = 3;
        break;
    case 3: {
        // Takes the first free slot from target_slot_ (1) upwards: with 1 and 2 in use and 3 free,
        // 3 is chosen. Reaching 101 means the region is full.
        uint32_t s = target_slot_;
        while (s < kReplaySlotCount && IsInUse(&headers_[s * kReplayHeaderSize])) ++s;
        headers_.clear();
        if (s >= kReplaySlotCount) {
            result_ = kReplayFull;
            state_ = 0;
            return;
        }
        target_slot_ = s;
        state_ = 4;
        break;
    }
    case 4:
        // Matters for a single deletion, whose slot was not checked when queued.
        if (target_slot_ < kReplaySlotCount) {
            WriteReplayBody(target_slot_, current_);
            state_ = 6;
        } else {
            target_slot_ = 0;
            current_ = nullptr;
            zero_.clear();
            state_ = 0;
        }
        break;
    case 5: {
        const uint32_t slot = list_index_ < kDeleteListSize ? delete_list[list_index_] : 0xFFFFFFFF;
        if (slot < kReplaySlotCount) {
            target_slot_ = slot;
            WriteReplayBody(slot, zero_.data());
            state_ = 7;
        } else {
            // An invalid entry ends the request; the list is cleared so that it cannot be
            // carried out again (a zeroed entry would later delete slot 0).
            if (list_index_ > 0) {
                // Slots already cleared are in both copies; record them in the file as well.
                list_index_ = 0;
                current_ = nullptr;
                zero_.clear();
                result_ = kReplayNoResult;
                FinishDeleteList();
                state_ = 12;
                break;
            }
            FinishDeleteList();
            current_ = nullptr;
            zero_.clear();
            state_ = 0;
        }
        break;
    }
    case 6:
        WriteReplayHeader(target_slot_, current_);
        list_index_ = 0;
        current_ = nullptr;
        zero_.clear();
        // Set ahead of the file write; state 13 takes it back if the flush fails.
        result_ = kReplayWritten;
        state_ = 12;
        break;
    case 7:
        WriteReplayHeader(target_slot_, zero_.data());
        // Looks ahead for the end mark, so {3, 7, 0xFFFFFFFF} runs 5, 7, 5, 7 and then 12. A full
        // list of 50 stops by the index test.
        if (list_index_ + 1 < kDeleteListSize && delete_list[list_index_ + 1] != 0xFFFFFFFF) {
            ++list_index_;
            state_ = 5;
        } else {
            FinishDeleteList();
            current_ = nullptr;
            zero_.clear();
            result_ = kReplayWritten;
            state_ = 12;
        }
        break;
    case 8:
        // Neighbouring headers touch, so the 101 calls to Widen end up as a single range, 8 to
        // 37176.
        for (uint32_t s = 0; s < kReplaySlotCount; ++s) WriteReplayHeader(s, current_ + s * kReplayHeaderSize);
        current_ = nullptr;
        result_ = kReplayWritten;
        state_ = 12;
        break;
    case 9:
        state_ = 0;
        result_ = kReplayNoResult;
        RefreshWorkingCopy();
        if (head.caller_buffer)
            std::memcpy(head.caller_buffer, &work_[kReplayHeadersOffset], kReplayHeadersSize);
        break;
    case 10:
        state_ = 0;
        RefreshWorkingCopy();
        std::memcpy(record_.data(), &work_[kReplayHeadersOffset + read_slot_ * kReplayHeaderSize], kReplayHeaderSize);
        std::memcpy(record_.data() + kReplayHeaderSize,
                    &work_[kReplayBodiesOffset + uint64_t{read_slot_} * kReplayBodySize], kReplayBodySize);
        break;
    case 11:
        record_ = head.owned;
        state_ = 0;
        break;
    case 12:
        state_ = 13;
        break;
    case 13: {
        const uint32_t crc = Crc32(&work_[kReplayHeadersOffset], kReplayRegionCrcSpan);
        bytes::PutLe32(work_.data(), crc);
        if (mirror_) bytes::PutLe32(mirror_, crc);
        // Marked last, so the CRC word follows the body and header in the write order.
        Widen(0, 4);
        // Only the changed ranges of the region go to the file: the slot and the CRC word.
        if (!FlushMirror()) {
            // Never report a replay as stored when the file did not take it.
            log::Error("writing the replay region failed (error %u)", GetSaveFileErrorCode());
            result_ = kReplayNoResult;
        }
        state_ = 14;
        break;
    }
    case 14:
        state_ = 0;
        break;
    default:
        state_ = 0;
        break;
    }
}

}  // namespace gumo::save
