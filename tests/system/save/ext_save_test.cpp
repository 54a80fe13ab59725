/*
 * Drives the save-data utility through its request queue and checks its working copy of the replay
 * region against the save file. A test queues requests, calls Update once a frame until the
 * utility is idle, then reads the result code, the target slot or the stored bytes. Slot 0 is kept
 * out of normal saving, so new replays start at slot 1. Later tests count the bytes written and
 * cut a write short to see what survives.
 */
#include "tests/system/save/save_fixture.h"

#include <cstring>

#include "src/system/core/crc.h"
#include "src/system/core/bytes.h"

namespace gumo::save {
namespace {

// Builds a record that differs by id in both parts: byte 4 of the header, and one body byte in
// every 101. For id 1 the first body byte, at 368, is 1 + 368 = 369, stored as 113.
std::vector<uint8_t> Replay(uint8_t id) {
    std::vector<uint8_t> r(kReplayRecordSize, 0);
    std::memcpy(r.data(), "GREC", 4);
    r[4] = id;
    for (uint32_t i = kReplayHeaderSize; i < kReplayRecordSize; i += 101) r[i] = static_cast<uint8_t>(id + i);
    return r;
}

class ExtSaveTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        CreateAndLoad();
        u_ = ExtSaveDataUtility::GetInstance();
    }
    // Runs frames until idle; returns the states seen, one per frame.
    std::vector<uint32_t> RunToIdle() {
        std::vector<uint32_t> states;
        for (int i = 0; i < 200 && u_->IsBusy(); ++i) {
            const uint32_t before = u_->state();
            u_->Update();
            // Idle frames before the first request starts are left out; after that each frame is
            // recorded, the closing 0 included.
            if (u_->state() != 0 || before != 0 || !states.empty()) states.push_back(u_->state());
        }
        return states;
    }
    // Reads the file anew on each call. The pointer leads into file_, so the next call makes an
    // earlier pointer invalid.
    const uint8_t* FileRegion() {
        file_ = ReadFileBytes();
        return file_.data() + kReplayRegionOffset;
    }
    void ExpectCrcAndFileMatch() {
        const uint8_t* w = u_->working_copy();
        // The CRC word covers 4096 bytes from offset 8, not the whole region. With 368-byte
        // headers that is slots 0 to 10 and the first 48 bytes of slot 11, so a wrong body shows
        // only in the comparison with the file.
        EXPECT_EQ(bytes::Le32(w), Crc32(w + 8, 4096));
        EXPECT_EQ(std::memcmp(FileRegion(), w, kReplayRegionSize), 0);
    }
    ExtSaveDataUtility* u_ = nullptr;
    std::vector<uint8_t> file_;
};

TEST_F(ExtSaveTest, SaveNewReplayPassesItsStatesAndWrites) {
    const auto r = Replay(1);
    ASSERT_TRUE(u_->RequestSaveNewReplay(r.data()));
    std::vector<uint32_t> seen;
    u_->Update();
    seen.push_back(u_->state());
    while (u_->state() != 0) {
        u_->Update();
        seen.push_back(u_->state());
    }
    // The state after each frame: states 1,2,3,4,6,12,13,14 run one a frame.
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 4, 6, 12, 13, 14, 0}));
    EXPECT_TRUE(u_->IsBusy());  // the finished head counts until the next frame
    u_->Update();
    EXPECT_FALSE(u_->IsBusy());
    EXPECT_EQ(u_->result(), kReplayWritten);
    EXPECT_EQ(u_->target_slot(), 1u);
    ExpectCrcAndFileMatch();
    EXPECT_EQ(std::memcmp(FileRegion() + kReplayBodiesOffset + kReplayBodySize, r.data() + kReplayHeaderSize,
                          kReplayBodySize), 0);
}

TEST_F(ExtSaveTest, DuplicateAndFullRegion) {
    const auto r = Replay(1);
    ASSERT_TRUE(u_->RequestSaveNewReplay(r.data()));
    RunToIdle();
    const uint64_t written = GetSaveBytesWritten();
    ASSERT_TRUE(u_->RequestSaveNewReplay(r.data()));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayDuplicate);
    EXPECT_EQ(GetSaveBytesWritten(), written);

    // Marks slots 1 to 100 as used and leaves slot 0 empty. Byte 4 stays 0, so Replay(9) matches
    // none of these headers and the save ends as full, not as a duplicate.
    std::vector<uint8_t> headers(kReplayHeadersSize, 0);
    for (uint32_t s = 1; s < kReplaySlotCount; ++s) {
        std::memcpy(&headers[s * kReplayHeaderSize], "GREC", 4);
        headers[s * kReplayHeaderSize + 5] = static_cast<uint8_t>(s);
    }
    ASSERT_TRUE(u_->RequestWriteReplayHeaders(headers.data()));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayWritten);
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(9).data()));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayFull);
    EXPECT_NE(std::memcmp(u_->working_copy() + 8, "GREC", 4), 0);  // slot 0 is never used
}

