/*
 * Checks archives, loose files and the cache of resource records against files written into a
 * fresh temporary folder. Tests build archives in memory, store them with Put, open them by name
 * and compare the members' bytes through the id they get back. An archive is either loaded whole
 * into memory or streamed, and many tests run both ways. Results of background reads are examined
 * after PollUntilIdle. Eviction is forced with a memory probe that reports how much room is left,
 * or by filling the real archive heap.
 */
#include "src/system/file/archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "src/system/core/crc.h"
#include "src/system/core/heap.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"

namespace gumo::file {
namespace {

// Member i has 5 + 7i bytes, so 5, 12 and 19 for the default three, which covers sizes with and
// without padding to four. Each starts at a different value, seed + 31i, so a mixed-up member or
// offset shows in the comparison.
std::vector<std::vector<uint8_t>> Members(uint8_t seed, size_t n = 3) {
    std::vector<std::vector<uint8_t>> m;
    for (size_t i = 0; i < n; ++i) {
        std::vector<uint8_t> b(5 + i * 7);
        for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(seed + i * 31 + k);
        m.push_back(b);
    }
    return m;
}

void PollUntilIdle() {
    // Gives up quietly after 5000 rounds; the caller's checks on its pointers then report the read
    // that did not finish.
    for (int i = 0; i < 5000 && IsAnyFileRequestPending(); ++i) {
        FileRequestPoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a literal.
        char tmpl[] = "/tmp/gumo_arc_XXXXXX";
        root_ = mkdtemp(tmpl);
        // The asset root is a process-wide setting, kept here so that TearDown can put it back.
        old_root_ = GetAssetRoot();
        SetAssetRoot(root_);
        SetLanguage(0);
        FileSystemInit();
        ResDatInit();
    }
    void TearDown() override {
        // Reverse order of SetUp: cached records can point into archive images, so they go before
        // the file system that holds those images.
        ResDatTerm();
        FileSystemTerm();
        // Probes set by the tests capture locals by reference and must not stay installed for the
        // next test.
        SetArchiveMemoryProbe(nullptr);
        SetAssetRoot(old_root_);
        std::filesystem::remove_all(root_);
    }
    void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        // Names such as "a/le.narc" contain folders that do not exist yet in the fresh root.
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
        std::ofstream out(root_ + "/" + rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Returns a copy and frees the loaded buffer, so comparisons need no clean-up. A failed load
    // comes back as an empty vector.
    std::vector<uint8_t> Member(uint32_t id, uint32_t i) {
        uint32_t size = 0;
        uint8_t* p = ArchiveLoadMember(id, i, &size);
        std::vector<uint8_t> v;
        if (p) v.assign(p, p + size);
        FreeAssetBuffer(p);
        return v;
    }
    std::string root_, old_root_;
};

std::vector<uint8_t> Padded(std::vector<uint8_t> v) {
    // Loaded sizes are rounded up to four and the gap is zero: 5 bytes become (5 + 3) & ~3 = 8,
    // while 12 stay 12.
    v.resize((v.size() + 3) & ~size_t{3}, 0);
    return v;
}

TEST_F(ArchiveTest, BothByteOrdersAndBothModesReadTheSameMembers) {
    const auto m = Members(7);
    Put("a/le.narc", narc::Write(m, false));
    Put("a/be.narc", narc::Write(m, true));
    for (bool whole : {true, false}) {
        const uint32_t le = ArchiveOpen("a/le.narc", 0, whole);
        const uint32_t be = ArchiveOpen("a/be.narc", 0, whole);
        ASSERT_NE(le, kInvalidArchiveId);
        ASSERT_NE(be, kInvalidArchiveId);
        for (uint32_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(Member(le, i), Padded(m[i])) << whole << " " << i;
            EXPECT_EQ(Member(be, i), Padded(m[i])) << whole << " " << i;
        }
        EXPECT_TRUE(Member(le, 3).empty());  // past the member count
        ArchiveRelease(le);
        ArchiveRelease(be);
        // Released archives stay cached and are found by name, so without this the streamed round
        // would get the whole-loaded slots of the first round back.
        FileSystemTerm();
    }
}

TEST_F(ArchiveTest, IdsAndReferenceCounts) {
    Put("common/loading.narc", narc::Write(Members(1), false));
    const uint32_t id = ArchiveOpen("common/loading.narc", 0, true);
    // The top bit marks an id, the CRC sits above the low byte, and the low byte is the slot:
    // 0x80000000 | 0x61AC << 8 | 0.
    EXPECT_EQ(id, 0x8061AC00u);  // CRC-16 0x61AC, slot 0
    // A name id keeps the CRC in the low 16 bits instead, with the same top bit.
    EXPECT_EQ(FileNameId("common/loading.narc"), 0x800061ACu);
    // Here the CRC moves to the upper half and the member index takes the lower one.
    EXPECT_EQ(ArchiveFileId(id, 5), 0x61AC0005u);
    EXPECT_EQ(ArchiveOpen("common/loading.narc", 0, true), id);
    ArchiveSlotInfo info;
    ASSERT_TRUE(GetArchiveSlot(id, &info));
    EXPECT_EQ(info.references, 2u);
    EXPECT_EQ(ArchiveRelease(id), 1u);
    EXPECT_EQ(ArchiveRelease(id), 0u);
    // A release too many stays at 0 instead of wrapping around to a huge count.
    EXPECT_EQ(ArchiveRelease(id), 0u);
    EXPECT_TRUE(IsArchiveId(id));  // stays cached

    const struct {
        uint32_t value;
        bool is_archive;
    } cases[] = {{id, true}, {id & 0x7FFFFFFF, false}, {0x800061AC, false}, {0x8061AC01, false},
                 {0x806100FF, false}, {0x00000000, false}, {0x9061AC00, false}};
    // The refused values are the id without its top bit, a name id, the right CRC with the wrong
    // slot 1, a slot of 255, zero, and the id with an extra bit set.
    for (const auto& c : cases) EXPECT_EQ(IsArchiveId(c.value), c.is_archive) << std::hex << c.value;
    // A name id (low byte 0xAC = 172) never indexes past the 80 slots.
    EXPECT_EQ(ArchiveLoadMember(0x800061AC, 0, nullptr), nullptr);
    // A value that is no archive id gives this mark, which cannot be mistaken for a small
    // reference count.
    EXPECT_EQ(ArchiveRelease(0x12345678), 0x10000000u);
}

TEST_F(ArchiveTest, BadArchivesLeaveNoSlot) {
    auto bad = narc::Write(Members(2), false);
    bad[6] = 9;  // version
    Put("bad.narc", bad);
    Put("text.narc", {'h', 'e', 'l', 'l', 'o'});
    for (bool whole : {true, false}) {
        EXPECT_EQ(ArchiveOpen("bad.narc", 0, whole), kInvalidArchiveId);
        EXPECT_EQ(ArchiveOpen("text.narc", 0, whole), kInvalidArchiveId);
        EXPECT_EQ(ArchiveOpen("missing.narc", 0, whole), kInvalidArchiveId);
    }
    Put("ok.narc", narc::Write(Members(3), false));
    // The low byte is the slot number. Getting 0 means that all six failed opens gave their slot
    // back.
    EXPECT_EQ(ArchiveOpen("ok.narc", 0, true) & 0xFF, 0u);  // slot 0 is still free
}

TEST_F(ArchiveTest, PackedMembersAreRefused) {
    std::vector<uint8_t> comp = {'C', 'O', 'M', 'P', 0x01, 0x23, 0x01, 0x00, 1, 2, 3, 4};
    Put("p.narc", narc::Write({comp, {9, 9}}, false));
    // The open itself succeeds: a packed member is refused when it is loaded, not when the archive
    // is opened.
    const uint32_t id = ArchiveOpen("p.narc", 0, false);
    ASSERT_NE(id, kInvalidArchiveId);
    // Preset to a wrong value, so the 0 below proves that the refused load writes the size. The
    // pointer further down is preset to 1 for the same reason.
    uint32_t size = 99;
    EXPECT_EQ(ArchiveLoadMember(id, 0, &size), nullptr);
    EXPECT_EQ(size, 0u);
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(ArchiveLoadMemberAsync(id, 0, &out, &size));
    EXPECT_EQ(out, nullptr);
    uint8_t* raw = ArchiveReadMember(id, 0, &size);  // raw reads still work
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 12u);
    FreeAssetBuffer(raw);
    Put("packed.bin", comp);
    // A loose file with the same start is refused in the same way as a member.
    EXPECT_EQ(LoadFile("packed.bin", 0, &size), nullptr);
}

TEST_F(ArchiveTest, EvictionTakesTheLeastUsedUnreferencedArchive) {
    for (int i = 0; i < 4; ++i) Put("e/" + std::to_string(i) + ".narc", narc::Write(Members(static_cast<uint8_t>(i)), false));
    uint64_t free_bytes = 1 << 20;
    SetArchiveMemoryProbe([&] { return free_bytes; });
    uint32_t ids[4];
    for (int i = 0; i < 3; ++i) ids[i] = ArchiveOpen(("e/" + std::to_string(i) + ".narc").c_str(), 0, true);
    // 0 used twice, 1 once and released, 2 still referenced.
    ArchiveOpen("e/0.narc", 0, true);
    ArchiveRelease(ids[0]);
    ArchiveRelease(ids[0]);
    ArchiveRelease(ids[1]);
    free_bytes = 0;  // nothing fits: eviction must run until the probe says so
    // Counts the probe's answers. The first says there is no room, the later ones report 1 MiB, so
    // a single eviction is enough to let the load go ahead.
    int evictions = 0;
    SetArchiveMemoryProbe([&] { return evictions++ == 0 ? 0 : uint64_t{1} << 20; });
    ids[3] = ArchiveOpen("e/3.narc", 0, true);
    ASSERT_NE(ids[3], kInvalidArchiveId);
    // Archives 0 and 1 are the candidates, with two uses against one. Archive 2 also has one use,
    // but it is still referenced and may not go.
    EXPECT_FALSE(IsArchiveId(ids[1]));  // least used
    EXPECT_TRUE(IsArchiveId(ids[0]));
    EXPECT_TRUE(IsArchiveId(ids[2]));
    // When nothing can be evicted the open fails instead of looping.
    SetArchiveMemoryProbe([] { return uint64_t{0}; });
    ArchiveOpen("e/0.narc", 0, true);  // referenced again
    // Archives 0, 2 and 3 are all referenced by now, so there is no candidate left and the open
    // has to give up.
    EXPECT_EQ(ArchiveOpen("e/1.narc", 0, true), kInvalidArchiveId);
}

TEST_F(ArchiveTest, ReleasedArchivesStayCachedWhileTheArchiveHeapHasRoom) {
    // However many released archives there are, none goes while a new whole load fits.
    std::vector<std::vector<uint8_t>> big(1, std::vector<uint8_t>(40000, 7));
    for (int i = 0; i < 6; ++i) Put("c/" + std::to_string(i) + ".narc", narc::Write(big, false));
    const uint64_t size = std::filesystem::file_size(root_ + "/c/0.narc");
    uint32_t ids[6];
    for (int i = 0; i < 6; ++i) {
        ids[i] = ArchiveOpen(("c/" + std::to_string(i) + ".narc").c_str(), 0, true);
        ASSERT_NE(ids[i], kInvalidArchiveId);
        EXPECT_EQ(ArchiveRelease(ids[i]), 0u);
    }
    // A released archive counts with its full file size, so six equal files give six times the
    // size of one.
    EXPECT_EQ(GetArchiveMemory().cached, 6 * size);
    for (uint32_t id : ids) EXPECT_TRUE(IsArchiveId(id));
    EXPECT_EQ(Member(ids[5], 0), Padded(big[0]));
}

// The archive heap itself (the game's own heap; the sanitizer build allocates from the system,
// which has no archive heap to look at).
#define SKIP_WITHOUT_ARCHIVE_HEAP()                                                                       \
    if (SysMemUsesSystemAllocator())                                                                    \
        GTEST_SKIP() << "this build allocates from the system allocator: there is no archive heap";

// Size of the largest free block. Comparing it before and after a load shows what the image took,
// as long as the image was cut from that block.
uint64_t ArchiveHeapLargest() {
    uint64_t largest = 0;
    SysMemGetFreeStats(kHeapArchive, &largest, nullptr);
    return largest;
}

TEST_F(ArchiveTest, WholeArchivesLoadIntoTheArchiveHeapFromItsFarEnd) {
    SKIP_WITHOUT_ARCHIVE_HEAP();
    std::vector<std::vector<uint8_t>> m = {std::vector<uint8_t>(300000, 1), {2, 3, 4}};
    Put("h/a.narc", narc::Write(m, false));
    Put("h/b.narc", narc::Write(m, true));
    const uint64_t size = std::filesystem::file_size(root_ + "/h/a.narc");
    for (const uint32_t direction : {0u, 1u}) {
        // Sets the allocation direction for everyone and returns the old one, which is put back
        // below.
        const uint32_t old = SysMemSetDirection(direction);
        const uint64_t before = ArchiveHeapLargest();
        const uint32_t id = ArchiveOpen(direction ? "h/b.narc" : "h/a.narc", 0, true);
        ASSERT_NE(id, kInvalidArchiveId);
        const uint64_t after = ArchiveHeapLargest();
        // Another allocation in the heap's own direction, too large for any hole but the block
        // the image came from: it lies at that block's other end.
        void* other = SysMemAlloc(uint64_t{1} << 20, kHeapArchive, 16, false);
        ASSERT_NE(other, nullptr);
        SysMemSetDirection(old);
        ArchiveSlotInfo info;
        ASSERT_TRUE(GetArchiveSlot(id, &info));
        ASSERT_NE(info.image, nullptr);
        EXPECT_EQ(Heap::Inspect(info.image).heapId, kHeapArchive);
        EXPECT_GE(before - after, size) << "the image came out of the archive heap's largest block";
        // The image may cost up to 255 bytes more than the file itself; anything beyond that
        // fails.
        EXPECT_LT(before - after, size + 256);
        if (direction == 0) EXPECT_GT(static_cast<const void*>(info.image), other) << "best fit: the image sits at the top";
        else EXPECT_LT(static_cast<const void*>(info.image), other) << "from the top: the image sits below";
        // The member table lies in the image, in native order also for a big-endian file.
        EXPECT_EQ(info.member_table, info.image + 28);
        const auto* table = static_cast<const uint32_t*>(info.member_table);
        // The table holds a start and an end offset for each member. Entry 1 is the end of member
        // 0, which starts at 0, and entries 2 and 3 enclose the three bytes of member 1.
        EXPECT_EQ(table[1], 300000u);
        EXPECT_EQ(table[3] - table[2], 3u);
        EXPECT_EQ(Member(id, 1), Padded(m[1]));
        SysMemFree(other);
    }
}

TEST_F(ArchiveTest, StreamedArchivesKeepTheirMemberTableInTheArchiveHeap) {
    SKIP_WITHOUT_ARCHIVE_HEAP();
    const auto m = Members(3, 4);
    Put("h/s.narc", narc::Write(m, true));
    const uint32_t id = ArchiveOpen("h/s.narc", 0, false);
    ASSERT_NE(id, kInvalidArchiveId);
    ArchiveSlotInfo info;
    ASSERT_TRUE(GetArchiveSlot(id, &info));
    // A streamed archive keeps only its member table in memory; member data is read from the file
    // when asked for.
    EXPECT_EQ(info.image, nullptr);
    ASSERT_NE(info.member_table, nullptr);
    EXPECT_EQ(Heap::Inspect(info.member_table).heapId, kHeapArchive);
    const auto* table = static_cast<const uint32_t*>(info.member_table);
    // The table keeps the exact sizes 5, 12, 19 and 26. Padding to four appears only in what a
    // load returns.
    for (uint32_t i = 0; i < m.size(); ++i) EXPECT_EQ(table[2 * i + 1] - table[2 * i], m[i].size()) << i;
    EXPECT_EQ(Member(id, 3), Padded(m[3]));
}

TEST_F(ArchiveTest, AShortArchiveHeapEvictsTheLeastUsedArchive) {
    SKIP_WITHOUT_ARCHIVE_HEAP();
    const std::vector<std::vector<uint8_t>> large = {std::vector<uint8_t>(200000, 5)};
    const std::vector<std::vector<uint8_t>> small = {std::vector<uint8_t>(50000, 6)};
    for (const char* n : {"e/a.narc", "e/b.narc", "e/c.narc"}) Put(n, narc::Write(large, false));
    Put("e/d.narc", narc::Write(small, false));
    // a used twice, b once, c three times; all released.
    const uint32_t a = ArchiveOpen("e/a.narc", 0, true);
    const uint32_t b = ArchiveOpen("e/b.narc", 0, true);
    const uint32_t c = ArchiveOpen("e/c.narc", 0, true);
    ArchiveOpen("e/a.narc", 0, true);
    ArchiveOpen("e/c.narc", 0, true);
    ArchiveOpen("e/c.narc", 0, true);
    // Releases match the opens one for one, so all three archives are unreferenced, with use
    // counts 2, 1 and 3.
    for (uint32_t id : {a, a, b, c, c, c}) ArchiveRelease(id);
    // Take every block of the archive heap that is larger than 1 KiB.
    std::vector<void*> fill;
    // Each turn takes the largest block whole, until no more than 1 KiB is free in one piece. The
    // 50000-byte archive below then cannot load without an eviction.
    for (uint64_t largest = ArchiveHeapLargest(); largest > 1024; largest = ArchiveHeapLargest()) {
        void* p = SysMemAlloc(largest, kHeapArchive, 16, false);
        ASSERT_NE(p, nullptr);
        fill.push_back(p);
    }
    const uint32_t d = ArchiveOpen("e/d.narc", 0, true);
    ASSERT_NE(d, kInvalidArchiveId) << "the least used archive made room";
    // Archive b has the lowest use count. Its 200000 bytes are more than the new load needs, so
    // eviction stops there and a and c remain.
    EXPECT_FALSE(IsArchiveId(b));
    EXPECT_TRUE(IsArchiveId(a));
    EXPECT_TRUE(IsArchiveId(c));
    EXPECT_EQ(Member(d, 0), Padded(small[0]));
    EXPECT_EQ(Member(a, 0), Padded(large[0]));
    // With every cached archive referenced nothing can go: the open fails and leaves no slot.
    for (uint32_t id : {a, c}) ArchiveOpen(id == a ? "e/a.narc" : "e/c.narc", 0, true);
    // Archives a and c have just been opened again and d was not released, so none of the three
    // can make room.
    EXPECT_EQ(ArchiveOpen("e/b.narc", 0, true), kInvalidArchiveId);
    EXPECT_TRUE(IsArchiveId(a) && IsArchiveId(c) && IsArchiveId(d));
    for (void* p : fill) SysMemFree(p);
}

TEST_F(ArchiveTest, BuffersComeFromTheHeapTheCallerNames) {
    SKIP_WITHOUT_ARCHIVE_HEAP();
    const auto m = Members(8);
    Put("h/m.narc", narc::Write(m, false));
    Put("h/n.narc", narc::Write(m, false));
    Put("h/f.bin", {1, 2, 3, 4, 5});
    const uint32_t whole = ArchiveOpen("h/m.narc", 0, true);
    const uint32_t streamed = ArchiveOpen("h/n.narc", 0, false);
    ASSERT_NE(whole, kInvalidArchiveId);
    ASSERT_NE(streamed, kInvalidArchiveId);
    // Heap numbers passed by the caller; each kind of load, direct and in the background, has to
    // respect them.
    for (const int heap : {0, 1}) {
        uint32_t size = 0;
        std::vector<uint8_t*> got;
        got.push_back(ArchiveReadMember(whole, 1, &size, heap));
        got.push_back(ArchiveLoadMember(streamed, 2, &size, heap));
        got.push_back(LoadWholeFile("h/f.bin", 0, &size, heap));
        got.push_back(LoadFile("h/f.bin", 0, &size, heap));
        // The requests write to these pointers, so the array has to stay in place until the
        // polling below is done.
        uint8_t* async[3] = {};
        ASSERT_TRUE(ArchiveLoadMemberAsync(whole, 0, &async[0], &size, heap));
        ASSERT_TRUE(ArchiveLoadMemberAsync(streamed, 0, &async[1], &size, heap));
        ASSERT_TRUE(LoadFileAsync("h/f.bin", 0, &async[2], &size, heap));
        PollUntilIdle();
        // Copied only after polling, when the background reads have delivered their buffers.
        got.insert(got.end(), std::begin(async), std::end(async));
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_NE(got[i], nullptr) << heap << " " << i;
            // Buffers start on a 64-byte boundary whichever call and heap they come from.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(got[i]) % 64, 0u) << heap << " " << i;
            EXPECT_EQ(Heap::Inspect(got[i]).heapId, static_cast<uint32_t>(heap)) << i;
            FreeAssetBuffer(got[i]);
        }
    }
    // An archive read whole in the background lands in the archive heap.
    Put("h/o.narc", narc::Write(m, true));
    const uint32_t background = ArchiveOpenAsync("h/o.narc", 0, false, false);
    ASSERT_NE(background, kInvalidArchiveId);
    PollUntilIdle();
    ArchiveSlotInfo info;
    ASSERT_TRUE(GetArchiveSlot(background, &info));
    ASSERT_NE(info.image, nullptr);
    EXPECT_EQ(Heap::Inspect(info.image).heapId, kHeapArchive);
    // The file is big-endian, so this also shows that a background load ends with a usable member
    // table.
    EXPECT_EQ(Member(background, 2), Padded(m[2]));
}

TEST_F(ArchiveTest, AllSlotsReferencedFailsTheOpen) {
    // Writes one file more than there are slots, so the last open finds every slot taken and
    // referenced.
    for (uint32_t i = 0; i <= kArchiveSlotCount; ++i)
        Put("s/" + std::to_string(i) + ".narc", narc::Write(Members(static_cast<uint8_t>(i), 1), false));
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i)
        ASSERT_NE(ArchiveOpen(("s/" + std::to_string(i) + ".narc").c_str(), 0, true), kInvalidArchiveId) << i;
    EXPECT_EQ(ArchiveOpen(("s/" + std::to_string(kArchiveSlotCount) + ".narc").c_str(), 0, true), kInvalidArchiveId);
}

