// What the UI library hands to its drawing back end: cell records (one textured quad each, filled
// by image, slice and text casts and their effects), the project's texture lists with the texture
// data the game attaches to them, and the draw interface the renderer implements.
//
// Cells of 2D and 3D layers share one form; a 2D cell keeps z = 0. Vertex order in every cell:
// top-left, bottom-left, top-right, bottom-right (corners as shown on screen), drawn as a strip.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/math.h"
#include "src/platform/gpu/device.h"

namespace gumo {
class ResTex;
}

namespace TideWalk {

class Cast;
class TransformArray;
struct ImageDataArray;
struct Camera;

// Cell flags: bits 0-3 blend mode (0 alpha, 1 additive, 2 subtractive, 3 multiply), bits 11-12
// texture combine mode, bit 13 linear filtering, bit 29 the fourth combine mode.
constexpr uint32_t kCellBlendMask = 0xF;
constexpr uint32_t kCellLinearFilter = 1u << 13;
// The combine mode value of image flags: bits 11-12 as 0-3, bit 29 as 0x40000.
inline uint32_t CombineMode(uint32_t flags) { return (flags >> 11) & 0x40003; }

struct Cell {
  struct TextureLayer {
    uint16_t list = 0xFFFF;     // texture list of the project; 0xFFFF: no texture
    uint16_t texture = 0xFFFF;  // texture in that list
    float uv[4][2] = {};
  };

  uint32_t flags = 0;
  uint32_t vertexColors[4] = {};
  TextureLayer layers[2];
  uint32_t subColor = 0;
  float pos[4][3] = {};
  uint64_t userWord = 0;  // stored for the game; the drawing ignores it
  gumo::gpu::Vertex vertices[4] = {};
  uint32_t alphaMask = 0;  // bit i: vertex i's colour has a nonzero alpha; 0: not drawn
  int32_t castIndex = -1;  // the cast that owns the cell

  // Each setter writes the field and the vertex block.
  void SetVertexColor(int i, uint32_t color);
  void SetSubColor(uint32_t color);
  void SetPosition(int i, Vec3 p);
  void SetUV(int layer, int i, float u, float v);
  void ClearTexture(int layer);
  // Recomputes the alpha mask from the vertex colours.
  void UpdateAlphaMask();
};

// The textures of one texture list, attached by the game.
class TextureData {
 public:
  virtual ~TextureData() = default;
  // The texture at index, or null.
  virtual gumo::ResTex* GetTexture(uint32_t index) const = 0;
};

// A texture list of a project with the texture data the game attached (or none).
struct TextureList {
  const TextureListRecord* record = nullptr;
  std::shared_ptr<TextureData> textureData;
  void SetTextureData(std::shared_ptr<TextureData> data) { textureData = std::move(data); }
  uint32_t GetTextureCount() const { return record ? uint32_t(record->textures.size()) : 0; }
};

// Drawing back end of the UI library. The base does nothing (a library walk without drawing).
class DrawInterface {
 public:
  virtual ~DrawInterface() = default;
  virtual void BeginScene() {}
  virtual void EndScene() {}
  virtual void BeginLayer2D(uint32_t /*layerFlags*/, Cast* /*parent*/, TransformArray* /*transforms*/) {}
  virtual void DrawCells2D(const Cell* /*cells*/, uint32_t /*count*/, const std::vector<TextureList>* /*lists*/) {}
  virtual void EndLayer2D(uint32_t /*layerFlags*/) {}
  virtual void BeginLayer3D(const Camera& /*camera*/, uint32_t /*layerFlags*/, TransformArray* /*transforms*/) {}
  virtual void DrawCells3D(const Cell* /*cells*/, uint32_t /*count*/, const std::vector<TextureList>* /*lists*/) {}
  virtual void EndLayer3D(uint32_t /*layerFlags*/) {}
  // A reflection's fade block of eight floats, passed before its cells are drawn.
  virtual void SetReflectionFade(const float* /*fade*/) {}
  // Every cast of a drawn tree, in drawing order, before it draws (a recording back end's view
  // of the walk; the renderer ignores it).
  virtual void DrawCast(Cast* /*cast*/, TransformArray* /*transforms*/, ImageDataArray* /*images*/) {}
};

// The library's allocator hook: every buffer the library sizes at run time (text strings, glyph
// cells) comes from the installed allocator. Without one, the C++ heap serves.
class MemoryAllocator {
 public:
  virtual ~MemoryAllocator() = default;
  virtual void* AllocateAligned(size_t size, size_t alignment) = 0;
  virtual void* Allocate(size_t size) = 0;
  virtual void Free(void* p) = 0;
};
// Installs an allocator and returns the previous one; null changes nothing and returns the current.
MemoryAllocator* SetAllocator(MemoryAllocator* allocator);
MemoryAllocator* GetTideWalkAllocator();
void* Alloc(size_t size);
void Free(void* p);

}  // namespace TideWalk
