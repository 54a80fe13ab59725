/*
 * Holds each account's save file as one image in memory and moves data between it, the game's
 * records and the file. LoadSaveFile finishes any journaled write, reads the file, examines it and
 * repairs what fails, then TakeSaveImage hands the image to the current account and its replay
 * region to the replay utility. ReadSaveBlock and WriteSaveBlock then work on that image, with
 * writes gathered in one dirty range until a flush. An account must be selected before the load
 * and block calls do anything. When the file cannot be read or replaced, g_saving_off blocks
 * further writes while the load report keeps the reason.
 */
#include "src/system/save/save_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "src/system/core/crc.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/core/bytes.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_io.h"

namespace gumo::save {

namespace {
// Packs four letters with the first in the lowest byte, so "GAME" gives 0x454D4147 and PutLe32
// writes the letters in reading order. The cast through uint8_t keeps a negative char from
// spreading into the higher bytes.
constexpr uint32_t Tag(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}
}  // namespace

// Tag, version, offset and size as they stand in the file; changing a number makes existing files
// unreadable. The first three blocks adjoin (2048 + 6640 = 8688), and the bytes from 8720 to 8752
// belong to no block.
const SaveBlockInfo kSaveBlockTable[kSaveBlockCount] = {
    {Tag("GAME"), 0, 0, 2048},
    {Tag("NETW"), 0, 2048, 6640},
    {Tag("SSTM"), 0, 8688, 32},
    {Tag("ADDI"), 0, 8752, 409600},
};

void SaveImageRelease::operator()(uint8_t* image) const { SaveFree(image); }

namespace {

constexpr uint32_t kAccountCount = 4;
// A user_id of 0 marks an unused entry. g_current points into this array, so entries are reset in
// place.
SaveAccount g_accounts[kAccountCount];
SaveAccount* g_current = nullptr;
uint64_t g_primary_id = 0;
bool g_ready = false;
bool g_saving_off = false;
uint32_t g_ready_size = 0;
SaveLoadReport g_report;
bool g_notice_pending = false;

// Also clears the dirty range, which describes the image being released. Changes not yet flushed
// are lost unless the caller has already written them.
void ReleaseImage(SaveAccount& a) {
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    if (u && a.primary && a.image) {
        // The utility must never keep a pointer into a released image.
        u->SetReplayRegionMirror(nullptr, 0);
    }
    a.image.reset();
    a.image_size = 0;
    a.dirty_start = a.dirty_end = 0;
}

// A zero-filled image of size bytes; null when no memory could be had.
SaveImage NewImage(uint32_t size) {
    SaveImage p(static_cast<uint8_t*>(SaveAlloc(size)));
    if (p) std::memset(p.get(), 0, size);
    return p;
}

// Makes image (size bytes of it in use) the current account's data: layout by size, region
// hand-over and serials.
bool TakeSaveImage(SaveImage image, uint32_t size) {
    // Needs a current account. The serials are zeroed first because LoadSaveBlockSerials sets only
    // those whose block head matches, and a leftover would make an absent block look present.
    SaveAccount& a = *g_current;
    ReleaseImage(a);
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) a.serial[b] = a.copy_index[b] = a.pending_serial[b] = 0;
    a.image = std::move(image);
    a.image_size = size;
    return LoadSaveBlockSerials();
}

void WriteTrailer(uint8_t* at, uint32_t second_word) {
    std::memset(at, 0, 32);
    bytes::PutLe32(at, kTrailerMagic);
    bytes::PutLe32(at + 4, second_word);
}

// The second word holds the version in its low byte and the serial in the upper 24 bits: version 0
// with serial 1 gives 0x100. The check is stamped last because it covers this head.
void StampBlockHead(uint8_t* block, uint32_t b, uint32_t serial) {
    bytes::PutLe32(block, kSaveBlockTable[b].tag);
    bytes::PutLe32(block + 4, (kSaveBlockTable[b].version & 0xFF) | (serial << 8));
    StampSaveBlockCheck(block, kSaveBlockTable[b].size);
}

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The old layout has no ADDI block. Any size other than the old one is treated as the current
// layout.
uint32_t LayoutBlocks(uint32_t layout) { return layout == kOldSaveFileSize ? 3 : kSaveBlockCount; }
uint32_t LayoutRegion(uint32_t layout) { return layout == kOldSaveFileSize ? kOldReplayRegionOffset : kReplayRegionOffset; }

// A file image checked under one layout. image holds layout bytes, of which the first
// `available` came from the file (the rest is zero).
struct Examination {
    uint32_t layout = 0;
    SaveBlockState blocks[kSaveBlockCount] = {};
    bool trailer_ok = true;
    ReplayRegionCheck region;
    bool damaged = false;
    uint32_t passed = 0;  // blocks and replays that passed their checks
};

// Judges the image without changing it, so one image can be examined under both layouts. Each
// block ends up absent, intact or due for a reset, and passed counts what survived so that
// LoadSaveFile can compare the results.
Examination Examine(const uint8_t* image, size_t available, uint32_t layout) {
    Examination e;
    e.layout = layout;
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) {
        const auto& info = kSaveBlockTable[b];
        if (b >= LayoutBlocks(layout)) {
            e.blocks[b] = kBlockAbsent;
            continue;
        }
        const uint8_t* p = image + info.offset;
        const uint32_t head = bytes::Le32(p + 4);
        // Comes before the all-zero test: the missing part of a cut-off block is zero in the
        // buffer, and the block could pass for one that was never written.
        if (uint64_t{info.offset} + info.size > available) {
            e.blocks[b] = kBlockReset;
        } else if (AllZero(p, info.size)) {
            e.blocks[b] = kBlockAbsent;
        } else if (bytes::Le32(p) == info.tag && (head & 0xFF) == info.version && (head >> 8) != 0 &&
                   CheckSaveBlock(p, info.size)) {
            // An intact block has a nonzero serial as well as a matching tag, version and check,
            // since serial 0 means absent everywhere else.
            e.blocks[b] = kBlockIntact;
            ++e.passed;
        } else {
            e.blocks[b] = kBlockReset;
        }
        if (e.blocks[b] == kBlockReset) e.damaged = true;
    }
    // Under the old layout this trailer is not looked for, and trailer_ok stays true.
    if (layout == kSaveFileSize) {
        uint8_t trailer[32];
        WriteTrailer(trailer, 19);
        e.trailer_ok = available >= kTrailerOffset + 32 && std::memcmp(image + kTrailerOffset, trailer, 32) == 0;
    }
    const uint32_t region = LayoutRegion(layout);
    // The comparison keeps the unsigned subtraction from wrapping when the file ends before the
    // region.
    e.region = CheckReplayRegion(image + region, available > region ? available - region : 0);
    e.passed += e.region.normal;
    e.damaged = e.damaged || !e.trailer_ok || !e.region.Intact();
    return e;
}

