#include "m/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orvex::math;

namespace {

void expect_matrix(const Matrix4& m, const float (&want)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), want[r][c], 1e-6f) << "m" << r << c;
}

constexpr float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

float dot_rows(const Matrix4& m, int a, int b) {
    return m(0, a) * m(0, b) + m(1, a) * m(1, b) + m(2, a) * m(2, b);
}

} // namespace

TEST(Matrix, PerspectiveFov) {
    const Matrix4 m = perspective_fov_matrix(1.0f, 2.0f, std::numbers::pi_v<float> / 2, 1.0f);
    expect_matrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 1}, {0, 0, -2, 0}});
}

TEST(Matrix, PerspectiveAspectScalesY) {
    const Matrix4 m = perspective_fov_matrix(1.0f, 2.0f, std::numbers::pi_v<float> / 2, 0.5f);
    EXPECT_NEAR(m(1, 1), 0.5f, 1e-6f);
}

TEST(Matrix, OrthographicUnitIsIdentity) {
    expect_matrix(orthographic_matrix(0.0f, 1.0f, 2.0f, 2.0f), identity);
    const Matrix4 m = orthographic_matrix(0.0f, 1000000.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(m(0, 0), 2.0f / 1024.0f);
    EXPECT_FLOAT_EQ(m(1, 1), 2.0f / 768.0f);
    EXPECT_FLOAT_EQ(m(2, 2), 1.0f / 1000000.0f);
}

TEST(Matrix, OrthographicMapsNearToZeroAndFarToOne) {
    // near 2, far 6: q = 1/4, the translation -near * q = -0.5.
    const Matrix4 m = orthographic_matrix(2.0f, 6.0f, 4.0f, 8.0f);
    expect_matrix(m, {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, -0.5f, 1}});
    for (float z : {2.0f, 6.0f}) // row vector (0, 0, z, 1) times m
        EXPECT_NEAR(z * m(2, 2) + m(3, 2), z == 2.0f ? 0.0f : 1.0f, 1e-6f) << z;
}

TEST(Matrix, LookToForwardIsIdentity) {
    expect_matrix(look_to_matrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), identity);
}

TEST(Matrix, LookToTranslatesTheEye) {
    const Matrix4 m = look_to_matrix({1, 2, 3}, {0, 0, 5}, {0, 3, 0});
    expect_matrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}});
}

TEST(Matrix, LookToWithUpAlongDirectionIsStillARotation) {
    for (Vector3 dir : {Vector3{0, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 0, 0}}) {
        const Matrix4 m = look_to_matrix({0, 0, 0}, dir, dir);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                EXPECT_NEAR(dot_rows(m, a, b), a == b ? 1.0f : 0.0f, 1e-6f)
                    << "dir " << dir.x << dir.y << dir.z << " columns " << a << b;
        EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
    }
}

TEST(Matrix, LookAtUsesTargetMinusEye) {
    const Matrix4 a = look_at_matrix({1, 1, 1}, {1, 1, 4}, {0, 1, 0});
    const Matrix4 b = look_to_matrix({1, 1, 1}, {0, 0, 3}, {0, 1, 0});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(a(r, c), b(r, c));
}

TEST(Matrix, PerpendicularIsAUnitVectorAtRightAngles) {
    struct Case {
        Vector3 v, want;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.8f, -0.6f, 0}},  // v x (0, 0, 1)
        {{0, 2, 5}, {1, 0, 0}},         // x or y set: still against z
        {{0, 0, -2}, {0, -1, 0}},       // only z: v x (1, 0, 0)
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 p = perpendicular(c.v);
        EXPECT_NEAR(p.x, c.want.x, 1e-6f);
        EXPECT_NEAR(p.y, c.want.y, 1e-6f);
        EXPECT_NEAR(p.z, c.want.z, 1e-6f);
    }
}