TEST_F(ExtSaveTest, RequestsRunInOrderOnce) {
    // The records are temporaries, gone before the first frame runs, so the test relies on each
    // request copying its record when it is queued.
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(1).data()));
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(2).data()));
    // Slot 2 is still empty when this is queued; the read finds replay 2 only if both saves run
    // before it.
    ASSERT_TRUE(u_->RequestReadReplay(2));
    RunToIdle();
    ASSERT_NE(u_->replay_record(), nullptr);
    EXPECT_EQ(u_->replay_record()[4], 2);
    EXPECT_EQ(std::memcmp(u_->replay_record(), Replay(2).data(), kReplayRecordSize), 0);
    const uint8_t* w = u_->working_copy();
    EXPECT_EQ(w[8 + 1 * 368 + 4], 1);
    EXPECT_EQ(w[8 + 2 * 368 + 4], 2);
    EXPECT_NE(std::memcmp(w + 8 + 3 * 368, "GREC", 4), 0);
}

TEST_F(ExtSaveTest, DeletionsAndTheDeleteList) {
    for (uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(i).data()));
    std::vector<uint8_t> headers(kReplayHeadersSize, 0);
    std::memcpy(headers.data(), "GREC", 4);  // something in slot 0 as well
    RunToIdle();
    // Writing a header by slot number accepts slot 0, unlike an overwrite. With a mark there, a
    // stray deletion of slot 0 shows up below.
    ASSERT_TRUE(u_->RequestWriteReplayHeader(0, Replay(50).data()));
    RunToIdle();

    // A list that starts with the end marker clears nothing.
    ASSERT_TRUE(u_->RequestDeleteReplays(0));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayNoResult);

    u_->delete_list[0] = 1;
    u_->delete_list[1] = 3;
    ASSERT_TRUE(u_->RequestDeleteReplays(0));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayWritten);
    // The test keeps this pointer across later requests, so the utility has to change its working
    // copy in place.
    const uint8_t* w = u_->working_copy();
    EXPECT_NE(std::memcmp(w + 8 + 1 * 368, "GREC", 4), 0);
    EXPECT_EQ(std::memcmp(w + 8 + 2 * 368, "GREC", 4), 0);
    EXPECT_NE(std::memcmp(w + 8 + 3 * 368, "GREC", 4), 0);
    ExpectCrcAndFileMatch();
    // A run sets the whole list back to end markers, so it has to be filled again before the next
    // request.
    for (uint32_t s : u_->delete_list) EXPECT_EQ(s, 0xFFFFFFFFu);

    // An invalid entry ends the list; a later request without a new list deletes nothing,
    // least of all slot 0.
    u_->delete_list[0] = 2;
    u_->delete_list[1] = 500;
    ASSERT_TRUE(u_->RequestDeleteReplays(0));
    RunToIdle();
    ASSERT_TRUE(u_->RequestDeleteReplays(0));
    RunToIdle();
    EXPECT_NE(std::memcmp(w + 8 + 2 * 368, "GREC", 4), 0);
    EXPECT_EQ(std::memcmp(w + 8, "GREC", 4), 0);
    ExpectCrcAndFileMatch();

    ASSERT_TRUE(u_->RequestDeleteReplay(0));
    RunToIdle();
    EXPECT_NE(std::memcmp(w + 8, "GREC", 4), 0);
    // Slot 101 is accepted into the queue here and comes to nothing when it runs, while the read
    // and header write requests refuse it at the call.
    ASSERT_TRUE(u_->RequestDeleteReplay(101));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayNoResult);
}

