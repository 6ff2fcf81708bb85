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

// "a3d" warnings: damaged files, refused names, missing makers.
LogChannel& a3d_warning_channel();

} // namespace orvex::popcap::a3d
