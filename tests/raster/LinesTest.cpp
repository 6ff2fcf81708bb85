/*
 * Draws horizontal, vertical and free lines into small zeroed images and compares the set of
 * changed pixels with an expected set. The helpers build an image, take an operation from that
 * image's own context, run it and collect the pixels that differ from the background. Operations
 * belong to the context, so they go back to it whether drawing succeeds or throws. Regions are
 * left, top, right, bottom, with right and bottom exclusive.
 */
#include "m/exception.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace orvex::g;
using orvex::math::Point2;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::raw;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Applies an operation from the context to the image over a region (null:
// the whole image) and hands it back.
template <class O>
void run(Image& img, O* op, const Rect2* region = nullptr) {
    op->target = &img;
    // Only the pointer is stored, so the caller's rectangle must live until apply returns.
    op->rect = region;
    try {
        img.apply(*op);
    } catch (...) {
        // The refusal tests make apply throw on purpose; without this release the operation would
        // not return to its context.
        img.context().release_op(op);
        throw;
    }
    img.context().release_op(op);
}

// Scans the whole image, not just the region, so a pixel painted outside the clip shows up too. A
// pixel painted in the background value stays invisible, which is why the helpers draw 0xFFFF on
// 0.
Pixels drawn(const ImageRow& img, std::uint32_t background) {
    Pixels out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (raw(img, x, y) != background)
                out.insert({x, y});
    return out;
}

Pixels hline(int w, int x, int length, std::uint32_t pattern, const Rect2* region = nullptr) {
    // Three rows with the span on the middle one, so a write that strays to a neighbouring row
    // would land in the result.
    auto img = make(w, 3, kind_rgb565, 0);
    const Point2<int> start{x, 1};
    run(*img, img->context().new_hline(0xFFFF, &start, length, pattern), region);
    return drawn(*img, 0);
}

Pixels vline(int h, int y, int length, std::uint32_t pattern, const Rect2* region = nullptr) {
    auto img = make(3, h, kind_rgb565, 0);
    const Point2<int> start{1, y};
    run(*img, img->context().new_vline(0xFFFF, &start, length, pattern), region);
    return drawn(*img, 0);
}

Pixels line(int w, int h, float x0, float y0, float x1, float y1, const Rect2* region = nullptr) {
    auto img = make(w, h, kind_rgb565, 0);
    const float ends[4] = {x0, y0, x1, y1};
    run(*img, img->context().new_line(0xFFFF, ends, 0), region);
    return drawn(*img, 0);
}

Pixels row(std::initializer_list<int> xs, int y = 1) {
    Pixels out;
    for (int x : xs)
        out.insert({x, y});
    return out;
}

Pixels column(std::initializer_list<int> ys, int x = 1) {
    Pixels out;
    for (int y : ys)
        out.insert({x, y});
    return out;
}

}  // namespace

