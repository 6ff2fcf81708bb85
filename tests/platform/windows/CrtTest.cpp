/*
 * Pins the win::crt helpers to fixed results: the random generator with what is built on it,
 * number parsing and formatting, and the errors for bad vector use. The generator's state is
 * shared by the whole program, so tests that expect a sequence seed it first, and the test that
 * installs its own function takes it out again. The number tests run under a locale with a decimal
 * comma to show that it has no effect.
 */
#include <win/crt.h>

#include <gtest/gtest.h>

#include <memory>

#include "../../orvex/locale_test_support.h"

#include <clocale>
#include <stdexcept>
#include <vector>

namespace {
int always_seven() { return 7; }
} // namespace

TEST(WinRand, SequenceOfTheRuntimeGenerator) {
    win::crt::srand(1);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(win::crt::rand());
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    win::crt::srand(1);
    EXPECT_EQ(win::crt::rand(), 41);
    // The state is taken between two draws, so restoring it must repeat the second draw and not
    // the first.
    std::uint32_t saved = win::crt::rand_state();
    int next = win::crt::rand();
    win::crt::set_rand_state(saved);
    EXPECT_EQ(win::crt::rand(), next);
}

TEST(WinRand, ShuffleAndWideRanges) {
    win::crt::srand(7);
    std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7};
    win::crt::random_shuffle(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{7, 2, 1, 3, 0, 5, 6, 4}));
    win::crt::srand(3);
    // A range wider than one draw (at most 32767) needs two. After this seed they are 48 and 7196,
    // and 48 * 32768 + 7196 = 1580060, which modulo 100000 is 80060.
    EXPECT_EQ(win::crt::rand_below(100000), 80060u);
    EXPECT_EQ(win::crt::rand_below(100000), 54883u);
    EXPECT_EQ(win::crt::rand_below(1), 0u);
    std::vector<int> empty;
    // An empty range must be accepted and left alone.
    win::crt::random_shuffle(empty.begin(), empty.end());
}

TEST(WinRand, Injectable) {
    // The setter returns the previous function; null stands for the built-in generator.
    EXPECT_EQ(win::crt::set_rand_function(&always_seven), nullptr);
    EXPECT_EQ(win::crt::rand(), 7);
    // A small range takes one draw: 7 % 5 = 2.
    EXPECT_EQ(win::crt::rand_below(5), 2u);
    EXPECT_EQ(win::crt::set_rand_function(nullptr), &always_seven);
}

TEST(WinCrt, NumbersInTheCLocaleAndRangeTexts) {
    auto comma = std::make_unique<orvex::test::CommaDecimalLocale>();
    char* end = nullptr;
    EXPECT_DOUBLE_EQ(win::crt::strtod_c("2.5x", &end), 2.5);
    EXPECT_EQ(*end, 'x');
    EXPECT_EQ(win::crt::format_c("%.2f|%d", 0.5, -3), "0.50|-3");
    EXPECT_EQ(win::crt::strtol_c("0x1F", nullptr, 16), 31);
    comma.reset();
    std::vector<int> v{1};
    EXPECT_EQ(win::crt::checked_at(v, 0), 1);
    try {
        win::crt::checked_at(v, 1);
        FAIL() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(win::crt::throw_vector_too_long(), std::length_error);
}
