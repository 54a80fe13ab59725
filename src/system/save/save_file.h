// The save file "data.bin": four tagged save blocks at fixed offsets and the replay region, kept
// whole in memory per local user (a SaveAccount).
//
// Layout of the current file (9,857,024 bytes, little-endian):
//   0 GAME (2048)   2048 NETW (6640)   8688 SSTM (32)   8720 trailer (0xF0581138, 19, 24 zeros)
//   8752 ADDI (409600)   zero to 419840   419840 replay region (0x900000 bytes)
// The older file (9,447,424 bytes) has blocks 0-2 only and its replay region at 10240; it is
// converted once.
// Each block: u32 tag, u32 head (version | write serial << 8; serial 1-0xFFFFFF), payload, and
// in its last two bytes the low 16 bits of the CRC-32 of everything before them. A block of all
// zeros is absent (never written, or reset), not damaged.
//
// Rules: block calls act on the current account and run on one thread at a time (the main
// thread, or the start-up save worker while the main thread leaves the save data alone). Blocks
// are written back as the changed byte range only, through the write journal (save_io.h): a
// write cut short at any byte leaves the old or the new block, never a mix.
//
// Damage (LoadSaveFile). The file is checked whole at load: its size, each block (tag, version,
// serial, check), the trailer, the replay region's CRC word and trailer, and every stored replay
// by its own structure. A file of a wrong size is read by the layout under which more of it
// passes (ties: the current one). When anything fails, nothing that passed is lost:
//   1. a copy of the damaged file is kept beside it ("data.bin.broken", "data.bin.broken2", ...;
//      one per distinct file, at most kMaxDamagedCopies of them, the oldest giving way);
//   2. what failed is reset (the block or replay slot becomes all zeros), the trailers and the
//      region's CRC word are restored, and data.bin is replaced by the result in one step;
//   3. the load reports what it found (GetSaveLoadReport) and raises a notice for the player,
//      once: TakeSaveDamageNotice.
// When no copy can be kept (the file cannot be read, or is too large to copy), the file stays as
// it is and saving is off until the next load: nothing writes into data.bin (IsSavingOff).
//
// Start-up, for the boot flow's save-load thread (call these; do not re-implement them):
//     SelectPrimaryUserSaveAccount(id);
//     if (!LoadSaveFile()) {               // no file (or an unreadable one: saving is off)
//         InitSaveData(kSaveFileSize);
//         if (CreateSaveFile(game, netw, sstm, addi))  // the store's fresh records
//             LoadSaveFile();              // refused while saving is off: the fresh image then
//     }                                    // stays in memory, unsaved
//     MigrateOldSaveFile();                // an old-size file becomes the current layout
//     for each block: ReadSaveBlock -> kSaveOk: use it; anything else (absent, reset, bad check):
//         reset the store's record to its defaults and WriteSaveBlock it (flush);
//     UpgradeAdditionalSaveRecord on the ADDI record read with kSaveOk;
//     ExtSaveDataUtility::RefreshWorkingCopy();
//     SaveLoadReport notice; if (TakeSaveDamageNotice(&notice)) tell the player once, on the main
//         thread after the load: saving is off (notice.saving_off), or the save data was damaged
//         and what passed its checks was kept (a copy in notice.copy_name). Replays reset by the
//         load read kSlotDamaged in the utility until written again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "src/system/save/ext_save.h"

