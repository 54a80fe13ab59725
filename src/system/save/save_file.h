// The save file "data.bin": four tagged save blocks at fixed offsets and the replay region, kept
// whole in memory per local user (a SaveAccount).
//
// Layout of the current file (9,857,024 bytes, little-endian):
//   0 GAME (2048)   2048 NETW (6640)   8688 SSTM (32)   8720 trailer (0xF0581138, 19, 24 zeros)
//   8752 ADDI (409600)   zero to 419840   419840 replay region (0x900000 bytes)
// The older file (9,447,424 bytes) has blocks 0-2 only and its replay region at 10240; it is
// converted once. A file of any other size, or one that cannot be read, is kept beside the save
// folder's copy as "data.bin.broken*" before anything replaces it.
// Each block: u32 tag, u32 head (version | write serial << 8; serial 1-0xFFFFFF), payload, and
// in its last two bytes the low 16 bits of the CRC-32 of everything before them.
//
// Rules: block calls act on the current account and run on one thread at a time (the main
// thread, or the start-up save worker while the main thread leaves the save data alone). Blocks
// are written back as the changed byte range only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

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

struct SaveAccount {
    uint64_t user_id = 0;  // 0: free entry
    std::unique_ptr<uint8_t[]> image;
    uint32_t image_size = 0;
    uint64_t dirty_start = 0, dirty_end = 0;  // end 0: empty
    uint32_t serial[kSaveBlockCount] = {};
    uint32_t copy_index[kSaveBlockCount] = {};
    uint32_t pending_serial[kSaveBlockCount] = {};
    bool primary = false;
    bool loaded = false;
    bool broken_copy_kept = false;  // a copy of a damaged file was kept during this load
};

void ResetSaveAccounts();
// The entry of the primary user becomes current (else the first free entry takes the id and the
// primary flag). False when all entries are taken by other ids (no current account).
bool SelectPrimaryUserSaveAccount(uint64_t primary_user_id);
bool SelectSaveAccount(const uint64_t& user_id);
SaveAccount* GetCurrentSaveAccount();

// Reads data.bin into the current account. False without an account or when there is no usable
// file (none, or one that was damaged and has been kept aside as data.bin.broken*): the caller
// then creates a fresh file.
bool LoadSaveFile();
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

// Save API.
bool InitSaveData(uint32_t file_size);
void ResetSaveDataReady();
bool IsSaveDataReady();
bool CreateSaveFileIfAbsent(const void* image, uint32_t size);
bool WriteSaveFileRange(uint64_t offset, const void* data, uint64_t size);
void StampSaveBlockCheck(uint8_t* block, uint32_t size);
bool CheckSaveBlock(const uint8_t* block, uint32_t size);

}  // namespace gumo::save
