/*
 * Draws patterned horizontal and vertical spans and free sloping lines straight into an image's
 * locked pixels. An operation starts in enter, which wraps a copy of it in LineImplementation and
 * passes that to the target's apply. The on_ override that gets called fixes the pixel width, and
 * draw_line picks the routine by the operation's type. Both routines keep one order: fit the
 * region to the target, clip, lock, test the locked pointer, then write.
 */
#include "block.h"
#include "colour_entries.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvex::g {

namespace {

// No conversion happens here, so the colour must already be in the target's format. Copying bytes
// lets p be unaligned, as 3-byte pixels need; a little-endian machine writes the low Size bytes.
template <int Size>
inline void store_colour(std::uint8_t* p, std::uint32_t colour) {
    std::memcpy(p, &colour, Size);
}

// A span along one axis: pixels lo..hi of line `at` on the other axis.
template <int Size, bool Horizontal>
void span(Image& target, math::Rect2 region, std::uint32_t colour, math::Point2<int> start, int length,
          std::uint32_t pattern) {
    if (!detail::fit_rect(target, region))
        return;
    const std::int64_t from = Horizontal ? start.x : start.y;
    const std::int64_t at = Horizontal ? start.y : start.x;
    // Both ends are drawn: a length of 4 from 10 covers pixels 10 to 14, and a length of -4 covers
    // 6 to 10. The sum is made in 64 bits, where it cannot overflow.
    const std::int64_t to = from + length;
    const std::int64_t min_at = Horizontal ? region.top : region.left;
    const std::int64_t max_at = (Horizontal ? region.bottom : region.right) - 1;
    if (at < min_at || at > max_at)
        return;
    const std::int64_t lo = std::max<std::int64_t>(std::min(from, to), Horizontal ? region.left : region.top);
    const std::int64_t hi = std::min<std::int64_t>(std::max(from, to), (Horizontal ? region.right : region.bottom) - 1);
    if (lo > hi)
        return;
    // Only the pixels of the span are locked, so lk.bits is taken as pixel lo, not as the region's
    // corner.
    const math::Rect2 bounds = Horizontal ? math::Rect2{int(lo), int(at), int(hi) + 1, int(at) + 1}
                                          : math::Rect2{int(at), int(lo), int(at) + 1, int(hi) + 1};
    Image::Lock lk(target, lock_read_write);
    target.lock(lk, &bounds, lock_read_write);
    if (!lk.bits)
        return;
    // The pattern is anchored at the start point, not at the clipped edge. With from 10 and lo
    // clipped to 13 the shift is 3, so bit 3 decides pixel 13. The added 32 serves spans drawn
    // backwards: from 10 to 6 gives -4, hence 28, and pixel 10 still gets bit 0.
    const int shift = int((((lo - from) % 32) + 32) % 32);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0.
    const std::uint32_t rotated = shift ? (pattern >> shift) | (pattern << (32 - shift)) : pattern;
    const std::ptrdiff_t step = Horizontal ? Size : lk.pitch;
    std::uint8_t* p = lk.bits;
    for (std::int64_t i = 0; i <= hi - lo; ++i, p += step)
        if ((rotated >> (i % 32)) & 1u)
            store_colour<Size>(p, colour);
}

template <int Size>
void hline_span(Image& target, const math::Rect2& region, std::uint32_t colour, math::Point2<int> start, int length,
                std::uint32_t pattern) {
    span<Size, true>(target, region, colour, start, length, pattern);
}

template <int Size>
void vline_span(Image& target, const math::Rect2& region, std::uint32_t colour, math::Point2<int> start, int length,
                std::uint32_t pattern) {
    span<Size, false>(target, region, colour, start, length, pattern);
}

struct PointF {
    float x, y;
};

// Crossing of segment a-b with the horizontal border y = Y, x in [x0, x1].
bool cross_horizontal(PointF a, PointF b, float Y, float x0, float x1, PointF& out) {
    // A vertical segment would divide by zero in the slope below, so it is tested directly.
    if (a.x == b.x) {
        if (x0 <= a.x && a.x <= x1 && std::min(a.y, b.y) <= Y && Y <= std::max(a.y, b.y)) {
            out = {a.x, Y};
            return true;
        }
        return false;
    }
    // A positive product means both ends lie on the same side of the border; 0 lets an end that
    // touches it count.
    if ((Y - a.y) * (Y - b.y) > 0)
        return false;
    const PointF s = a.x < b.x ? a : b, e = a.x < b.x ? b : a;
    const float m = (e.y - s.y) / (e.x - s.x);
    if (m == 0)
        return false;
    const float q = (Y - s.y) / m;
    const float X = s.x + q;
    if (x0 <= X && X <= x1) {
        out = {X, Y};
        return true;
    }
    return false;
}

// Crossing of segment a-b with the vertical border x = X, y in [y0, y1].
bool cross_vertical(PointF a, PointF b, float X, float y0, float y1, PointF& out) {
    // Vertical segments get their clipped ends from cross_horizontal alone.
    if (a.x == b.x)
        return false;
    if ((X - a.x) * (X - b.x) > 0)
        return false;
    const PointF s = a.x < b.x ? a : b, e = a.x < b.x ? b : a;
    const float m = (e.y - s.y) / (e.x - s.x);
    const float q = m * (X - s.x);
    const float Y = s.y + q;
    if (y0 <= Y && Y <= y1) {
        out = {X, Y};
        return true;
    }
    return false;
}

// The ends come out ordered by x, whatever the order of a and b. Since p0 is the left end, the
// line can enter only by the left border or by one of top and bottom, and leave only by the right
// or the opposite one, so only those are tried. The outputs count only when the result is true.
bool clip_segment(PointF a, PointF b, const math::Rect2& region, PointF& out0, PointF& out1) {
    const PointF p0 = b.x < a.x ? b : a, p1 = b.x < a.x ? a : b;
    const float left = float(region.left), top = float(region.top), right = float(region.right),
                bottom = float(region.bottom);
    auto inside = [&](PointF p) { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; };
    out0 = p0;
    out1 = p1;
    bool got0 = inside(p0), got1 = inside(p1);
    if (got0 && got1)
        return true;
    PointF c;
    if (!got0) {
        if (cross_horizontal(p0, p1, p0.y < p1.y ? top : bottom - 1, left, right - 1, c))
            out0 = c, got0 = true;
        // With a region of 0 to 10 both ways, the segment (-4,2) to (6,7) misses the top row and
        // enters here at (0,4). If both tests hit, they meet in the corner, so overwriting the
        // first result is harmless.
        if (cross_vertical(p0, p1, left, top, bottom - 1, c))
            out0 = c, got0 = true;
    }
    if (!got1) {
        if (cross_horizontal(p0, p1, p0.y < p1.y ? bottom - 1 : top, left, right - 1, c))
            out1 = c, got1 = true;
        if (cross_vertical(p0, p1, right - 1, top, bottom - 1, c))
            out1 = c, got1 = true;
    }
    return got0 && got1;
}

template <int Size>
void line_dda(Image& target, math::Rect2 region, std::uint32_t colour, PointF from, PointF to) {
    if (!detail::fit_rect(target, region))
        return;
    PointF a, b;
    if (!clip_segment(from, to, region, a, b))
        return;
    // The lock holds the whole region; pixels are written only inside it.
    Image::Lock lk(target, lock_read_write);
    target.lock(lk, &region, lock_read_write);
    if (!lk.bits)
        return;
    // Clipping alone does not keep the loops inside, as they run to the rounded-up end: with right
    // at 10, an end at x 9.5 asks for column 10, which is dropped here.
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x < region.left || x >= region.right || y < region.top || y >= region.bottom)
            return;
        store_colour<Size>(lk.bits + std::ptrdiff_t(y - region.top) * lk.pitch +
                               std::ptrdiff_t(x - region.left) * Size,
                           colour);
    };
    // Stepping along the longer axis leaves no gaps. Whole parts are compared and a tie goes to x,
    // so 3.2 by 3.9 still steps along x.
    const bool major_x = std::trunc(std::fabs(a.x - b.x)) >= std::trunc(std::fabs(a.y - b.y));
    PointF s = a, e = b;
    if (major_x ? s.x > e.x : s.y > e.y)
        std::swap(s, e);
    // The loops begin at the next whole coordinate and would miss the pixel that holds a
    // fractional start.
    plot(std::int64_t(std::trunc(s.x)), std::int64_t(std::trunc(s.y)));
    if (major_x) {
        if (e.x == s.x)
            return;
        const float m = (e.y - s.y) / (e.x - s.x);
        // Moves v to the first whole column before stepping. From (2.25,1) to (6.25,3) the slope
        // is 0.5, so column 3 starts at 1.375 and lands in row 1.
        float v = s.y + (std::ceil(s.x) - s.x) * m;
        for (std::int64_t c = std::int64_t(std::ceil(s.x)); c <= std::int64_t(std::ceil(e.x)); ++c, v += m)
            plot(c, std::int64_t(std::floor(v)));
    } else {
        if (e.y == s.y)
            return;
        const float m = (e.x - s.x) / (e.y - s.y);
        float v = s.x + (std::ceil(s.y) - s.y) * m;
        for (std::int64_t r = std::int64_t(std::ceil(s.y)); r <= std::int64_t(std::ceil(e.y)); ++r, v += m)
            plot(std::int64_t(std::floor(v)), r);
    }
}

