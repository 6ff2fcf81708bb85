// 4x4 projection and view matrices in the left-handed Direct3D convention:
// points are row vectors multiplied on the left, translation in the fourth row.
#pragma once

namespace orvex::math {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

struct Matrix4 {
    float m[4][4] = {};

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
};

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
