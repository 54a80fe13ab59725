/*
 * Drives the save module through real files in the fixture's folder and checks both the bytes on
 * disk and the answers of the block calls. Most tests start from a fresh or hand-built file, load
 * it into the current account's in-memory image, then change the file or write a block and load
 * again. Block writes go to the image first and reach the file when a write asks for it. The
 * account's serials, the error code and the write counters are state shared between calls, so
 * tests set them or take a baseline before measuring. Offsets are spelled out as numbers, so a
 * layout change shows up as a failure here.
 */
#include "tests/system/save/save_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "src/system/core/crc.h"
#include "src/system/core/bytes.h"
#include "src/system/core/subthread.h"

namespace gumo::save {
namespace {

using bytes::Le16;
using bytes::Le32;

// Gives a record of the block's full size with every byte set to fill, header included. It needs
// no tag, serial or check of its own, because WriteSaveBlock stamps the header. The stamping also
// changes the caller's buffer, so build a new record where the plain fill matters.
std::vector<uint8_t> Record(uint32_t block, uint8_t fill) {
    std::vector<uint8_t> r(kSaveBlockTable[block].size, fill);
    return r;
}

TEST_F(SaveFixture, FreshFileLayout) {
    CreateAndLoad();
    const auto f = ReadFileBytes();
    ASSERT_EQ(f.size(), 9857024u);
    // The order matches the block numbers used throughout: 0 GAME at 0, 1 NETW at 2048, 2 SSTM at
    // 8688, 3 ADDI at 8752.
    const char* tags[] = {"GAME", "NETW", "SSTM", "ADDI"};
    for (uint32_t b = 0; b < kSaveBlockCount; ++b) {
        const auto& info = kSaveBlockTable[b];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[info.offset]), 4), tags[b]);
        // The word after the tag holds the version in its low byte and the serial in the upper 24
        // bits, so 1 << 8 is serial 1 with version 0.
        EXPECT_EQ(Le32(&f[info.offset + 4]), 1u << 8) << b;
        // The check is the low 16 bits of the CRC-32 over everything before it, tag and serial
        // included, and takes the last two bytes of the block.
        EXPECT_EQ(Le16(&f[info.offset + info.size - 2]), static_cast<uint16_t>(Crc32(&f[info.offset], info.size - 2)));
        std::vector<uint8_t> rec(info.size);
        EXPECT_EQ(ReadSaveBlock(b, rec.data(), info.size), kSaveOk) << b;
        EXPECT_EQ(GetCurrentSaveAccount()->serial[b], 1u);
    }
    EXPECT_EQ(Le32(&f[8720]), 0xF0581138u);
    EXPECT_EQ(Le32(&f[8724]), 19u);
    // The region's check word covers the 4096 bytes starting 8 bytes into the region, which are
    // zero while no replay is stored.
    EXPECT_EQ(Le32(&f[419840]), 0xCEF82A97u);  // CRC-32 of 4096 zero bytes
    EXPECT_EQ(Le32(&f[419840 + 9371200]), 0xF0581138u);
    EXPECT_EQ(Le32(&f[419840 + 9371204]), 48u);
}

TEST_F(SaveFixture, CreateNeverReplacesAnExistingFile) {
    WriteFileBytes(std::vector<uint8_t>(kSaveFileSize, 0x5A));
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(1));
    InitSaveData(kSaveFileSize);
    // An existing file counts as success even though its content is no valid save. A fresh file
    // would start with the 'G' of GAME, so 0x5A in the first byte shows nothing was written over
    // it.
    EXPECT_TRUE(CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadFileBytes()[0], 0x5A);
}

TEST_F(SaveFixture, SerialWrapsToOne) {
    CreateAndLoad();
    // The serial has only 24 bits beside the version byte. One past 0xFFFFFF is 0x1000000, which
    // the shift by 8 would push out of the word and leave 0; the write must give 1 instead.
    const struct {
        uint32_t serial, expect;
    } cases[] = {{1, 2}, {0xFFFFFE, 0xFFFFFF}, {0xFFFFFF, 1}};
    for (const auto& c : cases) {
        GetCurrentSaveAccount()->serial[2] = c.serial;
        auto rec = Record(2, 3);
        ASSERT_EQ(WriteSaveBlock(2, rec.data(), 32, true), kSaveOk);
        // The new serial must appear in three places: the caller's record, the file and, once the
        // write is completed, the account.
        EXPECT_EQ(Le32(&rec[4]) >> 8, c.expect);
        EXPECT_EQ(Le32(&ReadFileBytes()[8688 + 4]) >> 8, c.expect);
        EXPECT_EQ(CompleteSaveBlockWrite(2), kSaveOk);
        EXPECT_EQ(GetCurrentSaveAccount()->serial[2], c.expect);
    }
}

