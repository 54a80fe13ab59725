/*
 * Gives callers null-tolerant access to layers and casts through counted references. Layer calls
 * test the reference and forward to the layer, with PlayAnimation and SetSceneOrder adding
 * decisions of their own. Cast calls branch on Is3D before a static_cast, or ask AsImage and
 * AsSlice, because the kinds store positions and sizes differently. World scale, screen position,
 * GetWorldRect and HitTest build on GetWorldPositionAndScale, so 2D and 3D casts share one read
 * path there. A handle holds nothing but the reference, so queries read the object's present
 * values.
 */
#include "src/graphic/tidewalk/handles.h"

#include <cmath>
#include <cstring>

#include "src/graphic/graphic.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/slice_cast.h"

namespace gumo {

using TideWalk::Cast;
using TideWalk::Cast2D;
using TideWalk::Cast3D;

// ---- Layers ----

TideWalkCastHandle TideWalkLayerHandle::GetCast(const char* name) const {
  if (!layer_ || !name) return {};
  return TideWalkCastHandle(layer_->FindCast(name));
}

uint32_t TideWalkLayerHandle::GetAnimationId(const char* name) const {
  return layer_ && name ? layer_->GetAnimationIdByName(name) : TideWalk::kNoAnimation;
}

// An animation that has already ended still counts as current, so without restart it is not
// started again. The comparison is by id, not by position in the record.
void TideWalkLayerHandle::PlayAnimation(uint32_t id, bool restart) {
  if (!layer_) return;
  if (!restart && layer_->GetCurrentAnimationId() == id) return;
  layer_->SetAnimationById(id);
}

uint32_t TideWalkLayerHandle::GetCurrentAnimationId() const {
  return layer_ ? layer_->GetCurrentAnimationId() : TideWalk::kNoAnimation;
}

bool TideWalkLayerHandle::IsAnimationEnded() const { return layer_ && layer_->IsAnimationEnded(); }
bool TideWalkLayerHandle::IsLooping() const { return layer_ && layer_->IsLooping(); }
bool TideWalkLayerHandle::IsPaused() const { return layer_ && layer_->IsPaused(); }

void TideWalkLayerHandle::SetPaused(bool paused) {
  if (layer_) layer_->SetPaused(paused);
}

bool TideWalkLayerHandle::IsVisible() const { return layer_ && !layer_->IsHidden(); }

void TideWalkLayerHandle::SetVisible(bool visible) {
  if (layer_) layer_->SetHidden(!visible);
}

// A time step of 0 makes Advance return at once, so the frame stays put while the tracks are
// applied and the transforms refreshed. Update leaves early for a hidden layer, so nothing is
// applied then.
void TideWalkLayerHandle::ApplyCurrentFrame() {
  if (layer_) layer_->Update(0.0f);
}

void TideWalkLayerHandle::SetSceneOrder(uint32_t index) {
  if (!layer_ || !layer_->GetScene()) return;
  TideWalk::Scene* scene = layer_->GetScene();
  // Holds the layer through the move, since the scene's list gives up its entry before the new one
  // goes in.
  TideWalk::LayerRef keep = layer_;
  if (!scene->RemoveLayer(keep)) return;
  // The size is read after the removal, so it is the last valid insert position: with 5 layers and
  // index 9, 4 remain and the layer goes in at 4, the end.
  scene->InsertLayer(std::min<size_t>(index, scene->Layers().size()), keep);
}

// ---- Casts ----

void TideWalkCastHandle::SetVisible(bool visible) {
  if (cast_) cast_->SetHidden(!visible);
}

void TideWalkCastHandle::SetDisplayFlag(bool shown) {
  if (cast_) cast_->SetDisplayFlag(shown);
}

// An empty handle leaves both outputs untouched, so a caller that may hold one should fill in
// defaults first.
void TideWalkCastHandle::GetPositionAndScale(float* pos, float* scale) const {
  if (!cast_) return;
  if (pos) {
    pos[0] = cast_->GetPosition()[0];
    pos[1] = cast_->GetPosition()[1];
  }
  if (scale) GetScale(scale);
}

void TideWalkCastHandle::SetPositionAndScale(const float* pos, const float* scale) {
  if (!cast_) return;
  // Is3D has to agree with the cast's real class, because static_cast does not check it.
  if (cast_->Is3D()) {
    auto* c = static_cast<Cast3D*>(cast_.get());
    if (pos) {
      const float p[3] = {pos[0], pos[1], c->GetPosition()[2]};
      c->SetPosition(p);
    }
    if (scale) {
      const float s[3] = {scale[0], scale[1], c->GetScale()[2]};
      c->SetScale(s);
    }
  } else {
    auto* c = static_cast<Cast2D*>(cast_.get());
    if (pos) c->SetPosition(pos);
    if (scale) c->SetScale(scale);
  }
}

void TideWalkCastHandle::GetScale(float* scale) const {
  if (!cast_ || !scale) return;
  scale[0] = cast_->GetScale()[0];
  scale[1] = cast_->GetScale()[1];
}

void TideWalkCastHandle::SetScale(const float* scale) {
  if (!cast_ || !scale) return;
  if (cast_->Is3D()) {
    // Unlike SetPositionAndScale, z is not read back from the cast here. Call that method with a
    // null pos to keep the depth scale.
    const float s[3] = {scale[0], scale[1], 0.0f};
    static_cast<Cast3D*>(cast_.get())->SetScale(s);
  } else {
    static_cast<Cast2D*>(cast_.get())->SetScale(scale);
  }
}

void TideWalkCastHandle::GetWorldPositionAndScale(float* pos, float* scale) const {
  if (!cast_) return;
  // Three elements hold the result of either kind; z is dropped when the outputs are written.
  float p[3] = {0, 0, 0}, s[3] = {1, 1, 1};
  if (cast_->Is3D()) {
    auto* c = static_cast<Cast3D*>(cast_.get());
    c->GetWorldPosition(p);
    c->GetWorldScale(s);
  } else {
    auto* c = static_cast<Cast2D*>(cast_.get());
    c->GetWorldPosition(p);
    c->GetWorldScale(s);
  }
  if (pos) {
    pos[0] = p[0];
    pos[1] = p[1];
  }
  if (scale) {
    scale[0] = s[0];
    scale[1] = s[1];
  }
}

void TideWalkCastHandle::GetWorldScale(float* scale) const { GetWorldPositionAndScale(nullptr, scale); }

void TideWalkCastHandle::GetScreenPositionAndScale(int screen, float* pos, float* scale) const {
  if (!cast_) return;
  float p[2] = {0, 0};
  GetWorldPositionAndScale(p, scale);
  if (cast_->Is3D()) {
    // These sizes stand in when there is no Graphic or it has no display for that screen.
    float w = 1920, h = 1080;
    if (Graphic* g = GetGraphic()) {
      if (Display* d = g->GetDisplay(screen)) {
        w = float(d->GetWidth());
        h = float(d->GetHeight());
      }
    }
    // The world origin lies in the middle of the screen and y turns over: on 1920 x 1080, (100,
    // 50) becomes (1060, 490).
    p[0] = p[0] + w / 2;
    p[1] = h / 2 - p[1];
  }
  if (pos) {
    pos[0] = p[0];
    pos[1] = p[1];
  }
}

void TideWalkCastHandle::GetRotation3D(float* radians) const {
  if (cast_ && cast_->Is3D() && radians) static_cast<Cast3D*>(cast_.get())->GetRotation(radians);
}

void TideWalkCastHandle::GetWorldRotation3D(float* radians) const {
  if (cast_ && cast_->Is3D() && radians) static_cast<Cast3D*>(cast_.get())->GetWorldRotation(radians);
}

void TideWalkCastHandle::SetRotation3D(const float* radians) {
  if (cast_ && cast_->Is3D() && radians) static_cast<Cast3D*>(cast_.get())->SetRotation(radians);
}

// Unlike the position getters, this writes 0 for an empty handle. Each output may be null.
void TideWalkCastHandle::GetColorRGB(uint8_t* r, uint8_t* g, uint8_t* b) const {
  uint32_t c = 0;
  if (cast_) cast_->GetColor(&c);
  if (r) *r = uint8_t(c);
  if (g) *g = uint8_t(c >> 8);
  if (b) *b = uint8_t(c >> 16);
}

void TideWalkCastHandle::SetColorRGB(uint8_t r, uint8_t g, uint8_t b) {
  if (!cast_) return;
  uint32_t c = TideWalk::MakeColor(r, g, b, 255);
  cast_->SetColor(&c);
}

uint8_t TideWalkCastHandle::GetAlpha() const {
  uint32_t c = 0;
  if (cast_) cast_->GetColor(&c);
  return uint8_t(c >> 24);
}

uint8_t TideWalkCastHandle::GetGlobalAlpha() const {
  uint32_t c = 0;
  if (cast_) cast_->GetGlobalColor(&c);
  return uint8_t(c >> 24);
}

void TideWalkCastHandle::GetGlobalColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const {
  uint32_t c = 0;
  if (cast_) cast_->GetGlobalColor(&c);
  if (r) *r = uint8_t(c);
  if (g) *g = uint8_t(c >> 8);
  if (b) *b = uint8_t(c >> 16);
  if (a) *a = uint8_t(c >> 24);
}

namespace {

// Replaces the top byte and keeps the colour: 0x80332211 with alpha 0x40 becomes 0x40332211.
void SetAlphaOf(Cast* c, uint8_t alpha) {
  uint32_t color = 0;
  c->GetColor(&color);
  color = (color & 0x00FFFFFFu) | uint32_t(alpha) << 24;
  c->SetColor(&color);
}

// Walks the children depth first and leaves c itself out, so the caller has to set the top cast
// separately.
void SetAlphaBelow(Cast* c, uint8_t alpha) {
  for (Cast* k = c->GetFirstChild().get(); k; k = k->GetNextSibling().get()) {
    SetAlphaOf(k, alpha);
    SetAlphaBelow(k, alpha);
  }
}

}  // namespace

void TideWalkCastHandle::SetAlphaRecursive(uint8_t alpha) {
  if (!cast_ || GetAlpha() == alpha) return;
  SetAlphaOf(cast_.get(), alpha);
  SetAlphaBelow(cast_.get(), alpha);
}

bool TideWalkCastHandle::SetImageCell(int32_t index) {
  TideWalk::ImageCast* image = cast_ ? cast_->AsImage() : nullptr;
  return image && image->SetCell(index);
}

bool TideWalkCastHandle::SetText(const char* text) {
  TideWalk::ImageCast* image = cast_ ? cast_->AsImage() : nullptr;
  return image && text && image->SetText(text) != 0;
}

// For other cast kinds size is left as it was.
void TideWalkCastHandle::GetImageSize(float* size) const {
  if (!cast_ || !size) return;
  if (TideWalk::ImageCast* image = cast_->AsImage()) image->GetSize(size);
  else if (TideWalk::SliceCast* slice = cast_->AsSlice()) slice->GetSize(size);
}

// Starts from a rectangle centred on the world position: size (40, 20) at (100, 50) gives a
// top-left of (80, 40). Image casts replace that corner in the two cases below, slice casts keep
// it. For an empty handle or another kind the outputs stay untouched.
void TideWalkCastHandle::GetWorldRect(float* topLeft, float* size) const {
  if (!cast_) return;
  TideWalk::ImageCast* image = cast_->AsImage();
  if (!image && !cast_->AsSlice()) return;
  float s[2] = {0, 0}, p[2] = {0, 0};
  GetImageSize(s);
  GetWorldPositionAndScale(p, nullptr);
  float tl[2] = {p[0] - s[0] / 2, p[1] - s[1] / 2};
  // An image with a side of 1 or less is treated as a point, so its position serves as the
  // top-left.
  if (image && (s[0] <= 1 || s[1] <= 1)) {
    tl[0] = p[0];
    tl[1] = p[1];
  } else if (image && !cast_->GetGlobalDisplayFlag()) {
    // With the global display flag off, the corner is taken from the quad. GetCorners builds the
    // cell first if the cast is not drawable yet.
    float c[4][3];
    image->GetCorners(c);
    // Vertices 0, 1 and 2 are top-left, bottom-left and top-right, so for an upright quad these
    // are its signed width and height. The test for 0 guards the divisions below.
    float dx = c[0][0] - c[2][0], dy = c[0][1] - c[1][1];
    if (dx == 0 || dy == 0) {
      tl[0] = p[0];
      tl[1] = p[1];
    } else {
      // Divides the corner by the ratio of world width to image width: image width 100, world
      // width 200 and corner x 50 give 100 / 200 * 50 = 25.
      tl[0] = s[0] / std::fabs(dx) * c[0][0];
      tl[1] = s[1] / std::fabs(dy) * c[0][1];
    }
  }
  if (topLeft) {
    topLeft[0] = tl[0];
    topLeft[1] = tl[1];
  }
  if (size) {
    size[0] = s[0];
    size[1] = s[1];
  }
}

bool TideWalkCastHandle::GetUserDataInt(const char* key, uint32_t* out) const {
  if (!cast_ || !key) return false;
  const uint8_t* v = cast_->FindUserData(key);
  if (!v) return false;
  // Copied as bytes, because a byte pointer need not be aligned for a uint32_t. With a null out
  // the call just tests whether the key exists.
  if (out) memcpy(out, v, 4);
  return true;
}

// The world size is split evenly around the position, whatever the pivot: size (40, 20) at (100,
// 50) is hit for x 80 to 120 and y 40 to 60.
bool TideWalkCastHandle::HitTest(const float* point, bool includeHidden) const {
  TideWalk::ImageCast* image = cast_ ? cast_->AsImage() : nullptr;
  if (!image || !point) return false;
  if (cast_->IsHidden() && !includeHidden) return false;
  float s[2], p[2] = {0, 0};
  image->GetWorldSize(s);
  GetWorldPositionAndScale(p, nullptr);
  return p[0] - s[0] / 2 <= point[0] && point[0] <= p[0] + s[0] / 2 && p[1] - s[1] / 2 <= point[1] &&
         point[1] <= p[1] + s[1] / 2;
}

// Anchors on the quad's vertex 0 instead of the cast's position, so the pivot shifts the hit area
// here, which it does not in HitTest.
bool TideWalkCastHandle::HitTestImage(const float* point) const {
  TideWalk::ImageCast* image = cast_ ? cast_->AsImage() : nullptr;
  if (!image || !point || cast_->IsHidden()) return false;
  float s[2];
  image->GetWorldSize(s);
  if (s[0] < 1 || s[1] < 1) return false;
  float c[4][3];
  image->GetCorners(c);
  return c[0][0] <= point[0] && point[0] <= c[0][0] + s[0] && c[0][1] <= point[1] && point[1] <= c[0][1] + s[1];
}

}  // namespace gumo
