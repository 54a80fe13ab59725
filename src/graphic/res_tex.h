// Texture resources and the emulated video-memory pools.
//
// Rules of this system:
// - `ResTex` is the one texture object: it is made from a file image, holds the device texture
//   and its own sampler settings, and binds itself when the renderer asks. A file goes to the DDS
//   loader first and, when that refuses it, to the picture reader (PNG, JPEG, BMP and
//   24-bit DDS files). A cube map or array draws its first element; one-dimensional and volume
//   textures give no texture.
// - Every built texture also takes a block in one of three pools (64, 32 and 32 MiB). The block's
//   address is the texture's identity: textures made from the same file share one block (a
//   reference count), so batching by address keeps working. Blocks come from a record pool.
// - Pool tries: stored pool 0 tries 0, 2; pool 1 tries 1, 2, 0; pool 2 tries 2, 1, 0; the tries
//   always end. A texture whose pools are all full keeps its device texture without a block.
// - Loaders hand their file image over as a shared buffer with an id (the file's cache id);
//   the texture keeps it only while the build is deferred. Archive members and loose files come
//   from the resource cache (src/system/file): a texture holds one reference to the cache record.
// - LoadById/LoadByName request the file asynchronously; the frame loop's file poll completes the
//   read, and the texture is made at its first Build or Bind after that (until then it binds
//   nothing and reports IsLoading). A failed read leaves an empty texture.
// - A texture is a work item: handed to an owner task (ResTex::GiveTo) it belongs to the task's
//   work list and dies with the task, or earlier when deleted (which takes it off the list).
//   Its work-pass step does nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/gpu/device.h"
#include "src/system/core/task.h"

namespace gumo::file {
class ResDat;
}

namespace gumo {

// A loaded file image shared by its users: either bytes of its own or a resource-cache record
// (the whole record, or a part of it given by part/partSize).
struct ResDat {
  std::vector<uint8_t> bytes;
  uint32_t id = 0;  // file id or name id; 0 = not shareable
  // The cache record whose data this is (one reference, released with the last copy).
  std::shared_ptr<file::ResDat> cached;
  // When set, the image is these bytes inside the cached record's data (which the reference
  // keeps), not the whole record.
  const uint8_t* part = nullptr;
  size_t partSize = 0;

  const uint8_t* Data() const;
  size_t Size() const;
};
using ResDatRef = std::shared_ptr<const ResDat>;

// Wraps a resource-cache record whose data is there, taking one reference of its own. Null for
// a null record or one without data.
ResDatRef ShareCachedResDat(file::ResDat* record);

// ---- Emulated video memory.
struct VramBlock {
  VramBlock* prev = nullptr;
  VramBlock* next = nullptr;
  uint64_t address = 0;
  uint64_t size = 0;
  uint32_t key = 0;
  uint32_t state = 0;  // bits 0-15 refs, 16-19 pool, 20-23 kind, 24 keyed, 25 in use

  uint32_t Refs() const { return state & 0xFFFF; }
  uint32_t Pool() const { return (state >> 16) & 0xF; }
  uint32_t Kind() const { return (state >> 20) & 0xF; }
  bool Keyed() const { return (state >> 24) & 1; }
  bool InUse() const { return (state >> 25) & 1; }
};

class VramAllocator {
 public:
  virtual ~VramAllocator();
  void Init(uint32_t pool, uint64_t base, uint64_t size);
  // First fit from the bottom (or the top). alignment 0 = the kind's alignment. Null when full.
  VramBlock* Alloc(uint32_t kind, uint64_t size, uint64_t alignment, uint32_t key, bool fromTop);
  // Drops one reference (or all with force); a block that goes merges with free neighbours.
  void Free(VramBlock* block, bool force);
  void ReleaseAll();
  void Reset();
  // Blocks between the sentinels, in address order (tests).
  std::vector<const VramBlock*> Blocks() const;
  bool Initialised() const { return initialised_; }

 private:
  VramBlock head_, tail_;
  uint64_t base_ = 0, size_ = 0;
  uint32_t pool_ = 0;
  bool initialised_ = false;
};

// Record pool and the three pools. Pool sizes may be given for tests (0 = the standard sizes).
void VramSystemInit(uint32_t recordCount, uint64_t pool0 = 0, uint64_t pool1 = 0,
                    uint64_t pool2 = 0);
void VramSystemShutdown();
bool VramSystemReady();
VramBlock* VramAlloc(uint32_t pool, uint32_t kind, uint64_t size, uint32_t key, bool fromTop);
void VramFree(VramBlock* block);
VramAllocator* GetVramPool(uint32_t pool);
uint32_t VramFreeRecords();
// Alignment of a block kind when the caller gives none.
uint64_t VramKindAlignment(uint32_t kind);

// ---- Texture resources.
class ResTex : public TaskBase::Work {
 public:
  // Hands the texture to an owner task: it is deleted with the task (or by the caller, which
  // takes it off the task's list). Returns the texture; a null owner leaves it with nobody and
  // deletes it at once (null is returned).
  static ResTex* GiveTo(std::unique_ptr<ResTex> texture, TaskBase* owner);

