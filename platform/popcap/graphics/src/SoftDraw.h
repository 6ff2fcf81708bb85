#pragma once

// Software drawing on 0xAARRGGBB pixel buffers: blending, blits, transformed
// and textured-triangle rasterisation. Internal to the graphics library.

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <optional>

namespace Sexy::soft {

// A writable window of pixels: w x h, rows pitch words apart; drawing
// changes only the pixels inside limit too.
struct Surface {
    uint32_t* bits = nullptr;
    int pitch = 0;
    int w = 0;
    int h = 0;
    Rect limit{0, 0, 1 << 30, 1 << 30};

    // The pixels drawing may change.
    Rect bounds() const { return Rect(0, 0, w, h).Intersection(limit); }
};

// The pixels of a source image, resolved to its root: the source occupies
// (offX, offY, srcW, srcH) of the root's rootW x rootH pixels.
struct Source {
    const uint32_t* bits = nullptr;
    int pitch = 0;
    int rootW = 0;
    int rootH = 0;
    int offX = 0;
    int offY = 0;
    int srcW = 0;
    int srcH = 0;
    // The pixels are those drawn into: row loops that read a whole row
    // before writing it would see other pixels than the per-pixel loops.
    bool sharesTarget = false;
    std::optional<Image::Lock> lock;

    uint32_t at(int x, int y) const { return bits[size_t(y) * size_t(pitch) + size_t(x)]; }
};

// Resolves sub-images and reads the root's pixels (memory images through
// their all-pixels slot, others through a read lock). False when the image
// offers no pixels.
bool get_source(Image* src, Source& out, bool markDrawn = true);

// How a source pixel lands on a destination pixel.
struct Blender {
    int mode = DRAWMODE_NORMAL;
    bool alphaMax = false;
    int srcBlend = d3d9::BLEND_SRCALPHA;
    int destBlend = d3d9::BLEND_INVSRCALPHA;