namespace gumo::save {

constexpr const char* kSaveFileName = "data.bin";
constexpr uint32_t kSaveFileSize = 9857024;
constexpr uint32_t kOldSaveFileSize = 9447424;
constexpr uint32_t kReplayRegionOffset = 419840;
constexpr uint32_t kOldReplayRegionOffset = 10240;
constexpr uint32_t kTrailerOffset = 8720;
constexpr uint32_t kTrailerMagic = 0xF0581138;
constexpr uint32_t kSaveBlockCount = 4;
constexpr uint32_t kAddiVersionOffset = 399364;

struct SaveBlockInfo {
    uint32_t tag;  // four characters in file order, read little-endian
    uint32_t version;
    uint32_t offset;
    uint32_t size;
};
extern const SaveBlockInfo kSaveBlockTable[kSaveBlockCount];
enum SaveBlock : uint32_t { kBlockGame = 0, kBlockNetwork = 1, kBlockSystem = 2, kBlockAdditional = 3 };

// Results of the block calls.
enum SaveResult : int { kSaveOk = 0, kSaveBusy = 1, kSaveFailed = 2, kSaveAbsent = 3, kSaveBadCheck = 4 };

// A file image. Its memory comes from SaveAlloc and goes back through SaveFree, so that the
// start-up save threads get it made and released on the main thread.
struct SaveImageRelease {
    void operator()(uint8_t* image) const;
};
using SaveImage = std::unique_ptr<uint8_t[], SaveImageRelease>;

struct SaveAccount {
    uint64_t user_id = 0;  // 0: free entry
    SaveImage image;
    uint32_t image_size = 0;
    uint64_t dirty_start = 0, dirty_end = 0;  // end 0: empty
    uint32_t serial[kSaveBlockCount] = {};
    uint32_t copy_index[kSaveBlockCount] = {};
    uint32_t pending_serial[kSaveBlockCount] = {};
    bool primary = false;
    bool loaded = false;
};

enum SaveBlockState : uint8_t {
    kBlockIntact = 0,  // passed every check
    kBlockAbsent = 1,  // all zeros, or not part of the file's layout (ADDI of an old file)
    kBlockReset = 2,   // failed a check (or was cut off) and was reset to zeros by the load
};

// What the last LoadSaveFile found.
struct SaveLoadReport {
    bool found = false;       // data.bin was there
    bool damaged = false;     // something failed (see above)
    bool repaired = false;    // data.bin was replaced by what passed its checks
    bool saving_off = false;  // see IsSavingOff
    int64_t file_size = -1;
    uint32_t layout_size = 0;  // kSaveFileSize or kOldSaveFileSize: the layout it was read by
    bool trailer_ok = true;
    SaveBlockState blocks[kSaveBlockCount] = {};
    ReplayRegionCheck region;  // slots as found: the damaged ones have been reset
    std::string copy_name;     // the kept copy of the damaged file ("" none)
    bool new_copy = false;     // this load made the copy (false: an equal copy was kept before)
};

void ResetSaveAccounts();
// The entry of the primary user becomes current (else the first free entry takes the id and the
// primary flag). False when all entries are taken by other ids (no current account).
bool SelectPrimaryUserSaveAccount(uint64_t primary_user_id);
bool SelectSaveAccount(const uint64_t& user_id);
SaveAccount* GetCurrentSaveAccount();

// Reads data.bin into the current account, finishing a write cut short first and salvaging a
// damaged file (see above). False without an account, without a file, or when the file cannot be
// read (saving is then off); the caller then creates a fresh image.
bool LoadSaveFile();
const SaveLoadReport& GetSaveLoadReport();
// True once after a load that has something to tell the player: new damage, or saving off.
bool TakeSaveDamageNotice(SaveLoadReport* out);
// The last load found damage it could not keep a copy of: nothing writes into data.bin.
bool IsSavingOff();
// Picks the layout by the image size, hands the replay region to the save-data utility (primary
// account) and records the block serials.
bool LoadSaveBlockSerials();
// Takes a copy of a whole file image as the current account's data, as LoadSaveFile does after
// reading data.bin (layout by size, region hand-over, serials). False without an account.
bool AdoptSaveImage(const uint8_t* data, size_t size);
int ReadSaveBlock(uint32_t block, void* record, uint32_t size);
// The record gets the head written into it; the image copy gets the check. With flush the dirty
// range is written to the file. kSaveFailed when no image, not initialised, or the write failed.
int WriteSaveBlock(uint32_t block, void* record, uint32_t size, bool flush);
int WriteSaveBlockSync(uint32_t block, void* record, uint32_t size, bool flush);
int CompleteSaveBlockWrite(uint32_t block);
int PollSaveBlockWrites();
// Builds a fresh image from the four records (their table sizes) and creates data.bin unless it
// exists. False when the file could not be written (error code 2).
bool CreateSaveFile(const void* game, const void* network, const void* system, const void* additional);
// Converts an old-size image to the current layout and replaces data.bin with it in one step.
// 0 when nothing was to do or on success, else the error code (the old file and image stay).
uint32_t MigrateOldSaveFile();
// Brings a loaded ADDI record (409600 bytes) to data version 3: 0, or 2 for an unknown version.
int UpgradeAdditionalSaveRecord(uint8_t* record);
// Writes the default StyleOptionRecord (20 bytes).
void WriteDefaultStyleOptionRecord(uint8_t* out20);

uint8_t GetPlayerIconFrame();
uint8_t GetPlayerIconCharacter();
uint8_t GetPlayerIconBackground();

// Save API. Ready: initialised, and saving is not off. The first InitSaveData (on the main thread,
// before any save thread starts) also starts the main thread's allocation service.
bool InitSaveData(uint32_t file_size);
void ResetSaveDataReady();
bool IsSaveDataReady();
bool CreateSaveFileIfAbsent(const void* image, uint32_t size);
bool WriteSaveFileRange(uint64_t offset, const void* data, uint64_t size);
void StampSaveBlockCheck(uint8_t* block, uint32_t size);
bool CheckSaveBlock(const uint8_t* block, uint32_t size);

}  // namespace gumo::save
