/*
 * Scales small images with known pixels through assign_scaled and checks the results by
 * hand-worked numbers. Filter 0 takes the nearest pixel, 1 to 4 interpolate or average, and other
 * values only resize; an unchanged size is a plain copy whatever the filter. Pixels equal to the
 * colour key count as void and are left out of averages. Most interpolation cases use grey
 * pictures, where reading the blue channel is enough.
 */
#include "m/g/raster/image.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::put;
using raster_test::raw;

namespace {

// Expects 0 to 255; a larger value would spill into the next channel.
std::uint32_t grey(std::uint32_t v) { return v << 16 | v << 8 | v; }

// Rgbx8888 image whose pixel (x, y) is grey(levels[y][x]).
std::unique_ptr<ImageRow> grey_image(const std::vector<std::vector<std::uint32_t>>& levels) {
    // The first row sets the width, so levels must not be empty and no row may be longer than the
    // first.
    auto img = make(int(levels[0].size()), int(levels.size()), kind_rgbx8888);
    for (std::size_t y = 0; y < levels.size(); ++y)
        for (std::size_t x = 0; x < levels[y].size(); ++x)
            put(*img, int(x), int(y), grey(levels[y][x]));
    return img;
}

std::uint32_t blue(const ImageRow& img, int x, int y) { return raw(img, x, y) & 0xFF; }

}  // namespace

TEST(AssignScaled, SameSizeIsExactCopyWithKey) {
    for (int filter : {0, 1, 4, 7}) {
        auto source = make(3, 2, kind_rgb565, 0x1234);
        put(*source, 2, 1, 0xF800);
        source->set_color_key(0xF800);
        ImageRow dst;
        dst.assign_scaled(*source, 3, 2, filter);
        EXPECT_EQ(dst.kind(), kind_rgb565);
        EXPECT_TRUE(dst.has_key());
        EXPECT_EQ(dst.key(), 0xF800u);
        EXPECT_EQ(dst.key_rgbx(), source->key_rgbx());
        EXPECT_EQ(raw(dst, 0, 0), 0x1234u);
        // The keyed copy skips this pixel, so its value can only come from the painting before it.
        EXPECT_EQ(raw(dst, 2, 1), 0xF800u);  // painted with the key before the keyed copy
    }
}

TEST(AssignScaled, SameSizeOntoItselfChangesNothing) {
    auto img = make(2, 2, kind_rgba8888, 0x11223344);
    std::uint8_t* bits = img->bits();
    img->assign_scaled(*img, 2, 2, 1);
    // The same pointer shows that the storage was neither replaced nor moved.
    EXPECT_EQ(img->bits(), bits);
    EXPECT_EQ(raw(*img, 1, 1), 0x11223344u);
}

TEST(AssignScaled, BoxAverageTruncates) {
    for (int filter = 1; filter <= 4; ++filter) {
        auto source = make(4, 4, kind_rgbx8888, 0);
        put(*source, 0, 0, 255u << 16);
        put(*source, 1, 0, 254u << 16);
        put(*source, 0, 1, 254u << 16);
        put(*source, 1, 1, 254u << 16);
        ImageRow dst;
        dst.assign_scaled(*source, 2, 2, filter);
        // The 2 x 2 block sums to 255 + 3 * 254 = 1017, and 1017 / 4 = 254.25 is stored as 254.
        // The mask leaves the X byte out of the comparison.
        EXPECT_EQ(raw(dst, 0, 0) & 0x00FFFFFF, 254u << 16) << filter;
        EXPECT_EQ(raw(dst, 1, 1) & 0x00FFFFFF, 0u);
    }
}

