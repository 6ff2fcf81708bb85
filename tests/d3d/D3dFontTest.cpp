// Font textures: sheet sides, the glyph layout and the alpha upload.

#include "d3d_test_util.h"

#include "d3d/font.h"

#include <set>

namespace {

using namespace orvex::g::d3d;

class D3dFont : public d3dtest::LayerTest {
protected:
    // Every texel of level 0.
    std::vector<std::uint16_t> texels(Font& font) {
        // The surface is declared before the lock, so the lock is destroyed first, while the
        // surface it refers to still exists.
        auto surface = font.texture()->surface(0);
        orvex::g::Image::Lock lock(*surface, orvex::g::lock_read_only);
        surface->lock(lock, nullptr, orvex::g::lock_read_only);
        std::vector<std::uint16_t> out;
        // Pixels come out row by row without padding, so texel (x, y) is at y * width + x. The
        // pitch counts bytes and may exceed width * 2, which is why the row offset is added before
        // the cast to 16-bit texels.
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x)
                out.push_back(reinterpret_cast<const std::uint16_t*>(lock.bits + y * lock.pitch)[x]);
        return out;
    }
};

TEST_F(D3dFont, SheetSideFollowsTheSize) {
    start();
    // The sizes sit on both sides of each step: 20 still fits a side of 256 and 21 takes 512, 40
    // keeps 512 and 41 takes 1024.
    for (auto [size, side] : {std::pair{11, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}}) {
        Font font;
        font.create(device_.get(), "Arial", size, false, false, 32, 127);
        EXPECT_EQ(font.texture()->width(), side) << size;
        EXPECT_EQ(font.texture()->height(), side) << size;
        EXPECT_EQ(font.texture()->format(), D3DFMT_A4R4G4B4);
        EXPECT_EQ(font.texture()->pool(), D3DPOOL_MANAGED);
    }
}

TEST_F(D3dFont, GlyphsWrapOneRowBelowAndUploadAsAlpha) {
    start();
    Font font;
    font.create(device_.get(), "Arial", 40, true, false, 32, 127);
    const float side = 512.0f;
    // Rows: a glyph that starts a new row sits one pixel below the row above.
    int wraps = 0;
    // Starts at 33 because each glyph is compared with the one before it, and 32 is the first code
    // of the font.
    for (int code = 33; code <= 127; ++code) {
        const GlyphRect& prev = font.glyph(std::uint16_t(code - 1));
        const GlyphRect& g = font.glyph(std::uint16_t(code));
        ASSERT_NE(g, GlyphRect{}) << code;
        if (g.top == prev.top) {
            // Rectangles are fractions of the sheet, so times 512 they are texels. A glyph ending
            // at texel 100 puts its neighbour at 101, which leaves a free column between them.
            EXPECT_FLOAT_EQ(g.left * side, prev.right * side + 1) << code;
            continue;
        }
        ++wraps;
        EXPECT_EQ(g.left, 0.0f) << code;
        EXPECT_FLOAT_EQ(g.top * side, prev.bottom * side + 1) << code;
        // For example, a row ending at 490 and a glyph 30 wide give 490 + 30 + 1 = 521, more than
        // 512, so the wrap was due.
        EXPECT_GT((prev.right * side) + (g.right - g.left) * side + 1, side) << "wrapped only when it did not fit";
    }
    EXPECT_GE(wraps, 1);
    EXPECT_FLOAT_EQ(font.glyphs().space_width, (font.glyph(32).right - font.glyph(32).left) * side);
    EXPECT_GT(font.glyphs().space_width, 0.0f);
    EXPECT_EQ(font.glyph(31), GlyphRect{}) << "below the range";
    EXPECT_EQ(font.glyph(300), GlyphRect{});
    // Black became 0, full white 0xFFFF, everything else (v << 12) | 0x0FFF.
    std::set<std::uint16_t> values;
    for (std::uint16_t t : texels(font)) values.insert(t);
    EXPECT_TRUE(values.count(0));
    EXPECT_TRUE(values.count(0xFFFF));
    for (std::uint16_t v : values) EXPECT_TRUE(v == 0 || (v & 0x0FFF) == 0x0FFF) << std::hex << v;
}

TEST_F(D3dFont, SmallMaximumTextureShrinksTheSheet) {
    // The adapter has to be described before start() looks for one, and the script object lives
    // until the test ends.
    d3d9kit::AdapterScript script(d3dtest::scratch(), "adapter\nmax_texture 256 256\n"
                                                      "current 1024 768 60 X8R8G8B8\nmode X8R8G8B8 1024 768 60\n");
    start();
    Font font;
    // Size 21 takes a side of 512 on an unrestricted adapter, twice what this one allows.
    font.create(device_.get(), "Arial", 21, false, false, 32, 255);
    ASSERT_EQ(font.texture()->width(), 256);
    int placed = 0, dropped = 0;
    for (int code = 32; code <= 255; ++code) {
        const GlyphRect& g = font.glyph(std::uint16_t(code));
        // An empty rectangle marks a glyph that found no room in the sheet.
        if (g == GlyphRect{}) {
            ++dropped;
            continue;
        }
        ++placed;
        EXPECT_LE(g.right, 1.0f) << code;
        EXPECT_LE(g.bottom, 1.0f) << code;
    }
    EXPECT_GT(placed, 150) << "the font was scaled to the sheet it got";
    // 255 - 32 + 1 = 224 codes.
    EXPECT_EQ(placed + dropped, 224);
    // The rectangle of a glyph holds its ink in the sheet it really got.
    const auto all = texels(font);
    const GlyphRect& m = font.glyph('M');
    int ink = 0;
    // Counts the texels that are not 0 inside the rectangle of M, turned from fractions back into
    // texels of the 256 sheet.
    for (int y = int(m.top * 256); y < int(m.bottom * 256); ++y)
        for (int x = int(m.left * 256); x < int(m.right * 256); ++x) ink += all[std::size_t(y) * 256 + x] != 0;
    EXPECT_GT(ink, 10);
}

} // namespace