template <int Size>
void draw_line(const UOpHLineStd& op) {
    hline_span<Size>(*op.target, *op.rect, op.colour, op.start, op.length, op.pattern);
}

template <int Size>
void draw_line(const UOpVLineStd& op) {
    vline_span<Size>(*op.target, *op.rect, op.colour, op.start, op.length, op.pattern);
}

template <int Size>
void draw_line(const UOpLineStd& op) {
    line_dda<Size>(*op.target, *op.rect, op.colour, {op.x0, op.y0}, {op.x1, op.y1});
}

// A line into target format F: each colour kind writes pixels of its width.
template <class Base, class F>
class LineImplementation : public Base {
public:
    explicit LineImplementation(const Base& op) : Base(op) {}

    void on_rgbx4444(const Rgbx4444*) override { draw_line<2>(*this); }
    void on_rgba4444(const Rgba4444*) override { draw_line<2>(*this); }
    void on_rgbx5551(const Rgbx5551*) override { draw_line<2>(*this); }
    void on_rgba5551(const Rgba5551*) override { draw_line<2>(*this); }
    void on_rgb565(const Rgb565*) override { draw_line<2>(*this); }
    void on_rgb888(const Rgb888*) override { draw_line<3>(*this); }
    void on_rgba8888(const Rgba8888*) override { draw_line<4>(*this); }
    void on_rgbx8888(const Rgbx8888*) override { draw_line<4>(*this); }
};

}  // namespace

template <class Self>
template <class F>
void detail::LineOp<Self>::enter() {
    // The pixel size is still unknown here; it is settled by the callback that apply makes on
    // impl.
    Self& self = static_cast<Self&>(*this);
    LineImplementation<Self, F> impl(self);
    self.target->apply(impl);
}

// The body of enter is in this source file, so its users are instantiated here; a further line
// operation needs its own line.
template class detail::ColourEntries<detail::LineOp<UOpHLineStd>, UOp>;
template class detail::ColourEntries<detail::LineOp<UOpVLineStd>, UOp>;
template class detail::ColourEntries<detail::LineOp<UOpLineStd>, UOp>;

}  // namespace orvex::g