TEST_F(ArchiveTest, AsynchronousReads) {
    const auto m = Members(5);
    Put("x.narc", narc::Write(m, true));
    Put("loose.bin", {1, 2, 3, 4, 5, 6});
    const uint32_t id = ArchiveOpenAsync("x.narc", 0, false, true);
    ASSERT_NE(id, kInvalidArchiveId);
    // The background read may finish at any moment, so the test accepts either a loading archive
    // or an idle queue.
    EXPECT_TRUE(IsArchiveLoading(id) || !IsAnyFileRequestPending());
    PollUntilIdle();
    EXPECT_FALSE(IsArchiveLoading(id));
    EXPECT_EQ(Member(id, 2), Padded(m[2]));

    const uint32_t streamed = ArchiveOpen("x.narc", 1, false);  // a second name in open mode 1
    uint8_t* outs[3] = {};
    uint32_t sizes[3] = {};
    const uint32_t sid = ArchiveOpen("x.narc", 0, false);
    // Asking for a streamed open changes nothing here: the archive is already loaded under this
    // name and mode, and the existing slot is returned.
    EXPECT_EQ(sid, id);  // found by name
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(ArchiveLoadMemberAsync(id, i, &outs[i], &sizes[i]));
    uint8_t* loose = nullptr;
    uint32_t loose_size = 0;
    EXPECT_TRUE(LoadFileAsync("loose.bin", 0, &loose, &loose_size));
    // Known at once, before the data arrives: 6 bytes rounded up to a multiple of four.
    EXPECT_EQ(loose_size, 8u);
    PollUntilIdle();
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(outs[i], nullptr);
        // Compares the member's real length and leaves the padding out.
        EXPECT_EQ(std::vector<uint8_t>(outs[i], outs[i] + m[i].size()), m[i]);
        FreeAssetBuffer(outs[i]);
    }
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose[5], 6);
    FreeAssetBuffer(loose);
    (void)streamed;
}

