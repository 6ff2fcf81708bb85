/*
 * Checks the matrix, vector, quaternion and scalar helpers of orvex::math against results worked
 * out by hand or reached by a second route. The expected values fix the conventions: points are
 * row vectors on the left of the matrix, the translation sits in the fourth row, and projected
 * depth runs from 0 at the near plane to 1 at the far plane. Matrices are compared element by
 * element, and the in-place operations also by sending points through the result.
 */
#include "m/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace orvex::math;

namespace {

// The tolerance is absolute. For an element such as 110, where floats lie about 8e-6 apart, it
// demands the exact value.
void expect_matrix(const Matrix4& m, const float (&want)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), want[r][c], 1e-6f) << "m" << r << c;
}

constexpr float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Dots columns a and b, since the row index is the one that runs. The fourth row holds the
// translation and is left out.
float dot_rows(const Matrix4& m, int a, int b) {
    return m(0, a) * m(0, b) + m(1, a) * m(1, b) + m(2, a) * m(2, b);
}

} // namespace

TEST(Matrix, PerspectiveFov) {
    // The cotangent of half of 90 degrees is 1, hence the x and y scales. Depth uses q = far /
    // (far - near) = 2 and -near * q = -2: z = 1 gives 0, and z = 2 gives (4 - 2) / w = 2 / 2 = 1.
    const Matrix4 m = perspective_fov_matrix(1.0f, 2.0f, std::numbers::pi_v<float> / 2, 1.0f);
    expect_matrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 1}, {0, 0, -2, 0}});
}

TEST(Matrix, PerspectiveAspectScalesY) {
    const Matrix4 m = perspective_fov_matrix(1.0f, 2.0f, std::numbers::pi_v<float> / 2, 0.5f);
    EXPECT_NEAR(m(1, 1), 0.5f, 1e-6f);
}

TEST(Matrix, OrthographicUnitIsIdentity) {
    expect_matrix(orthographic_matrix(0.0f, 1.0f, 2.0f, 2.0f), identity);
    // The depth scale is now 1e-6, as small as the tolerance of expect_matrix, so a wrong value
    // could pass there. EXPECT_FLOAT_EQ compares relative to the value.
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
    // Direction and up have lengths 5 and 3, yet unit axes are expected, so both lengths must drop
    // out.
    const Matrix4 m = look_to_matrix({1, 2, 3}, {0, 0, 5}, {0, 3, 0});
    expect_matrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}});
}

TEST(Matrix, LookToWithUpAlongDirectionIsStillARotation) {
    for (Vector3 dir : {Vector3{0, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 0, 0}}) {
        // An up parallel to the direction has a zero cross product with it, so the side axis must
        // come from elsewhere. Which axis is chosen stays open; the columns must be unit length
        // and mutually perpendicular.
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
        // First case: (3, 4, 0) x (0, 0, 1) = (4, -3, 0), divided by its length 5. The zero vector
        // must come back as zero, not as NaN from dividing by its length.
        const Vector3 p = perpendicular(c.v);
        EXPECT_NEAR(p.x, c.want.x, 1e-6f);
        EXPECT_NEAR(p.y, c.want.y, 1e-6f);
        EXPECT_NEAR(p.z, c.want.z, 1e-6f);
    }
}

namespace {

// Looser than expect_matrix by default, because a matrix times its computed inverse gathers
// rounding errors from both steps.
void expect_near(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "m" << r << c;
}

} // namespace

