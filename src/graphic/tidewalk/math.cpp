/*
 * Implements the arithmetic behind the UI transforms: saturating conversions, a table-driven sine,
 * affine matrices, a view matrix, a 2D projection and per-channel colour operations. Matrices act
 * on column vectors, so in a product the right-hand factor is applied first. The sine table is
 * built on first use and is not changed afterwards; the other functions depend only on their
 * arguments. Degenerate input such as NaN, a singular matrix or a zero length gets a defined
 * result instead of an invalid cast or a division by zero.
 */
#include "src/graphic/tidewalk/math.h"

#include <cmath>
#include <limits>

namespace TideWalk {

int32_t TruncToI32(double v) {
  // NaN is the one value that differs from itself. It would fail both range tests below and reach
  // the cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

int64_t TruncToI64(double v) {
  if (!(v == v)) return 0;
  // The largest int64_t has no exact double; this literal rounds to 2^63, one above it. With >=
  // that value saturates too instead of overflowing in the cast.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}

// Half a turn is 32768 units, so a quarter turn of pi/2 gives 16384.
int32_t RadiansToAngle(float r) { return TruncToI32(double(r) * 32768.0 / kPi); }

namespace {

// Sine of the first quarter turn in 1024 steps, with both ends included. The extra entry lets
// SinCos read t[i + 1] at i = 1023 and t[1024 - i] at i = 0 without leaving the array.
struct SinTable {
  float v[1025];
  SinTable() {
    for (int k = 0; k <= 1024; ++k) {
      // Values are rounded to six decimals: k = 512 is an eighth of a turn and is stored as
      // 0.707107.
      double s = std::sin(k * kPi / 2048.0);
      v[k] = float(std::round(s * 1e6) / 1e6);
    }
  }
};
const SinTable& Table() {
  static const SinTable t;
  return t;
}

}  // namespace

float SinTableEntry(int k) { return (k < 0 || k > 1024) ? 0.0f : Table().v[k]; }

void SinCos(int32_t angle, float* sinOut, float* cosOut) {
  const float* t = Table().v;
  uint32_t a = uint32_t(angle);
  // The low 16 bits split into quadrant (bits 14-15), table step (bits 4-13) and sixteenths of a
  // step (bits 0-3). Angle 8200 gives quadrant 0, i = 512 and f = 8, halfway between entries 512
  // and 513. Higher bits drop out, so full turns and negative angles wrap.
  uint32_t i = (a >> 4) & 1023, f = a & 15;
  float s = t[i], c = t[1024 - i];
  if (f != 0) {
    float w = float(f) / 16.0f;
    s += (t[i + 1] - s) * w;
    // Cosine reads the table backwards, so its next entry lies one lower. At i = 1023 that is
    // entry 0.
    c += (t[1023 - i] - c) * w;
  }
  // Each quadrant swaps or negates the first-quadrant pair. Angle -16384 falls in quadrant 3 with
  // s = 0 and c = 1, giving sine -1 and cosine 0.
  switch ((a >> 14) & 3) {
    case 0: *sinOut = s; *cosOut = c; break;
    case 1: *sinOut = c; *cosOut = -s; break;
    case 2: *sinOut = -s; *cosOut = -c; break;
    default: *sinOut = -c; *cosOut = s; break;
  }
}

// A positive r takes (1, 0) to (cos r, -sin r), so a quarter turn moves it to (0, -1).
Mat23 Mat23::Rotation(float r) {
  float c = std::cos(r), s = std::sin(r);
  return {{c, s, 0, -s, c, 0}};
}

// Applies b first, then this matrix, with an implied third row (0, 0, 1).
Mat23 Mat23::operator*(const Mat23& b) const {
  const float* a = m;
  const float* o = b.m;
  return {{a[0] * o[0] + a[1] * o[3], a[0] * o[1] + a[1] * o[4], a[0] * o[2] + a[1] * o[5] + a[2],
           a[3] * o[0] + a[4] * o[3], a[3] * o[1] + a[4] * o[4], a[3] * o[2] + a[4] * o[5] + a[5]}};
}

Mat23 Mat23::Inverse() const {
  float det = m[0] * m[4] - m[1] * m[3];
  if (det == 0.0f) return {{0, 0, 0, 0, 0, 0}};
  float id = 1.0f / det;
  float a = m[4] * id, b = -m[1] * id, d = -m[3] * id, e = m[0] * id;
  // The translation is the old one sent through the inverted 2x2 part and negated. For scale (2,
  // 4) with translation (6, 8) it is (-3, -2), which takes (6, 8) back to the origin.
  return {{a, b, -(a * m[2] + b * m[5]), d, e, -(d * m[2] + e * m[5])}};
}

Mat34 Mat34::Scale(float x, float y, float z) {
  Mat34 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

Mat34 Mat34::operator*(const Mat34& b) const {
  Mat34 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float v = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
      // The implied fourth row of b ends in 1, so only the last column picks up this matrix's
      // translation.
      if (j == 3) v += m[i][3];
      r.m[i][j] = v;
    }
  }
  return r;
}

Vec3 Mat34::TransformPoint(Vec3 p) const {
  Vec3 v = TransformVector(p);
  return {v.x + m[0][3], v.y + m[1][3], v.z + m[2][3]};
}

Vec3 Mat34::TransformVector(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
float DistanceSquared(Vec3 a, Vec3 b) {
  Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
  return Dot(d, d);
}
Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  // Written as a negated comparison so that a NaN length also returns the input.
  if (!(l > 1e-6f)) return a;
  return {a.x / l, a.y / l, a.z / l};
}

// The z axis points from target to eye, so the view looks along -z. The last column moves the eye
// to the origin: eye (0, 0, 10) looking at (0, 0, 0) with up (0, 1, 0) gives unit axes and a z
// translation of -10. The up vector must not be parallel to the view direction, or the cross
// product gives no x axis.
Mat34 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 z = Normalize({eye.x - target.x, eye.y - target.y, eye.z - target.z});
  Vec3 x = Normalize(Cross(up, z));
  Vec3 y = Cross(z, x);
  Mat34 r;
  const Vec3 axes[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = axes[i].x;
    r.m[i][1] = axes[i].y;
    r.m[i][2] = axes[i].z;
    r.m[i][3] = -Dot(axes[i], eye);
  }
  return r;
}

Mat44 Projection2D(float w, float h) {
  // Rows (2/W, 0, 0, 0), (0, -2/H, 0, 0), (0, 0, -1, 0), (-1, 1, 0, 1) for row vectors; stored
  // here column-major for a column vector, the same mapping.
  Mat44 p;
  p.m[0] = w != 0 ? 2.0f / w : 0.0f;
  p.m[5] = h != 0 ? -2.0f / h : 0.0f;
  p.m[10] = -1.0f;
  p.m[12] = -1.0f;
  p.m[13] = 1.0f;
  p.m[15] = 1.0f;
  return p;
}

uint32_t ColorMultiply(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  // 255 acts as one, and the quotient is truncated: 128 times 128 gives 64.
  for (int s = 0; s < 32; s += 8) r |= (((a >> s) & 255) * ((b >> s) & 255) / 255) << s;
  return r;
}

uint32_t ColorAdd(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) {
    uint32_t v = ((a >> s) & 255) + ((b >> s) & 255);
    // Clamping each channel keeps a carry from spilling into the next byte.
    r |= (v > 255 ? 255 : v) << s;
  }
  return r;
}

uint32_t ColorLerp(uint32_t a, uint32_t b, float t) {
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) {
    uint32_t x = (a >> s) & 255, y = (b >> s) & 255;
    uint32_t v = x;
    // Equal channels skip the float path, where a rounding error followed by truncation could
    // lower them by one.
    if (x != y) {
      int32_t i = TruncToI32((1.0f - t) * float(x) + t * float(y));
      // A t outside 0..1 can overshoot the byte range, hence the clamp. Within it the result
      // truncates: 0 to 255 at t = 0.5 gives 127.
      v = uint32_t(i < 0 ? 0 : (i > 255 ? 255 : i));
    }
    r |= v << s;
  }
  return r;
}

}  // namespace TideWalk
