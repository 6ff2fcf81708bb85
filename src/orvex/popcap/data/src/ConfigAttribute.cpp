/*
 * Stores a configuration value as text: assignments format numbers and flags into text_, and the
 * conversion operators parse it at each read and raise a domain error when it does not fit the
 * type.
 */
#include "orvex/popcap/Config.h"

#include <m/exception.h>

#include <boost/lexical_cast.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace orvex::popcap {
namespace {

[[noreturn]] void conversion_failed(int line, const char* function, const char* message) {
    throw_domain_error(SourceLocation{"src/orvex/popcap/ConfigAttribute", line, function}, message);
}

// An optional sign, then decimal digits only.
bool is_decimal(const std::string& text) {
    // i skips the sign; empty text and a lone sign fail on the next line.
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

// "1.5", " 7" and "" fail in is_decimal(), and "2147483648" fails in Boost because it exceeds a
// 32-bit int.
ConfigAttribute::operator int() const {
    int value = 0;
    if (!is_decimal(text_) || !boost::conversion::try_lexical_convert(text_, value))
        conversion_failed(__LINE__, "orvex::popcap::ConfigAttribute::operator int",
                          "Cannot convert value to Int");
    return value;
}

ConfigAttribute::operator unsigned int() const {
    unsigned int value = 0;
    if (!is_decimal(text_) || !boost::conversion::try_lexical_convert(text_, value))
        conversion_failed(__LINE__, "orvex::popcap::ConfigAttribute::operator unsigned int",
                          "Cannot convert value to UInt");
    return value;
}

// There is no digit check here, since fractions, exponents, "nan" and "inf" are valid too.
ConfigAttribute::operator float() const {
    float value = 0;
    if (!boost::conversion::try_lexical_convert(text_, value))
        conversion_failed(__LINE__, "orvex::popcap::ConfigAttribute::operator float",
                          "Cannot convert value to float");
    return value;
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
    text_ = std::to_string(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
    text_ = std::to_string(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value) {
    // Spelled out here, so the text does not depend on how printf writes these values.
    if (std::isnan(value)) {
        text_ = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text_ = value < 0 ? "-inf" : "inf";
    } else {
        char buf[64];
        // Nine significant digits are enough to read the same float back: 0.1f becomes
        // "0.100000001".
        std::snprintf(buf, sizeof buf, "%.*g", 9, static_cast<double>(value));
        text_ = buf;
    }
    return *this;
}

// operator int raises an error for these words, but accepts the "1" or "0" that Config::set()
// stores for a changed flag.
ConfigAttribute& ConfigAttribute::operator=(bool value) {
    text_ = value ? "true" : "false";
    return *this;
}

// Any text is taken; whether it fits a type shows only when it is converted.
ConfigAttribute& ConfigAttribute::operator=(const std::string& text) {
    text_ = text;
    return *this;
}

} // namespace orvex::popcap
