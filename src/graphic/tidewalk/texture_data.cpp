/*
 * Fills an index-addressed table of textures from the members of one pack. The constructor sizes
 * the table from the pack's count, LoadTexture fills slots while the pack is held, and GetTexture
 * answers null for an empty slot or an index out of range.
 */
#include "src/graphic/tidewalk/texture_data.h"

#include "src/system/core/log.h"
#include "src/system/file/resdat.h"

namespace TideWalk {

TextureDataImpl::TextureDataImpl(gumo::file::ResDat* pack, uint32_t pool) : pool_(pool) {
  if (!pack) return;
  pack->AddRef();  // the table takes this reference over
  pack_ = std::make_unique<gumo::file::ResDatTable>(pack);
  textures_.resize(pack_->count());
}

TextureDataImpl::~TextureDataImpl() = default;

bool TextureDataImpl::LoadTexture(uint32_t index, const char* fileName) {
  if (index >= textures_.size()) {
    gumo::log::Warn("UI textures: \"%s\" is texture %u, but the pack holds %zu", fileName, index, textures_.size());
    return false;
  }
  // Emptied before the lookup, so a failed load leaves null here and not the previous texture.
  textures_[index].reset();
  uint32_t size = 0;
  const uint8_t* bytes = pack_ ? pack_->Find(fileName, &size) : nullptr;
  if (!bytes) {
    gumo::log::Warn("UI textures: the pack has no \"%s\"", fileName);
    return false;
  }
  // The picture is read in place in the pack, which the image holds a reference of.
  gumo::file::ResDat* record = pack_->record();
  // Dropped by the deleter below; it keeps the bytes alive after the table lets the pack go.
  record->AddRef();
  auto data = std::make_shared<gumo::ResDat>();
  data->cached = std::shared_ptr<gumo::file::ResDat>(record, [](gumo::file::ResDat* r) { r->Release(); });
  data->part = bytes;
  data->partSize = size;
  textures_[index] = gumo::ResTex::FromData(std::move(data), pool_);
  return true;
}

gumo::ResTex* TextureDataImpl::GetTexture(uint32_t index) const {
  return index < textures_.size() ? textures_[index].get() : nullptr;
}

}  // namespace TideWalk
