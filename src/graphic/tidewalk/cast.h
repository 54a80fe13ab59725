// Casts: the nodes of a layer's cast tree. Cast holds what every cast shares (identity, tree
// links, flags, binding to its transform and values); Cast2D and Cast3D are the plain casts of 2D
// and 3D layers and implement animation, the per-frame update walk and the property setters.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/draw.h"
#include "src/graphic/tidewalk/transform.h"

namespace TideWalk {

class Layer;
class Scene;
struct Camera;
class Cast;
class ImageCast;
class SliceCast;
class ReferenceCast;
class Blur;
class Reflect;
using CastRef = std::shared_ptr<Cast>;

enum CastFlags : uint32_t {
  kCastTypeMask = 0xF,
  kCastInheritColor = 1u << 5,
  kCastInheritDisplay = 1u << 6,
  kCastInheritSubColor = 1u << 7,
  kCastDefaultPosition = 1u << 8,
  kCastDefaultRotation = 1u << 9,
  kCastDefaultScale = 1u << 10,
  kCastHidden = 1u << 12,
  kCastInheritModeShift = 16,
  kCastInheritModeMask = 7u << 16,
  kCastSliceAnchorShift = 19,
  kCastSliceAnchorMask = 15u << 19,
  kCastDefaultColor = 1u << 24,
  kCastDefaultVertexColor = 1u << 25,
  kCastDefaultSubColor = 1u << 26,
};

// Iterates a chain of sibling casts.
class CastIterator {
 public:
  CastIterator(CastRef first, CastRef last, CastRef current)
      : first_(std::move(first)), last_(std::move(last)), current_(std::move(current)) {}
  const CastRef& operator*() const { return current_; }
  Cast* operator->() const { return current_.get(); }
  CastIterator& operator++();
  bool operator==(const CastIterator& o) const {
    return first_ == o.first_ && last_ == o.last_ && current_ == o.current_;
  }
  bool operator!=(const CastIterator& o) const { return !(*this == o); }

 private:
  CastRef first_, last_, current_;
};

class Cast {
 public:
  // From a file node (by the layer build).
  Cast(const LayerRecord* layerRecord, const CastNodeRecord* node, CastData* data, Cast* parent, Layer* layer,
       std::shared_ptr<BinaryData> binary, bool is3D);
  // As a copy of another cast (by cloning): no links, no transform, no cast values yet.
  explicit Cast(const Cast& source);
  virtual ~Cast();
  Cast& operator=(const Cast&) = delete;

  // Colours and display flag.
  void GetColor(uint32_t* out) const { *out = data_ ? data_->color : 0; }
  void GetGlobalColor(uint32_t* out) const;
  void SetColor(const uint32_t* color);
  void GetSubColor(uint32_t* out) const { *out = data_ ? data_->subColor : 0; }
  void GetGlobalSubColor(uint32_t* out) const;
  void SetSubColor(const uint32_t* color);
  bool GetDisplayFlag() const { return data_ && data_->display != 0; }
  bool GetGlobalDisplayFlag() const;
  void SetDisplayFlag(bool shown);

