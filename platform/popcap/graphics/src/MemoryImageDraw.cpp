// The drawing slots of MemoryImage, all in software.
#include "sexy/MemoryImage.h"

#include "SoftDraw.h"

#include <algorithm>
#include <cmath>

namespace Sexy {

namespace {

// The pixels this image draws into: its own, or its rectangle of the root
// memory image for a view. Returns the root to notify, or null.
MemoryImage* target(MemoryImage* img, soft::Surface& s) {
    // Offsets add up along the whole parent chain, so a view at (3, 4) inside a view at (10, 5)
    // starts at (13, 9) in the root. An image without a parent is its own root at (0, 0).
    Image* root = img;
    int ox = 0, oy = 0;
    while (root->mParent) {
        ox += root->mOffsetX;
        oy += root->mOffsetY;
        root = root->mParent.get();
    }
    auto* mem = dynamic_cast<MemoryImage*>(root);
    // A root of another kind has no pixel array to write here, so the caller gets null and draws
    // nothing.
    if (!mem)
        return nullptr;
    uint32_t* bits = mem->GetBits();
    // The corner must lie inside the root because the pixel pointer below is built from it. A view
    // that starts left of or above the root is refused whole, not cut.
    if (!bits || ox < 0 || oy < 0 || ox >= mem->mWidth || oy >= mem->mHeight)
        return nullptr;
    // Points at the view's own first pixel while the pitch stays the root's width, so one step of
    // pitch moves down a full root row. In a root 100 wide, a view at (3, 2) starts at pixel 203.
    s.bits = bits + size_t(oy) * size_t(mem->mWidth) + size_t(ox);
    s.pitch = mem->mWidth;
    // A view reaching past the root keeps only what fits: 64 wide at column 80 of a 100-wide root
    // leaves 20.
    s.w = std::min(img->mWidth, mem->mWidth - ox);
    s.h = std::min(img->mHeight, mem->mHeight - oy);
    // The draw area is in root coordinates and the surface in the view's, so the limit is shifted
    // back by the same offset.
    if (const Rect* area = mem->GetDrawArea())
        s.limit = Rect(area->mX - ox, area->mY - oy, area->mWidth, area->mHeight);
    return s.w > 0 && s.h > 0 ? mem : nullptr;
}

// Within a ten-thousandth of a whole number: 5.00005 passes, 5.001 does not. NaN fails the
// comparison and counts as fractional.
bool integral(float v) { return std::fabs(v - std::round(v)) < 1e-4f; }

// Runs op(surface, blender) on img's pixels, then tells the root they changed.
template <class Op> void paint(MemoryImage* img, int drawMode, Op&& op) {
    soft::Surface s;
    MemoryImage* root = target(img, s);
    if (!root)
        return;
    // The blender is made for the image being drawn and its own mGraphics, not for the root, so a
    // view keeps its own drawing state.
    op(s, soft::make_blender(img, drawMode, img->mGraphics));
    root->BitsChanged();
}

// The same with src's pixels: op(surface, source, blender).
template <class Op> void paint_from(MemoryImage* img, Image* src, int drawMode, bool markDrawn, Op&& op) {
    soft::Surface s;
    soft::Source in;
    MemoryImage* root = target(img, s);
    // The target is tested first, so without one the source is not fetched and markDrawn has no
    // effect on it.
    if (!root || !soft::get_source(src, in, markDrawn))
        return;
    // Tells op that the source's pixel pointer is the root's own array, where a read could meet a
    // pixel written earlier in the same draw.
    in.sharesTarget = in.bits == root->GetBits();
    op(s, in, soft::make_blender(img, drawMode, img->mGraphics));
    root->BitsChanged();
}

} // namespace

// Returns true even when there was no target to draw into. A null clipRect stands for the full
// surface.
bool MemoryImage::PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color,
                             int drawMode, int tx, int ty) {
    paint(this, drawMode, [&](soft::Surface& s, const soft::Blender& bl) {
        Rect clip = clipRect ? *clipRect : Rect(0, 0, s.w, s.h);
        soft::polygon_fill(s, vertices, count, tx, ty, clip, color, bl);
    });
    return true;
}

void MemoryImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    paint(this, drawMode, [&](soft::Surface& s, const soft::Blender& bl) { soft::fill_rect(s, rect, color, bl); });
}

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                           int drawMode) {
    paint(this, drawMode, [&](soft::Surface& s, const soft::Blender& bl) {
        soft::line(s, startX, startY, endX, endY, color, bl);
    });
}

void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                             int drawMode) {
    paint(this, drawMode, [&](soft::Surface& s, const soft::Blender& bl) {
        soft::line_aa(s, startX, startY, endX, endY, color, bl);
    });
}

void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                            const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                            int coverHeight) {
    soft::Surface s;
    MemoryImage* root = target(this, s);
    // With no spans the call leaves before BitsChanged, so the root is not told of a change that
    // did not happen.
    if (!root || !spans || count <= 0)
        return;
    soft::Blender bl = soft::make_blender(this, drawMode, mGraphics);
    Color c = soft::clamp_color(color);
    const Rect b = s.bounds();
    for (int i = 0; i < count; ++i) {
        const Span& sp = spans[i];
        if (sp.mY < b.mY || sp.mY >= b.Bottom())
            continue;
        // Columns are cut and outside rows skipped before any pixel is touched, since the size_t
        // index below would turn a negative coordinate into a huge offset.
        int x0 = std::max(sp.mX, b.mX), x1 = std::min(sp.mX + sp.mWidth, b.Right());
        for (int x = x0; x < x1; ++x) {
            // The coverage map has its own origin: with coverX 10, column 12 reads map column 2.
            // Pixels outside the map keep cover 0, so a null map draws nothing at all.
            int cx = x - coverX, cy = sp.mY - coverY;
            int cover = 0;
            if (coverage && cx >= 0 && cy >= 0 && cx < coverWidth && cy < coverHeight)
                cover = coverage[size_t(cy) * size_t(coverWidth) + size_t(cx)];
            if (cover == 0)
                continue;
            Color k = c;
            // Adding 127 rounds to the nearest: alpha 200 at cover 131 gives 26327 / 255 = 103,
            // where plain division would give 102. Full cover 255 leaves alpha as it was.
            k.mAlpha = (c.mAlpha * cover + 127) / 255;
            bl.apply(s.bits[size_t(sp.mY) * size_t(s.pitch) + size_t(x)], k.ToInt());
        }
    }
    root->BitsChanged();
}

namespace {

// A mirrored copy leaves the source's drawn mark alone.
void blit_into(MemoryImage* img, Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode,
               bool mirror) {
    paint_from(img, src, drawMode, !mirror, [&](soft::Surface& s, const soft::Source& in, const soft::Blender& bl) {
        soft::blit(s, in, x, y, srcRect.mX, srcRect.mY, srcRect.mWidth, srcRect.mHeight, color, bl, mirror);
    });
}

} // namespace

void MemoryImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    blit_into(this, src, x, y, srcRect, color, drawMode, false);
}

void MemoryImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    blit_into(this, src, x, y, srcRect, color, drawMode, true);
}

void MemoryImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                       const Color& color, int drawMode) {
    if (integral(x) && integral(y)) {
        // Whole pixels: a plain copy, cut to the clip rectangle.
        int ix = int(std::lround(x)), iy = int(std::lround(y));
        Rect d = Rect(ix, iy, srcRect.mWidth, srcRect.mHeight).Intersection(clipRect);
        if (d.IsEmpty())
            return;
        // The source moves by as much as the clip cut from the left and top. A 32-wide picture
        // drawn at 10 with a clip from 16 on becomes 26 wide and starts 6 columns further into the
        // source.
        Rect sr(srcRect.mX + d.mX - ix, srcRect.mY + d.mY - iy, d.mWidth, d.mHeight);
        Blt(src, d.mX, d.mY, sr, color, drawMode);
        return;
    }
    paint_from(this, src, drawMode, true, [&](soft::Surface& s, const soft::Source& in, const soft::Blender& bl) {
        // At a fractional position the picture goes through a transform that only shifts it, with
        // smooth sampling asked for by the last argument.
        SexyTransform2D m;
        m.Translate(x, y);
        soft::transformed(s, in, srcRect, m, clipRect, color, bl, true);
    });
}

void MemoryImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY) {
    paint_from(this, src, drawMode, true, [&](soft::Surface& s, const soft::Source& in, const soft::Blender& bl) {
        // Each step is multiplied on the left and so acts after the ones before: the turning point
        // goes to the origin, the picture turns, then it moves out again. The turning point thus
        // lands at (centerX + x, centerY + y) for every angle.
        SexyTransform2D m;
        m.Translate(-centerX, -centerY);
        m.RotateRad(float(angle));
        m.Translate(centerX + x, centerY + y);
        soft::transformed(s, in, srcRect, m, clipRect, color, bl, true);
    });
}

namespace {

void stretch_into(MemoryImage* img, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, bool fastStretch, bool mirror) {
    // Fast stretching picks the nearest pixel; mode 3 always resamples smoothly.
    bool smooth = !fastStretch || drawMode == DRAWMODE_REPLACE;
    paint_from(img, src, drawMode, true, [&](soft::Surface& s, const soft::Source& in, const soft::Blender& bl) {
        soft::stretch(s, in, destRect, srcRect, clipRect, color, bl, smooth, mirror);
    });
}

} // namespace

void MemoryImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch) {
    stretch_into(this, src, destRect, srcRect, clipRect, color, drawMode, fastStretch, false);
}

void MemoryImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                   const Color& color, int drawMode, bool fastStretch) {
    stretch_into(this, src, destRect, srcRect, clipRect, color, drawMode, fastStretch, true);
}

void MemoryImage::BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                            const Color& color, int drawMode, const Rect& srcRect, bool blend) {
    // Source-local (0..w, 0..h) -> centred on the origin -> matrix -> (x, y).
    SexyTransform2D centre;
    centre.Translate(-srcRect.mWidth * 0.5f, -srcRect.mHeight * 0.5f);
    SexyTransform2D place;
    place.Translate(x, y);
    // The rightmost matrix acts first. A 40 x 20 source has its corner moved to (-20, -10), and
    // with an identity matrix it lands at (x - 20, y - 10), so x and y place the picture's middle
    // and not its corner.
    SexyMatrix3 forward = place * matrix * centre;
    // The replace mode samples smoothly even when blend is off, the same rule as in stretch_into.
    bool smooth = blend || drawMode == DRAWMODE_REPLACE;
    paint_from(this, src, drawMode, true, [&](soft::Surface& s, const soft::Source& in, const soft::Blender& bl) {
        soft::transformed(s, in, srcRect, forward, clipRect, color, bl, smooth);
    });
}

namespace {

void draw_triangles(MemoryImage* img, Image* texture, const TriVertex (*vertices)[3], int count,
                    const Rect& clipRect, const Color& color, int drawMode, float tx, float ty, bool blend,
                    bool untransformed) {
    soft::Surface s;
    MemoryImage* root = target(img, s);
    // Only a missing target stops the call here; the texture is handed on as it came, null
    // included.
    if (!root)
        return;
    soft::TriangleJob job;
    job.texture = texture;
    job.tris = vertices;
    job.count = count;
    job.clip = clipRect;
    job.color = color;
    job.mode = drawMode;
    job.tx = tx;
    job.ty = ty;
    job.blend = blend;
    job.untransformed = untransformed;
    // paint_from compares this pointer with its source itself; here the texture is not resolved
    // yet, so the pointer travels with the job.
    job.targetBits = root->GetBits();
    soft::triangles(img, s, job, img->mGraphics);
    root->BitsChanged();
}

} // namespace

void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                                  const Color& color, int drawMode, float tx, float ty, bool blend) {
    draw_triangles(this, texture, vertices, count, clipRect, color, drawMode, tx, ty, blend, false);
}

void MemoryImage::BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count,
                                    const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                    bool blend) {
    // The last argument marks the vertices as untransformed, the one difference from
    // BltTrianglesTex.
    draw_triangles(this, texture, vertices, count, clipRect, color, drawMode, tx, ty, blend, true);
}

} // namespace Sexy
