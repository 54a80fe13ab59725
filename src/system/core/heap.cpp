/*
 * Manages arenas as blocks laid end to end, each linked by address and, while free, also in a list
 * sorted by size. The global operators pass through SysMemAlloc, which resolves the heap id, takes
 * the shared lock and lets Heap::Alloc unlink or split a free block. SysMemFree finds the arena
 * that contains the pointer, and Heap::Free steps back to the header and merges with free
 * neighbours. The size-class index only shortens searches of the free list, so a change to a free
 * block's size or links must update the index too. The arenas are formatted once, by SysMemInit or
 * by the first allocation, whichever comes first.
 */
#include "src/system/core/heap.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "src/system/core/log.h"

#if defined(GUMO_SYSTEM_ALLOCATOR) && GUMO_SYSTEM_ALLOCATOR
#define GUMO_OWN_HEAP 0
#else
// Defined as 0 or 1 in both cases, so it serves in #if and also as a value in
// SysMemUsesSystemAllocator.
#define GUMO_OWN_HEAP 1
#endif

namespace gumo {

// Sits directly before its payload. At 48 bytes, a multiple of 16, it keeps the payload aligned
// whenever the header is.
struct Heap::BlockHeader {
    BlockHeader* prev;      // address order
    BlockHeader* next;
    BlockHeader* prevFree;  // size-sorted free list (null while allocated)
    BlockHeader* nextFree;
    // Sizes are multiples of 16, so bit 0 is spare for the free mark; read the size through
    // SizeOf, which masks it off.
    uint64_t size;          // payload bytes; bit 0 set while free
    uint16_t flags;         // bit 0 array, bits 2-6 heap id, bits 7-15 group tag
    uint16_t pad;
    // Occupies bytes 44-47, the last of the header, so for an unpadded pointer the word at p - 4
    // is this field and holds 48.
    uint32_t distance;      // for a 16-aligned pointer: the u32 just before it
};
static_assert(sizeof(Heap::BlockHeader) == Heap::kHeaderSize);

namespace {

using Block = Heap::BlockHeader;
constexpr size_t H = Heap::kHeaderSize;
// Bounds the request so that rounding it up and adding alignment padding cannot overflow 64 bits.
constexpr uint64_t kMaxRequest = uint64_t{1} << 46;

uint64_t SizeOf(const Block* b) { return b->size & ~uint64_t{1}; }
bool IsFree(const Block* b) { return (b->size & 1) != 0; }
uint16_t GroupOf(const Block* b) { return static_cast<uint16_t>(b->flags >> 7); }
// For example, an array block of heap 1 with group 3 gives 1 | 4 | 384 = 389. Bit 1 stays zero.
uint16_t MakeFlags(bool array, uint32_t heapId, uint16_t group) {
    return static_cast<uint16_t>((array ? 1u : 0u) | ((heapId & 31u) << 2) | (static_cast<uint32_t>(group & 511u) << 7));
}
uint8_t* Bytes(Block* b) { return reinterpret_cast<uint8_t*>(b); }
Block* At(uint8_t* p) { return reinterpret_cast<Block*>(p); }

}  // namespace

// Clears all state before checking the memory, so a failed format leaves an empty heap whose Alloc
// returns null.
bool Heap::Format(void* arena, size_t bytes, uint32_t id) {
    first_ = terminal_ = freeList_ = freeTail_ = nullptr;
    for (auto& h : binHead_) h = nullptr;
    for (auto& m : binMask_) m = 0;
    arenaSize_ = 0;
    live_ = 0;
    id_ = id & 31u;
    if (!arena) return false;
    // Start and end on granule boundaries.
    uintptr_t start = (reinterpret_cast<uintptr_t>(arena) + kGranule - 1) & ~uintptr_t{kGranule - 1};
    // The start rounds up and the end rounds down, so the heap stays inside the caller's memory.
    // An arena at 0x1008 of 0x1000 bytes runs from 0x1010 to 0x2000, which leaves 4080 - 96 = 3984
    // payload bytes.
    uintptr_t end = (reinterpret_cast<uintptr_t>(arena) + bytes) & ~uintptr_t{kGranule - 1};
    if (end <= start || end - start < 3 * H) return false;
    first_ = reinterpret_cast<Block*>(start);
    terminal_ = reinterpret_cast<Block*>(end - H);
    arenaSize_ = (end - start) - 2 * H;
    *first_ = Block{nullptr, terminal_, nullptr, nullptr, arenaSize_ | 1, MakeFlags(false, id_, kGroupFree), 0, 0};
    *terminal_ = Block{first_, nullptr, nullptr, nullptr, 0, MakeFlags(false, id_, kGroupTerminal), 0, 0};
    InsertFree(first_);
    return true;
}

// The terminal header is outside the range, so a pointer to it is not owned, and an unformatted
// heap owns nothing.
bool Heap::Owns(const void* p) const {
    if (!first_) return false;
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= reinterpret_cast<const uint8_t*>(first_) && b < reinterpret_cast<const uint8_t*>(terminal_);
}

// Below 4096 each 16-byte step has its own class, so 4000 gives 250 and all blocks of that class
// are equal. From 4096 on a class spans a power of two: 4096-8191 is 256, 8192-16383 is 257.
int Heap::BinOf(uint64_t size) {
    if (size < 4096) return static_cast<int>(size >> 4);
    const int log2 = 63 - __builtin_clzll(size);
    const int bin = 256 + (log2 - 12);
    return bin < kBins ? bin : kBins - 1;
}

// Returns the head of the class or of the next class in use. From 4096 bytes on, that head can be
// smaller than the size wanted, so callers must still walk forward comparing sizes.
Heap::BlockHeader* Heap::FirstAtLeast(int bin) const {
    if (binHead_[bin]) return binHead_[bin];
    for (int w = (bin + 1) / 64, first = bin + 1; w < kBins / 64; ++w, first = w * 64) {
        // The shift hides classes below first in the starting word only. For bin 70, first is 71
        // and the shift of 7 drops bits 0-6 of word 1, which are classes 64-70; later words shift
        // by 0.
        uint64_t bits = binMask_[w] & (~uint64_t{0} << (first - w * 64));
        if (bits) return binHead_[w * 64 + __builtin_ctzll(bits)];
    }
    return nullptr;
}

// Must run while b still has its old size and links: the size selects the class and nextFree
// supplies the new head.
void Heap::IndexRemove(Block* b) {
    const int k = BinOf(SizeOf(b));
    if (binHead_[k] != b) return;
    Block* n = b->nextFree;
    // The list is sorted, so if the next entry is of another class, no block of this class is
    // left.
    binHead_[k] = (n && BinOf(SizeOf(n)) == k) ? n : nullptr;
    if (!binHead_[k]) binMask_[k / 64] &= ~(uint64_t{1} << (k % 64));
}

// Must run after b is linked and sized, because prevFree decides whether b heads its class.
void Heap::IndexAdd(Block* b) {
    const int k = BinOf(SizeOf(b));
    if (b->prevFree && BinOf(SizeOf(b->prevFree)) == k) return;  // not the first of its class
    binHead_[k] = b;
    binMask_[k / 64] |= uint64_t{1} << (k % 64);
}

// The index goes first, since it needs nextFree before the links are cleared.
void Heap::RemoveFree(Block* b) {
    IndexRemove(b);
    if (b->prevFree) b->prevFree->nextFree = b->nextFree;
    else freeList_ = b->nextFree;
    if (b->nextFree) b->nextFree->prevFree = b->prevFree;
    else freeTail_ = b->prevFree;
    b->prevFree = b->nextFree = nullptr;
}

void Heap::InsertFree(Block* b) {
    // Before the first entry that is not smaller: among equal sizes the newest comes first.
    const uint64_t s = SizeOf(b);
    // Every block of a lower class is smaller than b, so starting at b's class skips no possible
    // position.
    Block* cur = indexed_ ? FirstAtLeast(BinOf(s)) : freeList_;
    while (cur && s > SizeOf(cur)) cur = cur->nextFree;
    // A null cur means b is larger than every entry, or the list is empty, and it goes to the
    // tail.
    Block* before = cur ? cur->prevFree : freeTail_;
    b->prevFree = before;
    b->nextFree = cur;
    if (before) before->nextFree = b;
    else freeList_ = b;
    if (cur) cur->prevFree = b;
    else freeTail_ = b;
    IndexAdd(b);
}

// Changes the size of a listed free block that keeps its place in the sorted list.
void Heap::Resize(Block* b, uint64_t size) {
    // The old size must leave the index before the new one is stored, or the old class would keep
    // pointing at b. The caller guarantees that the sorted position still holds.
    IndexRemove(b);
    b->size = size | 1;
    IndexAdd(b);
}

// Picks a free block, splits it if worthwhile, then stamps the header and the distance word that
// Free needs to find the header again. The heap is untouched when it returns null.
void* Heap::Alloc(size_t size, uint32_t alignment, bool array, uint32_t direction, uint16_t group) {
    if (size == 0 || !first_ || size > kMaxRequest) return nullptr;
    // Alignment 0 or 5 becomes 16 and 64 stays 64, while 24 is kept and then rejected as no power
    // of two. The 1 GiB limit lets the distance to the header fit in 32 bits.
    uint64_t a = (static_cast<uint64_t>(alignment) + 3) & ~uint64_t{3};
    if (a < kGranule) a = kGranule;
    if ((a & (a - 1)) != 0 || a > (uint64_t{1} << 30)) return nullptr;
    uint64_t s = (static_cast<uint64_t>(size) + kGranule - 1) & ~uint64_t{kGranule - 1};
    // The payload is 16-aligned already, so reaching a boundary of a costs at most a - 16 bytes. A
    // request of 100 at alignment 64 needs 112 + 48 = 160.
    if (a > kGranule) s += a - kGranule;

    Block* b = nullptr;
    if (direction == 0) {
        // The list ascends, so the first block that is large enough is also the smallest that
        // fits.
        b = indexed_ ? FirstAtLeast(BinOf(s)) : freeList_;
        while (b && SizeOf(b) < s) b = b->nextFree;
    } else {
        // Follows the address links down from the top; the first block's null prev ends the walk.
        for (Block* f = terminal_->prev; f; f = f->prev)
            if (IsFree(f) && SizeOf(f) >= s) {
                b = f;
                break;
            }
    }
    if (!b) return nullptr;

    Block* taken;
    const uint64_t bs = SizeOf(b);
    // The remainder needs a header and at least one granule. With s = 160, a block of 208 is
    // handed out whole, while one of 224 leaves a free remainder of 16.
    if (bs > s + H) {
        if (direction == 0) {
            Block* r = At(Bytes(b) + H + s);
            const uint64_t rs = bs - s - H;
            // The remainder is smaller than the old block, so only the entry before it can now be
            // out of order. If that entry is not larger, the remainder can take over the old
            // position without a search.
            const bool resort = b->prevFree && rs < SizeOf(b->prevFree);
            if (resort) RemoveFree(b);
            else IndexRemove(b);
            r->size = rs | 1;
            r->flags = MakeFlags(false, id_, kGroupFree);
            r->pad = 0;
            r->distance = 0;
            r->prev = b;
            r->next = b->next;
            // b->next is never null here, because the terminal header ends the address list and is
            // never free.
            b->next->prev = r;
            b->next = r;
            if (resort) {
                InsertFree(r);
            } else {
                // The remainder takes the block's place in the free list.
                r->prevFree = b->prevFree;
                r->nextFree = b->nextFree;
                if (r->prevFree) r->prevFree->nextFree = r;
                else freeList_ = r;
                if (r->nextFree) r->nextFree->prevFree = r;
                else freeTail_ = r;
                IndexAdd(r);
            }
            b->prevFree = b->nextFree = nullptr;
            // s has bit 0 clear, so storing it also marks the block allocated.
            b->size = s;
            taken = b;
        } else {
            // With bs = 1024 and s = 160 the new header lies at b + 864 and its payload ends at b
            // + 1072, exactly where b's did. The low part keeps 816 bytes and remains free.
            Block* n = At(Bytes(b) + bs - s);  // payload ends where the old block's ended
            n->size = s;
            n->prev = b;
            n->next = b->next;
            b->next->prev = n;
            b->next = n;
            n->prevFree = n->nextFree = nullptr;
            const uint64_t rs = bs - s - H;
            // The low part stays on the list but has shrunk, so it needs a new position only if it
            // is now smaller than its predecessor. It must leave the list under its old size.
            if (b->prevFree && rs < SizeOf(b->prevFree)) {
                RemoveFree(b);
                b->size = rs | 1;
                InsertFree(b);
            } else {
                Resize(b, rs);
            }
            taken = n;
        }
    } else {
        RemoveFree(b);
        // Stores the size without the free bit. Up to 48 surplus bytes stay in the block and
        // return with it on release.
        b->size = bs;
        taken = b;
    }
    taken->prevFree = taken->nextFree = nullptr;
    // Groups 510 and 511 mark free and terminal blocks, and Free refuses blocks that carry them,
    // so larger tags are capped at 509.
    taken->flags = MakeFlags(array, id_, group > kGroupMax ? kGroupMax : group);
    taken->pad = 0;
    const uintptr_t payload = reinterpret_cast<uintptr_t>(taken) + H;
    // For a header at 0x1010 and alignment 128, the payload starts at 0x1040 and p is 0x1080, so
    // the distance is 112.
    const uintptr_t p = (payload + a - 1) & ~uintptr_t(a - 1);
    const uint32_t dist = static_cast<uint32_t>(p - reinterpret_cast<uintptr_t>(taken));
    // Any padding is at least 16 bytes, so the word fits there without touching the header;
    // without padding it fills the header's distance field.
    std::memcpy(reinterpret_cast<void*>(p - 4), &dist, 4);
    ++live_;
    return reinterpret_cast<void*>(p);
}

// Reads the four bytes before p ahead of any check, so they must be readable. SysMemFree calls
// this only after Owns(p).
bool Heap::Free(void* p) {
    if (!p) return true;
    uint32_t dist;
    std::memcpy(&dist, static_cast<uint8_t*>(p) - 4, 4);
    // b is only a candidate address here. The condition below tests distance, alignment and arena
    // range before it reads any header field, and that order must stay.
    Block* b = At(static_cast<uint8_t*>(p) - dist);
    // Refuse what is not a live block of this heap (double or foreign release) instead of
    // corrupting the lists.
    if (dist < H || (reinterpret_cast<uintptr_t>(b) & (kGranule - 1)) != 0 || !Owns(b) || IsFree(b) ||
        GroupOf(b) > kGroupMax || b->next == nullptr || b->next->prev != b) {
        return false;
    }
    --live_;
    b->size |= 1;
    b->flags = MakeFlags(false, id_, kGroupFree);
    Block* next = b->next;
    if (next != terminal_ && IsFree(next)) {
        // The neighbour must leave the free list before its header becomes part of this block's
        // payload.
        RemoveFree(next);
        // Undoes a split, header included: 160 + 816 + 48 = 1024.
        b->size = (SizeOf(b) + SizeOf(next) + H) | 1;
        b->next = next->next;
        b->next->prev = b;
    }
    Block* prev = b->prev;
    if (prev && IsFree(prev)) {
        // The previous block absorbs this one, whose header vanishes into the payload, so b itself
        // never enters the free list.
        const uint64_t grown = SizeOf(prev) + SizeOf(b) + H;
        prev->next = b->next;
        prev->next->prev = prev;
        // Growth can only break the order towards the larger side, so comparing with the next
        // entry is enough.
        if (Block* succ = prev->nextFree; succ && grown > SizeOf(succ)) {
            RemoveFree(prev);
            prev->size = grown | 1;
            InsertFree(prev);
        } else {
            Resize(prev, grown);
        }
        return true;
    }
    InsertFree(b);
    return true;
}

// Counts payload bytes only; block headers are not part of the total. An empty or unformatted heap
// gives zeros.
void Heap::GetFreeStats(uint64_t* largest, uint64_t* total) const {
    uint64_t l = 0, t = 0;
    for (const Block* f = freeList_; f; f = f->nextFree) {
        const uint64_t s = SizeOf(f);
        if (s > l) l = s;
        t += s;
    }
    if (largest) *largest = l;
    if (total) *total = t;
}

// Walks the blocks by address, then the free list, then compares the index with that list. The
// third pass rescans the list for each of the 320 classes, which is slow on a long list. It
// changes nothing, and reason receives a string literal that needs no release.
bool Heap::Validate(const char** reason) const {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (!first_) return fail("not formatted");
    uint64_t bytes = 0;
    size_t freeBlocks = 0;
    const Block* prev = nullptr;
    for (const Block* b = first_; b != terminal_; b = b->next) {
        if (!b) return fail("address list ends before the terminal header");
        if (b->prev != prev) return fail("broken previous link");
        if (reinterpret_cast<const uint8_t*>(b) + H + SizeOf(b) != reinterpret_cast<const uint8_t*>(b->next))
            return fail("block size does not reach the next header");
        if (IsFree(b)) {
            ++freeBlocks;
            if (GroupOf(b) != kGroupFree) return fail("free block without the free group");
            // Free merges at once and a split leaves just one free part, so two free blocks never
            // touch.
            if (prev && IsFree(prev)) return fail("two free neighbours not merged");
        } else if (GroupOf(b) > kGroupMax) {
            return fail("allocated block with a reserved group");
        }
        bytes += H + SizeOf(b);
        prev = b;
    }
    if (terminal_->prev != prev) return fail("terminal header's previous link");
    // The sum includes one header per block but not the terminal one, hence the payload size plus
    // a single header.
    if (bytes != arenaSize_ + H) return fail("blocks do not cover the arena");
    size_t listed = 0;
    const Block* fp = nullptr;
    for (const Block* f = freeList_; f; f = f->nextFree) {
        if (!IsFree(f)) return fail("allocated block on the free list");
        if (f->prevFree != fp) return fail("broken free-list link");
        if (fp && SizeOf(fp) > SizeOf(f)) return fail("free list not sorted by size");
        fp = f;
        // The count also bounds the walk if the list is damaged.
        if (++listed > freeBlocks) return fail("free list longer than the free blocks");
    }
    if (listed != freeBlocks) return fail("free block missing from the free list");
    if (freeTail_ != fp) return fail("free-list tail");
    for (int k = 0; k < kBins; ++k) {
        const Block* want = nullptr;
        for (const Block* f = freeList_; f; f = f->nextFree)
            if (BinOf(SizeOf(f)) == k) {
                want = f;
                break;
            }
        if (binHead_[k] != want) return fail("size-class index does not point at the class's first block");
        if (((binMask_[k / 64] >> (k % 64)) & 1) != (want ? 1u : 0u)) return fail("size-class mask");
    }
    return true;
}

// Returns the full number of blocks even when out is null or too small, so a first call can
// measure the capacity needed.
size_t Heap::Blocks(BlockInfo* out, size_t capacity) const {
    size_t n = 0;
    if (!first_) return 0;
    for (const Block* b = first_; b != terminal_; b = b->next, ++n)
        if (out && n < capacity)
            out[n] = {b, SizeOf(b), GroupOf(b), (b->flags >> 2) & 31u, (b->flags & 1) != 0, IsFree(b)};
    return n;
}

// Steps back to the header as Free does but checks nothing, so p must be a pointer that Alloc
// returned.
Heap::BlockInfo Heap::Inspect(const void* p) {
    uint32_t dist;
    std::memcpy(&dist, static_cast<const uint8_t*>(p) - 4, 4);
    const Block* b = reinterpret_cast<const Block*>(static_cast<const uint8_t*>(p) - dist);
    return {b, SizeOf(b), GroupOf(b), (b->flags >> 2) & 31u, (b->flags & 1) != 0, IsFree(b)};
}

// ---- The process heaps -------------------------------------------------------------------------

namespace {

// One lock, direction and group tag serve all 32 heaps. InitHeaps formats only heaps 0 and 1; the
// others own no memory and their allocations return null.
struct HeapState {
    std::mutex lock;
    Heap heaps[kHeapCount];
    uint32_t direction = 0;
    uint16_t group = 0;
};

HeapState& State() {
    // Built on first use and never destroyed: allocation must work before main and after exit.
    alignas(HeapState) static unsigned char storage[sizeof(HeapState)];
    // Placement new into static storage takes no heap memory. An ordinary new would call
    // SysMemAlloc, which needs this very state.
    static HeapState* s = new (storage) HeapState();
    return *s;
}

constexpr int kHeapMmapThreshold = 128 * 1024;
thread_local uint32_t t_currentHeap = 0;
std::once_flag g_initOnce;
// Written once in InitHeaps and reported later by SysMemInit.
bool g_arenaFailed[2] = {false, false};

#if GUMO_OWN_HEAP
constexpr size_t kArena0 = 524288000;    // 500 MiB
constexpr size_t kArena1 = 0x40000000;   // 1 GiB
#endif

// Runs inside call_once, so nothing here may use operator new: with the own heap that would enter
// the same once flag again and never return.
void InitHeaps() {
    HeapState& st = State();
    t_currentHeap = 0;
    // Blocks the C allocator hands out (archive images, the GL driver's textures and buffers)
    // of 128 KiB and more get mappings of their own, so freeing one gives its memory back to the
    // system at once. Without a fixed threshold glibc raises it after the first such free, and
    // the scenes' large buffers then stay resident in the fragmented main heap after their scene.
    mallopt(M_MMAP_THRESHOLD, kHeapMmapThreshold);
#if GUMO_OWN_HEAP
    // The arenas come from the C allocator, which the replaced operators do not touch.
    void* a1 = std::malloc(kArena1);
    void* a0 = std::malloc(kArena0);
    std::lock_guard<std::mutex> g(st.lock);
    // A failed reservation passes null and size 0, so Format leaves the heap empty and reports
    // false.
    g_arenaFailed[1] = !st.heaps[1].Format(a1, a1 ? kArena1 : 0, 1);
    g_arenaFailed[0] = !st.heaps[0].Format(a0, a0 ? kArena0 : 0, 0);
#else
    (void)st;
#endif
}

#if !GUMO_OWN_HEAP
void* SystemAlloc(size_t size, uint32_t alignment) {
    // Over-allocate and keep the distance to the block start in the u32 before the pointer, so
    // SysMemFree can release any alignment with the matching operator delete.
    if (size == 0) return nullptr;
    size_t a = (alignment + 3u) & ~size_t{3};
    if (a < 16) a = 16;
    if ((a & (a - 1)) != 0 || size > kMaxRequest) return nullptr;
    auto* raw = static_cast<uint8_t*>(::operator new(size + a + 16, std::nothrow));
    if (!raw) return nullptr;
    // The extra 16 bytes always leave room for the distance word. With raw at 0x1010 and alignment
    // 64, p is 0x1040 and the distance 48.
    const uintptr_t p = (reinterpret_cast<uintptr_t>(raw) + 16 + a - 1) & ~uintptr_t(a - 1);
    const uint32_t dist = static_cast<uint32_t>(p - reinterpret_cast<uintptr_t>(raw));
    std::memcpy(reinterpret_cast<void*>(p - 4), &dist, 4);
    return reinterpret_cast<void*>(p);
}
#endif

}  // namespace

// An earlier allocation may have formatted the arenas already; this call then only reports
// failures, once per process.
void SysMemInit() {
    std::call_once(g_initOnce, InitHeaps);
    static bool reported = false;
    if (!reported) {
        reported = true;
        for (int i = 0; i < 2; ++i)
            if (g_arenaFailed[i]) log::Error("heap %d: the arena could not be reserved; its allocations fail", i);
    }
}

bool SysMemUsesSystemAllocator() { return !GUMO_OWN_HEAP; }

void* SysMemAlloc(size_t size, uint32_t heapId, uint32_t alignment, bool array) {
#if GUMO_OWN_HEAP
    // Allocations from static constructors can come before SysMemInit, so the first one formats
    // the arenas.
    std::call_once(g_initOnce, InitHeaps);
    HeapState& st = State();
    // Must precede the range check, because kCurrentHeap equals kHeapCount and would be rejected.
    if (heapId == kCurrentHeap) heapId = t_currentHeap;
    if (heapId >= kHeapCount || size == 0) return nullptr;
    std::lock_guard<std::mutex> g(st.lock);
    return st.heaps[heapId].Alloc(size, alignment, array, st.direction, st.group);
#else
    (void)array;
    // The id is only range-checked, with kCurrentHeap accepted; it does not choose where the
    // memory comes from.
    if (heapId > kCurrentHeap) return nullptr;
    return SystemAlloc(size, alignment);
#endif
}

void SysMemFree(void* p) {
    if (!p) return;
#if GUMO_OWN_HEAP
    HeapState& st = State();
    // Carried out of the locked scope so that the error is logged after the unlock. The mutex is
    // not recursive, so an allocation made while logging under the lock would hang.
    bool ok = false;
    {
        std::lock_guard<std::mutex> g(st.lock);
        // The address alone identifies the heap, so a block can be released whatever the calling
        // thread's current heap is.
        for (Heap& h : st.heaps)
            if (h.Owns(p)) {
                ok = h.Free(p);
                break;
            }
    }
    // A pointer from no arena, or a block already released: refusing it keeps the heap intact.
    if (!ok) log::Error("heap: release of %p, which is no live block of any heap", p);
#else
    uint32_t dist;
    std::memcpy(&dist, static_cast<uint8_t*>(p) - 4, 4);
    ::operator delete(static_cast<uint8_t*>(p) - dist);
#endif
}

uint32_t SysMemGetCurrentHeap() { return t_currentHeap; }

// An id of 32 or more changes nothing and just returns the current heap.
uint32_t SysMemSetCurrentHeap(uint32_t heapId) {
    std::lock_guard<std::mutex> g(State().lock);
    const uint32_t old = t_currentHeap;
    if (heapId < kHeapCount) t_currentHeap = heapId;
    return old;
}

uint32_t SysMemGetDirection() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().direction;
}

