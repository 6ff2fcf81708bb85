/*
 * String helpers for resource names, lists and paths.
 */
#include "orvex/popcap_game/TextHelpers.h"

#include <m/text.h>
#include <orvex/properties/ValueText.h>

namespace orvex::popcap_game {

std::string wstring_to_string(const std::wstring& text) { return orvex::narrow(text); }

void assign_list_to_set(std::set<std::string>& items, const std::string& text) {
    items.clear();
    for (std::string& item : properties::split_list(text))
        items.insert(std::move(item));
}

// Only A to Z change, so the bytes of multi-byte characters stay intact and the locale plays no
// part.
std::string to_lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool is_safe_relative_path(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return false;
    if (path.find(':') != std::string::npos) return false;
    if (path.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // Compares whole parts between slashes: "a/../b" fails at its second part, while "a..b"
    // passes. At the end of the path, start becomes size + 1, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace orvex::popcap_game
