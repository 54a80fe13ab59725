#include "src/system/core/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace gumo {
namespace {

constexpr size_t H = Heap::kHeaderSize;

// A heap formatted over a plain buffer, so the algorithm runs under the sanitizers too.
class HeapTest : public ::testing::Test {
protected:
    void Make(size_t bytes) {
        buffer_.reset(new (std::align_val_t(64)) uint8_t[bytes]);
        ASSERT_TRUE(heap_.Format(buffer_.get(), bytes, 0));
        Check();
    }
    void Check() {
        const char* why = "";
        ASSERT_TRUE(heap_.Validate(&why)) << why;
    }
    std::vector<Heap::BlockInfo> Blocks() {
        std::vector<Heap::BlockInfo> v(heap_.Blocks(nullptr, 0));
        heap_.Blocks(v.data(), v.size());
        return v;
    }
    static const uint8_t* HeaderOf(const void* p) { return static_cast<const uint8_t*>(Heap::Inspect(p).header); }

    struct AlignedDelete {
        void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(64)); }
    };
    std::unique_ptr<uint8_t[], AlignedDelete> buffer_;
    Heap heap_;
};

TEST_F(HeapTest, FormatsOneFreeBlockMinusTwoHeaders) {
    Make(4096);
    EXPECT_EQ(heap_.ArenaSize(), 4096 - 2 * H);
    uint64_t largest = 0, total = 0;
    heap_.GetFreeStats(&largest, &total);
    EXPECT_EQ(largest, 4096 - 2 * H);
    EXPECT_EQ(total, largest);
    Heap tiny;
    uint8_t small[100];
    EXPECT_FALSE(tiny.Format(small, sizeof small, 0));
    EXPECT_EQ(tiny.Alloc(16, 4, false, 0, 0), nullptr);  // unformatted heap yields null
}

TEST_F(HeapTest, ZeroSizeAndNull) {
    Make(4096);
    EXPECT_EQ(heap_.Alloc(0, 4, false, 0, 0), nullptr);
    EXPECT_TRUE(heap_.Free(nullptr));
    EXPECT_EQ(heap_.Alloc(8192, 4, false, 0, 0), nullptr);  // nothing fits
    EXPECT_EQ(heap_.Alloc(16, 48, false, 0, 0), nullptr);   // not a power of two
    Check();
}

TEST_F(HeapTest, ExactFitAndSmallRemainderTakeTheWholeBlock) {
    // Hole sizes (payload) and requests: a remainder of H or less is not split off.
    struct Case {
        size_t hole, request;
        uint64_t wantSize;
    } cases[] = {
        {112, 112, 112},       // exact fit
        {112 + H, 112, 112 + H},  // remainder exactly H: whole block
        {112 + H + 16, 112, 112},  // remainder H + 16: split
    };
    for (const Case& c : cases) {
        Make(8192);
        void* a = heap_.Alloc(c.hole, 4, false, 0, 0);
        void* fence = heap_.Alloc(64, 4, false, 0, 0);
        ASSERT_TRUE(a && fence);
        ASSERT_TRUE(heap_.Free(a));
        void* b = heap_.Alloc(c.request, 4, false, 0, 0);
        EXPECT_EQ(b, a) << c.hole;  // the hole is the best fit
        EXPECT_EQ(Heap::Inspect(b).size, c.wantSize) << c.hole;
        Check();
    }
}

TEST_F(HeapTest, BestFitPicksTheSmallestFittingHole) {
    Make(16384);
    std::vector<void*> p;
    for (size_t s : {256, 64, 512, 128, 64}) {
        p.push_back(heap_.Alloc(s, 4, false, 0, 0));
        p.push_back(heap_.Alloc(32, 4, false, 0, 0));  // fences keep the holes apart
    }
    for (int i : {0, 2, 4, 6}) ASSERT_TRUE(heap_.Free(p[i]));  // holes of 256, 64, 512, 128
    EXPECT_EQ(heap_.Alloc(100, 4, false, 0, 0), p[6]);          // the 128 hole
    EXPECT_EQ(heap_.Alloc(60, 4, false, 0, 0), p[2]);           // the 64 hole
    EXPECT_EQ(heap_.Alloc(300, 4, false, 0, 0), p[4]);          // the 512 hole (split)
    Check();
}

