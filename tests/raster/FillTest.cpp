/*
 * Checks that fill() stores a raw colour value at the width of the image's kind, stays inside the
 * given rectangle and refuses kinds that hold no direct colour. Images start with a known value
 * from make(), so raw() shows both what was written and what was left alone.
 */
#include "m/exception.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::raw;

TEST(Fill, WritesColourUnchangedAtKindWidth) {
    struct Case {
        int kind;
        std::uint32_t colour;
        std::uint32_t expected;
    };
    // The colour is cut to the low bits of the pixel and never converted: 0xABCD5678 becomes
    // 0x5678 in 16 bits. Unused X bits are stored as given, as 0x8001 and 0xAB102030 show.
    const Case cases[] = {
        {kind_rgb565, 0xABCD5678, 0x5678}, {kind_rgbx5551, 0xFFFF8001, 0x8001},
        {kind_rgba5551, 0x00017FFF, 0x7FFF}, {kind_rgbx4444, 0x1234F00F, 0xF00F},
        {kind_rgba4444, 0x00000123, 0x0123}, {kind_rgb888, 0xFF345678, 0x345678},
        {kind_rgba8888, 0x00FFFFFF, 0x00FFFFFF}, {kind_rgbx8888, 0xAB102030, 0xAB102030},
    };
    for (const Case& c : cases) {
        auto img = make(3, 2, c.kind, 0);
        img->fill(c.colour, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(raw(*img, x, y), c.expected) << "kind " << c.kind;
    }
}

TEST(Fill, Rgb888WritesBytesInMemoryOrder) {
    auto img = make(1, 1, kind_rgb888, 0);
    img->fill(0xEE345678, nullptr);
    EXPECT_EQ(img->bits()[0], 0x78);
    EXPECT_EQ(img->bits()[1], 0x56);
    EXPECT_EQ(img->bits()[2], 0x34);
}

// With three bytes per pixel and a pitch of 12, the last pixel occupies bytes 33 to 35 of 36, so a
// four-byte store there would not fit.
TEST(Fill, RectangleAtLastPixelTouchesNothingElse) {
    auto img = make(4, 3, kind_rgb888, 0x111111);
    const Rect2 last{3, 2, 4, 3};
    img->fill(0x222222, &last);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(raw(*img, x, y), (x == 3 && y == 2) ? 0x222222u : 0x111111u);
}

TEST(Fill, SubRectangleAndEmptyRectangle) {
    auto img = make(5, 5, kind_rgba4444, 0);
    // Right and bottom are exclusive: this covers x 1 to 3 on row 2 only.
    const Rect2 r{1, 2, 4, 3};
    img->fill(0xF0F0, &r);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(raw(*img, x, y), (y == 2 && x >= 1 && x < 4) ? 0xF0F0u : 0u);
    const Rect2 empty{2, 2, 2, 4};
    img->fill(0x1111, &empty);
    EXPECT_EQ(raw(*img, 2, 2), 0xF0F0u);
    // Pixel (2, 2) lies between these swapped corners, so a fill that reordered them would
    // overwrite it.
    const Rect2 inverted{4, 4, 1, 1};
    img->fill(0x1111, &inverted);
    EXPECT_EQ(raw(*img, 2, 2), 0xF0F0u);
}

TEST(Fill, UnsupportedKindsThrowAndStayUnchanged) {
    const std::uint8_t entries[] = {0, 0, 0, 0};
    Palette pal(kind_rgbx8888, 1, entries);
    auto paletted = make(2, 2, PelFmt(kind_index8, &pal), 3);
    // The palette decides before the kind does: plain kind_rgb565 can be filled, but with a
    // palette it is rejected.
    auto paletted565 = make(2, 2, PelFmt(kind_rgb565, &pal), 3);
    auto index = make(2, 2, kind_index8, 3);
    auto o16 = make(2, 2, kind_opaque16, 3);
    auto o32 = make(2, 2, kind_opaque32, 3);
    auto o2x8 = make(2, 2, kind_opaque2x8, 3);
    for (ImageRow* img : {paletted.get(), paletted565.get(), index.get(), o16.get(), o32.get(), o2x8.get()}) {
        try {
            img->fill(0x7F, nullptr);
            ADD_FAILURE() << "kind " << img->kind() << " was filled";
        } catch (const orvex::Exception& e) {
            EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
        }
        EXPECT_EQ(raw(*img, 1, 1), 3u);
    }
}

// Unlike the rejected kinds, kind_none makes fill() return quietly without writing.
TEST(Fill, KindNoneIsLeftAloneWithoutError) {
    auto img = make(2, 2, kind_none, 0x12345678);
    EXPECT_NO_THROW(img->fill(0, nullptr));
    EXPECT_EQ(raw(*img, 1, 1), 0x12345678u);
}
