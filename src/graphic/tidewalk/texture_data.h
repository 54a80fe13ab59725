// The textures of a UI project's texture list, made from its texture pack: an archive member that
// holds the project's DDS files, found by the CRC-32 of the texture name followed by ".dds".
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/draw.h"

namespace gumo::file {
class ResDat;
class ResDatTable;
}  // namespace gumo::file

namespace TideWalk {

class TextureDataImpl final : public TextureData {
 public:
  // Opens the pack (taking a reference of its own to the record) with one empty slot per pack
  // member. `pool` is the texture pool argument of the textures it makes (3: the default).
  TextureDataImpl(gumo::file::ResDat* pack, uint32_t pool);
  ~TextureDataImpl() override;

  // Makes texture index from the pack member of that file name, replacing what was there.
  // False (and the slot left empty) when the index is beyond the pack's members or the pack has
  // no such member.
  bool LoadTexture(uint32_t index, const char* fileName);
  // Lets the pack go once every texture is made: the device textures hold the pictures, and the
  // pack's file image would otherwise stay in memory beside them for the project's lifetime.
  // LoadTexture fails after it.
  void ReleasePack() { pack_.reset(); }
  gumo::ResTex* GetTexture(uint32_t index) const override;
  uint32_t GetCount() const { return uint32_t(textures_.size()); }

 private:
  std::vector<std::unique_ptr<gumo::ResTex>> textures_;
  std::unique_ptr<gumo::file::ResDatTable> pack_;
  uint32_t pool_;
};

}  // namespace TideWalk
