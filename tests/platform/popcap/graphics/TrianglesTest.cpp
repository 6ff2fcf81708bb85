#include "PixelHelpers.h"

#include "sexy/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Sexy;
using pix::at;

namespace {

struct Quad {
    TriVertex v[2][3];
};

// A quad over (x0, y0)..(x1, y1) with texture coordinates (u0, v0)..(u1, v1), clockwise triangles.
Quad quad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
          uint32_t color = 0xFFFFFFFF, float rhw = 1) {
    Quad q;
    TriVertex tl{x0, y0, 0, rhw, u0, v0, u0, v0, color};
    TriVertex tr{x1, y0, 0, rhw, u1, v0, u1, v0, color};
    TriVertex br{x1, y1, 0, rhw, u1, v1, u1, v1, color};
    TriVertex bl{x0, y1, 0, rhw, u0, v1, u0, v1, color};
    q.v[0][0] = tl;
    q.v[0][1] = tr;
    q.v[0][2] = br;
    q.v[1][0] = tl;
    q.v[1][1] = br;
    q.v[1][2] = bl;
    return q;
}

uint32_t texel(int x, int y) { return 0xFF000000u | (uint32_t(x) << 8) | uint32_t(y); }

TEST(Triangles, HalfPixelQuadReproducesTheTexture) {
    for (bool linear : {false, true}) {
        auto tex = pix::coords(16, 8);
        MemoryImage dest(20, 10);
        Graphics g(&dest);
        g.SetLinearBlend(linear);
        Quad q = quad(-0.5f, -0.5f, 15.5f, 7.5f);
        g.DrawTrianglesTex(tex.get(), q.v, 2);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(at(dest, x, y), x < 16 && y < 8 ? texel(x, y) : 0u)
                    << x << "," << y << " linear " << linear;
    }
}

TEST(Triangles, SubImageTextureAddressesItsRectangle) {
    auto parent = std::shared_ptr<MemoryImage>(pix::coords(32, 32).release());
    MemoryImage view;
    view.mWidth = 4;
    view.mHeight = 4;
    view.SetParent(parent, 8, 12);
    MemoryImage dest(4, 4);
    Graphics g(&dest);
    Quad q = quad(-0.5f, -0.5f, 3.5f, 3.5f);
    g.DrawTrianglesTex(&view, q.v, 2);
    EXPECT_EQ(at(dest, 0, 0), texel(8, 12));
    EXPECT_EQ(at(dest, 3, 3), texel(11, 15));
}

struct WrapCase {
    int w, h;
    bool wraps;
};

class WrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTable, WrapsOnlyPowerOfTwoTextures) {
    const WrapCase& c = GetParam();
    auto tex = pix::coords(c.w, c.h);
    MemoryImage dest(2 * c.w, 1);
    Graphics g(&dest);
    g.SetWrap(0, true, true);
    // u from 0 to 2 across twice the width, first row only.
    Quad q = quad(-0.5f, -0.5f, 2 * c.w - 0.5f, 0.5f, 0, 0, 2, 1.0f / float(c.h));
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 3, 0), texel(3, 0));
    EXPECT_EQ(at(dest, c.w + 3, 0), c.wraps ? texel(3, 0) : texel(c.w - 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapTable, ::testing::Values(WrapCase{128, 64, true}, WrapCase{100, 64, false}));

TEST(Triangles, ClampWhenWrapIsOff) {
    auto tex = pix::coords(128, 64);
    MemoryImage dest(256, 1);
    Graphics g(&dest);
    Quad q = quad(-0.5f, -0.5f, 255.5f, 0.5f, 0, 0, 2, 1.0f / 64);
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 200, 0), texel(127, 0));
}

