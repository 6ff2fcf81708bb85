/*
 * Checks the image object itself: its storage and pitch, colour key, clipping, content bounds,
 * copying, cloning and locking. Tests that need known pixels create them with make() and put(),
 * call one Image or ImageRow method and compare raw() values or rectangles. State carries over
 * between calls on one image, so within a test the order of reset, key and clip calls matters.
 * Rectangles are half-open throughout: right and bottom lie one past the last pixel.
 */
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include "m/exception.h"

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::put;
using raster_test::raw;

// pixel() masks the unused top byte of rgbx8888 but returns the X bit of rgbx5551. It gives 0 for
// kind_opaque32 whatever is stored, and also for coordinates outside the image, so a 0 alone does
// not prove a black pixel.
TEST(Image, PixelReadsKindWidth) {
    auto x8 = make(2, 2, kind_rgbx8888, 0xFF102030);
    EXPECT_EQ(x8->pixel(1, 1), 0x00102030u);
    auto a8 = make(2, 2, kind_rgba8888, 0xFF102030);
    EXPECT_EQ(a8->pixel(1, 1), 0xFF102030u);
    auto w16 = make(2, 2, kind_rgbx5551, 0xFFFF);
    EXPECT_EQ(w16->pixel(0, 1), 0xFFFFu);
    auto i8 = make(2, 2, kind_index8, 0x7E);
    EXPECT_EQ(i8->pixel(0, 0), 0x7Eu);
    auto o32 = make(2, 2, kind_opaque32, 0x12345678);
    EXPECT_EQ(o32->pixel(0, 0), 0u);
    EXPECT_EQ(a8->pixel(-1, 0), 0u);
    EXPECT_EQ(a8->pixel(2, 0), 0u);
    EXPECT_EQ(a8->pixel(0, 5), 0u);
}

TEST(Image, NewImageHasNoKeyNoClipNoStorage) {
    ImageRow img;
    EXPECT_EQ(img.kind(), kind_none);
    EXPECT_FALSE(img.has_key());
    EXPECT_FALSE(img.clipping());
    EXPECT_EQ(img.bits(), nullptr);
    EXPECT_EQ(img.rect(), Rect2(0, 0, 0, 0));
}

// Pitch is width times bytes per pixel without padding: 5 * 3 = 15, 5 * 2 = 10, and kind_none
// counts four bytes, 7 * 4 = 28. A reset also drops the key and the clip, after which clip_rect()
// reports the whole new image.
TEST(Image, ResetComputesPitchAndClearsKey) {
    ImageRow img;
    img.reset(5, 3, PelFmt(kind_rgb888));
    EXPECT_EQ(img.pitch(), 15);
    img.set_color_key(0x123456);
    EXPECT_TRUE(img.has_key());
    img.reset(5, 3, PelFmt(kind_rgb565));
    EXPECT_EQ(img.pitch(), 10);
    EXPECT_FALSE(img.has_key());
    img.reset(7, 2, PelFmt(kind_none));
    EXPECT_EQ(img.pitch(), 28);
    const Rect2 clip{1, 1, 2, 2};
    img.set_clip_rect(&clip);
    img.reset(4, 4, PelFmt(kind_index8));
    EXPECT_EQ(img.clip_rect(), Rect2(0, 0, 4, 4));
}

TEST(Image, ResetRejectsBadSizesAndKinds) {
    ImageRow img;
    EXPECT_THROW(img.reset(-1, 3, PelFmt(kind_rgb565)), orvex::Exception);
    EXPECT_THROW(img.reset(3, -1, PelFmt(kind_rgb565)), orvex::Exception);
    EXPECT_THROW(img.reset(3, 3, PelFmt(13)), orvex::Exception);
    // The width alone is a valid int, but at four bytes per pixel the row size exceeds the 32-bit
    // range.
    EXPECT_THROW(img.reset(0x7FFFFFFF, 1, PelFmt(kind_rgba8888)), orvex::Exception);
    // Zero size is accepted, even after the failed resets. It leaves bits() null, so fill() has to
    // cope with an image that has no storage.
    img.reset(0, 0, PelFmt(kind_rgb565));
    EXPECT_EQ(img.bits(), nullptr);
    img.fill(0x1234, nullptr);  // nothing to write
}

// Setting a native key also derives its 32-bit form: green 0x07E0 widens to 0x0000FF00. Clearing
// only switches the key off and keeps the value. Setting the 32-bit form converts the other way
// and stores the argument unchanged, top byte included.
TEST(Image, ColourKeyForms) {
    auto img = make(1, 1, kind_rgb565);
    img->set_color_key(0x07E0);
    EXPECT_EQ(img->key(), 0x07E0u);
    EXPECT_EQ(img->key_rgbx(), 0x0000FF00u);
    img->clear_color_key();
    EXPECT_FALSE(img->has_key());
    EXPECT_EQ(img->key(), 0x07E0u);
    img->set_color_key_rgba(0xFF00FF00);
    EXPECT_EQ(img->key(), 0x07E0u);
    EXPECT_EQ(img->key_rgbx(), 0xFF00FF00u);
}

