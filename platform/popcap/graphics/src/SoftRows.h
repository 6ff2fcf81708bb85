#pragma once

// Row loops of the vectorised pixel paths. Each gives, pixel for pixel, what
// the plain loops of SoftDraw.cpp and SoftTriangles.cpp give; the vector
// parts only take lanes whose result they compute exactly the same way, and
// hand the rest to the per-pixel forms of SoftDraw.h.

#include "SoftDraw.h"

#include <cstdint>

namespace Sexy::soft {

// How a texture stage reads the root pixels: (u, v) in 0..1 over the
// sub-image, clamped at the root's edges or (sides that are powers of two)
// wrapped.
struct TexelMap {
    const uint32_t* bits = nullptr;
    int pitch = 0;
    int rootW = 0;
    int rootH = 0;
    float uOff = 0, vOff = 0, uScale = 1, vScale = 1;
    bool wrapU = false, wrapV = false;

    static int address(int i, int n, bool wrap) {
        if (wrap)
            return i & (n - 1);
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    }

    uint32_t fetch(int x, int y) const {
        return bits[size_t(address(y, rootH, wrapV)) * size_t(pitch) + size_t(address(x, rootW, wrapU))];
    }

    // Point or bilinear sample at the texel position (x, y) in 16.16: the
    // texel under it, or the four around it less half a texel, weighted by
    // the fractions to the nearest 256th.
    uint32_t sample_fixed(int32_t x, int32_t y, bool linear) const {
        if (!linear)
            return fetch(x >> 16, y >> 16);
        x -= 0x8000;
        y -= 0x8000;
        const int ix = x >> 16, iy = y >> 16;
        uint32_t p[4] = {fetch(ix, iy), fetch(ix + 1, iy), fetch(ix, iy + 1), fetch(ix + 1, iy + 1)};
        return filter4(p, ((x & 0xFFFF) + 128) >> 8, ((y & 0xFFFF) + 128) >> 8);
    }

    // Point or bilinear sample; 0 where the coordinates are not finite.
    uint32_t sample(float u, float v, bool linear) const {
        float x = (u * uScale + uOff) * float(rootW);
        float y = (v * vScale + vOff) * float(rootH);
        if (!std::isfinite(x) || !std::isfinite(y))
            return 0;
        x = std::clamp(x, -1e8f, 1e8f);
        y = std::clamp(y, -1e8f, 1e8f);
        if (!linear)
            return fetch(ifloor(x), ifloor(y));
        x -= 0.5f;
        y -= 0.5f;
        int ix = ifloor(x), iy = ifloor(y);
        uint32_t p[4] = {fetch(ix, iy), fetch(ix + 1, iy), fetch(ix, iy + 1), fetch(ix + 1, iy + 1)};
        return filter4(p, frac8(x - float(ix)), frac8(y - float(iy)));
    }
};

// Texel positions along a span of an affine triangle, stepped in fixed
// point: x and y in the root's texels, with 32 fractional bits, at the
// span's first pixel, and their steps per pixel. Pixel i lies i steps on,
// rounded to 16 fractional bits, so that a position on a texel's edge stays
// on it however far along the span.
struct FixedSpan {
    int64_t x = 0, y = 0, dx = 0, dy = 0;

