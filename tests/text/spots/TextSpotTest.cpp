/*
 * Checks two ways of drawing text. The first wraps a text into lines, aligns them in a rectangle
 * and draws them through the font, with a solid leading part followed by a part that fades in. The
 * second renders one string to a picture, keeps it until the text, font or colour changes, and
 * blits it cut to the spot's width or rotated. Both fixtures use a font with a fixed advance of
 * 10, so the expected positions follow from character counts.
 */
#include <orvex/popcap/TextSpot.h>

#include <RecordingGraphics.h>
#include <TestFont.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using orvex::math::Dimensions2;
using orvex::math::Rect2;
using orvex::popcap::StringSpot;
using orvex::popcap::TextSpot;
using test_kit::TestFont;

namespace {

class TextSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Advance 10, ascent 9, height 12, line-spacing offset 2: lines 14 apart.
        spot.set_font(font);
        spot.set_rect(Rect2(5, 7, 205, 107));
    }
    std::vector<std::wstring> lines() {
        std::vector<std::wstring> out;
        for (int i = 0; i < spot.line_count(); ++i) out.push_back(spot.line_text(i));
        return out;
    }

    std::shared_ptr<TestFont> font = std::make_shared<TestFont>(10, 9, 12, 2);
    TextSpot spot;
};

TEST_F(TextSpotTest, SetTextUnescapesShowsEveryGivenCharacterAndTellsOnlyOfChanges) {
    int changes = 0;
    spot.set_on_change([&] { ++changes; });
    // The visible count comes from the escaped form: the backslash pairs count two each and the
    // quote entity six, 12 in all, while the decoded text has eight characters.
    spot.set_text(L"a\\nb&quot;\\t");
    EXPECT_EQ(spot.text(), L"a\nb\"    ");
    EXPECT_EQ(spot.visible_count(), 12); // the given length
    EXPECT_EQ(changes, 1);
    spot.set_visible_count(1);
    // The comparison is with the decoded text, and an equal one changes nothing: the visible count
    // stays 1 and the callback is not called.
    spot.set_text(L"a\nb\"    "); // the stored text
    EXPECT_EQ(spot.visible_count(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(TextSpotTest, LinesWrapAtTheLastBlankOrAreCutWhenWordsBreak) {
    spot.set_dimensions({50, 100});
    spot.set_text(L"ab cd ef");
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"ab cd", L"ef"}));
    spot.set_text(L"abcdefgh");
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"abcde", L"fgh"}));
    spot.set_break_words(false);
    spot.set_text(L"abcdefghij xy");
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"abcdefghij", L"xy"})); // the long word overflows
    // A new size wraps again.
    spot.set_break_words(true);
    spot.set_text(L"abcdefgh");
    spot.set_dimensions({30, 100});
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"abc", L"def", L"gh"}));
    // A character wider than the line stays on a line of its own.
    spot.set_dimensions({5, 100});
    spot.set_text(L"ab");
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(TextSpotTest, LineBreaksStartParagraphsWithTheirOffsets) {
    spot.set_paragraph_offset({7, 3});
    // The closing break adds no fourth line. The vertical offset is left out on the first line, as
    // it is a gap between paragraphs, while the horizontal one applies there too.
    spot.set_text(L"ab\\n\\ncd\\n");
    ASSERT_EQ(spot.line_count(), 3);
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"ab", L"", L"cd"}));
    EXPECT_EQ(spot.line_offset(0), std::make_pair(7, 0));
    EXPECT_EQ(spot.line_offset(1), std::make_pair(7, 3));
    EXPECT_EQ(spot.line_offset(2), std::make_pair(7, 3));
    EXPECT_EQ(spot.line_offset(3), std::make_pair(0, 0));
    EXPECT_EQ(spot.line_text(-1), L"");
    // Width: x + string width; height: 3 lines of 14 + the gaps - one offset.
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>{27, 46}));
    // A wrapped line starts without the offsets.
    spot.set_dimensions({40, 100});
    spot.set_text(L"abc def");
    EXPECT_EQ(spot.line_offset(1), std::make_pair(0, 0));
    spot.fit_to_text();
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>{37, 26}));
}