TEST_F(ArchiveTest, StreamedMemberRequestsShareTheStreamSafely) {
    const auto m = Members(9, 20);
    Put("s.narc", narc::Write(m, false));
    const uint32_t id = ArchiveOpen("s.narc", 0, false);
    std::vector<uint8_t*> outs(20, nullptr);
    // Shared by all the requests, because this test checks the bytes and ignores the reported
    // sizes.
    uint32_t size;
    // Twenty requests are more than the sixteen loose files that the next test gets accepted, yet
    // each one must be taken here.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_TRUE(ArchiveLoadMemberAsync(id, i, &outs[i], &size)) << i;
    PollUntilIdle();
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_NE(outs[i], nullptr) << i;
        // The members lie at different places in one stream, so a read that used another request's
        // position would deliver the wrong bytes.
        EXPECT_EQ(std::vector<uint8_t>(outs[i], outs[i] + m[i].size()), m[i]) << i;
        FreeAssetBuffer(outs[i]);
    }
}

TEST_F(ArchiveTest, SeventeenthRequestIsRefused) {
    std::vector<uint8_t*> outs(17, nullptr);
    uint32_t size;
    // Each file is filled with its own number, so swapped buffers are noticed.
    for (uint32_t i = 0; i < 17; ++i) Put("q/" + std::to_string(i), std::vector<uint8_t>(100000, static_cast<uint8_t>(i)));
    uint32_t queued = 0;
    for (uint32_t i = 0; i < 17; ++i)
        if (LoadFileAsync(("q/" + std::to_string(i)).c_str(), 0, &outs[i], &size)) ++queued;
    // Reads may finish early, but no more than 16 can ever be in flight before a poll.
    EXPECT_EQ(queued, 16u);
    // The refused request must leave its output null, since no later poll will fill it.
    EXPECT_EQ(outs[16], nullptr);
    PollUntilIdle();
    for (uint32_t i = 0; i < 16; ++i) {
        ASSERT_NE(outs[i], nullptr);
        // Index 99999 is the last byte, so the check fails on a read that stopped early.
        EXPECT_EQ(outs[i][99999], i);
        FreeAssetBuffer(outs[i]);
    }
}