// A quad whose left edge lies on a pixel's centre: pixel i samples texel
// column i * texels / pixels, on the left edge of a texel whenever that
// divides evenly, which it keeps to however far along the row.
TEST(Triangles, PointSamplesOnTexelEdgesTakeTheTexelRightOfThem) {
    for (auto [pixels, texels] : {std::pair{74, 64}, std::pair{96, 64}, std::pair{40, 64}, std::pair{1000, 250}}) {
        auto tex = pix::coords(texels, 2);
        MemoryImage dest(pixels, 1);
        Graphics g(&dest);
        Quad q = quad(0, -0.5f, float(pixels), 0.5f, 0, 0.25f, 1, 0.25f);
        g.DrawTrianglesTex(tex.get(), q.v, 2);
        for (int x = 0; x < pixels; ++x)
            ASSERT_EQ(at(dest, x, 0), texel(x * texels / pixels, 0)) << x << " of " << pixels << " over " << texels;
    }
}

// Texture coordinates thousands of repeats out: clamped ones show the edge
// texels, wrapped ones the texels their place in a repeat names, point and
// bilinear, from quads stepping a texel a pixel and ones stepping thousands.
struct FarCase {
    const char* name;
    float u0, u1; // across the 16 pixels of the quad
    bool wrap;
    int column(int x) const; // the texel column pixel x shows
};

int FarCase::column(int x) const {
    // Every pixel's centre falls on a texel's centre, or far outside.
    const double u = u0 + (u1 - u0) * (x + 0.5) / 16;
    if (!wrap)
        return u < 0 ? 0 : 15;
    return int(std::floor((u - std::floor(u)) * 16));
}

class FarCoordinates : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarCoordinates, ShowTheTexelsTheirPlaceNames) {
    const FarCase& c = GetParam();
    auto tex = pix::coords(16, 8);
    for (bool linear : {false, true}) {
        MemoryImage dest(16, 1);
        Graphics g(&dest);
        g.SetWrap(0, c.wrap, c.wrap);
        g.SetLinearBlend(linear);
        // Row 3 of the texture, at a texel's centre.
        const float v = 3.5f / 8;
        Quad q = quad(-0.5f, -0.5f, 15.5f, 0.5f, c.u0, v, c.u1, v);
        g.DrawTrianglesTex(tex.get(), q.v, 2);
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(dest, x, 0), texel(c.column(x), 3)) << c.name << " pixel " << x << " linear " << linear;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FarCoordinates,
    ::testing::Values(FarCase{"ClampedFarRight", 3000, 3001, false}, FarCase{"ClampedFarLeft", -3001, -3000, false},
                      FarCase{"ClampedStepsOfThousands", 3000, -3000, false},
                      // A texel a pixel.
                      FarCase{"WrappedFarRight", 3000, 3001, true}, FarCase{"WrappedFarLeft", -3001, -3000, true},
                      // Twelve repeats and a texel a pixel, then two hundred.
                      FarCase{"WrappedStepsOfRepeats", 0, 16 * 12 + 1, true},
                      FarCase{"WrappedStepsOfThousandsOfTexels", 0, 16 * 200 + 1, true}),
    [](const ::testing::TestParamInfo<FarCase>& info) { return std::string(info.param.name); });

TEST(Triangles, MaskAlphaMultipliesTheResultAlpha) {
    auto tex = pix::solid(4, 4, 0xC8FF0000);  // alpha 200
    auto mask = pix::solid(4, 4, 0x8012345F); // alpha 128, colour ignored
    MemoryImage dest(4, 4);
    Graphics g(&dest);
    g.SetMaskImage(mask.get());
    Quad q = quad(-0.5f, -0.5f, 3.5f, 3.5f);
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 1, 1), 0x64FF0000u); // 200 * 128 / 255 = 100.4 -> 100
}

TEST(Triangles, VertexColourZeroTakesTheCallColour) {
    auto tex = pix::solid(4, 4, 0xFFFFFFFF);
    MemoryImage dest(8, 4);
    Graphics g(&dest);
    Quad zero = quad(-0.5f, -0.5f, 3.5f, 3.5f, 0, 0, 1, 1, 0);
    g.DrawTrianglesTex(tex.get(), zero.v, 2, Color(255, 0, 0), DRAWMODE_NORMAL, 0, 0, false);
    EXPECT_EQ(at(dest, 1, 1), 0xFFFF0000u);
    // A vertex colour is multiplied by the call's colour.
    Quad green = quad(-0.5f, -0.5f, 3.5f, 3.5f, 0, 0, 1, 1, 0xFF00FF80);
    g.DrawTrianglesTex(tex.get(), green.v, 2, Color(255, 255, 255), DRAWMODE_NORMAL, 4, 0, false);
    EXPECT_EQ(at(dest, 5, 1), 0xFF00FF80u);
}

