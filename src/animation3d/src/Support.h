// Small helpers the a3d sources share.
#pragma once

#include <m/log.h>

#include <string>
#include <string_view>

namespace orvex::popcap::a3d {

inline char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lower(std::string text) {
    for (char& c : text)
        c = lower_char(c);
    return text;
}

// The name without the extension of its last component.
inline std::string_view without_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto slash = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

// The integer part of a float from a file, saturated to the int range (NaN
// gives 0): the conversion never overflows.
inline int saturated_int(double v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// A colour channel as drawing uses it: 0..255.
inline int channel(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// "a3d" warnings: damaged files, refused names, missing makers.
LogChannel& a3d_warning_channel();

} // namespace orvex::popcap::a3d
