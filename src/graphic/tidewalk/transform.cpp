/*
 * Turns cast values into world matrices and passes inherited colours and screen-fit settings down
 * the cast tree. Bind points a transform at its values and marks everything dirty; UpdateMatrix
 * then builds the local matrix and puts the parent's in front, so a parent has to be updated
 * before its children. Fit settings are pulled instead: a child's refresh first refreshes the
 * parent it inherits from. The aspect factor and display size are file-wide state that feeds the
 * matrices of 2D root casts.
 */
#include "src/graphic/tidewalk/transform.h"

#include <cmath>

#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/project.h"

namespace TideWalk {

namespace {
float g_aspect = 1.0f;
uint32_t g_displayWidth = 1920, g_displayHeight = 1080;
}  // namespace

float GetAspectFactor() { return g_aspect; }
void SetAspectFactor(float a) { g_aspect = a; }
void GetDisplaySize(uint32_t* w, uint32_t* h) {
  *w = g_displayWidth;
  *h = g_displayHeight;
}
void SetDisplaySize(uint32_t w, uint32_t h) {
  g_displayWidth = w;
  g_displayHeight = h;
}
Vec2 GetAspectScale() {
  float a = g_aspect;
  if (a == 1.0f) return {1, 1};
  if (a < 1.0f) return {1, a};
  return {1.0f / a, 1};
}

void Transform::Bind(CastData* d, Cast* c) {
  data = d;
  cast = c;
  ResetFromData();
  dirty = kDirtyAll;
}

void Transform::CopyFrom(const Transform& source, Cast* c) {
  // The copy is what Bind points data at, so later edits do not reach the source. A source without
  // data yields default values.
  owned = std::make_unique<CastData>(source.data ? *source.data : CastData{});
  Bind(owned.get(), c);
}

void Transform::ResetFromData() {
  if (!data) return;
  globalColor = data->color;
  display = data->display == 1;
}

void Transform::UpdateGlobalColor(uint32_t parentGlobalColor) {
  // Starts from the cast's own colour and not from the old globalColor, so repeated updates do not
  // compound.
  globalColor = ColorMultiply(GetColor(), parentGlobalColor);
  dirty |= kDirtyGlobalColor;
}

void Transform::UpdateGlobalSubColor(uint32_t parentGlobalSubColor) {
  globalSubColor = ColorAdd(GetSubColor(), parentGlobalSubColor);
  dirty |= kDirtyGlobalSubColor;
}

void Transform2D::ResetFromData() {
  Transform::ResetFromData();
  if (!data) return;
  positionFit = data->fitPos;
  scaleFit = data->fitScale;
}

namespace {
// Valid only when the parent's transform is 2D as well; the static_cast takes that as given.
Transform2D* ParentTransform2D(Cast* cast) {
  if (!cast || !cast->GetParent()) return nullptr;
  return static_cast<Transform2D*>(cast->GetParent()->GetTransform());
}
}  // namespace

void Transform2D::RefreshPositionFit() {
  if (!(dirty & kDirtyPositionFit)) return;
  Transform2D* parent = ParentTransform2D(cast);
  // Bit 8 means inherit. The call recurses up to the first ancestor that is clean or does not
  // inherit; a cast without a parent uses its own value.
  if (parent && data && (data->fitPos & 8)) {
    parent->RefreshPositionFit();
    positionFit = parent->positionFit;
  } else if (data) {
    positionFit = data->fitPos;
  }
  if (cast) cast->MarkChildrenPositionFitDirty();
  dirty &= ~kDirtyPositionFit;
}

void Transform2D::RefreshScaleFit() {
  if (!(dirty & kDirtyScaleFit)) return;
  Transform2D* parent = ParentTransform2D(cast);
  if (parent && data && (data->fitScale & 8)) {
    parent->RefreshScaleFit();
    scaleFit = parent->scaleFit;
  } else if (data) {
    scaleFit = data->fitScale;
  }
  if (cast) cast->MarkChildrenScaleFitDirty();
  dirty &= ~kDirtyScaleFit;
}

Vec2 Transform2D::GetFitPosition(const Scene* scene, Vec2 p) {
  if (!scene) return p;
  uint32_t kind = positionFit & 7;
  if (kind == 0) return p;
  if (kind != 1) return {p.x * scene->FitX(), p.y * scene->FitY()};
  uint32_t W, H;
  GetDisplaySize(&W, &H);
  float w = float(scene->DesignWidth()), h = float(scene->DesignHeight());
  float a = GetAspectFactor();
  // Undoes in advance the GetAspectScale factor that UpdateMatrix puts on root casts: with a =
  // 1.25, W * 1.25 * 0.8 is W again.
  float ax = a > 1.0f ? a : 1.0f, by = a < 1.0f ? 1.0f / a : 1.0f;
  uint32_t anchor = positionFit & 0xF0;
  Vec2 r = p;
  // Keeps the distance to the design's centre or far edge. With W 1920, ax 1, design width 1280
  // and p.x 1200, the right anchors give 1920 - 80 = 1840 and the centre ones 960 + 560 = 1520.
  // Anchors not listed leave the axis alone.
  if (anchor == 16 || anchor == 64 || anchor == 112) r.x = (float(W) / 2.0f) * ax - (w / 2.0f - p.x);
  else if (anchor == 32 || anchor == 80 || anchor == 128) r.x = float(W) * ax - (w - p.x);
  if (anchor == 48 || anchor == 64 || anchor == 80) r.y = (float(H) / 2.0f) * by - (h / 2.0f - p.y);
  else if (anchor == 96 || anchor == 112 || anchor == 128) r.y = float(H) * by - (h - p.y);
  return r;
}

Vec2 Transform2D::GetFitScale(const Scene* scene) {
  if (!scene || !scene->IsFitActive()) return {1, 1};
  RefreshScaleFit();
  switch (scaleFit & 7) {
    case 2: return {scene->FitUniform(), scene->FitUniform()};
    case 3: return {scene->FitX(), scene->FitX()};
    case 4: return {scene->FitY(), scene->FitY()};
    case 5: return {scene->FitX(), scene->FitY()};
    default: return {1, 1};
  }
}

void Transform2D::UpdateMatrix(const Mat23* parent, float ox, float oy, const Scene* scene) {
  Vec2 p{data->pos[0], data->pos[1]};
  bool offset = ox != 0.0f || oy != 0.0f;
  if (scene && scene->IsFitActive()) {
    RefreshPositionFit();
    uint32_t kind = positionFit & 7;
    // A root with a fitting kind is placed by GetFitPosition without the offset. Children are not
    // fitted, as the root's matrix already carries the fit.
    if (kind == 0 || (parent && offset)) {
      p.x += ox;
      p.y += oy;
    } else if (!parent) {
      p = GetFitPosition(scene, p);
    }
  } else {
    p.x += ox;
    p.y += oy;
  }
  // Factors are appended on the right, so a point is scaled first, then rotated, then moved.
  Mat23 m = Mat23::Translation(p.x, p.y);
  if (data->rot[2] != 0) m = m * Mat23::Rotation(AngleToRadians(data->rot[2]));
  uint32_t flags = cast ? cast->GetFlags() : 0;
  if (!(flags & kCastDefaultScale)) m = m * Mat23::Scale(data->scale[0], data->scale[1]);
  if (parent) {
    m = *parent * m;
  } else if (GetAspectFactor() != 1.0f) {
    // Applied at the root only; children receive it through the parent's matrix.
    Vec2 s = GetAspectScale();
    m = Mat23::Scale(s.x, s.y) * m;
  }
  world = m;
}

Vec2 Transform2D::GetWorldScale() const {
  // Column lengths, so the sign of a mirrored scale is lost.
  return {std::hypot(world.m[0], world.m[3]), std::hypot(world.m[1], world.m[4])};
}

void Transform2D::SetPosition(float x, float y) {
  data->pos[0] = x;
  data->pos[1] = y;
}

void Transform2D::SetScale(float x, float y) {
  data->scale[0] = x;
  data->scale[1] = y;
}

void Transform3D::UpdateMatrix(const Mat34* parent, float ox, float oy) {
  uint32_t flags = cast ? cast->GetFlags() : 0;
  float sx = 1, sy = 1, sz = 1;
  if (!(flags & kCastDefaultScale)) {
    sx = data->scale[0];
    sy = data->scale[1];
    sz = data->scale[2];
  }
  Mat34 m;
  if (!(flags & kCastDefaultRotation)) {
    float sa, ca, sb, cb, sc, cc;
    SinCos(data->rot[0], &sa, &ca);
    SinCos(data->rot[1], &sb, &cb);
    SinCos(data->rot[2], &sc, &cc);
    // The product Rz * Ry * Rx: x turns first, z last. DecomposeRotation relies on this order.
    float r[3][3] = {{cc * cb, sb * sa * cc - sc * ca, sb * ca * cc + sc * sa},
                     {sc * cb, sb * sa * sc + cc * ca, sb * ca * sc - cc * sa},
                     {-sb, cb * sa, cb * ca}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
  }
  const float s[3] = {sx, sy, sz};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] *= s[j];
  m.m[0][3] = data->pos[0] + ox;
  // The y offset is subtracted, where the 2D version adds it.
  m.m[1][3] = data->pos[1] - oy;
  m.m[2][3] = data->pos[2];
  world = parent ? *parent * m : m;
}

Vec3 Transform3D::GetWorldScale() const {
  Vec3 r;
  float* out[3] = {&r.x, &r.y, &r.z};
  for (int j = 0; j < 3; ++j) *out[j] = Length({world.m[0][j], world.m[1][j], world.m[2][j]});
  return r;
}

void DecomposeRotation(const Mat34& m, int32_t out[3]) {
  double z = std::atan2(m.m[1][0], m.m[0][0]);
  double s = std::sin(z), c = std::cos(z);
  double y, k;
  // Uses the larger of the two entries, so that neither atan2 argument pair collapses when z is
  // near a quarter turn or near zero.
  if (std::fabs(m.m[0][0]) > std::fabs(m.m[1][0])) {
    y = std::atan2(-m.m[2][0] * c, m.m[0][0]);
    k = c;
  } else {
    y = std::atan2(-m.m[2][0] * s, m.m[1][0]);
    k = s;
  }
  // A negative k flips both atan2 arguments and puts y half a turn off: for y = 0.2 and k = -1 the
  // result is 0.2 - pi, and adding pi restores it.
  if (k < 0) y += y < 0 ? kPi : -kPi;
  double x = std::atan2(m.m[0][2] * s - m.m[1][2] * c, m.m[1][1] * c - m.m[0][1] * s);
  // Half a turn is 32768, so pi / 2 becomes 16384.
  out[0] = TruncToI32(x * 32768.0 / kPi);
  out[1] = TruncToI32(y * 32768.0 / kPi);
  out[2] = TruncToI32(z * 32768.0 / kPi);
}

void Transform3D::GetWorldRotation(int32_t out[3]) const { DecomposeRotation(world, out); }

void Transform3D::SetPosition(float x, float y, float z) {
  data->pos[0] = x;
  data->pos[1] = y;
  data->pos[2] = z;
}
void Transform3D::SetRotation(int32_t x, int32_t y, int32_t z) {
  data->rot[0] = x;
  data->rot[1] = y;
  data->rot[2] = z;
}
void Transform3D::SetScale(float x, float y, float z) {
  data->scale[0] = x;
  data->scale[1] = y;
  data->scale[2] = z;
}

TransformArray::TransformArray(bool is3D, size_t count) : is3D_(is3D), count_(count) {
  // Two typed arrays, of which one is allocated: the classes differ in size, so elements cannot be
  // indexed through a base pointer.
  if (is3D) t3_ = std::make_unique<Transform3D[]>(count);
  else t2_ = std::make_unique<Transform2D[]>(count);
}

}  // namespace TideWalk
