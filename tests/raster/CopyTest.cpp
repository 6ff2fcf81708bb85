#include "m/exception.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::put;
using raster_test::raw;

namespace {

struct PairCase {
    int source_kind;
    std::uint32_t source;
    int target_kind;
    std::uint32_t before;
    std::uint32_t expected;
};

std::string name_of(const ::testing::TestParamInfo<PairCase>& info) {
    return "S" + std::to_string(info.param.source_kind) + "T" + std::to_string(info.param.target_kind) + "_" +
           std::to_string(info.index);
}

}  // namespace

class CopyPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(CopyPair, WritesPairRule) {
    const PairCase& c = GetParam();
    auto source = make(2, 2, c.source_kind, c.source);
    auto target = make(3, 3, c.target_kind, c.before);
    target->copy_from(1, 1, *source, nullptr);
    EXPECT_EQ(raw(*target, 1, 1), c.expected) << std::hex << raw(*target, 1, 1);
    EXPECT_EQ(raw(*target, 2, 2), c.expected);
    EXPECT_EQ(raw(*target, 0, 0), c.before);
    EXPECT_EQ(raw(*target, 2, 0), c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CopyPair,
    ::testing::Values(
        PairCase{kind_rgb888, 0x123456, kind_rgbx8888, 0xAB000000, 0xAB123456},
        PairCase{kind_rgb888, 0x123456, kind_rgba8888, 0x00000000, 0xFF123456},
        PairCase{kind_rgb888, 0x123456, kind_rgb888, 0x000000, 0x123456},
        PairCase{kind_rgba8888, 0x80112233, kind_rgbx8888, 0x00000000, 0x80112233},
        PairCase{kind_rgbx8888, 0xAB112233, kind_rgba8888, 0x00000000, 0xFF112233},
        PairCase{kind_rgbx8888, 0xAB112233, kind_rgbx8888, 0x00000000, 0xAB112233},
        PairCase{kind_rgbx8888, 0xAB112233, kind_rgb888, 0x000000, 0x112233},
        PairCase{kind_rgb565, 0x07E0, kind_rgbx8888, 0xAB000000, 0xAB00FF00},
        PairCase{kind_rgba5551, 0x03E0, kind_rgbx8888, 0x12345678, 0x1200FF00},
        PairCase{kind_rgbx8888, 0x0000FF00, kind_rgba5551, 0x0000, 0x83E0},
        PairCase{kind_rgba8888, 0x7F123456, kind_rgba5551, 0x0000, 0x08CA},
        PairCase{kind_rgba8888, 0x80123456, kind_rgba5551, 0x0000, 0x88CA},
        PairCase{kind_rgb565, 0x001F, kind_rgba4444, 0x0000, 0xF00F},
        PairCase{kind_rgb565, 0xF800, kind_rgba4444, 0x0000, 0xFF00},
        PairCase{kind_rgb565, 0xFFFF, kind_rgba4444, 0x0000, 0xFFFF},
        PairCase{kind_rgbx5551, 0x801F, kind_rgbx4444, 0x5000, 0x500F},
        PairCase{kind_rgba5551, 0x7FFF, kind_rgbx5551, 0x8000, 0xFFFF},
        PairCase{kind_rgbx5551, 0x7FFF, kind_rgbx5551, 0x8000, 0x7FFF},
        PairCase{kind_rgba4444, 0x8F00, kind_rgba8888, 0x00000000, 0x88FF0000},
        PairCase{kind_rgba4444, 0x7FFF, kind_rgba5551, 0x8000, 0x7FFF},
        PairCase{kind_rgba5551, 0x8000, kind_rgba4444, 0x0000, 0xF000},
        PairCase{kind_rgba5551, 0x0000, kind_rgba8888, 0xFFFFFFFF, 0x00000000},
        PairCase{kind_rgbx4444, 0xF0F0, kind_rgbx4444, 0x0000, 0xF0F0},
        PairCase{kind_rgbx4444, 0xF0F0, kind_rgba4444, 0x0000, 0xF0F0},
        PairCase{kind_rgbx4444, 0xF0F0, kind_rgb565, 0x0000, 0x07E0},
        PairCase{kind_rgba4444, 0x1234, kind_rgbx4444, 0xA000, 0xA234},
        PairCase{kind_rgb888, 0xFFFFFF, kind_rgbx4444, 0x9000, 0x9FFF},
        PairCase{kind_rgb888, 0x080000, kind_rgb565, 0x0000, 0x0800},
        PairCase{kind_rgba8888, 0x12345678, kind_rgba8888, 0x00000000, 0x12345678},
        PairCase{kind_rgba8888, 0x12345678, kind_rgba4444, 0x0000, 0x1357}),
    name_of);

TEST(Copy, SourceKeyLeavesOutMatchingPixels) {
    struct Case {
        int kind;
        std::uint32_t key;
        std::uint32_t pixel;
        bool copied;
    };
    const Case cases[] = {
        {kind_rgbx8888, 0x00102030, 0xFF102030, false},
        {kind_rgba8888, 0x00102030, 0xFF102030, true},
        {kind_rgbx5551, 0x7C00, 0xFC00, false},
        {kind_rgba5551, 0x7C00, 0xFC00, true},
        {kind_rgbx4444, 0x0F00, 0xAF00, false},
        {kind_rgba4444, 0x0F00, 0xAF00, true},
        {kind_rgb565, 0x1234, 0x1234, false},
        {kind_rgb888, 0xFF123456, 0x123456, false},
    };
    for (const Case& c : cases) {
        auto source = make(2, 1, c.kind, c.pixel);
        put(*source, 1, 0, 0x0001);
        source->set_color_key(c.key);
        auto target = make(2, 1, kind_rgba8888, 0x5A5A5A5A);
        target->copy_from(0, 0, *source, nullptr);
        EXPECT_EQ(raw(*target, 0, 0) != 0x5A5A5A5Au, c.copied) << "kind " << c.kind;
        EXPECT_NE(raw(*target, 1, 0), 0x5A5A5A5Au) << "kind " << c.kind;
    }
}

TEST(Copy, PalettedSourceConvertsEntriesAndHonoursKey) {
    std::uint8_t entries[8 * 4];
    for (int i = 0; i < 8; ++i) {
        entries[i * 4 + 0] = std::uint8_t(i * 10);      // B
        entries[i * 4 + 1] = std::uint8_t(i * 20);      // G
        entries[i * 4 + 2] = std::uint8_t(i * 30);      // R
        entries[i * 4 + 3] = std::uint8_t(i * 30 + 1);  // A
    }
    Palette pal(kind_rgba8888, 8, entries);
    auto source = make(8, 1, PelFmt(kind_index8, &pal));
    for (int i = 0; i < 8; ++i)
        put(*source, i, 0, std::uint32_t(i));
    source->set_color_key(5);
    auto target = make(8, 1, kind_rgbx8888, 0xEEEEEEEE);
    target->copy_from(0, 0, *source, nullptr);
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t entry = std::uint32_t(i * 30 + 1) << 24 | std::uint32_t(i * 30) << 16 |
                                    std::uint32_t(i * 20) << 8 | std::uint32_t(i * 10);
        EXPECT_EQ(raw(*target, i, 0), i == 5 ? 0xEEEEEEEEu : (entry & 0x00FFFFFFu)) << i;
    }

