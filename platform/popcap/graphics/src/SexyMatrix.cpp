/*
 * Inverts 3 x 3 float matrices and builds up 2D transforms. Points are columns with the
 * translation in the last column, and each transform step multiplies on the left, so steps act in
 * the order they are called.
 */
#include "sexy/SexyMatrix.h"

namespace Sexy {

bool SexyMatrix3::InvertAffine(SexyMatrix3& out) const {
    // Only the upper two rows are read; the bottom row is taken to be 0 0 1.
    float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float inv = 1.0f / det;
    out.m[0][0] = m[1][1] * inv;
    out.m[0][1] = -m[0][1] * inv;
    out.m[1][0] = -m[1][0] * inv;
    out.m[1][1] = m[0][0] * inv;
    // The inverse translation is the old one sent through the inverted 2 x 2 part, so those four
    // cells must be written first.
    out.m[0][2] = -(out.m[0][0] * m[0][2] + out.m[0][1] * m[1][2]);
    out.m[1][2] = -(out.m[1][0] * m[0][2] + out.m[1][1] * m[1][2]);
    out.m[2][0] = 0;
    out.m[2][1] = 0;
    out.m[2][2] = 1;
    return true;
}

bool SexyMatrix3::Invert(SexyMatrix3& out) const {
    const float (&a)[3][3] = m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float inv = 1.0f / det;
    // Cofactors land transposed, c01 in row 1 of column 0. Cells of m are still read after out is
    // written, so out must be another matrix.
    out.m[0][0] = c00 * inv;
    out.m[1][0] = c01 * inv;
    out.m[2][0] = c02 * inv;
    out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return true;
}

void SexyTransform2D::Translate(float tx, float ty) {
    SexyMatrix3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    *this = SexyTransform2D(t * *this);
}

void SexyTransform2D::Scale(float sx, float sy) {
    SexyMatrix3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    *this = SexyTransform2D(s * *this);
}

void SexyTransform2D::RotateRad(float rot) {
    SexyMatrix3 r;
    float c = std::cos(rot);
    float s = std::sin(rot);
    // With y pointing down, a positive angle turns counterclockwise: at a quarter turn (1, 0) goes
    // to (0, -1).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    *this = SexyTransform2D(r * *this);
}

} // namespace Sexy
