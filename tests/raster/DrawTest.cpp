/*
 * Pins down, in exact pixel values, how the draw operation mixes a source into a target by source
 * alpha. A test builds both images with make(), passes them through draw(), which blits the whole
 * source with an operation from new_draw(), and reads the result back with raw(). A parameterized
 * table covers pairs of colour kinds, and separate tests cover the colour key, agreement with
 * copy_from() and pairs outside the colour kinds.
 */
#include "m/exception.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::put;
using raster_test::raw;

namespace {

// Draws the whole source onto the target at (x, y).
void draw(Image& target, Image& source, int x = 0, int y = 0) {
    raster_test::blit_whole(target, source, [](ImageContext& ctx) { return ctx.new_draw(); }, x, y);
}

struct DrawCase {
    int source_kind;
    std::uint32_t source;
    int target_kind;
    std::uint32_t before;
    std::uint32_t expected;
};

}  // namespace

class DrawPair : public ::testing::TestWithParam<DrawCase> {};

// The two-pixel source lands at x = 1 in a three-pixel row, so pixels 1 and 2 must change alike
// while pixel 0 shows that nothing is written left of the start.
TEST_P(DrawPair, MixesByAlpha) {
    const DrawCase& c = GetParam();
    auto source = make(2, 1, c.source_kind, c.source);
    auto target = make(3, 1, c.target_kind, c.before);
    draw(*target, *source, 1, 0);
    EXPECT_EQ(raw(*target, 1, 0), c.expected) << std::hex << raw(*target, 1, 0);
    EXPECT_EQ(raw(*target, 2, 0), c.expected);
    EXPECT_EQ(raw(*target, 0, 0), c.before);
}

// Half alpha truncates: 255 * 0x80 / 256 is 127.5, hence 0x7F. The 4-bit alpha 8 widens to 0x88,
// and 255 * 0x88 / 256 gives 0x87. On rgbx4444 the same source ends at 7, not the 8 that cutting
// 0x87 to four bits would give. Partial alpha keeps the target's own alpha (0x40 stays), whereas
// opaque pixels set it, as in 0x8886.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DrawPair,
    ::testing::Values(
        DrawCase{kind_rgba8888, 0x00FFFFFF, kind_rgb888, 0x123456, 0x123456},
        DrawCase{kind_rgba8888, 0xFF102030, kind_rgbx8888, 0x00000000, 0xFF102030},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgb888, 0x000000, 0x7F7F7F},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgb888, 0xFFFFFF, 0xFEFEFE},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgba8888, 0x40000000, 0x407F7F7F},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgbx8888, 0xAB000000, 0xAB7F7F7F},
        DrawCase{kind_rgba5551, 0x7FFF, kind_rgb565, 0x1234, 0x1234},
        DrawCase{kind_rgba5551, 0xFC00, kind_rgb565, 0x1234, 0xF800},
        DrawCase{kind_rgba5551, 0xFC00, kind_rgbx8888, 0xAB000000, 0xABFF0000},
        DrawCase{kind_rgba4444, 0x8F00, kind_rgb888, 0x000000, 0x870000},
        DrawCase{kind_rgba4444, 0xFF00, kind_rgba4444, 0x1234, 0xFF00},
        DrawCase{kind_rgba4444, 0x8F00, kind_rgbx4444, 0xA000, 0xA700},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgb565, 0x0000, 0x7BEF},
        DrawCase{kind_rgba8888, 0x80FFFFFF, kind_rgba5551, 0x8000, 0xBDEF},
        DrawCase{kind_rgba8888, 0xFF102030, kind_rgba5551, 0x0000, 0x8886},
        DrawCase{kind_rgb565, 0x07E0, kind_rgbx8888, 0xAB000000, 0xAB00FF00},
        DrawCase{kind_rgbx8888, 0x00102030, kind_rgba8888, 0x00000000, 0xFF102030},
        DrawCase{kind_rgbx5551, 0x7FFF, kind_rgbx5551, 0x8000, 0x7FFF}));

// The two source pixels differ only in alpha, so the key comparison has to include it. The second
// is drawn, giving 255 * 0x81 / 256 = 0x80 per channel.
TEST(Draw, KeySkipsExactMatchOnly) {
    auto source = make(2, 1, kind_rgba8888, 0x80FFFFFF);
    put(*source, 1, 0, 0x81FFFFFF);
    source->set_color_key(0x80FFFFFF);
    auto target = make(2, 1, kind_rgb888, 0x000000);
    draw(*target, *source);
    EXPECT_EQ(raw(*target, 0, 0), 0u);
    EXPECT_EQ(raw(*target, 1, 0), 0x808080u);

    auto s16 = make(1, 1, kind_rgba4444, 0xFF00);
    s16->set_color_key(0xABCDFF00);  // compared over the low 16 bits
    auto t16 = make(1, 1, kind_rgb565, 0x1111);
    draw(*t16, *s16);
    EXPECT_EQ(raw(*t16, 0, 0), 0x1111u);
}

TEST(Draw, SourcesWithoutAlphaMatchTheCopy) {
    // Relies on the colour kinds being consecutive constants from kind_rgb888 to kind_rgba4444.
    for (int target_kind = kind_rgb888; target_kind <= kind_rgba4444; ++target_kind) {
        auto source = make(2, 2, kind_rgb565, 0x07E0);
        put(*source, 1, 1, 0xF81F);
        source->set_color_key(0xF81F);
        auto drawn = make(2, 2, target_kind, 0x0000A5A5);
        auto copied = make(2, 2, target_kind, 0x0000A5A5);
        draw(*drawn, *source);
        copied->copy_from(0, 0, *source, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(raw(*drawn, x, y), raw(*copied, x, y)) << "kind " << target_kind;
    }
}

TEST(Draw, UnsupportedPairs) {
    auto o32 = make(1, 1, kind_opaque32, 0);
    auto t565 = make(1, 1, kind_rgb565, 0x1111);
    EXPECT_THROW(draw(*t565, *o32), orvex::Exception);
    EXPECT_EQ(raw(*t565, 0, 0), 0x1111u);
    auto rgba = make(1, 1, kind_rgba8888, 0xFFFFFFFF);
    auto o16 = make(1, 1, kind_opaque16, 0x2222);
    // A target of kind 10 ignores a colour source silently, while the reverse direction above
    // throws.
    EXPECT_NO_THROW(draw(*o16, *rgba));
    EXPECT_EQ(raw(*o16, 0, 0), 0x2222u);
    auto index = make(1, 1, kind_index8, 4);
    auto isrc = make(1, 1, kind_index8, 9);
    draw(*index, *rgba);
    EXPECT_EQ(raw(*index, 0, 0), 4u);
    // Between index images the index itself is copied, with no colour mixing.
    draw(*index, *isrc);
    EXPECT_EQ(raw(*index, 0, 0), 9u);
}
