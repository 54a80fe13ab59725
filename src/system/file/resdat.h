// The resource cache: loaded files and archive members shared through reference-counted ResDat
// records, found again by their file id or name id, and a small CRC-keyed table format inside
// such data (ResDatTable).
//
// Table format: u32 entry count at offset 8; 12-byte entries from offset 12: {u32 CRC-32 of the
// name, u32 offset counted from the entry itself, u32 size}. Every count and range is checked
// against the data before use.
//
// Rules: main thread only. The loaders return the cached record without taking a reference; a
// holder calls AddRef/Release, and the record is deleted when the last holder releases it.
// ResDatTerm empties the cache: unheld records are deleted, held ones leave the cache and are
// deleted by their last Release. Records are matched by id and by their source (archive name and member, or path),
// so two paths whose 16-bit ids collide never share data. A failed synchronous load caches a
// record without data (data() null, size 0), which later loads of the same member or file
// answer without reading again; a member of an archive that is not open gives null. A synchronous
// member load from a whole-loaded archive reads the member in place (an archive view, see
// ArchiveViewMember): the record holds the view until it is deleted.
#pragma once
#include <cstdint>
#include <string>

namespace gumo::file {

class ResDat {
public:
    ResDat(const ResDat&) = delete;
    ResDat& operator=(const ResDat&) = delete;

    void AddRef() { ++refs_; }
    // Count - 1; deletes the record at 0.
    void Release();
    int32_t RefCount() const { return refs_; }
    uint32_t id() const { return id_; }
    // Null until an asynchronous read completes (and after a failed one).
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_ & 0x7FFFFFFFu; }
    bool IsAsync() const { return (size_ & 0x80000000u) != 0; }
    // The data is there (or its asynchronous read has finished, possibly failed).
    bool IsReady() const;
    bool registered() const { return registered_; }

private:
    friend struct ResDatAccess;
    ResDat() = default;
    ~ResDat();

    int32_t refs_ = 0;
    uint32_t id_ = 0;
    std::string key_;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    bool registered_ = false;
    bool owns_ = false;
    bool view_ = false;  // the data is a view into a whole-loaded archive's image
};

void ResDatInit();
void ResDatTerm();
ResDat* LoadResDat(uint32_t archive_id, uint32_t index);
ResDat* LoadResDatFile(const char* path, int mode);
ResDat* LoadResDatAsync(uint32_t archive_id, uint32_t index);
ResDat* LoadResDatFileAsync(const char* path);
// An unregistered record around the caller's buffer (not cached, does not own the data); it is
// deleted by its last Release.
ResDat* WrapResDat(const uint8_t* data, uint32_t size);
// Number of records in the cache.
size_t ResDatCount();

class ResDatTable {
public:
    // Takes a reference of its own and releases the one handed in.
    explicit ResDatTable(ResDat* held);
    ~ResDatTable();
    ResDatTable(const ResDatTable&) = delete;
    ResDatTable& operator=(const ResDatTable&) = delete;

    // The named entry's data and size, or null (out size untouched).
    const uint8_t* Find(const char* name, uint32_t* out_size) const;
    uint32_t count() const { return count_; }
    // The record the table reads (null for a table made from none).
    ResDat* record() const { return res_; }

private:
    ResDat* res_ = nullptr;
    uint32_t count_ = 0;
};

}  // namespace gumo::file
