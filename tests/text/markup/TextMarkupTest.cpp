/*
 * Checks how marked-up text is read, broken into lines, aligned, measured and drawn. Most tests
 * set a text and a width, let the markup lay itself out on demand, and compare a compact
 * description of its blocks. Fonts with fixed advances and pictures of known size make the
 * positions simple sums, so a failure can be worked out by hand. Setters drop the layout, and
 * asking for blocks or dimensions builds it again. The loaders are maps from names to fonts and
 * pictures that return null for an unknown name.
 */
#include <orvex/popcap/TextMarkup.h>

#include <RecordingGraphics.h>
#include <TestFont.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using orvex::math::Dimensions2;
using orvex::popcap::TextMarkup;
using test_kit::TestFont;

namespace {

using FontPtr = std::shared_ptr<Sexy::Font>;
using ImagePtr = std::shared_ptr<Sexy::Image>;

// Fonts by name; records every name asked.
class Fonts : public TextMarkup::FontLoader {
public:
    FontPtr load(const std::string& name) override {
        // Recorded before the lookup, so names that are not found show up as well.
        asked.push_back(name);
        const auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
    std::map<std::string, FontPtr> fonts;
    std::vector<std::string> asked;
};

class Images : public TextMarkup::ImageLoader {
public:
    ImagePtr load(const std::string& name) override {
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::map<std::string, ImagePtr> images;
};

// Narrows character by character, which is right for the ASCII texts used here.
std::string narrow_ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// "text@x,y" per block, "[w x h]@x,y" for pictures, joined by blanks.
std::string describe(TextMarkup& markup) {
    // Asking for the blocks lays the text out if needed, which is why the markup is not const.
    std::ostringstream out;
    for (const TextMarkup::Block& block : markup.blocks()) {
        if (!out.str().empty()) out << ' ';
        if (block.image) out << '[' << block.image->GetWidth() << 'x' << block.image->GetHeight() << ']';
        else out << narrow_ascii(block.text);
        out << '@' << block.x << ',' << block.y;
    }
    return out.str();
}

class TextMarkupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Advance 10, ascent 9, height 12: a text's baseline is 9 below its line top.
        big->mAscent = 15;
        big->mHeight = 20;
        fonts->fonts["base"] = font;
        // The same font under two names: the one with "font" serves the tag written with a blank,
        // which the markup removes before asking.
        fonts->fonts["bigfont"] = big;
        fonts->fonts["big"] = big;
        images->images["icon"] = test_kit::make_named_image("icon.png", 16, 30);
        images->images["wide"] = test_kit::make_named_image("wide.png", 80, 20);
        markup.set_font(font);
        markup.set_font_loader(fonts);
        markup.set_image_loader(images);
    }
    std::string layout(const std::wstring& text, std::int32_t max_width = -1) {
        // Text and width are replaced on each call, but alignment, spacing, colour and fonts stay
        // as the test left them. A width of -1 means no wrapping.
        markup.set_text(text);
        markup.set_max_width(max_width);
        return describe(markup);
    }
    Sexy::Color color_of(std::size_t index) {
        // Steps through with an iterator, which does not ask for random access. The index must be
        // below the number of blocks.
        auto it = markup.blocks().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return it->color;
    }

    std::shared_ptr<TestFont> font = std::make_shared<TestFont>(10, 9, 12, 0);
    std::shared_ptr<TestFont> big = std::make_shared<TestFont>(10, 9, 12, 0);
    std::shared_ptr<Fonts> fonts = std::make_shared<Fonts>();
    std::shared_ptr<Images> images = std::make_shared<Images>();
    TextMarkup markup;
};

struct EscapeCase {
    const wchar_t* given;
    const wchar_t* stored;
};

// Found by GoogleTest through the argument's type; it shows the given text in place of the bytes
// of two pointers.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::wstring(c.given)); }

class TextMarkupEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TextMarkupEscapes, BackslashSequencesBecomeBreaksAndTabs) {
    TextMarkup markup;
    markup.set_text(GetParam().given);
    EXPECT_EQ(markup.text(), GetParam().stored);
}

