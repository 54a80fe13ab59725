// Damaged save files: whatever passes its own checks survives the load, what fails is reset, one
// copy of each distinct damaged file is kept and the player is told once.
#include "tests/system/save/save_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "src/system/core/bytes.h"
#include "src/system/core/crc.h"

namespace gumo::save {
namespace {

// Test replays: "GREC", an id, a body pattern, and at byte 8 the CRC-32 of the body, which the
// slot check installed below verifies (standing in for the replay record's structure check).
std::vector<uint8_t> TestReplay(uint8_t id) {
    std::vector<uint8_t> r(kReplayRecordSize, 0);
    std::memcpy(r.data(), "GREC", 4);
    r[4] = id;
    for (uint32_t i = kReplayHeaderSize; i < kReplayRecordSize; i += 89) r[i] = static_cast<uint8_t>(id * 7 + i);
    bytes::PutLe32(&r[8], Crc32(&r[kReplayHeaderSize], kReplayBodySize));
    return r;
}
bool TestSlotCheck(const uint8_t* record) {
    return bytes::Le32(record + 8) == Crc32(record + kReplayHeaderSize, kReplayBodySize);
}

constexpr uint32_t kSlots[] = {1, 47, 50, 100};

uint64_t HeaderAt(uint32_t region, uint32_t slot) { return region + kReplayHeadersOffset + slot * kReplayHeaderSize; }
uint64_t BodyAt(uint32_t region, uint32_t slot) { return region + kReplayBodiesOffset + uint64_t{slot} * kReplayBodySize; }

// A file written out from the layout table: blocks with their tags, serial 5, a fill pattern and
// checks; the trailer; four replays in the region with its check word and trailer.
std::vector<uint8_t> BuildFile(bool old) {
    const uint32_t size = old ? kOldSaveFileSize : kSaveFileSize;
    const uint32_t region = old ? kOldReplayRegionOffset : kReplayRegionOffset;
    std::vector<uint8_t> f(size, 0);
    for (uint32_t b = 0; b < (old ? 3u : 4u); ++b) {
        const auto& info = kSaveBlockTable[b];
        for (uint32_t i = 8; i < info.size - 2; ++i) f[info.offset + i] = static_cast<uint8_t>(0x30 + b + i % 13);
        bytes::PutLe32(&f[info.offset], info.tag);
        bytes::PutLe32(&f[info.offset + 4], 5u << 8);
        StampSaveBlockCheck(&f[info.offset], info.size);
    }
    if (!old) {
        bytes::PutLe32(&f[kTrailerOffset], kTrailerMagic);
        bytes::PutLe32(&f[kTrailerOffset + 4], 19);
    }
    for (uint32_t s : kSlots) {
        const auto r = TestReplay(static_cast<uint8_t>(s));
        std::memcpy(&f[HeaderAt(region, s)], r.data(), kReplayHeaderSize);
        std::memcpy(&f[BodyAt(region, s)], r.data() + kReplayHeaderSize, kReplayBodySize);
    }
    StampFreshReplayRegion(&f[region]);
    return f;
}

class SalvageTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        SetReplaySlotCheck(TestSlotCheck);
    }
    void TearDown() override {
        SetReplaySlotCheck(nullptr);
        SaveFixture::TearDown();
    }
    void RemoveCopies() {
        for (const auto& c : ListDamagedCopies(kSaveFileName)) std::filesystem::remove(Path(c));
    }
    bool Load() {
        ResetSaveAccounts();
        if (!SelectPrimaryUserSaveAccount(77)) return false;
        return LoadSaveFile();
    }
};

bool AllZero(const uint8_t* p, size_t n) { return std::all_of(p, p + n, [](uint8_t b) { return b == 0; }); }