TEST_F(HeapTest, TopDownAllocationsDescendFromTheTop) {
    Make(8192);
    const uint8_t* end = buffer_.get() + 8192 - H;  // the terminal header
    void* a = heap_.Alloc(100, 4, false, 1, 0);
    void* b = heap_.Alloc(100, 4, false, 1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(HeaderOf(a) + H + Heap::Inspect(a).size, end);  // payload ends at the old block's end
    EXPECT_LT(HeaderOf(b), HeaderOf(a));
    EXPECT_EQ(HeaderOf(b) + H + Heap::Inspect(b).size, HeaderOf(a));
    void* low = heap_.Alloc(100, 4, false, 0, 0);  // best fit keeps the low end
    EXPECT_EQ(HeaderOf(low), buffer_.get());
    Check();
}

TEST_F(HeapTest, AlignmentIsHonouredAndReleaseFreesTheWholeBlock) {
    for (uint32_t align : {4u, 8u, 16u, 64u, 256u, 4096u}) {
        Make(65536);
        void* a = heap_.Alloc(10, 4, false, 0, 0);  // shift the next payload off any alignment
        void* p = heap_.Alloc(100, align, false, 0, 0);
        ASSERT_NE(p, nullptr) << align;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max(align, 16u), 0u) << align;
        uint32_t dist;
        std::memcpy(&dist, static_cast<uint8_t*>(p) - 4, 4);
        EXPECT_EQ(static_cast<uint8_t*>(p) - dist, HeaderOf(p));
        std::memset(p, 0xAB, 100);  // the whole request is usable
        ASSERT_TRUE(heap_.Free(p));
        ASSERT_TRUE(heap_.Free(a));
        uint64_t largest;
        heap_.GetFreeStats(&largest, nullptr);
        EXPECT_EQ(largest, heap_.ArenaSize()) << align;
        Check();
    }
}

TEST_F(HeapTest, CoalescesWithBothNeighbours) {
    Make(8192);
    void* a = heap_.Alloc(64, 4, false, 0, 0);
    void* b = heap_.Alloc(64, 4, false, 0, 0);
    void* c = heap_.Alloc(64, 4, false, 0, 0);
    void* fence = heap_.Alloc(64, 4, false, 0, 0);
    ASSERT_TRUE(heap_.Free(a));
    ASSERT_TRUE(heap_.Free(c));
    ASSERT_TRUE(heap_.Free(b));  // between two free neighbours
    const auto blocks = Blocks();
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].free);
    EXPECT_EQ(blocks[0].size, 64 * 3 + 2 * H);
    EXPECT_FALSE(blocks[1].free);
    ASSERT_TRUE(heap_.Free(fence));
    EXPECT_EQ(Blocks().size(), 1u);
    Check();
}

TEST_F(HeapTest, GroupTagsArrayFlagAndHeapId) {
    buffer_.reset(new (std::align_val_t(64)) uint8_t[4096]);
    ASSERT_TRUE(heap_.Format(buffer_.get(), 4096, 7));
    void* a = heap_.Alloc(32, 4, true, 0, 4);
    void* b = heap_.Alloc(32, 4, false, 0, 600);  // stored as the highest tag
    EXPECT_EQ(Heap::Inspect(a).group, 4);
    EXPECT_TRUE(Heap::Inspect(a).array);
    EXPECT_EQ(Heap::Inspect(a).heapId, 7u);
    EXPECT_EQ(Heap::Inspect(b).group, kGroupMax);
    EXPECT_FALSE(Heap::Inspect(b).array);
    ASSERT_TRUE(heap_.Free(a));
    EXPECT_EQ(Blocks()[0].group, kGroupFree);
    Check();
}

TEST_F(HeapTest, SecondReleaseAndForeignPointersAreRefused) {
    Make(4096);
    void* a = heap_.Alloc(64, 4, false, 0, 0);
    void* b = heap_.Alloc(64, 4, false, 0, 0);
    ASSERT_TRUE(heap_.Free(a));
    EXPECT_FALSE(heap_.Free(a));
    alignas(16) uint8_t foreign[128] = {};
    foreign[60] = 48;  // a plausible distance, but not inside the arena
    EXPECT_FALSE(heap_.Free(foreign + 64));
    EXPECT_EQ(heap_.LiveCount(), 1u);
    ASSERT_TRUE(heap_.Free(b));
    Check();
}

