// Text helpers the resource walkers and layer tables share.
#pragma once

#include <set>
#include <string>

namespace orvex::popcap_game {

// Wide text narrowed to the system code page.
std::string wstring_to_string(const std::wstring& text);

// Replaces the set's items with the ';'-separated items of the text.
void assign_list_to_set(std::set<std::string>& items, const std::string& text);

// ASCII letters lowered; other bytes unchanged.
std::string to_lower_ascii(std::string text);

// True when a name from data can be used below a data folder: not empty, not
// absolute, no drive prefix, no NUL byte and no ".." component ('/' and '\'
// both count).
bool is_safe_relative_path(const std::string& path);

} // namespace orvex::popcap_game