TEST_F(SalvageTest, EveryIntactBlockAndReplaySurvivesOneCopyIsKept) {
    struct Case {
        const char* what;
        bool old;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::set<uint32_t> lost_blocks;
        std::set<uint32_t> lost_slots;
    };
    const std::set<uint32_t> kAllBlocks{0, 1, 2, 3}, kAllSlots(std::begin(kSlots), std::end(kSlots));
    auto flip = [](uint64_t at) { return [at](std::vector<uint8_t>& f) { f[at] ^= 0x5A; }; };
    auto random_bytes = [](size_t size) {
        return [size](std::vector<uint8_t>& f) {
            std::mt19937 rng(static_cast<uint32_t>(size));
            f.resize(size);
            for (auto& b : f) b = static_cast<uint8_t>(rng());
        };
    };
    // Slot 47's body ends at 419840 + 37176 + 48 x 92416 = 4892984, inside the first half
    // (4928512 bytes); slots 50 and 100 lie beyond it.
    const Case cases[] = {
        {"one byte more", false, [](auto& f) { f.push_back(0); }, {}, {}},
        {"one byte less", false, [](auto& f) { f.pop_back(); }, {}, {}},
        {"empty", false, [](auto& f) { f.clear(); }, kAllBlocks, kAllSlots},
        {"first half", false, [](auto& f) { f.resize(kSaveFileSize / 2); }, {}, {50, 100}},
        {"flipped byte in GAME", false, flip(1000), {0}, {}},
        {"flipped byte in NETW", false, flip(2048 + 3000), {1}, {}},
        {"flipped byte in SSTM", false, flip(8688 + 20), {2}, {}},
        {"flipped byte in ADDI", false, flip(8752 + 300000), {3}, {}},
        {"flipped byte in a replay body", false, flip(BodyAt(kReplayRegionOffset, 50) + 5000), {}, {50}},
        {"flipped byte in a replay header (region check)", false, flip(HeaderAt(kReplayRegionOffset, 1) + 40), {}, {}},
        {"wrong block tag", false, [](auto& f) { f[0] = 'X'; }, {0}, {}},
        {"wrong block version", false, [](auto& f) { f[8688 + 4] = 7; }, {2}, {}},
        {"right-sized random bytes", false, random_bytes(kSaveFileSize), kAllBlocks, kAllSlots},
        {"random bytes of another size", false, random_bytes(123457), kAllBlocks, kAllSlots},
        {"old file one byte less", true, [](auto& f) { f.pop_back(); }, {}, {}},
        {"old file, flipped byte in a replay body", true, flip(BodyAt(kOldReplayRegionOffset, 100) + 9), {}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> good = BuildFile(c.old);
        const uint32_t region = c.old ? kOldReplayRegionOffset : kReplayRegionOffset;
        std::vector<uint8_t> damaged = good;
        c.damage(damaged);
        RemoveCopies();
        WriteFileBytes(damaged);

        ASSERT_TRUE(Load());
        const SaveLoadReport& report = GetSaveLoadReport();
        EXPECT_TRUE(report.damaged);
        EXPECT_TRUE(report.repaired);
        EXPECT_EQ(report.layout_size, good.size());
        SaveLoadReport notice;
        ASSERT_TRUE(TakeSaveDamageNotice(&notice));
        EXPECT_FALSE(notice.saving_off);
        EXPECT_FALSE(TakeSaveDamageNotice(&notice));
        // One copy, of the damaged file as it was.
        EXPECT_EQ(ListDamagedCopies(kSaveFileName), std::vector<std::string>{std::string(kSaveFileName) + ".broken"});
        EXPECT_EQ(ReadFileBytes(std::string(kSaveFileName) + ".broken"), damaged);

        const std::vector<uint8_t> f = ReadFileBytes();
        ASSERT_EQ(f.size(), good.size());
        std::vector<uint8_t> rec(409600);
        for (uint32_t b = 0; b < (c.old ? 3u : 4u); ++b) {
            const auto& info = kSaveBlockTable[b];
            const bool lost = c.lost_blocks.count(b) != 0;
            EXPECT_EQ(report.blocks[b], lost ? kBlockReset : kBlockIntact) << "block " << b;
            if (lost) {
                EXPECT_TRUE(AllZero(&f[info.offset], info.size)) << "block " << b;
                EXPECT_NE(ReadSaveBlock(b, rec.data(), info.size), kSaveOk) << "block " << b;
            } else {
                EXPECT_EQ(std::memcmp(&f[info.offset], &damaged[info.offset], info.size), 0) << "block " << b;
                EXPECT_EQ(ReadSaveBlock(b, rec.data(), info.size), kSaveOk) << "block " << b;
            }
        }
        // What survives is kept as it was in the file; a replay lost is no longer listed (a
        // damaged one found wholly in the file is reset to zeros and listed as damaged).
        ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
        for (uint32_t s : kSlots) {
            if (c.lost_slots.count(s) != 0) {
                EXPECT_NE(std::memcmp(&f[HeaderAt(region, s)], "GREC", 4), 0) << "slot " << s;
                EXPECT_NE(u->GetSlotState(s), kSlotNormal) << "slot " << s;
            } else {
                EXPECT_EQ(std::memcmp(&f[HeaderAt(region, s)], &damaged[HeaderAt(region, s)], kReplayHeaderSize), 0) << s;
                EXPECT_EQ(std::memcmp(&f[BodyAt(region, s)], &damaged[BodyAt(region, s)], kReplayBodySize), 0) << s;
                EXPECT_EQ(u->GetSlotState(s), kSlotNormal) << "slot " << s;
            }
        }
        if (c.lost_slots.size() == 1) {
            const uint32_t s = *c.lost_slots.begin();
            EXPECT_EQ(u->GetSlotState(s), kSlotDamaged);
            EXPECT_TRUE(AllZero(&f[HeaderAt(region, s)], kReplayHeaderSize));
            EXPECT_TRUE(AllZero(&f[BodyAt(region, s)], kReplayBodySize));
        }
        EXPECT_EQ(bytes::Le32(&f[region]), Crc32(&f[region + 8], 4096));

        // The repaired file loads as it is: no new copy, nothing to tell.
        ASSERT_TRUE(Load());
        EXPECT_FALSE(GetSaveLoadReport().damaged);
        EXPECT_FALSE(TakeSaveDamageNotice(nullptr));
        EXPECT_EQ(ListDamagedCopies(kSaveFileName).size(), 1u);
    }
}

// The same damage found again (the player put the damaged file back) is not copied again and not
// told again; distinct damaged files are kept up to the bound, the oldest giving way.
TEST_F(SalvageTest, CopiesAreDistinctAndBounded) {
    const std::vector<uint8_t> good = BuildFile(false);
    std::vector<uint8_t> damaged = good;
    damaged[100] ^= 1;
    for (int i = 0; i < 3; ++i) {
        WriteFileBytes(damaged);
        ASSERT_TRUE(Load());
        EXPECT_EQ(TakeSaveDamageNotice(nullptr), i == 0) << i;
        EXPECT_EQ(GetSaveLoadReport().new_copy, i == 0) << i;
    }
    EXPECT_EQ(ListDamagedCopies(kSaveFileName).size(), 1u);
    for (int i = 0; i < 5; ++i) {
        damaged = good;
        damaged[200 + i] ^= 1;
        WriteFileBytes(damaged);
        ASSERT_TRUE(Load());
        EXPECT_TRUE(TakeSaveDamageNotice(nullptr));
    }
    const std::vector<std::string> want{"data.bin.broken3", "data.bin.broken4", "data.bin.broken5", "data.bin.broken6"};
    EXPECT_EQ(ListDamagedCopies(kSaveFileName), want);
    EXPECT_EQ(ReadFileBytes("data.bin.broken6"), damaged);
}

// No copy can be kept (here the copy's temporary name is taken by a folder): the damaged file
// stays exactly as it was and nothing writes into it until the next load.
TEST_F(SalvageTest, WithoutACopySavingIsOffAndTheFileStays) {
    std::vector<uint8_t> damaged = BuildFile(false);
    damaged[2048 + 10] ^= 1;
    WriteFileBytes(damaged);
    std::filesystem::create_directory(Path("data.bin.broken.tmp"));
    ASSERT_TRUE(Load());
    EXPECT_TRUE(IsSavingOff());
    EXPECT_FALSE(IsSaveDataReady());
    EXPECT_FALSE(InitSaveData(kSaveFileSize));
    SaveLoadReport notice;
    ASSERT_TRUE(TakeSaveDamageNotice(&notice));
    EXPECT_TRUE(notice.saving_off);
    EXPECT_EQ(notice.copy_name, "");
    // The rest of the file is there to play with, in memory.
    std::vector<uint8_t> rec(2048, 0x11);
    EXPECT_EQ(ReadSaveBlock(0, rec.data(), 2048), kSaveOk);
    EXPECT_EQ(WriteSaveBlock(0, rec.data(), 2048, true), kSaveFailed);
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    ASSERT_TRUE(u->RequestSaveNewReplay(TestReplay(9).data()));
    for (int i = 0; i < 20 && u->IsBusy(); ++i) u->Update();
    EXPECT_EQ(u->result(), kReplayNoResult);
    EXPECT_EQ(ReadFileBytes(), damaged);
    EXPECT_TRUE(ListDamagedCopies(kSaveFileName).empty());
}

// A data.bin that cannot be read at all (here a folder) is never replaced: the load fails,
// saving is off and a fresh file is not created over it.
TEST_F(SalvageTest, UnreadableFileIsNeverReplaced) {
    std::filesystem::create_directory(Path());
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
    EXPECT_FALSE(LoadSaveFile());
    EXPECT_TRUE(IsSavingOff());
    SaveLoadReport notice;
    ASSERT_TRUE(TakeSaveDamageNotice(&notice));
    EXPECT_TRUE(notice.saving_off);
    InitSaveData(kSaveFileSize);
    EXPECT_FALSE(CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(SalvageTest, AnIntactFileIsNotTouched) {
    const std::vector<uint8_t> good = BuildFile(false);
    WriteFileBytes(good);
    struct stat before{};
    ASSERT_EQ(stat(Path().c_str(), &before), 0);
    ASSERT_TRUE(Load());
    EXPECT_FALSE(GetSaveLoadReport().damaged);
    EXPECT_FALSE(TakeSaveDamageNotice(nullptr));
    struct stat after{};
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadFileBytes(), good);
    for (uint32_t s : kSlots) EXPECT_EQ(ExtSaveDataUtility::GetInstance()->GetSlotState(s), kSlotNormal) << s;
}

}  // namespace
}  // namespace gumo::save
