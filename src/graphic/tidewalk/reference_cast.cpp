#include "src/graphic/tidewalk/reference_cast.h"

#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"

namespace TideWalk {

namespace {

// References may show layers that show references in turn; a file can make that a cycle. The
// nesting stops at this depth.
constexpr int kMaxNesting = 8;
thread_local int t_nesting = 0;

struct Nesting {
  Nesting() { ++t_nesting; }
  ~Nesting() { --t_nesting; }
  static bool Full() { return t_nesting >= kMaxNesting; }
};

}  // namespace

ReferenceCast::ReferenceCast(const ReferenceCast& source)
    : layerRecordOffset_(source.layerRecordOffset_), layer_(source.layer_) {}

ReferenceCast::~ReferenceCast() = default;

void ReferenceCast::Resolve(const Project* project) {
  layer_.reset();
  if (!project || !layerRecordOffset_) return;
  for (const SceneRef& s : project->Scenes()) {
    if (LayerRef l = s->FindLayerByRecord(layerRecordOffset_)) {
      layer_ = l;
      return;
    }
  }
}

void ReferenceCast::MakeInstance() {
  transforms_.reset();
  images_.reset();
  if (!layer_) return;
  transforms_ = layer_->CreateTransformArray();
  for (uint32_t i = 0; i < layer_->GetCastCount(); ++i) {
    const CastRef& c = layer_->GetCast(i);
    if (c && c->GetTransform()) c->CopyTransform(*c->GetTransform(), *transforms_, true);
  }
  images_ = layer_->CreateImageDataArray();
}

void ReferenceCast::UpdateReference(Cast* self, Cast*) {
  self->SetDrawable(true);
  if (!layer_ || Nesting::Full()) return;
  Nesting n;
  layer_->UpdateWithParent(0.0f, self, transforms_.get(), images_.get());
}

void ReferenceCast::DrawReference(Cast* self, DrawInterface* d) {
  if (!layer_ || Nesting::Full()) return;
  {
    Nesting n;
    layer_->DrawWithParent(d, self, transforms_.get(), images_.get());
  }
  // The referenced layer set its own drawing state; the rest of this cast's layer needs its own
  // again.
  if (Layer* outer = self->GetLayer()) outer->BeginDrawState(d);
}

}  // namespace TideWalk