TEST_F(ArchiveTest, ResourceCacheSharesRecords) {
    Put("r.narc", narc::Write(Members(4), false));
    Put("f.bin", {7, 7, 7});
    Put("g.bin", {8, 8});
    const uint32_t id = ArchiveOpen("r.narc", 0, true);
    ResDat* a = LoadResDat(id, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadResDat(id, 1), a);
    // Loading takes no reference, not even the second time. A caller that keeps the record must
    // call AddRef itself.
    EXPECT_EQ(a->RefCount(), 0);
    EXPECT_NE(LoadResDat(id, 2), a);
    // A failed read is cached as a record without data, which the next load answers without
    // reading again (the file that appears meanwhile is not read).
    ResDat* badIndex = LoadResDat(id, 9);
    ASSERT_NE(badIndex, nullptr);
    EXPECT_EQ(badIndex->data(), nullptr);
    EXPECT_EQ(badIndex->size(), 0u);
    EXPECT_EQ(LoadResDat(id, 9), badIndex);
    ResDat* missing = LoadResDatFile("missing.bin", 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->data(), nullptr);
    // Four records at this point: members 1, 2 and 9 of the archive and the missing file. The two
    // failed ones count as well.
    const size_t cached = ResDatCount();
    Put("missing.bin", {1, 2});
    EXPECT_EQ(LoadResDatFile("missing.bin", 0), missing);
    EXPECT_EQ(missing->data(), nullptr);
    EXPECT_EQ(ResDatCount(), cached);
    EXPECT_EQ(LoadResDat(kInvalidArchiveId, 1), nullptr) << "no archive: nothing to cache";
    ResDat* f = LoadResDatFile("f.bin", 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->data()[2], 7);
    a->AddRef();
    a->AddRef();
    a->Release();
    // Two AddRef calls and one Release leave one holder, so the record is still in the cache.
    EXPECT_EQ(LoadResDat(id, 1), a);
    a->Release();  // the last holder deletes it
    // Four records, plus f.bin, minus the deleted member 1, makes four again.
    EXPECT_EQ(ResDatCount(), cached);  // f.bin added, record (id, 1) deleted
    ResDat* async = LoadResDatFileAsync("g.bin");
    ASSERT_NE(async, nullptr);
    EXPECT_TRUE(async->IsAsync());
    async->AddRef();
    async->Release();  // waits for its read before freeing
}