TEST(Lines, HorizontalSpans) {
    // The length is the offset to the far end, which is drawn too: 0 gives one pixel, 9 gives ten.
    EXPECT_EQ(hline(20, 4, 0, 0xFFFFFFFF), row({4}));
    EXPECT_EQ(hline(20, 0, 9, 0xFFFFFFFF), row({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(hline(20, 0, 9, 0x55555555), row({0, 2, 4, 6, 8}));
    EXPECT_EQ(hline(20, 10, -3, 0xFFFFFFFF), row({7, 8, 9, 10}));
    // Pattern bits count from the start point modulo 32, even when running left: x = 10 uses bit
    // 0, x = 9 is offset -1 and uses bit 31.
    EXPECT_EQ(hline(20, 10, -3, 0x80000001), row({9, 10}));
}

TEST(Lines, HorizontalSpanPatternSurvivesClipping) {
    const Rect2 wide{0, 0, 40, 3};
    // Bit 0 falls on offsets 0 and 32, that is x = -3 and x = 29; cutting off the left part must
    // not restart the pattern at x = 0.
    EXPECT_EQ(hline(40, -3, 40, 0x00000001, &wide), row({29}));
    const Rect2 narrow{5, 0, 16, 3};
    EXPECT_EQ(hline(40, -3, 40, 0x00000001, &narrow), Pixels{});
    const Rect2 right_of{30, 0, 40, 3};
    EXPECT_EQ(hline(40, 0, 20, 0xFFFFFFFF, &right_of), Pixels{});
    const Rect2 above{0, 0, 40, 1};  // the span's row is the exclusive bottom
    EXPECT_EQ(hline(40, 0, 5, 0xFFFFFFFF, &above), Pixels{});
}

TEST(Lines, VerticalSpans) {
    EXPECT_EQ(vline(20, 10, -5, 0x00000001), column({10}));
    const Rect2 top_half{0, 0, 3, 8};
    EXPECT_EQ(vline(20, 10, -5, 0x00000001, &top_half), Pixels{});
    const Rect2 cut{0, 0, 3, 10};
    EXPECT_EQ(vline(20, 10, -5, 0xFFFFFFFF, &cut), column({5, 6, 7, 8, 9}));
    // 0x21 has bits 0 and 5 set, hence rows 2 and 7.
    EXPECT_EQ(vline(20, 2, 5, 0x00000021), column({2, 7}));
    const Rect2 lower{0, 4, 2, 20};  // the span runs in the region's last column from above it
    EXPECT_EQ(vline(20, 0, 6, 0xFFFFFFFF, &lower), column({4, 5, 6}));
}

TEST(Lines, FreeLines) {
    // At x = 1 and x = 3 the exact y is 0.5 and 1.5, and the lower row is taken; swapping the ends
    // must not change that choice.
    const Pixels shallow{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    EXPECT_EQ(line(8, 8, 0, 0, 4, 2), shallow);
    EXPECT_EQ(line(8, 8, 4, 2, 0, 0), shallow);
    EXPECT_EQ(line(8, 8, 0, 0, 2, 4), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
    EXPECT_EQ(line(8, 8, 0, 0, 3, 3), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(line(8, 8, 0.5f, 0.5f, 3.5f, 0.5f), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(line(8, 8, 5, 5, 5, 5), (Pixels{{5, 5}}));
}

TEST(Lines, FreeLineIsCutAtRegionBorders) {
    const Rect2 region{2, 0, 6, 8};
    EXPECT_EQ(line(10, 8, -5, 3, 20, 3, &region), (Pixels{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    EXPECT_EQ(line(10, 8, 0, -4, 0, -1), Pixels{});
    // Lines running off the image are kept inside it.
    EXPECT_EQ(line(4, 4, -10, -10, 10, 10), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(Lines, StoreKindWidth) {
    auto x8 = make(2, 1, kind_rgbx8888, 0);
    const Point2<int> start{0, 0};
    // The value is stored raw, cut to the pixel size: four bytes keep 0xAB in the X byte, three
    // give 0x123456, two give 0x3456.
    run(*x8, x8->context().new_hline(0xAB123456, &start, 0, 0xFFFFFFFF));
    EXPECT_EQ(raw(*x8, 0, 0), 0xAB123456u);
    EXPECT_EQ(raw(*x8, 1, 0), 0u);
    auto rgb = make(2, 1, kind_rgb888, 0);
    run(*rgb, rgb->context().new_hline(0xAB123456, &start, 0, 0xFFFFFFFF));
    EXPECT_EQ(raw(*rgb, 0, 0), 0x123456u);
    EXPECT_EQ(raw(*rgb, 1, 0), 0u);
    auto w16 = make(1, 2, kind_rgba4444, 0);
    run(*w16, w16->context().new_vline(0xAB123456, &start, 1, 0xFFFFFFFF));
    EXPECT_EQ(raw(*w16, 0, 0), 0x3456u);
    EXPECT_EQ(raw(*w16, 0, 1), 0x3456u);
}

TEST(Lines, RefusedOnPalettedAndIndexImages) {
    const std::uint8_t entries[] = {0, 0, 0, 0};
    Palette pal(kind_rgbx8888, 1, entries);
    // A 16-bit kind is refused as well once it carries a palette.
    auto paletted = make(2, 2, PelFmt(kind_rgb565, &pal), 0);
    auto index = make(2, 2, kind_index8, 0);
    const Point2<int> start{0, 0};
    const float ends[4] = {0, 0, 1, 1};
    for (ImageRow* img : {paletted.get(), index.get()}) {
        EXPECT_THROW(run(*img, img->context().new_hline(1, &start, 1, ~0u)), orvex::Exception);
        EXPECT_THROW(run(*img, img->context().new_vline(1, &start, 1, ~0u)), orvex::Exception);
        EXPECT_THROW(run(*img, img->context().new_line(1, ends, 0)), orvex::Exception);
        EXPECT_EQ(raw(*img, 0, 0), 0u);
    }
    auto none = make(2, 2, kind_none, 0);
    EXPECT_NO_THROW(run(*none, none->context().new_line(1, ends, 0)));
    EXPECT_EQ(raw(*none, 0, 0), 0u);
}
