/*
 * Does 3D math for row vectors: a point stands to the left of its matrix, translation sits in row
 * 3, and in a * b the transform a acts first. The in-place translate, scale and rotate append
 * their step on the right of m, while rotated and translated return a copy with the step put in
 * front on the left. The rotation builders follow the same convention, so their results can be
 * passed straight to rotate or rotated. The builders fill only the entries that matter and rely on
 * a default-constructed Matrix4 being all zero.
 */
#include "m/matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvex::math {

namespace {

constexpr float float_epsilon = 1.1920929e-7f;

} // namespace

// Sets the diagonal only; the other twelve entries must already be zero from the default
// constructor.
Matrix4 Matrix4::identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// Compares exactly, without tolerance: 0.0 equals -0.0, and a matrix holding a NaN is unequal even
// to itself.
bool operator==(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

// The product goes into a separate r, so a and b may be the same object. For a row vector v, v *
// (a * b) equals (v * a) * b.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix4& Matrix4::operator*=(const Matrix4& other) { return *this = *this * other; }

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vector3& v) { return std::sqrt(dot(v, v)); }

// A zero vector comes back unchanged instead of being divided by zero, so callers cannot count on
// length 1.
Vector3 normalized(const Vector3& v) {
    const float len = length(v);
    if (len == 0.0f)
        return v;
    return {v.x / len, v.y / len, v.z / len};
}

// Equals m = m * T. Column 3 is read but not written, so the three updates do not disturb each
// other; when column 3 is (0, 0, 0, 1), only row 3 changes.
void translate(Matrix4& m, const Vector3& t) {
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] += t.x * m.m[r][3];
        m.m[r][1] += t.y * m.m[r][3];
        m.m[r][2] += t.z * m.m[r][3];
    }
}

void scale(Matrix4& m, const Vector4& s) {
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] *= s.x;
        m.m[r][1] *= s.y;
        m.m[r][2] *= s.z;
        m.m[r][3] *= s.w;
    }
}

void rotate(Matrix4& m, const Matrix3& rot) {
    for (int r = 0; r < 4; ++r) {
        // The old values are copied first because the inner loop overwrites the columns it would
        // otherwise still read.
        const float a = m.m[r][0], b = m.m[r][1], c = m.m[r][2];
        for (int j = 0; j < 3; ++j)
            m.m[r][j] = a * rot.m[0][j] + b * rot.m[1][j] + c * rot.m[2][j];
    }
}

// Equals rot * m, so the rotation acts before m. Row 3, the translation, is kept from the copy.
Matrix4 rotated(const Matrix3& rot, const Matrix4& m) {
    Matrix4 r = m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = rot.m[i][0] * m.m[0][j] + rot.m[i][1] * m.m[1][j] + rot.m[i][2] * m.m[2][j];
    return r;
}

// Equals T * m: a point is shifted by t first and then goes through m, so only row 3 differs from
// m.
Matrix4 translated(const Vector3& t, const Matrix4& m) {
    Matrix4 r = m;
    for (int j = 0; j < 4; ++j)
        r.m[3][j] = t.x * m.m[0][j] + t.y * m.m[1][j] + t.z * m.m[2][j] + m.m[3][j];
    return r;
}

