/*
 * Draws images, filled shapes and lines into a Surface on the CPU. Image drawing needs a Source
 * filled by get_source first: it holds the root's pixels and the view's offset in them, and
 * readable then limits each request to texels that exist. The drawing functions cut their work to
 * dst.bounds(), clamp the colour and pass tinted pixels through the Blender or a shortcut with the
 * same result. blit, stretch and fill_rect work by whole rows when fast_kernels returns kernels,
 * the first two only if the source does not share the target's pixels; the rest go pixel by pixel.
 */
#include "SoftDraw.h"

#include "SoftRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sexy::soft {

// Walks up the parents adding offsets: a view at 5 inside a view at 20 gives offX 25. False for a
// null image, missing pixels, or a view that does not overlap its root; out may be partly filled
// by then.
bool get_source(Image* src, Source& out, bool markDrawn) {
    if (!src)
        return false;
    out.srcW = src->mWidth;
    out.srcH = src->mHeight;
    out.offX = 0;
    out.offY = 0;
    Image* img = src;
    while (img->mParent) {
        out.offX += img->mOffsetX;
        out.offY += img->mOffsetY;
        img = img->mParent.get();
    }
    // Marks the root, not the view, and does so before the checks below, so a call that returns
    // false may still have set it.
    if (markDrawn)
        img->mDrawn = true;
    out.rootW = img->mWidth;
    out.rootH = img->mHeight;
    if (auto* mem = dynamic_cast<MemoryImage*>(img)) {
        out.bits = mem->GetBits();
        out.pitch = mem->mWidth;
    } else {
        // The lock is stored in out because bits points into what it locked; keep out for as long
        // as the pixels are read.
        out.lock.emplace(img, Rect(0, 0, img->mWidth, img->mHeight), 1);
        out.bits = out.lock->mBits;
        // Source::at steps in whole pixels, so the lock's pitch is divided by the four bytes of a
        // pixel: 256 becomes 64.
        out.pitch = out.lock->mPitch / 4;
    }
    if (!out.bits || out.pitch <= 0 || out.rootW <= 0 || out.rootH <= 0)
        return false;
    // A view reaching outside its parent only shows the overlapping part.
    int x0 = std::max(out.offX, 0), y0 = std::max(out.offY, 0);
    int x1 = std::min(out.offX + out.srcW, out.rootW), y1 = std::min(out.offY + out.srcH, out.rootH);
    return x1 > x0 && y1 > y0;
}

namespace {

// The part of a source rectangle (source-image coordinates) that has pixels.
Rect readable(const Source& src, const Rect& r) {
    Rect inSrc = r.Intersection(Rect(0, 0, src.srcW, src.srcH));
    // The root seen from the source: its corner lies at minus the offset. With offX -3 the view
    // starts three columns left of the root, so only columns from 3 on can be read.
    Rect root(-src.offX, -src.offY, src.rootW, src.rootH);
    return inSrc.Intersection(root);
}

inline uint32_t bilinear(const Source& src, const Rect& area, float fx, float fy) {
    // area: readable rectangle in source-image coordinates; samples clamp to it.
    const Tap tx = bilinear_tap(fx, area.mX, area.Right()), ty = bilinear_tap(fy, area.mY, area.Bottom());
    uint32_t p[4] = {src.at(src.offX + tx.i0, src.offY + ty.i0), src.at(src.offX + tx.i1, src.offY + ty.i0),
                     src.at(src.offX + tx.i0, src.offY + ty.i1), src.at(src.offX + tx.i1, src.offY + ty.i1)};
    return filter4(p, frac8(tx.a), frac8(ty.a));
}

inline uint32_t nearest(const Source& src, const Rect& area, float fx, float fy) {
    return src.at(src.offX + nearest_tap(fx, area.mX, area.Right()),
                  src.offY + nearest_tap(fy, area.mY, area.Bottom()));
}

// A tint of 255 leaves a channel unchanged in mul_color, (v * 255 + 127) / 255 being v, so callers
// can skip the multiplication for white.
inline bool is_white(const Color& c) {
    return c.mRed >= 255 && c.mGreen >= 255 && c.mBlue >= 255 && c.mAlpha >= 255;
}

// True just when Blender::apply would end in over_pixel, which lets callers use that directly.
// Keep it in step with apply.
inline bool plain_over(const Blender& bl) {
    return bl.mode == DRAWMODE_NORMAL && !bl.alphaMax && bl.srcBlend == d3d9::BLEND_SRCALPHA &&
           bl.destBlend == d3d9::BLEND_INVSRCALPHA;
}

Rect bounds(const Surface& dst) { return dst.bounds(); }

} // namespace