    // A key above 255 leaves nothing out of a paletted source.
    source->set_color_key(261);
    auto t565 = make(8, 1, kind_rgb565, 0xAAAA);
    t565->copy_from(0, 0, *source, nullptr);
    EXPECT_EQ(raw(*t565, 5, 0), pal.entry_as(5, kind_rgb565));
    EXPECT_EQ(raw(*t565, 7, 0), pal.entry_as(7, kind_rgb565));
}

TEST(Copy, PalettedIndexPastEndLeavesTargetAlone) {
    const std::uint8_t entries[] = {0x11, 0x22, 0x33, 0x44};
    Palette pal(kind_rgba8888, 1, entries);
    auto source = make(2, 1, PelFmt(kind_index8, &pal), 0);
    put(*source, 1, 0, 200);
    auto target = make(2, 1, kind_rgba8888, 0x5A5A5A5A);
    target->copy_from(0, 0, *source, nullptr);
    EXPECT_EQ(raw(*target, 0, 0), 0x44332211u);
    EXPECT_EQ(raw(*target, 1, 0), 0x5A5A5A5Au);
}

TEST(Copy, IndexToIndexCopiesIndicesWithLowByteKey) {
    const std::uint8_t entries[] = {0, 0, 0, 0};
    Palette pal(kind_rgbx8888, 1, entries);
    auto source = make(3, 1, kind_index8);
    put(*source, 0, 0, 4);
    put(*source, 1, 0, 5);
    put(*source, 2, 0, 6);
    source->set_color_key(261);  // low byte 5
    auto plain = make(3, 1, kind_index8, 9);
    plain->copy_from(0, 0, *source, nullptr);
    EXPECT_EQ(raw(*plain, 0, 0), 4u);
    EXPECT_EQ(raw(*plain, 1, 0), 9u);
    EXPECT_EQ(raw(*plain, 2, 0), 6u);
    auto paletted = make(3, 1, PelFmt(kind_index8, &pal), 9);
    source->clear_color_key();
    paletted->copy_from(0, 0, *source, nullptr);
    EXPECT_EQ(raw(*paletted, 1, 0), 5u);
}

