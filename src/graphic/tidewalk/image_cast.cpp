/*
 * Turns an image cast's size, pivot, colours and chosen crops into one quad cell and sends it to
 * the draw interface. Tracks and setters change the fields and SetCell marks the transform dirty;
 * BuildCell later rewrites the parts of the cell whose dirty bits are set and marks the cast
 * drawable; DrawImage then sends the stored cell. A cast that shows text takes the same path, but
 * its Text object builds and draws glyph cells instead. The dirty bits live in the transform, so a
 * build skipped early keeps them for a later one.
 */
#include "src/graphic/tidewalk/image_cast.h"

#include <algorithm>
#include <utility>

#include "src/graphic/panel_probe.h"

#include "src/graphic/tidewalk/effect.h"
#include "src/graphic/tidewalk/text.h"
#include "src/graphic/tidewalk/track.h"

namespace TideWalk {

// Flips swap the crop's edges first, then the rotation picks a row that says which crop corner
// each vertex gets. For crop (0, 0, 1, 1) and flags 0x50, the flip gives l = 1 and r = 0, and row
// 1 yields (0, 0), (1, 0), (0, 1), (1, 1).
void CropToVertexUV(const float crop[4], uint32_t flags, float uv[4][2]) {
  float l = crop[0], t = crop[1], r = crop[2], b = crop[3];
  if (flags & 0x10) std::swap(l, r);
  if (flags & 0x20) std::swap(t, b);
  // Vertex order top-left, bottom-left, top-right, bottom-right, per quarter turn.
  const float table[4][4][2] = {
      {{l, t}, {l, b}, {r, t}, {r, b}},
      {{r, t}, {l, t}, {r, b}, {l, b}},
      {{r, b}, {r, t}, {l, b}, {l, t}},
      {{l, b}, {r, b}, {l, t}, {r, t}},
  };
  // Bits 6 and 7 give 0 to 3, so the row index cannot leave the table.
  uint32_t rotation = (flags >> 6) & 3;
  for (int i = 0; i < 4; ++i) {
    uv[i][0] = table[rotation][i][0];
    uv[i][1] = table[rotation][i][1];
  }
}

void ReportDrawnPanels(const Cast* cast, const Cell* cells, uint32_t count) {
  // The cells of a 3D layer stand in its camera's world, not on the target the texts use.
  if (cast->Is3D()) return;
  // The box is the upright rectangle around the four vertices, so a turned quad reports a larger
  // area than it covers. Its alpha is that of the most opaque vertex times the probe's placement
  // alpha: 128 with placement 0.5 gives about 0.25.
  for (uint32_t k = 0; k < count; ++k) {
    const Cell& c = cells[k];
    if (c.alphaMask == 0) continue;
    gumo::PanelDrawBox box;
    box.left = box.right = c.pos[0][0];
    box.top = box.bottom = c.pos[0][1];
    uint32_t alpha = 0;
    for (int i = 0; i < 4; ++i) {
      box.left = std::min(box.left, c.pos[i][0]), box.right = std::max(box.right, c.pos[i][0]);
      box.top = std::min(box.top, c.pos[i][1]), box.bottom = std::max(box.bottom, c.pos[i][1]);
      alpha = std::max(alpha, c.vertexColors[i] >> 24);
    }
    gumo::PlaceProbeBox(&box.left, &box.top, &box.right, &box.bottom);
    box.owner = cast->GetScene();
    box.alpha = float(alpha) / 255.0f * gumo::CurrentProbePlacement().alpha;
    box.blend = c.flags & kCellBlendMask;
    // 0xFFFF marks a layer without a texture; one textured layer is enough.
    box.textured = c.layers[0].texture != 0xFFFF || c.layers[1].texture != 0xFFFF;
    gumo::ReportDrawnPanel(box);
  }
}

// Keeps a plain pointer to typeData, which must therefore outlive the cast. CreateText comes last
// because it reads typeData_.
ImageCast::ImageCast(Cast* self, ImageTypeData* typeData)
    : CastSize(self, typeData->width, typeData->height), typeData_(typeData) {
  cell_[0] = typeData->initialCells[0];
  cell_[1] = typeData->initialCells[1];
  CreateText();
}

ImageCast::ImageCast(const ImageCast& s, Cast* self)
    : CastSize(self, s.width_, s.height_),
      ownedTypeData_(std::make_unique<ImageTypeData>(*s.typeData_)),
      oneShot_{s.oneShot_[0], s.oneShot_[1]} {
  // Points at the copy, so edits through MutableTypeData do not reach the source cast. This must
  // precede CreateText, which reads through the pointer.
  typeData_ = ownedTypeData_.get();
  for (int k = 0; k < 2; ++k) {
    cell_[k] = s.cell_[k];
    for (int i = 0; i < 4; ++i) customCrop_[k][i] = s.customCrop_[k][i];
  }
  CreateText();
}

// Defined here, where Text is a complete type, because the header only declares it and unique_ptr
// needs the full type to delete it.
ImageCast::~ImageCast() = default;

// Without both a font and a string text_ stays null; SetText then returns 0 and the cast is built
// as a quad.
void ImageCast::CreateText() {
  const TextData* t = typeData_->text.get();
  if (t && t->hasFont && t->hasString) text_ = std::make_unique<Text>(t, this);
}

bool ImageCast::SetCell(int32_t index) {
  int layer = (typeData_->flags & 0x20001800) == 0x800 ? 1 : 0;
  int32_t count = int32_t(typeData_->cells[layer].size());
  if (index < -1 || index >= count) return false;
  // An index of -1 turns into 0xFFFF, the value for no cell. With 4 cells, -1 to 3 get here and 4
  // is refused.
  cell_[layer] = uint16_t(index);
  // Without this bit BuildCell would keep the old texture and coordinates.
  if (Transform* tr = self_->GetTransform()) tr->dirty |= kDirtyCell;
  return true;
}

int ImageCast::SetText(const char* string) { return text_ ? (text_->SetString(string) ? 1 : 0) : 0; }

void ImageCast::GetCorners(float out[4][3]) {
  // The build is forced so that a cast with its display flag off also gets corners. A cast that is
  // already drawable returns the positions of its last build, and one without a cell returns
  // zeros.
  if (!self_->IsDrawable()) {
    self_->RefreshTransform();
    self_->ClearCellDirty(true, nullptr, nullptr);
  }
  const Cell* c = self_->CellAt(nullptr);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = c ? c->pos[i][k] : 0.0f;
}

// Skips the layer that the combine mode leaves out. The evaluator works with -1 for no cell, so
// the index is converted before and after; its result says whether it supplied a crop of its own,
// which the next cell build then uses.
void ImageCast::ApplyCellTrack(int layer, float frame, const TrackRecord& track) {
  uint32_t mode = GetImageMode();
  if ((layer == 0 && mode == 1) || (layer == 1 && mode == 0)) return;
  int32_t index = cell_[layer] == 0xFFFF ? -1 : cell_[layer];
  const std::vector<CellRef>& cells = typeData_->cells[layer];
  bool custom = EvaluatePatternTrack(frame, track, &index, &customCrop_[layer][0], &customCrop_[layer][2],
                                     cells.data(), uint32_t(cells.size()), self_->GetTextureLists());
  cell_[layer] = uint16_t(index);
  oneShot_[layer] = custom;
}

void ImageCast::BuildCell(bool force, TransformArray* transforms, ImageDataArray* images) {
  Transform* tr = self_->TransformIn(transforms);
  Cell* cell = self_->CellAt(images);
  if (!tr || !tr->data || !cell) return;
  // Leaves the dirty bits set, so the changes are picked up when the cast is shown again.
  if (!tr->display && !force) return;
  uint32_t dirty = tr->dirty;
  if (!(dirty & kDirtyCells)) return;
  const ImageTypeData& td = *typeData_;
  if (text_ && (td.flags & kImageText)) {
    // Glyphs depend on geometry and colour, so a change of cell alone just clears its bit.
    if (dirty & (kDirtyGeometry | kDirtyVertexColor | kDirtyGlobalColor | kDirtyGlobalSubColor)) text_->BuildGlyphCells(tr);
    tr->dirty &= ~kDirtyCells;
    self_->SetDrawable(true);
    return;
  }
  if (dirty & kDirtyGeometry) {
    Vec2 p = Cast::GetPivotOffset(td.flags, width_, height_, {td.pivot[0], td.pivot[1]});
    // Corners relative to the pivot, in cell vertex order: size 100 x 40 with a pivot offset of
    // (50, 20) gives (-50, -20), (-50, 20), (50, -20), (50, 20).
    const float corners[4][2] = {{-p.x, -p.y}, {-p.x, height_ - p.y}, {width_ - p.x, -p.y}, {width_ - p.x, height_ - p.y}};
    Vec2 fit = self_->FitScaleOf(tr);
    Vec3 origin = self_->LocalToWorld(tr, 0, 0);
    for (int i = 0; i < 4; ++i) {
      Vec3 w = self_->LocalToWorld(tr, corners[i][0], corners[i][1]);
      // A fitted quad is scaled around the cast's world position, which itself stays.
      if (fit.x != 1.0f || fit.y != 1.0f) {
        w.x = origin.x + fit.x * (w.x - origin.x);
        w.y = origin.y + fit.y * (w.y - origin.y);
      }
      cell->SetPosition(i, w);
    }
  }
  if (dirty & (kDirtyVertexColor | kDirtyGlobalColor)) {
    for (int i = 0; i < 4; ++i) cell->SetVertexColor(i, ColorMultiply(tr->globalColor, td.vertexColors[i]));
    // Has to follow the vertex colours, since DrawImage decides by this mask whether to send the
    // quad.
    cell->UpdateAlphaMask();
  }
  cell->flags = td.flags;
  cell->SetSubColor(tr->globalSubColor);
  uint32_t mode = GetImageMode();
  for (int layer = 0; layer < 2; ++layer) {
    // Mode 0 uses just the first layer and mode 1 just the second; other modes fill both.
    if ((layer == 0 && mode == 1) || (layer == 1 && mode == 0)) continue;
    const std::vector<CellRef>& table = td.cells[layer];
    uint16_t index = cell_[layer];
    // No cell, an index past the table or an entry without a list or texture leaves the layer
    // untextured.
    if (index == 0xFFFF || index >= table.size() || table[index].list == 0xFFFF || table[index].texture == 0xFFFF) {
      cell->ClearTexture(layer);
      continue;
    }
    const CellRef& ref = table[index];
    const TextureListRecord* list = self_->GetTextureListRecord(ref.list);
    if (!(dirty & kDirtyCell) || !list) continue;
    cell->layers[layer].list = ref.list;
    cell->layers[layer].texture = ref.texture;
    float crop[4] = {0, 0, 0, 0};
    // A crop from a track is used for one build; after that the table's crop applies again unless
    // the track supplies another.
    if (oneShot_[layer]) {
      for (int i = 0; i < 4; ++i) crop[i] = customCrop_[layer][i];
      oneShot_[layer] = false;
    } else if (ref.texture < list->textures.size() && ref.crop < list->textures[ref.texture].crops.size()) {
      const TextureRecord::Crop& c = list->textures[ref.texture].crops[ref.crop];
      crop[0] = c.left;
      crop[1] = c.top;
      crop[2] = c.right;
      crop[3] = c.bottom;
    }
    float uv[4][2];
    CropToVertexUV(crop, td.flags, uv);
    for (int i = 0; i < 4; ++i) cell->SetUV(layer, i, uv[i][0], uv[i][1]);
  }
  tr->dirty &= ~kDirtyCells;
  self_->SetDrawable(true);
}

void ImageCast::DrawImage(DrawInterface* d, TransformArray* transforms, ImageDataArray* images) {
  Transform* tr = self_->TransformIn(transforms);
  if (!self_->IsDrawable() || self_->IsHidden() || !tr || !tr->display) return;
  const std::vector<TextureList>* lists = self_->GetProjectTextureLists();
  // Text returns before the alpha test, effects and panel report below, which concern the quad.
  if (text_ && (typeData_->flags & kImageText)) {
    text_->Draw(d, lists);
    return;
  }
  const Cell* cell = self_->CellAt(images);
  // A quad whose four vertex alphas are 0 is not sent, and neither are its effects.
  if (!cell || cell->alphaMask == 0) return;
  self_->DrawEffects(d, lists);
  if (gumo::PanelProbeActive()) ReportDrawnPanels(self_, cell, 1);
  if (self_->Is3D()) d->DrawCells3D(cell, 1, lists);
  else d->DrawCells2D(cell, 1, lists);
}

template <class Base>
ImageCastOf<Base>::ImageCastOf(ImageTypeData* typeData, const LayerRecord* layerRecord, const CastNodeRecord* node,
                               CastData* data, Cast* parent, Layer* layer, std::shared_ptr<BinaryData> binary,
                               bool is3D)
    : Base(layerRecord, node, data, parent, layer, std::move(binary), is3D), ImageCast(this, typeData) {
  // A single quad takes one cell in the layer's image array.
  this->slotCount_ = 1;
}

// Writes the width directly; the pivot and corners follow at the next build with the geometry bit
// set.
template <class Base>
void ImageCastOf<Base>::ApplyPropertyTrack11(float frame, const TrackRecord& t) {
  EvaluateTrackInto(frame, t, &width_);
}

template <class Base>
void ImageCastOf<Base>::ApplyPropertyTrack12(float frame, const TrackRecord& t) {
  EvaluateTrackInto(frame, t, &height_);
}

template <class Base>
void ImageCastOf<Base>::SetImageDataUserWord(uint64_t v) {
  if (Cell* c = this->CellAt(nullptr)) c->userWord = v;
}

// The member templates are defined in this source file, so these lines make them available to
// other files. A further Base would need its own line.
template class ImageCastOf<Cast2D>;
template class ImageCastOf<Cast3D>;

}  // namespace TideWalk