// Resets what failed and restores the trailers and the region's CRC word.
void Repair(uint8_t* image, const Examination& e) {
    // Blocks that failed become all zero and so read as absent; intact and absent ones are left
    // alone. The image must be the one e was made from, as e also decides where the region lies.
    for (uint32_t b = 0; b < kSaveBlockCount; ++b)
        if (e.blocks[b] == kBlockReset) std::memset(image + kSaveBlockTable[b].offset, 0, kSaveBlockTable[b].size);
    if (e.layout == kSaveFileSize) WriteTrailer(image + kTrailerOffset, 19);
    RepairReplayRegion(image + LayoutRegion(e.layout), e.region);
}

std::string DescribeDamage(const Examination& e, int64_t size) {
    std::string d = std::to_string(size) + " bytes";
    if (static_cast<uint64_t>(size) != e.layout) d += " (read as the " + std::to_string(e.layout) + "-byte layout)";
    for (uint32_t b = 0; b < kSaveBlockCount; ++b)
        if (e.blocks[b] == kBlockReset) d += ", block " + std::to_string(b) + " reset";
    if (!e.trailer_ok) d += ", trailer wrong";
    if (!e.region.crc_ok) d += ", replay region check wrong";
    if (!e.region.trailer_ok) d += ", replay region trailer wrong";
    if (e.region.damaged) d += ", " + std::to_string(e.region.damaged) + " replay(s) damaged and reset";
    return d;
}