// A doubled backslash is not an escape: in the fourth case the first backslash stays and the
// second joins the n to make a break. A backslash at the end or before another letter stays as it
// is.
INSTANTIATE_TEST_SUITE_P(Texts, TextMarkupEscapes,
                         ::testing::Values(EscapeCase{L"plain", L"plain"},
                                           EscapeCase{L"one\\ntwo", L"one\ntwo"},
                                           EscapeCase{L"a\\tb\\nc\\t", L"a\tb\nc\t"},
                                           EscapeCase{L"\\\\n", L"\\\n"},
                                           EscapeCase{L"end\\", L"end\\"},
                                           EscapeCase{L"\\x", L"\\x"},
                                           EscapeCase{L"", L""}));

TEST(TextMarkup, DefaultsOfANewMarkup) {
    TextMarkup markup;
    EXPECT_FALSE(markup.font());
    EXPECT_EQ(markup.color(), Sexy::Color(255, 255, 255, 255));
    EXPECT_EQ(markup.max_width(), -1);
    EXPECT_EQ(markup.h_align(), 0);
    EXPECT_EQ(markup.line_spacing(), 0);
    EXPECT_TRUE(markup.text().empty());
    EXPECT_FALSE(markup.font_loader());
    EXPECT_FALSE(markup.image_loader());
    // Measuring works without a font or a text and gives zero.
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{0, 0}));
}

TEST(TextMarkup, EverySetterButThePositionDropsTheLayout) {
    auto font = std::make_shared<TestFont>();
    const std::vector<std::pair<const char*, std::function<void(TextMarkup&)>>> setters = {
        {"font", [&](TextMarkup& m) { m.set_font(font); }},
        {"color", [](TextMarkup& m) { m.set_color(Sexy::Color(1, 2, 3, 4)); }},
        {"text", [](TextMarkup& m) { m.set_text(L"ab"); }},
        {"max width", [](TextMarkup& m) { m.set_max_width(-1); }},
        {"h align", [](TextMarkup& m) { m.set_h_align(0); }},
        {"line spacing", [](TextMarkup& m) { m.set_line_spacing(0); }},
        {"font loader", [](TextMarkup& m) { m.set_font_loader(nullptr); }},
        {"image loader", [](TextMarkup& m) { m.set_image_loader(nullptr); }},
    };
    // A new markup for each setter, laid out first, so that a drop can only come from the setter
    // under test.
    for (const auto& [name, set] : setters) {
        TextMarkup markup;
        markup.set_font(font);
        markup.set_text(L"ab");
        markup.dimensions();
        ASSERT_TRUE(markup.laid_out()) << name;
        set(markup); // the same value still drops it
        EXPECT_FALSE(markup.laid_out()) << name;
    }
    TextMarkup markup;
    markup.set_font(font);
    markup.set_text(L"ab");
    markup.dimensions();
    // The position is added when drawing, so the blocks stay valid when it changes.
    markup.set_position({5, 6});
    EXPECT_TRUE(markup.laid_out());
    EXPECT_EQ(markup.position(), (orvex::math::Point2<int>{5, 6}));
}

TEST_F(TextMarkupTest, TwoWordsAndTheBlankBetweenThem) {
    // "ab" ends at 20, the blank takes 10 and "cd" starts at 30 and ends at 50. Blanks move the
    // pen but make no block.
    EXPECT_EQ(layout(L"ab cd"), "ab@0,9 cd@30,9");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{50, 12}));
    EXPECT_EQ(markup.blocks().front().line_width, 50);
    EXPECT_EQ(markup.blocks().front().line_height, 12);
    EXPECT_EQ(layout(L"a\tb"), "a@0,9 b@50,9"); // a tab is four blanks
}

struct ReadCase {
    const wchar_t* text;
    const char* blocks;
};

