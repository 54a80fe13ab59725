/*
 * Computes sines, cosines and arctangents from tables filled once, and offers small float and
 * motion formulas beside them. The angle functions reduce their input to a table row and, except
 * for the 4096-row lookups and AngleFromVector, interpolate with the slope stored in that row.
 */
#include "src/platform/common/math.h"

#include <cmath>

namespace gumo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Values at the row's start and their change up to the next row, so a lookup touches one row only.
struct TrigRow {
    float sin, cos, dsin, dcos;
};
struct AtanRow {
    float angle, diff;
};

struct Tables {
    TrigRow trig[256];
    AtanRow atanA[33];
    uint16_t atanB[129];
    float sin4096[4096], cos4096[4096];

    Tables() {
        for (int i = 0; i < 4096; ++i) {
            sin4096[i] = static_cast<float>(std::sin(2.0 * kPi * i / 4096.0));
            cos4096[i] = static_cast<float>(std::cos(2.0 * kPi * i / 4096.0));
        }
        // One entry more than the rows, so the last row also has a successor for its difference.
        float s[257], c[257];
        for (int i = 0; i <= 256; ++i) {
            s[i] = static_cast<float>(std::sin(2.0 * kPi * i / 256.0));
            c[i] = static_cast<float>(std::cos(2.0 * kPi * i / 256.0));
        }
        for (int i = 0; i < 256; ++i) trig[i] = {s[i], c[i], s[i + 1] - s[i], c[i + 1] - c[i]};
        float a[34];
        // Angles in 256ths of a turn for ratios in steps of 1/32; the ratio 1 in row 32 gives 32,
        // an eighth of a turn.
        for (int i = 0; i <= 33; ++i) a[i] = static_cast<float>(std::atan(i / 32.0) * 256.0 / (2.0 * kPi));
        for (int i = 0; i < 33; ++i) atanA[i] = {a[i], a[i + 1] - a[i]};
        atanA[32].diff = 0.0f;  // the last row is never interpolated beyond r = 1
        // Binary angles for ratios in steps of 1/128; the last entry, for ratio 1, is 8192.
        for (int i = 0; i <= 128; ++i)
            atanB[i] = static_cast<uint16_t>(std::lround(std::atan(i / 128.0) * 32768.0 / kPi));
    }
};

// Built on first use, so a caller that runs during static initialisation before g_init still gets
// full tables.
const Tables& T() {
    static const Tables tables;
    return tables;
}

// Forces the tables to exist before main so that later calls from any thread only read them.
[[maybe_unused]] const Tables& g_init = T();

}  // namespace

float FxSinIdx(uint32_t angle) { return T().sin4096[(angle & 0xFFFFu) >> 4]; }
float FxCosIdx(uint32_t angle) { return T().cos4096[(angle & 0xFFFFu) >> 4]; }

namespace {

// The mask drops whole turns of 256: 320.5 uses row 64 with a fraction of 0.5. The upper bound
// keeps the conversion to int in range.
float TableSin(float a) {  // a >= 0, < 65536
    const int whole = static_cast<int>(a);
    const int row = whole & 255;
    const float f = a - static_cast<float>(whole);
    const TrigRow& r = T().trig[row];
    return r.sin + f * r.dsin;
}

float TableCos(float a) {
    const int whole = static_cast<int>(a);
    const int row = whole & 255;
    const float f = a - static_cast<float>(whole);
    const TrigRow& r = T().trig[row];
    return r.cos + f * r.dcos;
}

float ReduceTurns(float a) {
    // Subtracting 65536 repeatedly would never end for huge values (float spacing exceeds it),
    // so reduce with fmod, which gives the same result where subtraction terminates.
    if (a >= 65536.0f) a = std::fmod(a, 65536.0f);
    return a;
}

float AtanTableA(float r) {  // r in [0, 1]
    const float x = 32.0f * r;
    int i = static_cast<int>(x);
    // Row 32 is reached only at ratio 1, where the difference is 0 and the angle exactly the
    // row's.
    if (i > 32) i = 32;
    const AtanRow& row = T().atanA[i];
    return row.angle + (x - static_cast<float>(i)) * row.diff;
}

}  // namespace

float SinU16(uint16_t angle) {
    // The high byte picks the row and the low byte the fraction: 0x2080 is row 32 plus 128/256,
    // halfway to row 33.
    const TrigRow& r = T().trig[angle >> 8];
    const float f = static_cast<float>(angle & 255) / 256.0f;
    return r.sin + f * r.dsin;
}

float CosU16(uint16_t angle) {
    const TrigRow& r = T().trig[angle >> 8];
    const float f = static_cast<float>(angle & 255) / 256.0f;
    return r.cos + f * r.dcos;
}

float SinF(float a) {
    if (!std::isfinite(a)) return 0.0f;
    // Sine is odd, so the table sees the absolute value and the sign is put back after; CosF needs
    // no such step because cosine is even.
    const float v = TableSin(ReduceTurns(std::fabs(a)));
    return a < 0.0f ? -v : v;
}

