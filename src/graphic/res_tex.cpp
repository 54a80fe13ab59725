// Texture resources and the emulated video-memory pools.
#include "src/graphic/res_tex.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "src/graphic/dds.h"
#include "src/graphic/graphic.h"
#include "src/graphic/picture.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/file/resdat.h"

namespace gumo {
namespace {

constexpr uint32_t kRefMask = 0xFFFF;
constexpr uint32_t kKeyedBit = 1u << 24;
constexpr uint32_t kInUseBit = 1u << 25;

// Record pool: a fixed set of block records linked as a free list.
std::vector<VramBlock> g_records;
VramBlock* g_freeRecords = nullptr;
uint32_t g_freeCount = 0;
VramAllocator g_pools[3];
// The pools' address ranges. Only their addresses are used (a block's address is a texture's
// identity; nothing is stored there), so they are reserved address space that is never touched:
// no memory behind them, and nothing for a memory checker to prepare either.
void* g_poolMemory[3] = {nullptr, nullptr, nullptr};
uint64_t g_poolBytes[3] = {0, 0, 0};

void* ReservePoolRange(uint64_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}
bool g_vramReady = false;
bool g_deferred = false;
bool g_recordsExhaustedLogged = false;

// One reference to a cache record, released when the last holder lets go.
std::shared_ptr<file::ResDat> HoldRecord(file::ResDat* record, bool adoptReference) {
  if (!record) return nullptr;
  // An adopted reference is already counted and passes to the shared_ptr; otherwise one is added
  // first. Either way the deleter gives back exactly one.
  if (!adoptReference) record->AddRef();
  return std::shared_ptr<file::ResDat>(record, [](file::ResDat* r) { r->Release(); });
}

// The resource cache is the main thread's: the loading-screen thread, which may also bind
// textures, leaves a pending read alone.
bool OnCacheThread() { return !SubThreadExists() || IsMainThread(); }

// Gives null for a record with no bytes, so users need only test the pointer; the reference held
// is dropped on that path. The id is read before held is moved away, and it later becomes the key
// under which textures share a pool block.
ResDatRef WrapHeld(std::shared_ptr<file::ResDat> held) {
  if (!held || !held->data() || held->size() == 0) return nullptr;
  auto d = std::make_shared<ResDat>();
  d->id = held->id();
  d->cached = std::move(held);
  return d;
}

VramBlock* TakeRecord() {
  if (!g_freeRecords) {
    if (!g_recordsExhaustedLogged) {
      log::Warn("vram: all %zu block records in use", g_records.size());
      g_recordsExhaustedLogged = true;
    }
    return nullptr;
  }
  VramBlock* b = g_freeRecords;
  g_freeRecords = b->next;
  --g_freeCount;
  *b = VramBlock{};
  return b;
}

// Clears the record and puts it at the head of the list, so the next TakeRecord hands out the same
// one. A pointer still held to it would then describe another block.
void GiveRecord(VramBlock* b) {
  *b = VramBlock{};
  b->next = g_freeRecords;
  g_freeRecords = b;
  ++g_freeCount;
}

}  // namespace

const uint8_t* ResDat::Data() const {
  if (part) return part;
  return cached ? cached->data() : bytes.data();
}
size_t ResDat::Size() const {
  if (part) return partSize;
  return cached ? cached->size() : bytes.size();
}

ResDatRef ShareCachedResDat(file::ResDat* record) { return WrapHeld(HoldRecord(record, false)); }

// ---- Pools.

uint64_t VramKindAlignment(uint32_t kind) {
  static const uint64_t k[6] = {4, 128, 4, 192, 16, 16};
  // Kind 1, the one CreateTexture uses, gives 128; a kind outside the table gives 4, so Alloc does
  // not divide by 0.
  return kind < 6 ? k[kind] : 4;
}

VramAllocator::~VramAllocator() = default;

// Sets up the pool as one free block between two sentinels held in the object itself. The
// sentinels carry the in-use bit, so they are neither chosen nor merged, and they take no records
// from the shared list.
void VramAllocator::Init(uint32_t pool, uint64_t base, uint64_t size) {
  if (initialised_) Reset();
  pool_ = pool;
  base_ = base;
  size_ = size;
  head_ = VramBlock{};
  tail_ = VramBlock{};
  head_.state = tail_.state = kInUseBit;
  head_.address = base;
  tail_.address = base + size;
  VramBlock* b = TakeRecord();
  if (!b) {
    head_.next = &tail_;
    tail_.prev = &head_;
  } else {
    b->address = base;
    b->size = size;
    b->state = pool << 16;
    b->prev = &head_;
    b->next = &tail_;
    head_.next = b;
    tail_.prev = b;
  }
  initialised_ = true;
}

// Works in three stages: share a keyed block, find a free one, then split it. Between calls no two
// free blocks are neighbours, since Free merges them and a split leaves free pieces only beside
// the block it hands out.
VramBlock* VramAllocator::Alloc(uint32_t kind, uint64_t size, uint64_t alignment, uint32_t key,
                                bool fromTop) {
  if (!initialised_) return nullptr;
  // A block with the same kind, key and size is shared by counting one more reference, which is
  // how textures of one file get one address. Key 0 means not shareable and skips the search.
  if (key != 0) {
    for (VramBlock* b = head_.next; b && b != &tail_; b = b->next) {
      if (b->InUse() && b->Keyed() && b->Kind() == kind && b->key == key && b->size == size) {
        if (b->Refs() < kRefMask) b->state += 1;
        return b;
      }
    }
  }
  if (alignment == 0) alignment = VramKindAlignment(kind);
  auto gapOf = [&](uint64_t addr) -> uint64_t {
    // Bytes from addr up to the next multiple of alignment: for address 200 and alignment 128 the
    // remainder is 72 and the gap 56, so the block would start at 256.
    uint64_t r = addr % alignment;
    return r ? alignment - r : 0;
  };
  VramBlock* chosen = nullptr;
  uint64_t gap = 0;
  if (!fromTop) {
    for (VramBlock* b = head_.next; b && b != &tail_; b = b->next) {
      if (b->InUse()) continue;
      uint64_t g = gapOf(b->address);
      if (size + g <= b->size) {
        chosen = b;
        gap = g;
        break;
      }
    }
  } else {
    for (VramBlock* b = tail_.prev; b && b != &head_; b = b->prev) {
      if (b->InUse()) continue;
      uint64_t g = gapOf(b->address);
      if (size + g <= b->size) {
        chosen = b;
        gap = g;
        break;
      }
    }
  }
  if (!chosen) return nullptr;
  // Records needed for the splits; without them the allocation fails cleanly.
  bool needGap = gap > 0;
  bool needRest = chosen->size > size + gap;
  // Counted before the list is touched, so a shortage cannot leave a block half split. Taking 300
  // bytes at alignment 128 from the bottom of a free block at 200 of 1000 bytes needs two records:
  // a gap of 56 at 200 and a rest of 644 at 556, with the block itself at 256.
  if (g_freeCount < static_cast<uint32_t>(needGap) + static_cast<uint32_t>(needRest)) {
    if (!g_recordsExhaustedLogged) {
      log::Warn("vram: all block records in use");
      g_recordsExhaustedLogged = true;
    }
    return nullptr;
  }
  if (needGap) {
    VramBlock* g = TakeRecord();
    g->address = chosen->address;
    g->size = gap;
    g->state = pool_ << 16;
    g->prev = chosen->prev;
    g->next = chosen;
    chosen->prev->next = g;
    chosen->prev = g;
    chosen->address += gap;
    chosen->size -= gap;
  }
  if (needRest) {
    VramBlock* r = TakeRecord();
    r->state = pool_ << 16;
    if (!fromTop) {
      r->address = chosen->address + size;
      r->size = chosen->size - size;
      r->prev = chosen;
      r->next = chosen->next;
      chosen->next->prev = r;
      chosen->next = r;
    } else {
      r->address = chosen->address;
      r->size = chosen->size - size;
      r->next = chosen;
      r->prev = chosen->prev;
      chosen->prev->next = r;
      chosen->prev = r;
      chosen->address += r->size;
    }
    chosen->size = size;
  }
  chosen->key = key;
  // Overwrites the whole state and starts with one reference. For pool 0, kind 1 and a key other
  // than 0 the bits are 0x100000 + 0x2000000 + 0x1000000 + 1 = 0x3100001.
  chosen->state = (pool_ << 16) | ((kind & 0xF) << 20) | kInUseBit | (key ? kKeyedBit : 0) | 1;
  return chosen;
}

// The count is tested before it is lowered, as going below 0 would borrow from the pool bits above
// it. Once no reference is left, or at once with force, the block becomes free.
void VramAllocator::Free(VramBlock* b, bool force) {
  if (!b || !b->InUse() || b == &head_ || b == &tail_) return;
  if (!force) {
    if (b->Refs() > 0) b->state -= 1;
    if (b->Refs() > 0) return;
  }
  b->state = pool_ << 16;
  b->key = 0;
  // b absorbs its free neighbours and their records go back to the free list; b's own record
  // survives. Free ranges 0-100 and 150-400 around a block 100-150 become one block at 0 of 400
  // bytes. The links are redone before GiveRecord, which clears them.
  VramBlock* p = b->prev;
  if (p && p != &head_ && !p->InUse()) {
    b->address = p->address;
    b->size += p->size;
    b->prev = p->prev;
    p->prev->next = b;
    GiveRecord(p);
  }
  VramBlock* n = b->next;
  if (n && n != &tail_ && !n->InUse()) {
    b->size += n->size;
    b->next = n->next;
    n->next->prev = b;
    GiveRecord(n);
  }
}

void VramAllocator::ReleaseAll() {
  if (!initialised_) return;
  // Merges only consume free records, so the blocks in use can be listed first.
  std::vector<VramBlock*> used;
  for (VramBlock* b = head_.next; b && b != &tail_; b = b->next) {
    if (b->InUse()) used.push_back(b);
  }
  for (VramBlock* b : used) Free(b, false);
}

// Gives back the records of the pool's blocks whatever their reference count, and leaves an empty
// list on which Alloc returns null until the next Init. Pointers to blocks of this pool are no
// longer valid afterwards.
void VramAllocator::Reset() {
  if (initialised_) {
    // Return every record of this pool.
    VramBlock* b = head_.next;
    while (b && b != &tail_) {
      VramBlock* n = b->next;
      GiveRecord(b);
      b = n;
    }
  }
  head_.next = &tail_;
  tail_.prev = &head_;
  base_ = size_ = 0;
  initialised_ = false;
}

std::vector<const VramBlock*> VramAllocator::Blocks() const {
  std::vector<const VramBlock*> out;
  if (!initialised_) return out;
  for (const VramBlock* b = head_.next; b && b != &tail_; b = b->next) out.push_back(b);
  return out;
}

void VramSystemInit(uint32_t recordCount, uint64_t pool0, uint64_t pool1, uint64_t pool2) {
  if (g_vramReady) VramSystemShutdown();
  g_records.assign(recordCount, VramBlock{});
  g_freeRecords = nullptr;
  g_freeCount = 0;
  for (auto& r : g_records) GiveRecord(&r);
  g_recordsExhaustedLogged = false;
  uint64_t sizes[3] = {pool0 ? pool0 : 0x4000000, pool1 ? pool1 : 0x2000000,
                       pool2 ? pool2 : 0x2000000};
  for (uint32_t i = 0; i < 3; ++i) {
    g_pools[i].Reset();
    // The reserved range is rounded up to 16 bytes, for example 1000 to 1008, and that length is
    // kept for munmap; the pool itself manages the exact size.
    g_poolBytes[i] = (sizes[i] + 15) & ~uint64_t{15};
    g_poolMemory[i] = ReservePoolRange(g_poolBytes[i]);
    g_pools[i].Init(i, reinterpret_cast<uint64_t>(g_poolMemory[i]), sizes[i]);
  }
  g_vramReady = true;
}

// The pools are reset before g_records is cleared, because Reset walks their blocks and those
// blocks are the records.
void VramSystemShutdown() {
  for (uint32_t i = 0; i < 3; ++i) {
    g_pools[i].Reset();
    if (g_poolMemory[i]) munmap(g_poolMemory[i], g_poolBytes[i]);
    g_poolMemory[i] = nullptr;
    g_poolBytes[i] = 0;
  }
  g_records.clear();
  g_freeRecords = nullptr;
  g_freeCount = 0;
  g_vramReady = false;
}

bool VramSystemReady() { return g_vramReady; }

VramBlock* VramAlloc(uint32_t pool, uint32_t kind, uint64_t size, uint32_t key, bool fromTop) {
  if (!g_vramReady || pool > 2) return nullptr;
  return g_pools[pool].Alloc(kind, size, 0, key, fromTop);
}

void VramFree(VramBlock* b) {
  // Readiness is tested before b is read: after VramSystemShutdown the records are gone, and a
  // texture destroyed later may still hold a pointer to one.
  if (!b || !g_vramReady) return;
  uint32_t pool = b->Pool();
  if (pool > 2) return;
  g_pools[pool].Free(b, false);
}

VramAllocator* GetVramPool(uint32_t pool) { return pool < 3 ? &g_pools[pool] : nullptr; }
uint32_t VramFreeRecords() { return g_freeCount; }

bool SetResTexDeferredBuild(bool deferred) {
  bool old = g_deferred;
  g_deferred = deferred;
  return old;
}
bool GetResTexDeferredBuild() { return g_deferred; }

// ---- ResTex.

std::unique_ptr<ResTex> ResTex::FromData(ResDatRef data, uint32_t pool) {
  std::unique_ptr<ResTex> t(new ResTex());
  (void)pool;  // loaded textures go to pool 0 first whatever the caller asked
  t->LoadFrom(std::move(data), 0);
  return t;
}

std::unique_ptr<ResTex> ResTex::FromRecord(file::ResDat* record, uint32_t pool,
                                           bool adoptReference) {
  return FromData(WrapHeld(HoldRecord(record, adoptReference)), pool);
}

std::unique_ptr<ResTex> ResTex::FromFile(const std::string& path, uint32_t pool, int mode) {
  file::ResDat* record = file::LoadResDatFile(path.c_str(), mode);
  if (!record || !record->data()) log::Warn("texture: cannot read \"%s\"", path.c_str());
  return FromRecord(record, pool);
}

std::unique_ptr<ResTex> ResTex::FromArchive(uint32_t archiveId, int fileIndex, uint32_t pool) {
  file::ResDat* record = nullptr;
  if (fileIndex >= 0) record = file::LoadResDat(archiveId, static_cast<uint32_t>(fileIndex));
  return FromRecord(record, pool);
}

void ResTex::LoadById(uint32_t archiveId, int fileIndex, uint32_t pool) {
  file::ResDat* record = nullptr;
  if (fileIndex >= 0) {
    record = file::LoadResDatAsync(archiveId, static_cast<uint32_t>(fileIndex));
    if (!record) log::Warn("texture: cannot request member %d of archive 0x%08x", fileIndex, archiveId);
  }
  Request(record, pool);
}

void ResTex::LoadByName(const std::string& path, uint32_t pool) {
  file::ResDat* record = file::LoadResDatFileAsync(path.c_str());
  if (!record) log::Warn("texture: cannot request \"%s\"", path.c_str());
  Request(record, pool);
}

// Drops what the texture holds, including an earlier request, and remembers the pool for
// CompleteLoad. LoadFrom has to run first, because its ReleaseResources would clear the new
// pending_. A null record leaves an empty texture with nothing to wait for.
void ResTex::Request(file::ResDat* record, uint32_t pool) {
  LoadFrom(nullptr, pool);
  pending_ = HoldRecord(record, false);
  // Keeps the renderer calling Bind (which completes the load) while the read runs.
  samplerDirty_ = true;
}

bool ResTex::IsLoading() const { return pending_ && !pending_->IsReady(); }

bool ResTex::CompleteLoad() {
  if (!pending_ || !OnCacheThread() || !pending_->IsReady()) return false;
  std::shared_ptr<file::ResDat> held = std::move(pending_);
  pending_.reset();
  ResDatRef data = WrapHeld(std::move(held));
  if (!data) {
    log::Warn("texture: an asynchronous read gave no data");
    return true;
  }
  LoadFrom(std::move(data), pool_);
  return true;
}

std::unique_ptr<ResTex> ResTex::Empty(uint32_t pool) {
  std::unique_ptr<ResTex> t(new ResTex());
  t->pool_ = pool;
  return t;
}

std::unique_ptr<ResTex> ResTex::Target() {
  std::unique_ptr<ResTex> t(new ResTex());
  t->pool_ = 3;
  t->addrU_ = t->addrV_ = 1;
  t->filter_ = 0;
  t->samplerDirty_ = false;
  return t;
}

ResTex::~ResTex() {
  if (Graphic* g = GetGraphic()) g->ForgetTexture(this);
  ReleaseResources();
}

ResTex* ResTex::GiveTo(std::unique_ptr<ResTex> texture, TaskBase* owner) {
  // With no owner the unique_ptr still holds the texture and deletes it on return; only past this
  // test is it released to the task.
  if (texture == nullptr || owner == nullptr) return nullptr;
  ResTex* t = texture.release();
  t->AttachTo(owner);
  return t;
}

// Gives up what is tied to the old picture: request, file data, pool block and device texture. The
// block loses one reference only, so other textures sharing it keep their address. texture_ goes
// before resource_, since it may be a view of it. A device texture set by AdoptView is not owned
// and is left alone.
void ResTex::ReleaseResources() {
  pending_.reset();
  data_.reset();
  if (block_) {
    VramFree(block_);
    block_ = nullptr;
  }
  if (texture_ && ownsTexture_) {
    if (gpu::Device* d = GetGraphicDevice()) d->DestroyTexture(texture_);
  }
  ReleaseViewedResource();
  texture_ = 0;
  ownsTexture_ = false;
}

void ResTex::ReleaseViewedResource() {
  if (resource_) {
    if (gpu::Device* d = GetGraphicDevice()) d->DestroyTexture(resource_);
  }
  resource_ = 0;
}

// The path by which file data, or none, enters the texture. The settings return to their defaults,
// clamp addressing and linear filter among them, so a sampler set before a load does not outlast
// it. Null data stops here with an empty texture that still knows its pool.
void ResTex::LoadFrom(ResDatRef data, uint32_t pool) {
  ReleaseResources();
  data_ = std::move(data);
  flags_ = 0;
  width_ = height_ = 0;
  format_ = 87;
  addrU_ = addrV_ = 3;
  filter_ = 21;
  samplerDirty_ = true;
  pool_ = pool;
  if (!data_) return;
  if (!CreateFromMemory(data_->Data(), data_->Size())) {
    data_.reset();
    return;
  }
  // When deferred, the device texture already exists and just the pool block waits; data_ is kept
  // because CreateTexture takes the block's size and key from it. Otherwise the block is taken now
  // and the data can go.
  if (!g_deferred) {
    Build(0);
    data_.reset();
  }
}

void ResTex::SetData(ResDatRef data) { LoadFrom(std::move(data), 0); }

bool ResTex::CreateFromMemory(const uint8_t* data, size_t size) {
  gpu::Device* dev = GetGraphicDevice();
  DdsInfo info;
  gpu::TextureId id = 0;
  int32_t hr = LoadDdsTexture(dev, data, size, &id, 0, nullptr, &info);
  if (hr == kDdsOk) {
    // Drawn through a two-dimensional view: a cube map or an array shows its first element; a
    // one-dimensional or volume texture has no such view and gives no texture.
    gpu::TextureId view = id;
    if (info.dimension != DdsDimension::Texture2D || info.arraySize > 1) {
      view = dev->CreateView2D(id);
      if (!view) {
        log::Warn("texture: a %s DDS texture has no two-dimensional view",
                  info.dimension == DdsDimension::Texture1D   ? "one-dimensional"
                  : info.dimension == DdsDimension::Texture3D ? "volume"
                                                              : "cube map or array");
        dev->DestroyTexture(id);
        return false;
      }
      // The view is what gets bound, but the texture behind it must be remembered too, so that
      // ReleaseViewedResource can destroy it.
      resource_ = id;
    }
    texture_ = view;
    ownsTexture_ = true;
    format_ = info.format;
    width_ = static_cast<uint16_t>(info.width);
    height_ = static_cast<uint16_t>(info.height);
    return true;
  }
  // Not a DDS texture the loader takes: the picture reader (PNG, JPEG, BMP, 24-bit DDS).
  if (!dev) {
    // Without a device the header still gives the size and format.
    gpu::Format f;
    uint32_t w = 0, h = 0;
    if (ParseDds(data, size, 0, &info) == kDdsOk) {
      format_ = info.format;
      width_ = static_cast<uint16_t>(info.width);
      height_ = static_cast<uint16_t>(info.height);
      return true;
    }
    if (PictureInfo(data, size, &w, &h, &f)) {
      format_ = DeviceFormatToDxgi(f);
      width_ = static_cast<uint16_t>(w);
      height_ = static_cast<uint16_t>(h);
      return true;
    }
    return false;
  }
  DecodedPicture picture;
  std::string why;
  if (!DecodePicture(data, size, &picture, &why)) {
    log::Warn("texture: not a DDS texture the device takes (0x%08x) nor a picture (%s)", static_cast<uint32_t>(hr),
              why.c_str());
    return false;
  }
  std::vector<gpu::MipData> mips;
  // These entries point into picture.mips, so picture has to live until CreateTexture returns.
  for (const auto& level : picture.mips) mips.push_back({level.data(), level.size()});
  gpu::TextureDesc desc;
  desc.width = picture.width;
  desc.height = picture.height;
  desc.mips = static_cast<uint32_t>(picture.mips.size());
  desc.format = picture.format;
  id = dev->CreateTexture(desc, mips.data());
  if (!id) return false;
  texture_ = id;
  ownsTexture_ = true;
  format_ = DeviceFormatToDxgi(picture.format);
  width_ = static_cast<uint16_t>(picture.width);
  height_ = static_cast<uint16_t>(picture.height);
  return true;
}

void ResTex::Build(int upload) {
  // A finished asynchronous read is taken here, which is how LoadById and LoadByName textures get
  // their picture at first draw. While the read still runs there is no data, and nothing is built.
  if (pending_) CompleteLoad();
  if (!data_) return;
  if (!block_ || (flags_ & 1)) {
    CreateTexture(upload);
    flags_ &= ~1u;
  }
}

void ResTex::CreateTexture(int) {
  if (!data_ || block_) return;
  uint32_t stored = pool_ == 3 ? 1 : pool_;
  uint64_t size = data_->Size();
  // Order of tries: 0 -> 0, 2; 1 -> 1, 2, 0; 2 -> 2, 1, 0. Each pool is tried once.
  uint32_t order[3][3] = {{0, 2, 3}, {1, 2, 0}, {2, 1, 0}};
  // The 3 in row 0 is an end mark, as that row has just two pools. The block may land elsewhere
  // than asked: with pool 0 full, a texture of pool 0 gets its block in pool 2 and pool_ becomes
  // 2. If every try fails, block_ stays null and the texture still draws from texture_.
  for (uint32_t p : order[stored]) {
    if (p > 2) break;
    block_ = VramAlloc(p, 1, size, data_->id, false);
    if (block_) {
      pool_ = p;
      break;
    }
  }
  // The block is the texture's place and identity in the pools; the picture itself lives in
  // the device texture. The file image is not copied into the pool memory: nothing reads it
  // back, and the copy kept up to the pools' 128 MiB resident for nothing (untouched pool pages
  // cost no memory).
}

void ResTex::Bind(gpu::TextureId* texture, gpu::SamplerState* sampler) {
  // Must come before texture_ and the sampler settings are read, since it may complete a pending
  // load and so replace them.
  Build(1);
  gpu::SamplerState s;
  s.filter = filter_ == 21 ? gpu::Filter::Linear : gpu::Filter::Point;
  auto addr = [](int m) {
    return m == 1 ? gpu::Address::Wrap : m == 2 ? gpu::Address::Mirror : gpu::Address::Clamp;
  };
  s.u = addr(addrU_);
  s.v = addr(addrV_);
  *texture = texture_;
  *sampler = s;
  // A texture still being read stays dirty so the renderer binds it again once it is there.
  samplerDirty_ = pending_ != nullptr;
}

void ResTex::SetAddressMode(int u, int v) {
  // Turns the caller's numbers into the stored ones: 1 and 2 stay, and anything else, 0 included,
  // becomes 3 for clamp.
  auto d3d = [](int m) { return m == 1 ? 1 : m == 2 ? 2 : 3; };
  int nu = d3d(u), nv = d3d(v);
  if (nu != addrU_ || nv != addrV_) {
    addrU_ = nu;
    addrV_ = nv;
    samplerDirty_ = true;
  }
}

void ResTex::SetFilter(int mode) {
  int f;
  if (mode == 1) f = 21;
  else if (mode == 0 || mode == 2) f = 0;
  else return;
  if (f != filter_) {
    filter_ = f;
    samplerDirty_ = true;
  }
}

// Takes a device texture that stays its maker's: ownsTexture_ is false, so neither a reload nor
// the destructor destroys it. What the object owned before is destroyed first. Format 28 is RGBA8
// in DXGI numbering.
void ResTex::AdoptView(gpu::TextureId texture, uint16_t width, uint16_t height) {
  if (texture_ && ownsTexture_) {
    if (gpu::Device* d = GetGraphicDevice()) d->DestroyTexture(texture_);
  }
  ReleaseViewedResource();
  texture_ = texture;
  ownsTexture_ = false;
  width_ = width;
  height_ = height;
  format_ = 28;
}

bool ResTex::CreateRaw(const gpu::TextureDesc& desc, const gpu::MipData* mips) {
  gpu::Device* dev = GetGraphicDevice();
  if (texture_ && ownsTexture_ && dev) dev->DestroyTexture(texture_);
  ReleaseViewedResource();
  texture_ = dev ? dev->CreateTexture(desc, mips) : 0;
  ownsTexture_ = texture_ != 0;
  width_ = static_cast<uint16_t>(desc.width);
  height_ = static_cast<uint16_t>(desc.height);
  format_ = DeviceFormatToDxgi(desc.format);
  samplerDirty_ = true;
  return texture_ != 0;
}

void ResTex::UpdateRaw(uint32_t mip, const void* data, size_t size) {
  gpu::Device* dev = GetGraphicDevice();
  if (!dev || !texture_) return;
  // Draws already batched are flushed before the texels change, so that they do not show the new
  // contents.
  if (Graphic* g = GetGraphic()) g->FlushBatches();
  dev->UpdateTexture(texture_, mip, data, size);
}

TextureOverrideTable::~TextureOverrideTable() {
  for (auto& e : entries) {
    // Entries not marked as owned belong to someone else, and only their pointer goes away here.
    if (e.owned) delete e.texture;
  }
}

}  // namespace gumo