// Takes p as (x, y, z, 1) and ignores column 3. There is no division by w, so a perspective matrix
// needs transform and a division by the caller.
Vector3 transform_point(const Vector3& p, const Matrix4& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vector4 transform(const Vector4& v, const Matrix4& m) {
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return {out[0], out[1], out[2], out[3]};
}

// Splits a copy of the matrix into lower and upper triangular factors, stored together in a, then
// solves once per unit column to get each column of the inverse. A singular matrix is not
// reported: its zero pivot becomes 1e-20 and the result holds very large numbers.
Matrix4 inverse(const Matrix4& source) {
    constexpr int n = 4;
    constexpr float tiny = 1e-20f;
    float a[n][n];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a[r][c] = source.m[r][c];

    // Each row weighted by the reciprocal of its largest entry to choose pivots.
    float weight[n];
    for (int i = 0; i < n; ++i) {
        float big = 0.0f;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        // A row of zeros gets weight 1, which avoids dividing by zero.
        weight[i] = big == 0.0f ? 1.0f : 1.0f / big;
    }
    int index[n] = {};
    for (int j = 0; j < n; ++j) {
        // Entries above the diagonal belong to the upper factor and need no pivot choice.
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float figure = weight[i] * std::fabs(sum);
            // With >=, the later of two equally good rows wins. The weight keeps a row from being
            // chosen just because all its entries are large.
            if (figure >= big) {
                big = figure;
                pivot = i;
            }
        }
        // The whole row moves, including the multipliers already stored to the left of column j.
        // The weight is copied one way because that of row j is not read again.
        if (pivot != j) {
            for (int k = 0; k < n; ++k)
                std::swap(a[pivot][k], a[j][k]);
            weight[pivot] = weight[j];
        }
        index[j] = pivot;
        if (a[j][j] == 0.0f)
            a[j][j] = tiny;
        // Entries below the pivot become the multipliers of the lower factor; the last column has
        // none.
        if (j != n - 1) {
            const float d = 1.0f / a[j][j];
            for (int i = j + 1; i < n; ++i)
                a[i][j] *= d;
        }
    }

    Matrix4 result;
    for (int column = 0; column < n; ++column) {
        float b[n] = {};
        b[column] = 1.0f;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            // Replays the row swaps on b in the order they were made while substituting forward.
            // Until first is set, the leading entries are zero and their products can be skipped.
            const int ip = index[i];
            float sum = b[ip];
            b[ip] = b[i];
            if (first >= 0) {
                for (int j = first; j < i; ++j)
                    sum -= a[i][j] * b[j];
            } else if (sum != 0.0f) {
                first = i;
            }
            b[i] = sum;
        }
        // Back substitution runs from the last row up, since each unknown needs those below it.
        for (int i = n - 1; i >= 0; --i) {
            float sum = b[i];
            for (int j = i + 1; j < n; ++j)
                sum -= a[i][j] * b[j];
            b[i] = sum / a[i][i];
        }
        for (int r = 0; r < n; ++r)
            result.m[r][column] = b[r];
    }
    return result;
}

// Maps -1..1 to the rectangle and depth 0..1 to zmin..zmax. With x = 0 and width = 800, -1 gives
// -400 + 400 = 0 and +1 gives 800.
Matrix4 viewport_matrix(float x, float y, float width, float height, float zmin, float zmax) {
    Matrix4 r;
    r.m[0][0] = width / 2;
    r.m[1][1] = height / 2;
    r.m[2][2] = zmax - zmin;
    r.m[3][0] = x + width / 2;
    r.m[3][1] = y + height / 2;
    r.m[3][2] = zmin;
    r.m[3][3] = 1.0f;
    return r;
}

// Builds the turn by angle, in radians, about the normalized axis. About z by 90 degrees c = 0 and
// s = 1, so row 0 is (0, 1, 0) and the x axis turns to y.
Matrix3 rotation_matrix(const Vector3& axis_in, float angle) {
    const float len = length(axis_in);
    if (len == 0.0f)
        return {};
    const Vector3 a{axis_in.x / len, axis_in.y / len, axis_in.z / len};
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix3 r;
    r.m[0][0] = c + t * a.x * a.x;
    r.m[0][1] = t * a.x * a.y + s * a.z;
    r.m[0][2] = t * a.x * a.z - s * a.y;
    r.m[1][0] = t * a.x * a.y - s * a.z;
    r.m[1][1] = c + t * a.y * a.y;
    r.m[1][2] = t * a.y * a.z + s * a.x;
    r.m[2][0] = t * a.x * a.z + s * a.y;
    r.m[2][1] = t * a.y * a.z - s * a.x;
    r.m[2][2] = c + t * a.z * a.z;
    return r;
}

// The vector's direction is the axis and its length the angle in radians.
Matrix3 rotation_matrix(const Vector3& rotation_vector) {
    return rotation_matrix(rotation_vector, length(rotation_vector));
}

// Expects a unit quaternion and does not normalize it. Every term multiplies two components, so q
// and -q give the same matrix.
Matrix3 rotation_matrix(const Quaternion& q) {
    Matrix3 r;
    r.m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    r.m[0][1] = 2 * (q.x * q.y + q.z * q.w);
    r.m[0][2] = 2 * (q.x * q.z - q.y * q.w);
    r.m[1][0] = 2 * (q.x * q.y - q.z * q.w);
    r.m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
    r.m[1][2] = 2 * (q.y * q.z + q.x * q.w);
    r.m[2][0] = 2 * (q.x * q.z + q.y * q.w);
    r.m[2][1] = 2 * (q.y * q.z - q.x * q.w);
    r.m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
    return r;
}

Quaternion conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

