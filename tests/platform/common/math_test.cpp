/*
 * Checks the angle, table trigonometry and motion helpers against exact corner values and against
 * the standard library. Two angle units appear: AngleFromVector, SinU16, CosU16, FxSinIdx,
 * FxCosIdx and Atan2U16 count 65536 to the turn, while SinF, CosF and Atan2F count 256, so a
 * quarter turn is 16384 or 64.
 */
#include "src/platform/common/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gumo {
namespace {

// The first argument is the sine side: (1, 0) is a quarter turn, 16384. The zero vector has no
// direction and gives 0.
TEST(AngleFromVector, AxesAndDiagonals) {
    struct Case {
        float a, b;
        uint16_t want;
    } cases[] = {
        {1, 1, 8192},   {1, 0, 16384},  {0, -1, 32768}, {0, 1, 0},     {0, 0, 0},
        {-1, 0, 49152}, {1, -1, 24576}, {-1, -1, 40960}, {-1, 1, 57344},
    };
    for (const Case& c : cases) EXPECT_EQ(AngleFromVector(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST(AngleFromVector, TracksTheTrueAngleInEveryOctant) {
    for (int deg = 0; deg < 360; deg += 7) {
        const double r = deg * 3.14159265358979323846 / 180.0;
        const float a = static_cast<float>(std::sin(r)), b = static_cast<float>(std::cos(r));
        const double want = deg * 65536.0 / 360.0;
        double got = AngleFromVector(a, b);
        double diff = std::fabs(got - want);
        // Angles wrap, so a result of 65530 for a wanted 0 is 6 units off, not 65530.
        if (diff > 32768) diff = 65536 - diff;
        EXPECT_LT(diff, 300.0) << deg;  // the table step of 1/128 is at most ~256 units
    }
}

TEST(TableTrig, MatchesSineAndCosine) {
    for (int i = 0; i < 65536; i += 97) {
        const double r = i * 2.0 * 3.14159265358979323846 / 65536.0;
        EXPECT_NEAR(SinU16(static_cast<uint16_t>(i)), std::sin(r), 2e-4) << i;
        EXPECT_NEAR(CosU16(static_cast<uint16_t>(i)), std::cos(r), 2e-4) << i;
    }
    EXPECT_FLOAT_EQ(SinF(64.0f), 1.0f);
    EXPECT_FLOAT_EQ(SinF(-64.0f), -1.0f);
    EXPECT_FLOAT_EQ(CosF(-128.0f), -1.0f);
    EXPECT_NEAR(SinF(64.0f + 65536.0f * 3), 1.0f, 1e-6);
    EXPECT_EQ(SinF(1e30f), SinF(std::fmod(1e30f, 65536.0f)));  // huge values end, not loop
}

TEST(TableTrig, FourThousandRowsWithoutInterpolation) {
    struct Case {
        uint32_t angle;
        float s, c;
    } cases[] = {
        {0, 0, 1}, {15, 0, 1},                              // one row covers 16 units
        {16384, 1, 0}, {16399, 1, 0}, {32768, 0, -1}, {49152, -1, 0},
        {65536 + 16384, 1, 0},                              // only the low 16 bits count
        {8192, 0.70710678f, 0.70710678f},
        {16, float(std::sin(2 * 3.14159265358979 / 4096)), float(std::cos(2 * 3.14159265358979 / 4096))},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FxSinIdx(c.angle), c.s, 1e-6) << c.angle;
        EXPECT_NEAR(FxCosIdx(c.angle), c.c, 1e-6) << c.angle;
    }
}

TEST(Atan2F, Octants) {
    struct Case {
        float y, x, want;
    } cases[] = {
        {0, 1, 0}, {1, 0, 64}, {0, -1, 128}, {-1, 0, -64}, {1, 1, 32}, {1, -1, 96}, {-1, -1, -96}, {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Atan2F(c.y, c.x), c.want, 1e-4) << c.y << "," << c.x;
    EXPECT_NEAR(Atan2F(1.0f, 2.0f), std::atan(0.5) * 128.0 / 3.14159265358979323846, 0.01);
    // -64 wraps to 192 of 256, and 192 * 256 is 49152 of 65536.
    EXPECT_EQ(Atan2U16(-1.0f, 0.0f), 192 * 256);
}

TEST(FloatHelpers, Motion) {
    // Starting at 9 shows that the refused call clears both outputs.
    float v = 9, a = 9;
    EXPECT_FALSE(ComputeDecelMotion(5, 5, 10, &v, &a));
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(a, 0.0f);
    // v is 2 * 100 / 10 = 20 and a is -20 / 10 = -2, so 20 * 10 - 2 * 10 * 10 / 2 = 100.
    ASSERT_TRUE(ComputeDecelMotion(0, 100, 10, &v, &a));
    EXPECT_FLOAT_EQ(v, 20.0f);
    EXPECT_FLOAT_EQ(a, -2.0f);
    EXPECT_FLOAT_EQ(MotionDistance(10, v, a), 100.0f);  // arrives exactly at the end
    ASSERT_TRUE(ComputeDecelMotion(0, 10, 0, &v, &a));   // 0 frames counts as 1
    EXPECT_FLOAT_EQ(v, 20.0f);
    EXPECT_FLOAT_EQ(DampedMotionDistance(3, 2, 1.0f), 6.0f);
    // The speed halves from frame to frame: 1 + 0.5.
    EXPECT_FLOAT_EQ(DampedMotionDistance(2, 1, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(SqrtSafe(-4), 0.0f);
    // -3.5 is cut towards zero, not rounded down to -4.
    EXPECT_FLOAT_EQ(FloatIntOfQuotient(-7, 2), -3.0f);
    EXPECT_FLOAT_EQ(FloatFracOfQuotient(7, 2), 0.5f);
}

}  // namespace
}  // namespace gumo