    void apply(uint32_t& d, uint32_t s) const;
};

// --- blending, inline for the pixel loops ---

namespace blend_detail {

inline uint32_t ch(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t div255(uint32_t v) { return (v + 127) / 255; }

// Blend factor for one channel, in 0..255.
inline uint32_t factor(int f, uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da) {
    switch (f) {
    case d3d9::BLEND_ZERO: return 0;
    case d3d9::BLEND_ONE: return 255;
    case d3d9::BLEND_SRCCOLOR: return sc;
    case d3d9::BLEND_INVSRCCOLOR: return 255 - sc;
    case d3d9::BLEND_SRCALPHA: return sa;
    case d3d9::BLEND_INVSRCALPHA: return 255 - sa;
    case d3d9::BLEND_DESTALPHA: return da;
    case d3d9::BLEND_INVDESTALPHA: return 255 - da;
    case d3d9::BLEND_DESTCOLOR: return dc;
    case d3d9::BLEND_INVDESTCOLOR: return 255 - dc;
    default: return 0;
    }
}

} // namespace blend_detail

// "Over" of a straight-alpha pixel with the default factors: the source
// alpha mixes, onto opaque pixels plainly, else composing both alphas.
inline void over_pixel(uint32_t& d, uint32_t s) {
    using namespace blend_detail;
    uint32_t sa = s >> 24;
    if (sa == 255) {
        d = s;
        return;
    }
    if (sa == 0)
        return;
    uint32_t da = d >> 24;
    if (da == 255) {
        uint32_t isa = 255 - sa;
        d = pack(255, div255(ch(s, 16) * sa + ch(d, 16) * isa), div255(ch(s, 8) * sa + ch(d, 8) * isa),
                 div255(ch(s, 0) * sa + ch(d, 0) * isa));
        return;
    }
    if (da == 0) {
        d = s;
        return;
    }
    // "Over" on straight (non-premultiplied) colours.
    uint32_t wd = da * (255 - sa);
    uint32_t ws = sa * 255;
    uint32_t A = ws + wd;
    uint32_t half = A / 2;
    uint32_t r = (ch(s, 16) * ws + ch(d, 16) * wd + half) / A;
    uint32_t g = (ch(s, 8) * ws + ch(d, 8) * wd + half) / A;
    uint32_t b = (ch(s, 0) * ws + ch(d, 0) * wd + half) / A;
    d = pack(div255(A), r, g, b);
}

// Additive: the source colour weighted by its alpha, saturating.
inline void additive_pixel(uint32_t& d, uint32_t s, bool alphaMax) {
    using namespace blend_detail;
    uint32_t sa = s >> 24;
    if (sa == 0)
        return;
    uint32_t da = d >> 24;
    uint32_t r = std::min<uint32_t>(255, ch(d, 16) + div255(ch(s, 16) * sa));
    uint32_t g = std::min<uint32_t>(255, ch(d, 8) + div255(ch(s, 8) * sa));
    uint32_t b = std::min<uint32_t>(255, ch(d, 0) + div255(ch(s, 0) * sa));
    d = pack(alphaMax ? std::max(sa, da) : da, r, g, b);
}

// "Over" with the default factors keeping the larger alpha: the colours
// mix as onto an opaque pixel; a clear source leaves the pixel as it is.
inline void over_max_pixel(uint32_t& d, uint32_t s) {
    using namespace blend_detail;
    uint32_t sa = s >> 24;
    if (sa == 0)
        return;
    uint32_t da = d >> 24;
    uint32_t isa = 255 - sa;
    d = pack(std::max(sa, da), div255(ch(s, 16) * sa + ch(d, 16) * isa), div255(ch(s, 8) * sa + ch(d, 8) * isa),
             div255(ch(s, 0) * sa + ch(d, 0) * isa));
}

inline void Blender::apply(uint32_t& d, uint32_t s) const {
    using namespace blend_detail;
    uint32_t sa = s >> 24;
    switch (mode) {
    case DRAWMODE_REPLACE:
        d = s;
        return;
    case DRAWMODE_ADDITIVE:
        additive_pixel(d, s, alphaMax);
        return;
    case DRAWMODE_MULTIPLY: {
        uint32_t da = d >> 24;
        d = pack(alphaMax ? std::max(sa, da) : da, div255(ch(d, 16) * ch(s, 16)), div255(ch(d, 8) * ch(s, 8)),
                 div255(ch(d, 0) * ch(s, 0)));
        return;
    }
    default:
        break;
    }

    if (srcBlend != d3d9::BLEND_SRCALPHA || destBlend != d3d9::BLEND_INVSRCALPHA) {
        uint32_t da = d >> 24;
        uint32_t out[4];
        for (int i = 0; i < 4; ++i) {
            int shift = 24 - 8 * i;
            uint32_t sc = ch(s, shift), dc = ch(d, shift);
            uint32_t v = div255(sc * factor(srcBlend, sc, sa, dc, da) + dc * factor(destBlend, sc, sa, dc, da));
            out[i] = std::min<uint32_t>(255, v);
        }
        if (alphaMax)
            out[0] = std::max(sa, da);
        d = pack(out[0], out[1], out[2], out[3]);
        return;
    }

    if (alphaMax)
        over_max_pixel(d, s);
    else
        over_pixel(d, s);
}


Blender make_blender(const MemoryImage* dest, int mode, const Graphics* g);

inline uint32_t mul_color(uint32_t px, const Color& c) {
    uint32_t a = px >> 24, r = (px >> 16) & 0xFF, gg = (px >> 8) & 0xFF, b = px & 0xFF;
    a = (a * uint32_t(c.mAlpha) + 127) / 255;
    r = (r * uint32_t(c.mRed) + 127) / 255;
    gg = (gg * uint32_t(c.mGreen) + 127) / 255;
    b = (b * uint32_t(c.mBlue) + 127) / 255;
    return (a << 24) | (r << 16) | (gg << 8) | b;
}

Color clamp_color(const Color& c);

// floor() of a float inside the int range, without a library call.
inline int ifloor(float x) {
    int i = int(x);
    return x < float(i) ? i - 1 : i;
}

// Weighted sum of four straight-alpha pixels, as a texture unit filters.
// A bilinear weight as texture units keep it: the fraction (0 to 1) in
// 256ths, to the nearest.
inline int frac8(float a) { return int(a * 256.0f + 0.5f); }

// a to b by f 256ths, rounded half up.
inline uint32_t lerp8(uint32_t a, uint32_t b, int f) { return (a * uint32_t(256 - f) + b * uint32_t(f) + 128) >> 8; }

// Bilinear filter of texels p (upper left, upper right, lower left, lower
// right) per channel: across by fx, then the two results down by fy.
inline uint32_t filter4(const uint32_t p[4], int fx, int fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](int i) { return (p[i] >> shift) & 0xFF; };
        out |= lerp8(lerp8(c(0), c(1), fx), lerp8(c(2), c(3), fx), fy) << shift;
    }
    return out;
}
// Taps of a bilinear sample along one axis: the two texels inside [lo, hi)
// around f - 0.5, and the weight of the second.
struct Tap {
    int i0, i1;
    float a;
};
inline Tap bilinear_tap(float f, int lo, int hi) {
    float x = std::clamp(f - 0.5f, -1e8f, 1e8f);
    int i = ifloor(x);
    return {std::clamp(i, lo, hi - 1), std::clamp(i + 1, lo, hi - 1), x - float(i)};
}
// The texel inside [lo, hi) under f.
inline int nearest_tap(float f, int lo, int hi) {
    return std::clamp(ifloor(std::clamp(f, -1e8f, 1e8f)), lo, hi - 1);
}

