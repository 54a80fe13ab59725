/*
 * Turns the library's layer and cell calls into renderer state and draws the cells one by one.
 * SetDrawState comes before BeginScene, which passes the alpha on and empties the accumulated mask
 * bits. Each BeginLayer sets up stencil and transform for the cells that follow, and the matching
 * EndLayer takes the stencil off again. Mask bits gathered by one layer feed the tests of later
 * ones, so layer order matters. Without a renderer the drawing calls do nothing.
 */
#include "src/graphic/tidewalk/draw_interface.h"

#include <cmath>

#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/project.h"
#include "src/system/core/heap.h"

namespace TideWalk {

namespace {

// The library's objects on the calling thread's current heap.
class MemAllocator final : public MemoryAllocator {
 public:
  void* AllocateAligned(size_t size, size_t alignment) override {
    return gumo::SysMemAlloc(size, gumo::kCurrentHeap, uint32_t(alignment), false);
  }
  void* Allocate(size_t size) override { return gumo::SysMemAlloc(size, gumo::kCurrentHeap, 4, false); }
  void Free(void* p) override { gumo::SysMemFree(p); }
};

MemAllocator g_memAllocator;
DrawInterfaceImpl g_drawInterface;

// Texture record addressing (1 clamp, 0 wrap, anything else mirror) as the texture's modes.
int AddressMode(uint32_t v) { return v == 1 ? 0 : v == 0 ? 1 : 2; }

}  // namespace

DrawInterfaceImpl& GetDrawInterfaceImpl() { return g_drawInterface; }

void InitTideWalk() {
  SetAllocator(&g_memAllocator);
  g_drawInterface.Initialize();
}

// Back to the defaults, which also drops the pointer to the last player's override table.
void ShutdownTideWalk() { g_drawInterface.Initialize(); }

void DrawInterfaceImpl::Initialize() {
  overrides_ = nullptr;
  alpha_ = 1.0f;
  stencilShift_ = 0;
  maskBits_ = 0;
  for (float& f : layerControl_) f = 0;
}

void DrawInterfaceImpl::SetDrawState(gumo::TextureOverrideTable* overrides, float alpha, uint32_t stencilShift) {
  overrides_ = overrides;
  alpha_ = alpha;
  stencilShift_ = stencilShift;
}

void DrawInterfaceImpl::BeginScene() {
  gumo::Graphic* g = gumo::GetGraphic();
  if (!g) return;
  g->SetTideWalkGlobalAlpha(alpha_);
  g->SetDepthState(false, false, 1);
  maskBits_ = 0;
}

void DrawInterfaceImpl::SetStencilMode(uint32_t f) {
  gumo::Graphic* g = gumo::GetGraphic();
  if (!g) return;
  uint32_t s = stencilShift_;
  // Write bits 0x01 with a shift of 4 give 0x10; bits shifted past the eighth are cut off by the
  // cast.
  uint8_t write = uint8_t((f >> 24) << s);
  uint32_t mode = f & 0xF0;
  g->SetStencilEnable(true);
  if (mode == 0x10 || mode == 0x20) {
    g->SetStencilFunc(7, 255, 255, write, 0, 0, 2);
    SetMaskWriting(true);
    // Only 0x20 adds to the reference value. For mask bit 1, a 0x10 mask leaves the reference 0,
    // so the marked area (1) differs and draws; a 0x20 mask makes it 1, so the marked area matches
    // and only the outside draws.
    if (mode == 0x20) maskBits_ |= write;
  } else {
    g->SetStencilFunc(5, maskBits_, uint8_t(((f >> 16) & 255) << s), 0, 0, 0, 0);
  }
}

// Colour writes come back on here as well, or everything after a mask layer would stay invisible.
void DrawInterfaceImpl::ClearStencilMode() {
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetStencilEnable(false);
  SetMaskWriting(false);
}

void DrawInterfaceImpl::SetMaskWriting(bool on) {
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetColorWrite(!on, !on, !on, !on);
}

void DrawInterfaceImpl::SetCompositeMode(uint32_t f) { layerControl_[0] = float((f >> 4) & 15); }

void DrawInterfaceImpl::BeginLayer2D(uint32_t f, Cast*, TransformArray*) {
  gumo::Graphic* g = gumo::GetGraphic();
  if (!g) return;
  is3D_ = false;
  if (f & 0xFFFF0000u) SetStencilMode(f);
  uint32_t w, h;
  GetDisplaySize(&w, &h);
  Mat44 p = Projection2D(float(w), float(h));
  SetCompositeMode(f);
  g->SetTideWalkTransform(layerControl_, p.m, nullptr);
}

void DrawInterfaceImpl::BeginLayer3D(const Camera& camera, uint32_t f, TransformArray*) {
  gumo::Graphic* g = gumo::GetGraphic();
  if (!g) return;
  is3D_ = true;
  if (f & 0xFFFF0000u) SetStencilMode(f);
  uint32_t w, h;
  GetDisplaySize(&w, &h);
  const CameraRecord& c = camera.record;
  // The field of view counts 65536 units to a full turn: 8192 is 45 degrees, so half is 22.5
  // degrees and cot about 2.414.
  double half = double(c.fov) * kPi / 32768.0 * 0.5;
  float cot = float(std::cos(half) / std::sin(half));
  float aspect = h ? float(w) / float(h) : 1.0f;
  float n = c.nearZ, fz = c.farZ;
  // Maps view depth -near to 0 and -far to 1 after the divide by w. With near 1 and far 5 both
  // terms are -1.25: z = -1 gives 0, and z = -5 gives 5 over w = 5. Equal planes give zeros
  // instead of a division by zero.
  float zs = n != fz ? fz / (n - fz) : 0.0f, zo = n != fz ? n * fz / (n - fz) : 0.0f;
  // Row-vector matrices (v x M), as the renderer takes them.
  float proj[16] = {cot / aspect, 0, 0, 0, 0, cot, 0, 0, 0, 0, zs, -1, 0, 0, zo, 0};
  const Mat34& v = camera.view;
  // The 3x4 view is transposed here, which puts its translation in the last row.
  float view[16] = {v.m[0][0], v.m[1][0], v.m[2][0], 0, v.m[0][1], v.m[1][1], v.m[2][1], 0,
                    v.m[0][2], v.m[1][2], v.m[2][2], 0, v.m[0][3], v.m[1][3], v.m[2][3], 1};
  SetCompositeMode(f);
  g->SetTideWalkTransform(layerControl_, proj, view);
}

void DrawInterfaceImpl::EndLayer2D(uint32_t f) {
  // Needs the flags BeginLayer2D got; with others the stencil could stay on for the next layer.
  if (f & 0xFFFF0000u) ClearStencilMode();
}

void DrawInterfaceImpl::EndLayer3D(uint32_t f) {
  if (f & 0xFFFF0000u) ClearStencilMode();
}

gumo::ResTex* DrawInterfaceImpl::TextureFor(const Cell::TextureLayer& layer, const std::vector<TextureList>* lists) const {
  if (layer.list == 0xFFFF || layer.texture == 0xFFFF) return nullptr;
  gumo::ResTex* tex = nullptr;
  if (lists && layer.list < lists->size()) {
    const TextureList& l = (*lists)[layer.list];
    if (l.textureData) tex = l.textureData->GetTexture(layer.texture);
  }
  // Overrides go by texture index alone, whatever the list, and work even where no texture data is
  // attached. An entry without a texture leaves the project's own in place.
  if (overrides_ && layer.texture < overrides_->entries.size() && overrides_->entries[layer.texture].texture)
    tex = overrides_->entries[layer.texture].texture;
  if (!tex) return nullptr;
  uint32_t flags = 0;
  if (lists && layer.list < lists->size()) {
    const TextureListRecord* r = (*lists)[layer.list].record;
    if (r && layer.texture < r->textures.size()) flags = r->textures[layer.texture].flags;
  }
  // The modes sit on the texture object, which other cells may share, so they are set again at
  // each lookup. Without a record the flags are 0, which wraps both axes; 0x10 clamps the first
  // and wraps the second.
  tex->SetAddressMode(AddressMode((flags >> 4) & 15), AddressMode((flags >> 8) & 15));
  return tex;
}

void DrawInterfaceImpl::DrawCells(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists) {
  gumo::Graphic* g = gumo::GetGraphic();
  if (!g) return;
  for (uint32_t i = 0; i < count; ++i) {
    const Cell& cell = cells[i];
    if (cell.alphaMask == 0) continue;
    uint32_t blend = cell.flags & kCellBlendMask;
    uint32_t combine = CombineMode(cell.flags);
    g->RestoreBlendMode(true);
    // Cell modes 0-3 become renderer modes 9-12; a higher value keeps the mode just restored.
    if (blend <= 3) g->SetBlendMode(9 + int(blend));
    int filter = (cell.flags & kCellLinearFilter) ? 1 : 0;
    int bound = 0;
    // Combine mode 1 leaves out the first texture and mode 0 the second. A null is still passed on
    // below, so no texture of the previous cell remains set.
    gumo::ResTex* t0 = combine == 1 ? nullptr : TextureFor(cell.layers[0], lists);
    if (t0) {
      t0->SetFilter(filter);
      ++bound;
    }
    g->SetTideWalkTexture(t0);
    gumo::ResTex* t1 = combine == 0 ? nullptr : TextureFor(cell.layers[1], lists);
    if (t1) {
      t1->SetFilter(filter);
      ++bound;
    }
    g->SetTideWalkTexture1(t1);
    // Combine modes 0-3 pass unchanged, the bit 29 mode becomes 4, and 5 tells the program that no
    // texture was found for either layer.
    float control = bound ? (combine == 0x40000 ? 4.0f : float(combine)) : 5.0f;
    g->SetTideWalkBlendMultiply(blend == 3);
    g->DrawTideWalkCell(&control, cell.vertices);
  }
}

void DrawInterfaceImpl::DrawCells2D(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists) {
  DrawCells(cells, count, lists);
}

void DrawInterfaceImpl::DrawCells3D(const Cell* cells, uint32_t count, const std::vector<TextureList>* lists) {
  DrawCells(cells, count, lists);
}

}  // namespace TideWalk