TEST_F(TextMarkupTest, TagsAndWhatStaysText) {
    const ReadCase cases[] = {
        {L"ab#color='FFFF0000'cd", "ab@0,9 cd@20,9"},
        {L"x#color(1", "x#color(1@0,9"},                    // "(" skipped, a digit opens nothing
        {L"a#color('FFFF0000') b", "a@0,9 )@10,9 b@30,9"},  // the ")" begins the next word
        {L"#colorX'FF00FF00'a", "a@0,9"},                   // the character after the name is not examined
        {L"#color((FF00FF00))a", ")a@0,9"},                 // either closing character ends the tag
        {L"#bold('x') y", "#bold('x')@0,9 y@110,9"},        // an unknown name
        {L"a #color('FF", "a@0,9 #color('FF@20,9"},         // cut off by the end
        {L"#image='icon'x", "[16x30]@0,0 x@16,27"},
        {L"#image='none'x", "x@0,9"},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(layout(c.text), c.blocks) << narrow_ascii(c.text);
}

TEST_F(TextMarkupTest, ColourTagsAreAlphaRedGreenBlueAndDefaultOrEmptyRestoreTheBase) {
    // A base colour with four different parts shows a swapped channel at once and cannot be
    // mistaken for white.
    markup.set_color(Sexy::Color(1, 2, 3, 4));
    layout(L"a#color='FFFF0000'b#color='80FF8000'c#color='default'd#color='FF00FF00'e#color=''f#color='ffzz'g");
    ASSERT_EQ(markup.blocks().size(), 7u);
    EXPECT_EQ(color_of(0), Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(color_of(1), Sexy::Color(255, 0, 0, 255));
    // 80FF8000 reads as alpha 128, red 255, green 128, blue 0, while the Color constructor takes
    // alpha last.
    EXPECT_EQ(color_of(2), Sexy::Color(255, 128, 0, 128));
    EXPECT_EQ(color_of(3), Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(color_of(4), Sexy::Color(0, 255, 0, 255));
    EXPECT_EQ(color_of(5), Sexy::Color(1, 2, 3, 4));
    // Only "ff" is read, and as the number 255 it fills the lowest byte: blue 255 with alpha 0,
    // not a restored base colour.
    EXPECT_EQ(color_of(6), Sexy::Color(0, 0, 255, 0)); // read up to the first non-digit
}

TEST_F(TextMarkupTest, FontTagsGoThroughTheLoaderWithoutBlanksAndDefaultRestoresTheBase) {
    layout(L"a#font='big font'b#font='default'c#font=''d#font='none'e f");
    EXPECT_EQ(fonts->asked, (std::vector<std::string>{"bigfont", "none"}));
    std::vector<Sexy::Font*> used;
    for (const TextMarkup::Block& block : markup.blocks()) used.push_back(block.font.get());
    EXPECT_EQ(used, (std::vector<Sexy::Font*>{font.get(), big.get(), font.get(), font.get(), nullptr, nullptr}));
    // An unknown font leaves its text invisible and without width.
    EXPECT_EQ(describe(markup), "a@0,17 b@10,15 c@20,17 d@30,17 e@0,0 f@0,0");
    TextMarkup without_loader;
    without_loader.set_font(font);
    without_loader.set_text(L"#font='big'a");
    // Without a loader the named font is unknown too; the text does not fall back to the base
    // font.
    EXPECT_EQ(without_loader.blocks().front().font, nullptr);
}

TEST_F(TextMarkupTest, AWordSplitByATagWrapsAsOneWord) {
    // "xx ab" is exactly 50 wide and would fit, so a wrap decided at the tag would leave "cd"
    // alone. The word is measured to its end, 70 in all, and both pieces move to the next line,
    // where the second keeps its colour.
    EXPECT_EQ(layout(L"xx ab#color='FFFF0000'cd", 50), "xx@0,9 ab@0,21 cd@20,21");
    EXPECT_EQ(color_of(2), Sexy::Color(255, 0, 0, 255));
}

TEST_F(TextMarkupTest, AnOverflowingBlankEndsTheLineAndIsDropped) {
    // "abcd" fills the 40 exactly. The blank after it no longer fits, so "efgh" starts at 0, and
    // the first line's width stays 40.
    EXPECT_EQ(layout(L"abcd efgh", 40), "abcd@0,9 efgh@0,21");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{40, 24}));
}

TEST_F(TextMarkupTest, ALongWordIsCutIntoTheLongestFittingPrefixes) {
    // Three characters take 30 of the 35 and a fourth would need 40. Four lines of 12 give the
    // height of 48, and the width is that of the widest line, not the limit.
    EXPECT_EQ(layout(L"abcdefghij", 35), "abc@0,9 def@0,21 ghi@0,33 j@0,45");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{30, 48}));
    // A character wider than the line stands on a line of its own.
    font->SetCharWidth(L'W', 60);
    EXPECT_EQ(layout(L"aWb", 35), "a@0,9 W@0,21 b@0,33");
    // The reported width can exceed the limit when a single character does.
    EXPECT_EQ(markup.dimensions().width, 60);
}

