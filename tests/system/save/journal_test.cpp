// Writes cut short (a power loss simulated through the write-cut hook) leave the old or the new
// content of a block or a replay slot, never a mix, once the next load has run the journal.
#include "tests/system/save/save_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "src/system/core/bytes.h"
#include "src/system/core/crc.h"

namespace gumo::save {
namespace {

// Journal size for ranges of these lengths: a 32-byte head, 16 bytes per range, the bytes, a
// 4-byte check (the journal layout in save_io.h).
uint64_t JournalSize(std::initializer_list<uint64_t> ranges) {
    uint64_t n = 32 + 4;
    for (uint64_t r : ranges) n += 16 + r;
    return n;
}

class JournalTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        CreateAndLoad();
    }
    void TearDown() override {
        SetSaveWriteCutForTest(-1);
        SaveFixture::TearDown();
    }
    std::vector<uint8_t> ReadRange(uint64_t offset, size_t size) {
        std::vector<uint8_t> b(size);
        const int fd = open(Path().c_str(), O_RDONLY);
        EXPECT_EQ(pread(fd, b.data(), size, static_cast<off_t>(offset)), static_cast<ssize_t>(size));
        close(fd);
        return b;
    }
    // Puts bytes back as the game would, through the journal (a write behind its back would let
    // a left-over journal write its ranges over them again).
    void WriteRange(uint64_t offset, const std::vector<uint8_t>& b) {
        EXPECT_TRUE(SaveFileWriteAt(kSaveFileName, offset, b.data(), b.size()));
    }
};

// Every byte position up to the end of a block write, through the write-cut hook: a cut inside
// the journal leaves the old block, a cut after it (in place) is finished by the next load. The
// SSTM block is cut at every byte; the GAME block near every boundary and every 97th byte.
TEST_F(JournalTest, BlockWriteCutAtEveryByte) {
    for (uint32_t block : {kBlockSystem, kBlockGame}) {
        const auto& info = kSaveBlockTable[block];
        SCOPED_TRACE(block);
        const std::vector<uint8_t> old_block = ReadRange(info.offset, info.size);
        std::vector<uint8_t> rec(info.size);
        for (uint32_t i = 0; i < info.size; ++i) rec[i] = static_cast<uint8_t>(i * 31 + 7);
        const int64_t journal = static_cast<int64_t>(JournalSize({info.size}));
        const int64_t total = journal + info.size;
        std::vector<int64_t> cuts;
        for (int64_t c = 0; c <= total; ++c)
            if (block == kBlockSystem || c < 64 || (c > journal - 40 && c < journal + 40) || c > total - 40 || c % 97 == 0)
                cuts.push_back(c);
        for (int64_t cut : cuts) {
            // Each write brings other bytes, as successive saves do.
            rec[8] = static_cast<uint8_t>(cut);
            rec[9] = static_cast<uint8_t>(cut >> 8);
            SetSaveWriteCutForTest(cut);
            const int r = WriteSaveBlock(block, rec.data(), info.size, true);
            SetSaveWriteCutForTest(-1);
            ASSERT_EQ(r, cut == total ? kSaveOk : kSaveFailed) << cut;
            const uint8_t* image = GetCurrentSaveAccount()->image.get() + info.offset;
            const std::vector<uint8_t> new_block(image, image + info.size);
            ASSERT_TRUE(CheckSaveBlock(new_block.data(), info.size));
            ASSERT_EQ(std::memcmp(new_block.data() + 8, rec.data() + 8, info.size - 10), 0);
            ASSERT_TRUE(RecoverSaveFileJournal(kSaveFileName)) << cut;
            const std::vector<uint8_t> now = ReadRange(info.offset, info.size);
            if (cut < journal) {
                ASSERT_EQ(now, old_block) << "cut " << cut << " inside the journal";
            } else {
                ASSERT_EQ(now, new_block) << "cut " << cut << " in place";
                WriteRange(info.offset, old_block);
            }
        }
    }
    // And through a whole load: the block reads back new and nothing is reported damaged.
    const auto& info = kSaveBlockTable[kBlockGame];
    std::vector<uint8_t> rec(info.size, 0x3C);
    SetSaveWriteCutForTest(static_cast<int64_t>(JournalSize({info.size})) + 100);
    EXPECT_EQ(WriteSaveBlock(kBlockGame, rec.data(), info.size, true), kSaveFailed);
    SetSaveWriteCutForTest(-1);
    ResetSaveAccounts();
    ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(LoadSaveFile());
    EXPECT_FALSE(GetSaveLoadReport().damaged);
    std::vector<uint8_t> back(info.size);
    ASSERT_EQ(ReadSaveBlock(kBlockGame, back.data(), info.size), kSaveOk);
    EXPECT_EQ(std::memcmp(back.data() + 8, rec.data() + 8, info.size - 10), 0);
}