TEST(Matrix, TranslationScaleAndRotationOperateOnTheRight) {
    Matrix4 m = Matrix4::identity();
    translate(m, {1, 2, 3});
    expect_matrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}});
    EXPECT_EQ(transform_point({0, 0, 0}, m), (Vector3{1, 2, 3}));
    scale(m, Vector4(2, -1, 1, 1));
    // The scale applies after the translation: (1, 1, 1) moves to (2, 3, 4), then scales to (4,
    // -3, 4). The other order would give (3, 1, 4).
    EXPECT_EQ(transform_point({1, 1, 1}, m), (Vector3{4, -3, 4}));
    // R x M keeps the fourth row; T x M moves it by T times the rows.
    const Matrix4 r = rotated(rotation_matrix(Vector3{0, 0, 1}, std::numbers::pi_v<float> / 2), m);
    EXPECT_FLOAT_EQ(r(3, 0), m(3, 0));
    const Matrix4 t = translated({1, 0, 0}, m);
    EXPECT_FLOAT_EQ(t(3, 0), m(3, 0) + m(0, 0));
    EXPECT_TRUE(Matrix4::identity() == Matrix4::identity());
    EXPECT_FALSE(m == Matrix4::identity());
}

TEST(Matrix, InverseOfRegularAndSingularMatrices) {
    Matrix4 m = Matrix4::identity();
    rotate(m, rotation_matrix(Vector3{1, 2, 3}, 0.7f));
    scale(m, Vector3{2, 3, 0.5f});
    translate(m, {4, -5, 6});
    expect_near(m * inverse(m), Matrix4::identity());
    // A zero pivot becomes 1e-20: a singular matrix gives finite numbers.
    const Matrix4 singular = inverse(Matrix4{});
    float largest = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(std::isfinite(singular(r, c)));
            largest = std::max(largest, std::fabs(singular(r, c)));
        }
    // Floats near 1e20 lie about 9e12 apart, so the absolute tolerance has to be this wide.
    EXPECT_NEAR(largest, 1e20f, 1e14f);
}

TEST(Matrix, RotationsFromAxesVectorsAndQuaternionsAgree) {
    const float a = 0.9f;
    const Vector3 axis = normalized(Vector3{1, -2, 2});
    const Matrix3 by_axis = rotation_matrix(Vector3{2, -4, 4}, a); // the axis need not be a unit vector
    // In this form the length of the vector is the angle.
    const Matrix3 by_vector = rotation_matrix(axis * a);
    // A quaternion holds half the angle: its sine scales the unit axis and its cosine is w.
    const float s = std::sin(a / 2);
    const Matrix3 by_quaternion = rotation_matrix(Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(a / 2)});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(by_axis.m[r][c], by_vector.m[r][c], 1e-6f);
            EXPECT_NEAR(by_axis.m[r][c], by_quaternion.m[r][c], 1e-6f);
        }
    // A zero axis cannot be normalised; the elements checked are those of the identity.
    const Matrix3 none = rotation_matrix(Vector3{0, 0, 0}, 1.0f);
    EXPECT_EQ(none.m[0][0], 1.0f);
    EXPECT_EQ(none.m[0][1], 0.0f);
    EXPECT_EQ(conjugate(Quaternion{1, 2, 3, 4}), (Quaternion{-1, -2, -3, 4}));
    EXPECT_EQ((-Quaternion{1, 2, 3, 4}), (Quaternion{-1, -2, -3, -4}));
    EXPECT_EQ(normalized(Quaternion{0, 0, 3, 4}), (Quaternion{0, 0, 0.6f, 0.8f}));
}

