/*
 * Checks the conversions between parameter text and typed values, first as free functions and then
 * through NamedProperties, which keeps its parameters as text. A setter formats a value into the
 * text that params() returns, and a getter parses that text back into an output argument. The
 * return value and the output are checked separately, because some parsers accept unusable text
 * and others refuse it and leave the output alone. The last test repeats the main conversions
 * under a locale with a decimal comma.
 */
#include "orvex/popcap_game/NamedProperties.h"
#include "orvex/popcap_game/ParamText.h"

#include <gtest/gtest.h>

#include "locale_test_support.h"

#include <clocale>
#include <locale>
#include <string>

namespace orvex::popcap_game {
namespace {

struct BoolCase {
    const char* text;
    bool expected;
};

TEST(ParamText, OnlyExactTrueIsTrue) {
    const BoolCase cases[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"1", false},
                              {"true ", false}, {" true", false}, {"", false}, {"false", false}};
    for (const BoolCase& c : cases) {
        // Starting from the opposite value exposes a parse_bool that returns true without writing.
        // The return value is true for every text here, so it does not tell whether the text was
        // "true".
        bool out = !c.expected;
        EXPECT_TRUE(parse_bool(c.text, out));
        EXPECT_EQ(out, c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(bool_to_string(true), "true");
    EXPECT_EQ(bool_to_string(false), "false");
}

TEST(ParamText, FloatsHaveTwoDecimals) {
    // 0.125 and 0.375 are exact in binary, so both are true ties at two decimals. They go to the
    // even digit: 0.12 down, 0.38 up.
    const std::pair<float, const char*> cases[] = {{2.5f, "2.50"},    {1.0f, "1.00"},     {0.0f, "0.00"},
                                                   {-0.25f, "-0.25"}, {120.0f, "120.00"}, {0.125f, "0.12"},
                                                   {0.375f, "0.38"},  {1e7f, "10000000.00"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(float_to_string(value), text) << value;
}

TEST(ParamText, PointsAreTwoIntegersJoinedBySemicolonAndBlank) {
    EXPECT_EQ(point_to_string({-3, 7}), "-3; 7");
    // One separator character with blanks around it is enough, and so are blanks alone. In
    // "+12-34" the minus follows the first number directly and is taken as the separator, giving
    // 34 and not -34. A third number is ignored.
    for (const char* text : {"12; 34", "12;34", "12, 34", "12,  34", "12; 34; 56", "12 34", "12  34", "12\t34",
                             " 12 ; 34", "+12-34", "12; +34"}) {
        math::Point2<int> p{0, 0};
        EXPECT_TRUE(string_to_point(text, p)) << text;
        EXPECT_EQ(p, (math::Point2<int>{12, 34})) << text;
    }
    // The point is shared by the whole loop, so a failed parse that wrote even one coordinate
    // would show. "12; 99999999999" is refused outright, whereas text_to_int clamps such a number.
    math::Point2<int> p{1, 2};
    for (const char* text : {"5", "", "12;;34", "x 12 34", "12; 99999999999", "12 ;"}) {
        EXPECT_FALSE(string_to_point(text, p)) << text;
        EXPECT_EQ(p, (math::Point2<int>{1, 2})) << text;
    }
}

TEST(ParamText, PointNumbersStopWhereANumberIsDue) {
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"-12 -34", {-12, -34}},      // blanks alone separate, the sign stays with its number
        {"-12--34", {-12, -34}},      // one separator, then a signed number
        {"1; 2; 3; 4", {1, 2, 3, 4}},
        {"7 abc 8", {7}},             // 'a' separates, "bc" is no number
        {"2147483647; -2147483648", {2147483647, -2147483648}},
        {"3 - 4", {3, 4}},            // a lone sign is a separator
    };
    // Parsing stops at the first place where a number is due but absent, and the numbers read so
    // far are kept, as in "7 abc 8" giving {7}.
    for (const Case& c : cases)
        EXPECT_EQ(parse_point_numbers(c.text), c.numbers) << c.text;
}

TEST(ParamText, TrailingNumbers) {
    unsigned n = 0;
    EXPECT_TRUE(parse_trailing_number("show_object_3", &n));
    EXPECT_EQ(n, 3u);
    EXPECT_TRUE(parse_trailing_number("scene12"));
    // Digits alone do not count as a trailing number: some text must stand before them.
    EXPECT_FALSE(parse_trailing_number("12"));
    EXPECT_FALSE(parse_trailing_number(""));
    EXPECT_FALSE(parse_trailing_number("show_object"));
    // A run past the int range is clamped, not undefined.
    EXPECT_TRUE(parse_trailing_number("x_item_99999999999", &n));
    EXPECT_EQ(n, 2147483647u);

    struct Case {
        const char* in;
        const char* out;
        const char* separator; // "keep" when it must stay unchanged
    };
    // The separator is written only when a number was removed: "_" or, for "scene12", an empty
    // string. An untouched "keep" therefore means that there was nothing to remove. Just the last
    // underscore goes, so "a_b_7" becomes "a_b".
    const Case cases[] = {{"show_object_3", "show_object", "_"}, {"scene12", "scene", ""}, {"12", "12", "keep"},
                          {"show_object", "show_object", "keep"}, {"a_b_7", "a_b", "_"}, {"", "", "keep"}};
    for (const Case& c : cases) {
        std::string text = c.in, separator = "keep";
        remove_trailing_number(text, separator);
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(separator, c.separator) << c.in;
    }
    std::string text = "play_sound_2";
    remove_trailing_number(text);
    EXPECT_EQ(text, "play_sound");
}

TEST(NamedProperties, TypedAccessors) {
    NamedProperties p("drop_object");
    p.set_float_param("time", 2.5f);
    p.set_bool_param("click_enabled", true);
    p.set_point_param("position", {-3, 7});
    p.set_param("count", "12abc");
    p.set_param("word", "abc");
    p.set_param("plain", static_cast<const char*>("as is"));
    p.set_int_param("n", -42);
    EXPECT_EQ(p.params().at("time"), "2.50");
    EXPECT_EQ(p.params().at("click_enabled"), "true");
    EXPECT_EQ(p.params().at("position"), "-3; 7");
    EXPECT_EQ(p.params().at("n"), "-42");
    EXPECT_EQ(p.params().at("plain"), "as is");

    int i = 5;
    EXPECT_TRUE(p.get_int_param("count", i));
    EXPECT_EQ(i, 12);
    // The result reports that the key exists, not that its text is a number: "abc" still returns
    // true and overwrites the 12 with 0. The point getter below differs, returning false and
    // keeping the old point.
    EXPECT_TRUE(p.get_int_param("word", i));
    EXPECT_EQ(i, 0);
    float f = 0;
    p.set_param("raw", "2.5");
    EXPECT_TRUE(p.get_float_param("raw", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    math::Point2<int> pt{};
    EXPECT_TRUE(p.get_point_param("position", pt));
    EXPECT_EQ(pt, (math::Point2<int>{-3, 7}));
    p.set_param("short", "5");
    pt = {9, 9};
    EXPECT_FALSE(p.get_point_param("short", pt));
    EXPECT_EQ(pt, (math::Point2<int>{9, 9}));
}

TEST(NamedProperties, MissingKeysLeaveOutputsAlone) {
    const NamedProperties p("x");
    // The outputs start from values unlike the usual defaults, so a getter that resets its output
    // on a missing key is caught.
    bool b = true;
    int i = 3;
    float f = 1.5f;
    std::string s = "kept";
    math::Point2<int> pt{4, 5};
    EXPECT_FALSE(p.get_bool_param("k", b));
    EXPECT_FALSE(p.get_int_param("k", i));
    EXPECT_FALSE(p.get_float_param("k", f));
    EXPECT_FALSE(p.get_param("k", s));
    EXPECT_FALSE(p.get_point_param("k", pt));
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(pt, (math::Point2<int>{4, 5}));
}

TEST(ParamText, AtofAndAtoiShapes) {
    EXPECT_DOUBLE_EQ(text_to_double("  -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(text_to_double("+0.75"), 0.75);
    EXPECT_DOUBLE_EQ(text_to_double(".5"), 0.5);
    EXPECT_DOUBLE_EQ(text_to_double("abc"), 0.0);
    EXPECT_DOUBLE_EQ(text_to_double("--1"), 0.0);
    EXPECT_DOUBLE_EQ(text_to_double("2,5"), 2.0); // the comma is never a decimal point
    EXPECT_EQ(text_to_int("  +17 apples"), 17);
    EXPECT_EQ(text_to_int("-8"), -8);
    EXPECT_EQ(text_to_int("99999999999"), 2147483647); // clamped instead of overflowing
}

// The test framework builds a fresh fixture for each test, so comma_ exists before the body runs
// and is destroyed after it.
class CommaLocale : public ::testing::Test {
protected:
    test::CommaDecimalLocale comma_;
};

TEST_F(CommaLocale, ConversionsStayWithTheDecimalPoint) {
    EXPECT_EQ(float_to_string(2.5f), "2.50");
    // Four or more digits before the point would also reveal a thousands separator taken from the
    // locale.
    EXPECT_EQ(float_to_string(1234.5f), "1234.50");
    EXPECT_EQ(point_to_string({1234, -5678}), "1234; -5678");
    NamedProperties p("a");
    p.set_param("f", "2.5");
    float f = 0;
    EXPECT_TRUE(p.get_float_param("f", f));
    // A parser that followed the locale would stop at the point in "2.5" and give 2.
    EXPECT_FLOAT_EQ(f, 2.5f);
    p.set_param("pt", "1234; 5678");
    math::Point2<int> pt{};
    EXPECT_TRUE(p.get_point_param("pt", pt));
    EXPECT_EQ(pt, (math::Point2<int>{1234, 5678}));
    p.set_int_param("n", 1234567);
    EXPECT_EQ(p.params().at("n"), "1234567");
}

} // namespace
} // namespace orvex::popcap_game