TEST_F(TextSpotTest, TheVisibleCountEndingMidLineContinuesFadedWithKerningKept) {
    font->SetKerning(L'b', L'c', -3);
    spot.set_text(L"abcd efgh\\nij");
    // Characters 0 and 1 are solid and the next three, "cd" and the blank, fade. The faded run
    // starts at 5 + 20 - 3 = 22, since the kerning between b and c applies across the split.
    spot.set_visible_count(2);
    spot.set_appearing(3, 0.5f);
    spot.set_color(Sexy::Color(10, 20, 30, 255));
    test_kit::RecordingGraphics target;
    target.graphics().Translate(100, 50);
    spot.draw(&target.graphics());
    ASSERT_EQ(font->mDrawn.size(), 2u);
    EXPECT_EQ(font->mDrawn[0].text, L"ab");
    EXPECT_EQ(font->mDrawn[0].x, 5);
    EXPECT_EQ(font->mDrawn[0].y, 16);
    EXPECT_EQ(font->mDrawn[0].color, Sexy::Color(10, 20, 30, 255));
    EXPECT_EQ(font->mDrawn[1].text, L"cd ");
    EXPECT_EQ(font->mDrawn[1].x, 5 + 20 - 3);
    // 255 * 0.5 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(font->mDrawn[1].color, Sexy::Color(10, 20, 30, 127));
    // The clip is in target coordinates, with the translation (100, 50) added, and one pixel
    // larger each way than the 200 x 100 rectangle; the logged x and y are without the
    // translation.
    for (const TestFont::Drawn& d : font->mDrawn) EXPECT_EQ(d.clip, Sexy::Rect(105, 57, 201, 101));
    // The rest of the text carries on faded across lines, then nothing.
    font->mDrawn.clear();
    spot.set_visible_count(7);
    // The line break uses up none of the four appearing characters, which are g, h, i and j.
    spot.set_appearing(4, 0.2f);
    spot.draw(&target.graphics());
    ASSERT_EQ(font->mDrawn.size(), 3u);
    EXPECT_EQ(font->mDrawn[0].text, L"abcd ef");
    EXPECT_EQ(font->mDrawn[1].text, L"gh");
    EXPECT_EQ(font->mDrawn[1].color.mAlpha, 51);
    EXPECT_EQ(font->mDrawn[2].text, L"ij");
    EXPECT_EQ(font->mDrawn[2].y, 16 + 14);
    // No visible and no appearing character: nothing at all.
    font->mDrawn.clear();
    spot.set_visible_count(0);
    spot.set_appearing(0, 1.0f);
    spot.draw(&target.graphics());
    EXPECT_TRUE(font->mDrawn.empty());
}

TEST_F(TextSpotTest, LinesAndTheTextBlockAreAligned) {
    spot.set_text(L"abcd\\nab"); // 40 and 20 wide, 26 high, in 200 x 100 at (5, 7)
    const auto first_x = [&]() {
        font->mDrawn.clear();
        spot.draw(nullptr);
        test_kit::RecordingGraphics target;
        spot.draw(&target.graphics());
        return std::make_pair(font->mDrawn.at(0).x, font->mDrawn.at(1).x);
    };
    EXPECT_EQ(first_x(), std::make_pair(5, 5));
    // The block is as wide as its longest line, so both lines move by (200 - 40) / 2 = 80 and keep
    // a common left edge. With h_align 1 each line gets its own place: 80 and (200 - 20) / 2 = 90.
    spot.set_rect_alignment_hor(1);
    EXPECT_EQ(first_x(), std::make_pair(5 + 80, 5 + 80));
    spot.set_rect_alignment_hor(2);
    EXPECT_EQ(first_x(), std::make_pair(5 + 160, 5 + 160));
    spot.set_h_align(1); // each line centred; the block alignment no longer applies
    EXPECT_EQ(first_x(), std::make_pair(5 + 80, 5 + 90));
    spot.set_h_align(7);
    EXPECT_EQ(first_x(), std::make_pair(5 + 160, 5 + 180));
    spot.set_rect_alignment_ver(1);
    first_x();
    EXPECT_EQ(font->mDrawn[0].y, 7 + 9 + (100 - 26) / 2);
    spot.set_rect_alignment_ver(2);
    first_x();
    EXPECT_EQ(font->mDrawn[0].y, 7 + 9 + 100 - 26);
}

TEST_F(TextSpotTest, NothingIsDrawnOrLaidOutWithoutAFont) {
    TextSpot bare;
    bare.set_text(L"abc");
    EXPECT_EQ(bare.line_count(), 0);
    EXPECT_EQ(bare.text_size(), (Dimensions2<int>{0, 0}));
    test_kit::RecordingGraphics target;
    bare.draw(&target.graphics());
    EXPECT_TRUE(target.calls().empty());
}

class StringSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        spot.set_font(font);
        spot.set_text(L"abcd");
        spot.set_color(Sexy::Color(200, 0, 0, 255));
        spot.set_rect(Rect2(50, 20, 80, 32)); // 30 wide, narrower than the 60 of the picture
    }
    std::shared_ptr<TestFont> font = std::make_shared<TestFont>(10, 9, 12, 2);
    StringSpot spot;
    test_kit::RecordingGraphics target;
};

TEST_F(StringSpotTest, ANarrowSpotShowsTheLeftOfThePictureWithItsMargin) {
    // Four characters of 10 and a margin of 10 on each side make 60. The 30-pixel spot cuts this
    // picture and does not scale it.
    EXPECT_EQ(spot.image_size(), std::make_pair(60, 12));
    spot.draw(&target.graphics());
    const std::vector<std::string> blits = target.calls_starting_with("Blt");
    ASSERT_EQ(blits.size(), 1u) << target.log();
    EXPECT_EQ(blits[0].rfind("Blt image 60x12 50 20 src(0,0,30,12)", 0), 0u) << blits[0];
    // The picture: the string at x 10 on its baseline, its last character whole.
    Sexy::MemoryImage* picture = spot.image();
    ASSERT_NE(picture, nullptr);
    // The picture has 60 pixels a row and its alpha in the top byte. The last character covers x
    // 40 to 49, so x 50 is already margin.
    const auto alpha = [&](int x, int y) { return picture->GetBits()[y * 60 + x] >> 24; };
    EXPECT_EQ(alpha(9, 5), 0u);
    EXPECT_EQ(alpha(10, 5), 255u);
    EXPECT_EQ(alpha(47, 5), 255u);
    EXPECT_EQ(alpha(50, 5), 0u);
}

TEST_F(StringSpotTest, CentredAndRotatedDrawing) {
    // Centred, the left edge of the rectangle is taken as the middle: 50 - 30 / 2 = 35. The y is
    // unchanged.
    spot.set_centered();
    spot.draw(&target.graphics());
    EXPECT_EQ(target.calls_starting_with("Blt image 60x12 35 20 src(0,0,30,12)").size(), 1u) << target.log();
    target.clear();
    spot.set_angle(0.5f);
    spot.draw(&target.graphics());
    const std::vector<std::string> turned = target.calls_starting_with("BltRotated");
    ASSERT_EQ(turned.size(), 1u) << target.log();
    EXPECT_NE(turned[0].find("src(0,0,60,12)"), std::string::npos) << turned[0]; // the whole picture
}

TEST_F(StringSpotTest, ThePictureIsMadeOnceAndDroppedByANewTextFontOrColour) {
    spot.draw(&target.graphics());
    Sexy::MemoryImage* first = spot.image();
    spot.draw(&target.graphics());
    EXPECT_EQ(spot.image(), first);
    // Equal values keep the picture. So does a new angle, because the rotation is applied when the
    // picture is blitted.
    spot.set_text(L"abcd");
    spot.set_font(font);
    spot.set_color(Sexy::Color(200, 0, 0, 255));
    spot.set_angle(1.0f);
    EXPECT_EQ(spot.image(), first);
    spot.set_color(Sexy::Color(0, 200, 0, 255));
    EXPECT_EQ(spot.image(), nullptr);
    // The draw renders the picture again; without it image() would already be null and the next
    // check would prove nothing.
    spot.draw(&target.graphics());
    // Fonts are compared as objects: this one has the same metrics but still drops the picture.
    spot.set_font(std::make_shared<TestFont>(10, 9, 12, 2));
    EXPECT_EQ(spot.image(), nullptr);
    spot.draw(&target.graphics());
    spot.set_text(L"ab");
    EXPECT_EQ(spot.image(), nullptr);
    EXPECT_EQ(spot.image_size(), std::make_pair(40, 12));
    // An empty text gets no margin either, so its size is 0 x 0 and not 20 x 12.
    spot.set_text(L"");
    EXPECT_EQ(spot.image_size(), std::make_pair(0, 0));
    target.clear();
    spot.draw(&target.graphics());
    EXPECT_TRUE(target.calls().empty());
}

} // namespace