Quaternion operator-(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Expects a non-zero q; the length is used as divisor without a test.
Quaternion normalized(const Quaternion& q) {
    const float len = std::sqrt(dot(q, q));
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Vector3 lerp(const Vector3& a, const Vector3& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

Vector4 lerp(const Vector4& a, const Vector4& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
}

// Interpolates along the shorter arc: q and -q are the same rotation, so b is negated when the dot
// product is negative.
Quaternion slerp(const Quaternion& a, const Quaternion& b_in, float f) {
    Quaternion b = b_in;
    float d = dot(a, b);
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    float wa = 1.0f - f, wb = f;
    // Below a dot product of 0.99, about 8 degrees, the sine weights apply. Closer together,
    // sin(theta) nears zero, so plain linear weights are kept and the result is only nearly of
    // unit length.
    if (1.0f - d > 0.01f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// Blends the words as whole numbers, not channel by channel. The difference wraps when b < a: from
// 10 to 5 it is 4294967291, and at f = 1 the sum 4294967301 reduces to 5.
std::uint32_t blend_packed(std::uint32_t a, std::uint32_t b, float f) {
    // In double: a float would round large words (0xFFFFFFFF to 2^32).
    const std::uint32_t difference = b - a;
    const double value = static_cast<double>(a) + static_cast<double>(f) * static_cast<double>(difference);
    // A NaN or infinite value has no defined conversion to an integer, so a is returned.
    if (!std::isfinite(value))
        return a;
    // Truncated toward zero, then its low 32 bits (negative values wrap).
    double low = std::fmod(std::trunc(value), 4294967296.0);
    if (low < 0)
        low += 4294967296.0;
    return static_cast<std::uint32_t>(low);
}

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

float wrap01(float v) {
    if (v >= 0.0f && v <= 1.0f)
        return v;
    const float fraction = v - std::trunc(v);
    return v > 1.0f ? fraction : fraction + 1.0f;
}

// Rounds up, so 5 gives 8 and 8 stays 8. Zero and values above 2^31 give 2^31; the second loop
// condition stops p from shifting out to 0 and looping forever.
std::uint32_t next_power_of_two(std::uint32_t v) {
    if (v == 0)
        return 0x80000000u;
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4.
bool is_power_of_two(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Solves for the point a + t * (b - a) = p0 + u * e1 + v * e2. It returns t without a range test,
// 0 being at a and 1 at b, and leaves t, u and v untouched when it returns false.
bool intersect_segment_triangle(const Vector3& a, const Vector3& b, const Vector3& p0, const Vector3& p1,
                                const Vector3& p2, float& t, float& u, float& v) {
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const Vector3 d = b - a;
    const Vector3 p = cross(d, e2);
    float det = dot(e1, p);
    Vector3 s;
    // Flipping s together with det keeps the comparisons below valid for both facings of the
    // triangle.
    if (det > 0.0f) {
        s = a - p0;
    } else {
        det = -det;
        s = p0 - a;
    }
    // Rejects a line nearly parallel to the plane. det is not normalized, so the limit also
    // depends on the sizes of triangle and segment.
    if (det < 0.0001f)
        return false;
    const float uu = dot(p, s);
    if (uu < 0.0f || uu > det)
        return false;
    const Vector3 q = cross(s, e1);
    const float vv = dot(d, q);
    if (vv < 0.0f || uu + vv > det)
        return false;
    t = dot(e2, q) / det;
    u = uu / det;
    v = vv / det;
    return true;
}

// Crosses v with the z axis, or with the x axis when v itself lies on z and the first product
// would be zero.
Vector3 perpendicular(const Vector3& v) {
    if (v.x != 0.0f || v.y != 0.0f) return normalized(cross(v, {0.0f, 0.0f, 1.0f}));
    if (v.z != 0.0f) return normalized(cross(v, {1.0f, 0.0f, 0.0f}));
    return {};
}

// Depth runs from 0 at the near plane to 1 at the far plane after division by w, which is z. With
// planes 1 and 3, q = 1.5 and z = 3 gives (4.5 - 1.5) / 3 = 1. The fov is in radians and spans the
// x axis; aspect scales y.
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

// Depth is linear here: with planes 1 and 5, q = 0.25 and z = 5 gives 1.25 - 0.25 = 1.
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
    // Reads the dot product as a cosine, which holds when up has length 1.
    if (std::fabs(std::fabs(dot(up, z)) - 1.0f) < float_epsilon) {
        // The up vector is parallel to the direction: use one perpendicular to it.
        up = perpendicular(up);
    }
    // x comes first and y is rebuilt from z and x, so up need not be at right angles to the
    // direction.
    const Vector3 x = normalized(cross(up, z));
    const Vector3 y = normalized(cross(z, x));

    Matrix4 r;
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x; r.m[0][3] = 0.0f;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y; r.m[1][3] = 0.0f;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z; r.m[2][3] = 0.0f;
    // The negated dot products move eye to the origin of the view.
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