// Random allocations and releases in both directions, checked against a model of the live
// blocks: the chosen block must be the best fit (or the highest fit from the top), live blocks
// never overlap or change, and a failure means no free block was large enough.
TEST_F(HeapTest, RandomisedRunMatchesTheModel) {
    Make(1 << 20);
    std::mt19937 rng(12345);
    struct Live {
        size_t size;
        uint8_t fill;
    };
    std::map<uint8_t*, Live> live;
    for (int step = 0; step < 6000; ++step) {
        const bool alloc = live.empty() || rng() % 100 < 55;
        if (alloc) {
            const size_t size = 1 + rng() % (rng() % 8 == 0 ? 20000 : 300);
            const uint32_t align = (rng() % 6 == 0) ? 64u : 4u;
            const uint32_t dir = rng() % 4 == 0 ? 1u : 0u;
            uint64_t need = (size + 15) & ~uint64_t{15};
            if (align > 16) need += align - 16;
            // What the model expects.
            const auto before = Blocks();
            const Heap::BlockInfo* want = nullptr;
            for (const auto& b : before) {
                if (!b.free || b.size < need) continue;
                if (dir == 0 ? (!want || b.size < want->size) : true) want = &b;  // dir 1: the highest
            }
            auto* p = static_cast<uint8_t*>(heap_.Alloc(size, align, false, dir, 3));
            if (!want) {
                ASSERT_EQ(p, nullptr) << step;
                continue;
            }
            ASSERT_NE(p, nullptr) << step;
            const auto info = Heap::Inspect(p);
            if (dir == 0) {
                // Any block of the minimal fitting size is a correct best fit.
                bool ok = false;
                for (const auto& b : before)
                    ok |= b.free && b.size == want->size && b.header == info.header;
                EXPECT_TRUE(ok) << step;
            } else {
                const auto* wantEnd = static_cast<const uint8_t*>(want->header) + H + want->size;
                EXPECT_EQ(static_cast<const uint8_t*>(info.header) + H + info.size, wantEnd) << step;
            }
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max<uint32_t>(align, 16), 0u);
            const uint8_t fill = static_cast<uint8_t>(rng());
            std::memset(p, fill, size);
            live[p] = {size, fill};
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            for (size_t i = 0; i < it->second.size; ++i)
                ASSERT_EQ(it->first[i], it->second.fill) << "block overwritten at step " << step;
            ASSERT_TRUE(heap_.Free(it->first));
            live.erase(it);
        }
        if (step % 200 == 0) Check();
    }
    EXPECT_EQ(heap_.LiveCount(), live.size());
    for (auto& [p, l] : live) ASSERT_TRUE(heap_.Free(p));
    EXPECT_EQ(Blocks().size(), 1u);
    Check();
}

