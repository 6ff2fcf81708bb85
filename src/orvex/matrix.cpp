#include "m/matrix.h"

#include <cmath>

namespace orvex::math {

namespace {

constexpr float float_epsilon = 1.1920929e-7f;

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The zero vector stays zero.
Vector3 normalized(const Vector3& v) {
    const float len = std::sqrt(dot(v, v));
    if (len == 0.0f)
        return v;
    return {v.x / len, v.y / len, v.z / len};
}

} // namespace

Vector3 perpendicular(const Vector3& v) {
    if (v.x != 0.0f || v.y != 0.0f) return normalized(cross(v, {0.0f, 0.0f, 1.0f}));
    if (v.z != 0.0f) return normalized(cross(v, {1.0f, 0.0f, 0.0f}));
    return {};
}

Matrix4 perspective_fov_matrix(float near_plane, float far_plane, float fov, float aspect) {
    const float s = 1.0f / std::tan(fov * 0.5f);
    const float q = far_plane / (far_plane - near_plane);
    Matrix4 r;
    r.m[0][0] = s;
    r.m[1][1] = s * aspect;
    r.m[2][2] = q;
    r.m[2][3] = 1.0f;
    r.m[3][2] = -near_plane * q;
    return r;
}

Matrix4 orthographic_matrix(float near_plane, float far_plane, float width, float height) {
    const float q = 1.0f / (far_plane - near_plane);
    Matrix4 r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = q;
    r.m[3][2] = -near_plane * q;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 look_to_matrix(const Vector3& eye, const Vector3& direction, const Vector3& up_in) {
    const Vector3 z = normalized(direction);
    Vector3 up = up_in;
    if (std::fabs(std::fabs(dot(up, z)) - 1.0f) < float_epsilon) {
        // The up vector is parallel to the direction: use one perpendicular to it.
        up = perpendicular(up);
    }
    const Vector3 x = normalized(cross(up, z));
    const Vector3 y = normalized(cross(z, x));

    Matrix4 r;
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x; r.m[0][3] = 0.0f;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y; r.m[1][3] = 0.0f;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z; r.m[2][3] = 0.0f;
    r.m[3][0] = -dot(x, eye);
    r.m[3][1] = -dot(y, eye);
    r.m[3][2] = -dot(z, eye);
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 look_at_matrix(const Vector3& eye, const Vector3& target, const Vector3& up) {
    return look_to_matrix(eye, {target.x - eye.x, target.y - eye.y, target.z - eye.z}, up);
}

} // namespace orvex::math
