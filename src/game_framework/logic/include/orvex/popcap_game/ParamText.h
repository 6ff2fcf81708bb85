// Text forms of action parameters: integers in decimal, floats with two
// decimals, booleans "true"/"false", points "x; y". None of them depends on
// the process locale: the decimal point is always '.'.
#pragma once

#include <m/geometry.h>

#include <string>
#include <vector>

namespace orvex::popcap_game {

// True exactly for the four characters "true"; always succeeds.
bool parse_bool(const std::string& text, bool& out);
std::string bool_to_string(bool value);
// "%0.2f": 2.5 gives "2.50".
std::string float_to_string(float value);
// x, "; ", y.
std::string point_to_string(math::Point2<int> point);
// The integers of the text: each after optional blanks, with an optional
// sign; between two, one separator character (blanks before it skipped) or
// a run of blanks alone. Stops where a number is due and none stands, or at
// a number outside the int32 range. "12; 34", "12,34" and "12 34" all give
// 12 and 34.
std::vector<int> parse_point_numbers(const std::string& text);
// The first two numbers of the text; false, leaving the point, with fewer
// than two.
bool string_to_point(const std::string& text, math::Point2<int>& point);

// C atoi (leading blanks, optional sign, digits; 0 without digits), clamped
// to the int32 range instead of overflowing.
int text_to_int(const std::string& text);
// C atof in the "C" locale: leading blanks, the longest number prefix, 0
// without one.
double text_to_double(const std::string& text);

template <class T>
std::string to_string(T value);
template <>
std::string to_string<int>(int value);
template <>
std::string to_string<const char*>(const char* value);

// Whether the text ends in decimal digits and is not all digits; the
// trailing run goes to out when given, clamped to the int32 range as
// text_to_int does.
bool parse_trailing_number(const std::string& text, unsigned* out = nullptr);
// "show_object_3" -> "show_object" with separator "_"; "scene12" -> "scene"
// with "". Texts without a trailing number, or all digits, stay unchanged
// (the separator too).
void remove_trailing_number(std::string& text, std::string& separator);
void remove_trailing_number(std::string& text);

} // namespace orvex::popcap_game