bool clip_segment(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX,
                  double maxY) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so dividing by p is impossible; it is either
        // wholly outside, when q is negative, or not cut here.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p means the segment is entering through this side, which raises the start; a
        // positive one means leaving, which lowers the end.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both new ends are measured from the old start, so it must be saved before x0 and y0 are
    // overwritten.
    double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

void blit(const Surface& dst, const Source& src, int dx, int dy, int sx, int sy, int w, int h,
          const Color& color, const Blender& bl, bool mirror) {
    // Keep to the readable source and the destination.
    Rect want(sx, sy, w, h);
    Rect ok = readable(src, want);
    if (ok.IsEmpty())
        return;
    if (mirror) {
        // Destination column i shows source column sx + w - 1 - i.
        int cutRight = want.Right() - ok.Right();
        dx += cutRight;
    } else {
        dx += ok.mX - sx;
    }
    dy += ok.mY - sy;
    sx = ok.mX;
    sy = ok.mY;
    w = ok.mWidth;
    h = ok.mHeight;
    Rect d = Rect(dx, dy, w, h).Intersection(bounds(dst));
    if (d.IsEmpty())
        return;
    // Cutting the destination's right edge drops source columns on the left when mirrored: 8
    // columns cut to 5 move sx by 3, and destination column 0 still shows source column 7.
    if (mirror)
        sx += (dx + w) - d.Right();
    else
        sx += d.mX - dx;
    sy += d.mY - dy;
    w = d.mWidth;
    h = d.mHeight;
    dx = d.mX;
    dy = d.mY;

    // mul_color converts the channels to unsigned and packs them unmasked, so a value outside 0 to
    // 255 would spill into other channels.
    const Color c = clamp_color(color);
    const bool white = is_white(c);
    // Without kernels, or when source and target share pixels, the loops further down draw
    // instead.
    if (const Kernels* k = fast_kernels(); k && !src.sharesTarget) {
        // The commonest blend has a kernel for the whole rectangle; a null colour tells it that
        // there is no tint.
        if (!mirror && default_over(bl)) {
            k->over_rect(dst.bits + size_t(dy) * size_t(dst.pitch) + size_t(dx), size_t(dst.pitch),
                         &src.bits[size_t(src.offY + sy) * size_t(src.pitch) + size_t(src.offX + sx)],
                         size_t(src.pitch), w, h, white ? nullptr : &c);
            return;
        }
        std::vector<uint32_t> flipped(mirror ? size_t(w) : 0);
        for (int j = 0; j < h; ++j) {
            const uint32_t* sp = &src.bits[size_t(src.offY + sy + j) * size_t(src.pitch) + size_t(src.offX + sx)];
            uint32_t* dp = dst.bits + size_t(dy + j) * size_t(dst.pitch) + size_t(dx);
            // Touches a destination row some way ahead of its use; the test keeps the address
            // inside the rectangle being drawn.
            if (j + kRowsAhead < h)
                prefetch_row(dp + kRowsAhead * size_t(dst.pitch), w);
            // blend_row takes its source from left to right, so a mirrored row is reversed into a
            // buffer first.
            if (mirror) {
                std::reverse_copy(sp, sp + w, flipped.begin());
                sp = flipped.data();
            }
            blend_row(*k, dp, sp, w, bl, c, white);
        }
        return;
    }
    const bool over = plain_over(bl);
    for (int j = 0; j < h; ++j) {
        const uint32_t* sp = &src.bits[size_t(src.offY + sy + j) * size_t(src.pitch) + size_t(src.offX + sx)];
        uint32_t* dp = dst.bits + size_t(dy + j) * size_t(dst.pitch) + size_t(dx);
        if (!mirror && white && bl.mode == DRAWMODE_REPLACE) {
            std::copy(sp, sp + w, dp);
            continue;
        }
        // Draws columns from to to - 1 of the current row. sx is already the lowest source column
        // in use, so mirroring only counts back from w - 1. The tint comes before the blend
        // because it changes the alpha that the blend uses.
        auto pixels = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                uint32_t s = mirror ? sp[w - 1 - i] : sp[i];
                if (!white)
                    s = mul_color(s, c);
                if (over)
                    over_pixel(dp[i], s);
                else
                    bl.apply(dp[i], s);
            }
        };
        if (!mirror && white && over) {
            // Runs without any transparency are plain copies; each run is
            // checked while it is still in the cache.
            constexpr int run = 256;
            for (int i = 0; i < w; i += run) {
                const int end = std::min(w, i + run);
                // ANDing the pixels keeps the top byte at 0xFF only if each alpha is 255; one
                // alpha of 0x80 is enough to send the run through the blend.
                uint32_t all = 0xFFFFFFFFu;
                for (int k = i; k < end; ++k)
                    all &= sp[k];
                if ((all >> 24) == 0xFF)
                    std::copy(sp + i, sp + end, dp + i);
                else
                    pixels(i, end);
            }
            continue;
        }
        pixels(0, w);
    }
}

