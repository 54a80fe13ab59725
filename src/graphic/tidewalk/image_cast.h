// Image casts: one textured quad of a given size around a pivot, cut from one or two texture crops
// (cells), tinted per vertex and by the cast's global colour, offset by its global second colour,
// optionally flipped and turned in quarter turns. An image cast whose flags have bit 8 set shows a
// text object (text.h) in place of the quad.
//
// Image flags: bits 0-3 blend mode, 4 flip horizontally, 5 flip vertically, 6-7 crop rotation,
// 8 text, 11-12 combine mode (0 first layer, 1 second, 2 second over first by its alpha, 3 first
// colour with the second's red as alpha), 13 linear filtering, 19-22 pivot mode, 29 the fourth
// combine mode (alpha = first alpha x second red).
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/tidewalk/cast.h"

namespace TideWalk {

class Text;

constexpr uint32_t kImageText = 1u << 8;

// Texture coordinates of a crop (left, top, right, bottom) for the flip and rotation bits (4-7)
// of flags, in cell vertex order.
void CropToVertexUV(const float crop[4], uint32_t flags, float uv[4][2]);

// Hands each drawn cell of a cast to the panel probe's observer (src/graphic/panel_probe.h; the
// callers test PanelProbeActive first): its screen box, the cast's scene, its alpha and blend mode.
void ReportDrawnPanels(const Cast* cast, const Cell* cells, uint32_t count);

// The image part of an image cast.
class ImageCast : public CastSize {
 public:
  ImageCast(Cast* self, ImageTypeData* typeData);
  // A copy for a cloned cast: its own copy of the type data, a new text object.
  ImageCast(const ImageCast& source, Cast* self);
  virtual ~ImageCast();
  ImageCast& operator=(const ImageCast&) = delete;

  // Selects the shown cell of the layer the combine mode draws from (the second when the combine
  // mode is exactly 1): 0..count-1, or -1 for none; anything else is refused.
  bool SetCell(int32_t index);
  uint32_t GetImageMode() const { return CombineMode(typeData_->flags); }
  // Replaces the text of a text cast; 0 when the cast has no text object.
  int SetText(const char* string);
  // The four world corners of the quad (x, y, z each), building the cell first if it never was.
  void GetCorners(float out[4][3]);
  Text* GetText() const { return text_.get(); }
  const ImageTypeData& TypeData() const { return *typeData_; }
  ImageTypeData& MutableTypeData() { return *typeData_; }
  uint16_t GetCellIndex(int layer) const { return cell_[layer]; }
  Cast* Owner() const { return self_; }

 protected:
  void BuildCell(bool force, TransformArray* transforms, ImageDataArray* images);
  void DrawImage(DrawInterface* d, TransformArray* transforms, ImageDataArray* images);
  void ApplyCellTrack(int layer, float frame, const TrackRecord& track);
  void CreateText();

  ImageTypeData* typeData_;
  std::unique_ptr<ImageTypeData> ownedTypeData_;
  std::unique_ptr<Text> text_;
  uint16_t cell_[2] = {0xFFFF, 0xFFFF};
  float customCrop_[2][4] = {};
  bool oneShot_[2] = {false, false};
};

// An image cast of a 2D (Base = Cast2D) or 3D (Base = Cast3D) layer.
template <class Base>
class ImageCastOf final : public Base, public ImageCast {
 public:
  ImageCastOf(ImageTypeData* typeData, const LayerRecord* layerRecord, const CastNodeRecord* node, CastData* data,
              Cast* parent, Layer* layer, std::shared_ptr<BinaryData> binary, bool is3D);
  ImageCastOf(const ImageCastOf& source) : Base(source), ImageCast(source, this) {}

  ImageCast* AsImage() override { return this; }
  void ClearCellDirty(bool force, TransformArray* transforms, ImageDataArray* images) override {
    BuildCell(force, transforms, images);
  }
  void Draw(DrawInterface* d, TransformArray* transforms, ImageDataArray* images) override {
    DrawImage(d, transforms, images);
  }
  void ApplyPropertyTrack11(float frame, const TrackRecord& t) override;
  void ApplyPropertyTrack12(float frame, const TrackRecord& t) override;
  void ApplyPropertyTrack17(float frame, const TrackRecord& t) override { ApplyCellTrack(0, frame, t); }
  void ApplyPropertyTrack18(float frame, const TrackRecord& t) override { ApplyCellTrack(1, frame, t); }
  uint32_t* VertexColors() override { return typeData_->vertexColors; }
  void SetImageDataUserWord(uint64_t v) override;
  void ClearImageDataUserWord() override { SetImageDataUserWord(0); }
  CastRef CloneCast() const override { return std::make_shared<ImageCastOf>(*this); }
};

using ImageCast2D = ImageCastOf<Cast2D>;
using ImageCast3D = ImageCastOf<Cast3D>;

}  // namespace TideWalk