// Sets the live flag and its copy in the report together, and raises the notice so that the player
// side can learn of it through TakeSaveDamageNotice.
void TurnSavingOff() {
    g_saving_off = true;
    g_report.saving_off = true;
    g_notice_pending = true;
}

}  // namespace

// Stores the low 16 bits of the CRC-32 in the last two bytes, over everything before them. For a
// 2048-byte block that is bytes 0 to 2045, with the check at 2046; any later change to the block
// needs a new stamp.
void StampSaveBlockCheck(uint8_t* block, uint32_t size) {
    if (size < 2) return;
    bytes::PutLe16(block + size - 2, static_cast<uint16_t>(Crc32(block, size - 2)));
}

bool CheckSaveBlock(const uint8_t* block, uint32_t size) {
    // The size test comes first, so size - 2 cannot wrap.
    return size >= 2 && bytes::Le16(block + size - 2) == static_cast<uint16_t>(Crc32(block, size - 2));
}

void ResetSaveAccounts() {
    for (auto& a : g_accounts) {
        // Must precede the reset: ReleaseImage needs the primary flag and the image to know
        // whether the utility has to let go of its mirror.
        ReleaseImage(a);
        a = SaveAccount{};
    }
    g_current = nullptr;
    g_saving_off = false;
    g_report = SaveLoadReport{};
    g_notice_pending = false;
}

// Looks for the user's own entry before taking an unused one; a single combined pass could give
// the same user a second entry. With no match and no unused entry, no account is current.
bool SelectPrimaryUserSaveAccount(uint64_t primary_user_id) {
    g_primary_id = primary_user_id;
    g_current = nullptr;
    for (auto& a : g_accounts)
        if (a.user_id == primary_user_id) {
            g_current = &a;
            a.primary = true;
            return true;
        }
    for (auto& a : g_accounts)
        if (a.user_id == 0) {
            a.user_id = primary_user_id;
            a.primary = true;
            g_current = &a;
            return true;
        }
    return false;
}

bool SelectSaveAccount(const uint64_t& user_id) {
    g_current = nullptr;
    for (auto& a : g_accounts)
        if (a.user_id == user_id) {
            g_current = &a;
            return true;
        }
    for (auto& a : g_accounts)
        if (a.user_id == 0) {
            a.user_id = user_id;
            // The primary flag is set only when an entry is claimed, by comparison with the id
            // last given to SelectPrimaryUserSaveAccount. A known user's entry keeps the flag it
            // has.
            a.primary = user_id == g_primary_id;
            g_current = &a;
            return true;
        }
    return false;
}

SaveAccount* GetCurrentSaveAccount() { return g_current; }

// Only the first call after a ResetSaveDataReady stores the size and sets up the allocator. The
// answer also depends on g_saving_off, so it can be false although the setup is done.
bool InitSaveData(uint32_t file_size) {
    if (!g_ready) {
        g_ready_size = file_size;
        // Memory of the save threads is then made on this (the main) thread.
        InitMainThreadAllocService();
        g_ready = true;
    }
    return IsSaveDataReady();
}
void ResetSaveDataReady() { g_ready = false; }
bool IsSaveDataReady() { return g_ready && !g_saving_off; }
bool IsSavingOff() { return g_saving_off; }
const SaveLoadReport& GetSaveLoadReport() { return g_report; }

// Hands out each notice once; passing null for out still uses it up.
bool TakeSaveDamageNotice(SaveLoadReport* out) {
    if (!g_notice_pending) return false;
    g_notice_pending = false;
    if (out) *out = g_report;
    return true;
}

bool CreateSaveFileIfAbsent(const void* image, uint32_t size) {
    if (!IsSaveDataReady()) return false;
    return SaveFileCreate(kSaveFileName, image, size);
}

bool WriteSaveFileRange(uint64_t offset, const void* data, uint64_t size) {
    return SaveFileWriteCopyAt(kSaveFileName, offset, data, size);
}