TEST(AssignScaled, KeyedBoxAverageSkipsVoidPixels) {
    const std::uint32_t key = 0x00FF00FF, red = 0x00FF0000;
    auto source = make(4, 2, kind_rgbx8888, key);
    put(*source, 1, 1, red);
    source->set_color_key(key);
    ImageRow dst;
    dst.assign_scaled(*source, 2, 1, 1);
    // Three of the four pixels in the left block are void, so the average is over the red one
    // alone and no key colour bleeds in. The right block is entirely void and gets the key value.
    EXPECT_EQ(raw(dst, 0, 0) & 0x00FFFFFF, red);
    EXPECT_EQ(raw(dst, 1, 0) & 0x00FFFFFF, key);
    // Only the same-size copy hands the key on; a scaled result may hold key-coloured pixels but
    // has no key set.
    EXPECT_FALSE(dst.has_key());
}

TEST(AssignScaled, EnlargingWrapsOrClamps) {
    auto source = grey_image({{0, 200}, {0, 200}});
    ImageRow wrapped;
    wrapped.assign_scaled(*source, 4, 2, 4);
    // Wrapping steps 2 / 4 = 0.5 column, so the last sample at 1.5 lies between 200 and the
    // wrapped 0, giving 100.
    const std::uint32_t expect_wrap[] = {0, 100, 200, 100};
    ImageRow clamped;
    clamped.assign_scaled(*source, 4, 2, 1);
    // Clamping steps (2 - 1) / 4 = 0.25 column, so the samples stop at 0.75 and 200 is never
    // reached.
    const std::uint32_t expect_clamp[] = {0, 50, 100, 150};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(blue(wrapped, x, 0), expect_wrap[x]) << x;
        EXPECT_EQ(blue(clamped, x, 0), expect_clamp[x]) << x;
        EXPECT_EQ(blue(clamped, x, 1), expect_clamp[x]) << x;
    }
}

TEST(AssignScaled, ReducingThreeToTwoWithWrap) {
    auto source = grey_image({{0, 100, 200}});
    ImageRow dst;
    dst.assign_scaled(*source, 2, 1, 4);
    // The step is 1.5 columns. 50 is the mean of columns 0 and 1; 175 is the mean of 150, the
    // value at position 1.5, and 200 in column 2.
    EXPECT_EQ(blue(dst, 0, 0), 50u);
    EXPECT_EQ(blue(dst, 1, 0), 175u);
}

TEST(AssignScaled, ClampedAxisOfSameSizeIsResampled) {
    auto source = grey_image({{0, 60, 120, 180}, {0, 60, 120, 180}, {0, 60, 120, 180}, {0, 60, 120, 180}});
    ImageRow dst;
    dst.assign_scaled(*source, 4, 3, 1);
    // The width stays 4, but the changed height sends both axes through resampling with a clamped
    // step of 3 / 4. Position 0.75 reads 45, and its mean with 60 in column 1 is 52.5, cut to 52;
    // position 1.5 reads 90, and its mean with 120 is 105; position 2.25 gives 135.
    const std::uint32_t expect[] = {0, 52, 105, 135};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(blue(dst, x, y), expect[x]) << x << "," << y;
}

TEST(AssignScaled, VoidPartnerTakesFullWeight) {
    const std::uint32_t key = 0x00FF00FF;
    auto source = make(2, 2, kind_rgbx8888, 0);
    put(*source, 0, 0, key);
    put(*source, 1, 0, grey(90));
    put(*source, 0, 1, grey(30));
    put(*source, 1, 1, grey(60));
    source->set_color_key(key);
    ImageRow dst;
    dst.assign_scaled(*source, 4, 4, 1);
    // (0, 0): corner at fraction 0 on a keyed pixel takes its right neighbour.
    EXPECT_EQ(raw(dst, 0, 0) & 0x00FFFFFF, grey(90));

    // A corner whose upper pair is all keyed takes the lower pair.
    put(*source, 1, 0, key);
    ImageRow lower;
    lower.assign_scaled(*source, 4, 4, 1);
    // The lower pair is 30 and 60, and column fraction 0 puts the full weight on the left one.
    EXPECT_EQ(raw(lower, 0, 0) & 0x00FFFFFF, grey(30));
    // Every sample void gives the key.
    auto all = make(2, 2, kind_rgbx8888, key);
    all->set_color_key(key);
    ImageRow keyed;
    keyed.assign_scaled(*all, 3, 3, 2);
    EXPECT_EQ(raw(keyed, 1, 1) & 0x00FFFFFF, key);
}

