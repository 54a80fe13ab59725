/*
 * Builds a layer's cast tree from its record, plays its animations and passes updates and draws
 * down the tree. Build and Clone create the casts with one transform each and a shared array of
 * image cells, then bind the casts to the motions of the current animation. Each update moves the
 * frame, applies the bound motions and then refreshes the transforms from the roots down; drawing
 * uses the results. The casts_ list keeps the casts in node order, while counted first-child and
 * next-sibling links form the tree, with plain pointers leading back to parent, previous cast and
 * layer.
 */
#include "src/graphic/tidewalk/layer.h"

#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/reference_cast.h"

namespace TideWalk {

Layer::~Layer() {
  // Break the counted links so casts still held elsewhere survive alone, and cut their ties to
  // this layer's arrays, which go away with it.
  firstRoot_.reset();
  lastRoot_.reset();
  // The list still holds a reference to each cast here, so cutting a link does not destroy its
  // target in the middle of the loop. It also keeps a long sibling chain from being released
  // recursively.
  for (CastRef& c : casts_) {
    if (!c) continue;
    c->firstChild_.reset();
    c->lastChild_.reset();
    c->next_.reset();
    c->parent_ = nullptr;
    c->previous_ = nullptr;
    c->layer_ = nullptr;
    c->transform_ = nullptr;
    c->data_ = nullptr;
    c->images_ = nullptr;
  }
  casts_.clear();
}

// The order matters: BuildChain binds casts to the transform array and counts image slots, the
// image array is sized from that count, and the slots are then handed out. References to other
// layers are not resolved here; that needs ResolveReferences and a project.
LayerRef Layer::Build(LayerRecord* record, Scene* scene, std::shared_ptr<BinaryData> binary) {
  LayerRef l = std::make_shared<Layer>();
  l->record_ = record;
  l->scene_ = scene;
  l->currentAnimation_ = record->initialAnimation;
  l->flags_ = record->flags;
  l->binary_ = std::move(binary);
  size_t n = record->nodes.size();
  if (n > 0) {
    l->casts_.resize(n);
    l->transforms_ = l->CreateTransformArray();
    l->BuildChain(0, nullptr, &l->firstRoot_, &l->lastRoot_);
    l->images_ = l->CreateImageDataArray();
    int32_t slot = 0;
    l->AssignImageSlots(l->firstRoot_.get(), &slot);
    l->SetupEffects();
  }
  if (!record->animations.empty()) l->MakeCurrent(l->currentAnimation_);
  else l->BindMotions();
  // Without animations this sets each cast's motion index to -1.
  return l;
}

// Loops over siblings and recurses into children, with 0xFFFF ending a chain. Children and next
// siblings are counted references, while parent and previous are plain pointers, so no reference
// cycle keeps casts alive.
void Layer::BuildChain(uint16_t first, Cast* parent, CastRef* chainFirst, CastRef* chainLast) {
  Cast* prev = nullptr;
  for (uint32_t i = first; i != 0xFFFF; i = record_->nodes[i].nextSibling) {
    CastRef c = CreateCast(record_, i, &record_->castData[i], parent, this, binary_);
    c->index_ = int32_t(i);
    c->BindTransform(*transforms_);
    imageCount_ += c->GetImageSlotCount();
    // Stored at its node index, so a node that no chain reaches leaves a null entry. That is why
    // loops over casts_ test each one.
    casts_[i] = c;
    if (prev) {
      prev->next_ = c;
      c->previous_ = prev;
    } else {
      *chainFirst = c;
    }
    *chainLast = c;
    uint16_t child = record_->nodes[i].firstChild;
    if (child != 0xFFFF) BuildChain(child, c.get(), &c->firstChild_, &c->lastChild_);
    prev = c.get();
  }
}

// A negative index means the node has no such record. Image and slice casts without an effect get
// null; other casts are not touched.
void Layer::SetupEffects() {
  for (const CastRef& c : casts_) {
    if (!c) continue;
    const CastNodeRecord* n = c->GetNode();
    if (n->image >= 0 && size_t(n->image) < record_->images.size()) {
      const ImageTypeData& td = record_->images[size_t(n->image)];
      c->SetupEffect(td.hasEffect ? &td.effect : nullptr);
    } else if (n->slice >= 0 && size_t(n->slice) < record_->slices.size()) {
      const SliceTypeData& td = record_->slices[size_t(n->slice)];
      c->SetupEffect(td.hasEffect ? &td.effect : nullptr);
    }
  }
}

// All references are resolved before the first instance is created.
void Layer::ResolveReferences(const Project* project) {
  for (const CastRef& c : casts_)
    if (c && c->AsReference()) c->AsReference()->Resolve(project);
  CreateReferenceInstances();
}

void Layer::CreateReferenceInstances() {
  // Visits the root casts only; anything below them is left to CreateInstance.
  for (Cast* c = firstRoot_.get(); c; c = c->next_.get()) c->CreateInstance();
}

// Numbers children before their parent: for A with child B, followed by sibling C, one slot each,
// B gets 0, A 1 and C 2. The total matches imageCount_, which BuildChain summed over the same
// casts.
void Layer::AssignImageSlots(Cast* first, int32_t* slot) {
  for (Cast* c = first; c; c = c->next_.get()) {
    if (c->firstChild_) AssignImageSlots(c->firstChild_.get(), slot);
    c->SetImageSlot(images_.get(), *slot);
    *slot += int32_t(c->GetImageSlotCount());
  }
}

// Copies the playback state but not the scene pointer. MakeCurrent is not used, as it would send
// the copy back to frame 0. A null source gives null.
LayerRef Layer::Clone(const LayerRef& source) {
  if (!source) return nullptr;
  LayerRef l = std::make_shared<Layer>();
  const Layer& s = *source;
  l->record_ = s.record_;
  l->currentAnimation_ = s.currentAnimation_;
  l->current_ = s.current_;
  l->previous_ = s.previous_;
  l->start_ = s.start_;
  l->end_ = s.end_;
  l->speed_ = s.speed_;
  l->evaluation_ = s.evaluation_;
  l->loopCount_ = s.loopCount_;
  l->flags_ = s.flags_;
  l->paused_ = s.paused_;
  l->loop_ = s.loop_;
  l->keepLoop_ = s.keepLoop_;
  l->ended_ = s.ended_;
  l->reverse_ = s.reverse_;
  l->firstFrame_ = true;
  l->binary_ = s.binary_;  // the clone reads the same animation records
  size_t n = s.casts_.size();
  if (n > 0) {
    l->casts_.resize(n);
    l->transforms_ = l->CreateTransformArray();
    l->images_ = std::make_unique<ImageDataArray>();
    // Sized from the source, because the clone's own imageCount_ is not known until the subtrees
    // are copied.
    l->images_->cells.resize(s.imageCount_);
    uint32_t next = 0, count = 0;
    Cast* prev = nullptr;
    for (Cast* r = s.firstRoot_.get(); r; r = r->next_.get()) {
      // The two counters run on across all roots, so each subtree continues where the one before
      // stopped.
      CastRef c = Cast::CloneSubtree(*r, nullptr, l.get(), l->casts_, *l->transforms_, *l->images_, &next, &count,
                                     s.transforms_.get());
      if (prev) {
        prev->next_ = c;
        c->previous_ = prev;
      } else {
        l->firstRoot_ = c;
      }
      l->lastRoot_ = c;
      prev = c.get();
    }
    l->imageCount_ = count;
    l->CreateReferenceInstances();
  }
  // Motion indexes live in the transforms, and the clone has its own array, so they are looked up
  // again.
  l->BindMotions();
  return l;
}

// Null when there is no record or the index is out of range, as with an empty animation list.
// Callers take that as nothing to play.
const AnimationRecord* Layer::GetCurrentAnimation() const {
  if (!record_ || currentAnimation_ >= record_->animations.size()) return nullptr;
  return &record_->animations[currentAnimation_];
}

// Stores each cast's motion index so that an update need not search. It has to run whenever
// currentAnimation_ changes, or casts would follow motions of the previous animation. The first
// motion with a matching id wins, and -1 means none.
void Layer::BindMotions() {
  const AnimationRecord* anim = GetCurrentAnimation();
  for (const CastRef& c : casts_) {
    if (!c || !c->transform_) continue;
    int32_t index = -1;
    if (anim) {
      for (size_t m = 0; m < anim->motions.size(); ++m) {
        if (anim->motions[m].castId == c->GetId()) {
          index = int32_t(m);
          break;
        }
      }
    }
    c->transform_->motionIndex = index;
  }
}

// Sets the index first, because BindMotions and GetCurrentAnimation read it. The pause, speed and
// direction carry over to the new animation, and with keepLoop_ set so does the loop setting.
void Layer::MakeCurrent(uint32_t index) {
  currentAnimation_ = index;
  BindMotions();
  start_ = 0;
  current_ = previous_ = evaluation_ = 0;
  loopCount_ = 0;
  const AnimationRecord* anim = GetCurrentAnimation();
  end_ = anim ? float(anim->endFrame) : 0.0f;
  firstFrame_ = true;
  ended_ = false;
  if (!keepLoop_) loop_ = anim && anim->loop;
}

// The first animation with the id is taken. When none matches, playback goes on unchanged.
bool Layer::SetAnimationById(uint32_t id) {
  for (size_t i = 0; i < record_->animations.size(); ++i) {
    if (record_->animations[i].id == id) {
      MakeCurrent(uint32_t(i));
      return true;
    }
  }
  return false;
}

bool Layer::SetAnimationByName(const char* name) {
  for (size_t i = 0; i < record_->animations.size(); ++i) {
    const AnimationRecord& a = record_->animations[i];
    if (a.hasName && a.name == name) {
      MakeCurrent(uint32_t(i));
      return true;
    }
  }
  return false;
}

void Layer::RestartAnimation() {
  if (!record_->animations.empty()) MakeCurrent(currentAnimation_);
}

uint32_t Layer::GetAnimationIdByName(const char* name) const {
  for (const AnimationRecord& a : record_->animations)
    if (a.hasName && a.name == name) return a.id;
  return kNoAnimation;
}

uint32_t Layer::GetCurrentAnimationId() const {
  const AnimationRecord* a = GetCurrentAnimation();
  return a ? a->id : kNoAnimation;
}

// The pointer leads into the record, so it is valid only while that record lives. It is null for
// an unnamed animation.
const char* Layer::GetCurrentAnimationName() const {
  const AnimationRecord* a = GetCurrentAnimation();
  return a && a->hasName ? a->name.c_str() : nullptr;
}

// Takes effect at the next update. ended_ is cleared even for the end frame: with end 60 and no
// loop, setting 60 and advancing forward marks it ended again.
void Layer::SetFrame(float frame) {
  current_ = previous_ = evaluation_ = frame;
  firstFrame_ = true;
  ended_ = false;
}

void Layer::SetHidden(bool hidden) {
  if (hidden) flags_ |= 0x100;
  else flags_ &= ~0x100u;
}

// Searches in node order, not draw order, so with duplicate names the lowest node index wins.
CastRef Layer::FindCast(const char* name) const {
  for (const CastRef& c : casts_)
    if (c && c->HasName() && c->GetName() == name) return c;
  return nullptr;
}

void Layer::Advance(float dt) {
  if (paused_ || dt == 0.0f) return;
  previous_ = current_;
  // Time is in seconds and frames run at 60 per second: dt 0.05 at speed 1 moves 3 frames.
  float step = dt * 60.0f * speed_;
  if (!reverse_) {
    current_ += step;
    evaluation_ += step;
    // Reaching the end exactly counts as passing it.
    if (current_ < end_) return;
    if (loop_) {
      ++loopCount_;
      // Carries the overshoot into the next round: with start 0 and end 60, frame 59 plus 3 is 62
      // and becomes 2.
      current_ = (current_ - end_) + start_;
      evaluation_ = (evaluation_ - end_) + start_;
    } else {
      current_ = end_;
      ended_ = true;
      // Counts the arrival once; on later calls previous_ already equals end_.
      if (previous_ < end_) loopCount_ = 1;
    }
  } else {
    current_ -= step;
    evaluation_ -= step;
    if (current_ > start_) return;
    if (loop_) {
      ++loopCount_;
      // Mirror of the forward case: with start 0 and end 60, frame 1 minus 3 is -2 and becomes 58.
      current_ = (current_ - start_) + end_;
      evaluation_ = (evaluation_ - start_) + end_;
    } else {
      current_ = start_;
      ended_ = true;
      if (previous_ > start_) loopCount_ = 1;
    }
  }
}

void Layer::Update(float dt) { UpdateWithParent(dt, nullptr, transforms_.get(), images_.get()); }

// A hidden layer returns before Advance, so its time stands still too. The arrays come from the
// caller, which lets a layer be updated under a parent cast into arrays other than its own.
void Layer::UpdateWithParent(float dt, Cast* parent, TransformArray* transforms, ImageDataArray* images) {
  if (IsHidden()) return;
  Advance(dt);
  if (scene_) scene_->UpdateScreenFit();
  // Motions write local values, so they must be applied before UpdateChildren passes transforms
  // down the tree. A paused layer gets here too and has its present frame applied.
  if (const AnimationRecord* anim = GetCurrentAnimation()) {
    for (const CastRef& c : casts_) {
      if (!c || !c->transform_) continue;
      int32_t m = c->transform_->motionIndex;
      if (m >= 0 && size_t(m) < anim->motions.size())
        c->ApplyAnimation(evaluation_, previous_, firstFrame_, reverse_, anim->motions[size_t(m)]);
    }
  }
  if (firstRoot_) firstRoot_->UpdateChildren(dt, nullptr, parent, transforms, images);
  firstFrame_ = false;
}

void Layer::Draw(DrawInterface* d) { DrawWithParent(d, nullptr, transforms_.get(), images_.get()); }

void Layer::DrawWithParent(DrawInterface* d, Cast* parent, TransformArray* transforms, ImageDataArray* images) {
  if (IsHidden() || !firstRoot_) return;
  // Saved and restored so that a nested draw of this same layer does not leave its parent and
  // transforms behind for the outer one.
  Cast* savedParent = drawParent_;
  TransformArray* savedTransforms = drawTransforms_;
  // The end call is made only after a successful begin, so the two stay paired.
  if (BeginLayer(d, parent, transforms)) {
    firstRoot_->DrawTree(d, transforms, images);
    if (Is3D()) d->EndLayer3D(flags_);
    else d->EndLayer2D(flags_);
  }
  drawParent_ = savedParent;
  drawTransforms_ = savedTransforms;
}

// Remembers parent and transforms so that BeginDrawState can open the same state again during the
// draw. A 3D layer under a parent takes the camera of the parent's scene, and its own scene's only
// if the parent has none. Without a camera it returns false and nothing is drawn.
bool Layer::BeginLayer(DrawInterface* d, Cast* parent, TransformArray* transforms) {
  drawParent_ = parent;
  drawTransforms_ = transforms;
  if (Is3D()) {
    const Camera* camera = nullptr;
    if (parent && parent->GetLayer() && parent->GetLayer()->GetScene()) camera = parent->GetLayer()->GetScene()->GetCamera();
    else if (scene_) camera = scene_->GetCamera();
    if (!camera) return false;
    d->BeginLayer3D(*camera, flags_, transforms);
  } else {
    d->BeginLayer2D(flags_, parent, transforms);
  }
  return true;
}

void Layer::BeginDrawState(DrawInterface* d) { BeginLayer(d, drawParent_, drawTransforms_); }

// Copies the root casts' transforms from this layer's own array into the given one; casts below
// the roots are not visited here.
void Layer::CopyRootTransforms(TransformArray& transforms) {
  for (Cast* c = firstRoot_.get(); c; c = c->next_.get())
    if (c->transform_) c->CopyTransform(*c->transform_, transforms, true);
}

std::unique_ptr<TransformArray> Layer::CreateTransformArray() const {
  // One entry per cast, so casts_ must already have its final size.
  return std::make_unique<TransformArray>(Is3D(), casts_.size());
}

std::unique_ptr<ImageDataArray> Layer::CreateImageDataArray() const {
  auto a = std::make_unique<ImageDataArray>();
  // Needs the final imageCount_, so in Build it comes after BuildChain.
  a->cells.resize(imageCount_);
  return a;
}

}  // namespace TideWalk