// Entries are stored blue first, so the last one is blue 200. The requested blue 0xF0 (240) is 40
// away from it and 240 away from black, hence index 2. key_rgbx() keeps the requested colour, not
// that of the chosen entry.
TEST(Image, ColourKeyRgbaOnPalettedImagePicksNearestEntry) {
    const std::uint8_t entries[] = {0, 0, 0, 0, 0, 0, 200, 0, 200, 0, 0, 0};  // black, red, blue
    Palette pal(kind_rgbx8888, 3, entries);
    ImageRow img;
    img.reset(2, 2, PelFmt(kind_index8, &pal));
    img.set_color_key_rgba(0xFF0000F0);
    EXPECT_EQ(img.key(), 2u);
    EXPECT_EQ(img.key_rgbx(), 0xFF0000F0u);
}

// One 10 by 10 image filled with background, with a single marked pixel; expected is the box
// around what counts as content.
struct BoundsCase {
    int kind;
    std::uint32_t background;
    std::uint32_t key;
    std::uint32_t mark;  // written at (3, 7)
    Rect2 expected;
};

class ContentBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ContentBounds, FindsPixelsThatDifferFromKey) {
    const BoundsCase& c = GetParam();
    auto img = make(10, 10, c.kind, c.background);
    img->set_color_key(c.key);
    img->clear_color_key();  // the stored key is used even when off
    put(*img, 3, 7, c.mark);
    // Starts with a value no case expects, so an image without content must actively write {0, 0,
    // 0, 0}.
    Rect2 out{9, 9, 9, 9};
    img->content_bounds(out);
    EXPECT_EQ(out, c.expected);
}

// Kinds with X bits ignore them: 0xFC00 equals the key 0x7C00 in rgbx5551 but not in rgba5551. For
// rgba8888 alpha decides instead of the key: the mark 0x01FF00FF equals its key and still counts,
// while a background with alpha 0 does not. The opaque kinds compare all stored bits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContentBounds,
    ::testing::Values(
        BoundsCase{kind_rgb565, 0xF81F, 0xF81F, 0x0001, {3, 7, 4, 8}},
        BoundsCase{kind_rgb565, 0xF81F, 0xF81F, 0xF81F, {0, 0, 0, 0}},
        BoundsCase{kind_rgbx8888, 0x00FF00FF, 0x00FF00FF, 0xAAFF00FF, {0, 0, 0, 0}},
        BoundsCase{kind_rgbx8888, 0x00FF00FF, 0x00FF00FF, 0x00FF00FE, {3, 7, 4, 8}},
        BoundsCase{kind_rgb888, 0x00FF00FF, 0x00FF00FF, 0x00FF01FF, {3, 7, 4, 8}},
        BoundsCase{kind_rgbx5551, 0x7C00, 0x7C00, 0xFC00, {0, 0, 0, 0}},
        BoundsCase{kind_rgbx4444, 0x0F00, 0x0F00, 0xAF00, {0, 0, 0, 0}},
        BoundsCase{kind_rgba5551, 0x7C00, 0x7C00, 0xFC00, {3, 7, 4, 8}},
        BoundsCase{kind_rgba8888, 0x00FF00FF, 0x01FF00FF, 0x01FF00FF, {3, 7, 4, 8}},
        BoundsCase{kind_rgba8888, 0x00123456, 0x0, 0x00654321, {0, 0, 0, 0}},
        BoundsCase{kind_index8, 5, 5, 6, {3, 7, 4, 8}},
        BoundsCase{kind_opaque16, 0x1111, 0x1111, 0x1112, {3, 7, 4, 8}},
        BoundsCase{kind_opaque32, 0x11111111, 0x11111111, 0x01111111, {3, 7, 4, 8}},
        BoundsCase{kind_opaque2x8, 0x1111, 0x1111, 0x2111, {3, 7, 4, 8}}));

// The two marks sit at opposite corners of the box, so each supplies two edges: left 1 and bottom
// 5 from (1, 4), top 2 and right 7 from (6, 2).
TEST(Image, ContentBoundsSpansAllContent) {
    auto img = make(8, 6, kind_rgb565, 0);
    put(*img, 1, 4, 0x1234);
    put(*img, 6, 2, 0x1234);
    Rect2 out;
    img->content_bounds(out);
    EXPECT_EQ(out, Rect2(1, 2, 7, 5));
}

// This differs from an image without content, for which the rectangle is set to zeros.
TEST(Image, ContentBoundsOfKindNoneLeavesRectangle) {
    auto img = make(2, 2, kind_none);
    Rect2 out{1, 2, 3, 4};
    img->content_bounds(out);
    EXPECT_EQ(out, Rect2(1, 2, 3, 4));
}

TEST(Image, CopyFromWritesExactlyTargetRectangle) {
    auto target = make(12, 10, kind_rgb565, 0x1111);
    auto source = make(4, 3, kind_rgb565, 0x2222);
    target->copy_from(5, 5, *source, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // A 4 by 3 source placed at (5, 5) covers x 5 to 8 and y 5 to 7.
            const bool inside = x >= 5 && x < 9 && y >= 5 && y < 8;
            EXPECT_EQ(raw(*target, x, y), inside ? 0x2222u : 0x1111u) << x << "," << y;
        }
}

