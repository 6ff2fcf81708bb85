/*
 * Checks pixel format conversion at three levels: the width change of a single channel, whole
 * pixels between kinds, and formats with a palette, including palette ownership, nearest colour
 * search and the cached converted entries. Pixels are handled as little-endian bytes, so a 32-bit
 * kind lies in memory as blue, green, red, then alpha or X. Expected values follow from scaling a
 * channel by the ratio of the two maxima and rounding to nearest.
 */
#include "m/g/raster/pel_fmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace orvex::g;

namespace {

// Lays the value out low byte first and always supplies four bytes, so narrower source kinds
// simply leave the upper ones unread.
std::uint32_t conv(std::uint32_t value, int from, int to) {
    std::uint8_t buf[4];
    for (int b = 0; b < 4; ++b)
        buf[b] = std::uint8_t(value >> (8 * b));
    return convert_pixel(buf, from, to);
}

}  // namespace

TEST(ChannelWidth, RoundsToNearest) {
    EXPECT_EQ((change_width<5, 8>(1)), 8u);
    // 3 * 255 / 31 is 24.7, so 25. Repeating the high bits instead would give 24 here, and 57 and
    // 44 in the next two checks.
    EXPECT_EQ((change_width<5, 8>(3)), 25u);
    EXPECT_EQ((change_width<5, 8>(7)), 58u);
    EXPECT_EQ((change_width<6, 8>(11)), 45u);
    // 4 * 31 / 255 is 0.49 and 5 * 31 / 255 is 0.61, so the step from 0 to 1 lies between them.
    EXPECT_EQ((change_width<8, 5>(4)), 0u);
    EXPECT_EQ((change_width<8, 5>(5)), 1u);
    for (std::uint32_t v = 0; v < 16; ++v)
        EXPECT_EQ((change_width<4, 8>(v)), v * 17);
    // One-bit alpha switches at half: 127 / 255 is just under 0.5 and 128 / 255 just over.
    for (std::uint32_t v = 0; v < 256; ++v)
        EXPECT_EQ((change_width<8, 1>(v)), v >= 128 ? 1u : 0u);
    for (std::uint32_t v = 0; v < 16; ++v)
        EXPECT_EQ((change_width<4, 1>(v)), v >= 8 ? 1u : 0u);
    EXPECT_EQ((change_width<1, 8>(1)), 255u);
    EXPECT_EQ((change_width<1, 4>(1)), 15u);
    EXPECT_EQ((change_width<1, 4>(0)), 0u);
    EXPECT_EQ((change_width<5, 6>(31)), 63u);
    EXPECT_EQ((change_width<6, 5>(63)), 31u);
}

struct ConvCase {
    std::uint32_t value;
    int from;
    int to;
    std::uint32_t expected;
};

class ConvertPixel : public ::testing::TestWithParam<ConvCase> {};

TEST_P(ConvertPixel, GivesValueOfTargetKind) {
    const ConvCase& c = GetParam();
    EXPECT_EQ(conv(c.value, c.from, c.to), c.expected)
        << std::hex << c.value << " from " << c.from << " to " << c.to;
}

// X bits are not read as alpha: the 0xAB of an Rgbx8888 pixel becomes 0xFF in Rgba8888 and 0 in
// Rgbx8888, whereas the 16-bit X kinds keep theirs when converted to the same kind. For 0x80123456
// to Rgba5551, red 18 gives 2, green 52 gives 6, blue 86 gives 10 and alpha 128 gives 1, so 0x8000
// + 0x0800 + 0xC0 + 0xA = 0x88CA. An opaque target kind, or an index source without a palette,
// yields 0.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConvertPixel,
    ::testing::Values(ConvCase{0xAB123456, kind_rgbx8888, kind_rgba8888, 0xFF123456},
                      ConvCase{0xAB123456, kind_rgbx8888, kind_rgbx8888, 0x00123456},
                      ConvCase{0x7F123456, kind_rgba8888, kind_rgba5551, 0x08CA},
                      ConvCase{0x80123456, kind_rgba8888, kind_rgba5551, 0x88CA},
                      ConvCase{0xFFFF, kind_rgb565, kind_rgb888, 0x00FFFFFF},
                      ConvCase{0x07E0, kind_rgb565, kind_rgbx8888, 0x0000FF00},
                      ConvCase{0x7FFF, kind_rgba4444, kind_rgba5551, 0x7FFF},
                      ConvCase{0x8FFF, kind_rgba4444, kind_rgba5551, 0xFFFF},
                      ConvCase{0x8000, kind_rgba5551, kind_rgba8888, 0xFF000000},
                      ConvCase{0x8000, kind_rgbx5551, kind_rgbx5551, 0x8000},
                      ConvCase{0x8000, kind_rgbx5551, kind_rgba5551, 0x8000},
                      ConvCase{0x0F0F, kind_rgbx4444, kind_rgbx4444, 0x0F0F},
                      ConvCase{0xF000, kind_rgbx4444, kind_rgbx4444, 0xF000},
                      ConvCase{0x001F, kind_rgb565, kind_rgba4444, 0xF00F},
                      ConvCase{0xF800, kind_rgb565, kind_rgba4444, 0xFF00},
                      ConvCase{0x07E0, kind_rgb565, kind_rgba4444, 0xF0F0},
                      ConvCase{0x00FFFFFF, kind_rgb888, kind_rgbx5551, 0x7FFF},
                      ConvCase{0x00040204, kind_rgb888, kind_rgb565, 0x0000},
                      ConvCase{0x00070307, kind_rgb888, kind_rgb565, 0x0821},
                      ConvCase{0x8F00, kind_rgba4444, kind_rgba8888, 0x88FF0000},
                      ConvCase{0x123456, kind_rgb888, kind_rgb888, 0x123456},
                      ConvCase{0x0000FF00, kind_rgbx8888, kind_rgba5551, 0x83E0},
                      ConvCase{0x03E0, kind_rgbx5551, kind_rgb565, 0x07E0},
                      ConvCase{0x123456, kind_rgb888, kind_opaque16, 0},
                      ConvCase{0x12, kind_index8, kind_rgba8888, 0}));