TEST_F(TextMarkupTest, PrefixesAreMeasuredByKernedCharacters) {
    // Without kerning only "aba" would fit in 30, so the expected cut shows that the pair's
    // correction enters the prefix width.
    font->SetKerning(L'a', L'b', -5);
    // "ababab" is 45 wide; kerned, "abab" is 30 and fits.
    EXPECT_EQ(layout(L"ababab", 30), "abab@0,9 ab@0,21");
}

// Strings measure wider than their kerned characters.
class DisagreeingFont : public TestFont {
public:
    using TestFont::TestFont;
    // Adds 5 per character to strings and leaves single characters alone: "ab" is 30 as a string
    // but 20 by its characters.
    int StringWidth(const std::wstring& text) override {
        return TestFont::StringWidth(text) + 5 * static_cast<int>(text.size());
    }
};

TEST_F(TextMarkupTest, AWordNoSplitPointCanCutIsPlacedWhole) {
    markup.set_font(std::make_shared<DisagreeingFont>(10, 9, 12, 0));
    // As a string the word is too wide for 25, yet by characters all of it fits, so no shorter
    // prefix is found. It is then placed whole, on a single line with no empty line before it.
    EXPECT_EQ(layout(L"ab", 25), "ab@0,9");
    EXPECT_EQ(markup.dimensions().height, 12);
    // On a line already begun, such a word still moves to the next one first.
    EXPECT_EQ(layout(L"x ab", 25), "x@0,9 ab@0,21");
}

TEST_F(TextMarkupTest, WithoutAWidthNothingWrapsAndAlignmentUsesTheWidestLine) {
    EXPECT_EQ(layout(L"abcdef ghijkl mnopqr"), "abcdef@0,9 ghijkl@70,9 mnopqr@140,9");
    markup.set_h_align(1);
    // Centred within the widest line: (30 - 10) / 2 = 10.
    EXPECT_EQ(layout(L"abc\nx"), "abc@0,9 x@10,21");
    markup.set_h_align(1);
    EXPECT_EQ(layout(L"abcd\nx"), "abcd@0,9 x@15,21"); // (40 - 10) / 2
    markup.set_h_align(2);
    // Right-aligned: the short line starts at 30 - 10 = 20.
    EXPECT_EQ(layout(L"abc\nx"), "abc@0,9 x@20,21");
    markup.set_h_align(7);
    // A value other than 1 or 2, here 7, behaves as left alignment.
    EXPECT_EQ(layout(L"abc\nx"), "abc@0,9 x@0,21");
    markup.set_h_align(1);
    // The widest line is 70, so "ab" starts at (70 - 20) / 2 = 25; centring in the width of 100
    // would give 40.
    EXPECT_EQ(layout(L"abcdefg\nab", 100), "abcdefg@0,9 ab@25,21"); // within the widest line, not the width
}

TEST_F(TextMarkupTest, LineBreaksSpacingAndTheHeightOfEmptyLines) {
    // The empty line is as high as the font in force at the second break.
    EXPECT_EQ(layout(L"a\n#font='big'\nb"), "a@0,9 b@0,47");
    // Lines of 12, 20 and 20 make 52. The last baseline is 12 + 20 + 15 = 47.
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{10, 52}));
    markup.set_line_spacing(3);
    EXPECT_EQ(layout(L"a\nb"), "a@0,9 b@0,24");
    // The spacing is added between the lines: 12 + 3 + 12 = 27.
    EXPECT_EQ(markup.dimensions().height, 27);
    EXPECT_EQ(layout(L"a\n"), "a@0,9");
    EXPECT_EQ(markup.dimensions().height, 15); // a trailing break adds the spacing only
    markup.set_line_spacing(-2);
    // Negative spacing is accepted and lets the lines overlap: 12 - 2 + 9 = 19.
    EXPECT_EQ(layout(L"a\nb"), "a@0,9 b@0,19");
}