namespace {

// The row-loop form of stretch: each destination row is sampled whole, then
// blended. Per column the source columns are found once; a source row's
// texels under those columns are gathered once and serve every destination
// row that reads it.
void stretch_rows(const Kernels& k, const Surface& dst, const Source& src, const Rect& destRect,
                  const Rect& srcRect, const Rect& d, const Rect& area, const std::vector<float>& us, float ky,
                  const Color& c, bool white, const Blender& bl, bool smooth) {
    const size_t n = size_t(d.mWidth);
    std::vector<int> x0(n), x1(smooth ? n : 0);
    std::vector<int32_t> fx(smooth ? n : 0);
    for (size_t i = 0; i < n; ++i) {
        if (smooth) {
            // The offset is added here, once per column, so the gathering loops can index a root
            // row directly.
            const Tap t = bilinear_tap(us[i], area.mX, area.Right());
            x0[i] = src.offX + t.i0;
            x1[i] = src.offX + t.i1;
            fx[i] = frac8(t.a);
        } else {
            x0[i] = src.offX + nearest_tap(us[i], area.mX, area.Right());
        }
    }
    // Gathered source rows: two taps each when smooth, the last two rows.
    struct Gathered {
        // No row matches -1, since area never starts above row 0, so both slots begin empty.
        int y = -1;
        std::vector<uint32_t> left, right;
    } rows[2];
    // Names the slot to overwrite next and flips on each load. Destination rows go downwards, so
    // source rows never go back, and loading the lower row cannot overwrite the upper one still in
    // use.
    int older = 0;
    auto gathered = [&](int y) -> const Gathered& {
        for (const Gathered& g : rows)
            if (g.y == y)
                return g;
        Gathered& g = rows[older];
        older ^= 1;
        g.y = y;
        g.left.resize(n);
        const uint32_t* sp = src.bits + size_t(src.offY + y) * size_t(src.pitch);
        for (size_t i = 0; i < n; ++i)
            g.left[i] = sp[x0[i]];
        if (smooth) {
            g.right.resize(n);
            for (size_t i = 0; i < n; ++i)
                g.right[i] = sp[x1[i]];
        }
        return g;
    };
    std::vector<uint32_t> row(smooth ? n : 0);
    for (int j = 0; j < d.mHeight; ++j) {
        float v = float(srcRect.mY) + (float(d.mY + j - destRect.mY) + 0.5f) * ky;
        uint32_t* dp = dst.bits + size_t(d.mY + j) * size_t(dst.pitch) + size_t(d.mX);
        if (!smooth) {
            blend_row(k, dp, gathered(nearest_tap(v, area.mY, area.Bottom())).left.data(), d.mWidth, bl, c, white);
            continue;
        }
        // At the top and bottom edges of area both taps can be the same row, which is then
        // gathered once and used twice.
        const Tap t = bilinear_tap(v, area.mY, area.Bottom());
        const Gathered& upper = gathered(t.i0);
        const Gathered& lower = gathered(t.i1);
        const StretchRow r{upper.left.data(), upper.right.data(), lower.left.data(), lower.right.data(),
                           fx.data(), frac8(t.a)};
        k.stretch_bilinear(r, d.mWidth, row.data());
        blend_row(k, dp, row.data(), d.mWidth, bl, c, white);
    }
}

} // namespace