TEST(Copy, UnsupportedPairsDoNothingOrThrow) {
    auto rgb = make(2, 2, kind_rgb888, 0x123456);
    auto index = make(2, 2, kind_index8, 7);
    index->copy_from(0, 0, *rgb, nullptr);
    EXPECT_EQ(raw(*index, 0, 0), 7u);

    auto opaque = make(2, 2, kind_opaque32, 0x01020304);
    EXPECT_NO_THROW(opaque->copy_from(0, 0, *rgb, nullptr));
    EXPECT_EQ(raw(*opaque, 1, 1), 0x01020304u);

    auto t565 = make(2, 2, kind_rgb565, 0x1111);
    for (int kind : {kind_opaque16, kind_opaque32, kind_opaque2x8, kind_index8}) {
        auto src = make(2, 2, kind, 0);
        try {
            t565->copy_from(0, 0, *src, nullptr);
            ADD_FAILURE() << "kind " << kind << " was copied";
        } catch (const orvex::Exception& e) {
            EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
        }
        EXPECT_EQ(raw(*t565, 0, 0), 0x1111u);
    }

    auto none = make(2, 2, kind_none, 0x55555555);
    EXPECT_NO_THROW(none->copy_from(0, 0, *rgb, nullptr));
    EXPECT_EQ(raw(*none, 0, 0), 0x55555555u);
    EXPECT_NO_THROW(t565->copy_from(0, 0, *none, nullptr));
    EXPECT_EQ(raw(*t565, 0, 0), 0x1111u);
}

TEST(Copy, ZeroWidthSourceRectangleWritesNothing) {
    auto source = make(3, 3, kind_rgb565, 0x2222);
    auto target = make(3, 3, kind_rgb565, 0x1111);
    const Rect2 empty{1, 0, 1, 3};
    target->copy_from(0, 0, *source, &empty);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(raw(*target, x, y), 0x1111u);
}

TEST(Copy, SourceRectangleLandsAtTargetPoint) {
    auto source = make(4, 4, kind_rgba8888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            put(*source, x, y, std::uint32_t(y * 4 + x));
    auto target = make(4, 4, kind_rgba8888, 0xFFFFFFFF);
    const Rect2 part{1, 2, 3, 4};
    target->copy_from(0, 1, *source, &part);
    EXPECT_EQ(raw(*target, 0, 1), 9u);
    EXPECT_EQ(raw(*target, 1, 1), 10u);
    EXPECT_EQ(raw(*target, 0, 2), 13u);
    EXPECT_EQ(raw(*target, 1, 2), 14u);
    EXPECT_EQ(raw(*target, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(raw(*target, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(raw(*target, 0, 3), 0xFFFFFFFFu);
}

TEST(Copy, OverlappingCopyWithinOneImageReadsWrittenPixels) {
    auto img = make(4, 1, kind_rgb565, 0);
    put(*img, 0, 0, 1);
    put(*img, 1, 0, 2);
    put(*img, 2, 0, 3);
    put(*img, 3, 0, 4);
    const Rect2 src{0, 0, 3, 1};
    img->copy_from(1, 0, *img, &src);
    EXPECT_EQ(raw(*img, 0, 0), 1u);
    EXPECT_EQ(raw(*img, 1, 0), 1u);
    EXPECT_EQ(raw(*img, 2, 0), 1u);
    EXPECT_EQ(raw(*img, 3, 0), 1u);
}

// Rows longer than one 64-byte piece, with a tail, land whole at an offset;
// within one image a 32-bit copy still reads the pixels it wrote.
TEST(Copy, LongRowsLandWholeAndOverlapStillPropagates) {
    auto source = make(70, 3, kind_rgba8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x)
            put(*source, x, y, std::uint32_t(y * 1000 + x) * 2654435761u);
    auto target = make(75, 4, kind_rgba8888, 0xABABABAB);
    target->copy_from(3, 1, *source, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 75; ++x) {
            const bool inside = y >= 1 && x >= 3 && x < 73;
            ASSERT_EQ(raw(*target, x, y), inside ? raw(*source, x - 3, y - 1) : 0xABABABABu) << x << ", " << y;
        }
    auto img = make(40, 1, kind_rgba8888, 0);
    put(*img, 0, 0, 0x01020304);
    const Rect2 src{0, 0, 39, 1};
    img->copy_from(1, 0, *img, &src);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(raw(*img, x, 0), 0x01020304u) << x;
}