  // Creates the blur or reflection the cast's type data asks for (replacing the held one of
  // that kind); without data it only releases the held effect of the cast's kind.
  void SetupEffect(const EffectData* data);
  // Applies one frame of a motion's tracks to the cast's values.
  virtual void ApplyAnimation(float frame, float previousFrame, bool force, bool reverse, const MotionRecord& motion);
  virtual void ClearCellDirty(bool force, TransformArray* transforms, ImageDataArray* images);
  // Updates the cast and, in tree order, its children and next siblings.
  void UpdateChildren(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                      ImageDataArray* images);
  void RefreshTransform();
  void RefreshParentTransform();
  virtual void UpdateTransform(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                               ImageDataArray* images) = 0;
  virtual void Draw(DrawInterface* d, TransformArray* transforms, ImageDataArray* images);
  Transform* GetTransform() const { return transform_; }
  // The cast's transform in the given array (its own when none is given).
  Transform* TransformIn(TransformArray* transforms) const;
  virtual void ApplyPropertyTrack11(float, const TrackRecord&) {}
  virtual void ApplyPropertyTrack12(float, const TrackRecord&) {}
  virtual void ApplyPropertyTrack17(float, const TrackRecord&) {}
  virtual void ApplyPropertyTrack18(float, const TrackRecord&) {}
  // Image-data slots (cells) the cast needs: 1 for image casts, columns x rows for slice casts.
  virtual uint32_t GetImageSlotCount() const { return slotCount_; }
  void BindTransform(TransformArray& transforms);
  CastData* CopyTransform(const Transform& source, TransformArray& transforms, bool keepBinding);
  virtual void SetImageSlot(ImageDataArray* images, int32_t slot);
  // As SetImageSlot, then copies the source's cells into the slots.
  virtual void CopyImageSlot(const Cell* source, ImageDataArray* images, int32_t slot);
  virtual const Cell* GetImageData() const;
  // The four vertex colours (TL, BL, TR, BR) of image and slice casts; null for other casts.
  virtual uint32_t* VertexColors() { return nullptr; }
  // Centre of slice k of a slice cast, for children anchored to it.
  virtual bool GetSliceCenter(uint32_t, Vec2*) const { return false; }
  // The cast's kinds (null when the cast is not of that kind).
  virtual ImageCast* AsImage() { return nullptr; }
  virtual SliceCast* AsSlice() { return nullptr; }
  virtual ReferenceCast* AsReference() { return nullptr; }
  // Reference casts among a layer's root casts make their instance arrays here.
  virtual void CreateInstance() {}
  virtual void SetImageDataUserWord(uint64_t) {}
  virtual void ClearImageDataUserWord() {}
  // A local point of the cast's own drawing (layer units, y downwards as in 2D layouts) through
  // the world matrix of the given transform; 3D casts turn y up first.
  virtual Vec3 LocalToWorld(const Transform* tr, float x, float y) const = 0;
  // The scene's screen-fit scale for the cast's scale-fit mode; (1, 1) in 3D layers.
  virtual Vec2 FitScaleOf(Transform* tr) const { (void)tr; return {1, 1}; }
  // A new cast of this cast's type and kind, as a copy (no links, no transform).
  virtual CastRef CloneCast() const = 0;

  static CastRef Clone(const CastRef& source);
  // Clones the cast and its subtree into a layer's arrays at the running index.
  static CastRef CloneSubtree(const Cast& source, Cast* parent, Layer* layer, std::vector<CastRef>& casts,
                              TransformArray& transforms, ImageDataArray& images, uint32_t* nextIndex,
                              uint32_t* imageCount, TransformArray* sourceTransforms);

  const std::string& GetName() const { return node_->name; }
  bool HasName() const { return node_->hasName; }
  uint32_t GetId() const { return node_->id; }
  uint32_t GetType() const { return flags_ & kCastTypeMask; }
  const CastNodeRecord* GetNode() const { return node_; }
  uint32_t GetTypeData() const { return node_->typeDataOffset; }
  uint32_t GetEffectKind() const;
  uint32_t GetSliceAnchor() const { return (flags_ & kCastSliceAnchorMask) >> kCastSliceAnchorShift; }
  static Vec2 GetPivotOffset(uint32_t typeDataFlags, float w, float h, Vec2 explicitOffset);
  Scene* GetScene() const;
  const std::vector<TextureListRecord>* GetTextureLists() const;
  const TextureListRecord* GetTextureListRecord(uint32_t index) const;
  // The project's texture lists with their texture data (null when the cast's scene belongs to no
  // project).
  const std::vector<TextureList>* GetProjectTextureLists() const;
  // Cell k of the cast's cells in the given image data (its layer's when null); null when out of
  // range or the cast has no cells.
  Cell* CellAt(ImageDataArray* images, uint32_t k = 0) const;
  bool IsDrawable() const { return drawable_ != 0; }
  void SetDrawable(bool d) { drawable_ = d ? 1 : 0; }
  Blur* GetBlur() const { return blur_.get(); }
  Reflect* GetReflect() const { return reflect_.get(); }
  // Draws the blur trail and the reflection (before the cast's own cells).
  void DrawEffects(DrawInterface* d, const std::vector<TextureList>* lists) const;
  // Value of a user-data key (at least 4 readable bytes), or null.
  const uint8_t* FindUserData(const char* key) const;
  void SetHidden(bool hidden);
  bool IsHidden() const { return flags_ & kCastHidden; }
  void SetLayerRecursive(Layer* layer);
  CastRef GetLastSibling();
  CastIterator ChildrenBegin() const { return CastIterator(firstChild_, lastChild_, firstChild_); }
  CastIterator ChildrenEnd() const { return CastIterator(firstChild_, lastChild_, nullptr); }
  void MarkChildrenSubColorDirty(TransformArray* transforms = nullptr);
  void MarkChildrenColorDirty(TransformArray* transforms = nullptr);
  void MarkChildrenMatrixDirty(TransformArray* transforms = nullptr);
  void MarkChildrenPositionFitDirty();
  void MarkChildrenScaleFitDirty();
  void DrawTree(DrawInterface* d, TransformArray* transforms, ImageDataArray* images);

