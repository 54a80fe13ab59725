// Math of the UI library: binary angles, table sine, 2x3 and 3x4 matrices, look-at, RGBA colours.
#pragma once
#include <cstdint>

namespace TideWalk {

constexpr double kPi = 3.14159265358979323846;
// Binary angles: 65536 = a full turn.
inline float AngleToRadians(int32_t a) { return float(a) * float(kPi) * 3.0517578e-5f; }
// Radians to a binary angle, truncated toward zero; saturates instead of overflowing.
int32_t RadiansToAngle(float r);

// Truncating float to integer conversions that never overflow (NaN gives 0).
int32_t TruncToI32(double v);
int64_t TruncToI64(double v);

// Table sine with 16-step interpolation.
void SinCos(int32_t angle, float* sinOut, float* cosOut);
float SinTableEntry(int k);  // 0..1024

struct Vec2 {
  float x = 0, y = 0;
};
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// 2x3 row-major: m0 m1 m2 / m3 m4 m5, translation in m2 and m5.
struct Mat23 {
  float m[6] = {1, 0, 0, 0, 1, 0};
  static Mat23 Identity() { return {}; }
  static Mat23 Translation(float x, float y) { return {{1, 0, x, 0, 1, y}}; }
  static Mat23 Rotation(float r);
  static Mat23 Scale(float x, float y) { return {{x, 0, 0, 0, y, 0}}; }
  Mat23 operator*(const Mat23& b) const;
  Mat23 Inverse() const;  // all zeros when singular
  Vec2 Apply(Vec2 p) const { return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]}; }
};

// 3x4 row-major, translation in the fourth column; implicit fourth row (0, 0, 0, 1).
struct Mat34 {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  static Mat34 Identity() { return {}; }
  static Mat34 Scale(float x, float y, float z);
  Mat34 operator*(const Mat34& b) const;
  float At(int row, int col) const { return m[row][col]; }
  Vec3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 TransformVector(Vec3 v) const;
};

Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
float Length(Vec3 a);
float DistanceSquared(Vec3 a, Vec3 b);
Vec3 Normalize(Vec3 a);  // unchanged when the length is not above 1e-6
Mat34 LookAt(Vec3 eye, Vec3 target, Vec3 up);

// Column-major 4x4 projection of the 2D layers: maps design pixels (origin top-left, y down)
// of a W x H display to clip space, (0, 0) -> (-1, 1) and (W, H) -> (1, -1).
struct Mat44 {
  float m[16] = {};
};
Mat44 Projection2D(float displayWidth, float displayHeight);

// RGBA colours, bytes r, g, b, a in memory order (r in the low byte).
uint32_t ColorMultiply(uint32_t a, uint32_t b);
uint32_t ColorAdd(uint32_t a, uint32_t b);
uint32_t ColorLerp(uint32_t a, uint32_t b, float t);
inline uint32_t MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

}  // namespace TideWalk