TEST_F(TextMarkupTest, LinesRestOnTheirBottomWhateverTheirHeights) {
    // The picture sets the height of 30. The base font's baseline is then 30 - 3 = 27 and the big
    // font's 30 - 5 = 25, while the picture starts at the top. The width is 40 + 16 = 56.
    EXPECT_EQ(layout(L"a #font='big'b #image='icon'"), "a@0,27 b@20,25 [16x30]@40,0");
    EXPECT_EQ(markup.blocks().front().line_height, 30);
    EXPECT_EQ(markup.blocks().front().line_width, 56);
}

TEST_F(TextMarkupTest, PicturesWrapOnlyAfterSomethingOnTheLine) {
    // A picture wider than the limit stays where it is at the start of a line, since a new line
    // would give it no more room and would leave an empty one behind.
    EXPECT_EQ(layout(L"#image='wide'", 50), "[80x20]@0,0");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{80, 20}));
    // Here "ab" comes first, so the picture moves below it, to the top of the second line at 12.
    EXPECT_EQ(layout(L"ab #image='wide'", 50), "ab@0,9 [80x20]@0,12");
    // The picture belongs to the word's run: the run moves to a fresh line,
    // where the rest of the word still does not fit.
    EXPECT_EQ(layout(L"ab#image='icon'cd", 40), "ab@0,27 [16x30]@20,0 cd@0,39");
}

TEST_F(TextMarkupTest, ATextWithoutBlocksIsMeasuredAgainEachTime) {
    // Blanks and a break produce no blocks, but the line they end still has the font's height of
    // 12. With no blocks the markup does not count as laid out, so the next question measures
    // again. An empty text has no line at all and measures zero.
    EXPECT_EQ(layout(L"  \n"), "");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{0, 12}));
    EXPECT_FALSE(markup.laid_out());
    markup.set_text(L"");
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{0, 0}));
}

TEST_F(TextMarkupTest, DrawsTextInItsColourWithoutClipAndPicturesAtTheirPlace) {
    test_kit::RecordingGraphics target;
    // The icon raises the line to 30, so the baseline is 27 and the text is drawn at 50 + 27. "cd"
    // starts at 100 + 30, and the picture at 100 + 50, level with the top of the line.
    markup.set_text(L"ab #color='FF00FF00'cd#image='icon'");
    markup.set_position({100, 50});
    markup.draw(&target.graphics());
    ASSERT_EQ(font->mDrawn.size(), 2u);
    EXPECT_EQ(font->mDrawn[0].text, L"ab");
    EXPECT_EQ(font->mDrawn[0].x, 100);
    EXPECT_EQ(font->mDrawn[0].y, 50 + 27);
    EXPECT_EQ(font->mDrawn[0].color, Sexy::Color(255, 255, 255, 255));
    // The font receives an empty clip rectangle, not one made from the layout's size.
    EXPECT_EQ(font->mDrawn[0].clip, Sexy::Rect());
    EXPECT_EQ(font->mDrawn[1].x, 130);
    EXPECT_EQ(font->mDrawn[1].color, Sexy::Color(0, 255, 0, 255));
    // The picture is drawn last, in the order of the blocks.
    EXPECT_EQ(target.drawn_images(), (std::vector<std::string>{"-", "-", "-", "-", "icon.png"}));
    const std::vector<std::string> blits = target.calls_starting_with("Blt icon.png");
    ASSERT_EQ(blits.size(), 1u) << target.log();
    EXPECT_NE(blits[0].find(" 150 50 "), std::string::npos) << blits[0];
}

} // namespace