// Returns false without an account, a file, memory or a readable file. A damaged file still loads:
// the repaired image is used even if saving had to be turned off.
bool LoadSaveFile() {
    if (!g_current) return false;
    SaveAccount& a = *g_current;
    ReleaseImage(a);
    // Results of an earlier load are dropped first, so a load that succeeds now turns saving on
    // again.
    g_saving_off = false;
    g_report = SaveLoadReport{};
    g_notice_pending = false;
    InitSaveData(kSaveFileSize);
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) a.serial[b] = a.copy_index[b] = a.pending_serial[b] = 0;

    // A block or replay write cut short is finished (or dropped) before anything is read.
    RecoverSaveFileJournal(kSaveFileName);
    const int64_t size = SaveFileSize(kSaveFileName);
    g_report.file_size = size;
    // A missing file is the ordinary first start, not damage: saving is not turned off, but it is
    // no longer ready, so CreateSaveFileIfAbsent refuses until InitSaveData runs again. A file
    // that exists but has no readable size goes on to the failure below.
    if (size < 0 && !SaveFileExists(kSaveFileName)) {
        ResetSaveDataReady();
        return false;
    }
    g_report.found = true;
    // Never more than a whole file's worth is read: the bytes beyond cannot belong to it. The
    // buffer is the image the account keeps; what the file lacks stays zero.
    SaveImage image = NewImage(kSaveFileSize);
    uint64_t available = 0;
    if (!image) {
        log::Error("no memory for the save file image; saving is off so that nothing overwrites the file");
        g_report.damaged = true;
        TurnSavingOff();
        return false;
    }
    if (size < 0 || !SaveFileReadUpTo(kSaveFileName, image.get(), kSaveFileSize, &available)) {
        log::Error("save file %s cannot be read; saving is off so that nothing overwrites it",
                   SavePath(kSaveFileName).c_str());
        g_report.damaged = true;
        TurnSavingOff();
        return false;
    }
    Examination e;
    if (size == kSaveFileSize || size == kOldSaveFileSize) {
        e = Examine(image.get(), available, static_cast<uint32_t>(size));
    } else {
        // A wrong size: read it the way more of it makes sense.
        e = Examine(image.get(), available, kSaveFileSize);
        Examination old = Examine(image.get(), available, kOldSaveFileSize);
        // On a tie the current layout wins; the old one must have strictly more intact blocks and
        // replays.
        if (old.passed > e.passed) e = old;
    }
    // A wrong length counts as damage even if every part passes, so such a file is rewritten at
    // its layout's exact size.
    e.damaged = e.damaged || size != static_cast<int64_t>(e.layout);
    g_report.damaged = e.damaged;
    g_report.layout_size = e.layout;
    g_report.trailer_ok = e.trailer_ok;
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) g_report.blocks[b] = e.blocks[b];
    g_report.region = e.region;
    if (e.damaged) {
        log::Warn("save file %s is damaged: %s", SavePath(kSaveFileName).c_str(), DescribeDamage(e, size).c_str());
        // Only the image in memory changes here. The file keeps its damaged bytes until
        // SaveFileReplace, so the copy made next still preserves them, and that order must stay.
        Repair(image.get(), e);
        const DamagedCopy copy = KeepDamagedCopy(kSaveFileName, uint64_t{kMaxDamagedCopies} * kSaveFileSize);
        g_report.copy_name = copy.name;
        g_report.new_copy = copy.fresh;
        // An existing copy raises no new notice, but TurnSavingOff below raises one in either
        // case.
        g_notice_pending = copy.fresh;
        if (copy.name.empty()) {
            log::Error("no copy of the damaged save file could be kept; it stays as it is and saving is off");
            TurnSavingOff();
        } else if (!SaveFileReplace(kSaveFileName, image.get(), e.layout)) {
            log::Error("the repaired save file could not be written; saving is off");
            TurnSavingOff();
        } else {
            g_report.repaired = true;
        }
    }
    // The account keeps the buffer; of an old layout only its shorter size is in use.
    if (!TakeSaveImage(std::move(image), e.layout)) {
        ResetSaveDataReady();
        return false;
    }
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    // Comes after TakeSaveImage, which sets the mirror and thereby clears the damage flags.
    if (a.primary && u) u->MarkDamagedSlots(e.region);
    return true;
}