float CosF(float a) {
    if (!std::isfinite(a)) return 1.0f;
    return TableCos(ReduceTurns(std::fabs(a)));
}

float Atan2F(float y, float x) {
    if (x == 0.0f && y == 0.0f) return 0.0f;
    if (std::isnan(x) || std::isnan(y)) return 0.0f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    float t;
    float angle;
    // Dividing the smaller by the larger keeps the ratio within the table's 0 to 1. For y = 1 and
    // x = -1, t is 32 and the mirroring below gives 128 - 32 = 96.
    if (ax >= ay) {
        t = AtanTableA(ay / ax);
        angle = t;                    // first octant: t
    } else {
        t = AtanTableA(ax / ay);
        angle = 64.0f - t;            // second octant: 64 - t
    }
    if (x < 0.0f) angle = 128.0f - angle;  // mirrored across the y axis: 64 + t, 128 - t
    if (y < 0.0f) angle = -angle;          // and their negatives below the x axis
    return angle;
}

uint16_t Atan2U16(float y, float x) {
    float a = Atan2F(y, x);
    // -64 becomes 192 and then 49152. A tiny negative angle can round to 256 here; the mask below
    // turns its 65536 into 0.
    if (a < 0.0f) a += 256.0f;
    const int v = static_cast<int>(a * 256.0f);
    return static_cast<uint16_t>(v & 0xFFFF);
}

uint16_t AngleFromVector(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return 0;
    if (a == 0.0f) return b >= 0.0f ? 0 : 32768;
    const float aa = std::fabs(a), ab = std::fabs(b);
    // Exact diagonals skip the table; this also catches two infinities, whose quotient would be
    // NaN.
    if (aa == ab) {
        if (a > 0.0f) return b > 0.0f ? 8192 : 24576;
        return b < 0.0f ? 40960 : 57344;
    }
    const bool aBigger = aa > ab;
    const float r = aBigger ? ab / aa : aa / ab;
    // The index is cut off, not interpolated. For a = 1, b = 2 the ratio 0.5 picks entry 64, 4836,
    // which is the result; with a and b exchanged it is 16384 - 4836 = 11548.
    int i = static_cast<int>(128.0f * r);
    if (i > 128) i = 128;
    const int t = T().atanB[i];
    int angle;
    if (a > 0.0f) {
        if (b >= 0.0f)
            angle = aBigger ? 16384 - t : t;          // between +b (0) and +a (16384)
        else
            angle = aBigger ? 16384 + t : 32768 - t;  // between +a and -b (32768)
    } else {
        if (b < 0.0f)
            angle = aBigger ? 49152 - t : 32768 + t;  // between -b and -a (49152)
        else
            angle = aBigger ? 49152 + t : 65536 - t;  // between -a and +b
    }
    // 65536 - t is 65536 when t is 0; the mask makes that angle 0.
    return static_cast<uint16_t>(angle & 0xFFFF);
}

float SqrtSafe(float x) { return x <= 0.0f ? 0.0f : std::sqrt(x); }

float FloatFracOfQuotient(float a, float b) {
    const float q = a / b;
    // The fraction keeps the quotient's sign: -7 / 2 gives -0.5.
    return q - std::trunc(q);
}
float FloatIntOfQuotient(float a, float b) { return std::trunc(a / b); }
// The tolerance is absolute: from 1 upward neighbouring floats already differ by at least this
// much, so there only equal values pass.
bool FloatNearlyEqual(float a, float b) { return std::fabs(a - b) < 1.1920929e-7f; }
bool FloatAbsWithin(float value, float limit) { return std::fabs(value) <= limit; }
float FloatMul(float a, float b) { return a * b; }
float FloatDiv(float a, float b) { return a / b; }

bool ComputeDecelMotion(float start, float end, int frames, float* velocity, float* accel) {
    if (start == end) {
        if (velocity) *velocity = 0.0f;
        if (accel) *accel = 0.0f;
        return false;
    }
    if (frames <= 0) frames = 1;
    // The speed falls evenly to 0, so the mean is half of it, hence the factor 2. From 0 to 100 in
    // 10 frames gives velocity 20 and acceleration -2, and MotionDistance(10, 20, -2) is -100 +
    // 200 = 100.
    const float v = 2.0f * (end - start) / static_cast<float>(frames);
    if (velocity) *velocity = v;
    if (accel) *accel = -v / static_cast<float>(frames);
    return true;
}

float MotionDistance(float t, float v, float a) { return a * t * t / 2.0f + v * t; }

float DampedMotionDistance(float t, float v, float ratio) {
    // The closed form below would divide by zero at ratio 1. Otherwise it sums the shrinking
    // steps: v = 10, ratio 0.5 and t = 2 give 10 + 5 = 15.
    if (ratio == 1.0f) return v * t;
    return v * (1.0f - std::pow(ratio, t)) / (1.0f - ratio);
}

float DampedMotionVelocity(float t, float v, float ratio) { return v * std::pow(ratio, t); }

}  // namespace gumo
