// The program's own heap.
//
// Rules of this system:
// - Two arenas reserved once at start-up (SysMemInit): heap 0, the general heap (500 MiB), and
//   heap 1, the archive heap (1 GiB). Heap ids run 0-31; 32 means "the calling thread's current
//   heap", which is 0 for every new thread.
// - Every block carries a header: address-ordered links, free-list links, the payload size, the
//   heap id, a 9-bit group tag (the scene that allocated it: scene id + 1; 510 marks a free
//   block, 511 the arena's terminal header) and an array flag.
// - Direction 0 (default): best fit from the size-sorted free list (reached through a size-class
//   index, which picks exactly the block a walk of the list would), the allocation keeps the low
//   part of a split block. Direction 1: first fit walking down from the top of the arena, carved
//   from the high end. A block is split only when more than a header's size would remain.
// - Releasing merges the block with free neighbours at once.
// - Sizes are kept in 16-byte granules and every pointer is at least 16-byte aligned, as C++
//   requires of operator new on this platform.
// - The global allocation operators use this heap; a failed operator new throws std::bad_alloc
//   (nothrow forms return null).
// - Built with GUMO_SYSTEM_ALLOCATOR=1 (the sanitizer build, so that the sanitizers see every
//   block) there are no arenas: the operators are not replaced, SysMemAlloc/SysMemFree use the
//   system allocator whatever the heap id and direction, and a heap never runs short, so its
//   free statistics read as unbounded. This is the only place that build takes another path.
// - One lock guards all heaps (a leaf lock: nothing else is taken while it is held). Every Sys*
//   function is thread-safe. A Heap object used on its own is not locked.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo {

constexpr uint32_t kHeapCount = 32;
constexpr uint32_t kCurrentHeap = 32;
constexpr uint32_t kHeapGeneral = 0;
constexpr uint32_t kHeapArchive = 1;
constexpr uint16_t kGroupFree = 510;
constexpr uint16_t kGroupTerminal = 511;
constexpr uint16_t kGroupMax = 509;

// One arena with its block list and size-sorted free list; formatted over caller memory.
class Heap {
public:
    struct BlockHeader;  // layout in heap.cpp; kHeaderSize bytes
    static constexpr size_t kHeaderSize = 48;
    static constexpr size_t kGranule = 16;

    struct BlockInfo {
        const void* header;
        uint64_t size;     // payload bytes of the block
        uint16_t group;
        uint32_t heapId;
        bool array;
        bool free;
    };

    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // Formats the arena: one free block over all of it and the terminal header at the top.
    // False when the memory is too small (less than three headers) or null.
    bool Format(void* arena, size_t bytes, uint32_t id);
    bool IsFormatted() const { return first_ != nullptr; }
    // Allocates size bytes aligned to alignment (rounded up to a multiple of 4, at least 16);
    // null for size 0, an alignment that is not a power of two, or when nothing fits.
    void* Alloc(size_t size, uint32_t alignment, bool array, uint32_t direction, uint16_t group);
    // Releases a pointer returned by Alloc of this heap; null is ignored. A pointer that is no
    // live block of this heap (a second release, a foreign pointer) is refused: false.
    bool Free(void* p);
    // Largest free block and total free bytes (either out may be null).
    void GetFreeStats(uint64_t* largest, uint64_t* total) const;
    // Live allocations.
    uint32_t LiveCount() const { return live_; }
    // Payload bytes between the first header and the terminal header (arena minus two headers).
    uint64_t ArenaSize() const { return arenaSize_; }
    // True when p lies inside this heap's arena.
    bool Owns(const void* p) const;
    // Checks every link, size and ordering; false (with a reason) on the first inconsistency.
    bool Validate(const char** reason = nullptr) const;
    // The blocks in address order, terminal excluded (diagnostics and tests).
    size_t Blocks(BlockInfo* out, size_t capacity) const;
    // The header fields of an allocated pointer (from any Heap).
    static BlockInfo Inspect(const void* p);

    // Searches and sorted inserts use a size-class index over the free list (default), or walk
    // the list from its head; both choose exactly the same blocks. Set before Format. Test seam:
    // tests and benches compare both ways.
    void SetIndexed(bool on) { indexed_ = on; }

private:
    static constexpr int kBins = 320;
    static int BinOf(uint64_t size);
    void RemoveFree(BlockHeader* b);
    void InsertFree(BlockHeader* b);
    void IndexRemove(BlockHeader* b);
    void IndexAdd(BlockHeader* b);
    BlockHeader* FirstAtLeast(int bin) const;
    void Resize(BlockHeader* b, uint64_t size);

    // binHead_[k]: the first free-list block whose size class is k (the list is sorted, so each
    // class is one run of the list); binMask_ marks the classes that have blocks.
    BlockHeader* binHead_[kBins] = {};
    uint64_t binMask_[kBins / 64] = {};
    BlockHeader* freeTail_ = nullptr;
    bool indexed_ = true;
    BlockHeader* first_ = nullptr;
    BlockHeader* terminal_ = nullptr;
    BlockHeader* freeList_ = nullptr;
    uint64_t arenaSize_ = 0;
    uint32_t id_ = 0;
    uint32_t live_ = 0;
};

// Reserves and formats heap 1 (1 GiB) and heap 0 (500 MiB); later calls return at once.
// When an arena cannot be reserved the heap stays empty and its allocations fail (logged).
void SysMemInit();
// Allocates from heap id (0-31, or kCurrentHeap); null on failure.
void* SysMemAlloc(size_t size, uint32_t heapId, uint32_t alignment, bool array);
// Releases memory of SysMemAlloc; null is ignored.
void SysMemFree(void* p);
// The calling thread's current heap; Set returns the previous one.
uint32_t SysMemGetCurrentHeap();
uint32_t SysMemSetCurrentHeap(uint32_t heapId);
// Allocation direction (0 best fit, 1 from the top); Set returns the previous one.
uint32_t SysMemGetDirection();
uint32_t SysMemSetDirection(uint32_t direction);
// Group tag stamped into new blocks (values >= 510 store 509); returns the previous tag.
uint16_t SysMemSetGroupTag(uint16_t tag);
uint16_t SysMemGetGroupTag();
// Largest free block and total free bytes of a heap (zeros for an unformatted heap or a bad id;
// both UINT64_MAX under the system allocator, which has no arena to run short of).
void SysMemGetFreeStats(uint32_t heapId, uint64_t* largest, uint64_t* total);
// True when allocation goes to the system allocator (GUMO_SYSTEM_ALLOCATOR builds).
bool SysMemUsesSystemAllocator();

}  // namespace gumo

// Allocation in a given heap with a given alignment: new (heapId, alignment) T(...).
void* operator new(size_t size, uint32_t heapId, uint32_t alignment);
void* operator new[](size_t size, uint32_t heapId, uint32_t alignment);
void operator delete(void* p, uint32_t heapId, uint32_t alignment) noexcept;
void operator delete[](void* p, uint32_t heapId, uint32_t alignment) noexcept;