void stretch(const Surface& dst, const Source& src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
             const Color& color, const Blender& bl, bool smooth, bool mirror) {
    if (destRect.IsEmpty() || srcRect.IsEmpty())
        return;
    Rect area = readable(src, srcRect);
    if (area.IsEmpty())
        return;
    Rect d = destRect.Intersection(clip).Intersection(bounds(dst));
    if (d.IsEmpty())
        return;
    const Color c = clamp_color(color);
    const bool white = is_white(c);
    // Scales come from the full rectangles, not the clipped ones, so clipping hides part of the
    // picture without shifting or rescaling the rest.
    const float kx = float(srcRect.mWidth) / float(destRect.mWidth);
    const float ky = float(srcRect.mHeight) / float(destRect.mHeight);
    std::vector<float> us(size_t(d.mWidth));
    for (int i = 0; i < d.mWidth; ++i) {
        // Samples at the centre of the destination column. Stretching 4 columns to 8 gives kx 0.5,
        // so column 0 reads 0.25 and column 7 reads 3.75; mirrored, they trade places.
        float u = (float(d.mX + i - destRect.mX) + 0.5f) * kx;
        if (mirror)
            u = float(srcRect.mWidth) - u;
        us[size_t(i)] = float(srcRect.mX) + u;
    }
    if (const Kernels* k = fast_kernels(); k && !src.sharesTarget) {
        stretch_rows(*k, dst, src, destRect, srcRect, d, area, us, ky, c, white, bl, smooth);
        return;
    }
    // Samples and blends one pixel at a time, so a source that shares the target's pixels sees
    // earlier writes.
    for (int j = 0; j < d.mHeight; ++j) {
        float v = float(srcRect.mY) + (float(d.mY + j - destRect.mY) + 0.5f) * ky;
        uint32_t* dp = dst.bits + size_t(d.mY + j) * size_t(dst.pitch) + size_t(d.mX);
        for (int i = 0; i < d.mWidth; ++i) {
            uint32_t s = smooth ? bilinear(src, area, us[size_t(i)], v) : nearest(src, area, us[size_t(i)], v);
            if (!white)
                s = mul_color(s, c);
            bl.apply(dp[i], s);
        }
    }
}

// Finds the destination box from the four transformed corners, then takes each pixel centre in it
// back through the inverse matrix and draws those that land inside srcRect. A matrix without an
// inverse draws nothing.
void transformed(const Surface& dst, const Source& src, const Rect& srcRect, const SexyMatrix3& forward,
                 const Rect& clip, const Color& color, const Blender& bl, bool smooth) {
    if (srcRect.IsEmpty())
        return;
    Rect area = readable(src, srcRect);
    if (area.IsEmpty())
        return;
    SexyMatrix3 inv;
    if (!forward.Invert(inv))
        return;
    const float w = float(srcRect.mWidth), h = float(srcRect.mHeight);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    const float cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        float px = forward.m[0][0] * cx[i] + forward.m[0][1] * cy[i] + forward.m[0][2];
        float py = forward.m[1][0] * cx[i] + forward.m[1][1] * cy[i] + forward.m[1][2];
        float pw = forward.m[2][0] * cx[i] + forward.m[2][1] * cy[i] + forward.m[2][2];
        if (pw <= 0)
            return; // a corner behind the eye: not drawable as a plain quad
        px /= pw;
        py /= pw;
        if (!std::isfinite(px) || !std::isfinite(py))
            return;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    // Converting a float beyond the int range is undefined, so huge corners are held to 1e8 first;
    // clipping then cuts the box to the surface.
    auto lim = [](float v) { return std::clamp(v, -1e8f, 1e8f); };
    Rect box(int(std::floor(lim(minX))), int(std::floor(lim(minY))), 0, 0);
    box.mWidth = int(std::ceil(lim(maxX))) - box.mX;
    box.mHeight = int(std::ceil(lim(maxY))) - box.mY;
    Rect d = box.Intersection(clip).Intersection(bounds(dst));
    if (d.IsEmpty())
        return;
    const Color c = clamp_color(color);
    const bool white = is_white(c);
    // With a last row of 0, 0, 1 the divisor would be 1 for each pixel, so affine matrices skip
    // the division.
    const bool projective = inv.m[2][0] != 0 || inv.m[2][1] != 0 || inv.m[2][2] != 1;
    for (int j = 0; j < d.mHeight; ++j) {
        float py = float(d.mY + j) + 0.5f;
        uint32_t* dp = dst.bits + size_t(d.mY + j) * size_t(dst.pitch);
        for (int px = d.mX; px < d.Right(); ++px) {
            float fx = float(px) + 0.5f;
            float sx = inv.m[0][0] * fx + inv.m[0][1] * py + inv.m[0][2];
            float sy = inv.m[1][0] * fx + inv.m[1][1] * py + inv.m[1][2];
            if (projective) {
                float sw = inv.m[2][0] * fx + inv.m[2][1] * py + inv.m[2][2];
                // This pixel has no point in front of the eye, and dividing by zero or a negative
                // value would give a false position.
                if (sw <= 0)
                    continue;
                sx /= sw;
                sy /= sw;
            }
            // Written as a negated test so that a NaN is rejected too. The far edges w and h are
            // excluded, as in a rectangle.
            if (!(sx >= 0 && sy >= 0 && sx < w && sy < h))
                continue;
            // The matrix works from srcRect's own corner, while the samplers expect source-image
            // coordinates.
            sx += float(srcRect.mX);
            sy += float(srcRect.mY);
            uint32_t s = smooth ? bilinear(src, area, sx, sy) : nearest(src, area, sx, sy);
            if (!white)
                s = mul_color(s, c);
            bl.apply(dp[px], s);
        }
    }
}

