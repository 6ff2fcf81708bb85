#pragma once

// Software drawing on 0xAARRGGBB pixel buffers: blending, blits, transformed
// and textured-triangle rasterisation. Internal to the graphics library.

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <cstdint>
#include <optional>

namespace Sexy::soft {

// A writable window of pixels: w x h, rows pitch words apart.
struct Surface {
    uint32_t* bits = nullptr;
    int pitch = 0;
    int w = 0;
    int h = 0;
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
};
void triangles(MemoryImage* destImage, const Surface& dst, const TriangleJob& job, const Graphics* g);

} // namespace Sexy::soft