  // From a loaded file image (the reference is shared). A null or unreadable image gives an
  // empty texture that binds nothing.
  static std::unique_ptr<ResTex> FromData(ResDatRef data, uint32_t pool = 0);
  // From a resource-cache record; adoptReference takes the caller's reference over, otherwise
  // the texture takes one of its own.
  static std::unique_ptr<ResTex> FromRecord(file::ResDat* record, uint32_t pool = 0,
                                            bool adoptReference = false);
  // From a loose file read through the resource cache (mode 0: under the asset root, for
  // example "mouse.dds").
  static std::unique_ptr<ResTex> FromFile(const std::string& path, uint32_t pool = 0,
                                          int mode = 0);
  // From an archive member (synchronous read through the resource cache); a negative index or
  // a missing member gives an empty texture.
  static std::unique_ptr<ResTex> FromArchive(uint32_t archiveId, int fileIndex, uint32_t pool = 0);
  // No data; keeps the pool.
  static std::unique_ptr<ResTex> Empty(uint32_t pool = 3);
  // An empty texture for a render target: wrap addressing, point filter, sampler clean.
  static std::unique_ptr<ResTex> Target();

  ~ResTex() override;

  // Replaces the data and builds again (as the constructors do).
  void SetData(ResDatRef data);
  // Drops the texture and requests an archive member (a negative index requests nothing) or a
  // loose file asynchronously; the pool given here is the one tried first when it is built.
  void LoadById(uint32_t archiveId, int fileIndex, uint32_t pool);
  void LoadByName(const std::string& path, uint32_t pool);
  // True while an asynchronous request is still being read.
  bool IsLoading() const;
  // Makes the texture of a finished asynchronous request; true when one was taken (it may have
  // failed). Build and Bind call it; owners may call it once a frame. Main thread only: on
  // any other thread it does nothing.
  bool CompleteLoad();
  void MarkDirty() { flags_ |= 1; }
  // Builds the pool block when there is data and no block yet (or a rebuild was asked).
  void Build(int upload);
  // Binds view and sampler to the renderer's texture slot 0 (called by Graphic::SetTexture).
  void Bind(gpu::TextureId* texture, gpu::SamplerState* sampler);
  // 0 clamp, 1 wrap, 2 mirror; marks the sampler dirty only when a value changes.
  void SetAddressMode(int u, int v);
  // 1 linear, 0 or 2 point; other values do nothing.
  void SetFilter(int mode);
  const uint8_t* GetData() const { return data_ ? data_->Data() : nullptr; }
  uint32_t GetDataSize() const { return data_ ? static_cast<uint32_t>(data_->Size()) : 0; }
  // Gives the texture a device texture made elsewhere (not owned): the render target's colour.
  void AdoptView(gpu::TextureId texture, uint16_t width, uint16_t height);
  // Makes the device texture from raw texels (run-time textures such as glyph pages).
  bool CreateRaw(const gpu::TextureDesc& desc, const gpu::MipData* mips);
  void UpdateRaw(uint32_t mip, const void* data, size_t size);

  uint16_t Width() const { return width_; }
  uint16_t Height() const { return height_; }
  uint32_t Format() const { return format_; }  // DXGI format number
  bool SamplerDirty() const { return samplerDirty_; }
  gpu::TextureId DeviceTexture() const { return texture_; }
  const VramBlock* Block() const { return block_; }
  uint32_t PoolIndex() const { return pool_; }
  int AddressU() const { return addrU_; }
  int AddressV() const { return addrV_; }
  int FilterMode() const { return filter_; }

 private:
  ResTex() = default;
  void LoadFrom(ResDatRef data, uint32_t pool);
  void Request(file::ResDat* record, uint32_t pool);
  bool CreateFromMemory(const uint8_t* data, size_t size);
  void CreateTexture(int upload);
  void ReleaseResources();
  void ReleaseViewedResource();

  uint32_t flags_ = 0;
  ResDatRef data_;
  std::shared_ptr<file::ResDat> pending_;  // asynchronous request not yet taken
  VramBlock* block_ = nullptr;
  uint16_t width_ = 0, height_ = 0;
  uint32_t format_ = 87;
  uint32_t pool_ = 0;
  int addrU_ = 3, addrV_ = 3;  // D3D values: 3 clamp, 1 wrap, 2 mirror
  int filter_ = 21;            // 21 linear, 0 point
  gpu::TextureId texture_ = 0;  // what is bound: the texture, or a flat view of resource_
  gpu::TextureId resource_ = 0;  // a cube map or array behind the view (owned), or 0
  bool ownsTexture_ = false;
  bool samplerDirty_ = true;
};

// Deferred building during a match set-up; returns the previous value.
bool SetResTexDeferredBuild(bool deferred);
bool GetResTexDeferredBuild();


// Textures handed to the UI scene players, with an owned flag each.
struct TextureOverrideTable {
  struct Entry {
    ResTex* texture = nullptr;
    bool owned = false;
  };
  std::vector<Entry> entries;
  ~TextureOverrideTable();
};

}  // namespace gumo
