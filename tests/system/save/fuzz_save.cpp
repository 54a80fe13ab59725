// Fuzz target: the save-file loader. The input is laid over the start of a save image (the
// first byte picks the current or the older size; with bit 1 the second half lands on the
// replay region); the region is checked as the start-up load checks it, the blocks are found,
// read and checked, the ADDI record upgraded, and with bit 2 the region's headers and a slot read
// through the save-data utility.
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"

using namespace gumo::save;

namespace {
// One image per layout, reused between inputs (only the bytes an input wrote are cleared).
struct Image {
    uint32_t size, region;
    size_t dirty_blocks = 0, dirty_region = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        CreateExtSaveDataUtility();
        return true;
    }();
    (void)init;
    if (size < 1) return 0;
    // Account 1 (primary) holds a current-size image, account 2 an old-size one.
    static Image layouts[2] = {{kSaveFileSize, kReplayRegionOffset}, {kOldSaveFileSize, kOldReplayRegionOffset}};
    static bool made = [] {
        std::vector<uint8_t> zero(kSaveFileSize, 0);
        InitSaveData(kSaveFileSize);  // the images' memory service
        ResetSaveAccounts();
        SelectPrimaryUserSaveAccount(1);
        AdoptSaveImage(zero.data(), kSaveFileSize);
        SelectSaveAccount(2);
        AdoptSaveImage(zero.data(), kOldSaveFileSize);
        return true;
    }();
    (void)made;
    Image& L = layouts[data[0] & 1];
    SelectSaveAccount((data[0] & 1) ? 2 : 1);
    SaveAccount* a = GetCurrentSaveAccount();
    uint8_t* img = a->image.get();
    std::memset(img, 0, L.dirty_blocks);
    std::memset(img + L.region, 0, L.dirty_region);
    const size_t half = (data[0] & 2) ? (size - 1) / 2 : size - 1;
    L.dirty_blocks = std::min<size_t>(half, L.region);
    L.dirty_region = std::min<size_t>(size - 1 - half, kReplayRegionSize);
    std::memcpy(img, data + 1, L.dirty_blocks);
    std::memcpy(img + L.region, data + 1 + half, L.dirty_region);
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) a->serial[b] = 0;
    // The start-up load's check of the region: CRC word, trailer, every slot in use.
    const ReplayRegionCheck check = CheckReplayRegion(img + L.region, L.dirty_region);
    if (check.normal + check.damaged > kReplaySlotCount) std::abort();
    if (!LoadSaveBlockSerials()) return 0;
    static std::vector<uint8_t> rec(409600);
    // The 400 KB ADDI block is checked only with bit 3, to keep most inputs cheap.
    for (uint32_t b = 0; b < ((data[0] & 8) ? kSaveBlockCount : kBlockAdditional); ++b) {
        const int r = ReadSaveBlock(b, rec.data(), kSaveBlockTable[b].size);
        if (b == kBlockAdditional && r == kSaveOk) UpgradeAdditionalSaveRecord(rec.data());
    }
    if (data[0] & 4) {
        ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
        static std::vector<uint8_t> headers(kReplayHeadersSize);
        u->RequestReadReplayHeaders(headers.data());
        u->RequestReadReplay(data[0] % kReplaySlotCount);
        for (int i = 0; i < 8 && u->IsBusy(); ++i) u->Update();
    }
    return 0;
}
