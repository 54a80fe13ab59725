/*
 * Keeps one mutable state per slice and turns the whole grid into positioned, coloured and
 * textured cells. The states start as copies of the type data's records; the setters change those
 * states and raise dirty bits on the cast's transform. BuildCells, reached through ClearCellDirty,
 * reads the bits, rewrites the affected parts of the cells and clears the bits. DrawSlices then
 * submits the finished cells without recomputing them. A build has to come first, since it sets
 * the drawable flag that drawing tests.
 */
#include "src/graphic/tidewalk/slice_cast.h"

#include <algorithm>
#include <utility>

#include "src/graphic/panel_probe.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/track.h"

namespace TideWalk {

// The type data is borrowed here and has to outlive the cast. Each state keeps a pointer into its
// records vector, so that vector must not be resized meanwhile. BuildCells indexes states by row *
// columns + column, so there must be at least columns * rows records.
SliceCast::SliceCast(Cast* self, SliceTypeData* typeData)
    : CastSize(self, typeData->width, typeData->height), typeData_(typeData) {
  states_.resize(typeData->records.size());
  for (size_t i = 0; i < states_.size(); ++i) {
    const SliceRecord& r = typeData->records[i];
    State& s = states_[i];
    s.record = &r;
    s.width = r.width;
    s.height = r.height;
    s.flags = r.flags;
    s.cell = r.cell;
  }
}

// The clone gets its own type data because VertexColors() hands out a writable pointer into it;
// sharing would let a colour change on one cast show on the other.
SliceCast::SliceCast(const SliceCast& source, Cast* self)
    : CastSize(self, source.width_, source.height_),
      ownedTypeData_(std::make_unique<SliceTypeData>(*source.typeData_)),
      states_(source.states_),
      anyVisible_(source.anyVisible_) {
  typeData_ = ownedTypeData_.get();
  // The copied states still point at the source's records. They are aimed at the clone's own copy,
  // or they would dangle once the source's type data is gone.
  for (size_t i = 0; i < states_.size(); ++i) states_[i].record = &typeData_->records[i];
}

SliceCast::~SliceCast() = default;

// Without a transform nothing is marked, but the caller's change to the states stays.
void SliceCast::MarkDirty(uint32_t bits) {
  if (Transform* tr = self_->GetTransform()) tr->dirty |= bits;
}

void SliceCast::SetColumnWidth(uint32_t column, float width) {
  uint32_t cols = typeData_->columns;
  if (column >= cols) return;
  for (uint32_t r = 0; r < typeData_->rows; ++r) {
    // States are stored row by row, so a column is every cols-th entry: column 1 of a 3 x 3 grid
    // is states 1, 4 and 7.
    State& s = states_[r * cols + column];
    // This bit makes BuildCells use the stored width instead of the stretch share.
    s.flags |= 1;
    s.width = width;
  }
  MarkDirty(kDirtyGeometry);
}

void SliceCast::SetRowHeight(uint32_t row, float height) {
  uint32_t cols = typeData_->columns;
  if (row >= typeData_->rows) return;
  for (uint32_t c = 0; c < cols; ++c) {
    State& s = states_[row * cols + c];
    s.flags |= 2;
    // BuildCells reads a row's height from its first slice only; writing all of them keeps the row
    // consistent.
    s.height = height;
  }
  MarkDirty(kDirtyGeometry);
}

bool SliceCast::SetSliceCell(uint32_t column, uint32_t row, uint32_t index) {
  if (column >= typeData_->columns || row >= typeData_->rows) return false;
  if (index != 0xFFFFFFFF && index >= typeData_->cells.size()) return false;
  // The value for none narrows to 0xFFFF. With at most 65535 entries in the cell table that is
  // past its end, so BuildCells clears the texture.
  states_[row * typeData_->columns + column].cell = uint16_t(index);
  MarkDirty(kDirtyCell);
  return true;
}

// The centre is relative to the pivot and includes the fit scale. It stays 0, 0 until the first
// geometry build.
bool SliceCast::GetSliceCenter(uint32_t index, Vec2* out) const {
  if (index >= states_.size()) return false;
  *out = {states_[index].center[0], states_[index].center[1]};
  return true;
}

float SliceCast::GetStretchWidth() const {
  const SliceTypeData& td = *typeData_;
  // Also keeps the unsigned subtraction below from wrapping or giving a zero divisor when no
  // column stretches.
  if (td.columns <= td.fixedColumns) return 0.0f;
  // With width 300 and two of three columns fixed at 100 in total, the remaining column gets (300
  // - 100) / 1 = 200.
  return (width_ - td.fixedWidthTotal) / float(td.columns - td.fixedColumns);
}

float SliceCast::GetStretchHeight() const {
  const SliceTypeData& td = *typeData_;
  if (td.rows <= td.fixedRows) return 0.0f;
  return (height_ - td.fixedHeightTotal) / float(td.rows - td.fixedRows);
}

void SliceCast::BuildCells(bool force, TransformArray* transforms, ImageDataArray* images) {
  Transform* tr = self_->TransformIn(transforms);
  const SliceTypeData& td = *typeData_;
  uint32_t cols = td.columns, rows = td.rows, n = cols * rows;
  Cell* cells = self_->CellAt(images);
  // The loop indexes the array directly up to n - 1, so the last cell is checked as well as the
  // first.
  if (!tr || !tr->data || !cells || n == 0 || !self_->CellAt(images, n - 1)) return;
  // Returning here leaves the dirty bits set, so a hidden cast catches up on its pending changes
  // once it is displayed.
  if (!tr->display && !force) return;
  uint32_t dirty = tr->dirty;
  if (!(dirty & kDirtyCells)) return;
  Vec2 fit = self_->FitScaleOf(tr);
  float W = width_ * fit.x, H = height_ * fit.y;
  Vec2 p = Cast::GetPivotOffset(td.flags, W, H, {td.pivot[0], td.pivot[1]});
  float stretchW = GetStretchWidth(), stretchH = GetStretchHeight();
  bool geometry = dirty & kDirtyGeometry;
  // Moving a slice's borders also moves its corners within the gradient, so a geometry change
  // recomputes colours unless the cast is flagged as having default vertex colours.
  bool colors = (dirty & (kDirtyVertexColor | kDirtyGlobalColor)) ||
                (geometry && !(self_->GetFlags() & kCastDefaultVertexColor));
  const uint32_t* vc = td.vertexColors;  // TL, BL, TR, BR
  float y = 0;
  bool visible = false;
  for (uint32_t r = 0; r < rows; ++r) {
    float h = ((states_[r * cols].flags & 2) ? states_[r * cols].height : stretchH) * fit.y;
    float x = 0;
    for (uint32_t c = 0; c < cols; ++c) {
      uint32_t k = r * cols + c;
      State& s = states_[k];
      Cell& cell = cells[k];
      float w = ((s.flags & 1) ? s.width : stretchW) * fit.x;
      if (geometry) {
        float l = x - p.x, t = y - p.y;
        const float local[4][2] = {{l, t}, {l, t + h}, {l + w, t}, {l + w, t + h}};
        // Marks the corners taken from a neighbour. A 3 x 3 grid transforms 4 corners for the
        // first slice, 2 for each other slice on the top or left edge and 1 for each remaining
        // slice: 16 in all, one per grid point.
        bool computed[4] = {false, false, false, false};
        // Corners shared with neighbours are copied, so adjacent slices meet exactly.
        if (c > 0) {
          const Cell& left = cells[k - 1];
          // The left neighbour's right edge (vertices 2 and 3) becomes this slice's left edge (0
          // and 1).
          cell.SetPosition(0, {left.pos[2][0], left.pos[2][1], left.pos[2][2]});
          cell.SetPosition(1, {left.pos[3][0], left.pos[3][1], left.pos[3][2]});
          computed[0] = computed[1] = true;
        }
        if (r > 0) {
          const Cell& up = cells[k - cols];
          cell.SetPosition(2, {up.pos[3][0], up.pos[3][1], up.pos[3][2]});
          computed[2] = true;
          if (c == 0) {
            cell.SetPosition(0, {up.pos[1][0], up.pos[1][1], up.pos[1][2]});
            computed[0] = true;
          }
        }
        for (int i = 0; i < 4; ++i)
          if (!computed[i]) cell.SetPosition(i, self_->LocalToWorld(tr, local[i][0], local[i][1]));
        s.center[0] = l + w * 0.5f;
        s.center[1] = t + h * 0.5f;
      }
      if (colors) {
        // A zero width or height gives position 0 instead of a division by zero, so the left or
        // top colours apply.
        float sl = width_ != 0 ? x / width_ : 0.0f, sr = width_ != 0 ? (x + w) / width_ : 0.0f;
        float tt = height_ != 0 ? y / height_ : 0.0f, tb = height_ != 0 ? (y + h) / height_ : 0.0f;
        // Bilinear blend: first along the top and bottom edges at this slice's left and right
        // borders, then vertically between those results.
        uint32_t lt = ColorLerp(vc[0], vc[2], sl), lb = ColorLerp(vc[1], vc[3], sl);
        uint32_t rt = ColorLerp(vc[0], vc[2], sr), rb = ColorLerp(vc[1], vc[3], sr);
        const uint32_t gradient[4] = {ColorLerp(lt, lb, tt), ColorLerp(lt, lb, tb), ColorLerp(rt, rb, tt),
                                      ColorLerp(rt, rb, tb)};
        uint32_t base = ColorMultiply(tr->globalColor, s.record->color);
        for (int i = 0; i < 4; ++i)
          cell.SetVertexColor(i, ColorMultiply(ColorMultiply(base, s.record->vertexColors[i]), gradient[i]));
        cell.UpdateAlphaMask();
      }
      cell.flags = td.flags;
      uint32_t sub = tr->globalSubColor;
      // With bit 29 set the global sub colour is used alone. Otherwise both colours are weighted
      // by their own alpha and added per channel: 200 at alpha 255 plus 100 at alpha 51 gives 200
      // + 20 = 220. Sums past 255 are clamped and the result's alpha is always 255.
      if (!(s.record->flags & (1u << 29))) {
        uint32_t mine = s.record->subColor;
        float a = float(sub >> 24) / 255.0f, b = float(mine >> 24) / 255.0f;
        uint32_t blended = 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch) {
          float v = float((sub >> (8 * ch)) & 255) * a + float((mine >> (8 * ch)) & 255) * b;
          uint32_t byte = v >= 255.0f ? 255u : uint32_t(v);
          blended |= byte << (8 * ch);
        }
        sub = blended;
      }
      cell.SetSubColor(sub);
      if (dirty & kDirtyCell) {
        const TextureListRecord* list = nullptr;
        const CellRef* ref = s.cell < td.cells.size() ? &td.cells[s.cell] : nullptr;
        if (ref && ref->list != 0xFFFF) list = self_->GetTextureListRecord(ref->list);
        // Every index is checked before use; a failure at any level leaves the slice without
        // texture instead of reading past a table.
        if (list && ref->texture < list->textures.size() && ref->crop < list->textures[ref->texture].crops.size()) {
          cell.layers[0].list = ref->list;
          cell.layers[0].texture = ref->texture;
          const TextureRecord::Crop& cr = list->textures[ref->texture].crops[ref->crop];
          const float crop[4] = {cr.left, cr.top, cr.right, cr.bottom};
          float uv[4][2];
          CropToVertexUV(crop, s.record->flags, uv);
          for (int i = 0; i < 4; ++i) cell.SetUV(0, i, uv[i][0], uv[i][1]);
        } else {
          cell.ClearTexture(0);
        }
      }
      // Read for every cell, even when colours were not recomputed, because the result replaces
      // anyVisible_ for the whole grid.
      if (cell.alphaMask) visible = true;
      x += w;
    }
    y += h;
  }
  // Children anchored to a slice follow its new centre in this update.
  if (geometry) self_->MarkChildrenMatrixDirty(transforms);
  // Cleared only after the full pass; the early returns above keep the bits for a later call.
  tr->dirty &= ~kDirtyCells;
  self_->SetDrawable(true);
  anyVisible_ = visible;
}