TEST_F(SaveFixture, DirtyRangesMergeIntoOneWrite) {
    CreateAndLoad();
    auto g = Record(0, 1), s = Record(2, 2), a = Record(3, 3);
    // Creating the file already moved both counters, so the test compares differences.
    const uint64_t before = GetSaveBytesWritten();
    const uint32_t writes = GetSaveFileWriteCount();
    // With false as the last argument the block only changes in memory; the byte count below must
    // stay where it was until a write passes true.
    ASSERT_EQ(WriteSaveBlock(0, g.data(), 2048, false), kSaveOk);
    ASSERT_EQ(WriteSaveBlock(3, a.data(), 409600, false), kSaveOk);
    EXPECT_EQ(GetSaveBytesWritten(), before);
    // Blocks 0 and 3 are pending at opposite ends of the range, so flushing block 2 also carries
    // the unchanged NETW block and the trailer at 8720 that lie between them.
    ASSERT_EQ(WriteSaveBlock(2, s.data(), 32, true), kSaveOk);
    // One range, 0 to 8752 + 409600: once into the journal (32-byte head, one 16-byte range
    // entry, the bytes, a 4-byte check) and once in place.
    EXPECT_EQ(GetSaveBytesWritten() - before, (32u + 16u + 418352u + 4u) + 418352u);
    // The journal copy adds to the byte count but not to this one: 418404 + 418352 bytes still
    // count as a single write.
    EXPECT_EQ(GetSaveFileWriteCount() - writes, 1u);
    EXPECT_EQ(PollSaveBlockWrites(), kSaveOk);
    ASSERT_TRUE(LoadSaveFile());
    for (uint32_t b : {0u, 2u, 3u}) {
        std::vector<uint8_t> rec(kSaveBlockTable[b].size);
        EXPECT_EQ(ReadSaveBlock(b, rec.data(), kSaveBlockTable[b].size), kSaveOk);
        // Index 100 falls in the payload of GAME and ADDI and finds their fill. SSTM has 32 bytes,
        // so 100 % 32 = 4 lands on its version byte, which is 0 and not the fill of 2.
        EXPECT_EQ(rec[100 % kSaveBlockTable[b].size], b == 0 ? 1 : b == 2 ? 0 : 3) << b;
        EXPECT_EQ(GetCurrentSaveAccount()->serial[b], 2u);
    }
}

TEST_F(SaveFixture, WriteFailuresAreReported) {
    CreateAndLoad();
    // The account keeps its image after the file is gone, so the write has good data and fails
    // only for want of a file.
    std::filesystem::remove(Path());
    auto rec = Record(0, 9);
    EXPECT_EQ(WriteSaveBlock(0, rec.data(), 2048, true), kSaveFailed);
    EXPECT_EQ(GetSaveFileErrorCode(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Path()));  // a range write never creates the file

    SetSaveFolder(dir_ + "/missing/folder");
    // The error code still holds 2 from the write above; clearing it proves that the failed
    // creation sets it again.
    SetSaveFileError(0);
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(5));
    InitSaveData(kSaveFileSize);
    EXPECT_FALSE(CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetSaveFileErrorCode(), 2u);
}

TEST_F(SaveFixture, BlockWithBadCheckIsResetOnceWithOneCopyKept) {
    CreateAndLoad();
    auto f = ReadFileBytes();
    f[2048 + 100] ^= 0xFF;  // inside NETW
    WriteFileBytes(f);
    ASSERT_TRUE(LoadSaveFile());
    EXPECT_EQ(GetSaveLoadReport().blocks[1], kBlockReset);
    std::vector<uint8_t> rec(6640);
    EXPECT_EQ(ReadSaveBlock(1, rec.data(), 6640), kSaveAbsent);
    EXPECT_EQ(ReadSaveBlock(0, rec.data(), 2048), kSaveOk);
    // The copy must equal the bytes as they were before the repair, flipped byte included, so it
    // has to be taken before the block is reset in the file.
    EXPECT_EQ(ReadFileBytes(std::string(kSaveFileName) + ".broken"), f);
    SaveLoadReport notice;
    EXPECT_TRUE(TakeSaveDamageNotice(&notice));
    EXPECT_EQ(notice.copy_name, std::string(kSaveFileName) + ".broken");
    EXPECT_FALSE(TakeSaveDamageNotice(&notice)) << "told once";
    // The reset block is all zeros in the file: the next load finds nothing wrong.
    const auto repaired = ReadFileBytes();
    EXPECT_TRUE(std::all_of(&repaired[2048], &repaired[2048 + 6640], [](uint8_t b) { return b == 0; }));
    ASSERT_TRUE(LoadSaveFile());
    EXPECT_FALSE(GetSaveLoadReport().damaged);
    EXPECT_FALSE(TakeSaveDamageNotice(nullptr));
    EXPECT_EQ(ListDamagedCopies(kSaveFileName).size(), 1u);
}