uint32_t SysMemSetDirection(uint32_t direction) {
    std::lock_guard<std::mutex> g(State().lock);
    const uint32_t old = State().direction;
    // Any nonzero value is stored as 1.
    State().direction = direction ? 1 : 0;
    return old;
}

uint16_t SysMemSetGroupTag(uint16_t tag) {
    std::lock_guard<std::mutex> g(State().lock);
    const uint16_t old = State().group;
    // Keeps the two reserved tags out of allocated blocks; 510 and above become 509.
    State().group = tag >= kGroupFree ? kGroupMax : tag;
    return old;
}

uint16_t SysMemGetGroupTag() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().group;
}

void SysMemGetFreeStats(uint32_t heapId, uint64_t* largest, uint64_t* total) {
    // Zeroed first, so a bad id leaves defined results.
    if (largest) *largest = 0;
    if (total) *total = 0;
    if (heapId == kCurrentHeap) heapId = t_currentHeap;
    if (heapId >= kHeapCount) return;
#if GUMO_OWN_HEAP
    std::lock_guard<std::mutex> g(State().lock);
    State().heaps[heapId].GetFreeStats(largest, total);
#else
    if (largest) *largest = UINT64_MAX;
    if (total) *total = UINT64_MAX;
#endif
}

}  // namespace gumo

