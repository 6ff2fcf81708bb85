#include "TestFont.h"

#include <orvex/popcap/TextMarkup.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <functional>

using orvex::popcap::TextMarkup;
using text_markup_test::FixedFont;

namespace {

struct EscapeCase {
    const wchar_t* given;
    const wchar_t* stored;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::wstring(c.given)); }

class TextMarkupEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TextMarkupEscapes, BackslashSequencesBecomeBreaksAndTabs) {
    TextMarkup markup;
    markup.set_text(GetParam().given);
    EXPECT_EQ(markup.text(), GetParam().stored);
}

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
    EXPECT_EQ(markup.dimensions(), (orvex::math::Dimensions2<int>{0, 0}));
}

TEST(TextMarkup, EverySetterButThePositionDropsTheLayout) {
    auto font = std::make_shared<FixedFont>();
    const std::vector<std::pair<const char*, std::function<void(TextMarkup&)>>> setters = {
        {"font", [&](TextMarkup& m) { m.set_font(font); }},
        {"color", [](TextMarkup& m) { m.set_color(Sexy::Color(1, 2, 3, 4)); }},
        {"text", [](TextMarkup& m) { m.set_text(L"abc"); }},
        {"max width", [](TextMarkup& m) { m.set_max_width(50); }},
        {"h align", [](TextMarkup& m) { m.set_h_align(1); }},
        {"line spacing", [](TextMarkup& m) { m.set_line_spacing(3); }},
        {"font loader", [](TextMarkup& m) { m.set_font_loader(nullptr); }},
        {"image loader", [](TextMarkup& m) { m.set_image_loader(nullptr); }},
    };
    for (const auto& [name, set] : setters) {
        TextMarkup markup;
        markup.set_font(font);
        markup.set_text(L"ab");
        markup.dimensions();
        ASSERT_TRUE(markup.laid_out()) << name;
        set(markup);
        EXPECT_FALSE(markup.laid_out()) << name;
    }
    TextMarkup markup;
    markup.set_font(font);
    markup.dimensions();
    markup.set_position({5, 6});
    EXPECT_TRUE(markup.laid_out());
    EXPECT_EQ(markup.position(), (orvex::math::Point2<int>{5, 6}));
}

struct LayoutCase {
    const wchar_t* text;
    int spacing;
    int width;
    int height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::wstring(c.text)) << " spacing " << c.spacing;
}

class TextMarkupLayout : public ::testing::TestWithParam<LayoutCase> {};

// Ten pixels a character, twelve a line.
TEST_P(TextMarkupLayout, LinesAtTheirBreaks) {
    TextMarkup markup;
    markup.set_font(std::make_shared<FixedFont>());
    markup.set_line_spacing(GetParam().spacing);
    markup.set_text(GetParam().text);
    EXPECT_EQ(markup.dimensions(), (orvex::math::Dimensions2<int>{GetParam().width, GetParam().height}));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextMarkupLayout,
                         ::testing::Values(LayoutCase{L"two words", 0, 90, 12},
                                           LayoutCase{L"ab\\nabcd", 0, 40, 24},
                                           LayoutCase{L"ab\\nabcd", 5, 40, 29},
                                           LayoutCase{L"a\\n\\nb", 2, 10, 40},   // empty line keeps its height
                                           LayoutCase{L"a\\n", 4, 10, 16},       // last break: spacing only
                                           LayoutCase{L"a\\tb", 0, 60, 12},      // a tab is four blanks
                                           LayoutCase{L"ab  ", 0, 20, 12},       // trailing blanks move the pen only
                                           LayoutCase{L"", 0, 0, 0}));

TEST(TextMarkup, WithoutAFontNothingHasSize) {
    TextMarkup markup;
    markup.set_text(L"visible\\nnothing");
    EXPECT_EQ(markup.dimensions(), (orvex::math::Dimensions2<int>{0, 0}));
    Sexy::MemoryImage image(4, 4);
    Sexy::Graphics g(&image);
    markup.draw(&g); // draws nothing, fails nothing
    EXPECT_TRUE(markup.laid_out());
}

TEST(TextMarkup, DrawsEachLineOnItsBaselineWithTheAlignment) {
    auto font = std::make_shared<FixedFont>();
    TextMarkup markup;
    markup.set_font(font);
    markup.set_text(L"abcd\\nab");
    markup.set_line_spacing(3);
    markup.set_position({100, 50});
    Sexy::MemoryImage image(4, 4);
    Sexy::Graphics g(&image);

    const std::vector<std::pair<int, std::vector<FixedFont::Drawn>>> cases = {
        {0, {{100, 59, L"abcd"}, {100, 74, L"ab"}}},
        {1, {{100, 59, L"abcd"}, {110, 74, L"ab"}}},
        {2, {{100, 59, L"abcd"}, {120, 74, L"ab"}}},
        {7, {{100, 59, L"abcd"}, {100, 74, L"ab"}}},
    };
    for (const auto& [align, expected] : cases) {
        font->drawn.clear();
        markup.set_h_align(align);
        markup.draw(&g);
        EXPECT_EQ(font->drawn, expected) << "align " << align;
    }
}

} // namespace