TEST(Triangles, CounterClockwiseIsCulledUnlessCullNone) {
    auto tex = pix::solid(4, 4, 0xFFFFFFFF);
    // (0,0) -> (0,8) -> (8,8): down, then right: counter-clockwise on screen.
    TriVertex ccw[1][3] = {{{0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 8, 0, 1, 0, 1, 0, 1, 0}, {8, 8, 0, 1, 1, 1, 1, 1, 0}}};
    MemoryImage dest(10, 10);
    Graphics g(&dest);
    EXPECT_TRUE(g.mCullNone); // starts on
    g.SetCullNone(false);
    g.DrawTrianglesTex(tex.get(), ccw, 1);
    EXPECT_EQ(at(dest, 1, 6), 0u);
    g.SetCullNone(true);
    g.DrawTrianglesTex(tex.get(), ccw, 1);
    EXPECT_EQ(at(dest, 1, 6), 0xFFFFFFFFu);
}

TEST(Triangles, TopLeftRuleCoversSharedEdgesOnce) {
    // Two quads sharing the edge x = 3.5 ... at exact pixel centres x = 4; additive
    // drawing would show a doubly drawn pixel.
    auto tex = pix::solid(2, 2, 0xFF404040);
    MemoryImage dest(8, 4);
    dest.Fill(0xFF000000);
    Graphics g(&dest);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    Quad a = quad(0, 0, 4, 3);
    Quad b = quad(4, 0, 8, 3);
    g.DrawTrianglesTex(tex.get(), a.v, 2);
    g.DrawTrianglesTex(tex.get(), b.v, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(dest, x, y), 0xFF404040u) << x << "," << y;
    EXPECT_EQ(at(dest, 0, 3), 0xFF000000u); // bottom edge y = 3 is not a top edge
}

TEST(Triangles, AlphaTestDropsFailingPixels) {
    auto tex = std::make_unique<MemoryImage>(2, 1);
    pix::put(*tex, 0, 0, 0x80FFFFFF);
    pix::put(*tex, 1, 0, 0x81FFFFFF);
    MemoryImage dest(2, 1);
    Graphics g(&dest);
    g.SetDrawMode(DRAWMODE_REPLACE);
    g.SetAlphaTest(true, 128, d3d9::CMP_GREATER);
    Quad q = quad(-0.5f, -0.5f, 1.5f, 0.5f);
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 0, 0), 0u);
    EXPECT_EQ(at(dest, 1, 0), 0x81FFFFFFu);
}

TEST(Triangles, ExponentialFogAtAKnownDensity) {
    auto tex = pix::solid(2, 2, 0xFFFFFFFF);
    MemoryImage dest(4, 2);
    Graphics g(&dest);
    g.SetFog(true, 0.5f, Color(0, 0, 0));
    Quad nearQ = quad(-0.5f, -0.5f, 1.5f, 1.5f, 0, 0, 1, 1, 0xFFFFFFFF, 1.0f);  // d = 1
    Quad farQ = quad(1.5f, -0.5f, 3.5f, 1.5f, 0, 0, 1, 1, 0xFFFFFFFF, 0.5f);   // d = 2
    g.DrawTrianglesTex(tex.get(), nearQ.v, 2);
    g.DrawTrianglesTex(tex.get(), farQ.v, 2);
    auto grey = [](double f) {
        uint32_t v = uint32_t(255 * f + 0.5);
        return 0xFF000000u | (v << 16) | (v << 8) | v;
    };
    EXPECT_EQ(at(dest, 0, 0), grey(std::exp(-0.5)));
    EXPECT_EQ(at(dest, 3, 1), grey(std::exp(-1.0)));
}