// Makes a copy of data the current image. The old image is released first, so data must not point
// into it, and a failed allocation leaves the account with none.
bool AdoptSaveImage(const uint8_t* data, size_t size) {
    if (!g_current || size > kSaveFileSize) return false;
    ReleaseImage(*g_current);
    // At least one byte is allocated for an empty image, while image_size stays 0, so no block is
    // found in it.
    SaveImage image = NewImage(static_cast<uint32_t>(size ? size : 1));
    if (!image) return false;
    if (size) std::memcpy(image.get(), data, size);
    return TakeSaveImage(std::move(image), static_cast<uint32_t>(size));
}

// Derives the layout from image_size alone. A size that is neither layout gives no blocks and no
// mirror, yet the account still counts as loaded.
bool LoadSaveBlockSerials() {
    if (!g_current) return false;
    SaveAccount& a = *g_current;
    uint32_t blocks = 0;
    uint32_t region = 0;
    if (a.image_size == kOldSaveFileSize) {
        blocks = 3;
        region = kOldReplayRegionOffset;
    } else if (a.image_size == kSaveFileSize) {
        blocks = 4;
        region = kReplayRegionOffset;
    }
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    if (a.primary && blocks && u) u->SetReplayRegionMirror(a.image.get() + region, kReplayRegionSize);
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto& info = kSaveBlockTable[b];
        if (uint64_t{info.offset} + 8 > a.image_size) continue;
        const uint8_t* p = a.image.get() + info.offset;
        const uint32_t head = bytes::Le32(p + 4);
        // Only tag and version are compared here; the check word is tested when ReadSaveBlock
        // fetches the block.
        if (bytes::Le32(p) == info.tag && (head & 0xFF) == info.version) a.serial[b] = head >> 8;
    }
    a.loaded = true;
    return true;
}

// The record may be larger than the block; only the block's size is filled. On kSaveBadCheck the
// record has already been overwritten with the failing bytes.
int ReadSaveBlock(uint32_t block, void* record, uint32_t size) {
    if (!g_current || block >= kSaveBlockCount || g_current->serial[block] == 0) return kSaveAbsent;
    SaveAccount& a = *g_current;
    const auto& info = kSaveBlockTable[block];
    if (!record || size < info.size) return kSaveFailed;
    auto* out = static_cast<uint8_t*>(record);
    if (a.image && uint64_t{info.offset} + info.size <= a.image_size) {
        std::memcpy(out, a.image.get() + info.offset, info.size);
    } else if (!SaveFileReadAt(kSaveFileName, info.offset, out, info.size)) {
        return kSaveFailed;
    }
    if (!CheckSaveBlock(out, info.size)) {
        log::Warn("save block %u fails its check and reads as absent", block);
        // Later reads then answer kSaveAbsent without checking the block again.
        a.serial[block] = 0;
        return kSaveBadCheck;
    }
    return kSaveOk;
}

// Puts the record into the image and, with flush, writes the dirty range to the file. The caller's
// record gets the new head too, but the check word goes only into the image.
int WriteSaveBlock(uint32_t block, void* record, uint32_t size, bool flush) {
    if (!g_current) return kSaveAbsent;
    SaveAccount& a = *g_current;
    if (!a.image) return kSaveFailed;
    if (!IsSaveDataReady() || !IsSaveAllocatorReady()) {
        SetSaveFileError(kSaveErrorWrite);
        return kSaveFailed;
    }
    if (block >= kSaveBlockCount || !record) return kSaveFailed;
    const auto& info = kSaveBlockTable[block];
    if (size != info.size || uint64_t{info.offset} + info.size > a.image_size) return kSaveFailed;
    auto* rec = static_cast<uint8_t*>(record);
    a.copy_index[block] = 0;
    // Repeated writes before CompleteSaveBlockWrite share one serial: from 5 they all use 6. After
    // 0xFFFFFF the 24-bit value wraps to 0 and becomes 1, because 0 means absent.
    if (a.pending_serial[block] == 0) {
        a.pending_serial[block] = (a.serial[block] + 1) & 0xFFFFFF;
        if (a.pending_serial[block] == 0) a.pending_serial[block] = 1;
    }
    bytes::PutLe32(rec, info.tag);
    bytes::PutLe32(rec + 4, (info.version & 0xFF) | (a.pending_serial[block] << 8));
    uint8_t* dst = a.image.get() + info.offset;
    std::memcpy(dst, rec, size);
    StampSaveBlockCheck(dst, size);
    // One span covers all unflushed blocks, with dirty_end 0 meaning clean. Writing GAME and SSTM
    // gives 0 to 8720, so NETW between them is written again from the same image.
    if (a.dirty_end == 0 || info.offset < a.dirty_start) a.dirty_start = info.offset;
    if (uint64_t{info.offset} + size > a.dirty_end) a.dirty_end = uint64_t{info.offset} + size;
    if (flush) {
        if (!WriteSaveFileRange(a.dirty_start, a.image.get() + a.dirty_start, a.dirty_end - a.dirty_start))
            return kSaveFailed;  // the range stays dirty, so the next flush writes it again
        a.dirty_start = a.dirty_end = 0;
    }
    return kSaveOk;
}

