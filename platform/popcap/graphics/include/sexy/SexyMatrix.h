#pragma once

#include <cmath>

namespace Sexy {

struct SexyVector2 {
    float x = 0;
    float y = 0;

    constexpr SexyVector2() = default;
    constexpr SexyVector2(float ax, float ay) : x(ax), y(ay) {}

    constexpr SexyVector2 operator+(const SexyVector2& v) const { return {x + v.x, y + v.y}; }
    constexpr SexyVector2 operator-(const SexyVector2& v) const { return {x - v.x, y - v.y}; }
    constexpr SexyVector2 operator-() const { return {-x, -y}; }
    constexpr SexyVector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr SexyVector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const SexyVector2& v) const { return x == v.x && y == v.y; }

    constexpr float Dot(const SexyVector2& v) const { return x * v.x + y * v.y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    SexyVector2 Normalize() const {
        float m = Magnitude();
        return m != 0 ? SexyVector2(x / m, y / m) : *this;
    }
    constexpr SexyVector2 Perp() const { return {-y, x}; }
};

struct SexyVector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr SexyVector3() = default;
    constexpr SexyVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

// A 3 x 3 matrix acting on column vectors (x, y, 1): x' = m00 x + m01 y + m02.
class SexyMatrix3 {
public:
    float m[3][3];

    SexyMatrix3() { LoadIdentity(); }

    void LoadIdentity() {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = r == c ? 1.0f : 0.0f;
    }
    void ZeroMatrix() {
        for (auto& row : m)
            for (float& v : row)
                v = 0;
    }

    SexyMatrix3 operator*(const SexyMatrix3& o) const {
        SexyMatrix3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    const SexyMatrix3& operator*=(const SexyMatrix3& o) { return *this = *this * o; }

    // Point transform; a projective bottom row divides by its result.
    SexyVector2 operator*(const SexyVector2& v) const {
        float x = m[0][0] * v.x + m[0][1] * v.y + m[0][2];
        float y = m[1][0] * v.x + m[1][1] * v.y + m[1][2];
        float w = m[2][0] * v.x + m[2][1] * v.y + m[2][2];
        if (w != 1.0f && w != 0.0f)
            return {x / w, y / w};
        return {x, y};
    }

    // Inverse of an affine matrix (bottom row 0 0 1); false when singular.
    bool InvertAffine(SexyMatrix3& out) const;
    // Full inverse; false when singular.
    bool Invert(SexyMatrix3& out) const;
};

// A 2D transform whose operations compose in call order: after
// t.RotateRad(a); t.Translate(x, y); a point is first turned, then moved.
class SexyTransform2D : public SexyMatrix3 {
public:
    SexyTransform2D() = default;
    explicit SexyTransform2D(bool loadIdentity) {
        if (!loadIdentity)
            ZeroMatrix();
    }
    SexyTransform2D(const SexyMatrix3& mat) : SexyMatrix3(mat) {}

    void Translate(float tx, float ty);
    void Scale(float sx, float sy);
    // A positive angle turns counter-clockwise on a y-down screen:
    // (x, y) -> (x cos a + y sin a, -x sin a + y cos a).
    void RotateRad(float rot);
    void RotateDeg(float rot) { RotateRad(rot * 3.14159265358979f / 180.0f); }
};

// A 4 x 4 matrix in Direct3D's layout: row vectors, p' = p * M, the
// translation in the fourth row (m[3][0..2]).
class SexyMatrix4 {
public:
    float m[4][4];

    SexyMatrix4() { LoadIdentity(); }

    void LoadIdentity() {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = r == c ? 1.0f : 0.0f;
    }

    SexyMatrix4 operator*(const SexyMatrix4& o) const {
        SexyMatrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] +
                            m[i][3] * o.m[3][j];
        return r;
    }
    bool operator==(const SexyMatrix4& o) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != o.m[i][j])
                    return false;
        return true;
    }

    // (x, y, z, w) * M into out[4].
    void Transform(float x, float y, float z, float w, float out[4]) const {
        for (int j = 0; j < 4; ++j)
            out[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j];
    }

    static SexyMatrix4 Translation(float x, float y, float z) {
        SexyMatrix4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    static SexyMatrix4 Scaling(float x, float y, float z) {
        SexyMatrix4 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
};

} // namespace Sexy
