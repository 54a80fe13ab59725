/*
 * Keeps each cell's plain fields and its vertex block in step: the colour, position and UV setters
 * write both, so a cell can go to the renderer as it is. The alpha mask follows only when
 * UpdateAlphaMask runs, after the last colour change. The allocation functions go through one
 * replaceable global pointer.
 */
#include "src/graphic/tidewalk/draw.h"

#include <cstdlib>
#include <cstring>

namespace TideWalk {

void Cell::SetVertexColor(int i, uint32_t color) {
  vertexColors[i] = color;
  memcpy(vertices[i].color0, &color, 4);
}

void Cell::SetSubColor(uint32_t color) {
  subColor = color;
  for (gumo::gpu::Vertex& v : vertices) memcpy(v.color1, &color, 4);
}

void Cell::SetPosition(int i, Vec3 p) {
  pos[i][0] = vertices[i].x = p.x;
  pos[i][1] = vertices[i].y = p.y;
  pos[i][2] = vertices[i].z = p.z;
}

void Cell::SetUV(int layer, int i, float u, float v) {
  // Both layers share the vertex's tex array: layer 0 fills entries 0 and 1, layer 1 entries 2 and
  // 3.
  layers[layer].uv[i][0] = vertices[i].tex[layer * 2] = u;
  layers[layer].uv[i][1] = vertices[i].tex[layer * 2 + 1] = v;
}

void Cell::ClearTexture(int layer) {
  layers[layer].list = 0xFFFF;
  layers[layer].texture = 0xFFFF;
}

void Cell::UpdateAlphaMask() {
  alphaMask = 0;
  for (int i = 0; i < 4; ++i)
    if (vertexColors[i] >> 24) alphaMask |= 1u << i;
}

namespace {

// The C library's heap, until the game installs its own hook.
class DefaultAllocator final : public MemoryAllocator {
 public:
  void* AllocateAligned(size_t size, size_t alignment) override {
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer, so 4 becomes 8 on a 64-bit system.
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
  }
  void* Allocate(size_t size) override { return malloc(size); }
  void Free(void* p) override { free(p); }
};

DefaultAllocator g_default;
MemoryAllocator* g_allocator = &g_default;

}  // namespace

MemoryAllocator* SetAllocator(MemoryAllocator* allocator) {
  MemoryAllocator* previous = g_allocator;
  if (allocator) g_allocator = allocator;
  return previous;
}

MemoryAllocator* GetTideWalkAllocator() { return g_allocator; }
void* Alloc(size_t size) { return g_allocator->Allocate(size); }
void Free(void* p) {
  // The block goes to the allocator installed now, which must be the one that made it.
  if (p) g_allocator->Free(p);
}

}  // namespace TideWalk