void fill_rect(const Surface& dst, const Rect& r, const Color& color, const Blender& bl) {
    Rect d = r.Intersection(bounds(dst));
    if (d.IsEmpty())
        return;
    uint32_t s = clamp_color(color).ToInt();
    // In both cases the result is the fill colour whatever lies beneath, since over_pixel simply
    // stores a source of alpha 255; the rows can be written without reading them.
    bool direct = bl.mode == DRAWMODE_REPLACE || (plain_over(bl) && (s >> 24) == 255);
    const Kernels* k = fast_kernels();
    if (k && !direct) {
        // One row of the colour serves as the source for each destination row. The colour is
        // already in it, so blend_row is told the tint is white.
        const std::vector<uint32_t> row(size_t(d.mWidth), s);
        for (int y = d.mY; y < d.Bottom(); ++y)
            blend_row(*k, dst.bits + size_t(y) * size_t(dst.pitch) + size_t(d.mX), row.data(), d.mWidth, bl,
                      Color::White, true);
        return;
    }
    for (int y = d.mY; y < d.Bottom(); ++y) {
        uint32_t* dp = dst.bits + size_t(y) * size_t(dst.pitch);
        if (direct) {
            if (k)
                k->fill(dp + d.mX, s, d.mWidth);
            else
                std::fill(dp + d.mX, dp + d.Right(), s);
            continue;
        }
        for (int x = d.mX; x < d.Right(); ++x)
            bl.apply(dp[x], s);
    }
}

// Fills between pairs of edge crossings, row by row. Points are moved by tx, ty; clip is in
// destination coordinates. The last point joins the first, and fewer than three points draw
// nothing.
void polygon_fill(const Surface& dst, const Point* pts, int count, int tx, int ty, const Rect& clip,
                  const Color& color, const Blender& bl) {
    if (!pts || count < 3)
        return;
    Rect c = clip.Intersection(bounds(dst));
    if (c.IsEmpty())
        return;
    int minY = pts[0].mY, maxY = pts[0].mY;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, pts[i].mY);
        maxY = std::max(maxY, pts[i].mY);
    }
    // The row at maxY is left out, because its centre lies half a pixel below the lowest point.
    int y0 = std::max(c.mY, minY + ty), y1 = std::min(c.Bottom(), maxY + ty);
    uint32_t s = clamp_color(color).ToInt();
    std::vector<double> xs;
    for (int y = y0; y < y1; ++y) {
        // Pixel centres lie at +0.5; crossings of the row by each edge, even-odd.
        double yc = double(y - ty) + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % count];
            // A level edge never crosses a row centre, and it would make the division below one by
            // zero.
            if (a.mY == b.mY)
                continue;
            double ya = a.mY, yb = b.mY;
            // Points have whole coordinates and yc ends in .5, so a row never passes through a
            // corner. The closed outline therefore gives an even number of crossings.
            if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                xs.push_back(a.mX + (yc - ya) * double(b.mX - a.mX) / (yb - ya));
        }
        std::sort(xs.begin(), xs.end());
        uint32_t* dp = dst.bits + size_t(y) * size_t(dst.pitch);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Picks the first column whose centre is at or right of the crossing: 2.0 gives 2, and
            // 2.6 gives 3 since centre 2.5 is outside. Both ends use this rule, so crossings at
            // 2.0 and 5.0 fill columns 2 to 4.
            int xa = int(std::ceil(xs[k] + tx - 0.5));
            int xb = int(std::ceil(xs[k + 1] + tx - 0.5));
            xa = std::max(xa, c.mX);
            xb = std::min(xb, c.Right());
            for (int x = xa; x < xb; ++x)
                bl.apply(dp[x], s);
        }
    }
}