// Shutting the cache down while a record is still held (the renderer's textures outlive it)
// leaves the holder's data readable; its last Release frees it.
TEST_F(ArchiveTest, ShutdownKeepsRecordsThatAreStillHeld) {
    Put("f.bin", {7, 7, 7});
    Put("g.bin", {8, 8});
    ResDat* held = LoadResDatFile("f.bin", 0);
    ResDat* unheld = LoadResDatFile("g.bin", 0);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(unheld, nullptr);
    held->AddRef();
    ResDatTerm();
    // Both records leave the cache, the one with a holder included; only the memory of the held
    // one lives on.
    EXPECT_EQ(ResDatCount(), 0u);
    EXPECT_EQ(held->data()[1], 7);
    // Loaded while the old record still exists, so the new one cannot happen to get the same
    // address and the comparison is reliable.
    ResDat* again = LoadResDatFile("f.bin", 0);
    EXPECT_NE(again, held) << "the cache no longer hands out the record it let go";
    held->Release();
}

// A member loaded from a whole-loaded archive is read in place: the record holds a view into the
// archive's image, and the image stays while the view lives (not evicted when the archive is
// released, not freed by the file system's shutdown); the view's end lets it go.
TEST_F(ArchiveTest, AMemberViewHoldsItsArchivesImage) {
    const auto members = Members(9);
    Put("v.narc", narc::Write(members, false));
    Put("w.narc", narc::Write(Members(5), false));
    Put("s.narc", narc::Write(Members(6), false));
    const uint64_t size = std::filesystem::file_size(root_ + "/v.narc");
    const uint32_t id = ArchiveOpen("v.narc", 0, true);
    ASSERT_NE(id, kInvalidArchiveId);
    ArchiveSlotInfo slot;
    ASSERT_TRUE(GetArchiveSlot(id, &slot));
    ResDat* r = LoadResDat(id, 1);
    ASSERT_NE(r, nullptr);
    // The reference keeps the record, and through it the view into the image, until the Release
    // further down.
    r->AddRef();
    EXPECT_GE(r->data(), slot.image);
    EXPECT_LT(r->data(), slot.image + size) << "read in place, not copied";
    EXPECT_EQ(std::vector<uint8_t>(r->data(), r->data() + r->size()), Padded(members[1]));
    // The count covers opens only and reaches 0 here, although the view still holds the image.
    EXPECT_EQ(ArchiveRelease(id), 0u);

    // Released but viewed: a load that needs room cannot evict it.
    SetArchiveMemoryProbe([] { return uint64_t{0}; });
    // The only cached archive is being viewed, so nothing can be evicted and the open fails.
    EXPECT_EQ(ArchiveOpen("w.narc", 0, true), kInvalidArchiveId);
    EXPECT_TRUE(IsArchiveId(id));
    // An archive that is viewed but released still counts as referenced memory, not as cached
    // memory that could be reclaimed.
    EXPECT_EQ(GetArchiveMemory().referenced, size);
    EXPECT_EQ(std::vector<uint8_t>(r->data(), r->data() + r->size()), Padded(members[1]));

    // The view's end (its record's last release) makes the archive evictable again.
    r->Release();
    // As in the eviction test, the first answer is no room and later ones are 1 MiB, so one
    // eviction must take place, and v.narc is the only candidate.
    int probes = 0;
    SetArchiveMemoryProbe([&] { return probes++ == 0 ? 0 : uint64_t{1} << 20; });
    EXPECT_NE(ArchiveOpen("w.narc", 0, true), kInvalidArchiveId);
    EXPECT_FALSE(IsArchiveId(id));
    SetArchiveMemoryProbe(nullptr);

    // A view held through the shutdown of the cache and the file system keeps its bytes; its end
    // frees the image.
    const uint32_t again = ArchiveOpen("v.narc", 0, true);
    ResDat* held = LoadResDat(again, 2);
    ASSERT_NE(held, nullptr);
    held->AddRef();
    ResDatTerm();
    // Both layers are shut down while the view is alive; the bytes read below are still those of
    // the archive's image.
    FileSystemTerm();
    EXPECT_EQ(std::vector<uint8_t>(held->data(), held->data() + held->size()), Padded(members[2]));
    held->Release();

    // A streamed archive has no image to view: its members are copies.
    const uint32_t streamed = ArchiveOpen("s.narc", 0, false);
    uint32_t n = 0;
    // Null tells the caller to fall back on a copy, and LoadResDat below still returns the
    // member's data.
    EXPECT_EQ(ArchiveViewMember(streamed, 0, &n), nullptr);
    ResDat* copy = LoadResDat(streamed, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(copy->data(), copy->data() + copy->size()), Padded(Members(6)[0]));
}

