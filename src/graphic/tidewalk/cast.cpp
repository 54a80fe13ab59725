/*
 * Runs the casts of a layer's tree: animation tracks and setters write local values and raise
 * dirty bits, and an update pass turns those bits into world matrices, global colours and
 * visibility. UpdateChildren visits a parent before its children, because a recomputed parent
 * marks them dirty and they read its results. Transforms and image cells live in arrays outside
 * the cast, found through index_ and imageSlot_; methods given an array use it, otherwise the
 * bound one. Trees come from file records through CreateCast or from a live tree through
 * CloneSubtree, and a cast needs its index before it can be bound.
 */
#include "src/graphic/tidewalk/cast.h"

#include <cstring>

#include "src/graphic/tidewalk/effect.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/reference_cast.h"
#include "src/graphic/tidewalk/slice_cast.h"
#include "src/graphic/tidewalk/track.h"

namespace TideWalk {

// Compares with last_ before stepping, so the range includes last_ and ends on null right after
// it. A null iterator stays null.
CastIterator& CastIterator::operator++() {
  if (current_) current_ = current_ == last_ ? nullptr : current_->GetNextSibling();
  return *this;
}

// flags_ starts as a copy of the node's flags, so the setters can clear default bits on this cast
// without changing the file record. node_ and layerRecord_ are plain pointers; holding binary_
// keeps the records behind them alive.
Cast::Cast(const LayerRecord* layerRecord, const CastNodeRecord* node, CastData* data, Cast* parent, Layer* layer,
           std::shared_ptr<BinaryData> binary, bool is3D)
    : data_(data), node_(node), layer_(layer), parent_(parent), flags_(node->flags), binary_(std::move(binary)),
      is3D_(is3D), layerRecord_(layerRecord) {}

// Copies only what comes from the file side. The data pointer, layer, parent, sibling links, index
// and transform are left out, since they belong to the source's tree; CloneSubtree fills them in
// afterwards.
Cast::Cast(const Cast& s)
    : node_(s.node_), flags_(s.flags_), binary_(s.binary_), is3D_(s.is3D_), slotCount_(s.slotCount_),
      layerRecord_(s.layerRecord_) {
  // Effects are cloned with this cast as their owner instead of being shared with the source.
  if (s.blur_) blur_ = s.blur_->Clone(this);
  if (s.reflect_) reflect_ = s.reflect_->Clone(this);
}

Cast::~Cast() = default;

// Gives the value of the last update: after SetColor the old global colour remains until
// UpdateTransform runs. Reads 0 while no transform is bound.
void Cast::GetGlobalColor(uint32_t* out) const { *out = transform_ ? transform_->globalColor : 0; }
void Cast::GetGlobalSubColor(uint32_t* out) const { *out = transform_ ? transform_->globalSubColor : 0; }
bool Cast::GetGlobalDisplayFlag() const { return transform_ && transform_->display; }

// The default bit is cleared even when the colour is unchanged, because the call itself makes the
// value an explicit one. The dirty bit is raised only on a real change, which spares this cast and
// its inheriting children a recomputation.
void Cast::SetColor(const uint32_t* color) {
  flags_ &= ~kCastDefaultColor;
  if (data_ && data_->color != *color) {
    data_->color = *color;
    if (transform_) transform_->dirty |= kDirtyColor;
  }
}

void Cast::SetSubColor(const uint32_t* color) {
  flags_ &= ~kCastDefaultSubColor;
  if (data_ && data_->subColor != *color) {
    data_->subColor = *color;
    if (transform_) transform_->dirty |= kDirtySubColor;
  }
}

// Needs no dirty bit: UpdateColorsAndDisplay works out visibility again on each update.
void Cast::SetDisplayFlag(bool shown) {
  if (data_) data_->display = shown ? 1 : 0;
}

// Null data drops the effect of the cast's own kind. A kind other than 1 or 2 leaves both pointers
// as they are.
void Cast::SetupEffect(const EffectData* data) {
  switch (GetEffectKind()) {
    case 1: blur_ = data ? Blur::Create(*data, this) : nullptr; break;
    case 2: reflect_ = data ? Reflect::Create(*data, this) : nullptr; break;
    default: break;
  }
}

namespace {

template <typename T>
void EvalInto(const TrackRecord& t, float frame, T* property) {
  EvaluateTrackInto(frame, t, property);
}

// Channel tracks animate one byte of a colour as a float in [0, 1].
void EvalChannel(const TrackRecord& t, float frame, uint32_t* color, uint32_t byte) {
  uint32_t shift = byte * 8;
  float v = float((*color >> shift) & 255) / 255.0f;
  EvalInto(t, frame, &v);
  // Written as a negated test so that NaN also becomes 0; converting NaN to an integer below would
  // be undefined.
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  // Truncates, then replaces just the chosen byte. With byte 1, v = 0.5 and colour 0xFFFFFFFF:
  // 127.5 becomes 127 (0x7F), giving 0xFFFF7FFF.
  uint32_t b = uint32_t(v * 255.0f);
  *color = (*color & ~(255u << shift)) | b << shift;
}

// Vertex colour words are stored TL, BL, TR, BR; property codes name TL, TR, BL, BR.
constexpr uint32_t kCornerWord[4] = {0, 2, 1, 3};

}  // namespace

// Writes track values into data_ and records in the transform's dirty word what the next update
// must rebuild, so both must be bound. Without force, a track that TrackNeedsUpdate declines for
// this frame step is skipped. Animating a property also clears its default bit, just as the
// setters do.
void Cast::ApplyAnimation(float frame, float previousFrame, bool force, bool reverse, const MotionRecord& motion) {
  if (!data_ || !transform_) return;
  uint32_t& dirty = transform_->dirty;
  bool cellCast = GetType() == kCastImage || GetType() == kCastSlice;
  for (const TrackRecord& t : motion.tracks) {
    if (!force && !TrackNeedsUpdate(t, frame, previousFrame, reverse)) continue;
    uint32_t code = t.code;
    switch (code) {
      case 0:
      case 1:
      case 2:
        // A 2D cast ignores z. The break leaves only the switch, so the loop goes on with the next
        // track.
        if (code == 2 && !is3D_) break;
        EvalInto(t, frame, &data_->pos[code]);
        dirty |= kDirtyMatrix;
        flags_ &= ~kCastDefaultPosition;
        break;
      case 3:
      case 4:
      case 5:
        // The reverse of the position case: a 2D cast accepts only code 5, which lands in rot[2].
        if (code != 5 && !is3D_) break;
        EvalInto(t, frame, &data_->rot[code - 3]);
        dirty |= kDirtyMatrix;
        flags_ &= ~kCastDefaultRotation;
        break;
      case 6:
      case 7:
      case 8:
        if (code == 8 && !is3D_) break;
        EvalInto(t, frame, &data_->scale[code - 6]);
        dirty |= kDirtyMatrix;
        flags_ &= ~kCastDefaultScale;
        break;
      case 9:
        EvalInto(t, frame, &data_->color);
        dirty |= kDirtyColor;
        flags_ &= ~kCastDefaultColor;
        break;
      case 10: EvalInto(t, frame, &data_->display); break;
      // Codes 11, 12, 17 and 18 depend on the kind of cast, so they go to its own methods; the
      // dirty bit is raised whatever those methods do.
      case 11:
        ApplyPropertyTrack11(frame, t);
        dirty |= kDirtyGeometry;
        break;
      case 12:
        ApplyPropertyTrack12(frame, t);
        dirty |= kDirtyGeometry;
        break;
      case 13:
      case 14:
      case 15:
      case 16: {
        uint32_t* vc = VertexColors();
        if (cellCast && vc) {
          // Code 14 gives index 1 and so word 2 (TR); code 15 gives index 2 and so word 1 (BL).
          EvalInto(t, frame, &vc[kCornerWord[code - 13]]);
          dirty |= kDirtyVertexColor;
        }
        flags_ &= ~kCastDefaultVertexColor;
        break;
      }
      case 17:
        ApplyPropertyTrack17(frame, t);
        dirty |= kDirtyCell;
        break;
      case 18:
        ApplyPropertyTrack18(frame, t);
        dirty |= kDirtyCell;
        break;
      case 20:
        EvalInto(t, frame, &data_->subColor);
        dirty |= kDirtySubColor;
        flags_ &= ~kCastDefaultSubColor;
        break;
      case 21:
      case 22:
      case 23:
      case 24:
        // The offset from 21 is the byte number, lowest byte first: code 22 changes bits 8 to 15.
        EvalChannel(t, frame, &data_->color, code - 21);
        dirty |= kDirtyColor;
        flags_ &= ~kCastDefaultColor;
        break;
      case 41:
      case 42:
      case 43:
      case 44:
        EvalChannel(t, frame, &data_->subColor, code - 41);
        dirty |= kDirtySubColor;
        flags_ &= ~kCastDefaultSubColor;
        break;
      default:
        if (code >= 25 && code <= 40) {
          uint32_t* vc = VertexColors();
          if (cellCast && vc) {
            // Sixteen codes cover four corners of four bytes each. Code 30 is 5 past 25: 5 / 4 = 1
            // selects TR (word 2), and 5 % 4 = 1 selects its second byte.
            EvalChannel(t, frame, &vc[kCornerWord[(code - 25) / 4]], (code - 25) % 4);
            dirty |= kDirtyVertexColor;
          }
          flags_ &= ~kCastDefaultVertexColor;
        }
        break;
    }
  }
}

// With no cells to rebuild here, dropping the bits is all that is needed; left set, they would
// make UpdateChildren report a rebuild on each pass.
void Cast::ClearCellDirty(bool, TransformArray* transforms, ImageDataArray*) {
  if (Transform* tr = TransformIn(transforms)) tr->dirty &= ~kDirtyCells;
}

// Covers this cast, the siblings after it and all their subtrees, so it must be called on the
// first sibling to reach a whole level.
void Cast::UpdateChildren(float dt, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                          ImageDataArray* images) {
  // Siblings in a loop, children by recursion (the loader bounds the tree depth).
  for (Cast* c = this; c; c = c->next_.get()) {
    c->UpdateTransform(dt, parentTransform, parentCast, transforms, images);
    Transform* tr = c->TransformIn(transforms);
    bool rebuilt = false;
    // Tested after UpdateTransform, which can itself raise geometry and global colour bits. The
    // result is kept in rebuilt because ClearCellDirty wipes the bits the effects would otherwise
    // need to see.
    if (tr && (tr->dirty & kDirtyCells)) {
      c->ClearCellDirty(false, transforms, images);
      rebuilt = true;
    }
    if (c->blur_ || c->reflect_) {
      bool hidden = !(tr && tr->display);
      // Fetched after the rebuild so that the effects see the new cells. It is null for a cast
      // without an image slot.
      const Cell* cells = c->CellAt(images);
      // A paused layer freezes its trails; the reflection still follows the cast.
      if (c->blur_ && !(c->layer_ && c->layer_->IsPaused())) {
        c->blur_->SetHidden(hidden);
        // The blur advances with time and so runs on each unpaused pass, while the reflection
        // below is refreshed only when the cells changed.
        c->blur_->Update(cells, dt, rebuilt);
      }
      if (c->reflect_) {
        c->reflect_->SetHidden(hidden);
        if (rebuilt) c->reflect_->Update(cells);
      }
    }
    // Children get no parent transform because ParentTransform finds it through parent_.
    // parentCast is still passed down: its presence marks each descendant fully dirty, so the
    // whole subtree is recomputed.
    if (c->firstChild_) c->firstChild_->UpdateChildren(dt, nullptr, parentCast, transforms, images);
  }
}

// Brings this cast up to date outside the frame update. The call climbs to the root first, so
// ancestors are recomputed in order and their dirty marks reach this cast before it updates. Time
// does not advance (dt is 0). Does nothing without a layer.
void Cast::RefreshTransform() {
  if (!layer_) return;
  RefreshParentTransform();
  UpdateTransform(0, nullptr, nullptr, layer_->GetTransforms(), layer_->GetImageData());
}

void Cast::RefreshParentTransform() {
  if (parent_) parent_->RefreshTransform();
}

void Cast::Draw(DrawInterface*, TransformArray*, ImageDataArray*) {}

void Cast::DrawEffects(DrawInterface* d, const std::vector<TextureList>* lists) const {
  if (blur_) blur_->Draw(d, lists);
  if (reflect_) reflect_->Draw(d, lists);
}

// transform_ points into the array, so the array must not move its elements while the cast is
// bound. With an unset or out-of-range index the earlier binding stays.
void Cast::BindTransform(TransformArray& transforms) {
  if (index_ < 0 || size_t(index_) >= transforms.size()) return;
  transform_ = &transforms[size_t(index_)];
  transform_->Bind(data_, this);
}

// Copies source into this cast's entry of the given array. With keepBinding the cast goes on using
// its present transform and data, and only the array receives the copy; otherwise it switches to
// the copied ones. Returns null if the index does not fit the array.
CastData* Cast::CopyTransform(const Transform& source, TransformArray& transforms, bool keepBinding) {
  if (index_ < 0 || size_t(index_) >= transforms.size()) return nullptr;
  Transform& t = transforms[size_t(index_)];
  t.CopyFrom(source, this);
  if (!keepBinding) {
    transform_ = &t;
    data_ = t.data;
  }
  return t.data;
}

// Records where the cast's cells are and stamps each with index_, so the index must be set first.
// The stamping stops at the end of the array; a null array or negative slot is stored without
// touching any cell.
void Cast::SetImageSlot(ImageDataArray* images, int32_t slot) {
  if (slotCount_ == 0) return;
  imageSlot_ = slot;
  images_ = images;
  if (images && slot >= 0)
    for (uint32_t i = 0; i < slotCount_ && size_t(slot) + i < images->cells.size(); ++i)
      images->cells[size_t(slot) + i].castIndex = index_;
}

// source must point at slotCount_ consecutive cells.
void Cast::CopyImageSlot(const Cell* source, ImageDataArray* images, int32_t slot) {
  SetImageSlot(images, slot);
  if (!source) return;
  for (uint32_t k = 0; k < slotCount_; ++k) {
    if (Cell* c = CellAt(images, k)) {
      *c = source[k];
      // The struct copy brought along the source's index, so it is set again to this cast's own.
      c->castIndex = index_;
    }
  }
}

const Cell* Cast::GetImageData() const { return CellAt(nullptr); }

// Finds the k-th cell of this cast: slot 6 with k = 2 is cell 8. A given array takes precedence
// over the bound one. Callers must expect null, which comes back for a missing slot, k beyond
// slotCount_ or a position past the array's end.
Cell* Cast::CellAt(ImageDataArray* images, uint32_t k) const {
  ImageDataArray* a = images ? images : images_;
  if (!a || imageSlot_ < 0 || k >= slotCount_) return nullptr;
  size_t i = size_t(imageSlot_) + k;
  return i < a->cells.size() ? &a->cells[i] : nullptr;
}

// The project's live lists, as opposed to GetTextureLists, which returns the records read from the
// file. Null while the cast has no layer, scene or project.
const std::vector<TextureList>* Cast::GetProjectTextureLists() const {
  Scene* s = GetScene();
  if (!s || !s->GetProject()) return nullptr;
  return &s->GetProject()->TextureLists();
}

CastRef Cast::Clone(const CastRef& source) { return source ? source->CloneCast() : nullptr; }

// Copies source and its descendants, but not its siblings. Indices are handed out depth first: a
// root with children A and C, where A has child B, gets 0 for the root, then A 1, B 2, C 3. casts
// and transforms must already be large enough, as nothing here grows them.
CastRef Cast::CloneSubtree(const Cast& source, Cast* parent, Layer* layer, std::vector<CastRef>& casts,
                           TransformArray& transforms, ImageDataArray& images, uint32_t* nextIndex,
                           uint32_t* imageCount, TransformArray* sourceTransforms) {
  CastRef c = source.CloneCast();
  c->index_ = int32_t((*nextIndex)++);
  casts[size_t(c->index_)] = c;
  c->parent_ = parent;
  c->layer_ = layer;
  Transform* st = source.TransformIn(sourceTransforms);
  // Passing false binds the clone to its new transform and data, which the copy constructor left
  // out.
  if (st) c->CopyTransform(*st, transforms, false);
  // The clone keeps the source's slot number, so images must be laid out like the source's array.
  c->CopyImageSlot(source.GetImageData(), &images, source.imageSlot_);
  *imageCount += c->GetImageSlotCount();
  Cast* prev = nullptr;
  for (Cast* s = source.firstChild_.get(); s; s = s->next_.get()) {
    CastRef child = CloneSubtree(*s, c.get(), layer, casts, transforms, images, nextIndex, imageCount, sourceTransforms);
    if (prev) {
      // Ownership runs forward through next_ and down through firstChild_ and lastChild_;
      // previous_ and parent_ are plain pointers, so the links form no reference cycle.
      prev->next_ = child;
      child->previous_ = prev;
    } else {
      c->firstChild_ = child;
    }
    c->lastChild_ = child;
    prev = child.get();
  }
  return c;
}

// Only the low four bits hold the kind. Plain and reference casts, and nodes without type data,
// report 0.
uint32_t Cast::GetEffectKind() const {
  if (!layerRecord_) return 0;
  if (GetType() == kCastImage && node_->image >= 0) return layerRecord_->images[size_t(node_->image)].effectKind & 15;
  if (GetType() == kCastSlice && node_->slice >= 0) return layerRecord_->slices[size_t(node_->slice)].effectKind & 15;
  return 0;
}

// Bits 19 to 22 choose one of nine points on a 3 by 3 grid, column by mode % 3 and row by mode /
// 3. Mode 5 on a 100 by 40 cast gives column 2 and row 1, so {100, 20}. Modes above 8 use the
// explicit offset.
Vec2 Cast::GetPivotOffset(uint32_t typeDataFlags, float w, float h, Vec2 explicitOffset) {
  uint32_t mode = (typeDataFlags >> 19) & 15;
  if (mode > 8) return explicitOffset;
  static const float kX[3] = {0.0f, 0.5f, 1.0f};
  return {w * kX[mode % 3], h * kX[mode / 3]};
}

Scene* Cast::GetScene() const { return layer_ ? layer_->GetScene() : nullptr; }

const std::vector<TextureListRecord>* Cast::GetTextureLists() const {
  return binary_ ? &binary_->textureLists : nullptr;
}

const TextureListRecord* Cast::GetTextureListRecord(uint32_t index) const {
  const auto* lists = GetTextureLists();
  if (!lists || index >= lists->size()) return nullptr;
  return &(*lists)[index];
}

// The first entry with the key wins. Null means either that no entry matched or that the matching
// entry has no value.
const uint8_t* Cast::FindUserData(const char* key) const {
  for (const UserDataEntry& e : node_->userData)
    if (e.key == key) return e.value;
  return nullptr;
}

void Cast::SetHidden(bool hidden) {
  if (hidden) flags_ |= kCastHidden;
  else flags_ &= ~kCastHidden;
}

// Covers this cast and everything below it, but not its own siblings.
void Cast::SetLayerRecursive(Layer* layer) {
  layer_ = layer;
  for (Cast* c = firstChild_.get(); c; c = c->next_.get()) c->SetLayerRecursive(layer);
}

// Returns a counted reference, which a plain this pointer cannot supply, so it looks for a link
// that already owns the last sibling. Null if no neighbour, parent or layer holds the cast.
CastRef Cast::GetLastSibling() {
  Cast* c = this;
  while (c->next_) c = c->next_.get();
  if (c == this) {
    // The cast itself is the last: find a counted reference to it through its neighbours.
    if (previous_) return previous_->next_;
    if (parent_) return parent_->lastChild_;
    if (layer_) {
      for (uint32_t i = 0; i < layer_->GetCastCount(); ++i)
        if (layer_->GetCast(i).get() == this) return layer_->GetCast(i);
    }
    return nullptr;
  }
  // The loop moved at least once, so c has a previous sibling whose next_ owns it.
  return c->previous_->next_;
}

// Marks direct children only; deeper levels follow when each child updates and marks its own.
// Children that do not inherit the value are left out, as the parent's change cannot affect them.
void Cast::MarkChildrenSubColorDirty(TransformArray* transforms) {
  for (Cast* c = firstChild_.get(); c; c = c->next_.get())
    if (c->flags_ & kCastInheritSubColor)
      if (Transform* t = c->TransformIn(transforms)) t->dirty |= kDirtySubColor;
}

void Cast::MarkChildrenColorDirty(TransformArray* transforms) {
  for (Cast* c = firstChild_.get(); c; c = c->next_.get())
    if (c->flags_ & kCastInheritColor)
      if (Transform* t = c->TransformIn(transforms)) t->dirty |= kDirtyColor;
}

// No flag is tested, since a child's matrix is built from the parent's whatever it inherits.
void Cast::MarkChildrenMatrixDirty(TransformArray* transforms) {
  for (Cast* c = firstChild_.get(); c; c = c->next_.get())
    if (Transform* t = c->TransformIn(transforms)) t->dirty |= kDirtyMatrix;
}

void Cast::MarkChildrenPositionFitDirty() {
  for (Cast* c = firstChild_.get(); c; c = c->next_.get())
    if ((c->flags_ & kCastInheritDisplay) && c->transform_) c->transform_->dirty |= kDirtyPositionFit;
}

void Cast::MarkChildrenScaleFitDirty() {
  for (Cast* c = firstChild_.get(); c; c = c->next_.get())
    if ((c->flags_ & kCastInheritDisplay) && c->transform_) c->transform_->dirty |= kDirtyScaleFit;
}

// Parents are visited before their children and siblings in list order, so later casts are drawn
// over earlier ones.
void Cast::DrawTree(DrawInterface* d, TransformArray* transforms, ImageDataArray* images) {
  for (Cast* c = this; c; c = c->next_.get()) {
    d->DrawCast(c, transforms, images);
    c->Draw(d, transforms, images);
    if (c->firstChild_) c->firstChild_->DrawTree(d, transforms, images);
  }
}

// Lets one tree work on a separate set of transforms: the given array's entry comes first, then
// the bound transform. May return null.
Transform* Cast::TransformIn(TransformArray* transforms) const {
  if (transforms && index_ >= 0 && size_t(index_) < transforms->size()) return &(*transforms)[size_t(index_)];
  return transform_;
}

// Picks the transform to inherit from: a real parent_ wins, then parentCast, then parentTransform.
// A parentCast marks this cast fully dirty even when parent_ supplies the transform, because its
// changes do not arrive through the Mark methods.
Transform* Cast::ParentTransform(Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                                 Transform* mine) const {
  Transform* pt = parentTransform;
  if (parentCast) {
    mine->dirty |= kDirtyAll;
    pt = parentCast->transform_;
  }
  if (parent_) pt = parent_->TransformIn(transforms);
  // A parent of the other kind (a 3D layer shown from a 2D one) has no matrix this cast can use.
  if (pt && pt->is3D != is3D_) pt = nullptr;
  return pt;
}

// Must run after the parent's update, whose global values it combines with. Each local bit is
// exchanged for its global one: the local work is done, but the cells still have to take up the
// new colour.
void Cast::UpdateColorsAndDisplay(Transform* tr, Transform* pt, TransformArray* transforms) {
  if (tr->dirty & kDirtyColor) {
    if (pt && (flags_ & kCastInheritColor)) tr->globalColor = ColorMultiply(tr->GetColor(), pt->globalColor);
    else tr->globalColor = tr->GetColor();
    MarkChildrenColorDirty(transforms);
    tr->dirty = (tr->dirty & ~kDirtyColor) | kDirtyGlobalColor;
  }
  if (tr->dirty & kDirtySubColor) {
    if (pt && (flags_ & kCastInheritSubColor)) tr->globalSubColor = ColorAdd(tr->GetSubColor(), pt->globalSubColor);
    else tr->globalSubColor = tr->GetSubColor();
    MarkChildrenSubColorDirty(transforms);
    tr->dirty = (tr->dirty & ~kDirtySubColor) | kDirtyGlobalSubColor;
  }
  // A cast that inherits display shows only if both it and its parent do, so hiding one cast hides
  // an inheriting chain below it.
  bool own = data_ && data_->display != 0;
  tr->display = (pt && (flags_ & kCastInheritDisplay)) ? (own && pt->display) : own;
}

// ---- 2D ----

void Cast2D::UpdateTransform(float, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                             ImageDataArray*) {
  auto* tr = static_cast<Transform2D*>(TransformIn(transforms));
  // The static_cast above checks nothing, so a transform of the other kind is turned away here.
  if (!tr || !tr->data || tr->is3D) return;
  auto* pt = static_cast<Transform2D*>(ParentTransform(parentTransform, parentCast, transforms, tr));
  Vec2 offset;
  // Anchors count from 1, with 0 for none: anchor 3 asks the parent for the centre of slice 2.
  if (parent_ && GetSliceAnchor() != 0) parent_->GetSliceCenter(GetSliceAnchor() - 1, &offset);
  if (tr->dirty & kDirtyMatrix) {
    tr->UpdateMatrix(pt ? &pt->world : nullptr, offset.x, offset.y, GetScene());
    MarkChildrenMatrixDirty(transforms);
    tr->dirty = (tr->dirty & ~kDirtyMatrix) | kDirtyGeometry;
    // Has to stay inside the dirty branch, right after UpdateMatrix. Run again on an already
    // reduced matrix, it would take the parent out a second time.
    if (pt && (flags_ & kCastInheritModeMask)) {
      // Follow the parent's position only: keep the cast's own rotation and scale.
      Mat23 local = pt->world.Inverse() * tr->world;
      // Entries 2 and 5 are not replaced, so the position reached through the parent remains.
      tr->world.m[0] = local.m[0];
      tr->world.m[1] = local.m[1];
      tr->world.m[3] = local.m[3];
      tr->world.m[4] = local.m[4];
    }
  }
  UpdateColorsAndDisplay(tr, pt, transforms);
}

CastRef Cast2D::CloneCast() const { return std::make_shared<Cast2D>(*this); }

Vec3 Cast2D::LocalToWorld(const Transform* tr, float x, float y) const {
  Vec2 p = static_cast<const Transform2D*>(tr)->world.Apply({x, y});
  return {p.x, p.y, 0.0f};
}

Vec2 Cast2D::FitScaleOf(Transform* tr) const {
  if (!layer_ || !tr) return {1, 1};
  return static_cast<Transform2D*>(tr)->GetFitScale(layer_->GetScene());
}

void Cast2D::SetPosition(const float xy[2]) {
  if (!data_) return;
  flags_ &= ~kCastDefaultPosition;
  if (data_->pos[0] != xy[0] || data_->pos[1] != xy[1]) {
    data_->pos[0] = xy[0];
    data_->pos[1] = xy[1];
    if (transform_) transform_->dirty |= kDirtyMatrix;
  }
}

void Cast2D::SetScale(const float xy[2]) {
  if (!data_) return;
  flags_ &= ~kCastDefaultScale;
  if (data_->scale[0] != xy[0] || data_->scale[1] != xy[1]) {
    data_->scale[0] = xy[0];
    data_->scale[1] = xy[1];
    if (transform_) transform_->dirty |= kDirtyMatrix;
  }
}

void Cast2D::SetRotation(int32_t angle) {
  if (!data_) return;
  flags_ &= ~kCastDefaultRotation;
  if (data_->rot[2] != angle) {
    data_->rot[2] = angle;
    if (transform_) transform_->dirty |= kDirtyMatrix;
  }
}

// Refreshes first, so the answer is current even between frame updates. Without a bound transform
// it is the origin.
void Cast2D::GetWorldPosition(float out[2]) {
  RefreshTransform();
  Vec2 p = transform_ ? static_cast<Transform2D*>(transform_)->GetWorldPosition() : Vec2{};
  out[0] = p.x;
  out[1] = p.y;
}

void Cast2D::GetWorldScale(float out[2]) {
  RefreshTransform();
  Vec2 s = transform_ ? static_cast<Transform2D*>(transform_)->GetWorldScale() : Vec2{1, 1};
  // The aspect factor only ever enlarges one axis: 1.25 multiplies x by 1.25, and 0.5 multiplies y
  // by 2.
  float g = GetAspectFactor();
  if (g > 1.0f) s.x *= g;
  else if (g < 1.0f) s.y *= 1.0f / g;
  out[0] = s.x;
  out[1] = s.y;
}

void Cast2D::GetFitScale(float out[2]) {
  Vec2 s{1, 1};
  if (layer_ && transform_) s = static_cast<Transform2D*>(transform_)->GetFitScale(layer_->GetScene());
  out[0] = s.x;
  out[1] = s.y;
}

// ---- 3D ----

void Cast3D::UpdateTransform(float, Transform* parentTransform, Cast* parentCast, TransformArray* transforms,
                             ImageDataArray*) {
  auto* tr = static_cast<Transform3D*>(TransformIn(transforms));
  if (!tr || !tr->data || !tr->is3D) return;
  auto* pt = static_cast<Transform3D*>(ParentTransform(parentTransform, parentCast, transforms, tr));
  Vec2 offset;
  if (parent_ && GetSliceAnchor() != 0) parent_->GetSliceCenter(GetSliceAnchor() - 1, &offset);
  uint32_t mode = (flags_ & kCastInheritModeMask) >> kCastInheritModeShift;
  if (tr->dirty & kDirtyMatrix) {
    // Builds the matrix against the grandparent, which keeps the parent's rotation and scale out,
    // then overwrites the translation with the cast's position as seen through the parent.
    if (mode == 5 && pt) {
      // Follow the parent's position but not its rotation and scale.
      const Transform* outer = nullptr;
      // The grandparent is sought in the same order of preference as in ParentTransform, one level
      // further up.
      if (parent_ && parent_->GetParent()) outer = parent_->GetParent()->TransformIn(transforms);
      else if (parentCast) outer = parentCast->GetTransform();
      else outer = parentTransform;
      if (outer && !outer->is3D) outer = nullptr;
      tr->UpdateMatrix(outer ? &static_cast<const Transform3D*>(outer)->world : nullptr, offset.x, offset.y);
      // The slice offset's y runs opposite to the 3D y axis, so it is subtracted: position (1, 2,
      // 0) with offset (10, 4) becomes (11, -2, 0).
      Vec3 p = pt->world.TransformPoint({tr->data->pos[0] + offset.x, tr->data->pos[1] - offset.y, tr->data->pos[2]});
      tr->world.m[0][3] = p.x;
      tr->world.m[1][3] = p.y;
      tr->world.m[2][3] = p.z;
    } else {
      tr->UpdateMatrix(pt ? &pt->world : nullptr, offset.x, offset.y);
    }
    MarkChildrenMatrixDirty(transforms);
    tr->dirty = (tr->dirty & ~kDirtyMatrix) | kDirtyGeometry;
  }
  // Keeps the translation column but replaces the 3 by 3 part with the cast's own scale, dropping
  // all rotation. It reads only local data, so repeating it on each update gives the same result.
  if (pt && (mode == 1 || mode == 6 || mode == 7)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) tr->world.m[i][j] = i == j ? tr->data->scale[i] : 0.0f;
  }
  UpdateColorsAndDisplay(tr, pt, transforms);
}

