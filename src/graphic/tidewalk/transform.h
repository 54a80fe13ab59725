// Per-cast transforms: binding to the cast values, world matrices, inherited colours and display
// flag, dirty bits and the screen-fit adaptation of 2D root casts.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/draw.h"
#include "src/graphic/tidewalk/math.h"

namespace TideWalk {

class Cast;
class Scene;

enum DirtyBits : uint32_t {
  kDirtyMatrix = 0x1,
  kDirtyColor = 0x2,
  kDirtySubColor = 0x4,
  kDirtyPositionFit = 0x10,
  kDirtyScaleFit = 0x20,
  kDirtyGeometry = 0x100,
  kDirtyVertexColor = 0x200,
  kDirtyGlobalColor = 0x400,
  kDirtyGlobalSubColor = 0x800,
  kDirtyCell = 0x1000,
  kDirtyDerived = 0x2000,
  kDirtyCells = 0x3F00,
  kDirtyAll = 0x3F3F,
};

class Transform {
 public:
  virtual ~Transform() = default;
  virtual void ResetFromData();

  void Bind(CastData* data, Cast* cast);
  // Binds to an owned copy of the source's cast values.
  void CopyFrom(const Transform& source, Cast* cast);
  uint32_t GetColor() const { return data ? data->color : 0; }
  uint32_t GetSubColor() const { return data ? data->subColor : 0; }
  void UpdateGlobalColor(uint32_t parentGlobalColor);
  void UpdateGlobalSubColor(uint32_t parentGlobalSubColor);
  void SetDisplay(uint8_t d) { display = d; }

  CastData* data = nullptr;
  int32_t motionIndex = -1;
  uint32_t globalColor = 0;
  uint32_t globalSubColor = 0xFF000000;
  uint8_t display = 1;
  uint32_t dirty = 0;
  std::unique_ptr<CastData> owned;
  Cast* cast = nullptr;
  bool is3D = false;
};

class Transform2D : public Transform {
 public:
  void ResetFromData() override;
  // World matrix from the parent's (or none), the cast values plus the offset, and the scene's
  // screen fit.
  void UpdateMatrix(const Mat23* parent, float offsetX, float offsetY, const Scene* scene);
  Vec2 GetWorldScale() const;
  Vec2 GetWorldPosition() const { return {world.m[2], world.m[5]}; }
  void SetPosition(float x, float y);
  void SetScale(float x, float y);
  Vec2 GetFitPosition(const Scene* scene, Vec2 position);
  Vec2 GetFitScale(const Scene* scene);
  void RefreshPositionFit();
  void RefreshScaleFit();

  Mat23 world;
  uint16_t positionFit = 0;
  uint16_t scaleFit = 0;
};

class Transform3D : public Transform {
 public:
  Transform3D() { is3D = true; }
  void UpdateMatrix(const Mat34* parent, float offsetX, float offsetY);
  Vec3 GetWorldPosition() const { return world.Translation(); }
  Vec3 GetWorldScale() const;
  void GetWorldRotation(int32_t out[3]) const;
  void SetPosition(float x, float y, float z);
  void SetRotation(int32_t x, int32_t y, int32_t z);
  void SetScale(float x, float y, float z);

  Mat34 world;
};

// Decomposes a 3x4 matrix into binary angles about x, y and z.
void DecomposeRotation(const Mat34& m, int32_t out[3]);

// One transform per cast of a layer, 2D or 3D by the layer's kind.
class TransformArray {
 public:
  TransformArray(bool is3D, size_t count);
  Transform& operator[](size_t i) { return is3D_ ? static_cast<Transform&>(t3_[i]) : t2_[i]; }
  size_t size() const { return count_; }
  bool Is3D() const { return is3D_; }

 private:
  bool is3D_;
  size_t count_;
  std::unique_ptr<Transform2D[]> t2_;
  std::unique_ptr<Transform3D[]> t3_;
};

// Image-data slots (cells) of a layer; the drawing casts fill them.
struct ImageDataArray {
  std::vector<Cell> cells;
};

// Library-wide display state, set by the game before drawing scenes.
float GetAspectFactor();
void SetAspectFactor(float a);
void GetDisplaySize(uint32_t* width, uint32_t* height);
void SetDisplaySize(uint32_t width, uint32_t height);
Vec2 GetAspectScale();

}  // namespace TideWalk