TEST(Triangles, PerspectiveCorrectByRhw) {
    auto tex = pix::coords(100, 1);
    MemoryImage dest(100, 1);
    Graphics g(&dest);
    TriVertex l0{-0.5f, -0.5f, 0, 1.0f, 0, 0, 0, 0, 0xFFFFFFFF};
    TriVertex r0{99.5f, -0.5f, 0, 0.25f, 1, 0, 1, 0, 0xFFFFFFFF};
    TriVertex r1{99.5f, 0.5f, 0, 0.25f, 1, 1, 1, 1, 0xFFFFFFFF};
    TriVertex l1{-0.5f, 0.5f, 0, 1.0f, 0, 1, 0, 1, 0xFFFFFFFF};
    TriVertex tris[2][3] = {{l0, r0, r1}, {l0, r1, l1}};
    g.DrawTrianglesTex(tex.get(), tris, 2);
    for (int x : {10, 49, 90}) {
        double f = (x + 0.5) / 100.0;
        double u = (f * 0.25) / ((1 - f) * 1.0 + f * 0.25);
        EXPECT_EQ(at(dest, x, 0), texel(int(std::floor(u * 100)), 0)) << x;
    }
}

// Texels alternating black and red: a bilinear sample's red is its weight
// between two texels. Along long rows scaled by steps no binary fraction
// holds, every sample stays within two levels of the exact position's, at
// the far end of the row as at its start, each way and on every row of a
// slanted quad (whose rows step down the texture too).
TEST(Triangles, BilinearWeightsHoldAlongLongRows) {
    constexpr int kTexW = 64, kTexH = 64, kW = 2000, kH = 4;
    MemoryImage tex(kTexW, kTexH);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x)
            pix::put(tex, x, y, 0xFF000000u | (uint32_t((x + y) % 2 * 255) << 16));
    // Texels per pixel across: each step half a 65536th off its nearest.
    const double across = 1950.5 / 65536, down = 0.37;
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        MemoryImage dest(kW, kH);
        Graphics g(&dest);
        g.SetLinearBlend(true);
        // From a texel in to sixty on: no sample reaches the clamped edges.
        const float first = 1.0f / kTexW, last = float((1 + across * kW) / kTexW);
        const float u0 = mirrored ? last : first, u1 = mirrored ? first : last;
        // The lower corners a little along: v grows along each row too.
        const float vTop = 0.1f, vSlant = float(kW * across / 40 / kTexH);
        TriVertex tl{-0.5f, -0.5f, 0, 1, u0, vTop, 0, 0, 0xFFFFFFFF};
        TriVertex tr{kW - 0.5f, -0.5f, 0, 1, u1, vTop + vSlant, 0, 0, 0xFFFFFFFF};
        TriVertex br{kW - 0.5f, kH - 0.5f, 0, 1, u1, vTop + vSlant + float(down * kH / kTexH), 0, 0, 0xFFFFFFFF};
        TriVertex bl{-0.5f, kH - 0.5f, 0, 1, u0, vTop + float(down * kH / kTexH), 0, 0, 0xFFFFFFFF};
        TriVertex tris[2][3] = {{tl, tr, br}, {tl, br, bl}};
        g.DrawTrianglesTex(&tex, tris, 2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double f = (x + 0.5) / kW, h = (y + 0.5) / kH;
                const double u = u0 + (u1 - u0) * f;
                const double v = vTop + vSlant * f + down * kH / kTexH * h;
                const double tx = u * kTexW - 0.5, ty = v * kTexH - 0.5;
                const double ax = tx - std::floor(tx), ay = ty - std::floor(ty);
                // Red of the four texels around: 255 on the odd sums.
                const bool odd = (int(std::floor(tx)) + int(std::floor(ty))) % 2 != 0;
                const double top = odd ? 255 * (1 - ax) : 255 * ax, bottom = 255 - top;
                const double exact = top * (1 - ay) + bottom * ay;
                const int red = int((at(dest, x, y) >> 16) & 0xFF);
                // Weights in 256ths, each rounded, across then down: within two levels.
                ASSERT_LE(std::fabs(red - exact), 2.0) << x << "," << y;
            }
    }
}

