/*
 * Checks how images are copied, clipped, tinted, mirrored, stretched and placed at fractional
 * positions. Many tests draw a source whose pixels hold their own column and row, so a result
 * shows which source pixel landed where. A shared helper then compares the entire destination,
 * which catches stray writes as well as missing ones. Solid or hand-set pixels are used instead
 * where the blended colour matters.
 */
#include "PixelHelpers.h"

#include "sexy/Graphics.h"

#include <gtest/gtest.h>

using namespace Sexy;
using pix::at;

namespace {

// The red of 0x10 keeps the background distinct from copied coordinate pixels, whose red is 0.
constexpr uint32_t kBack = 0xFF102030;

// Every pixel of dest inside `drawn` must be the source pixel (x - dx + sx, y - dy + sy); every
// other pixel keeps the background.
void expect_copy(MemoryImage& dest, const Rect& drawn, int sx, int sy) {
    for (int y = 0; y < dest.mHeight; ++y)
        for (int x = 0; x < dest.mWidth; ++x) {
            // A coordinate pixel holds its column in green and its row in blue. With sx 10 and sy
            // 20, the corner of drawn must be 0xFF000A14. An empty drawn rectangle means the whole
            // image must still be background.
            uint32_t want = kBack;
            if (drawn.Contains(x, y))
                want = 0xFF000000u | (uint32_t(x - drawn.mX + sx) << 8) | uint32_t(y - drawn.mY + sy);
            // A fatal assertion leaves only this helper, not the test that called it.
            ASSERT_EQ(at(dest, x, y), want) << "at " << x << "," << y;
        }
}

// One plain copy: where it is asked for, how it is clipped and what should remain. For the case
// clip_rect, the image sits at (10, 10) and the clip begins at (20, 25), so the first visible
// source pixel is (10, 15).
struct BlitCase {
    const char* name;
    int srcW, srcH;
    int x, y;
    Rect clip;          // all-zero: none
    Rect drawn;         // where the copy lands
    int sx, sy;         // source pixel at drawn's corner
};

class BlitTable : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitTable, CopiesExactlyTheVisiblePart) {
    const BlitCase& c = GetParam();
    auto dest = pix::solid(100, 100, kBack);
    auto src = pix::coords(c.srcW, c.srcH);
    Graphics g(dest.get());
    if (c.clip != Rect())
        g.SetClipRect(c.clip);
    g.DrawImage(src.get(), c.x, c.y);
    expect_copy(*dest, c.drawn, c.sx, c.sy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlitTable,
    ::testing::Values(BlitCase{"one_to_one", 16, 8, 5, 7, Rect(), Rect(5, 7, 16, 8), 0, 0},
                      // 64 x 64 at (-10, -20) into 100 x 100: 54 x 44 from (10, 20) at (0, 0).
                      BlitCase{"cut_top_left", 64, 64, -10, -20, Rect(), Rect(0, 0, 54, 44), 10, 20},
                      BlitCase{"cut_bottom_right", 30, 30, 80, 90, Rect(), Rect(80, 90, 20, 10), 0, 0},
                      BlitCase{"clip_rect", 40, 40, 10, 10, Rect(20, 25, 10, 5), Rect(20, 25, 10, 5), 10, 15},
                      BlitCase{"outside", 10, 10, 120, 5, Rect(), Rect(), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blit, TranslationMovesDrawingAndClip) {
    auto dest = pix::solid(100, 100, kBack);
    auto src = pix::coords(10, 10);
    Graphics g(dest.get());
    g.Translate(30, 40);
    g.SetClipRect(0, 0, 5, 100); // (30, 40) onwards in the image
    // The image's left edge lands at 30 - 2 = 28 while the clip starts at 30, so two source
    // columns are cut and column 2 comes first.
    g.DrawImage(src.get(), -2, 0);
    expect_copy(*dest, Rect(30, 40, 5, 10), 2, 0);
}

TEST(Blit, SubImageDrawsFromItsParent) {
    // The parent moves from its unique_ptr into a shared_ptr, the form SetParent is given here.
    auto parent = std::shared_ptr<MemoryImage>(pix::coords(64, 64).release());
    MemoryImage view;
    view.mWidth = 8;
    view.mHeight = 6;
    // The view has no pixels set of its own, only a size and an offset into the parent. Its pixel
    // (0, 0) is the parent's (20, 30).
    view.SetParent(parent, 20, 30);
    auto dest = pix::solid(100, 100, kBack);
    Graphics g(dest.get());
    g.DrawImage(&view, 3, 4);
    expect_copy(*dest, Rect(3, 4, 8, 6), 20, 30);
    // Drawing the view has to mark the parent, which holds the pixels, as drawn.
    EXPECT_TRUE(parent->mDrawn);
}

TEST(Blit, SourceRectangleOfASubImage) {
    auto parent = std::shared_ptr<MemoryImage>(pix::coords(64, 64).release());
    MemoryImage view;
    view.mWidth = 16;
    view.mHeight = 16;
    view.SetParent(parent, 10, 10);
    auto dest = pix::solid(100, 100, kBack);
    Graphics g(dest.get());
    // The source rectangle is relative to the view, so both offsets add up: 10 + 4 = 14 and 10 + 5
    // = 15.
    g.DrawImage(&view, 0, 0, Rect(4, 5, 3, 2));
    expect_copy(*dest, Rect(0, 0, 3, 2), 14, 15);
}

TEST(Blit, ColouriseOnlyWhenAsked) {
    auto dest = pix::solid(4, 1, 0xFF000000);
    auto src = pix::solid(1, 1, 0xFFFFFFFF);
    Graphics g(dest.get());
    g.SetColor(Color(255, 128, 0));
    g.DrawImage(src.get(), 0, 0);
    // The colour is already set, but without the colourise flag the white source must arrive
    // untinted.
    EXPECT_EQ(at(*dest, 0, 0), 0xFFFFFFFFu);
    g.SetColorizeImages(true);
    g.DrawImage(src.get(), 1, 0);
    EXPECT_EQ(at(*dest, 1, 0), 0xFFFF8000u);
    // A half-transparent colour blends the tinted pixel "over" black.
    g.SetColor(Color(255, 255, 255, 128));
    g.DrawImage(src.get(), 2, 0);
    // White at alpha 128 over opaque black gives 255 * 128 / 255 = 128, or 0x80, and the result
    // stays opaque.
    EXPECT_EQ(at(*dest, 2, 0), 0xFF808080u);
}

TEST(Blit, MirrorFlipsInsideItsRectangle) {
    auto dest = pix::solid(100, 10, kBack);
    auto src = pix::coords(40, 1);
    Graphics g(dest.get());
    g.DrawImageMirror(src.get(), 50, 0);
    // The mask drops the blue row value. Column 39, the last of 40, must come first.
    EXPECT_EQ(at(*dest, 50, 0) & 0xFFFF00, 39u << 8);
    EXPECT_EQ(at(*dest, 89, 0) & 0xFFFF00, 0u);
    // Cut on the left: the visible part keeps its mirrored columns.
    g.SetClipRect(60, 0, 40, 10);
    g.DrawImageMirror(src.get(), 50, 0);
    // Ten columns are hidden, so 39 - 10 = 29 is expected. Mirroring only the visible part would
    // move the picture instead.
    EXPECT_EQ(at(*dest, 60, 0) & 0xFFFF00, 29u << 8);
    EXPECT_EQ(at(*dest, 89, 0) & 0xFFFF00, 0u);
}

TEST(Blit, FastStretchPicksNearestPixels) {
    auto dest = pix::solid(8, 8, kBack);
    auto src = pix::coords(2, 2);
    Graphics g(dest.get());
    g.SetFastStretch(true);
    // Two pixels stretched over eight make blocks of four, hence x / 4 and y / 4 below.
    g.DrawImage(src.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(*dest, x, y), 0xFF000000u | (uint32_t(x / 4) << 8) | uint32_t(y / 4));
}

TEST(Blit, SmoothStretchBlendsNeighbours) {
    auto dest = pix::solid(4, 1, 0);
    auto src = std::make_unique<MemoryImage>(2, 1);
    pix::put(*src, 0, 0, 0xFF000000);
    pix::put(*src, 1, 0, 0xFFFFFFFF);
    Graphics g(dest.get());
    g.DrawImage(src.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1));
    // Sample points 0.25, 0.75, 1.25, 1.75 of the source, clamped at its edges.
    EXPECT_EQ(at(*dest, 0, 0), 0xFF000000u);
    // Source pixel centres lie at 0.5 and 1.5. Sample point 0.75 is a quarter of the way across,
    // and 255 * 0.25 rounds to 64, or 0x40. The next point is three quarters across and gives 191,
    // or 0xBF.
    EXPECT_EQ(at(*dest, 1, 0), 0xFF404040u);
    EXPECT_EQ(at(*dest, 2, 0), 0xFFBFBFBFu);
    EXPECT_EQ(at(*dest, 3, 0), 0xFFFFFFFFu);
}

TEST(Blit, FloatPositionOnWholePixelsCopiesExactly) {
    auto dest = pix::solid(100, 100, kBack);
    auto src = pix::coords(10, 10);
    Graphics g(dest.get());
    // Whole-number positions line up with source pixel centres, so even the float path must not
    // blend neighbours.
    g.DrawImageF(src.get(), 12.0f, 13.0f);
    expect_copy(*dest, Rect(12, 13, 10, 10), 0, 0);
}

// Sources that offer no pixels (a lock with a null pointer and pitch 0) draw nothing.
class NoPixelsImage : public Image {
public:
    // A real size is set, so the draws below are not empty merely because the image measures 0 x
    // 0.
    NoPixelsImage() {
        mWidth = 8;
        mHeight = 8;
    }
};

TEST(Blit, SourceWithoutPixelsDrawsNothing) {
    auto dest = pix::solid(16, 16, kBack);
    NoPixelsImage src;
    Graphics g(dest.get());
    g.DrawImage(&src, 0, 0);
    g.DrawImage(&src, Rect(0, 0, 16, 16), Rect(0, 0, 8, 8));
    g.DrawImageRotated(&src, 0, 0, 1.0);
    // The corners (0, 0), (9, 0) and (0, 9) fall inside the 16 x 16 image, so a triangle drawn by
    // mistake would change the background.
    TriVertex tri[1][3] = {{{0, 0, 0, 1, 0, 0, 0, 0, 0}, {9, 0, 0, 1, 1, 0, 0, 0, 0}, {0, 9, 0, 1, 0, 1, 0, 0, 0}}};
    g.DrawTrianglesTex(&src, tri, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(*dest, x, y), kBack);
}

} // namespace

namespace {

TEST(Blit, HalfPixelFloatDrawAveragesNeighbours) {
    auto dest = pix::solid(4, 1, 0xFF000000);
    auto src = std::make_unique<MemoryImage>(2, 1);
    pix::put(*src, 0, 0, 0xFF000000);
    pix::put(*src, 1, 0, 0xFFFFFFFF);
    Graphics g(dest.get());
    // The picture spans x 0.5 to 2.5. Pixel 1 has its centre at 1.5, which is source position 1.0,
    // so black and white mix equally: 127.5 rounds to 0x80.
    g.DrawImageF(src.get(), 0.5f, 0);
    // Pixel 1's centre falls between the two source pixels; pixel 0's centre lies
    // inside the picture's first half pixel; pixel 3 is outside.
    EXPECT_EQ(at(*dest, 1, 0), 0xFF808080u);
    EXPECT_EQ(at(*dest, 3, 0), 0xFF000000u);
}

TEST(Blit, CelAndAnimationDrawPickTheirRectangles) {
    auto sheet = pix::coords(40, 10);
    // Four columns in a 40 pixel sheet make cels 10 wide, so cel 2 starts at source column 20.
    sheet->mNumCols = 4;
    sheet->mAnimInfo = std::make_unique<AnimInfo>();
    sheet->mAnimInfo->mAnimType = AnimType_Loop;
    sheet->mAnimInfo->mFrameDelay = 100;
    sheet->mAnimInfo->Compute(4);
    auto dest = pix::solid(100, 100, kBack);
    Graphics g(dest.get());
    g.DrawImageCel(sheet.get(), 0, 0, 2);
    EXPECT_EQ(at(*dest, 0, 0), 0xFF000000u | (20u << 8));
    // At 100 per frame, time 350 falls in frame 3, whose first column is 30. It is still within
    // the first round of 400, so the loop has not wrapped.
    g.DrawImageAnim(sheet.get(), 50, 0, 350);
    EXPECT_EQ(at(*dest, 50, 0), 0xFF000000u | (30u << 8));
    // One cel covers x 50 to 59; a changed pixel at 60 would mean that more of the sheet was
    // drawn.
    EXPECT_EQ(at(*dest, 60, 0), kBack);
}

} // namespace
