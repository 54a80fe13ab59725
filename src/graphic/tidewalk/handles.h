// Counted handles to UI layers and casts: what screens hold and drive. A handle counts in its
// object's reference count; copying takes a reference, ReleaseRef or destruction drops it. A
// layer or cast held past its scene player keeps its own fields but is no longer updated or drawn.
//
// Units: 2D casts in the scene's design pixels with the origin at the top-left and y downwards
// (as the descriptions are written), 3D casts in world units with y up; 3D rotations in radians.
// Colours: u32 with the bytes red, green, blue, alpha in memory order (alpha in the top byte).
// Rectangles of 2D casts are (left, top) and (width, height) in the same y-down pixels; a point on
// an edge hits.
//
// Every operation is safe on an empty handle (it does nothing and returns 0, false or an empty
// handle). Operations for a cast kind do nothing on other kinds.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/layer.h"

namespace gumo {

class TideWalkCastHandle;

class TideWalkLayerHandle {
 public:
  TideWalkLayerHandle() = default;
  explicit TideWalkLayerHandle(TideWalk::LayerRef layer) : layer_(std::move(layer)) {}

  void Assign(const TideWalkLayerHandle& other) { layer_ = other.layer_; }
  void ReleaseRef() { layer_.reset(); }
  bool IsEmpty() const { return !layer_; }
  explicit operator bool() const { return layer_ != nullptr; }
  TideWalk::Layer* Get() const { return layer_.get(); }
  const TideWalk::LayerRef& Ref() const { return layer_; }
  bool operator==(const TideWalkLayerHandle& o) const { return layer_ == o.layer_; }

  // The first cast of the layer with that name.
  TideWalkCastHandle GetCast(const char* name) const;
  // Id of the first animation with that name, or 0xFFFFFFFF.
  uint32_t GetAnimationId(const char* name) const;
  // Without restart, playing the current animation keeps it running; otherwise the animation
  // starts from frame 0. An id no animation has changes nothing.
  void PlayAnimation(uint32_t id, bool restart);
  uint32_t GetCurrentAnimationId() const;
  // True once a non-looping animation reached its end frame (never for a looping one).
  bool IsAnimationEnded() const;
  bool IsLooping() const;
  bool IsPaused() const;
  void SetPaused(bool paused);
  bool IsVisible() const;
  // A hidden layer is neither advanced nor drawn.
  void SetVisible(bool visible);
  // Applies the current frame's tracks and brings every transform up to date now.
  void ApplyCurrentFrame();
  // Moves the layer to position index of its scene's list (the draw order); 0 draws it first,
  // an index at or past the end last.
  void SetSceneOrder(uint32_t index);

 private:
  TideWalk::LayerRef layer_;
};

class TideWalkCastHandle {
 public:
  TideWalkCastHandle() = default;
  explicit TideWalkCastHandle(TideWalk::CastRef cast) : cast_(std::move(cast)) {}

  void Assign(const TideWalkCastHandle& other) { cast_ = other.cast_; }
  void ReleaseRef() { cast_.reset(); }
  bool IsEmpty() const { return !cast_; }
  explicit operator bool() const { return cast_ != nullptr; }
  TideWalk::Cast* Get() const { return cast_.get(); }
  bool operator==(const TideWalkCastHandle& o) const { return cast_ == o.cast_; }

  // A hidden cast is neither drawn nor hit.
  void SetVisible(bool visible);
  // The animatable display flag (the next track that drives it overrides it).
  void SetDisplayFlag(bool shown);
  void GetPositionAndScale(float* pos, float* scale) const;
  // Local position and scale (x, y); a 3D cast keeps its z values. Either may be null.
  void SetPositionAndScale(const float* pos, const float* scale);
  void GetScale(float* scale) const;
  // A 3D cast gets scale z = 0.
  void SetScale(const float* scale);
  void GetWorldPositionAndScale(float* pos, float* scale) const;
  void GetWorldScale(float* scale) const;
  // As GetWorldPositionAndScale; a 3D cast's position becomes pixels of that screen's display.
  void GetScreenPositionAndScale(int screen, float* pos, float* scale) const;
  void GetRotation3D(float* radians) const;
  void GetWorldRotation3D(float* radians) const;
  void SetRotation3D(const float* radians);
  void GetColorRGB(uint8_t* r, uint8_t* g, uint8_t* b) const;
  // Sets the own colour to (r, g, b, 255).
  void SetColorRGB(uint8_t r, uint8_t g, uint8_t b);
  uint8_t GetAlpha() const;
  uint8_t GetGlobalAlpha() const;
  void GetGlobalColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const;
  // When the own alpha differs: sets it here and on every descendant. When it is already equal
  // nothing changes, descendants included.
  void SetAlphaRecursive(uint8_t alpha);
  // Image casts: the shown cell (-1 for none); false when refused.
  bool SetImageCell(int32_t index);
  // Text casts: replaces the text (bytes in the text-cast encoding, see text.h).
  bool SetText(const char* text);
  // Image and slice casts: the size x the scene's fit scale, without the transform's scale.
  void GetImageSize(float* size) const;
  // Image and slice casts: the world rectangle (left, top) and size.
  void GetWorldRect(float* topLeft, float* size) const;
  // A 32-bit user-data value; false (out untouched) when the cast has no such key.
  bool GetUserDataInt(const char* key, uint32_t* out) const;
  // Image casts: the point in the world rectangle centred on the cast (a hidden cast only with
  // includeHidden).
  bool HitTest(const float* point, bool includeHidden) const;
  // Image casts: the point in the rectangle from the quad's first world corner, world size right
  // and down; hidden casts and sizes below 1 never hit.
  bool HitTestImage(const float* point) const;

 private:
  TideWalk::CastRef cast_;
};

}  // namespace gumo
