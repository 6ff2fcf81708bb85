/*
 * Converts bool, int, float and point values to text and back, and builds the typed get and set
 * methods of NamedProperties on a map of strings. Setters store formatted text; getters look the
 * key up, return false with the output left alone when it is missing, and otherwise parse the text
 * on each call. Parsing is lenient: for a single number the leading part counts and the rest is
 * ignored, and text without a number reads as 0. A point is stricter, since it needs two numbers
 * to succeed.
 */
#include "orvex/popcap_game/ParamText.h"
#include "orvex/popcap_game/NamedProperties.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace orvex::popcap_game {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Start of the trailing run of digits; text.size() when there is none.
std::size_t trailing_digits_start(const std::string& text) {
    std::size_t i = text.size();
    while (i > 0 && is_digit(text[i - 1]))
        --i;
    return i;
}

} // namespace

// Accepts any text: exactly "true" gives true, while "True" or "1" gives false, so get_bool_param
// succeeds for every key present.
bool parse_bool(const std::string& text, bool& out) {
    out = text == "true";
    return true;
}

std::string bool_to_string(bool value) { return value ? "true" : "false"; }

std::string float_to_string(float value) {
    // to_chars rounds the exact binary value as printf("%0.2f") does, without
    // looking at the locale's decimal point.
    char buf[64];
    // The largest float needs 43 characters with its sign and two decimals, so the buffer
    // suffices.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 2);
    if (r.ec != std::errc())
        return "0.00";
    return std::string(buf, r.ptr);
}

std::string point_to_string(math::Point2<int> point) { return to_string(point.x) + "; " + to_string(point.y); }

// Collects integers until something that is not one: "10; -20" gives 10 and -20, "12px" gives 12,
// and "10;;20" gives 10, because one separator character is skipped and the second ends the list.
std::vector<int> parse_point_numbers(const std::string& text) {
    std::vector<int> numbers;
    const char* p = text.c_str();
    const char* const end = p + text.size();
    auto starts_number = [&](const char* q) {
        return q < end && (is_digit(*q) || ((*q == '+' || *q == '-') && q + 1 < end && is_digit(q[1])));
    };
    for (;;) {
        while (p < end && is_blank(*p))
            ++p;
        if (!starts_number(p))
            break;
        if (*p == '+')
            ++p;
        int value = 0;
        const auto r = std::from_chars(p, end, value);
        if (r.ec != std::errc())
            break; // out of the int32 range
        numbers.push_back(value);
        p = r.ptr;
        if (p == end)
            break;
        // One separator character; a run of blanks alone also separates.
        if (is_blank(*p)) {
            // Steps over blanks to a possible separator behind them, so "10 ; 20" and "10 20" both
            // give two numbers.
            while (p < end && is_blank(*p))
                ++p;
            if (starts_number(p))
                continue;
        }
        if (p < end)
            ++p;
    }
    return numbers;
}

bool string_to_point(const std::string& text, math::Point2<int>& point) {
    const std::vector<int> numbers = parse_point_numbers(text);
    // Numbers past the second are ignored; with fewer, point keeps its value.
    if (numbers.size() < 2)
        return false;
    point = {numbers[0], numbers[1]};
    return true;
}

int text_to_int(const std::string& text) {
    const char* p = text.c_str();
    while (is_blank(*p))
        ++p;
    errno = 0;
    // Stops at the first non-digit and saturates at the long long limits, so the clamp below also
    // covers longer input: "99999999999" gives INT_MAX.
    const long long v = std::strtoll(p, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double text_to_double(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && is_blank(*p))
        ++p;
    bool negative = false;
    // The sign is taken off by hand because from_chars refuses a plus; as it accepts a minus,
    // "+-5" would otherwise read as -5.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            return 0; // atof takes one sign only
    }
    double value = 0;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; atof saturates.
        const bool tiny = [&] {
            for (const char* q = p; q < r.ptr; ++q)
                if (*q == 'e' || *q == 'E')
                    return q + 1 < r.ptr && q[1] == '-';
            return false;
        }();
        // "1e-400" has a minus after its e and becomes 0; "1e400" becomes HUGE_VAL.
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

template <>
std::string to_string<int>(int value) {
    // Room for the 11 characters of -2147483648; to_chars adds no terminator.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

template <>
std::string to_string<const char*>(const char* value) {
    return value ? value : "";
}

// Needs something before the digits: "level12" gives 12, while "level" and "12" fail. The value
// passes through text_to_int, so it stops at INT_MAX; a null out just tests.
bool parse_trailing_number(const std::string& text, unsigned* out) {
    const std::size_t start = trailing_digits_start(text);
    if (start == text.size() || start == 0)
        return false;
    if (out)
        *out = static_cast<unsigned>(text_to_int(text.substr(start)));
    return true;
}

// "level_12" becomes "level" with separator "_", and "level12" becomes "level" with an empty one.
// Without a trailing number, or with digits alone, both arguments stay as they were.
void remove_trailing_number(std::string& text, std::string& separator) {
    const std::size_t start = trailing_digits_start(text);
    if (start == text.size() || start == 0)
        return;
    if (text[start - 1] == '_') {
        text.erase(start - 1);
        separator = "_";
    } else {
        text.erase(start);
        separator.clear();
    }
}

void remove_trailing_number(std::string& text) {
    std::string separator;
    remove_trailing_number(text, separator);
}

// ---- NamedProperties accessors ---------------------------------------------

bool NamedProperties::get_param(const std::string& key, std::string& out) const {
    auto found = params_.find(key);
    if (found == params_.end())
        return false;
    out = found->second;
    return true;
}

bool NamedProperties::get_bool_param(const std::string& key, bool& out) const {
    auto found = params_.find(key);
    if (found == params_.end())
        return false;
    return parse_bool(found->second, out);
}

bool NamedProperties::get_int_param(const std::string& key, int& out) const {
    auto found = params_.find(key);
    if (found == params_.end())
        return false;
    out = text_to_int(found->second);
    return true;
}

bool NamedProperties::get_float_param(const std::string& key, float& out) const {
    auto found = params_.find(key);
    if (found == params_.end())
        return false;
    out = static_cast<float>(text_to_double(found->second));
    return true;
}

bool NamedProperties::get_point_param(const std::string& key, math::Point2<int>& out) const {
    auto found = params_.find(key);
    if (found == params_.end())
        return false;
    return string_to_point(found->second, out);
}

void NamedProperties::set_int_param(const std::string& key, int value) { params_[key] = to_string(value); }
void NamedProperties::set_bool_param(const std::string& key, bool value) { params_[key] = bool_to_string(value); }
// Digits beyond the second decimal are lost on storing: 1.239 is read back as 1.24.
void NamedProperties::set_float_param(const std::string& key, float value) { params_[key] = float_to_string(value); }
void NamedProperties::set_point_param(const std::string& key, math::Point2<int> value) {
    params_[key] = point_to_string(value);
}

} // namespace orvex::popcap_game