TEST_F(SaveFixture, TagOrVersionMismatchReadsAbsent) {
    CreateAndLoad();
    auto f = ReadFileBytes();
    f[0] = 'X';          // GAME tag
    // Only the low byte of the word changes, so the serial in the upper three bytes stays 1.
    f[8688 + 4] = 7;     // SSTM version
    WriteFileBytes(f);
    ASSERT_TRUE(LoadSaveFile());
    std::vector<uint8_t> rec(6640);
    EXPECT_EQ(ReadSaveBlock(0, rec.data(), 2048), kSaveAbsent);
    EXPECT_EQ(ReadSaveBlock(2, rec.data(), 32), kSaveAbsent);
    EXPECT_EQ(ReadSaveBlock(1, rec.data(), 6640), kSaveOk);
}

TEST_F(SaveFixture, InterruptedBlockWriteLeavesTheOthersIntact) {
    CreateAndLoad();
    // A replay in slot 3 of the region.
    auto f = ReadFileBytes();
    // Slot 3's header sits after the region's 8-byte head and three 368-byte headers; its body
    // sits after the 37176 bytes of head and headers and three bodies of 92416 bytes.
    std::memcpy(&f[419840 + 8 + 3 * 368], "GREC", 4);
    f[419840 + 37176 + 3 * 92416 + 10] = 0x77;
    WriteFileBytes(f);
    ASSERT_TRUE(LoadSaveFile());
    // Read back after the load, so the partial files below start from what the load left on disk
    // and not from the hand-edited bytes.
    const auto old = ReadFileBytes();
    auto rec = Record(1, 0xAB);
    // The record goes into the image only. The loop then plays a write that stopped after cut
    // bytes by laying that much of the new block over the old file.
    ASSERT_EQ(WriteSaveBlock(1, rec.data(), 6640, false), kSaveOk);
    const uint8_t* img = GetCurrentSaveAccount()->image.get();
    // The cuts stop inside the tag, in the middle of the payload and one byte short of the end,
    // where half of the two-byte check is still the old one. NETW's own state is not tested, as it
    // depends on the cut: after 1 byte the block is unchanged, since both tags start with 'N'.
    for (uint32_t cut : {1u, 3000u, 6639u}) {
        auto partial = old;
        std::memcpy(&partial[2048], img + 2048, cut);
        WriteFileBytes(partial);
        ResetSaveAccounts();
        ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
        ASSERT_TRUE(LoadSaveFile());
        for (uint32_t b : {0u, 2u, 3u}) {
            std::vector<uint8_t> r(kSaveBlockTable[b].size);
            EXPECT_EQ(ReadSaveBlock(b, r.data(), kSaveBlockTable[b].size), kSaveOk) << "cut " << cut << " block " << b;
        }
        const uint8_t* region = GetCurrentSaveAccount()->image.get() + 419840;
        EXPECT_EQ(std::memcmp(region + 8 + 3 * 368, "GREC", 4), 0);
        EXPECT_EQ(region[37176 + 3 * 92416 + 10], 0x77);
        // The reset and load gave the account a new image without the pending record, so the
        // record is written again and img fetched anew; the old pointer must not be used past this
        // point.
        rec = Record(1, 0xAB);
        ASSERT_EQ(WriteSaveBlock(1, rec.data(), 6640, false), kSaveOk);
        img = GetCurrentSaveAccount()->image.get();
    }
}

// Builds a file in the old layout: three blocks at the same offsets as today, no ADDI, and the
// replay region at 10240. The blocks carry serial 5 so that a conversion that renumbers them would
// be noticed.
std::vector<uint8_t> OldFile() {
    std::vector<uint8_t> f(kOldSaveFileSize, 0);
    for (uint32_t b = 0; b < 3; ++b) {
        const auto& info = kSaveBlockTable[b];
        // Leaves out the 8-byte header and the 2-byte check, 10 bytes in all. The check is stamped
        // last because it covers the header too.
        std::memset(&f[info.offset + 8], 0x10 + b, info.size - 10);
        bytes::PutLe32(&f[info.offset], info.tag);
        bytes::PutLe32(&f[info.offset + 4], 5u << 8);
        StampSaveBlockCheck(&f[info.offset], info.size);
    }
    // The old replay region: a stored replay right at its start, and data throughout.
    std::memcpy(&f[10240 + 8], "GREC", 4);
    // Starts at 12 to keep clear of the 8-byte region head and the "GREC" just written. The region
    // is stamped after this loop because its check word covers some of these bytes.
    for (uint32_t i = 12; i < kReplayRegionSize; i += 997) f[10240 + i] = static_cast<uint8_t>(i);
    StampFreshReplayRegion(&f[10240]);  // its check word and trailer
    return f;
}

