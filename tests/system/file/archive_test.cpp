#include "src/system/file/archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "src/system/core/crc.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"

namespace gumo::file {
namespace {

std::vector<std::vector<uint8_t>> Members(uint8_t seed, size_t n = 3) {
    std::vector<std::vector<uint8_t>> m;
    for (size_t i = 0; i < n; ++i) {
        std::vector<uint8_t> b(5 + i * 7);
        for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(seed + i * 31 + k);
        m.push_back(b);
    }
    return m;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_arc_XXXXXX";
        root_ = mkdtemp(tmpl);
        old_root_ = GetAssetRoot();
        SetAssetRoot(root_);
        SetLanguage(0);
        FileSystemInit();
        ResDatInit();
    }
    void TearDown() override {
        ResDatTerm();
        FileSystemTerm();
        SetArchiveMemoryProbe(nullptr);
        SetAssetRoot(old_root_);
        std::filesystem::remove_all(root_);
    }
    void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
        std::ofstream out(root_ + "/" + rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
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
        FileSystemTerm();
    }
}

TEST_F(ArchiveTest, IdsAndReferenceCounts) {
    Put("common/loading.narc", narc::Write(Members(1), false));
    const uint32_t id = ArchiveOpen("common/loading.narc", 0, true);
    EXPECT_EQ(id, 0x8061AC00u);  // CRC-16 0x61AC, slot 0
    EXPECT_EQ(FileNameId("common/loading.narc"), 0x800061ACu);
    EXPECT_EQ(ArchiveFileId(id, 5), 0x61AC0005u);
    EXPECT_EQ(ArchiveOpen("common/loading.narc", 0, true), id);
    ArchiveSlotInfo info;
    ASSERT_TRUE(GetArchiveSlot(id, &info));
    EXPECT_EQ(info.references, 2u);
    EXPECT_EQ(ArchiveRelease(id), 1u);
    EXPECT_EQ(ArchiveRelease(id), 0u);
    EXPECT_EQ(ArchiveRelease(id), 0u);
    EXPECT_TRUE(IsArchiveId(id));  // stays cached

    const struct {
        uint32_t value;
        bool is_archive;
    } cases[] = {{id, true}, {id & 0x7FFFFFFF, false}, {0x800061AC, false}, {0x8061AC01, false},
                 {0x806100FF, false}, {0x00000000, false}, {0x9061AC00, false}};
    for (const auto& c : cases) EXPECT_EQ(IsArchiveId(c.value), c.is_archive) << std::hex << c.value;
    // A name id (low byte 0xAC = 172) never indexes past the 80 slots.
    EXPECT_EQ(ArchiveLoadMember(0x800061AC, 0, nullptr), nullptr);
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
    EXPECT_EQ(ArchiveOpen("ok.narc", 0, true) & 0xFF, 0u);  // slot 0 is still free
}

TEST_F(ArchiveTest, PackedMembersAreRefused) {
    std::vector<uint8_t> comp = {'C', 'O', 'M', 'P', 0x01, 0x23, 0x01, 0x00, 1, 2, 3, 4};
    Put("p.narc", narc::Write({comp, {9, 9}}, false));
    const uint32_t id = ArchiveOpen("p.narc", 0, false);
    ASSERT_NE(id, kInvalidArchiveId);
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
    int evictions = 0;
    SetArchiveMemoryProbe([&] { return evictions++ == 0 ? 0 : uint64_t{1} << 20; });
    ids[3] = ArchiveOpen("e/3.narc", 0, true);
    ASSERT_NE(ids[3], kInvalidArchiveId);
    EXPECT_FALSE(IsArchiveId(ids[1]));  // least used
    EXPECT_TRUE(IsArchiveId(ids[0]));
    EXPECT_TRUE(IsArchiveId(ids[2]));
    // When nothing can be evicted the open fails instead of looping.
    SetArchiveMemoryProbe([] { return uint64_t{0}; });
    ArchiveOpen("e/0.narc", 0, true);  // referenced again
    EXPECT_EQ(ArchiveOpen("e/1.narc", 0, true), kInvalidArchiveId);
}

TEST_F(ArchiveTest, ReleasedArchivesBeyondTheCacheLimitAreEvictedAtTheNextWholeLoad) {
    // Four archives of 4000-odd bytes each; the cache may keep about two released ones.
    std::vector<std::vector<uint8_t>> big(1, std::vector<uint8_t>(4000, 7));
    for (int i = 0; i < 4; ++i) Put("c/" + std::to_string(i) + ".narc", narc::Write(big, false));
    const uint64_t size = std::filesystem::file_size(root_ + "/c/0.narc");
    const uint64_t old = SetArchiveCacheLimit(2 * size);
    uint32_t ids[4];
    for (int i = 0; i < 3; ++i) ids[i] = ArchiveOpen(("c/" + std::to_string(i) + ".narc").c_str(), 0, true);
    ArchiveOpen("c/1.narc", 0, true);  // 1 and 2 are used twice, so 0 is the least used
    ArchiveOpen("c/2.narc", 0, true);
    EXPECT_EQ(GetArchiveMemory().referenced, 3 * size);
    for (uint32_t id : {ids[0], ids[1], ids[1], ids[2], ids[2]}) ArchiveRelease(id);
    // Released, all three stay cached until a whole load needs the room.
    EXPECT_EQ(GetArchiveMemory().cached, 3 * size);
    EXPECT_TRUE(IsArchiveId(ids[0]));
    ids[3] = ArchiveOpen("c/3.narc", 0, true);
    ASSERT_NE(ids[3], kInvalidArchiveId);
    EXPECT_FALSE(IsArchiveId(ids[0]));
    EXPECT_TRUE(IsArchiveId(ids[1]));
    EXPECT_TRUE(IsArchiveId(ids[2]));
    const ArchiveMemory m = GetArchiveMemory();
    EXPECT_EQ(m.cached, 2 * size);
    EXPECT_EQ(m.referenced, size);
    // A referenced archive is never evicted, whatever the limit.
    SetArchiveCacheLimit(0);
    ArchiveOpen("c/0.narc", 0, true);
    EXPECT_FALSE(IsArchiveId(ids[1]));
    EXPECT_FALSE(IsArchiveId(ids[2]));
    EXPECT_TRUE(IsArchiveId(ids[3]));
    EXPECT_EQ(Member(ids[3], 0), Padded(big[0]));
    SetArchiveCacheLimit(old);
}

TEST_F(ArchiveTest, LargeWholeArchivesAreReadMemberByMemberButAnswerAtOnce) {
    // 1 MiB and more: the members come from the open file, and an asynchronous member load
    // still completes during the call, as for an archive held in memory.
    std::vector<std::vector<uint8_t>> members = Members(9, 2);
    members.push_back(std::vector<uint8_t>(uint64_t{4} << 20, 0x5A));
    Put("big.narc", narc::Write(members, false));
    SetArchiveMemoryProbe([] { return uint64_t{0}; });  // no memory to spare: the open needs none
    const uint32_t id = ArchiveOpen("big.narc", 0, true);
    ASSERT_NE(id, kInvalidArchiveId);
    const ArchiveMemory m = GetArchiveMemory();
    EXPECT_EQ(m.referenced + m.cached + m.kept, 0u);
    EXPECT_EQ(Member(id, 1), Padded(members[1]));
    uint8_t* out = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(ArchiveLoadMemberAsync(id, 0, &out, &size));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out, out + size), Padded(members[0]));
    FreeAssetBuffer(out);
    EXPECT_EQ(Member(id, 2).size(), members[2].size());
    ArchiveRelease(id);
    EXPECT_TRUE(IsArchiveId(id));  // released, it stays cached like any archive
}

