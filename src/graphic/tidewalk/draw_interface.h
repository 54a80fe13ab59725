// The UI library's drawing back end on the renderer, and the library's allocator hook on the
// program's heap.
//
// Rules of this system:
// - One static DrawInterfaceImpl. Before each scene player draws, SetDrawState hands it that
//   player's texture overrides, alpha and stencil shift; they hold for that draw only.
// - Layer flags: bits 4-7 composite mode (also the stencil mode: 0x10 writes the mask without
//   colour, 0x20 writes it and accumulates its bits, anything else tests against the mask),
//   bits 16-23 the mask's test bits, bits 24-31 its write bits; with bits 16-31 all 0 the layer
//   uses no stencil. Mask bits shift left by the player's stencil shift, so players can mask
//   independently. Masks written by earlier layers of a scene apply to later layers of it.
// - A tested layer draws where the masked stencil differs from the accumulated bits: inside a
//   mask written with 0x10, outside one written with 0x20.
// - Cells: blend modes 0-3 (alpha, additive, subtractive, multiply); textures bound from the
//   project's texture data (or the player's override for the same index), with the cell's
//   filtering and the texture record's addressing; a cell without texture draws its colours.
// - Main thread, or the sub-thread loop while the main thread is blocked (the loading screen).
#pragma once
#include <cstdint>

#include "src/graphic/tidewalk/draw.h"

namespace gumo {
struct TextureOverrideTable;
}

namespace TideWalk {

class DrawInterfaceImpl final : public DrawInterface {
 public:
  void Initialize();
  void SetDrawState(gumo::TextureOverrideTable* overrides, float alpha, uint32_t stencilShift);

  void BeginScene() override;
  void BeginLayer2D(uint32_t layerFlags, Cast* parent, TransformArray* transforms) override;
  void DrawCells2D(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists) override;
  void EndLayer2D(uint32_t layerFlags) override;
  void BeginLayer3D(const Camera& camera, uint32_t layerFlags, TransformArray* transforms) override;
  void DrawCells3D(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists) override;
  void EndLayer3D(uint32_t layerFlags) override;

  void SetStencilMode(uint32_t layerFlags);
  void ClearStencilMode();
  void SetMaskWriting(bool on);
  void SetCompositeMode(uint32_t layerFlags);
  uint8_t AccumulatedMaskBits() const { return maskBits_; }
  // The texture a cell layer draws with (the override first), or null.
  gumo::ResTex* TextureFor(const Cell::TextureLayer& layer, const std::vector<TextureList>* lists) const;

 private:
  void DrawCells(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists);

  gumo::TextureOverrideTable* overrides_ = nullptr;
  float alpha_ = 1.0f;
  uint32_t stencilShift_ = 0;
  uint8_t maskBits_ = 0;
  float layerControl_[4] = {};  // composite mode of the layer, handed to the UI program
  bool is3D_ = false;
};

DrawInterfaceImpl& GetDrawInterfaceImpl();

// Installs the library allocator on the program's heap and initialises the draw interface (once
// the renderer exists). ShutdownTideWalk leaves the allocator installed.
void InitTideWalk();
void ShutdownTideWalk();

}  // namespace TideWalk