// The size-class index must choose exactly the blocks that a walk of the sorted free list
// chooses: run one script on an indexed and a plain heap and compare every placement. Offsets
// compare only when both buffers are aligned to the script's largest alignment.
TEST(HeapIndex, ChoosesExactlyWhatTheListWalkChooses) {
    constexpr size_t kBytes = 1 << 20;
    constexpr uint32_t kLargestAlignment = 128;
    struct AlignedDelete {
        void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(kLargestAlignment)); }
    };
    std::unique_ptr<uint8_t[], AlignedDelete> bufA(new (std::align_val_t(kLargestAlignment)) uint8_t[kBytes]);
    std::unique_ptr<uint8_t[], AlignedDelete> bufB(new (std::align_val_t(kLargestAlignment)) uint8_t[kBytes]);
    Heap indexed, plain;
    plain.SetIndexed(false);
    ASSERT_TRUE(indexed.Format(bufA.get(), kBytes, 0));
    ASSERT_TRUE(plain.Format(bufB.get(), kBytes, 0));
    std::mt19937 rng(99);
    std::vector<size_t> live;  // offsets into the buffers
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || rng() % 100 < 52) {
            // Few distinct sizes, so equal-size ties are common.
            const size_t size = (rng() % 3 == 0) ? 16 * (1 + rng() % 8) : 1 + rng() % (rng() % 10 == 0 ? 9000 : 600);
            const uint32_t dir = rng() % 5 == 0 ? 1u : 0u;
            const uint32_t align = rng() % 7 == 0 ? kLargestAlignment : 4u;
            auto* a = static_cast<uint8_t*>(indexed.Alloc(size, align, false, dir, 1));
            auto* b = static_cast<uint8_t*>(plain.Alloc(size, align, false, dir, 1));
            ASSERT_EQ(a == nullptr, b == nullptr) << step;
            if (!a) continue;
            ASSERT_EQ(a - bufA.get(), b - bufB.get()) << step;
            live.push_back(static_cast<size_t>(a - bufA.get()));
        } else {
            const size_t i = rng() % live.size();
            ASSERT_TRUE(indexed.Free(bufA.get() + live[i]));
            ASSERT_TRUE(plain.Free(bufB.get() + live[i]));
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0) {
            const char* why = "";
            ASSERT_TRUE(indexed.Validate(&why)) << why << " at step " << step;
        }
    }
    const char* why = "";
    EXPECT_TRUE(indexed.Validate(&why)) << why;
    EXPECT_TRUE(plain.Validate(&why)) << why;
}

TEST(SysMem, SettingsAndProcessHeap) {
    SysMemInit();
    const uint16_t oldTag = SysMemSetGroupTag(600);
    EXPECT_EQ(SysMemSetGroupTag(oldTag), kGroupMax);
    const uint32_t oldDir = SysMemSetDirection(1);
    EXPECT_EQ(SysMemGetDirection(), 1u);
    SysMemSetDirection(oldDir);
    EXPECT_EQ(SysMemGetCurrentHeap(), 0u);
    EXPECT_EQ(SysMemSetCurrentHeap(1), 0u);
    EXPECT_EQ(SysMemSetCurrentHeap(0), 1u);
    EXPECT_EQ(SysMemAlloc(0, 0, 4, false), nullptr);
    EXPECT_EQ(SysMemAlloc(16, 40, 4, false), nullptr);  // no such heap
    void* p = SysMemAlloc(1000, kCurrentHeap, 64, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    std::memset(p, 1, 1000);
    SysMemFree(p);
    SysMemFree(nullptr);
    auto* obj = new (kHeapArchive, 16) std::vector<int>(10, 3);
    EXPECT_EQ((*obj)[9], 3);
    delete obj;
}

// What the archive loader asks before a whole load: the archive heap's largest free block. The
// system allocator's build has no arena to run short of.
TEST(SysMem, FreeStatsOfTheArchiveHeap) {
    SysMemInit();
    uint64_t largest = 0, total = 0;
    SysMemGetFreeStats(kHeapArchive, &largest, &total);
    if (SysMemUsesSystemAllocator()) {
        EXPECT_EQ(largest, UINT64_MAX);
        EXPECT_EQ(total, UINT64_MAX);
    } else {
        EXPECT_LE(largest, total);
        EXPECT_LE(total, uint64_t{0x40000000});
        void* p = SysMemAlloc(uint64_t{64} << 20, kHeapArchive, 64, false);
        ASSERT_NE(p, nullptr);
        uint64_t after = 0;
        SysMemGetFreeStats(kHeapArchive, &after, nullptr);
        EXPECT_LE(after, largest - (uint64_t{64} << 20));
        SysMemFree(p);
    }
    SysMemGetFreeStats(kHeapCount + 1, &largest, &total);
    EXPECT_EQ(largest, 0u);
    EXPECT_EQ(total, 0u);
}

TEST(SysMem, FailedNewThrows) {
    if (SysMemUsesSystemAllocator()) GTEST_SKIP() << "the operators are the system's in this build";
    EXPECT_THROW((void)::operator new(size_t{1} << 40), std::bad_alloc);
    EXPECT_EQ(::operator new(size_t{1} << 40, std::nothrow), nullptr);
    auto* p = new (kHeapGeneral, 16) int(5);
    EXPECT_EQ(Heap::Inspect(p).heapId, kHeapGeneral);
    delete p;
}

}  // namespace
}  // namespace gumo