void line(const Surface& dst, double x0, double y0, double x1, double y1, const Color& color, const Blender& bl) {
    // Ends are rounded by floor(x + 0.5) below, so the box spans what rounds to a real pixel: -0.5
    // gives 0. The 1e-7 keeps the far edge from rounding to w, one column too far.
    if (!clip_segment(x0, y0, x1, y1, -0.5, -0.5, dst.w - 0.5 - 1e-7, dst.h - 0.5 - 1e-7))
        return;
    uint32_t s = clamp_color(color).ToInt();
    long ax = std::lround(std::floor(x0 + 0.5)), ay = std::lround(std::floor(y0 + 0.5));
    long bx = std::lround(std::floor(x1 + 0.5)), by = std::lround(std::floor(y1 + 0.5));
    long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // Whole-number error stepping, with dy kept negative. From (0, 0) to (4, 2), err starts at 2
    // and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    long err = dx + dy;
    long steps = std::max(dx, -dy);
    // Cut to the limit pixel by pixel: the line's own pixels stay as they are.
    const Rect b = dst.bounds();
    for (long n = 0; n <= steps; ++n) {
        if (ax >= b.mX && ay >= b.mY && ax < b.Right() && ay < b.Bottom())
            bl.apply(dst.bits[size_t(ay) * size_t(dst.pitch) + size_t(ax)], s);
        if (ax == bx && ay == by)
            break;
        // Both tests use the error from before this step, so one pass may move in x, in y or
        // diagonally.
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

// Steps along the longer axis and splits each step between the two pixels nearest the line on the
// other axis, weighting the colour's alpha by how near each one is.
void line_aa(const Surface& dst, double x0, double y0, double x1, double y1, const Color& color,
             const Blender& bl) {
    // The box is a pixel wider than the surface because a line just outside still tints the edge:
    // at y -0.4 the floor is -1, and row 0 receives 0.6 of the cover.
    if (!clip_segment(x0, y0, x1, y1, -1.0, -1.0, dst.w + 0.0, dst.h + 0.0))
        return;
    Color c = clamp_color(color);
    const Rect b = dst.bounds();
    auto plot = [&](long x, long y, double cover) {
        if (x < b.mX || y < b.mY || x >= b.Right() || y >= b.Bottom() || cover <= 0)
            return;
        Color k = c;
        // Cover scales only the alpha and the blend does the mixing: alpha 200 at cover 0.25
        // becomes 50.
        k.mAlpha = int(c.mAlpha * std::min(1.0, cover) + 0.5);
        bl.apply(dst.bits[size_t(y) * size_t(dst.pitch) + size_t(x)], k.ToInt());
    };
    bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    // Swapping the axes lets one loop serve steep lines as well; plot receives its arguments
    // swapped back.
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    double dx = x1 - x0, dy = y1 - y0;
    // After the swaps dx is the longer extent, so dx 0 means a single point; the value 1.0 only
    // avoids dividing by zero.
    double grad = dx == 0 ? 1.0 : dy / dx;
    long xs = std::lround(std::floor(x0 + 0.5)), xe = std::lround(std::floor(x1 + 0.5));
    // Moves y along the slope from the exact start to the whole column where the loop begins.
    double y = y0 + grad * (double(xs) - x0);
    for (long x = xs; x <= xe; ++x, y += grad) {
        double fy = std::floor(y);
        // The fraction goes to the further pixel and the rest to the nearer one: y 3.25 gives row
        // 3 a cover of 0.75 and row 4 a cover of 0.25.
        double f = y - fy;
        long iy = long(fy);
        if (steep) {
            plot(iy, x, 1 - f);
            plot(iy + 1, x, f);
        } else {
            plot(x, iy, 1 - f);
            plot(x, iy + 1, f);
        }
    }
}

} // namespace Sexy::soft