TEST(AssignScaled, Rgba5551AlphaNeedsEveryContributorOpaque) {
    auto source = make(2, 2, kind_rgba5551, 0xFFFF);
    put(*source, 1, 1, 0x7FFF);
    ImageRow dst;
    dst.assign_scaled(*source, 1, 1, 1);
    // Three of four pixels are opaque, so an averaged alpha would round up to 1; a single
    // transparent contributor clears the bit instead.
    EXPECT_EQ(raw(dst, 0, 0), 0x7FFFu);
}

TEST(AssignScaled, Rgba8888KeyWithFilterFourNeedsOpaqueAlpha) {
    const std::uint32_t key = 0x10203040;
    auto source = make(2, 1, kind_rgba8888, 0xFF203040);
    put(*source, 1, 0, 0x80000000);
    source->set_color_key(key);
    ImageRow four, one;
    four.assign_scaled(*source, 1, 1, 4);
    one.assign_scaled(*source, 1, 1, 1);
    // Filter 4: 0xFF203040 is void (colour equals the key's, alpha 255).
    EXPECT_EQ(raw(four, 0, 0), 0x80000000u);
    // Filter 1: no pixel equals the stored key, both are averaged.
    EXPECT_EQ(raw(one, 0, 0), 0xBF101820u);

    auto exact = make(2, 1, kind_rgba8888, key);
    put(*exact, 1, 0, 0x80000000);
    exact->set_color_key(key);
    ImageRow e1;
    // Here the first pixel equals the key in all 32 bits, alpha 0x10 included, so filter 1 treats
    // it as void too and only the second pixel counts.
    e1.assign_scaled(*exact, 1, 1, 1);
    EXPECT_EQ(raw(e1, 0, 0), 0x80000000u);
}

TEST(AssignScaled, NearestTakesCentrePixel) {
    auto source = make(4, 2, kind_rgb888);
    for (int x = 0; x < 4; ++x) {
        put(*source, x, 0, std::uint32_t(x + 1));
        put(*source, x, 1, std::uint32_t(x + 11));
    }
    ImageRow half;
    half.assign_scaled(*source, 2, 1, 0);
    // The centre of target column 0 maps to (0 + 0.5) * 4 / 2 = 1, and row 0 likewise maps to 1.
    EXPECT_EQ(raw(half, 0, 0), 12u);  // column 1, row 1
    EXPECT_EQ(raw(half, 1, 0), 14u);
    ImageRow wide;
    wide.assign_scaled(*source, 8, 2, 0);
    // Enlarging maps column x to (x + 0.5) / 2 rounded down: 0.25 and 0.75 give column 0, 1.25
    // gives column 1.
    EXPECT_EQ(raw(wide, 0, 0), 1u);
    EXPECT_EQ(raw(wide, 1, 0), 1u);
    EXPECT_EQ(raw(wide, 2, 0), 2u);
    EXPECT_EQ(raw(wide, 7, 1), 14u);
}

TEST(AssignScaled, IndexImagesScaleByNearestUnderEveryFilter) {
    const std::uint8_t entries[] = {0, 0, 0, 0, 1, 1, 1, 1};
    Palette pal(kind_rgba8888, 2, entries);
    auto source = make(2, 1, PelFmt(kind_index8, &pal), 0);
    put(*source, 1, 0, 1);
    // Indices are not colours, so a mix of two would name an unrelated entry; results must be 0 or
    // 1 under the interpolating filters too.
    for (int filter = 0; filter <= 4; ++filter) {
        ImageRow dst;
        dst.assign_scaled(*source, 4, 1, filter);
        ASSERT_NE(dst.format().palette(), nullptr);
        EXPECT_EQ(raw(dst, 0, 0), 0u);
        EXPECT_EQ(raw(dst, 1, 0), 0u);
        EXPECT_EQ(raw(dst, 2, 0), 1u);
        EXPECT_EQ(raw(dst, 3, 0), 1u);
    }
}