TEST(Matrix, BlendsOfQuaternionsAndPackedColours) {
    const Quaternion q = normalized(Quaternion{0.2f, 0.4f, 0.1f, 0.9f});
    // The dot product of the two ends is -1. Blended as they stand they would cancel to zero
    // halfway, so one end has to be negated first.
    const Quaternion half = slerp(q, -q, 0.5f); // the negation is the same rotation
    EXPECT_NEAR(half.x, q.x, 1e-6f);
    EXPECT_NEAR(half.w, q.w, 1e-6f);
    const Quaternion quarter = slerp({0, 0, 0, 1}, {0, 0, 1, 0}, 0.5f);
    EXPECT_NEAR(quarter.z, std::sqrt(0.5f), 1e-6f);
    // The difference is taken modulo 2^32 and the result keeps the low 32 bits.
    EXPECT_EQ(blend_packed(0x000000FFu, 0x00000000u, 0.5f), 0x8000007Fu);
    EXPECT_EQ(blend_packed(0xFF000000u, 0xFF0000FFu, 1.0f), 0xFF0000FFu);
    EXPECT_EQ(blend_packed(0xFFFFFFFFu, 0xFFFFFFFFu, 0.3f), 0xFFFFFFFFu);
    // 2 + (4 - 2) * -2 = -2, which is 0xFFFFFFFE in 32 bits.
    EXPECT_EQ(blend_packed(0x00000002u, 0x00000004u, -2.0f), 0xFFFFFFFEu); // below zero wraps
    EXPECT_EQ(blend_packed(7u, 9u, std::numeric_limits<float>::quiet_NaN()), 7u);
    EXPECT_EQ(lerp(Vector3{0, 10, 20}, Vector3{10, 10, 0}, 0.25f), (Vector3{2.5f, 10, 15}));
}

TEST(Matrix, ScalarHelpers) {
    // Inputs from 0 to 1 stay as they are, so 1 does not become 0, and -1 lands on 1 as well.
    const std::pair<float, float> wraps[] = {{0.5f, 0.5f}, {1, 1}, {0, 0}, {2.25f, 0.25f}, {-0.25f, 0.75f}, {-1, 1}};
    for (const auto& [in, out] : wraps)
        EXPECT_FLOAT_EQ(wrap01(in), out) << in;
    EXPECT_EQ(clamp01(-2), 0.0f);
    EXPECT_EQ(clamp01(2), 1.0f);
    const std::pair<std::uint32_t, std::uint32_t> powers[] = {{1, 1}, {3, 4}, {4, 4}, {0, 0x80000000u}, {1000, 1024}};
    for (const auto& [in, out] : powers)
        EXPECT_EQ(next_power_of_two(in), out) << in;
    EXPECT_TRUE(is_power_of_two(64));
    EXPECT_FALSE(is_power_of_two(100));
    // The bit test n & (n - 1) == 0 alone would accept 0.
    EXPECT_FALSE(is_power_of_two(0));
}

TEST(Matrix, SegmentsAgainstTriangles) {
    const Vector3 p0{0, 0, 0}, p1{3, 0, 0}, p2{0, 3, 0};
    float t = 0, u = 0, v = 0;
    // Through the centre from either side.
    ASSERT_TRUE(intersect_segment_triangle({1, 1, -5}, {1, 1, 5}, p0, p1, p2, t, u, v));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The segment meets the plane at (1, 1, 0), which is p0 plus a third of each edge leaving p0;
    // t is the fraction of the segment covered.
    EXPECT_FLOAT_EQ(u, 1.0f / 3);
    EXPECT_FLOAT_EQ(v, 1.0f / 3);
    ASSERT_TRUE(intersect_segment_triangle({1, 1, 5}, {1, 1, -5}, p0, p1, p2, t, u, v));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Here u and v would each be 2.5 / 3, within range on their own, but their sum 5 / 3 exceeds
    // 1.
    EXPECT_FALSE(intersect_segment_triangle({2.5f, 2.5f, -5}, {2.5f, 2.5f, 5}, p0, p1, p2, t, u, v)); // outside
    EXPECT_FALSE(intersect_segment_triangle({-1, 1, 1}, {5, 1, 1}, p0, p1, p2, t, u, v));              // parallel
}

TEST(Matrix, Viewport) {
    const Matrix4 m = viewport_matrix(10, 20, 200, 100, 0, 1);
    expect_matrix(m, {{100, 0, 0, 0}, {0, 50, 0, 0}, {0, 0, 1, 0}, {110, 70, 0, 1}});
    // x = -1 * 100 + 110 = 10 and y = 1 * 50 + 70 = 120, so y is not flipped: +1 maps to 20 + 100.
    const Vector4 corner = transform({-1, 1, 0.5f, 1}, m);
    EXPECT_EQ(corner, (Vector4{10, 120, 0.5f, 1}));
}