// A replay saved into slot 1 writes its body, its header and the CRC word (92788 bytes) through
// one journal. Cut at every byte near each boundary of the journal and of the three ranges, and
// every 4001st byte between: the slot and the check word are as before or as after, together.
TEST_F(JournalTest, ReplaySaveCutAnywhereLeavesAConsistentSlot) {
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    const uint64_t region = kReplayRegionOffset;
    std::vector<uint8_t> replay(kReplayRecordSize, 0);
    std::memcpy(replay.data(), "GREC", 4);
    for (uint32_t i = 4; i < kReplayRecordSize; i += 7) replay[i] = static_cast<uint8_t>(i);
    const uint64_t header_at = region + kReplayHeadersOffset + kReplayHeaderSize;
    const uint64_t body_at = region + kReplayBodiesOffset + kReplayBodySize;
    const std::vector<uint8_t> old_header = ReadRange(header_at, kReplayHeaderSize);
    const std::vector<uint8_t> old_body = ReadRange(body_at, kReplayBodySize);
    const std::vector<uint8_t> old_crc = ReadRange(region, 4);
    const uint64_t journal = JournalSize({kReplayBodySize, kReplayHeaderSize, 4});
    const uint64_t total = journal + kReplayBodySize + kReplayHeaderSize + 4;
    std::vector<int64_t> cuts;
    for (uint64_t edge : {uint64_t{0}, uint64_t{32}, uint64_t{80}, journal - 4, journal, journal + kReplayBodySize,
                          journal + kReplayBodySize + kReplayHeaderSize, total})
        for (int64_t d = -12; d <= 12; ++d)
            if (static_cast<int64_t>(edge) + d >= 0 && static_cast<uint64_t>(static_cast<int64_t>(edge) + d) < total)
                cuts.push_back(static_cast<int64_t>(edge) + d);
    for (uint64_t c = 0; c < total; c += 4001) cuts.push_back(static_cast<int64_t>(c));
    for (int64_t cut : cuts) {
        replay[5] = static_cast<uint8_t>(cut);  // each save stores another replay
        replay[6] = static_cast<uint8_t>(cut >> 8);
        SetSaveWriteCutForTest(cut);
        ASSERT_TRUE(u->RequestSaveNewReplay(replay.data()));
        for (int i = 0; i < 20 && u->IsBusy(); ++i) u->Update();
        SetSaveWriteCutForTest(-1);
        ASSERT_EQ(u->result(), kReplayNoResult) << cut;
        ASSERT_TRUE(RecoverSaveFileJournal(kSaveFileName)) << cut;
        const auto header = ReadRange(header_at, kReplayHeaderSize);
        const auto body = ReadRange(body_at, kReplayBodySize);
        const auto crc = ReadRange(region, 4);
        const auto crc_span = ReadRange(region + kReplayHeadersOffset, kReplayRegionCrcSpan);
        if (cut < static_cast<int64_t>(journal)) {
            ASSERT_EQ(header, old_header) << cut;
            ASSERT_EQ(body, old_body) << cut;
            ASSERT_EQ(crc, old_crc) << cut;
        } else {
            ASSERT_EQ(std::memcmp(header.data(), replay.data(), kReplayHeaderSize), 0) << cut;
            ASSERT_EQ(std::memcmp(body.data(), replay.data() + kReplayHeaderSize, kReplayBodySize), 0) << cut;
            ASSERT_EQ(bytes::Le32(crc.data()), Crc32(crc_span.data(), kReplayRegionCrcSpan)) << cut;
            const SaveWriteRange back[] = {{body_at, old_body.data(), kReplayBodySize},
                                           {header_at, old_header.data(), kReplayHeaderSize},
                                           {region, old_crc.data(), 4}};
            ASSERT_TRUE(SaveFileWriteRangesAt(kSaveFileName, back, 3));
        }
        // The utility's copies still hold the replay the write was to store: take it out again.
        uint8_t* mirror = GetCurrentSaveAccount()->image.get() + region;
        std::memcpy(mirror + (header_at - region), old_header.data(), kReplayHeaderSize);
        std::memcpy(mirror + (body_at - region), old_body.data(), kReplayBodySize);
        std::memcpy(mirror, old_crc.data(), 4);
        u->SetReplayRegionMirror(mirror, kReplayRegionSize);
        u->RefreshWorkingCopy();
    }
}

