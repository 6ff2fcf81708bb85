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

// Blends the whole source onto the target at (x, y).
void blend(Image& target, Image& source, std::uint32_t alpha, int x = 0, int y = 0) {
    raster_test::blit_whole(target, source, [alpha](ImageContext& ctx) { return ctx.new_alpha_k(alpha); }, x, y);
}

struct BlendCase {
    int source_kind;
    std::uint32_t source;
    int target_kind;
    std::uint32_t before;
    std::uint32_t alpha;
    std::uint32_t expected;
};

}  // namespace

class BlendPair : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendPair, MixesAtOpacity) {
    const BlendCase& c = GetParam();
    auto source = make(2, 1, c.source_kind, c.source);
    auto target = make(3, 1, c.target_kind, c.before);
    blend(*target, *source, c.alpha, 1, 0);
    EXPECT_EQ(raw(*target, 1, 0), c.expected) << std::hex << raw(*target, 1, 0);
    EXPECT_EQ(raw(*target, 2, 0), c.expected);
    EXPECT_EQ(raw(*target, 0, 0), c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BlendPair,
    ::testing::Values(
        // Sum form: 200 over 100 at 128 gives 150; white over white 254.
        BlendCase{kind_rgb888, 0xC8C8C8, kind_rgb888, 0x646464, 128, 0x969696},
        BlendCase{kind_rgb888, 0xFFFFFF, kind_rgb888, 0xFFFFFF, 128, 0xFEFEFE},
        BlendCase{kind_rgb888, 0xFFFFFF, kind_rgb888, 0xFFFFFF, 255, 0xFFFFFF},
        BlendCase{kind_rgb888, 0x123456, kind_rgb888, 0x654321, 0, 0x654321},
        // Rgbx8888 from Rgbx8888 has no shortcut.
        BlendCase{kind_rgbx8888, 0x00FFFFFF, kind_rgbx8888, 0xAAFFFFFF, 255, 0xAAFEFEFE},
        BlendCase{kind_rgbx8888, 0x00C8C8C8, kind_rgbx8888, 0xAA000000, 255, 0xAAC7C7C7},
        BlendCase{kind_rgbx8888, 0x00C8C8C8, kind_rgbx8888, 0xAA123456, 0, 0xAA123456},
        // Rgb565 from Rgb565 interpolates.
        BlendCase{kind_rgb565, 0x0000, kind_rgb565, 0xF800, 255, 0x0000},
        BlendCase{kind_rgb565, 0xF800, kind_rgb565, 0x0000, 255, 0xF000},
        BlendCase{kind_rgb565, 0x2800, kind_rgb565, 0x3800, 200, 0x2800},
        BlendCase{kind_rgb565, 0x2800, kind_rgb565, 0x3800, 0, 0x3800},
        // Rgba8888 target keeps alpha except in a copy.
        BlendCase{kind_rgb565, 0xFFFF, kind_rgba8888, 0x40000000, 128, 0x407F7F7F},
        BlendCase{kind_rgb565, 0x07E0, kind_rgba8888, 0x40000000, 255, 0xFF00FF00},
        BlendCase{kind_rgba4444, 0x8F00, kind_rgba8888, 0x40000000, 255, 0x88FF0000},
        BlendCase{kind_rgb565, 0x07E0, kind_rgbx8888, 0xAB000000, 255, 0xAB00FF00},
        BlendCase{kind_rgba8888, 0x80112233, kind_rgbx8888, 0x00000000, 255, 0x80112233},
        // 16-bit targets keep their alpha or X bits while blending.
        BlendCase{kind_rgb888, 0xFFFFFF, kind_rgbx5551, 0x8000, 128, 0xBDEF},
        BlendCase{kind_rgb888, 0xFFFFFF, kind_rgba4444, 0x3000, 128, 0x3777},
        BlendCase{kind_rgba5551, 0x7FFF, kind_rgbx5551, 0x8000, 255, 0xFFFF},
        BlendCase{kind_rgbx5551, 0x7FFF, kind_rgbx5551, 0x8000, 255, 0x7FFF},
        BlendCase{kind_rgba8888, 0x7F123456, kind_rgba5551, 0x8000, 255, 0x08CA}));

TEST(Blend, KeyComparisonBySourceFormat) {
    auto x8 = make(2, 1, kind_rgbx8888, 0xFF102030);
    put(*x8, 1, 0, 0x00102031);
    x8->set_color_key(0x00102030);
    auto t1 = make(2, 1, kind_rgb888, 0);
    blend(*t1, *x8, 255);
    EXPECT_EQ(raw(*t1, 0, 0), 0u);
    EXPECT_EQ(raw(*t1, 1, 0), 0x102031u);

    auto a8 = make(1, 1, kind_rgba8888, 0xFF102030);
    a8->set_color_key(0x00102030);
    auto t2 = make(1, 1, kind_rgb888, 0);
    blend(*t2, *a8, 255);
    EXPECT_EQ(raw(*t2, 0, 0), 0x102030u);
}

TEST(Blend, PalettedSource) {
    const std::uint8_t entries[] = {0xC8, 0xC8, 0xC8, 0x00, 0x00, 0x00, 0xF8, 0x00};  // Rgbx8888 grey, red
    Palette pal(kind_rgbx8888, 2, entries);
    auto source = make(2, 1, PelFmt(kind_index8, &pal), 0);
    put(*source, 1, 0, 1);
    source->set_color_key(300);  // above 255: nothing is left out
    auto t888 = make(2, 1, kind_rgb888, 0x646464);
    blend(*t888, *source, 128);
    EXPECT_EQ(raw(*t888, 0, 0), 0x969696u);
    EXPECT_EQ(raw(*t888, 1, 0), 0xAE3232u);
    source->set_color_key(1);
    auto keyed = make(2, 1, kind_rgb888, 0x646464);
    blend(*keyed, *source, 128);
    EXPECT_EQ(raw(*keyed, 1, 0), 0x646464u);
    // Rgb565 from a paletted source interpolates: no shortcut at 255.
    source->clear_color_key();
    auto t565 = make(2, 1, kind_rgb565, 0x0000);
    blend(*t565, *source, 255);
    EXPECT_EQ(raw(*t565, 1, 0), 0xE800u);  // red 30 over 0 at 255 gives 29
}

TEST(Blend, RefusedKinds) {
    const std::uint8_t entries[] = {0, 0, 0, 0};
    Palette pal(kind_rgbx8888, 1, entries);
    auto rgb = make(1, 1, kind_rgb888, 0xFFFFFF);
    auto paletted = make(1, 1, PelFmt(kind_index8, &pal), 0);
    EXPECT_THROW(blend(*paletted, *rgb, 128), orvex::Exception);
    EXPECT_EQ(raw(*paletted, 0, 0), 0u);
    auto target = make(1, 1, kind_rgb565, 0x1234);
    for (int kind : {kind_index8, kind_opaque16, kind_opaque32, kind_opaque2x8}) {
        auto source = make(1, 1, kind, 0);
        try {
            blend(*target, *source, 128);
            ADD_FAILURE() << "kind " << kind;
        } catch (const orvex::Exception& e) {
            EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
        }
        EXPECT_EQ(raw(*target, 0, 0), 0x1234u);
    }
    auto o32 = make(1, 1, kind_opaque32, 7);
    EXPECT_THROW(blend(*o32, *rgb, 128), orvex::Exception);
}

// Rows of every length up to 13 pixels (whole groups of four and eight and
// the pixels after them) match the per-channel rule for the same-format
// 32-bit pairs: ((D * (256 - a)) >> 8) + ((S * a) >> 8), top byte kept; the
// Rgba8888 pair skips at 0 and copies at 255.
TEST(Blend, SameFormatRowsOfEveryLengthFollowTheChannelRule) {
    auto value = [](int x, int y, std::uint32_t seed) {
        return (std::uint32_t(x) * 2654435761u + std::uint32_t(y) * 40503u + seed) * 2246822519u;
    };
    for (int kind : {kind_rgba8888, kind_rgbx8888})
        for (std::uint32_t alpha : {0u, 1u, 77u, 128u, 254u, 255u})
            for (int w = 1; w <= 13; ++w) {
                auto source = make(w, 2, kind);
                auto target = make(w + 2, 2, kind);
                for (int y = 0; y < 2; ++y) {
                    for (int x = 0; x < w; ++x) put(*source, x, y, value(x, y, 1));
                    for (int x = 0; x < w + 2; ++x) put(*target, x, y, value(x, y, 7));
                }
                blend(*target, *source, alpha, 1, 0);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < w + 2; ++x) {
                        const std::uint32_t d = value(x, y, 7);
                        std::uint32_t expected = d;
                        if (x >= 1 && x <= w) {
                            const std::uint32_t s = value(x - 1, y, 1);
                            if (kind == kind_rgba8888 && alpha == 255) {
                                expected = s;
                            } else if (kind == kind_rgbx8888 || alpha != 0) {
                                expected = d & 0xFF000000u;
                                for (int shift : {0, 8, 16}) {
                                    const std::uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
                                    expected |= (((dc * (256 - alpha)) >> 8) + ((sc * alpha) >> 8)) << shift;
                                }
                            }
                        }
                        ASSERT_EQ(raw(*target, x, y), expected)
                            << "kind " << kind << " alpha " << alpha << " width " << w << " at " << x << ", " << y;
                    }
            }
}
