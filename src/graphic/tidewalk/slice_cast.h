// Slice casts: a rectangle cut into a grid of columns and rows (a nine-slice frame is the common
// case). Fixed-size slices keep their size, the others share what is left of the cast's width and
// height; each slice is one cell, and all of them are drawn in one call. Children can be anchored
// to the centre of one slice; they follow it when the cast's geometry changes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/cast.h"

namespace TideWalk {

class SliceCast : public CastSize {
 public:
  struct State {
    const SliceRecord* record = nullptr;
    float center[2] = {0, 0};  // local, written by every geometry build
    float width = 0, height = 0;
    uint32_t flags = 0;  // bit 0 fixed width, bit 1 fixed height
    uint16_t cell = 0xFFFF;
  };

  SliceCast(Cast* self, SliceTypeData* typeData);
  SliceCast(const SliceCast& source, Cast* self);
  virtual ~SliceCast();
  SliceCast& operator=(const SliceCast&) = delete;

  // Every slice of the column (row) becomes fixed with that width (height). A column or row
  // outside the grid is ignored.
  void SetColumnWidth(uint32_t column, float width);
  void SetRowHeight(uint32_t row, float height);
  // An index below the cell table's count, or 0xFFFFFFFF for none; anything else (and a slice
  // outside the grid) is refused.
  bool SetSliceCell(uint32_t column, uint32_t row, uint32_t index);
  bool GetSliceCenter(uint32_t index, Vec2* out) const;
  uint32_t GetSliceCount() const { return uint32_t(states_.size()); }
  float GetStretchWidth() const;
  float GetStretchHeight() const;
  const State& GetState(uint32_t i) const { return states_[i]; }
  const SliceTypeData& TypeData() const { return *typeData_; }

 protected:
  void BuildCells(bool force, TransformArray* transforms, ImageDataArray* images);
  void DrawSlices(DrawInterface* d, TransformArray* transforms, ImageDataArray* images);
  void MarkDirty(uint32_t bits);

  SliceTypeData* typeData_;
  std::unique_ptr<SliceTypeData> ownedTypeData_;
  std::vector<State> states_;
  bool anyVisible_ = true;
};

template <class Base>
class SliceCastOf final : public Base, public SliceCast {
 public:
  SliceCastOf(SliceTypeData* typeData, const LayerRecord* layerRecord, const CastNodeRecord* node, CastData* data,
              Cast* parent, Layer* layer, std::shared_ptr<BinaryData> binary, bool is3D);
  SliceCastOf(const SliceCastOf& source) : Base(source), SliceCast(source, this) {}

  SliceCast* AsSlice() override { return this; }
  void ClearCellDirty(bool force, TransformArray* transforms, ImageDataArray* images) override {
    BuildCells(force, transforms, images);
  }
  void Draw(DrawInterface* d, TransformArray* transforms, ImageDataArray* images) override {
    DrawSlices(d, transforms, images);
  }
  void ApplyPropertyTrack11(float frame, const TrackRecord& t) override;
  void ApplyPropertyTrack12(float frame, const TrackRecord& t) override;
  uint32_t* VertexColors() override { return typeData_->vertexColors; }
  bool GetSliceCenter(uint32_t index, Vec2* out) const override { return SliceCast::GetSliceCenter(index, out); }
  void SetImageDataUserWord(uint64_t v) override;
  void ClearImageDataUserWord() override { SetImageDataUserWord(0); }
  CastRef CloneCast() const override { return std::make_shared<SliceCastOf>(*this); }
};

using SliceCast2D = SliceCastOf<Cast2D>;
using SliceCast3D = SliceCastOf<Cast3D>;

}  // namespace TideWalk