TEST_F(JournalTest, AForeignOrDamagedJournalIsDropped) {
    const auto& info = kSaveBlockTable[kBlockSystem];
    const std::vector<uint8_t> old_block = ReadRange(info.offset, info.size);
    std::vector<uint8_t> rec(info.size, 0x42);
    const uint64_t journal = JournalSize({info.size});
    // A complete journal, then the file is replaced whole (a repair, a conversion): the journal
    // goes with the file it belonged to.
    SetSaveWriteCutForTest(static_cast<int64_t>(journal));
    EXPECT_EQ(WriteSaveBlock(kBlockSystem, rec.data(), info.size, true), kSaveFailed);
    SetSaveWriteCutForTest(-1);
    const std::vector<uint8_t> whole = ReadFileBytes();
    ASSERT_TRUE(SaveFileReplace(kSaveFileName, whole.data(), whole.size()));
    EXPECT_TRUE(RecoverSaveFileJournal(kSaveFileName));
    EXPECT_EQ(ReadRange(info.offset, info.size), old_block);
    // A complete journal that does not fit the file (its size changed): dropped.
    SetSaveWriteCutForTest(static_cast<int64_t>(journal));
    EXPECT_EQ(WriteSaveBlock(kBlockSystem, rec.data(), info.size, true), kSaveFailed);
    SetSaveWriteCutForTest(-1);
    ASSERT_EQ(truncate(Path().c_str(), kSaveFileSize - 1), 0);
    EXPECT_TRUE(RecoverSaveFileJournal(kSaveFileName));
    EXPECT_EQ(ReadRange(info.offset, info.size), old_block);
    EXPECT_EQ(std::filesystem::file_size(Path(std::string(kSaveFileName) + ".journal")), 0u);
    WriteFileBytes(whole);
    // A journal with one byte changed fails its check: dropped, the file stays.
    SetSaveWriteCutForTest(static_cast<int64_t>(journal));
    EXPECT_EQ(WriteSaveBlock(kBlockSystem, rec.data(), info.size, true), kSaveFailed);
    SetSaveWriteCutForTest(-1);
    auto j = ReadFileBytes(std::string(kSaveFileName) + ".journal");
    ASSERT_EQ(j.size(), journal);
    j[40] ^= 1;
    WriteFileBytes(j, std::string(kSaveFileName) + ".journal");
    EXPECT_TRUE(RecoverSaveFileJournal(kSaveFileName));
    EXPECT_EQ(ReadRange(info.offset, info.size), old_block);
    // No journal at all: nothing to do.
    std::filesystem::remove(Path(std::string(kSaveFileName) + ".journal"));
    EXPECT_TRUE(RecoverSaveFileJournal(kSaveFileName));
}

}  // namespace
}  // namespace gumo::save