TEST(Image, CloneCopiesPixelsAndFormatWithoutKey) {
    const std::uint8_t entries[] = {1, 2, 3, 4};
    Palette pal(kind_rgba8888, 1, entries);
    auto img = make(3, 2, PelFmt(kind_index8, &pal), 0);
    put(*img, 2, 1, 7);
    auto copy = img->clone();
    auto& row = static_cast<ImageRow&>(*copy);
    EXPECT_EQ(row.width(), 3);
    EXPECT_EQ(row.height(), 2);
    ASSERT_NE(row.format().palette(), nullptr);
    EXPECT_NE(row.format().palette(), &pal);
    EXPECT_EQ(raw(row, 2, 1), 7u);

    auto keyed = make(2, 1, kind_rgb565, 0x0F0F);
    put(*keyed, 1, 0, 0x1234);
    keyed->set_color_key(0x0F0F);
    auto kc = keyed->clone();
    auto& kr = static_cast<ImageRow&>(*kc);
    // The key is honoured while copying but is not carried over to the clone.
    EXPECT_FALSE(kr.has_key());
    EXPECT_EQ(raw(kr, 0, 0), 0u);  // key-coloured pixels are not copied; fresh storage is cleared
    EXPECT_EQ(raw(kr, 1, 0), 0x1234u);
}

TEST(Image, ClippingNarrowsFillAndCopy) {
    auto img = make(6, 6, kind_rgb565, 0);
    const Rect2 clip{2, 2, 4, 4};
    img->set_clip_rect(&clip);
    img->fill(0x5555, nullptr);
    auto src = make(6, 6, kind_rgb565, 0);
    // Each pixel encodes its own position, so the copy below reveals a wrong source offset as well
    // as a wrong extent. Clipping moves the first written pixel from (1, 1) to (2, 2), and the
    // source start must move along with it: target (2, 2) gets source (1, 1), value 0x11.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            put(*src, x, y, std::uint32_t(y * 16 + x));
    auto dst = make(6, 6, kind_rgb565, 0xFFFF);
    dst->set_clip_rect(&clip);
    dst->copy_from(1, 1, *src, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(raw(*img, x, y), inside ? 0x5555u : 0u);
            // target (x, y) receives source (x - 1, y - 1)
            EXPECT_EQ(raw(*dst, x, y), inside ? std::uint32_t((y - 1) * 16 + (x - 1)) : 0xFFFFu);
        }
    // An empty rectangle runs nothing while clipping is on.
    const Rect2 empty{3, 3, 3, 5};
    img->fill(0x7777, &empty);
    EXPECT_EQ(raw(*img, 3, 3), 0x5555u);
}

// No clip is set here; the image bounds alone do the narrowing. The fill rectangle shrinks to {0,
// 2, 4, 4}.
TEST(Image, OperationsOutsideTheImageAreNarrowed) {
    auto img = make(4, 4, kind_rgba8888, 0);
    const Rect2 wide{-3, 2, 100, 100};
    img->fill(0xFFFFFFFF, &wide);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(raw(*img, x, y), y >= 2 ? 0xFFFFFFFFu : 0u);
    auto src = make(3, 3, kind_rgba8888, 0x11223344);
    // Covers -1 to 1 on both axes, so only the upper left 2 by 2 pixels are written and (2, 2)
    // keeps the fill.
    img->copy_from(-1, -1, *src, nullptr);
    EXPECT_EQ(raw(*img, 0, 0), 0x11223344u);
    EXPECT_EQ(raw(*img, 1, 1), 0x11223344u);
    EXPECT_EQ(raw(*img, 2, 2), 0xFFFFFFFFu);
    img->copy_from(3, 3, *src, nullptr);
    EXPECT_EQ(raw(*img, 3, 3), 0x11223344u);
    // A source rectangle is narrowed to the source as well: of {2, 2, 9, 9} only pixel (2, 2)
    // exists in a 3 by 3 image, so one pixel is written.
    const Rect2 beyond{2, 2, 9, 9};
    img->copy_from(0, 3, *src, &beyond);
    EXPECT_EQ(raw(*img, 0, 3), 0x11223344u);
    EXPECT_EQ(raw(*img, 1, 3), 0xFFFFFFFFu);
}

TEST(Image, LockDeliversAddressAndPitch) {
    auto img = make(5, 4, kind_rgb888);
    Image::Lock lk(*img, lock_read_only);
    const Rect2 r{2, 3, 4, 4};
    img->lock(lk, &r, lock_read_only);
    // The address is that of the rectangle's first pixel, 3 * 15 + 2 * 3 = 51 bytes in. The pitch
    // stays that of the full image row, and the edges stay in image coordinates.
    EXPECT_EQ(lk.bits, img->bits() + 3 * 15 + 2 * 3);
    EXPECT_EQ(lk.pitch, 15);
    EXPECT_EQ(lk.left, 2);
    EXPECT_EQ(lk.bottom, 4);
}