TEST_F(ExtSaveTest, BadSlotsAndAFullQueueAreRefused) {
    std::vector<uint8_t> h(kReplayHeaderSize, 1);
    EXPECT_FALSE(u_->RequestWriteReplayHeader(101, h.data()));
    EXPECT_FALSE(u_->RequestWriteReplayHeader(0xFFFFFFFF, h.data()));
    EXPECT_FALSE(u_->RequestReadReplay(101));
    // No frame runs between these calls, so the queue fills to its 16 places and the next request
    // is refused. The three refused requests above must not have taken a place, or fewer than 16
    // would fit.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(u_->RequestReadReplay(0));
    EXPECT_FALSE(u_->RequestReadReplay(0));
    RunToIdle();
    EXPECT_FALSE(u_->IsBusy());
}

// An overwrite writes the record into the named slot in place of its replay: the body, the
// header and the CRC word (states 4, 6, 12, 13), nothing else, and the file matches.
TEST_F(ExtSaveTest, OverwriteReplacesTheNamedSlot) {
    const auto a = Replay(1), b = Replay(2), c = Replay(3);
    ASSERT_TRUE(u_->RequestSaveNewReplay(a.data()));
    ASSERT_TRUE(u_->RequestSaveNewReplay(b.data()));
    RunToIdle();
    ASSERT_TRUE(u_->RequestOverwriteReplay(1, c.data()));
    std::vector<uint32_t> seen;
    do {
        u_->Update();
        seen.push_back(u_->state());
    } while (u_->state() != 0);
    // The first frame runs state 4 and leaves 6. The caller names the slot, so states 1 to 3 of a
    // new save are not run.
    EXPECT_EQ(seen, (std::vector<uint32_t>{6, 12, 13, 14, 0}));
    EXPECT_EQ(u_->result(), kReplayWritten);
    EXPECT_EQ(u_->target_slot(), 1u);
    const uint8_t* w = u_->working_copy();
    EXPECT_EQ(std::memcmp(w + kReplayHeadersOffset + kReplayHeaderSize, c.data(), kReplayHeaderSize), 0);
    EXPECT_EQ(std::memcmp(w + kReplayBodiesOffset + kReplayBodySize, c.data() + kReplayHeaderSize, kReplayBodySize), 0);
    EXPECT_EQ(std::memcmp(w + kReplayHeadersOffset + 2 * kReplayHeaderSize, b.data(), kReplayHeaderSize), 0);
    ExpectCrcAndFileMatch();
    EXPECT_FALSE(u_->RequestOverwriteReplay(0, c.data())) << "slot 0 is reserved";
    EXPECT_FALSE(u_->RequestOverwriteReplay(kReplaySlotCount, c.data()));
    EXPECT_FALSE(u_->RequestOverwriteReplay(1, nullptr));
}

TEST_F(ExtSaveTest, ReadHeadersAndStage) {
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(4).data()));
    // The 0xEE fill makes an unwritten buffer visible: headers[0] becomes 0 only if the read
    // copied the empty slot 0. The buffer has to outlive the frames, since it is filled while they
    // run.
    std::vector<uint8_t> headers(kReplayHeadersSize, 0xEE);
    ASSERT_TRUE(u_->RequestReadReplayHeaders(headers.data()));
    const auto staged = Replay(8);
    ASSERT_TRUE(u_->RequestStageReplay(staged.data()));
    RunToIdle();
    EXPECT_EQ(headers[368 + 4], 4);
    EXPECT_EQ(headers[0], 0);
    EXPECT_EQ(std::memcmp(u_->replay_record(), staged.data(), kReplayRecordSize), 0);
}

TEST_F(ExtSaveTest, AFailedWriteIsNotReportedAsStored) {
    // The file goes away after the load, so the copies in memory are complete and it is the write
    // to disk that fails.
    std::filesystem::remove(Path());
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(1).data()));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayNoResult);
    EXPECT_EQ(GetSaveFileErrorCode(), 2u);
}

