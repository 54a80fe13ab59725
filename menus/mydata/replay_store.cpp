/*
 * Keeps a copy of the save file's replay headers, turns it into a list of used slots and runs one
 * save-data request at a time. A request method claims the store through Begin and hands the job
 * to the utility; Update then polls the utility and settles the outcome. The index-to-slot lookups
 * of the delete and read requests rest on the list that a finished header load builds. Flag edits
 * change only the copy in memory and note the slot, and WriteSavedReplayHeaders sends the noted
 * slots out, in several rounds when the utility's queue is too short for them.
 */
#include "menus/mydata/replay_store.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "src/system/core/bytes.h"
#include "src/system/core/log.h"
#include "src/system/save/ext_save.h"

namespace gumo::menu::mydata {
namespace {

std::unique_ptr<SavedReplayStore> g_store;

// Header fields read here (offsets in the header).
constexpr uint32_t kVersion = 4, kGameType = 5, kRule = 6, kPlayerCount = 7, kLocalSlot = 9, kListFlags = 12,
                   kMonth = 34, kDay = 35, kHour = 36, kMinute = 37;

save::ExtSaveDataUtility* Utility() { return save::ExtSaveDataUtility::GetInstance(); }

bool Fault(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

}  // namespace

// The magic is tested before the fields, so bytes that belong to no replay are not judged as a
// version or a date. Once it matches, h must hold at least 38 bytes. The date is checked by field
// range only: month 2 with day 31 passes.
bool CheckSavedReplayHeader(const uint8_t* h, std::string* why) {
    if (h == nullptr) return Fault(why, "no header");
    if (std::memcmp(h, "GREC", 4) != 0) return Fault(why, "not a replay header");
    if (h[kVersion] != 22 && h[kVersion] != 23) return Fault(why, "unknown version " + std::to_string(h[kVersion]));
    if (h[kRule] > 1) return Fault(why, "unknown rule " + std::to_string(h[kRule]));
    if (h[kGameType] > 6) return Fault(why, "unknown game type " + std::to_string(h[kGameType]));
    if (h[kPlayerCount] < 1 || h[kPlayerCount] > 4)
        return Fault(why, "player count " + std::to_string(h[kPlayerCount]) + " is not 1-4");
    if (h[kLocalSlot] > 3) return Fault(why, "local slot " + std::to_string(h[kLocalSlot]));
    if (h[kMonth] < 1 || h[kMonth] > 12 || h[kDay] < 1 || h[kDay] > 31 || h[kHour] > 23 || h[kMinute] > 59)
        return Fault(why, "recorded date out of range");
    return true;
}

SavedReplayStore* SavedReplayStore::Create() {
    // The constructor is private, so std::make_unique could not reach it.
    if (!g_store) g_store.reset(new SavedReplayStore());
    return g_store.get();
}

SavedReplayStore* SavedReplayStore::Find() { return g_store.get(); }

void SavedReplayStore::Destroy() { g_store.reset(); }

// last_ keeps the kind of request after request_ has gone back to kNone; GetLoadedReplay depends
// on that. The old outcome is cleared here so that it cannot be taken for the new one's.
bool SavedReplayStore::Begin(Request r) {
    if (IsBusy()) return false;
    request_ = r;
    last_ = r;
    succeeded_ = false;
    return true;
}

// Leaves last_ alone, so a caller can still see which request failed. The request methods return
// true even after calling this: true means the request was taken, and the outcome is in
// LastRequestSucceeded.
void SavedReplayStore::Fail() {
    request_ = kNone;
    succeeded_ = false;
}

bool SavedReplayStore::RequestLoadSavedHeaders() {
    if (!Begin(kLoadHeaders)) return false;
    // The utility fills this second buffer, so the current list and its headers stay usable until
    // FinishHeaders copies the result over.
    reading_.assign(save::kReplayHeadersSize, 0);
    save::ExtSaveDataUtility* u = Utility();
    if (u == nullptr || !u->RequestReadReplayHeaders(reading_.data())) {
        log::Error("my data: the saved replays cannot be listed");
        Fail();
    }
    return true;
}

bool SavedReplayStore::RequestDeleteSavedReplay(int32_t listed) {
    if (!Begin(kDeleteOne)) return false;
    save::ExtSaveDataUtility* u = Utility();
    const uint32_t slot = GetSlot(listed);
    if (u == nullptr || slot == 0 || !u->RequestDeleteReplay(slot)) {
        log::Error("my data: replay %d cannot be deleted", listed);
        Fail();
    }
    return true;
}

bool SavedReplayStore::RequestDeleteSavedReplays(const int32_t* listed, uint32_t count) {
    if (!Begin(kDeleteMany)) return false;
    save::ExtSaveDataUtility* u = Utility();
    uint32_t n = 0;
    if (u != nullptr && listed != nullptr) {
        // Presets the whole list, so the entries behind the last chosen slot do not keep slots of
        // an earlier request.
        for (uint32_t& s : u->delete_list) s = 0xFFFFFFFFu;
        // Stops at the first negative index, at count or at the list size, whichever comes first.
        // With slots 3, 5 and 9 listed, the indexes 2, 0, -1 give the slots 9, 3.
        for (uint32_t i = 0; i < count && i < save::kDeleteListSize && listed[i] >= 0; ++i) {
            const uint32_t slot = GetSlot(listed[i]);
            if (slot == 0) {
                n = 0;  // an index that is not listed refuses the whole request
                break;
            }
            u->delete_list[n++] = slot;
        }
    }
    // n stays 0 without a utility, so this test also keeps u from being used when it is null.
    if (n == 0 || !u->RequestDeleteReplays(u->delete_list[0])) {
        // Slots copied before a refusal would otherwise stay behind in the utility's list.
        if (u != nullptr)
            for (uint32_t& s : u->delete_list) s = 0xFFFFFFFFu;
        log::Error("my data: the chosen replays cannot be deleted");
        Fail();
    }
    return true;
}

bool SavedReplayStore::RequestLoadSavedReplay(int32_t listed) {
    if (!Begin(kLoadReplay)) return false;
    save::ExtSaveDataUtility* u = Utility();
    loadSlot_ = GetSlot(listed);
    // IsDamaged is false for an index that is not listed, so it is the slot test that refuses
    // those.
    if (u == nullptr || loadSlot_ == 0 || IsDamaged(listed) || !u->RequestReadReplay(loadSlot_)) {
        log::Error("my data: replay %d cannot be read", listed);
        Fail();
    }
    return true;
}

bool SavedReplayStore::WriteSavedReplayHeaders() {
    if (!Begin(kWriteFlags)) return false;
    // With nothing to store the request ends here as a success, without the utility and without
    // waiting for Update.
    if (changed_.empty()) {
        request_ = kNone;
        succeeded_ = true;
        return true;
    }
    if (!QueueFlagWrites()) {
        log::Error("my data: the replay marks cannot be written");
        Fail();
    }
    return true;
}

// Moves slots from the front of changed_ to writing_ until the queue is full or the utility
// refuses one. Ten changed slots and a queue of four would go out as 4, 4 and 2, the later rounds
// started by Update. One queued slot is enough for true; the rest wait in changed_.
bool SavedReplayStore::QueueFlagWrites() {
    save::ExtSaveDataUtility* u = Utility();
    // headers_ is empty until a header load has finished, and the offsets below need all of it.
    // Slot 3, for example, starts at byte 3 * 368 = 1104.
    if (u == nullptr || headers_.size() < save::kReplayHeadersSize) return false;
    writing_.clear();
    while (!changed_.empty() && writing_.size() < save::kRequestQueueSize) {
        const uint32_t slot = changed_.front();
        if (!u->RequestWriteReplayHeader(slot, &headers_[slot * kSavedReplayHeaderSize])) break;
        writing_.push_back(slot);
        changed_.erase(changed_.begin());
    }
    return !writing_.empty();
}

void SavedReplayStore::Update() {
    if (request_ == kNone) return;
    save::ExtSaveDataUtility* u = Utility();
    if (u == nullptr) {
        Fail();
        return;
    }
    // The result is read only once the utility is idle; until then the request stays open and the
    // next call looks again.
    if (u->IsBusy()) return;
    switch (request_) {
        case kLoadHeaders:
            FinishHeaders();
            request_ = kNone;
            succeeded_ = true;
            break;
        case kDeleteOne:
        case kDeleteMany:
            // The list and headers are not touched by a deletion, so deleted replays stay listed
            // until the headers are loaded again.
            succeeded_ = u->result() == save::kReplayWritten;
            if (!succeeded_) log::Error("my data: deleting replays was not written to the save file");
            request_ = kNone;
            break;
        case kLoadReplay:
            succeeded_ = u->replay_record() != nullptr;
            request_ = kNone;
            break;
        case kWriteFlags:
            if (u->result() != save::kReplayWritten) {
                // Keep the unwritten ones for the next write.
                changed_.insert(changed_.begin(), writing_.begin(), writing_.end());
                writing_.clear();
                log::Error("my data: the replay marks were not written to the save file");
                Fail();
                break;
            }
            writing_.clear();
            // While slots remain, request_ stays kWriteFlags and the store stays busy. Success is
            // reported only after the last round.
            if (changed_.empty()) {
                request_ = kNone;
                succeeded_ = true;
            } else if (!QueueFlagWrites()) {
                // The slots that could not be queued are still in changed_, ready for a later
                // write.
                Fail();
            }
            break;
        default:
            request_ = kNone;
            break;
    }
}

// Rebuilds the list from the fresh copy: if only slots 2 and 5 are in use, index 0 is slot 2 and
// index 1 is slot 5. Flag edits not yet written are dropped, as the headers they were made in are
// replaced.
void SavedReplayStore::FinishHeaders() {
    headers_ = reading_;
    listed_.clear();
    changed_.clear();
    save::ExtSaveDataUtility* u = Utility();
    // Starts at 1 because GetSlot returns 0 for an index that is not listed.
    for (uint32_t s = 1; s < save::kReplaySlotCount; ++s) {
        const uint8_t* h = &headers_[s * kSavedReplayHeaderSize];
        const bool inUse = std::memcmp(h, "GREC", 4) == 0;
        const bool reset = u != nullptr && u->GetSlotState(s) == save::kSlotDamaged;
        if (!inUse && !reset) continue;
        std::string why;
        // The header check is skipped for a slot the utility reports, so why stays empty and no
        // warning is logged for it.
        const bool damaged = reset || !CheckSavedReplayHeader(h, &why);
        if (damaged && !reset) log::Warn("my data: saved replay in slot %u is damaged (%s)", s, why.c_str());
        listed_.push_back({s, damaged});
    }
    loaded_ = true;
}

// The pointer leads into headers_: later flag edits show through it, and the next finished header
// load replaces what it points to.
const uint8_t* SavedReplayStore::GetSavedReplayHeader(int32_t listed) const {
    if (listed < 0 || listed >= GetListedCount()) return nullptr;
    return &headers_[listed_[static_cast<size_t>(listed)].slot * kSavedReplayHeaderSize];
}

uint32_t SavedReplayStore::GetSlot(int32_t listed) const {
    return listed >= 0 && listed < GetListedCount() ? listed_[static_cast<size_t>(listed)].slot : 0;
}

bool SavedReplayStore::IsDamaged(int32_t listed) const {
    return listed >= 0 && listed < GetListedCount() && listed_[static_cast<size_t>(listed)].damaged;
}

uint32_t SavedReplayStore::GetSavedReplayFlags(int32_t listed) const {
    const uint8_t* h = GetSavedReplayHeader(listed);
    return h != nullptr ? bytes::Le32(h + kListFlags) : 0;
}

// A damaged slot is refused, so its header never gets into changed_ and is not written back. An
// unchanged word is not noted either, which spares a write.
void SavedReplayStore::SetFlags(int32_t listed, uint32_t flags) {
    if (listed < 0 || listed >= GetListedCount() || IsDamaged(listed)) return;
    const uint32_t slot = listed_[static_cast<size_t>(listed)].slot;
    uint8_t* h = &headers_[slot * kSavedReplayHeaderSize];
    if (bytes::Le32(h + kListFlags) == flags) return;
    bytes::PutLe32(h + kListFlags, flags);
    // A slot being written has already left changed_, so an edit made meanwhile notes it again and
    // the newer word goes out in a later round.
    if (std::find(changed_.begin(), changed_.end(), slot) == changed_.end()) changed_.push_back(slot);
}

// Keeps the other bits: a word of 1 with bits 2 set becomes 3, and clearing bits 1 from that
// leaves 2.
void SavedReplayStore::SetSavedReplayFlags(int32_t listed, uint32_t bits) {
    SetFlags(listed, GetSavedReplayFlags(listed) | bits);
}

void SavedReplayStore::ClearSavedReplayFlags(int32_t listed, uint32_t bits) {
    SetFlags(listed, GetSavedReplayFlags(listed) & ~bits);
}

// Gives null again as soon as another request begins, since Begin changes last_ and clears
// succeeded_. The record is held by the utility, not by this store.
const uint8_t* SavedReplayStore::GetLoadedReplay() const {
    const save::ExtSaveDataUtility* u = Utility();
    return last_ == kLoadReplay && succeeded_ && u != nullptr ? u->replay_record() : nullptr;
}

}  // namespace gumo::menu::mydata