// ---- Allocation operators ----------------------------------------------------------------------

void* operator new(size_t size, uint32_t heapId, uint32_t alignment) {
#if GUMO_OWN_HEAP
    // SysMemAlloc returns null for size 0, which would be taken for exhaustion here, so at least
    // one byte is requested.
    void* p = gumo::SysMemAlloc(size ? size : 1, heapId, alignment, false);
    if (!p) throw std::bad_alloc();
    return p;
#else
    (void)heapId;
    if (alignment > 16) return ::operator new(size, std::align_val_t(alignment));
    return ::operator new(size);
#endif
}

void* operator new[](size_t size, uint32_t heapId, uint32_t alignment) {
#if GUMO_OWN_HEAP
    void* p = gumo::SysMemAlloc(size ? size : 1, heapId, alignment, true);
    if (!p) throw std::bad_alloc();
    return p;
#else
    (void)heapId;
    if (alignment > 16) return ::operator new[](size, std::align_val_t(alignment));
    return ::operator new[](size);
#endif
}

// The language calls this form when a constructor throws inside new (heapId, alignment) T.
void operator delete(void* p, uint32_t, uint32_t alignment) noexcept {
#if GUMO_OWN_HEAP
    (void)alignment;
    gumo::SysMemFree(p);
#else
    // The condition mirrors the matching operator new, since aligned and plain system allocations
    // must be released by the matching form.
    if (alignment > 16) ::operator delete(p, std::align_val_t(alignment));
    else ::operator delete(p);
#endif
}

