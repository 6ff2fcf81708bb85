/*
 * Pins down the conventions of the drawing code with small pictures whose results can be worked
 * out by hand: the sense of rotation, the order in which transforms combine, where a matrix draw
 * places its picture, and which pixels a quad covers. Transform tests multiply a point and compare
 * coordinates. Drawing tests draw onto a new MemoryImage and probe single pixels, mostly just
 * inside and just outside the expected edge, with 0 standing for a pixel left untouched. The last
 * test feeds in singular, huge and NaN geometry.
 */
#include "PixelHelpers.h"

#include "sexy/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Sexy;
using pix::at;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Three different colours in a row, so a turn of the strip shows its direction as well as its
// axis.
std::unique_ptr<MemoryImage> rgb_strip() {
    auto img = std::make_unique<MemoryImage>(3, 1);
    pix::put(*img, 0, 0, kRed);
    pix::put(*img, 1, 0, kGreen);
    pix::put(*img, 2, 0, kBlue);
    return img;
}

TEST(Sense, RotateRadTurnsCounterClockwiseOnScreen) {
    SexyTransform2D t;
    t.RotateRad(kPi / 2);
    SexyVector2 p = t * SexyVector2(1, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6); // right turns to up (y grows downwards)
}

TEST(Sense, ImageRotatedByPlusHalfPiPutsBlueAboveTheCentre) {
    auto strip = rgb_strip();
    MemoryImage dest(9, 9);
    Graphics g(&dest);
    // Image centre (1.5, 0.5) placed at (4.5, 4.5).
    g.DrawImageRotatedF(strip.get(), 3, 4, kPi / 2, 1.5f, 0.5f);
    // Blue, the right end, lies one pixel from the centre at (4, 4) and turns to the pixel above
    // it; red on the left goes below.
    EXPECT_EQ(at(dest, 4, 3), kBlue);
    EXPECT_EQ(at(dest, 4, 4), kGreen);
    EXPECT_EQ(at(dest, 4, 5), kRed);
    // Blue would lie here if the strip had not been turned.
    EXPECT_EQ(at(dest, 5, 4), 0u);
}

TEST(Sense, TransformsComposeInCallOrder) {
    SexyTransform2D rotateThenMove;
    rotateThenMove.RotateRad(kPi / 2);
    rotateThenMove.Translate(10, 0);
    // (1, 0) turns to (0, -1) and then moves to (10, -1). In the other order below, it first moves
    // to (11, 0) and then turns to (0, -11).
    SexyVector2 a = rotateThenMove * SexyVector2(1, 0);
    EXPECT_NEAR(a.x, 10, 1e-5);
    EXPECT_NEAR(a.y, -1, 1e-5);

    SexyTransform2D moveThenRotate;
    moveThenRotate.Translate(10, 0);
    moveThenRotate.RotateRad(kPi / 2);
    SexyVector2 b = moveThenRotate * SexyVector2(1, 0);
    EXPECT_NEAR(b.x, 0, 1e-5);
    EXPECT_NEAR(b.y, -11, 1e-5);

    SexyTransform2D scaled;
    scaled.Scale(2, 3);
    scaled.Translate(1, 1);
    SexyVector2 c = scaled * SexyVector2(1, 1);
    // Scaling first gives (2, 3), then the move gives (3, 4); the other order would give (4, 6).
    EXPECT_NEAR(c.x, 3, 1e-6);
    EXPECT_NEAR(c.y, 4, 1e-6);
}

TEST(Sense, MatrixDrawCentresTheImageOnTheOrigin) {
    auto src = pix::coords(4, 2);
    MemoryImage dest(20, 20);
    Graphics g(&dest);
    SexyTransform2D identity;
    g.DrawImageMatrix(src.get(), identity, 10, 10);
    // The 4 x 2 picture covers (8, 9) to (12, 11).
    EXPECT_EQ(at(dest, 8, 9), 0xFF000000u);
    // The last pixel covered is source pixel (3, 1), hence 0x0301 in the low bytes. Column 12 and
    // row 11 are already outside.
    EXPECT_EQ(at(dest, 11, 10), 0xFF000301u);
    EXPECT_EQ(at(dest, 7, 9), 0u);
    EXPECT_EQ(at(dest, 12, 10), 0u);
    EXPECT_EQ(at(dest, 8, 11), 0u);
}

