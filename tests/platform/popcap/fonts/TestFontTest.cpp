#include "RecordingImage.h"
#include "TestFont.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <gtest/gtest.h>

namespace {

TEST(TestFont, FixedAdvanceAndCells) {
    test_kit::TestFont font(6, 9, 11);
    // Five characters at 6 pixels each; the blank advances like a letter.
    EXPECT_EQ(font.StringWidth(L"abc d"), 30);
    EXPECT_EQ(font.CharWidthKern(L'x', L'y'), 6);
    EXPECT_EQ(font.GetAscent(), 9);
    EXPECT_EQ(font.GetLineSpacing(), 13);

    Sexy::MemoryImage image(40, 20);
    Sexy::Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Sexy::Color(255, 0, 0));
    // Baseline 12 less ascent 9 puts the cell tops at y 3. With an advance of 6 the cells start at
    // x 2, 8 and 14.
    g.DrawString(L"a b", 2, 12);
    auto px = [&](int x, int y) { return image.GetBits()[y * 40 + x]; };
    EXPECT_EQ(px(2, 3), 0xFFFF0000u);   // first cell: 5 x 11 from (2, 3)
    EXPECT_EQ(px(6, 13), 0xFFFF0000u);
    EXPECT_EQ(px(7, 3), 0u);             // the gap between cells
    EXPECT_EQ(px(10, 3), 0u);            // the blank
    EXPECT_EQ(px(14, 3), 0xFFFF0000u);  // third cell
    EXPECT_EQ(px(2, 2), 0u);
    ASSERT_EQ(font.mDrawn.size(), 1u);
    EXPECT_EQ(font.mDrawn[0].text, L"a b");
    EXPECT_EQ(font.mDrawn[0].y, 12);
    EXPECT_EQ(font.mDrawn[0].color, Sexy::Color(255, 0, 0));
}

TEST(TestFont, RecordingImageLogsTheCells) {
    test_kit::TestFont font(8, 10, 12);
    test_kit::RecordingImage image(100, 50);
    Sexy::Graphics g(&image);
    font.DrawString(&g, 0, 10, L"ab", Sexy::Color::White, Sexy::Rect(0, 0, 0, 0));
    ASSERT_EQ(image.calls().size(), 2u) << image.log();
    EXPECT_NE(image.calls()[0].find("FillRect"), std::string::npos);
    // A clip rectangle applies while the string is drawn and is then dropped.
    image.clear();
    // Cells start every 8 pixels, so only those at 0 and 8 touch the 12 pixel clip. The other four
    // must log nothing.
    font.DrawString(&g, 0, 10, L"abcdef", Sexy::Color::White, Sexy::Rect(0, 0, 12, 50));
    EXPECT_EQ(image.calls().size(), 2u) << image.log();
    EXPECT_EQ(g.GetClipRect(), Sexy::Rect(0, 0, 100, 50));
    // The clip is in destination pixels.
    image.clear();
    g.Translate(8, 0);
    // The -8 cancels the translation, so the cells again start at 0 in the image and the same two
    // are logged.
    font.DrawString(&g, -8, 10, L"abcdef", Sexy::Color::White, Sexy::Rect(0, 0, 12, 50));
    EXPECT_EQ(image.calls().size(), 2u) << image.log();
}

TEST(TestFont, OwnWidthsAndKernedPairs) {
    test_kit::TestFont font(10, 9, 12);
    font.SetCharWidth(L'W', 30);
    font.SetKerning(L'A', L'V', -4);
    EXPECT_EQ(font.CharWidth(L'W'), 30);
    // The pair was registered as A then V, but here the previous character is the second argument:
    // 10 - 4 = 6. The reversed pair keeps the plain 10.
    EXPECT_EQ(font.CharWidthKern(L'V', L'A'), 6);
    EXPECT_EQ(font.CharWidthKern(L'A', L'V'), 10);
    // 10 for A, 6 for the kerned V and 30 for W.
    EXPECT_EQ(font.StringWidth(L"AVW"), 46);
    test_kit::RecordingImage image(100, 50);
    Sexy::Graphics g(&image);
    font.DrawString(&g, 0, 10, L"AV", Sexy::Color::White, Sexy::Rect());
    ASSERT_EQ(image.calls().size(), 2u);
    EXPECT_NE(image.calls()[1].find("(6,"), std::string::npos) << image.calls()[1]; // the V moved back
}

} // namespace