TEST(Triangles, UntransformedOrthographicMatchesPreTransformed) {
    auto tex = pix::coords(16, 8);
    const int W = 24, H = 12;
    MemoryImage pre(W, H), un(W, H);
    Graphics gp(&pre);
    Quad q = quad(2.5f, 1.5f, 18.5f, 9.5f);
    gp.DrawTrianglesTex(tex.get(), q.v, 2);

    Graphics gu(&un);
    // view: screen y down -> view y up, centred; orthographic projection of the image's size.
    SexyMatrix4 view = SexyMatrix4::Translation(-W / 2.0f, -H / 2.0f, 0) * SexyMatrix4::Scaling(1, -1, 1);
    SexyMatrix4 proj;
    proj.m[0][0] = 2.0f / W;
    proj.m[1][1] = 2.0f / H;
    proj.m[2][2] = 1.0f;
    gu.mViewMatrix = view;
    gu.mProjectionMatrix = proj;
    gu.DrawTrianglesTex3D(tex.get(), q.v, 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(at(un, x, y), at(pre, x, y)) << x << "," << y;
    EXPECT_EQ(at(un, 3, 2), texel(0, 0));
}

TEST(Triangles, TextureMatrixAppliesToUV) {
    auto tex = pix::coords(8, 8);
    MemoryImage dest(8, 8);
    Graphics g(&dest);
    SexyMatrix4 view = SexyMatrix4::Translation(-4, -4, 0) * SexyMatrix4::Scaling(1, -1, 1);
    SexyMatrix4 proj;
    proj.m[0][0] = 2.0f / 8;
    proj.m[1][1] = 2.0f / 8;
    g.mViewMatrix = view;
    g.mProjectionMatrix = proj;
    g.mTextureMatrix0 = SexyMatrix4::Scaling(0.5f, 0.5f, 1); // shows the top-left quarter
    Quad q = quad(-0.5f, -0.5f, 7.5f, 7.5f);
    g.DrawTrianglesTex3D(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 0, 0), texel(0, 0));
    EXPECT_EQ(at(dest, 7, 7), texel(3, 3));
}

TEST(Triangles, TwoByTwoReadReturnsTheTexelUnderThePoint) {
    // Drawing at (-x, -y), shifted by half a pixel, into a 2 x 2 image whose first pixel is 0.
    auto tex = pix::coords(16, 16);
    for (auto [px, py] : {std::pair{5, 7}, std::pair{0, 0}, std::pair{15, 3}}) {
        MemoryImage probe(2, 2);
        pix::put(probe, 0, 0, 0);
        Graphics g(&probe);
        Quad q = quad(-px - 0.5f, -py - 0.5f, 16 - px - 0.5f, 16 - py - 0.5f);
        g.DrawTrianglesTex(tex.get(), q.v, 2);
        EXPECT_EQ(at(probe, 0, 0), texel(px, py));
    }
}

TEST(Triangles, ClipRectangleCutsTriangles) {
    auto tex = pix::solid(2, 2, 0xFFFFFFFF);
    MemoryImage dest(10, 10);
    Graphics g(&dest);
    g.SetClipRect(2, 2, 3, 3);
    Quad q = quad(-0.5f, -0.5f, 9.5f, 9.5f);
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 1, 2), 0u);
    EXPECT_EQ(at(dest, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(dest, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(at(dest, 5, 4), 0u);
}

} // namespace

namespace {

TEST(Triangles, WireframeDrawsOutlinesInsideTheClip) {
    auto tex = pix::solid(2, 2, 0xFF0000FF);
    MemoryImage dest(10, 10);
    Graphics g(&dest);
    g.SetWireframe(true);
    g.SetClipRect(0, 0, 6, 10);
    Quad q = quad(0, 0, 9, 9, 0, 0, 1, 1, 0xFFFF0000);
    g.DrawTrianglesTex(tex.get(), q.v, 2);
    EXPECT_EQ(at(dest, 3, 0), 0xFFFF0000u); // top edge, vertex colour
    EXPECT_EQ(at(dest, 3, 3), 0xFFFF0000u); // shared diagonal
    EXPECT_EQ(at(dest, 2, 1), 0u);           // inside stays empty
    EXPECT_EQ(at(dest, 7, 0), 0u);           // clipped
}

} // namespace