CastRef Cast3D::CloneCast() const { return std::make_shared<Cast3D>(*this); }

Vec3 Cast3D::LocalToWorld(const Transform* tr, float x, float y) const {
  // y is negated to go from the layer's 2D direction to the 3D axis: (10, 20) becomes (10, -20,
  // 0).
  return static_cast<const Transform3D*>(tr)->world.TransformPoint({x, -y, 0.0f});
}

void Cast3D::SetPosition(const float xyz[3]) {
  if (!data_) return;
  flags_ &= ~kCastDefaultPosition;
  if (memcmp(data_->pos, xyz, sizeof data_->pos) != 0) {
    memcpy(data_->pos, xyz, sizeof data_->pos);
    if (transform_) transform_->dirty |= kDirtyMatrix;
  }
}

void Cast3D::SetScale(const float xyz[3]) {
  if (!data_) return;
  flags_ &= ~kCastDefaultScale;
  if (data_->scale[0] != xyz[0] || data_->scale[1] != xyz[1] || data_->scale[2] != xyz[2]) {
    memcpy(data_->scale, xyz, sizeof data_->scale);
    if (transform_) transform_->dirty |= kDirtyMatrix;
  }
}

// Marks the matrix dirty without comparing, unlike the other setters. Angles are stored as
// integers, so GetRotation may return a slightly different value than was set.
void Cast3D::SetRotation(const float radians[3]) {
  if (!data_) return;
  flags_ &= ~kCastDefaultRotation;
  for (int i = 0; i < 3; ++i) data_->rot[i] = RadiansToAngle(radians[i]);
  if (transform_) transform_->dirty |= kDirtyMatrix;
}