void operator delete[](void* p, uint32_t, uint32_t alignment) noexcept {
#if GUMO_OWN_HEAP
    (void)alignment;
    gumo::SysMemFree(p);
#else
    if (alignment > 16) ::operator delete[](p, std::align_val_t(alignment));
    else ::operator delete[](p);
#endif
}

#if GUMO_OWN_HEAP
// The global operators: every allocation of the program comes from the current heap. A size of 0
// still yields a unique pointer, as C++ requires.
namespace {
void* NewOrThrow(size_t size, size_t alignment, bool array) {
    void* p = gumo::SysMemAlloc(size ? size : 1, gumo::kCurrentHeap, static_cast<uint32_t>(alignment), array);
    if (!p) throw std::bad_alloc();
    return p;
}
// The nothrow counterpart of NewOrThrow: exhaustion reaches the caller as null.
void* NewOrNull(size_t size, size_t alignment, bool array) noexcept {
    return gumo::SysMemAlloc(size ? size : 1, gumo::kCurrentHeap, static_cast<uint32_t>(alignment), array);
}
}  // namespace

// The array flag is only recorded in the header; releasing a block does not compare it.
void* operator new(size_t size) { return NewOrThrow(size, 16, false); }
void* operator new[](size_t size) { return NewOrThrow(size, 16, true); }
void* operator new(size_t size, std::align_val_t a) { return NewOrThrow(size, static_cast<size_t>(a), false); }
void* operator new[](size_t size, std::align_val_t a) { return NewOrThrow(size, static_cast<size_t>(a), true); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, 16, false); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, 16, true); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<size_t>(a), false);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<size_t>(a), true);
}
// All delete forms lead to SysMemFree and drop size and alignment, because the block header and
// distance word already hold what a release needs.
void operator delete(void* p) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p) noexcept { gumo::SysMemFree(p); }
void operator delete(void* p, size_t) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p, size_t) noexcept { gumo::SysMemFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { gumo::SysMemFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { gumo::SysMemFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { gumo::SysMemFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { gumo::SysMemFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { gumo::SysMemFree(p); }
#endif
