#include "PixelHelpers.h"

#include "sexy/Font.h"
#include "sexy/Graphics.h"

#include <gtest/gtest.h>

using namespace Sexy;
using pix::at;

namespace {

struct BlendCase {
    const char* name;
    int mode;
    uint32_t dest;
    uint32_t src;   // source pixel (colourise off)
    uint32_t want;
    bool alphaMax = false;
};

class BlendTable : public ::testing::TestWithParam<BlendCase> {};

// Rounding: channels are rounded to nearest; "over" is
// a = as + ad (1 - as), c = (cs as + cd ad (1 - as)) / a on straight colours.
TEST_P(BlendTable, OnePixel) {
    const BlendCase& c = GetParam();
    auto dest = pix::solid(1, 1, c.dest);
    dest->mAlphaMax = c.alphaMax;
    auto src = pix::solid(1, 1, c.src);
    Graphics g(dest.get());
    g.SetDrawMode(c.mode);
    g.DrawImage(src.get(), 0, 0);
    EXPECT_EQ(at(*dest, 0, 0), c.want) << std::hex << at(*dest, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendTable,
    ::testing::Values(
        // Normal onto a transparent pixel keeps the source colour and alpha.
        BlendCase{"over_transparent", DRAWMODE_NORMAL, 0x00000000, 0x80FF4020, 0x80FF4020},
        BlendCase{"over_transparent_coloured", DRAWMODE_NORMAL, 0x0000FF00, 0x40FF0000, 0x40FF0000},
        // Onto opaque: the usual mix, opaque result. 255*128/255 + 0*127/255
        BlendCase{"over_opaque", DRAWMODE_NORMAL, 0xFF000000, 0x80FFFFFF, 0xFF808080},
        BlendCase{"over_opaque_full", DRAWMODE_NORMAL, 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
        BlendCase{"transparent_source", DRAWMODE_NORMAL, 0xFF123456, 0x00FFFFFF, 0xFF123456},
        // Onto half-transparent: a = 128 + 128 * 127 / 255 = 191.75 -> 192;
        // red = (255 * 128 * 255 + 0) / (128 * 255 + 128 * 127) = 170.
        BlendCase{"over_half", DRAWMODE_NORMAL, 0x800000FF, 0x80FF0000, 0xC0AA0055},
        // Additive: cd + cs as, clamped; alpha unchanged.
        BlendCase{"additive", DRAWMODE_ADDITIVE, 0xFF204060, 0x80FFFFFF, 0xFFA0C0E0},
        BlendCase{"additive_clamps", DRAWMODE_ADDITIVE, 0x80C0C0C0, 0xFFFFFF80, 0x80FFFFFF},
        // Multiplicative: cd cs.
        BlendCase{"multiply", DRAWMODE_MULTIPLY, 0xFF80FF40, 0xFF808080, 0xFF408020},
        // Mode 3 replaces, alpha included.
        BlendCase{"replace", DRAWMODE_REPLACE, 0xFFFFFFFF, 0x40102030, 0x40102030},
        // Render-target rule: colour by SRCALPHA/INVSRCALPHA, alpha the larger.
        BlendCase{"alpha_max", DRAWMODE_NORMAL, 0x00000000, 0x80FFFFFF, 0x80808080, true},
        BlendCase{"alpha_max_keeps_dest", DRAWMODE_NORMAL, 0xC0000000, 0x80FFFFFF, 0xC0808080, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blend, FillRectUsesTheSameRules) {
    auto dest = pix::solid(2, 1, 0x00000000);
    Graphics g(dest.get());
    g.SetColor(Color(10, 20, 30, 100));
    g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(at(*dest, 0, 0), 0x640A141Eu);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(255, 0, 0, 255));
    g.FillRect(1, 0, 1, 1);
    EXPECT_EQ(at(*dest, 1, 0), 0x00FF0000u);
}

TEST(Blend, CustomBlendFactors) {
    auto dest = pix::solid(1, 1, 0xFF204060);
    auto src = pix::solid(1, 1, 0x80102030);
    Graphics g(dest.get());
    g.mSrcBlend = d3d9::BLEND_ONE;
    g.mDestBlend = d3d9::BLEND_ONE;
    g.DrawImage(src.get(), 0, 0);
    EXPECT_EQ(at(*dest, 0, 0), 0xFF306090u);
}

// Glyph coverage drawn into a cleared image keeps the text colour exactly,
// the coverage becoming alpha.
class CoverageFont : public Font {
public:
    explicit CoverageFont(MemoryImage* glyph) : mGlyph(glyph) {
        mAscent = 2;
        mHeight = 3;
    }
    int CharWidth(wchar_t) override { return mGlyph->mWidth; }
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect&) override {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(color);
        for (size_t i = 0; i < text.size(); ++i)
            g->DrawImage(mGlyph, x + int(i) * mGlyph->mWidth, y - mAscent);
        g->PopState();
    }
    MemoryImage* mGlyph;
};

TEST(Blend, GlyphIntoClearedImageKeepsItsColour) {
    auto glyph = std::make_unique<MemoryImage>(3, 1);
    pix::put(*glyph, 0, 0, 0xFFFFFFFF);
    pix::put(*glyph, 1, 0, 0x80FFFFFF);
    pix::put(*glyph, 2, 0, 0x10FFFFFF);
    CoverageFont font(glyph.get());
    MemoryImage text(6, 3);
    text.Clear();
    Graphics g(&text);
    g.SetFont(&font);
    g.SetColor(Color(200, 100, 50));
    g.DrawString(L"ab", 0, 2);
    EXPECT_EQ(at(text, 0, 0), 0xFFC86432u);
    EXPECT_EQ(at(text, 1, 0), 0x80C86432u);
    EXPECT_EQ(at(text, 2, 0), 0x10C86432u);
    EXPECT_EQ(at(text, 4, 0), 0x80C86432u);
    EXPECT_EQ(at(text, 0, 1), 0u);
    // The Graphics state is back as it was.
    EXPECT_FALSE(g.GetColorizeImages());
}

TEST(Blend, ReplaceModeThroughAMatrixResamplesAndReplaces) {
    // The pressed-button picture: a scaled copy drawn in mode 3 into a cleared image.
    auto src = pix::solid(10, 10, 0x80FF0000);
    MemoryImage dest(10, 10);
    dest.Fill(0xFF00FF00);
    Graphics g(&dest);
    g.SetDrawMode(DRAWMODE_REPLACE);
    SexyTransform2D m;
    m.Scale(0.5f, 0.5f);
    g.DrawImageMatrix(src.get(), m, 5, 5);
    EXPECT_EQ(at(dest, 5, 5), 0x80FF0000u);    // inside: replaced, alpha included
    EXPECT_EQ(at(dest, 3, 3), 0x80FF0000u);
    EXPECT_EQ(at(dest, 0, 0), 0xFF00FF00u);    // outside: untouched
    EXPECT_EQ(at(dest, 8, 8), 0xFF00FF00u);
}

} // namespace