void Cast3D::GetRotation(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = data_ ? AngleToRadians(data_->rot[i]) : 0.0f;
}

void Cast3D::GetWorldPosition(float out[3]) {
  RefreshTransform();
  Vec3 p = transform_ ? static_cast<Transform3D*>(transform_)->GetWorldPosition() : Vec3{};
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

void Cast3D::GetWorldRotation(float out[3]) {
  RefreshTransform();
  int32_t a[3] = {0, 0, 0};
  if (transform_) static_cast<Transform3D*>(transform_)->GetWorldRotation(a);
  for (int i = 0; i < 3; ++i) out[i] = AngleToRadians(a[i]);
}

void Cast3D::GetWorldScale(float out[3]) {
  RefreshTransform();
  Vec3 s = transform_ ? static_cast<Transform3D*>(transform_)->GetWorldScale() : Vec3{1, 1, 1};
  out[0] = s.x;
  out[1] = s.y;
  out[2] = s.z;
}

// Multiplies the stored size by world scale and fit scale: width 100 at scale 2 and fit 1.5 gives
// 300.
void CastSize::GetWorldSize(float out[2]) {
  self_->RefreshTransform();
  Transform* tr = self_->GetTransform();
  Vec2 scale{1, 1};
  if (tr && self_->Is3D()) {
    Vec3 s = static_cast<Transform3D*>(tr)->GetWorldScale();
    scale = {s.x, s.y};
  } else if (tr) {
    scale = static_cast<Transform2D*>(tr)->GetWorldScale();
  }
  Vec2 fit = self_->FitScaleOf(tr);
  out[0] = width_ * scale.x * fit.x;
  out[1] = height_ * scale.y * fit.y;
}

// Leaves out world scale and does not refresh the transform first.
void CastSize::GetSize(float out[2]) const {
  Vec2 fit = self_->FitScaleOf(self_->GetTransform());
  out[0] = width_ * fit.x;
  out[1] = height_ * fit.y;
}

// Stores the size before fitting: with a fit of 1.5, setting 100 makes GetSize return 150.
void CastSize::SetSize(const float wh[2]) {
  width_ = wh[0];
  height_ = wh[1];
  if (Transform* tr = self_->GetTransform()) tr->dirty |= kDirtyGeometry;
}

// Only constructs the cast; its index, links, transform and image slot are set elsewhere.
// nodeIndex must lie within rec->nodes.
CastRef CreateCast(const LayerRecord* rec, uint32_t nodeIndex, CastData* data, Cast* parent, Layer* layer,
                   std::shared_ptr<BinaryData> binary) {
  const CastNodeRecord* node = &rec->nodes[nodeIndex];
  // Type data the loader did not find (an image node without an image record, say) makes a
  // plain cast.
  auto* mrec = const_cast<LayerRecord*>(rec);
  // The kind comes from the layer, so all casts made from one layer record agree. The flag passed
  // to each constructor must match its class, because UpdateTransform relies on it for its
  // static_casts.
  bool is3D = rec->Is3D();
  CastRef c;
  if (node->Type() == kCastImage && node->image >= 0) {
    // Points into the record, not at a copy: casts built from the same node share this type data,
    // and the vector must not be resized while they exist.
    ImageTypeData* td = &mrec->images[size_t(node->image)];
    if (is3D) c = std::make_shared<ImageCast3D>(td, rec, node, data, parent, layer, std::move(binary), true);
    else c = std::make_shared<ImageCast2D>(td, rec, node, data, parent, layer, std::move(binary), false);
  } else if (node->Type() == kCastSlice && node->slice >= 0) {
    SliceTypeData* td = &mrec->slices[size_t(node->slice)];
    if (is3D) c = std::make_shared<SliceCast3D>(td, rec, node, data, parent, layer, std::move(binary), true);
    else c = std::make_shared<SliceCast2D>(td, rec, node, data, parent, layer, std::move(binary), false);
  } else if (node->Type() == kCastReference) {
    if (is3D) c = std::make_shared<ReferenceCast3D>(node->referenceLayer, rec, node, data, parent, layer, std::move(binary), true);
    else c = std::make_shared<ReferenceCast2D>(node->referenceLayer, rec, node, data, parent, layer, std::move(binary), false);
  } else if (is3D) {
    c = std::make_shared<Cast3D>(rec, node, data, parent, layer, std::move(binary), true);
  } else {
    c = std::make_shared<Cast2D>(rec, node, data, parent, layer, std::move(binary), false);
  }
  return c;
}

}  // namespace TideWalk
