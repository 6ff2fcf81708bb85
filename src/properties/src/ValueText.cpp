#include "orvex/properties/ValueText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace orvex::properties {

std::vector<int> parse_int_list(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int value = 0;
    while (in >> value) {
        numbers.push_back(value);
        char separator = 0;
        if (!(in >> separator)) break;
    }
    return numbers;
}

std::string bool_to_string(bool value) { return value ? "true" : "false"; }
bool bool_from_text(const std::string& text) { return text == "true"; }

std::string int_to_string(int value) { return std::to_string(value); }
std::string unsigned_to_string(unsigned value) { return std::to_string(value); }

std::string float_to_string(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

int int_from_text(const std::string& text) { return std::atoi(text.c_str()); }
// As C's atof in the "C" locale, whatever the process locale: leading blanks
// and a sign, then the longest number; 0 when there is none.
float float_from_text(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p < end && *p == '+') ++p;
    double value = 0;
    std::from_chars(p, end, value, std::chars_format::general);
    return static_cast<float>(value);
}

std::string color_to_string(const Sexy::Color& c) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << c.mRed << "; " << c.mGreen << "; " << c.mBlue << "; " << c.mAlpha;
    return out.str();
}

bool string_to_color(const std::string& text, Sexy::Color& color) {
    const std::vector<int> n = parse_int_list(text);
    if (n.size() < 3) return false;
    color = Sexy::Color(n[0], n[1], n[2], n.size() >= 4 ? n[3] : 255);
    return true;
}

Sexy::Color color_from_text(const std::string& text) {
    Sexy::Color color(0, 0, 0, 255);
    string_to_color(text, color);
    return color;
}

math::Point2<int> point_from_text(const std::string& text) {
    std::pair<int, int> p{0, 0};
    string_to_point(text, p);
    return {p.first, p.second};
}

math::Vector2<int> vector_from_text(const std::string& text) {
    const math::Point2<int> p = point_from_text(text);
    return {p.x, p.y};
}

math::Dimensions2<int> dimensions_from_text(const std::string& text) {
    const math::Point2<int> p = point_from_text(text);
    return {p.x, p.y};
}

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    auto trim = [&text](std::size_t b, std::size_t e) {
        while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
        return text.substr(b, e - b);
    };
    std::size_t start = 0;
    for (std::size_t semi = text.find(';'); semi != std::string::npos; semi = text.find(';', start)) {
        items.push_back(trim(start, semi));
        start = semi + 1;
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
    }
    // The rest after the last separator counts only when something is left.
    if (start < text.size()) items.push_back(trim(start, text.size()));
    return items;
}

std::string point_to_string(int x, int y) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << x << "; " << y;
    return out.str();
}

bool string_to_point(const std::string& text, std::pair<int, int>& point) {
    const std::vector<int> n = parse_int_list(text);
    if (n.size() < 2) return false;
    point = {n[0], n[1]};
    return true;
}

} // namespace orvex::properties
