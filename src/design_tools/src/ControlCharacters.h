// Control characters in UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvex::brisvale::detail {

// True when a C0 control, DEL or a C1 control (U+0080 to U+009F, NEL among
// them) starts at the index.
inline bool control_character_at(std::string_view text, std::size_t i) {
    const auto byte = [text](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; };
    const unsigned char c = byte(i);
    return c < 0x20 || c == 0x7f || (c == 0xc2 && (byte(i + 1) & 0xe0) == 0x80);
}

} // namespace orvex::brisvale::detail