TEST(AssignScaled, KeyedIndexImageOfSameSizeIsPaintedWithKey) {
    auto source = make(2, 1, kind_index8, 3);
    put(*source, 1, 0, 7);
    source->set_color_key(3);
    ImageRow dst;
    EXPECT_NO_THROW(dst.assign_scaled(*source, 2, 1, 1));
    // Skipped by the keyed copy, so the 3 comes from painting, which must therefore work on an
    // index kind without a palette.
    EXPECT_EQ(raw(dst, 0, 0), 3u);
    EXPECT_EQ(raw(dst, 1, 0), 7u);
}

TEST(AssignScaled, UnknownFilterOnlyResizes) {
    auto source = make(2, 2, kind_rgb565, 0xFFFF);
    // These values are ignored only when the size changes; at equal size even an unknown filter
    // such as 7 copies the picture.
    for (int filter : {5, -1}) {
        ImageRow dst;
        dst.assign_scaled(*source, 3, 3, filter);
        EXPECT_EQ(dst.width(), 3);
        EXPECT_EQ(dst.kind(), kind_rgb565);
        EXPECT_EQ(raw(dst, 1, 1), 0u);  // fresh storage, not written
    }
}

TEST(AssignScaled, ScalingIntoItselfReadsATemporaryCopy) {
    auto img = grey_image({{0, 100, 200}});
    // Resizing the target first would discard the pixels still to be read. The values match those
    // of the separate-target case with the same row.
    img->assign_scaled(*img, 2, 1, 4);
    EXPECT_EQ(img->width(), 2);
    EXPECT_EQ(blue(*img, 0, 0), 50u);
    EXPECT_EQ(blue(*img, 1, 0), 175u);
}

TEST(AssignScaled, EmptyRequestWritesNothing) {
    auto source = make(2, 2, kind_rgb565, 0xFFFF);
    ImageRow dst;
    EXPECT_NO_THROW(dst.assign_scaled(*source, 0, 3, 1));
    EXPECT_EQ(dst.width(), 0);
    ImageRow from_empty;
    ImageRow empty;
    empty.reset(0, 0, PelFmt(kind_rgb565));
    // The target still gets its 2 x 2 storage, which stays zero because there is nothing to
    // sample.
    EXPECT_NO_THROW(from_empty.assign_scaled(empty, 2, 2, 1));
    EXPECT_EQ(raw(from_empty, 1, 1), 0u);
}

TEST(AssignScaled, OnePixelWideClampedSourceStaysInside) {
    auto source = make(1, 2, kind_rgba4444, 0xF123);
    ImageRow dst;
    // The clamped step across is (1 - 1) / 3 = 0, and there is no right neighbour to read. With a
    // uniform source, any value fetched from outside would change the result.
    dst.assign_scaled(*source, 3, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(raw(dst, x, y), 0xF123u);
}

// Shrinking both axes by factors that are not whole (no box average), every
// interpolating filter gives the same picture: no sample reaches past the last
// column or row, so wrapping and clamping never differ.
TEST(AssignScaled, ShrinkingBothAxesGivesOneResultForFiltersOneToFour) {
    std::vector<std::vector<std::uint32_t>> levels(4, std::vector<std::uint32_t>(5));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            levels[std::size_t(y)][std::size_t(x)] = std::uint32_t((x * 53 + y * 31) % 256);
    auto source = grey_image(levels);
    ImageRow first;
    first.assign_scaled(*source, 3, 3, 1);
    // Guards against an empty success: were the output flat, the filters would agree without
    // proving anything.
    bool varied = false;
    for (int filter = 2; filter <= 4; ++filter) {
        ImageRow dst;
        dst.assign_scaled(*source, 3, 3, filter);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(blue(dst, x, y), blue(first, x, y)) << "filter " << filter << " at " << x << ", " << y;
                varied = varied || blue(first, x, y) != blue(first, 0, 0);
            }
    }
    EXPECT_TRUE(varied) << "a picture that shows the resampling";
}
