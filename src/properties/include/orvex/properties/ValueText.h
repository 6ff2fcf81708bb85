// The text forms in which typed values are stored as property text.
#pragma once

#include <m/geometry.h>
#include <sexy/Color.h>

#include <string>
#include <utility>
#include <vector>

namespace orvex::properties {

// Numbers of a list such as "10; 20": an integer (blanks skipped, optional
// sign), then one separator character (blanks before it skipped), repeated
// until a number cannot be read.
std::vector<int> parse_int_list(const std::string& text);

std::string bool_to_string(bool value);
// True exactly for "true".
bool bool_from_text(const std::string& text);
std::string int_to_string(int value);
std::string unsigned_to_string(unsigned value);
// General format, six significant digits ("0.5", "2").
std::string float_to_string(float value);
int int_from_text(const std::string& text);     // C atoi
float float_from_text(const std::string& text); // C atof in the "C" locale

std::string color_to_string(const Sexy::Color& color);
// Three numbers give alpha 255, four or more take the fourth as alpha; fewer
// than three give false and leave the colour.
bool string_to_color(const std::string& text, Sexy::Color& color);
// (0, 0, 0, 255) when the text has fewer than three numbers.
Sexy::Color color_from_text(const std::string& text);

math::Point2<int> point_from_text(const std::string& text);
math::Vector2<int> vector_from_text(const std::string& text);
math::Dimensions2<int> dimensions_from_text(const std::string& text);

// ';'-separated items, blanks after each separator skipped, each item
// trimmed; an empty piece between separators is kept, a blank rest after the
// last separator gives no item, the empty text gives none.
std::vector<std::string> split_list(const std::string& text);
// "x; y".
std::string point_to_string(int x, int y);
// The first two numbers of the text; false, leaving the output, with fewer.
bool string_to_point(const std::string& text, std::pair<int, int>& point);

} // namespace orvex::properties
