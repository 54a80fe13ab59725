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
  LayerRef layer = layer_.lock();
  if (!layer) return;
  transforms_ = layer->CreateTransformArray();
  for (uint32_t i = 0; i < layer->GetCastCount(); ++i) {
    const CastRef& c = layer->GetCast(i);
    if (c && c->GetTransform()) c->CopyTransform(*c->GetTransform(), *transforms_, true);
  }
  images_ = layer->CreateImageDataArray();
}

void ReferenceCast::UpdateReference(Cast* self, Cast*) {
  self->SetDrawable(true);
  LayerRef layer = layer_.lock();
  if (!layer || Nesting::Full()) return;
  Nesting n;
  layer->UpdateWithParent(0.0f, self, transforms_.get(), images_.get());
}

void ReferenceCast::DrawReference(Cast* self, DrawInterface* d) {
  LayerRef layer = layer_.lock();
  if (!layer || Nesting::Full()) return;
  {
    Nesting n;
    layer->DrawWithParent(d, self, transforms_.get(), images_.get());
  }
  // The referenced layer set its own drawing state; the rest of this cast's layer needs its own
  // again.
  if (Layer* outer = self->GetLayer()) outer->BeginDrawState(d);
}

}  // namespace TideWalk
