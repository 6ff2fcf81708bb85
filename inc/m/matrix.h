// Float vectors, quaternions and 4x4 matrices in the left-handed Direct3D
// convention: points are row vectors multiplied on the left, translation in
// the fourth row, matrices stored row by row (the order a3d files use too).
#pragma once

#include <cstdint>

namespace orvex::math {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The point: w = 1.
    constexpr explicit Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}

    friend constexpr bool operator==(const Vector4&, const Vector4&) = default;
};

// A rotation; w last.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

// A 3x3 rotation, row by row: the upper-left block of a 4x4 matrix.
struct Matrix3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Default-constructed all zero; identity() for the unit matrix.
struct Matrix4 {
    float m[4][4] = {};

    static Matrix4 identity();

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }

    // All sixteen entries compared as floats.
    friend bool operator==(const Matrix4& a, const Matrix4& b);
    Matrix4& operator*=(const Matrix4& other);
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

float dot(const Vector3& a, const Vector3& b);
Vector3 cross(const Vector3& a, const Vector3& b);
float length(const Vector3& v);
// The zero vector stays zero.
Vector3 normalized(const Vector3& v);

// M = M x translation(t): every row r gets t_c * m[r][3] added to column c.
void translate(Matrix4& m, const Vector3& t);
// M = M x scale(s): column c multiplied by s_c.
void scale(Matrix4& m, const Vector4& s);
inline void scale(Matrix4& m, const Vector3& s) { scale(m, Vector4(s)); }
// M = M x R: the first three columns of every row multiplied by R.
void rotate(Matrix4& m, const Matrix3& r);
// R x M: rows 0 to 2 are R times the first three rows of M, row 3 stays.
Matrix4 rotated(const Matrix3& r, const Matrix4& m);
// translation(t) x M: row 3 becomes t x (rows 0 to 2) + row 3.
Matrix4 translated(const Vector3& t, const Matrix4& m);

// (x, y, z, 1) x M, keeping x, y, z.
Vector3 transform_point(const Vector3& p, const Matrix4& m);
// (x, y, z, w) x M.
Vector4 transform(const Vector4& v, const Matrix4& m);

// LU decomposition with scaled partial pivoting; a zero pivot is replaced by
// 1e-20, so a singular matrix still gives a (huge) result.
Matrix4 inverse(const Matrix4& m);

// Diagonal (w / 2, h / 2, zmax - zmin, 1), last row (x + w / 2, y + h / 2, zmin, 1).
Matrix4 viewport_matrix(float x, float y, float width, float height, float zmin, float zmax);

// Rotations. A zero-length axis or vector gives the identity.
Matrix3 rotation_matrix(const Vector3& axis, float angle);
Matrix3 rotation_matrix(const Vector3& rotation_vector);
Matrix3 rotation_matrix(const Quaternion& q);

Quaternion conjugate(const Quaternion& q);
Quaternion operator-(const Quaternion& q);
float dot(const Quaternion& a, const Quaternion& b);
// All four divided by the length, without a zero check.
Quaternion normalized(const Quaternion& q);

// a + (b - a) * f per component.
Vector3 lerp(const Vector3& a, const Vector3& b, float f);
Vector4 lerp(const Vector4& a, const Vector4& b, float f);
// Spherical blend from a to b: b is negated when the dot product is
// negative, linear weights apply when 1 - dot <= 0.01; not normalised.
Quaternion slerp(const Quaternion& a, const Quaternion& b, float f);
// Packed 32-bit colours: a + f * ((b - a) mod 2^32), truncated to 32 bits.
std::uint32_t blend_packed(std::uint32_t a, std::uint32_t b, float f);

float clamp01(float v);
// Inside [0, 1] unchanged; above loses its integer part; below loses it and
// gains 1 (-0.25 -> 0.75, -1 -> 1).
float wrap01(float v);
// The smallest power of two >= v; 0 gives 2^31.
std::uint32_t next_power_of_two(std::uint32_t v);
bool is_power_of_two(std::uint32_t v);

// Segment a-b against the triangle p0 p1 p2 (both facings): on a hit, t along
// b - a and the barycentric u, v of p1 and p2.
bool intersect_segment_triangle(const Vector3& a, const Vector3& b, const Vector3& p0, const Vector3& p1,
                                const Vector3& p2, float& t, float& u, float& v);

// Perspective projection; fov is the horizontal field of view in radians,
// aspect the viewport's width divided by its height.
Matrix4 perspective_fov_matrix(float near_plane, float far_plane, float fov, float aspect);
Matrix4 orthographic_matrix(float near_plane, float far_plane, float width, float height);
// A unit vector at right angles to v: the normalised cross product of v and
// (0, 0, 1) when x or y is not 0, of v and (1, 0, 0) when only z is not 0;
// the zero vector for the zero vector.
Vector3 perpendicular(const Vector3& v);
// View matrix from an eye point looking along a direction.
Matrix4 look_to_matrix(const Vector3& eye, const Vector3& direction, const Vector3& up);
// View matrix from an eye point looking at a target point.
Matrix4 look_at_matrix(const Vector3& eye, const Vector3& target, const Vector3& up);

} // namespace orvex::math