int WriteSaveBlockSync(uint32_t block, void* record, uint32_t size, bool flush) {
    return WriteSaveBlock(block, record, size, flush);
}

// Makes the pending serial the current one. Until then a block written for the first time still
// reads as absent, because ReadSaveBlock goes by serial.
int CompleteSaveBlockWrite(uint32_t block) {
    if (!g_current) return kSaveAbsent;
    if (block >= kSaveBlockCount) return kSaveFailed;
    SaveAccount& a = *g_current;
    if (a.pending_serial[block]) {
        a.serial[block] = a.pending_serial[block];
        a.pending_serial[block] = 0;
    }
    return kSaveOk;
}

int PollSaveBlockWrites() {
    if (!g_current) return kSaveOk;
    int busy = 0;
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) {
        const int r = CompleteSaveBlockWrite(b);
        if (r == kSaveFailed) return kSaveFailed;
        if (r == kSaveBusy) busy = 1;
    }
    return busy;
}

// Builds a whole new image and creates the file from it. A null record leaves that block zero
// apart from its head and check. If the creation fails, the account still keeps the new image.
bool CreateSaveFile(const void* game, const void* network, const void* system, const void* additional) {
    if (!g_current) return false;
    SaveAccount& a = *g_current;
    ReleaseImage(a);
    a.image = NewImage(kSaveFileSize);
    if (!a.image) return false;
    a.image_size = kSaveFileSize;
    uint8_t* img = a.image.get();
    const void* records[kSaveBlockCount] = {game, network, system, additional};
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) {
        const auto& info = kSaveBlockTable[b];
        if (records[b]) std::memcpy(img + info.offset, records[b], info.size);
        // Stamped after the copy, replacing whatever head and check the caller's record carried.
        StampBlockHead(img + info.offset, b, 1);
    }
    WriteTrailer(img + kTrailerOffset, 19);
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    if (a.primary && u) {
        u->SetupFreshReplayRegion(img + kReplayRegionOffset, kReplayRegionSize);
    } else {
        StampFreshReplayRegion(img + kReplayRegionOffset);
    }
    return CreateSaveFileIfAbsent(img, kSaveFileSize);
}

// Returns 0 both after a migration and when there is nothing to migrate, otherwise an error code.
// The account changes only after the file was replaced, so a failure leaves it on its old image.
uint32_t MigrateOldSaveFile() {
    if (!g_current) return 0;
    SaveAccount& a = *g_current;
    if (!a.image || a.image_size != kOldSaveFileSize) return 0;
    if (g_saving_off) return kSaveErrorWrite;
    auto fresh = NewImage(kSaveFileSize);
    if (!fresh) return kSaveErrorWrite;
    uint8_t* img = fresh.get();
    // Blocks 0-2 keep their offsets. The old file's bytes behind them (the start of its replay
    // region) must not become the ADDI payload: that area starts out zero, with the trailer.
    std::memcpy(img, a.image.get(), kTrailerOffset);
    WriteTrailer(img + kTrailerOffset, 19);
    std::memcpy(img + kReplayRegionOffset, a.image.get() + kOldReplayRegionOffset, kReplayRegionSize);
    StampBlockHead(img + kSaveBlockTable[kBlockAdditional].offset, kBlockAdditional, 1);
    // One atomic replacement: an interruption leaves the old file as it was.
    if (!SaveFileReplace(kSaveFileName, img, kSaveFileSize)) return GetSaveFileErrorCode();
    // Unflushed block changes are not lost with the dirty range: they were part of the old image
    // and went into the file just written.
    ReleaseImage(a);
    a.image = std::move(fresh);
    a.image_size = kSaveFileSize;
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    if (a.primary && u) {
        u->SetReplayRegionMirror(a.image.get() + kReplayRegionOffset, kReplayRegionSize);
        u->RefreshWorkingCopy();
    }
    // Matches the serial stamped above. Blocks 0-2 were copied with their heads, so their serials
    // stay.
    a.serial[kBlockAdditional] = 1;
    a.pending_serial[kBlockAdditional] = 0;
    return 0;
}