    // The positions of n pixels from the stage's coordinates (u, v) at the
    // first and their steps (du, dv); false when they are not finite or
    // leave the range where 16.16 holds them with room (then the span is
    // sampled at its coordinates instead). Wrapped sides are moved by whole
    // repeats first.
    static bool make(const TexelMap& t, double u, double v, double du, double dv, int n, FixedSpan& out) {
        // Within the reach every pixel's position holds in 16.16 with room
        // to spare; beyond the far bound a double keeps too little of a
        // texel's fraction to wrap.
        constexpr double kReach = 8192, kFar = 4294967296.0, kOne = 4294967296.0;
        double x = (u * double(t.uScale) + double(t.uOff)) * double(t.rootW);
        double y = (v * double(t.vScale) + double(t.vOff)) * double(t.rootH);
        // A single pixel takes no step.
        const double sx = n > 1 ? du * double(t.uScale) * double(t.rootW) : 0;
        const double sy = n > 1 ? dv * double(t.vScale) * double(t.rootH) : 0;
        if (!(std::fabs(x) <= kFar && std::fabs(y) <= kFar && std::isfinite(sx) && std::isfinite(sy)))
            return false;
        if (t.wrapU)
            x -= std::floor(x / double(t.rootW)) * double(t.rootW);
        if (t.wrapV)
            y -= std::floor(y / double(t.rootH)) * double(t.rootH);
        const double last = double(std::max(n, 1) - 1);
        for (double e : {x, y, x + last * sx, y + last * sy})
            if (!(std::fabs(e) <= kReach))
                return false;
        out = {std::llround(x * kOne), std::llround(y * kOne), std::llround(sx * kOne), std::llround(sy * kOne)};
        return true;
    }

    // Position of pixel i in 16.16, half up.
    static int32_t at(int64_t p, int64_t d, int i) { return int32_t((p + int64_t(i) * d + 0x8000) >> 16); }
    int32_t x_at(int i) const { return at(x, dx, i); }
    int32_t y_at(int i) const { return at(y, dy, i); }
};

// One destination row of a smooth stretch: per column the texels of the
// four taps (upper and lower source row, left and right column) and the
// weight of the right column; for the row the weight of the lower one.
struct StretchRow {
    const uint32_t* p0 = nullptr;
    const uint32_t* p1 = nullptr;
    const uint32_t* p2 = nullptr;
    const uint32_t* p3 = nullptr;
    const int32_t* fx = nullptr; // frac8 weights
    int fy = 0;

    uint32_t sample(int i) const {
        uint32_t p[4] = {p0[i], p1[i], p2[i], p3[i]};
        return filter4(p, fx[i], fy);
    }
};

// Spans stepped side by side: two groups of four, so that neither waits
// for its own additions.
constexpr int kSpans = 8;

// The attributes a plainly shaded triangle span needs, at its first pixel
// and per step along the row: u and v times 1/w, and 1/w.
struct SpanStart {
    double u, v, w;
    int count;
    float* us; // count texture coordinates out
    float* vs;
};

// A texture stage's operation on a texel's channel t and the diffuse d.
inline float channel_op(int op, float t, float d) {
    switch (op) {
    case d3d9::TOP_DISABLE:
    case d3d9::TOP_SELECTARG2: return d;
    case d3d9::TOP_SELECTARG1: return t;
    case d3d9::TOP_MODULATE2X: return std::min(255.0f, 2 * t * d / 255.0f);
    case d3d9::TOP_MODULATE4X: return std::min(255.0f, 4 * t * d / 255.0f);
    case d3d9::TOP_ADD: return std::min(255.0f, t + d);
    case d3d9::TOP_MODULATE:
    default: return t * d / 255.0f;
    }
}

// Texel t with the diffuse a, r, g, b by the stage operations, as a, r, g, b.
inline void shade_channels(uint32_t t, const float d[4], int alphaOp, int colorOp, float out[4]) {
    out[0] = channel_op(alphaOp, float(t >> 24), d[0]);
    out[1] = channel_op(colorOp, float((t >> 16) & 0xFF), d[1]);
    out[2] = channel_op(colorOp, float((t >> 8) & 0xFF), d[2]);
    out[3] = channel_op(colorOp, float(t & 0xFF), d[3]);
}

// An alpha times the mask texel m's alpha.
inline float mask_alpha(float a, uint32_t m) { return a * float(m >> 24) / 255.0f; }

// A shaded channel rounded into 0..255; NaN counts as 0.
inline uint32_t quantise_channel(float f) {
    return f + 0.5f > 0.0f ? uint32_t(std::min(f + 0.5f, 255.0f)) : 0u;
}

// A row of shaded texels: each texel with its diffuse colour by the stage
// operations, its alpha then times the mask texel's.
struct ShadeRow {
    const uint32_t* texels = nullptr;
    const uint32_t* mask = nullptr; // null: no mask
    const float* diffuse[4] = {};   // a, r, g, b, one per pixel
    bool fixed[4] = {};             // channel c is diffuse[c][0] all along
    int alphaOp = d3d9::TOP_MODULATE;
    int colorOp = d3d9::TOP_MODULATE;