TEST(Sense, ScaledXYRecipeLandsAtTheTopLeftCorner) {
    // translate(-w/2, -h/2), scale, translate(sx w, sy h), translate(x, y) with the
    // centred matrix draw puts the scaled picture's top-left corner at (x, y).
    auto src = pix::solid(4, 4, 0xFFFFFFFF);
    MemoryImage dest(20, 20);
    Graphics g(&dest);
    SexyTransform2D t;
    t.Translate(-2, -2);
    t.Scale(2, 2);
    t.Translate(8, 8);
    t.Translate(3, 5);
    // Across, the centred picture runs from -2 to 2, then -4 to 0, -8 to 0, 0 to 8 and finally 3
    // to 11, so the last column is 10. Down, it ends up at 5 to 13.
    g.DrawImageMatrix(src.get(), t, 0, 0);
    EXPECT_EQ(at(dest, 3, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(dest, 10, 12), 0xFFFFFFFFu);
    EXPECT_EQ(at(dest, 2, 5), 0u);
    EXPECT_EQ(at(dest, 11, 12), 0u);
}

TEST(Sense, QuadHelperDrawsBothTriangles) {
    // Two triangles of opposite windings: (TL, TR, BR) and (TL, BL, BR).
    auto src = pix::solid(8, 8, 0xFF3366CC);
    MemoryImage dest(10, 10);
    Graphics g(&dest);
    // Edges at -0.5 and 7.5 take in the pixel centres 0 to 7, so each texel lands on one pixel.
    float l = -0.5f, t = -0.5f, r = 7.5f, b = 7.5f;
    uint32_t white = 0xFFFFFFFF;
    TriVertex tris[2][3] = {{{l, t, 0, 1, 0, 0, 0, 0, white}, {r, t, 0, 1, 1, 0, 1, 0, white},
                             {r, b, 0, 1, 1, 1, 1, 1, white}},
                            {{l, t, 0, 1, 0, 0, 0, 0, white}, {l, b, 0, 1, 0, 1, 0, 1, white},
                             {r, b, 0, 1, 1, 1, 1, 1, white}}};
    g.DrawTrianglesTex(src.get(), tris, 2);
    // Checks the whole square: if one winding were skipped, half of it would stay 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(dest, x, y), 0xFF3366CCu) << x << "," << y;
    EXPECT_EQ(at(dest, 8, 8), 0u);
}

TEST(Sense, MirroredStretchFlipsLeftToRight) {
    auto src = pix::coords(40, 1);
    MemoryImage dest(200, 2);
    Graphics g(&dest);
    g.SetFastStretch(true);
    g.DrawImageMirror(src.get(), Rect(100, 0, 40, 1), Rect(0, 0, 40, 1));
    // Source column 0 lands at the right end, 100 + 39, and column 39 (0x27) at the left.
    EXPECT_EQ(at(dest, 139, 0), 0xFF000000u);
    EXPECT_EQ(at(dest, 100, 0), 0xFF002700u);
}

} // namespace

namespace {

TEST(Sense, DegenerateAndHugeTransformsDrawNothingOrStayInside) {
    auto src = pix::solid(4, 4, 0xFFFFFFFF);
    MemoryImage dest(8, 8);
    Graphics g(&dest);
    SexyTransform2D flat;
    flat.Scale(0, 1); // singular
    g.DrawImageMatrix(src.get(), flat, 4, 4);
    SexyTransform2D far;
    far.Translate(1e20f, -1e20f);
    g.DrawImageMatrix(src.get(), far, 4, 4); // far outside: the box must not overflow
    // Checked before the huge draw below, which fills this same picture.
    EXPECT_EQ(at(dest, 0, 0), 0u);
    SexyTransform2D huge;
    // The 4 x 4 picture becomes 4 million pixels wide around (4, 4), so it has to be clipped to
    // the 8 x 8 destination.
    huge.Scale(1e6f, 1e6f);
    g.DrawImageMatrix(src.get(), huge, 4, 4); // covers everything
    EXPECT_EQ(at(dest, 0, 0), 0xFFFFFFFFu);
    MemoryImage other(8, 8);
    Graphics g2(&other);
    TriVertex bad[1][3] = {{{0, 0, 0, 1, 0, 0, 0, 0, 0}, {1e30f, 0, 0, 1, 1, 0, 0, 0, 0},
                            {0, std::nanf(""), 0, 1, 0, 1, 0, 0, 0}}};
    g2.DrawTrianglesTex(src.get(), bad, 1);
    EXPECT_EQ(at(other, 1, 1), 0u);
}

} // namespace