TEST(ConvertInto, KeepsTargetXBits) {
    const std::uint8_t src[3] = {0x56, 0x34, 0x12};  // Rgb888 0x123456
    std::uint8_t dst[2] = {0x00, 0x80};              // Rgbx5551 with bit 15 set
    // Unlike convert_pixel, which returns the X bit as 0, convert_into writes over an existing
    // pixel and leaves that pixel's X bits as they were.
    convert_into<Rgb888, Rgbx5551>(src, dst);
    EXPECT_EQ(load_pel<Rgbx5551>(dst) & 0x8000u, 0x8000u);
    EXPECT_EQ(load_pel<Rgbx5551>(dst) & 0x7FFFu, conv(0x123456, kind_rgb888, kind_rgbx5551));
    EXPECT_EQ(conv(0x123456, kind_rgb888, kind_rgbx5551) & 0x8000u, 0u);

    std::uint8_t x8[4] = {0, 0, 0, 0xAB};
    convert_into<Rgb888, Rgbx8888>(src, x8);
    EXPECT_EQ(load_pel<Rgbx8888>(x8), 0xAB123456u);
}

TEST(PelFmt, ConvertWithoutPaletteOrToOpaqueKindGivesZero) {
    EXPECT_EQ(PelFmt(kind_index8).convert(5, kind_rgba8888), 0u);
    EXPECT_EQ(PelFmt(kind_rgba8888).convert(0xFF102030, kind_opaque16), 0u);
    EXPECT_EQ(PelFmt(kind_rgb565).convert(0x07E0, kind_rgbx8888), 0x0000FF00u);
}

TEST(PelFmt, EncodeAndConvertThroughPalette) {
    const std::uint8_t entries[] = {0x00, 0x00, 0x00, 0x00, 0x30, 0x20, 0x10, 0x80};  // Rgba8888
    Palette pal(kind_rgba8888, 2, entries);
    PelFmt fmt(kind_index8, &pal);
    // Index 1 is looked up first and the entry is then converted; for Rgbx8888 its alpha 0x80 is
    // dropped.
    EXPECT_EQ(fmt.convert(1, kind_rgba8888), 0x80102030u);
    EXPECT_EQ(fmt.convert(1, kind_rgbx8888), 0x00102030u);
    EXPECT_EQ(fmt.convert(7, kind_rgba8888), 0u);  // past the end
    // Off by one in each colour channel from entry 1, so encode has to search for the nearest
    // entry instead of an equal one.
    const std::uint32_t near = 0xFF112131;
    EXPECT_EQ(fmt.encode(&near), 1u);
    const std::uint32_t c = 0x80123456;
    EXPECT_EQ(PelFmt(kind_rgba5551).encode(&c), 0x88CAu);
    EXPECT_EQ(PelFmt(kind_opaque32).encode(&c), 0u);
}

TEST(PelFmt, AssignmentCopiesForeignPalette) {
    const std::uint8_t entries[] = {0x11, 0x22, 0x33, 0x00};
    auto* foreign = new Palette(kind_rgbx8888, 1, entries);
    // A format built from a palette pointer only refers to it, while assignment makes a copy that
    // the target owns.
    PelFmt referring(kind_index8, foreign);
    {
        PelFmt copy;
        copy = referring;
        ASSERT_NE(copy.palette(), nullptr);
        EXPECT_NE(copy.palette(), foreign);
        EXPECT_TRUE(copy.owns_palette());
        EXPECT_EQ(copy.convert(0, kind_rgbx8888), 0x00332211u);
        // Self-assignment must not free the owned palette before copying from it.
        copy = copy;
        EXPECT_EQ(copy.convert(0, kind_rgbx8888), 0x00332211u);
        copy = PelFmt(kind_rgb565);
        EXPECT_EQ(copy.palette(), nullptr);
        // Takes an owned copy again, so that leaving the block destroys a palette owner; the
        // checks after it show that the foreign palette is untouched.
        copy = referring;
    }
    EXPECT_EQ(foreign->count(), 1u);
    EXPECT_EQ(foreign->entries()[0], 0x11);
    EXPECT_FALSE(referring.owns_palette());
    // The test owns this palette, since referring never took it over.
    delete foreign;
}

