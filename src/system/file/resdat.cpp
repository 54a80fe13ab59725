/*
 * Caches loaded resources as reference-counted records, so that loading the same archive member or
 * file again returns the same record. Each loader builds an id and a key, looks them up in g_list
 * and registers a new record only on a miss. The loaders add no reference themselves; a holder
 * does that, and the last Release deletes the record. The destructor then waits for a pending
 * read, gives the data back in the way it was obtained and takes the record off the list.
 * ResDatTable holds one such record and finds named blocks inside it.
 */
#include "src/system/file/resdat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/system/core/crc.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/core/bytes.h"
#include "src/system/file/file.h"

namespace gumo::file {

struct ResDatAccess {
    static ResDat* New() { return new ResDat(); }
    static void Delete(ResDat* r) { delete r; }
    static const std::string& Key(const ResDat* r) { return r->key_; }
    // Leaves view_ and the reference count alone, so a record can be filled again after it is
    // registered.
    static void Fill(ResDat* r, uint32_t id, std::string key, uint8_t* data, uint32_t size, bool registered, bool owns) {
        r->id_ = id;
        r->key_ = std::move(key);
        r->data_ = data;
        r->size_ = size;
        r->registered_ = registered;
        r->owns_ = owns;
    }
    static uint8_t** DataSlot(ResDat* r) { return &r->data_; }
    static void MarkView(ResDat* r) {
        r->owns_ = false;
        r->view_ = true;
    }
};

namespace {

std::vector<ResDat*> g_list;  // in creation order

// The key decides when two different resources share an id.
ResDat* Find(uint32_t id, const std::string& key) {
    for (ResDat* r : g_list)
        if (r->id() == id && ResDatAccess::Key(r) == key) return r;
    return nullptr;
}

ResDat* Register(uint32_t id, std::string key, uint8_t* data, uint32_t size) {
    ResDat* r = ResDatAccess::New();
    ResDatAccess::Fill(r, id, std::move(key), data, size, true, true);
    g_list.push_back(r);
    return r;
}

// An archive called "chr" and index 3 give "chr#3". An empty result can only mean that the slot
// lookup failed, and the callers test for that.
std::string MemberKey(uint32_t archive_id, uint32_t index) {
    ArchiveSlotInfo info;
    if (!GetArchiveSlot(archive_id, &info)) return {};
    return info.name + "#" + std::to_string(index);
}

}  // namespace

ResDat::~ResDat() {
    if (registered_) {
        // The wait must come before the free, or a read still in progress could write into
        // released memory.
        if (IsAsync()) WaitForFileRequest(id_);
        if (owns_) FreeAssetBuffer(data_);
        if (view_) ArchiveEndView(data_);
        // Finds nothing to erase when ResDatTerm has already dropped the record from the list.
        // Wrapped records skip this whole block, so their data stays with the caller.
        g_list.erase(std::remove(g_list.begin(), g_list.end(), this), g_list.end());
    }
}

void ResDat::Release() {
    // A record that was never referenced is deleted here too, since its count drops below zero.
    // The pointer must not be used after the last Release.
    if (--refs_ <= 0) delete this;
}

// Ready does not mean loaded: a synchronous load that failed is ready and has no data.
bool ResDat::IsReady() const { return !IsAsync() || !IsFileRequestPending(id_); }

void ResDatInit() { ResDatTerm(); }

void ResDatTerm() {
    while (!g_list.empty()) {
        ResDat* r = g_list.back();
        if (r->RefCount() > 0) {
            // Still held (a texture of the renderer, which shuts down later): the record leaves
            // the cache but lives until its last holder releases it, so nobody is left holding
            // freed memory.
            g_list.pop_back();
            continue;
        }
        // The destructor removes the record from g_list, which is what moves this loop on.
        ResDatAccess::Delete(r);
    }
}

size_t ResDatCount() { return g_list.size(); }

ResDat* LoadResDat(uint32_t archive_id, uint32_t index) {
    const std::string key = MemberKey(archive_id, index);
    if (key.empty()) return nullptr;
    const uint32_t id = ArchiveFileId(archive_id, index);
    if (ResDat* r = Find(id, key)) return r;
    uint32_t size = 0;
    if (const uint8_t* view = ArchiveViewMember(archive_id, index, &size)) {
        ResDat* r = Register(id, key, const_cast<uint8_t*>(view), size);
        // Register marks the data as owned, so this must follow it; otherwise the destructor would
        // free memory that belongs to the archive.
        ResDatAccess::MarkView(r);
        return r;
    }
    uint8_t* data = ArchiveLoadMember(archive_id, index, &size, 0);
    // A failed read is remembered as a record without data: the next load answers it at once.
    return Register(id, key, data, data ? size : 0);
}

ResDat* LoadResDatFile(const char* path, int mode) {
    if (!path) return nullptr;
    const uint32_t id = FileNameId(path);
    // The key is the path as opened, so one name that resolves to two places under different modes
    // gets two records.
    const std::string key = BuildPath(path, mode);
    if (ResDat* r = Find(id, key)) return r;
    uint32_t size = 0;
    uint8_t* data = LoadFile(path, mode, &size, 0);
    return Register(id, key, data, data ? size : 0);
}

ResDat* LoadResDatAsync(uint32_t archive_id, uint32_t index) {
    const std::string key = MemberKey(archive_id, index);
    if (key.empty()) return nullptr;
    const uint32_t id = ArchiveFileId(archive_id, index);
    if (ResDat* r = Find(id, key)) return r;
    // Registered before the read starts because the request is given the address of the record's
    // own data field. The list holds pointers, so its growth does not move the record.
    ResDat* r = Register(id, key, nullptr, 0);
    uint32_t size = 0;
    if (!ArchiveLoadMemberAsync(archive_id, index, ResDatAccess::DataSlot(r), &size, 0)) {
        // This also takes the record off the list, so unlike a failed synchronous load, a request
        // that cannot start is tried again next time.
        ResDatAccess::Delete(r);
        return nullptr;
    }
    // Passes the slot's current value back in, so that Fill keeps the pointer the load call put
    // there. Both asynchronous loaders set bit 31 of the stored size.
    ResDatAccess::Fill(r, id, key, *ResDatAccess::DataSlot(r), size | 0x80000000u, true, true);
    return r;
}

ResDat* LoadResDatFileAsync(const char* path) {
    if (!path) return nullptr;
    const uint32_t id = FileNameId(path);
    const std::string key = BuildPath(path, 0);
    if (ResDat* r = Find(id, key)) return r;
    ResDat* r = Register(id, key, nullptr, 0);
    uint32_t size = 0;
    if (!LoadFileAsync(path, 0, ResDatAccess::DataSlot(r), &size, 0)) {
        ResDatAccess::Delete(r);
        return nullptr;
    }
    ResDatAccess::Fill(r, id, key, *ResDatAccess::DataSlot(r), size | 0x80000000u, true, true);
    return r;
}

ResDat* WrapResDat(const uint8_t* data, uint32_t size) {
    ResDat* r = ResDatAccess::New();
    // Bit 31 is cleared because the asynchronous loaders use it as a flag beside the size.
    ResDatAccess::Fill(r, 0, {}, const_cast<uint8_t*>(data), size & 0x7FFFFFFFu, false, false);
    return r;
}

ResDatTable::ResDatTable(ResDat* held) : res_(held) {
    if (!res_) return;
    res_->AddRef();
    // A record nobody held goes from 0 to 1 and stays there; one held once goes to 2 and back to
    // 1, so the table takes over the caller's reference. Adding first keeps this Release from
    // deleting the record.
    if (res_->RefCount() > 1) res_->Release();  // the reference handed in
    const uint8_t* d = res_->data();
    const uint32_t size = res_->size();
    if (d && size >= 12) {
        const uint32_t n = bytes::Le32(d + 8);
        // The header and each entry take 12 bytes, so 48 bytes hold (48 - 12) / 12 = 3 entries,
        // and a claimed count of 5 is cut to 3.
        count_ = std::min<uint32_t>(n, (size - 12) / 12);
        if (count_ != n) log::Warn("resource table claims %u entries but holds %u", n, count_);
    }
}

ResDatTable::~ResDatTable() {
    if (res_) res_->Release();
}

// Names are compared by CRC alone and the first match wins. The returned pointer lies inside the
// record's data, so it is valid only while the record lives.
const uint8_t* ResDatTable::Find(const char* name, uint32_t* out_size) const {
    if (!res_ || !name || count_ == 0 || !res_->data()) return nullptr;
    const uint32_t crc = Crc32(name, std::strlen(name));
    const uint8_t* d = res_->data();
    const uint64_t size = res_->size();
    for (uint32_t i = 0; i < count_; ++i) {
        const uint64_t at = 12 + uint64_t{i} * 12;
        if (bytes::Le32(d + at) != crc) continue;
        // The stored offset counts from the entry itself: entry 1 sits at 24, so an offset of 40
        // leads to byte 64.
        const uint64_t off = at + bytes::Le32(d + at + 4);
        const uint32_t len = bytes::Le32(d + at + 8);
        // Checking off first keeps size - off from wrapping. A bad entry ends the search and
        // leaves *out_size unset.
        if (off > size || len > size - off) {
            log::Error("resource table entry %u lies outside its data", i);
            return nullptr;
        }
        if (out_size) *out_size = len;
        return d + off;
    }
    return nullptr;
}

}  // namespace gumo::file