// A stored replay writes its slot and the CRC word, nothing between: 92788 bytes even for the
// last slot, whose body lies 9 MB into the region. Every write goes first into the journal (a
// 32-byte head, 16 bytes per range, the bytes, a 4-byte check), then in place.
TEST_F(ExtSaveTest, StoringAReplayWritesOnlyItsSlotAndTheCrcWord) {
    std::vector<uint8_t> headers(kReplayHeadersSize, 0);
    // Slots 1 to 99 are taken, which leaves slot 100, the last one, for the save below.
    for (uint32_t s = 1; s < 100; ++s) {
        std::memcpy(&headers[s * kReplayHeaderSize], "GREC", 4);
        headers[s * kReplayHeaderSize + 4] = static_cast<uint8_t>(s);
    }
    uint64_t before = GetSaveBytesWritten();
    ASSERT_TRUE(u_->RequestWriteReplayHeaders(headers.data()));
    RunToIdle();
    // The bytes count twice, once in the journal and once in place; the two ranges are the headers
    // and the CRC word.
    EXPECT_EQ(GetSaveBytesWritten() - before, 2 * (uint64_t{kReplayHeadersSize} + 4) + 32 + 2 * 16 + 4);
    before = GetSaveBytesWritten();
    ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(200).data()));
    RunToIdle();
    EXPECT_EQ(u_->result(), kReplayWritten);
    EXPECT_EQ(u_->target_slot(), 100u);
    // Three ranges now: body, header and CRC word. That makes 2 * 92788 + 32 + 48 + 4 = 185660
    // bytes.
    EXPECT_EQ(GetSaveBytesWritten() - before, 2 * (uint64_t{kReplayRecordSize} + 4) + 32 + 3 * 16 + 4);
    EXPECT_EQ(u_->DirtyBytes(), 0u);
    ExpectCrcAndFileMatch();
}

// The write of a new replay is cut off after any number of bytes (a power loss): the blocks and
// every other replay load as they were, and only the slot and the CRC word may differ.
TEST_F(ExtSaveTest, AWriteCutAtAnyByteLeavesEveryOtherBlockAndReplayIntact) {
    // Fills slots 1 to 5 in order, so the id is also the slot number and the save under test goes
    // to slot 6.
    for (uint8_t id = 1; id <= 5; ++id) {
        ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(id).data()));
        RunToIdle();
        ASSERT_EQ(u_->result(), kReplayWritten);
    }
    const std::vector<uint8_t> before = ReadFileBytes();
    const uint64_t headerAt = kReplayRegionOffset + kReplayHeadersOffset + 6 * kReplayHeaderSize;
    const uint64_t bodyAt = kReplayRegionOffset + kReplayBodiesOffset + uint64_t{6} * kReplayBodySize;
    auto allowed = [&](uint64_t i) {
        return (i >= kReplayRegionOffset && i < kReplayRegionOffset + 4) ||
               (i >= headerAt && i < headerAt + kReplayHeaderSize) || (i >= bodyAt && i < bodyAt + kReplayBodySize);
    };
    // The body goes first (92416 bytes), then the header (368), then the CRC word (4).
    for (int64_t cut : {0, 1, 4096, 92415, 92416, 92417, 92783, 92784, 92787}) {
        // Each cut starts from the same file and memory. Without the load and the refresh, the
        // working copy would still hold replay 6 from the cut before, and the request could end as
        // a duplicate.
        WriteFileBytes(before);
        ASSERT_TRUE(LoadSaveFile());
        u_->RefreshWorkingCopy();
        // Journal bytes count towards the cut. The journal of this save takes 92788 + 32 + 48 + 4
        // = 92872 bytes, so each cut listed here ends inside it.
        SetSaveWriteCutForTest(cut);
        ASSERT_TRUE(u_->RequestSaveNewReplay(Replay(6).data()));
        RunToIdle();
        SetSaveWriteCutForTest(-1);
        EXPECT_EQ(u_->result(), kReplayNoResult) << "cut " << cut;
        const std::vector<uint8_t> after = ReadFileBytes();
        ASSERT_EQ(after.size(), before.size());
        for (uint64_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i] && !allowed(i)) {
                ADD_FAILURE() << "cut " << cut << ": byte " << i << " outside the slot changed";
                // One reported byte per cut is enough; a misplaced write could otherwise report
                // thousands.
                break;
            }
        }
        for (uint32_t b = 0; b < kSaveBlockCount; ++b) {
            const auto& info = kSaveBlockTable[b];
            // Checks the bytes as the cut left them, before the load below can deal with the
            // journal.
            EXPECT_TRUE(CheckSaveBlock(after.data() + info.offset, info.size)) << "cut " << cut << " block " << b;
        }
        ASSERT_TRUE(LoadSaveFile());
        u_->RefreshWorkingCopy();
        for (uint8_t id = 1; id <= 5; ++id) {
            ASSERT_TRUE(u_->RequestReadReplay(id));
            RunToIdle();
            ASSERT_NE(u_->replay_record(), nullptr);
            const auto want = Replay(id);
            EXPECT_EQ(std::memcmp(u_->replay_record(), want.data(), kReplayRecordSize), 0) << "cut " << cut << " slot " << int(id);
        }
    }
}

}  // namespace
}  // namespace gumo::save