// Builds a table from a 12-byte header with the entry count at byte 8, then 12 bytes per entry for
// the name's CRC-32, the data offset and the size, then the data. The count is written as one
// byte, so up to 255 entries fit.
std::vector<uint8_t> Table(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    std::vector<uint8_t> t(12 + 12 * entries.size(), 0);
    t[8] = static_cast<uint8_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t crc = Crc32(entries[i].first.data(), entries[i].first.size());
        // Offsets count from the entry itself. With two entries the data begins at 36, so the
        // first entry, at 12, stores 24; after two data bytes the second, at 24, stores 38 - 24 =
        // 14.
        const uint32_t off = static_cast<uint32_t>(t.size() - (12 + 12 * i));
        std::memcpy(&t[12 + 12 * i], &crc, 4);
        std::memcpy(&t[16 + 12 * i], &off, 4);
        const uint32_t n = static_cast<uint32_t>(entries[i].second.size());
        std::memcpy(&t[20 + 12 * i], &n, 4);
        t.insert(t.end(), entries[i].second.begin(), entries[i].second.end());
    }
    return t;
}

TEST_F(ArchiveTest, ResourceTables) {
    const auto t = Table({{"alpha", {1, 2}}, {"beta", {3, 4, 5}}});
    {
        ResDatTable table(WrapResDat(t.data(), static_cast<uint32_t>(t.size())));
        uint32_t size = 0;
        const uint8_t* p = table.Find("beta", &size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(size, 3u);
        EXPECT_EQ(p[0], 3);
        EXPECT_EQ(table.Find("gamma", &size), nullptr);
    }
    auto bad = t;
    // The table is 41 bytes long, while 200 entries would need 12 + 200 * 12 = 2412. The search
    // has to be limited by the real size, not by the count.
    bad[8] = 200;  // count past the data
    // Byte 16 is the low byte of the first offset: 0xF0 is 240, and 12 + 240 = 252 lies beyond the
    // 41 bytes.
    bad[16] = 0xF0;  // first entry's offset past the data
    ResDatTable table(WrapResDat(bad.data(), static_cast<uint32_t>(bad.size())));
    uint32_t size = 0;
    EXPECT_EQ(table.Find("alpha", &size), nullptr);
    // A bad entry is refused on its own; the intact one after it is still found.
    EXPECT_NE(table.Find("beta", &size), nullptr);
    // A header alone with a count of 0 is a valid empty table: each lookup returns null.
    const std::vector<uint8_t> empty(12, 0);
    ResDatTable none(WrapResDat(empty.data(), 12));
    EXPECT_EQ(none.Find("alpha", &size), nullptr);
}

}  // namespace
}  // namespace gumo::file
