// A comma-decimal process locale for the tests of locale-free number
// handling: both the C++ global locale (a decimal comma, dot grouping) and
// the C library's numbers (de_DE.UTF-8, which scripts/setup generates).
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace orvex::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Punct))) {
        const char* before = std::setlocale(LC_NUMERIC, nullptr);
        previous_c_ = before ? before : "C";
        EXPECT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
            << "the locale de_DE.UTF-8 is missing: scripts/setup generates it";
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, previous_c_.c_str());
        std::locale::global(previous_);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous_;
    std::string previous_c_;
};

} // namespace orvex::test