TEST(Palette, NearestIndexSearch) {
    // Rgbx8888 entries: black, red 100, red 101, exact (10, 20, 30).
    const std::uint8_t entries[] = {0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 101, 0, 30, 20, 10, 0};
    Palette pal(kind_rgbx8888, 4, entries);
    const std::uint32_t far = 0x00FFFFFF;
    // White is nearer to entry 2 than to black in plain distance, yet 0 comes back: a colour too
    // far from the entries falls back to index 0 instead of the closest one.
    EXPECT_EQ(pal.nearest_index(&far), 0);
    const std::uint32_t between = 0x00000000 | (200u << 8);  // green 200, far from all
    EXPECT_EQ(pal.nearest_index(&between), 0);
    // Red 99 is 1 away from entry 1 and 2 away from entry 2. The 0xFF in the top byte does not
    // disturb the match.
    const std::uint32_t red = 0xFF000000 | (99u << 16);
    EXPECT_EQ(pal.nearest_index(&red), 1);
    const std::uint32_t tie = 101u << 16 | 0;  // exact entry 2
    EXPECT_EQ(pal.nearest_index(&tie), 2);
    const std::uint32_t exact = 0x000A141E;
    EXPECT_EQ(pal.nearest_index(&exact), 3);
    Palette empty;
    EXPECT_EQ(empty.nearest_index(&exact), 0);

    // Two entries at the same distance: the lower index wins.
    const std::uint8_t pair[] = {0, 0, 40, 0, 0, 0, 60, 0};
    Palette two(kind_rgbx8888, 2, pair);
    const std::uint32_t mid = 50u << 16;
    EXPECT_EQ(two.nearest_index(&mid), 0);
}

TEST(Palette, NearestIndexWidensSmallEntries) {
    const std::uint16_t entries[] = {0x001F, 0xF800};  // Rgb565 blue, red
    Palette pal(kind_rgb565, 2, reinterpret_cast<const std::uint8_t*>(entries));
    // The 16-bit entry 0xF800 has to be widened to 0xFF0000 before the comparison; as raw numbers
    // the two would not match.
    const std::uint32_t red = 0x00FF0000;
    EXPECT_EQ(pal.nearest_index(&red), 1);
}

TEST(Palette, EntriesAsIsCachedPerKind) {
    const std::uint8_t entries[] = {0x00, 0xFF, 0x00, 0x7F, 0xFF, 0x00, 0x00, 0x80};  // Rgba8888
    Palette pal(kind_rgba8888, 2, entries);
    const std::uint8_t* a = pal.entries_as(kind_rgba5551);
    // The same pointer shows that the second request was served from the cache.
    EXPECT_EQ(pal.entries_as(kind_rgba5551), a);
    EXPECT_EQ(pal.cache_kind(), kind_rgba5551);
    // Entry 0 is green with alpha 0x7F, which rounds to 0; entry 1 is blue with alpha 0x80, which
    // rounds to 1 and sets bit 15.
    EXPECT_EQ(load_pel<Rgba5551>(a), 0x03E0u);
    EXPECT_EQ(load_pel<Rgba5551>(a + 2), 0x801Fu);
    // There is one cache, tagged with its kind, so asking for another kind replaces it; a is not
    // read after this point.
    const std::uint8_t* b = pal.entries_as(kind_rgb888);
    EXPECT_EQ(pal.cache_kind(), kind_rgb888);
    EXPECT_EQ(load_pel<Rgb888>(b), 0x00FF00u);
    EXPECT_EQ(load_pel<Rgb888>(b + 3), 0x0000FFu);
    Palette copy;
    copy = pal;
    // A copied palette takes the entries but not the converted cache.
    EXPECT_EQ(copy.cache_kind(), 0);
    EXPECT_EQ(copy.count(), 2u);
}

TEST(Palette, RgbBytes) {
    const std::uint8_t entries[] = {0x30, 0x20, 0x10, 0x80};
    Palette rgba(kind_rgba8888, 1, entries);
    std::uint8_t out[4] = {9, 9, 9, 9};
    rgba.rgb(out, 0);
    // The order is red, green, blue, the reverse of the bytes in memory, with alpha in the fourth
    // place.
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[1], 0x20);
    EXPECT_EQ(out[2], 0x30);
    EXPECT_EQ(out[3], 0x80);
    Palette rgbx(kind_rgbx8888, 1, entries);
    std::uint8_t out2[4] = {9, 9, 9, 9};
    rgbx.rgb(out2, 0);
    EXPECT_EQ(out2[2], 0x30);
    // Without alpha in the entries, the fourth output byte is left alone.
    EXPECT_EQ(out2[3], 9);
    Palette small(kind_rgb565, 1, entries);
    small.rgb(out, 0);
    // out still holds the bytes of the first call, so the zeros were really written for the 16-bit
    // palette.
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
}
