// Reference casts: another layer of the same project shown in the cast's place, as if its casts
// were children of the reference. A reference among its layer's root casts keeps its own
// transforms and cells for the referenced layer (instance arrays), so several references to one
// layer can stand at different places; a reference deeper in the tree uses the referenced layer's
// own arrays and so moves that layer itself.
//
// The instance transforms hold copies of the referenced casts' values taken when the instance is
// made; display flags, sizes, cells, colours of vertices and texts stay shared and current.
// Every cast of the referenced layer gets an instance transform, so layers with child casts
// follow the reference as a whole. The referenced layer belongs to the project's own scenes; a
// reference does not keep it alive (layers may show each other, or themselves), so a reference
// outliving its project shows nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/tidewalk/cast.h"

namespace TideWalk {

class Project;

class ReferenceCast {
 public:
  explicit ReferenceCast(uint32_t layerRecordOffset) : layerRecordOffset_(layerRecordOffset) {}
  ReferenceCast(const ReferenceCast& source);
  virtual ~ReferenceCast();
  ReferenceCast& operator=(const ReferenceCast&) = delete;

  // Finds the referenced layer in the project's scenes, in their order (empty when no layer of
  // the project has that record).
  void Resolve(const Project* project);
  std::shared_ptr<Layer> GetReferencedLayer() const { return layer_.lock(); }
  uint32_t GetLayerRecordOffset() const { return layerRecordOffset_; }
  bool HasInstance() const { return transforms_ != nullptr; }

 protected:
  void MakeInstance();
  void UpdateReference(Cast* self, Cast* parentCast);
  void DrawReference(Cast* self, DrawInterface* d);

  uint32_t layerRecordOffset_;
  std::weak_ptr<Layer> layer_;
  std::unique_ptr<TransformArray> transforms_;
  std::unique_ptr<ImageDataArray> images_;
};

template <class Base>
class ReferenceCastOf final : public Base, public ReferenceCast {
 public:
  ReferenceCastOf(uint32_t layerRecordOffset, const LayerRecord* layerRecord, const CastNodeRecord* node,
                  CastData* data, Cast* parent, Layer* layer, std::shared_ptr<BinaryData> binary, bool is3D)
      : Base(layerRecord, node, data, parent, layer, std::move(binary), is3D), ReferenceCast(layerRecordOffset) {}
  ReferenceCastOf(const ReferenceCastOf& source) : Base(source), ReferenceCast(source) {}

  ReferenceCast* AsReference() override { return this; }
  void CreateInstance() override { MakeInstance(); }
  void UpdateTransform(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                       ImageDataArray* images) override {
    // The walk of a layer shown through this cast reaches this cast again: stop there.
    if (parentCast == this) return;
    Base::UpdateTransform(dt, parentTransform, parentCast, transforms, images);
    UpdateReference(this, parentCast);
  }
  void Draw(DrawInterface* d, TransformArray* transforms, ImageDataArray*) override {
    Transform* tr = this->TransformIn(transforms);
    if (!this->IsDrawable() || this->IsHidden() || !tr || !tr->display) return;
    DrawReference(this, d);
  }
  CastRef CloneCast() const override { return std::make_shared<ReferenceCastOf>(*this); }
};

using ReferenceCast2D = ReferenceCastOf<Cast2D>;
using ReferenceCast3D = ReferenceCastOf<Cast3D>;

}  // namespace TideWalk