TEST_F(SaveFixture, OldFileIsConvertedOnce) {
    const auto old = OldFile();
    WriteFileBytes(old);
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(LoadSaveFile());
    // The old layout has no ADDI block, so its serial stays 0 until the conversion creates the
    // block with serial 1.
    EXPECT_EQ(GetCurrentSaveAccount()->serial[3], 0u);
    ASSERT_EQ(MigrateOldSaveFile(), 0u);
    EXPECT_EQ(MigrateOldSaveFile(), 0u);  // nothing left to do
    const auto f = ReadFileBytes();
    ASSERT_EQ(f.size(), kSaveFileSize);
    ASSERT_TRUE(LoadSaveFile());
    for (uint32_t b = 0; b < 4; ++b) {
        std::vector<uint8_t> r(kSaveBlockTable[b].size);
        EXPECT_EQ(ReadSaveBlock(b, r.data(), kSaveBlockTable[b].size), kSaveOk) << b;
    }
    EXPECT_EQ(GetCurrentSaveAccount()->serial[0], 5u);
    EXPECT_EQ(GetCurrentSaveAccount()->serial[3], 1u);
    // The ADDI payload holds no bytes of the old replay region.
    EXPECT_TRUE(std::all_of(&f[8752 + 8], &f[8752 + 409600 - 2], [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Le32(&f[8720]), 0xF0581138u);
    // The region moves from 10240 to 419840 byte for byte, with its check word and trailer still
    // valid.
    EXPECT_EQ(std::memcmp(&f[419840], &old[10240], kReplayRegionSize), 0);
    // The utility now serves the moved region.
    EXPECT_EQ(std::memcmp(ExtSaveDataUtility::GetInstance()->working_copy() + 8, "GREC", 4), 0);
    // Upgrading the empty ADDI record gives version 3 with the default style record.
    std::vector<uint8_t> addi(409600);
    ASSERT_EQ(ReadSaveBlock(3, addi.data(), 409600), kSaveOk);
    EXPECT_EQ(UpgradeAdditionalSaveRecord(addi.data()), 0);
    EXPECT_EQ(Le32(&addi[kAddiVersionOffset]), 3u);
    EXPECT_EQ(addi[184220], 3);
}

TEST_F(SaveFixture, FailedConversionKeepsTheOldFile) {
    const auto old = OldFile();
    WriteFileBytes(old);
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(LoadSaveFile());
    std::filesystem::create_directory(Path(std::string(kSaveFileName) + ".tmp"));  // blocks the temp file
    EXPECT_EQ(MigrateOldSaveFile(), 2u);
    EXPECT_EQ(ReadFileBytes(), old);
    // The account must stay on the old layout as well: an image of the new size would no longer
    // match the file on disk.
    EXPECT_EQ(GetCurrentSaveAccount()->image_size, kOldSaveFileSize);
}

// The start-up creates and loads the file on a worker thread: its images are made (and the old
// ones released) by the main thread's allocation service, which the worker waits for.
TEST_F(SaveFixture, WorkerThreadImagesAreMadeOnTheMainThread) {
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
    InitSaveData(kSaveFileSize);  // on this (the main) thread, before the worker starts
    ASSERT_TRUE(IsSaveAllocatorReady());
    std::atomic<bool> done{false};
    // Plain variables are enough here, since the main thread reads them only after join.
    bool created = false, loaded = false;
    std::thread worker([&] {
        created = CreateSaveFile(nullptr, nullptr, nullptr, nullptr);
        loaded = LoadSaveFile();
        done = true;
    });
    // The worker asks for the new image and waits: nothing is written before it is served.
    while (MainThreadAllocService::PendingCount() == 0 && !done.load()) std::this_thread::yield();
    EXPECT_FALSE(done.load());
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // Requests must be served until the worker is done. Joining first would deadlock, with the
    // worker waiting for memory and this thread waiting for the worker.
    while (!done.load()) {
        ServeAllocRequests();  // the frame loop's once-a-frame service
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(created);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ReadFileBytes().size(), kSaveFileSize);
    std::vector<uint8_t> r(kSaveBlockTable[0].size);
    EXPECT_EQ(ReadSaveBlock(0, r.data(), kSaveBlockTable[0].size), kSaveOk);
    EXPECT_EQ(WriteSaveBlock(0, r.data(), kSaveBlockTable[0].size, true), kSaveOk);
}

TEST(SaveUpgrade, AdditionalRecordVersions) {
    constexpr uint32_t kList = 3612;
    std::vector<uint8_t> r(409600, 0);
    // Version 2: 45 lists tagged with their index, then style, stats and drill state.
    for (uint32_t i = 0; i < 45; ++i) std::memset(&r[8 + i * kList], 1 + i, kList);
    std::memset(&r[162548], 0xA1, 20);
    std::memset(&r[162568], 0xA2, 84);
    std::memset(&r[162652], 0xA3, 256);
    bytes::PutLe32(&r[kAddiVersionOffset], 2);
    ASSERT_EQ(UpgradeAdditionalSaveRecord(r.data()), 0);
    EXPECT_EQ(Le32(&r[kAddiVersionOffset]), 3u);
    // Reads one byte from the middle of a list, which is enough to tell its tag and would miss the
    // mark if lists were moved by a wrong distance of half a list or more.
    auto list = [&](uint32_t i) { return r[8 + i * kList + kList / 2]; };
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(list(i), 1 + i);  // time lists stay
    // Score lists: groups of 5 become groups of 7 with lists 4 and 5 empty.
    for (uint32_t g = 0; g < 3; ++g) {
        // For g = 1, base is 22 and old is 21: the lists tagged 21 to 24 land at 22 to 25, 26 and
        // 27 are empty, and the one tagged 25 lands at 28.
        const uint32_t base = 15 + g * 7, old = 16 + g * 5;
        EXPECT_EQ(list(base + 0), old + 0);
        EXPECT_EQ(list(base + 3), old + 3);
        EXPECT_EQ(list(base + 4), 0);
        EXPECT_EQ(list(base + 5), 0);
        EXPECT_EQ(list(base + 6), old + 4);
    }
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(list(36 + i), 31 + i);  // official lists
    // Three groups gained two lists each, so all that follows moves up by 6 x 3612 = 21672 bytes:
    // style from 162548 to 184220, stats from 162568 to 184240, drill state from 162652 to 184324.
    EXPECT_EQ(r[184220], 0xA1);
    EXPECT_EQ(r[184240], 0xA2);
    EXPECT_EQ(r[184324 + 255], 0xA3);
    // A second upgrade leaves the record as it is.
    const auto once = r;
    ASSERT_EQ(UpgradeAdditionalSaveRecord(r.data()), 0);
    EXPECT_EQ(r, once);

    std::vector<uint8_t> v4(409600, 0xEE);
    bytes::PutLe32(&v4[kAddiVersionOffset], 4);
    // A version above the current 3 is refused with an error code and not taken for an up-to-date
    // record.
    EXPECT_EQ(UpgradeAdditionalSaveRecord(v4.data()), 2);
}

TEST_F(SaveFixture, NoAccountAnswersAbsent) {
    // Four accounts fill the table. The fifth id is refused and leaves no account current, so
    // later calls cannot land in the account chosen before it.
    for (uint64_t id = 1; id <= 4; ++id) ASSERT_TRUE(SelectSaveAccount(id));
    EXPECT_FALSE(SelectSaveAccount(99));
    EXPECT_EQ(GetCurrentSaveAccount(), nullptr);
    std::vector<uint8_t> rec(2048);
    EXPECT_EQ(ReadSaveBlock(0, rec.data(), 2048), kSaveAbsent);
    EXPECT_EQ(WriteSaveBlock(0, rec.data(), 2048, true), kSaveAbsent);
    EXPECT_EQ(CompleteSaveBlockWrite(0), kSaveAbsent);
    EXPECT_FALSE(LoadSaveFile());
}

TEST_F(SaveFixture, WrongRecordSizesAreRefused) {
    CreateAndLoad();
    std::vector<uint8_t> rec(4096);
    // The buffer is larger than needed, so the refusal comes from the size not matching SSTM's 32
    // bytes. A wrong size or block number answers kSaveFailed, as distinct from the kSaveAbsent
    // given when there is no account.
    EXPECT_EQ(WriteSaveBlock(2, rec.data(), 4096, true), kSaveFailed);
    EXPECT_EQ(ReadSaveBlock(1, rec.data(), 100), kSaveFailed);
    EXPECT_EQ(WriteSaveBlock(7, rec.data(), 32, true), kSaveFailed);
}

}  // namespace
}  // namespace gumo::save