  int32_t GetIndex() const { return index_; }
  void SetIndex(int32_t i) { index_ = i; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  bool Is3D() const { return is3D_; }
  Layer* GetLayer() const { return layer_; }
  Cast* GetParent() const { return parent_; }
  Cast* GetPreviousSibling() const { return previous_; }
  const CastRef& GetNextSibling() const { return next_; }
  const CastRef& GetFirstChild() const { return firstChild_; }
  const CastRef& GetLastChild() const { return lastChild_; }
  CastData* GetCastData() const { return data_; }
  int32_t GetImageSlot() const { return imageSlot_; }

  // Position and scale (f32 arrays of 2 or 3); setters clear the default bit and mark the
  // matrix dirty only when a value changes.
  // A cast whose layer is gone has no values: zeros.
  const float* GetPosition() const { return data_ ? data_->pos : kNoValues; }
  const float* GetScale() const { return data_ ? data_->scale : kNoValues; }
  static constexpr float kNoValues[3] = {0, 0, 0};

 protected:
  friend class Layer;
  friend CastRef CreateCast(const LayerRecord*, uint32_t, CastData*, Cast*, Layer*, std::shared_ptr<BinaryData>);
  Transform* ParentTransform(Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                             Transform* mine) const;
  void UpdateColorsAndDisplay(Transform* tr, Transform* parentTr, TransformArray* transforms);

  int32_t index_ = -1;
  Transform* transform_ = nullptr;
  CastData* data_ = nullptr;
  const CastNodeRecord* node_ = nullptr;
  Layer* layer_ = nullptr;
  Cast* parent_ = nullptr;
  Cast* previous_ = nullptr;
  CastRef next_;
  CastRef firstChild_;
  CastRef lastChild_;
  uint32_t flags_ = 0;
  std::shared_ptr<BinaryData> binary_;
  uint8_t drawable_ = 0;
  bool is3D_ = false;
  int32_t imageSlot_ = -1;
  uint32_t slotCount_ = 0;
  ImageDataArray* images_ = nullptr;
  const LayerRecord* layerRecord_ = nullptr;
  std::shared_ptr<Blur> blur_;
  std::shared_ptr<Reflect> reflect_;
};

class Cast2D : public Cast {
 public:
  using Cast::Cast;
  void UpdateTransform(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                       ImageDataArray* images) override;
  CastRef CloneCast() const override;
  Vec3 LocalToWorld(const Transform* tr, float x, float y) const override;
  Vec2 FitScaleOf(Transform* tr) const override;
  void SetPosition(const float xy[2]);
  void SetScale(const float xy[2]);
  void SetRotation(int32_t angle);
  void GetWorldPosition(float out[2]);
  void GetWorldScale(float out[2]);
  void GetFitScale(float out[2]);
};

class Cast3D : public Cast {
 public:
  using Cast::Cast;
  void UpdateTransform(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                       ImageDataArray* images) override;
  CastRef CloneCast() const override;
  Vec3 LocalToWorld(const Transform* tr, float x, float y) const override;
  void SetPosition(const float xyz[3]);
  void SetScale(const float xyz[3]);
  void SetRotation(const float radians[3]);
  void GetRotation(float out[3]) const;
  void GetWorldPosition(float out[3]);
  void GetWorldRotation(float out[3]);
  void GetWorldScale(float out[3]);
};

// The size of an image or slice cast: width and height, set by their tracks and SetSize.
class CastSize {
 public:
  CastSize(Cast* self, float width, float height) : self_(self), width_(width), height_(height) {}
  // Size x the world scale (x the fit scale in 2D), after the transform is brought up to date.
  void GetWorldSize(float out[2]);
  // Size (x the fit scale in 2D).
  void GetSize(float out[2]) const;
  void SetSize(const float wh[2]);

 protected:
  Cast* self_;
  float width_, height_;
};

// Creates the cast for a node by its type and the layer's kind.
CastRef CreateCast(const LayerRecord* layerRecord, uint32_t nodeIndex, CastData* data, Cast* parent, Layer* layer,
                   std::shared_ptr<BinaryData> binary);

}  // namespace TideWalk
