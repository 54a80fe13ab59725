/*
 * Reads and writes save files in one folder so that a write cut short can be finished or dropped
 * later. Whole files go to a temporary name, are synced, and then take their real name in one
 * step. Changed byte ranges of an existing file go first to a journal beside it, then into the
 * file, after which the journal's magic is cleared. RecoverSaveFileJournal finishes or discards
 * what a journal still holds, so it has to run before the file is read and before the next ranged
 * write, which overwrites that journal. Damaged files are kept as numbered copies. Folder, error
 * code, counters and the simulated cut are shared by all calls.
 */
#include "src/system/save/save_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "src/platform/os/env.h"
#include "src/system/core/bytes.h"
#include "src/system/core/crc.h"
#include "src/system/core/log.h"

namespace gumo::save {
namespace {

std::string g_folder;
// Holds the last code set. A later success does not clear it; only another SetSaveFileError call
// changes it.
std::atomic<uint32_t> g_error{0};
// Raised before the attempt, so failed writes count too. SaveFileCreate, WriteFileAtomically and a
// direct SaveFileWriteAt do not raise it.
std::atomic<uint32_t> g_write_count{0};
// Counts what the WriteAll loop puts out, so journals, temporary files and damaged copies are
// included, and a ranged write counts its payload twice.
std::atomic<uint64_t> g_bytes_written{0};
// Bytes that may still be written before the simulated power loss; negative means no simulation.
std::atomic<int64_t> g_write_cut{-1};

// Writes the whole buffer or returns false, in which case part of it may already be in the file.
bool WriteAll(int fd, const void* data, size_t size, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    const int64_t cut = g_write_cut.load();
    if (cut >= 0) {
        // A simulated power loss: only the bytes before the cut reach the file.
        const size_t allowed = static_cast<uint64_t>(cut) < size ? static_cast<size_t>(cut) : size;
        // The allowance is shared by successive calls, so a cut can land in the journal or in a
        // range. With a cut of 64, a 60-byte journal passes and leaves 4; an 8-byte range then
        // gets 4 bytes in and fails. The allowance stays at 0, so later writes fail until the test
        // sets it again.
        g_write_cut = cut - static_cast<int64_t>(allowed);
        if (allowed < size) {
            if (allowed > 0 && pwrite(fd, p, allowed, static_cast<off_t>(offset)) < 0) return false;
            return false;
        }
    }
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure, since retrying could loop forever.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
        g_bytes_written += static_cast<uint64_t>(n);
    }
    return true;
}

// Fills the whole buffer or fails. Reaching the end of the file early is a failure, so a short
// file never passes with the rest of the buffer unset.
bool ReadAll(int fd, void* data, size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Writes a whole new file at path (exclusive create of a temporary, then rename over path).
bool WriteNewFile(const std::string& path, const void* data, size_t size, bool replace) {
    // The temporary sits in the same folder because rename and link work only within one file
    // system. A leftover from an earlier cut is truncated by the open.
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must be on disk before the name points at it, or a power loss could leave the real
    // name on an incomplete file.
    bool ok = WriteAll(fd, data, size, 0) && fdatasync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // failed.
    ok = close(fd) == 0 && ok;
    if (ok) {
        if (replace) {
            ok = rename(tmp.c_str(), path.c_str()) == 0;
        } else {
            // link() fails when the target exists, so an existing file is never replaced.
            ok = link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST;
            // After link the data has two names, or the target already existed; either way the
            // temporary name is no longer needed.
            unlink(tmp.c_str());
            return ok;
        }
    }
    if (!ok) unlink(tmp.c_str());
    return ok;
}


// A newly created file's folder entry needs a sync of its own to survive a power loss. Errors are
// ignored, so this is best effort.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// ----- journal -----

constexpr uint32_t kJournalMagic = 0x4C4E4A47;  // "GJNL"
// Recovery drops a journal with another version, so raise this whenever the layout built by
// BuildJournal changes.
constexpr uint32_t kJournalVersion = 1;
// Checked both when writing and when recovering; a journal with more ranges would be refused at
// recovery.
constexpr uint32_t kJournalMaxRanges = 64;
// Head layout: magic at 0, version at 4, file size at 8, file id at 16, range count at 24, journal
// number at 28.
constexpr uint32_t kJournalHeadSize = 32;
// A whole save file's worth of ranges, with room for the table.
constexpr uint64_t kJournalMaxBytes = 16ull << 20;

std::string JournalPath(const char* name) { return SavePath(name) + ".journal"; }

// Clears the magic of a journal whose ranges are in place. Not synced: should it be lost, writing
// the same ranges again at the next load changes nothing. The file keeps its length, so the next
// journal's sync carries no change of size.
void RetireJournal(const std::string& jpath) {
    const int fd = open(jpath.c_str(), O_WRONLY | O_CLOEXEC);
    const uint8_t zero[4] = {};
    if (fd < 0 || pwrite(fd, zero, sizeof zero, 0) != sizeof zero) log::Warn("cannot retire %s", jpath.c_str());
    if (fd >= 0) close(fd);
}

// Empties the journal, which recovery reads as nothing to do. Returns true when it is emptied or
// already gone, so the caller can go on with the file as it stands.
bool DropJournal(const std::string& jpath, const char* why) {
    log::Warn("dropping the write journal %s: %s", jpath.c_str(), why);
    if (truncate(jpath.c_str(), 0) != 0 && errno != ENOENT) return false;
    return true;
}

// Layout: head, a 16-byte entry (offset, size) per range, the payloads in the same order, then a
// CRC-32 of everything before it. Two ranges of 8 and 100 bytes give 32 + 32 + 108 + 4 = 176
// bytes, with payloads from 64 and the CRC at 172.
std::vector<uint8_t> BuildJournal(uint64_t file_size, uint64_t file_id, const SaveWriteRange* ranges,
                                  size_t count) {
    uint64_t total = kJournalHeadSize + 16 * uint64_t{count} + 4;
    for (size_t i = 0; i < count; ++i) total += ranges[i].size;
    std::vector<uint8_t> j(static_cast<size_t>(total));
    bytes::PutLe32(j.data(), kJournalMagic);
    bytes::PutLe32(j.data() + 4, kJournalVersion);
    bytes::PutLe64(j.data() + 8, file_size);
    bytes::PutLe64(j.data() + 16, file_id);
    bytes::PutLe32(j.data() + 24, static_cast<uint32_t>(count));
    // A number of its own: the bytes of an older journal left past a cut can never complete it.
    static std::atomic<uint32_t> number{std::random_device{}()};
    bytes::PutLe32(j.data() + 28, ++number);
    size_t at = kJournalHeadSize + 16 * count;
    for (size_t i = 0; i < count; ++i) {
        bytes::PutLe64(j.data() + kJournalHeadSize + 16 * i, ranges[i].offset);
        bytes::PutLe64(j.data() + kJournalHeadSize + 16 * i + 8, ranges[i].size);
        // An empty range may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (ranges[i].size) std::memcpy(j.data() + at, ranges[i].data, ranges[i].size);
        at += ranges[i].size;
    }
    bytes::PutLe32(j.data() + at, Crc32(j.data(), at));
    return j;
}

// The ranges go to the journal (synced), then in place (synced); the journal is then retired.
bool WriteRangesJournaled(const char* name, const SaveWriteRange* ranges, size_t count) {
    uint64_t payload = 0;
    for (size_t i = 0; i < count; ++i) payload += ranges[i].size;
    // Nothing to write succeeds before the file is opened, so it need not even exist.
    if (payload == 0) return true;
    const std::string path = SavePath(name);
    // Logs before closing, because close could change errno. Pass -1 when the file is not open or
    // has already been closed.
    auto fail = [&](int fd, const char* what) {
        log::Error("writing %s failed: %s (%s)", path.c_str(), what, std::strerror(errno));
        if (fd >= 0) close(fd);
        SetSaveFileError(kSaveErrorWrite);
        return false;
    };
    if (count > kJournalMaxRanges) return fail(-1, "too many ranges");
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(-1, "cannot open it");
    struct stat st{};
    if (fstat(fd, &st) != 0) return fail(fd, "cannot examine it");
    // A save write never grows the file: its ranges lie inside it.
    for (size_t i = 0; i < count; ++i)
        if (ranges[i].offset > static_cast<uint64_t>(st.st_size) ||
            ranges[i].size > static_cast<uint64_t>(st.st_size) - ranges[i].offset)
            return fail(fd, "a range lies beyond its end");
    // Size and inode come from the open descriptor. Recovery compares both, so the journal is
    // applied only to this very file and not to a later one of the same name.
    const std::vector<uint8_t> journal =
        BuildJournal(static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_ino), ranges, count);
    const std::string jpath = JournalPath(name);
    struct stat jst{};
    // Looked up before the open below can create the journal, since only a new one needs its
    // folder entry synced.
    const bool existed = stat(jpath.c_str(), &jst) == 0;
    // Opened without truncation on purpose: a longer, older journal keeps its length and its tail
    // stays behind the new bytes. Recovery takes the length from the table instead of the file
    // size.
    const int jfd = open(jpath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (jfd < 0) return fail(fd, "cannot open its journal");
    // This sync must finish before the first range is written. Otherwise a power loss could leave
    // a half-written file with no complete journal to finish it from.
    bool ok = WriteAll(jfd, journal.data(), journal.size(), 0) && fdatasync(jfd) == 0;
    ok = close(jfd) == 0 && ok;
    // Up to here the file itself is untouched, so a failure leaves its old contents.
    if (!ok) return fail(fd, "cannot write its journal");
    if (!existed) SyncFolder(GetSaveFolder());
    for (size_t i = 0; ok && i < count; ++i) ok = WriteAll(fd, ranges[i].data, ranges[i].size, ranges[i].offset);
    // The ranges must be on disk before the journal is retired, as nothing could repeat them
    // afterwards.
    ok = ok && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // The journal keeps its magic here, so false does not mean the old bytes stay: the next
    // recovery still puts the new ones in place.
    if (!ok) return fail(-1, "a range did not reach it (the journal finishes it at the next load)");
    RetireJournal(jpath);
    return true;
}

// ----- copies of damaged files -----

struct Copy {
    uint64_t index;
    std::string name;
    uint64_t size;
};

// "<name>.broken" is copy 1, "<name>.brokenN" copy N (N >= 2, no leading zero); the files among
// them, oldest first. *last is the highest number taken by anything (a folder moved aside too).
std::vector<Copy> FindCopies(const char* name, uint64_t* last = nullptr) {
    std::vector<Copy> out;
    // Set before the folder is opened, so the caller gets 0 even when the folder cannot be read.
    if (last) *last = 0;
    const std::string prefix = std::string(name) + ".broken";
    DIR* d = opendir(GetSaveFolder().c_str());
    if (!d) return out;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = n.substr(prefix.size());
        uint64_t index = 1;
        if (!rest.empty()) {
            // With at most nine digits the conversion below cannot overflow, and without a leading
            // zero one number has just one spelling. Names such as "data.bin.broken.tmp" fall out
            // here too.
            if (rest.size() > 9 || rest[0] == '0' ||
                !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            index = std::stoull(rest);
            // Copy 1 is written without a number, so "data.bin.broken1" is not taken for a copy.
            if (index < 2) continue;
        }
        // Counted before the regular-file test, so that the number of a folder moved aside is not
        // given out again.
        if (last) *last = std::max(*last, index);
        struct stat st{};
        if (stat(SavePath(n.c_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({index, n, static_cast<uint64_t>(st.st_size)});
    }
    closedir(d);
    // readdir promises no order. New copies take the highest number plus one, so ascending numbers
    // run from oldest to newest.
    std::sort(out.begin(), out.end(), [](const Copy& a, const Copy& b) { return a.index < b.index; });
    return out;
}

// Expects both files to be of the given size. A read error counts as different, which at worst
// keeps one more copy. Positioned reads leave fd usable from the start for the copy that follows.
bool SameContent(int fd, const std::string& other, uint64_t size) {
    const int ofd = open(other.c_str(), O_RDONLY | O_CLOEXEC);
    if (ofd < 0) return false;
    std::vector<uint8_t> a(1 << 16), b(1 << 16);
    bool same = true;
    for (uint64_t at = 0; same && at < size; at += a.size()) {
        // The last piece may be shorter: 70000 bytes are compared as 65536 and then 4464.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(a.size(), size - at));
        same = ReadAll(fd, a.data(), n, at) && ReadAll(ofd, b.data(), n, at) && std::memcmp(a.data(), b.data(), n) == 0;
    }
    close(ofd);
    return same;
}

// Syncs the copy before reporting success. On failure a partial file may remain, which the caller
// removes.
bool CopyToNewFile(int fd, uint64_t size, const std::string& to) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    std::vector<uint8_t> buf(1 << 16);
    bool ok = true;
    for (uint64_t at = 0; ok && at < size; at += buf.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
        ok = ReadAll(fd, buf.data(), n, at) && WriteAll(out, buf.data(), n, at);
    }
    ok = ok && fdatasync(out) == 0;
    ok = close(out) == 0 && ok;
    return ok;
}

}  // namespace

void SetSaveFolder(const std::string& folder) {
    g_folder = folder;
    // The slash lets SavePath simply append a name. An empty folder stays empty, which makes
    // GetSaveFolder ask the system for its directory.
    if (!g_folder.empty() && g_folder.back() != '/') g_folder += '/';
}

const std::string& GetSaveFolder() {
    if (g_folder.empty()) SetSaveFolder(os::GetSaveDirectory());
    return g_folder;
}

std::string SavePath(const char* name) { return GetSaveFolder() + name; }

uint32_t GetSaveFileErrorCode() { return g_error; }
void SetSaveFileError(uint32_t code) { g_error = code; }
uint32_t GetSaveFileWriteCount() { return g_write_count; }
uint64_t GetSaveBytesWritten() { return g_bytes_written; }

// True for a folder of that name as well, whereas SaveFileSize gives -1 for anything but a regular
// file.
bool SaveFileExists(const char* name) {
    struct stat st{};
    return stat(SavePath(name).c_str(), &st) == 0;
}

int64_t SaveFileSize(const char* name) {
    struct stat st{};
    if (stat(SavePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

// True also when the name is already taken, so success does not mean that this data was stored. If
// a file appears after the check, the link in WriteNewFile still leaves it alone.
bool SaveFileCreate(const char* name, const void* data, size_t size) {
    if (SaveFileExists(name)) return true;
    if (!WriteNewFile(SavePath(name), data, size, false)) {
        log::Error("cannot create %s: %s", SavePath(name).c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    return true;
}

bool SaveFileReplace(const char* name, const void* data, size_t size) {
    ++g_write_count;
    // A journal of the file it replaces must never be written into the new one.
    const std::string jpath = JournalPath(name);
    // Opened without O_CREAT, so a missing journal stays missing. Emptying it discards unfinished
    // ranges, so any recovery has to come before this call.
    const int jfd = open(jpath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (jfd >= 0) {
        fdatasync(jfd);
        close(jfd);
    }
    if (!WriteNewFile(SavePath(name), data, size, true)) {
        log::Error("cannot write %s: %s", SavePath(name).c_str(), std::strerror(errno));
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    return true;
}

// Leaves the journal, the write count and the error code alone; the return value is the only sign
// of failure.
bool WriteFileAtomically(const char* name, const void* data, size_t size) {
    return WriteNewFile(SavePath(name), data, size, true);
}

bool SaveFileReadAll(const char* name, uint64_t max_size, std::vector<uint8_t>* out) {
    out->clear();
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened sets no error code, unlike one that opens but is too large, not
    // regular or unreadable. An empty file succeeds with an empty vector.
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max_size;
    if (ok) {
        out->resize(static_cast<size_t>(st.st_size));
        ok = ReadAll(fd, out->data(), out->size(), 0);
    }
    close(fd);
    if (!ok) {
        out->clear();
        SetSaveFileError(kSaveErrorRead);
    }
    return ok;
}

bool SaveFileReadUpTo(const char* name, void* buffer, uint64_t capacity, uint64_t* got) {
    *got = 0;
    const int fd = open(SavePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    uint64_t n = 0;
    if (ok) {
        // A longer file is cut to the buffer without an error: 10 bytes with a capacity of 4 give
        // 4 in *got. On failure *got stays 0, though the buffer may be partly overwritten.
        n = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), capacity);
        ok = ReadAll(fd, buffer, static_cast<size_t>(n), 0);
    }
    close(fd);
    if (!ok) {
        SetSaveFileError(kSaveErrorRead);
        return false;
    }
    *got = n;
    return true;
}

// Needs the full size: a range reaching past the end of the file fails. Here a failed open sets
// the error code too.
bool SaveFileReadAt(const char* name, uint64_t offset, void* buffer, size_t size) {
    const int fd = open(SavePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetSaveFileError(kSaveErrorRead);
        return false;
    }
    const bool ok = ReadAll(fd, buffer, size, offset);
    close(fd);
    if (!ok) SetSaveFileError(kSaveErrorRead);
    return ok;
}

bool SaveFileWriteAt(const char* name, uint64_t offset, const void* data, size_t size) {
    const SaveWriteRange range{offset, data, size};
    return WriteRangesJournaled(name, &range, 1);
}

bool SaveFileWriteCopyAt(const char* name, uint64_t offset, const void* data, size_t size) {
    ++g_write_count;
    return SaveFileWriteAt(name, offset, data, size);
}

// All ranges share one journal, so they take effect together or not at all once recovery has run.
// Where ranges overlap the later one wins, and recovery repeats them in the same order.
bool SaveFileWriteRangesAt(const char* name, const SaveWriteRange* ranges, size_t count) {
    if (count == 0) return true;
    ++g_write_count;
    return WriteRangesJournaled(name, ranges, count);
}

// True means the file can be read: there was nothing to do, the write was finished, or the journal
// was dropped. False means that the journal could not be dealt with, and the file may be a mix of
// old and new bytes.
bool RecoverSaveFileJournal(const char* name) {
    const std::string jpath = JournalPath(name);
    std::vector<uint8_t> j;
    {
        const int fd = open(jpath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT;
        struct stat st{};
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // DropJournal and SaveFileReplace leave an empty journal behind; that is a normal state.
        if (ok && st.st_size == 0) {
            close(fd);
            return true;
        }
        // Anything larger than the largest journal a save write makes is not one of ours.
        ok = ok && static_cast<uint64_t>(st.st_size) <= kJournalMaxBytes;
        if (ok) {
            j.resize(static_cast<size_t>(st.st_size));
            ok = ReadAll(fd, j.data(), j.size(), 0);
        }
        close(fd);
        if (!ok) return DropJournal(jpath, "it cannot be read or is too large");
    }
    // A retired journal (magic cleared) has nothing to do.
    if (j.size() < 4 || bytes::Le32(j.data()) == 0) return true;
    if (j.size() < kJournalHeadSize + 4 || bytes::Le32(j.data()) != kJournalMagic ||
        bytes::Le32(j.data() + 4) != kJournalVersion)
        return DropJournal(jpath, "it is incomplete");
    // The journal's own length comes from its table; the file may hold an older, longer one's
    // bytes beyond it.
    const uint64_t file_size = bytes::Le64(j.data() + 8);
    const uint64_t file_id = bytes::Le64(j.data() + 16);
    const uint32_t count = bytes::Le32(j.data() + 24);
    if (count == 0 || count > kJournalMaxRanges || kJournalHeadSize + uint64_t{count} * 16 + 4 > j.size())
        return DropJournal(jpath, "it is incomplete");
    // The entries point into j, so j must not be resized until they have been written.
    std::vector<SaveWriteRange> ranges;
    uint64_t at = kJournalHeadSize + uint64_t{count} * 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = j.data() + kJournalHeadSize + i * 16;
        const uint64_t offset = bytes::Le64(e), length = bytes::Le64(e + 8);
        if (length + 4 > j.size() - at) return DropJournal(jpath, "it is incomplete");
        ranges.push_back({offset, j.data() + at, static_cast<size_t>(length)});
        at += length;
    }
    // The file is touched only after the journal is synced, so a mismatch from a cut write means
    // the file still has its old bytes, and dropping the journal loses only the new write.
    if (bytes::Le32(j.data() + at) != Crc32(j.data(), at))
        return DropJournal(jpath, "it is incomplete (the write was cut short before the file was touched)");
    // The offset is tested first so that the subtraction cannot wrap. In a 100-byte file, 20 bytes
    // at offset 90 are refused because only 10 remain.
    for (const auto& r : ranges)
        if (r.offset > file_size || r.size > file_size - r.offset) return DropJournal(jpath, "its ranges do not fit");
    const std::string path = SavePath(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return DropJournal(jpath, "its file is gone");
        log::Error("cannot open %s to finish an interrupted write: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != file_size ||
        static_cast<uint64_t>(st.st_ino) != file_id) {
        close(fd);
        return DropJournal(jpath, "it belongs to an earlier file of that name");
    }
    bool ok = true;
    // Some ranges may already be in place; writing the same bytes again changes nothing. A cut
    // during this loop is therefore handled by running recovery again.
    for (const auto& r : ranges) ok = ok && WriteAll(fd, r.data, r.size, r.offset);
    ok = fdatasync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // Returns without retiring the journal, so a later call can try again.
    if (!ok) {
        log::Error("finishing an interrupted write of %s failed", path.c_str());
        SetSaveFileError(kSaveErrorWrite);
        return false;
    }
    log::Warn("finished a write of %s that was cut short (%u ranges)", path.c_str(), count);
    RetireJournal(jpath);
    return true;
}

void SetSaveWriteCutForTest(int64_t bytes) { g_write_cut = bytes; }

std::vector<std::string> ListDamagedCopies(const char* name) {
    std::vector<std::string> out;
    for (const auto& c : FindCopies(name)) out.push_back(c.name);
    return out;
}

// With move the original itself is renamed away, whatever its size; otherwise it stays and a copy
// of at most max_bytes is made. An empty result means nothing was kept. No error code is set here.
DamagedCopy KeepDamagedCopy(const char* name, uint64_t max_bytes, bool move) {
    const std::string path = SavePath(name);
    uint64_t last = 0;
    std::vector<Copy> copies = FindCopies(name, &last);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        // Not a file (a folder of that name): only moving it aside keeps it.
        close(fd);
        fd = -1;
    }
    if (fd < 0 && !move) {
        log::Error("cannot read the damaged %s to keep a copy: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    const uint64_t size = fd >= 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // A copy of the same bytes is already kept: nothing new to keep.
    if (fd >= 0) {
        for (const auto& c : copies) {
            if (c.size != size || !SameContent(fd, SavePath(c.name.c_str()), size)) continue;
            close(fd);
            // The equal copy is replaced by the original, so the same bytes remain under the
            // copy's name and the damaged name becomes free.
            if (move && rename(path.c_str(), SavePath(c.name.c_str()).c_str()) != 0) return {};
            return {c.name, false};
        }
    }
    if (!move && size > max_bytes) {
        close(fd);
        log::Error("the damaged %s (%llu bytes) is too large to keep a copy of", path.c_str(),
                   static_cast<unsigned long long>(size));
        return {};
    }
    // Numbers continue after the highest one taken: with copies 3 and 5 and a folder numbered 7,
    // the next is 8.
    const uint64_t index = last + 1;
    const std::string copy = std::string(name) + ".broken" + (index > 1 ? std::to_string(index) : "");
    const std::string copy_path = SavePath(copy.c_str());
    const std::string tmp = copy_path + ".tmp";
    if (!move) {
        // The new copy is fully written before older ones are dropped, so a full disk at this
        // point costs none of them.
        const bool ok = CopyToNewFile(fd, size, tmp);
        close(fd);
        if (!ok) {
            unlink(tmp.c_str());
            log::Error("cannot write a copy of the damaged %s: %s", path.c_str(), std::strerror(errno));
            return {};
        }
    } else if (fd >= 0) {
        close(fd);
    }
    // The oldest copies give way: at most kMaxDamagedCopies, and (for copies made) max_bytes.
    uint64_t total = size;
    for (const auto& c : copies) total += c.size;
    // The new copy is counted but is not in the list, so it never gives way itself. With max_bytes
    // 25, a new 10-byte copy and two kept ones of 10 make 30; dropping the oldest leaves 20.
    while (!copies.empty() && (copies.size() + 1 > kMaxDamagedCopies || (!move && total > max_bytes))) {
        log::Warn("dropping the oldest kept copy %s", copies.front().name.c_str());
        unlink(SavePath(copies.front().name.c_str()).c_str());
        total -= copies.front().size;
        copies.erase(copies.begin());
    }
    bool ok;
    if (move) {
        ok = rename(path.c_str(), copy_path.c_str()) == 0;
    } else {
        // link() never replaces a file, so no copy is ever overwritten.
        ok = link(tmp.c_str(), copy_path.c_str()) == 0;
        unlink(tmp.c_str());
    }
    if (!ok) {
        log::Error("cannot keep %s as %s: %s", path.c_str(), copy.c_str(), std::strerror(errno));
        return {};
    }
    log::Warn("kept the damaged %s as %s", path.c_str(), copy.c_str());
    return {copy, true};
}

}  // namespace gumo::save