// 1:1 copy of src (sx, sy, w, h, in source-image coordinates) to (dx, dy);
// all rectangles already inside their images.
void blit(const Surface& dst, const Source& src, int dx, int dy, int sx, int sy, int w, int h,
          const Color& color, const Blender& bl, bool mirror);

// Stretched copy of srcRect into destRect, clipped to clip.
void stretch(const Surface& dst, const Source& src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
             const Color& color, const Blender& bl, bool smooth, bool mirror);

// Draws srcRect through an affine or projective matrix that maps
// source-local coordinates (0..w, 0..h) to destination coordinates.
void transformed(const Surface& dst, const Source& src, const Rect& srcRect, const SexyMatrix3& forward,
                 const Rect& clip, const Color& color, const Blender& bl, bool smooth);

// Cuts a segment to the box; false when nothing of it is inside.
bool clip_segment(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX,
                  double maxY);

void fill_rect(const Surface& dst, const Rect& r, const Color& color, const Blender& bl);
void polygon_fill(const Surface& dst, const Point* pts, int count, int tx, int ty, const Rect& clip,
                  const Color& color, const Blender& bl);
void line(const Surface& dst, double x0, double y0, double x1, double y1, const Color& color, const Blender& bl);
void line_aa(const Surface& dst, double x0, double y0, double x1, double y1, const Color& color,
             const Blender& bl);

// Textured triangles; see Graphics::DrawTrianglesTex and DrawTrianglesTex3D.
struct TriangleJob {
    Image* texture = nullptr;
    const TriVertex (*tris)[3] = nullptr;
    int count = 0;
    Rect clip;
    Color color;
    int mode = 0;
    float tx = 0;
    float ty = 0;
    bool blend = false;
    bool untransformed = false;
    // The pixels of the target's root image.
    const uint32_t* targetBits = nullptr;
};
void triangles(MemoryImage* destImage, const Surface& dst, const TriangleJob& job, const Graphics* g);

} // namespace Sexy::soft