void WriteDefaultStyleOptionRecord(uint8_t* out) {
    std::memset(out, 0, 20);
    bytes::PutLe16(out + 0, 3);
    bytes::PutLe16(out + 2, 0xFFFF);
    bytes::PutLe16(out + 4, 0);
    bytes::PutLe16(out + 6, 0xFFFF);
    bytes::PutLe32(out + 8, 6);
    bytes::PutLe32(out + 12, 0xFFFFFFFF);
    out[16] = 1;
    out[17] = 1;
    out[18] = 0;
}

// Raises a record to version 3 in place, one version per pass, and stores the number after each
// step, so a second call changes nothing. Starting at 0, the fourth pass finds 3 and returns 0; a
// higher version returns 2 and is left untouched. The buffer must reach at least byte 184580 when
// lists are moved.
int UpgradeAdditionalSaveRecord(uint8_t* rec) {
    constexpr uint32_t kList = 3612;
    const uint32_t entry_version = bytes::Le32(rec + kAddiVersionOffset);
    uint32_t version = entry_version;
    for (int step = 0; step < 4; ++step) {
        switch (version) {
        case 0:
            WriteDefaultStyleOptionRecord(rec + 184220);
            version = 1;
            break;
        case 1:
            version = 2;
            break;
        case 2:
            // A record that came in at version 0 keeps its bytes here; only versions 1 and 2 have
            // the old list arrangement to convert.
            if (entry_version > 0) {
                // The parts behind the lists move up by 21672 bytes, which is two more lists of
                // 3612 in each of three groups. They move before the copy back from tmp, which
                // covers bytes 8 to 184240 and would overwrite their old place.
                std::memmove(rec + 184324, rec + 162652, 256);
                std::memmove(rec + 184240, rec + 162568, 84);
                // Built aside because old and new positions overlap. Index 0 here is byte 8 of the
                // record, so 184212 becomes 184220, where case 0 also puts the option record.
                std::vector<uint8_t> tmp(184232, 0);
                std::memcpy(&tmp[184212], rec + 162548, 20);
                std::memcpy(&tmp[130032], rec + 108368, 15 * kList);
                std::memcpy(&tmp[0], rec + 8, 15 * kList);
                // Each group grows from five lists to seven, and new lists 4 and 5 stay zero.
                // Group 1 is read from record byte 72248 and lands at tmp index 79464.
                for (uint32_t g = 0; g < 3; ++g) {
                    const uint8_t* old = rec + 8 + 15 * kList + g * 5 * kList;
                    uint8_t* dst = &tmp[54180 + g * 7 * kList];
                    std::memcpy(dst, old, 4 * kList);                 // lists 0-3
                    std::memcpy(dst + 6 * kList, old + 4 * kList, kList);  // list 6 = old list 4
                }
                std::memcpy(rec + 8, tmp.data(), tmp.size());
            }
            version = 3;
            break;
        case 3:
            bytes::PutLe32(rec + kAddiVersionOffset, 3);
            return 0;
        default:
            return 2;
        }
        bytes::PutLe32(rec + kAddiVersionOffset, version);
    }
    return 0;
}

namespace {
// Reads straight from the first block in memory, without its serial or check. With no image, or
// one shorter than that block, the answer is 0.
uint8_t IconByte(uint32_t at) {
    if (!g_current || !g_current->image || g_current->image_size < 2048) return 0;
    return g_current->image[at];
}
}  // namespace

uint8_t GetPlayerIconFrame() { return IconByte(75); }
uint8_t GetPlayerIconCharacter() { return IconByte(76); }
uint8_t GetPlayerIconBackground() { return IconByte(77); }

}  // namespace gumo::save
