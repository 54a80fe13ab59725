// Table trigonometry, binary angles and small float helpers.
//
// Rules of this system:
// - Binary angles are u16: 65536 is one full turn, 16384 a quarter.
// - Float angles of the table functions are in 256ths of a turn (256.0 = one turn).
// - Every value comes from fixed tables built once from the same formulas, so results are the
//   same bit for bit on every machine; nothing here draws from the C library's sin/cos at run time
//   except when the tables are built.
// - Pure functions, safe on any thread once the tables exist (they are built at static init).
#pragma once
#include <cstdint>

namespace gumo {

// Sine and cosine of a binary angle, interpolated between 256 table rows.
float SinU16(uint16_t angle);
float CosU16(uint16_t angle);
// Sine and cosine of a binary angle from a table of 4096 rows (row = angle >> 4), without
// interpolation; only the low 16 bits of the angle count.
float FxSinIdx(uint32_t angle);
float FxCosIdx(uint32_t angle);
// Sine and cosine of an angle in 256ths of a turn (any sign, any size).
float SinF(float a);
float CosF(float a);
// Angle of (x, y) in 256ths of a turn: 0 along +x, 64 along +y, in (-128, 128]; (0, 0) gives 0.
float Atan2F(float y, float x);
// Atan2F turned into a binary angle (the angle taken in 0..255, times 256).
uint16_t Atan2U16(float y, float x);
// Binary angle of the vector: 0 along +b, 16384 along +a.
uint16_t AngleFromVector(float a, float b);
// 0 for x <= 0, else the square root.
float SqrtSafe(float x);

// Fractional part of a / b.
float FloatFracOfQuotient(float a, float b);
// Integer part of a / b, truncated toward zero.
float FloatIntOfQuotient(float a, float b);
// |a - b| < float epsilon.
bool FloatNearlyEqual(float a, float b);
// |value| <= limit.
bool FloatAbsWithin(float value, float limit);
float FloatMul(float a, float b);
float FloatDiv(float a, float b);
// Decelerating motion from start to end over frames (<= 0 counts as 1): velocity 2(end-start)/frames,
// acceleration -velocity/frames. False with both 0 when start equals end.
bool ComputeDecelMotion(float start, float end, int frames, float* velocity, float* accel);
// a t^2 / 2 + v t.
float MotionDistance(float t, float v, float a);
// v t when ratio is 1, else v (1 - ratio^t) / (1 - ratio).
float DampedMotionDistance(float t, float v, float ratio);
// v ratio^t.
float DampedMotionVelocity(float t, float v, float ratio);

}  // namespace gumo