    uint32_t texel(int i) const {
        float d[4], out[4];
        for (int c = 0; c < 4; ++c)
            d[c] = diffuse[c][fixed[c] ? 0 : i];
        shade_channels(texels[i], d, alphaOp, colorOp, out);
        if (mask)
            out[0] = mask_alpha(out[0], mask[i]);
        return (quantise_channel(out[0]) << 24) | (quantise_channel(out[1]) << 16) |
               (quantise_channel(out[2]) << 8) | quantise_channel(out[3]);
    }
};

// One instruction set's row loops.
struct Kernels {
    // d = s.
    void (*copy)(uint32_t* d, const uint32_t* s, int n);
    // n pixels of d = v.
    void (*fill)(uint32_t* d, uint32_t v, int n);
    // d = s modulated by c (a clamped colour).
    void (*modulate)(uint32_t* d, const uint32_t* s, int n, const Color& c);
    // "Over" with the default factors and no alpha max; colourised by c
    // unless c is null.
    void (*over)(uint32_t* d, const uint32_t* s, int n, const Color* c);
    // over of rows rows of n pixels, the target's and the source's rows dPitch
    // and sPitch pixels apart; target rows kRowsAhead on are prefetched.
    void (*over_rect)(uint32_t* d, size_t dPitch, const uint32_t* s, size_t sPitch, int n, int rows,
                      const Color* c);
    // over_max_pixel (the target keeps the larger alpha), colourised by c
    // unless c is null.
    void (*over_max)(uint32_t* d, const uint32_t* s, int n, const Color* c);
    // Additive, colourised by c unless c is null.
    void (*additive)(uint32_t* d, const uint32_t* s, int n, const Color* c, bool alphaMax);
    // Texture coordinates of kSpans spans (unused ones of count 0), stepping
    // each by (du, dv, dw). When dv and dw are 0 every pixel of a span has
    // the same v: only vs[0] is written.
    void (*interpolate)(SpanStart* spans, double du, double dv, double dw);
    // Texels of n samples, point or bilinear, written to out, or with over
    // blended "over" the pixels at out (default factors, no alpha max);
    // with fixedV all at v[0].
    void (*sample)(const TexelMap& t, bool linear, const float* u, const float* v, bool fixedV, int n,
                   uint32_t* out, bool over);
    // sample of n pixels at the fixed positions of a span.
    void (*sample_fixed)(const TexelMap& t, bool linear, const FixedSpan& span, int n, uint32_t* out, bool over);
    // Smooth stretch samples of columns [0, n) of a row.
    void (*stretch_bilinear)(const StretchRow& row, int n, uint32_t* out);
    // The n shaded texels of a row (out may be its texels).
    void (*shade)(const ShadeRow& row, int n, uint32_t* out);
};

// The row loops of the chosen pixel path; null when it is the plain one.
const Kernels* fast_kernels();

// Target rows a few rows down are set on their way into the cache while a
// row is blended: the hardware's own prefetching stops at the row's end.
constexpr int kRowsAhead = 2;
inline void prefetch_row(const uint32_t* p, int n) {
    for (int i = 0; i < n; i += 16)
        __builtin_prefetch(p + i, 1);
    __builtin_prefetch(p + n - 1, 1);
}

// Whether bl is "over" with the default factors and no alpha max.
bool default_over(const Blender& bl);
// Whether bl is "over" with the default factors and the alpha max.
bool max_over(const Blender& bl);

// Blends the n pixels of s onto d as bl.apply does pixel by pixel, each
// source pixel modulated by c first unless white.
void blend_row(const Kernels& k, uint32_t* d, const uint32_t* s, int n, const Blender& bl, const Color& c,
               bool white);

// The instruction sets' tables (SoftKernels.cpp).
const Kernels& sse2_kernels();
const Kernels& avx2_kernels();

} // namespace Sexy::soft