void SliceCast::DrawSlices(DrawInterface* d, TransformArray* transforms, ImageDataArray* images) {
  Transform* tr = self_->TransformIn(transforms);
  if (!self_->IsDrawable() || self_->IsHidden() || !tr || !tr->display || !anyVisible_) return;
  const Cell* cells = self_->CellAt(images);
  if (!cells) return;
  const std::vector<TextureList>* lists = self_->GetProjectTextureLists();
  self_->DrawEffects(d, lists);
  uint32_t n = GetSliceCount();
  // Reports the same cells that are drawn below, and only after the visibility tests have passed.
  if (gumo::PanelProbeActive()) ReportDrawnPanels(self_, cells, n);
  if (self_->Is3D()) d->DrawCells3D(cells, n, lists);
  else d->DrawCells2D(cells, n, lists);
}

template <class Base>
SliceCastOf<Base>::SliceCastOf(SliceTypeData* typeData, const LayerRecord* layerRecord, const CastNodeRecord* node,
                               CastData* data, Cast* parent, Layer* layer, std::shared_ptr<BinaryData> binary,
                               bool is3D)
    : Base(layerRecord, node, data, parent, layer, std::move(binary), is3D), SliceCast(this, typeData) {
  this->slotCount_ = uint32_t(states_.size());
}

// Writes the cast's total width, so fixed columns keep their size and the stretching ones absorb
// the change at the next geometry build.
template <class Base>
void SliceCastOf<Base>::ApplyPropertyTrack11(float frame, const TrackRecord& t) {
  EvaluateTrackInto(frame, t, &width_);
}

template <class Base>
void SliceCastOf<Base>::ApplyPropertyTrack12(float frame, const TrackRecord& t) {
  EvaluateTrackInto(frame, t, &height_);
}

// A slice whose cell does not exist yet is skipped, so the word reaches only cells present at the
// time of the call.
template <class Base>
void SliceCastOf<Base>::SetImageDataUserWord(uint64_t v) {
  for (uint32_t k = 0; k < GetSliceCount(); ++k)
    if (Cell* c = this->CellAt(nullptr, k)) c->userWord = v;
}

// The member templates are defined in this source file, so both variants have to be instantiated
// here for other units to link against them.
template class SliceCastOf<Cast2D>;
template class SliceCastOf<Cast3D>;

}  // namespace TideWalk