TEST_F(ArchiveTest, AllSlotsReferencedFailsTheOpen) {
    for (uint32_t i = 0; i <= kArchiveSlotCount; ++i)
        Put("s/" + std::to_string(i) + ".narc", narc::Write(Members(static_cast<uint8_t>(i), 1), false));
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i)
        ASSERT_NE(ArchiveOpen(("s/" + std::to_string(i) + ".narc").c_str(), 0, true), kInvalidArchiveId) << i;
    EXPECT_EQ(ArchiveOpen(("s/" + std::to_string(kArchiveSlotCount) + ".narc").c_str(), 0, true), kInvalidArchiveId);
}

void PollUntilIdle() {
    for (int i = 0; i < 5000 && IsAnyFileRequestPending(); ++i) {
        FileRequestPoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(ArchiveTest, AsynchronousReads) {
    const auto m = Members(5);
    Put("x.narc", narc::Write(m, true));
    Put("loose.bin", {1, 2, 3, 4, 5, 6});
    const uint32_t id = ArchiveOpenAsync("x.narc", 0, false, true);
    ASSERT_NE(id, kInvalidArchiveId);
    EXPECT_TRUE(IsArchiveLoading(id) || !IsAnyFileRequestPending());
    PollUntilIdle();
    EXPECT_FALSE(IsArchiveLoading(id));
    EXPECT_EQ(Member(id, 2), Padded(m[2]));

    const uint32_t streamed = ArchiveOpen("x.narc", 1, false);  // a second name in open mode 1
    uint8_t* outs[3] = {};
    uint32_t sizes[3] = {};
    const uint32_t sid = ArchiveOpen("x.narc", 0, false);
    EXPECT_EQ(sid, id);  // found by name
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(ArchiveLoadMemberAsync(id, i, &outs[i], &sizes[i]));
    uint8_t* loose = nullptr;
    uint32_t loose_size = 0;
    EXPECT_TRUE(LoadFileAsync("loose.bin", 0, &loose, &loose_size));
    EXPECT_EQ(loose_size, 8u);
    PollUntilIdle();
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(outs[i], nullptr);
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
    uint32_t size;
    for (uint32_t i = 0; i < 20; ++i) EXPECT_TRUE(ArchiveLoadMemberAsync(id, i, &outs[i], &size)) << i;
    PollUntilIdle();
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_NE(outs[i], nullptr) << i;
        EXPECT_EQ(std::vector<uint8_t>(outs[i], outs[i] + m[i].size()), m[i]) << i;
        FreeAssetBuffer(outs[i]);
    }
}

TEST_F(ArchiveTest, SeventeenthRequestIsRefused) {
    std::vector<uint8_t*> outs(17, nullptr);
    uint32_t size;
    for (uint32_t i = 0; i < 17; ++i) Put("q/" + std::to_string(i), std::vector<uint8_t>(100000, static_cast<uint8_t>(i)));
    uint32_t queued = 0;
    for (uint32_t i = 0; i < 17; ++i)
        if (LoadFileAsync(("q/" + std::to_string(i)).c_str(), 0, &outs[i], &size)) ++queued;
    // Reads may finish early, but no more than 16 can ever be in flight before a poll.
    EXPECT_EQ(queued, 16u);
    EXPECT_EQ(outs[16], nullptr);
    PollUntilIdle();
    for (uint32_t i = 0; i < 16; ++i) {
        ASSERT_NE(outs[i], nullptr);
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
    EXPECT_EQ(a->RefCount(), 0);
    EXPECT_NE(LoadResDat(id, 2), a);
    EXPECT_EQ(LoadResDat(id, 9), nullptr);  // bad index: nothing cached
    EXPECT_EQ(LoadResDatFile("missing.bin", 0), nullptr);
    const size_t cached = ResDatCount();
    EXPECT_EQ(LoadResDatFile("missing.bin", 0), nullptr);
    EXPECT_EQ(ResDatCount(), cached);
    ResDat* f = LoadResDatFile("f.bin", 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->data()[2], 7);
    a->AddRef();
    a->AddRef();
    a->Release();
    EXPECT_EQ(LoadResDat(id, 1), a);
    a->Release();  // the last holder deletes it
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
    EXPECT_EQ(ResDatCount(), 0u);
    EXPECT_EQ(held->data()[1], 7);
    ResDat* again = LoadResDatFile("f.bin", 0);
    EXPECT_NE(again, held) << "the cache no longer hands out the record it let go";
    held->Release();
}

std::vector<uint8_t> Table(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    std::vector<uint8_t> t(12 + 12 * entries.size(), 0);
    t[8] = static_cast<uint8_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t crc = Crc32(entries[i].first.data(), entries[i].first.size());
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
    bad[8] = 200;  // count past the data
    bad[16] = 0xF0;  // first entry's offset past the data
    ResDatTable table(WrapResDat(bad.data(), static_cast<uint32_t>(bad.size())));
    uint32_t size = 0;
    EXPECT_EQ(table.Find("alpha", &size), nullptr);
    EXPECT_NE(table.Find("beta", &size), nullptr);
    const std::vector<uint8_t> empty(12, 0);
    ResDatTable none(WrapResDat(empty.data(), 12));
    EXPECT_EQ(none.Find("alpha", &size), nullptr);
}

}  // namespace
}  // namespace gumo::file
