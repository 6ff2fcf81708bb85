// Text services: wide/narrow conversion, UTF-16 for files and streams,
// splitting, placeholder substitution, GUID text and a wildcard file finder.
//
// Narrow text is UTF-8 (it stands for the system code page). Wide strings
// hold one character per wchar_t in memory (UTF-32 here); on disk and in
// streams they are UTF-16 units, characters outside the BMP as surrogate
// pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

namespace io {
class IStream;
}

// Code pages: 0 the system code page (UTF-8 here), 65001 UTF-8, 1251 Cyrillic.
inline constexpr unsigned code_page_acp = 0;
inline constexpr unsigned code_page_utf8 = 65001;
inline constexpr unsigned code_page_1251 = 1251;

// Wide to narrow in a code page: the number of bytes written into target,
// or -1 (target unchanged) for an empty text or an unknown code page.
// Characters a code page lacks become '?'.
int to_narrow(const wchar_t* text, std::size_t length, std::string& target,
              unsigned code_page = code_page_acp);
int to_narrow(const wchar_t* text, std::string& target, unsigned code_page = code_page_acp);
// Narrow in the system code page (or the given one) to wide: the number of
// characters, or -1 (target unchanged) for an empty text. Invalid bytes
// become U+FFFD.
int to_wide(const char* text, std::size_t length, std::wstring& target);
int to_wide(const char* text, std::size_t length, std::wstring& target, unsigned code_page);

// Convenience forms returning the converted text.
std::string narrow(std::wstring_view text, unsigned code_page = code_page_acp);
std::wstring widen(std::string_view text, unsigned code_page = code_page_acp);

// UTF-16 units of a wide string (surrogate pairs outside the BMP) and back
// (a lone surrogate becomes U+FFFD).
std::u16string to_utf16(std::wstring_view text);
std::wstring from_utf16(std::u16string_view units);
std::wstring from_utf16(const char16_t* units, std::size_t count);
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view units);

// Cuts the text at every separator; an empty text gives one empty piece.
void split(const std::string& text, char separator, std::vector<std::string>& result);

using SubstitutionMap = std::map<std::string, std::string>;
using WSubstitutionMap = std::map<std::wstring, std::wstring>;

// For every key in map order, replaces each occurrence in the text.
void apply_substitutions(std::string& text, const SubstitutionMap& map);
void apply_substitutions(std::wstring& text, const WSubstitutionMap& map);

SubstitutionMap& set_substitution(SubstitutionMap& map, const char* key, const char* value);
SubstitutionMap& set_substitution(SubstitutionMap& map, const char* key,
                                  const std::string& value);
WSubstitutionMap& set_substitution(WSubstitutionMap& map, const std::wstring& key,
                                   const std::wstring& value);
WSubstitutionMap& set_substitution(WSubstitutionMap& map, const std::wstring& key, int number);

// Clears the map, reads a u32 count and up to count key/value strings;
// stops at the first string that fails.
void read_string_map(io::IStream& is, std::map<std::string, std::string>& map);

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits.
std::ostream& write_guid(std::ostream& os, const Guid& guid);

// One entry found by a FileFinder.
struct FoundFile {
    std::string name;
    bool is_folder = false;
    std::uint64_t size = 0;
    std::int64_t write_time = 0; // 100-nanosecond units since 1601
};

// A wildcard search ("*" and "?" in the last part of the pattern; "*.*"
// matches every name), usable as a range. Names match without regard to
// letter case.
class FileFinder {
public:
    static constexpr int folders = 1;
    static constexpr int files = 2;

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FoundFile;
        using difference_type = std::ptrdiff_t;
        using pointer = const FoundFile*;
        using reference = const FoundFile&;

        iterator() = default;
        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        iterator& operator++();
        // Equal when both are valid or both invalid.
        bool operator==(const iterator& other) const { return valid_ == other.valid_; }
        bool operator!=(const iterator& other) const { return !(*this == other); }
        // The folder part of the pattern joined with the current name.
        std::string path() const;

    private:
        friend class FileFinder;
        const FileFinder* finder_ = nullptr;
        std::size_t index_ = 0;
        FoundFile current_;
        bool valid_ = false;
        void settle();
    };

    FileFinder(const std::string& pattern, int flags);
    iterator begin() const;
    iterator end() const { return iterator(); }
    const std::string& folder() const { return folder_; }

private:
    std::string pattern_;
    std::string folder_;
    int flags_;
    std::vector<FoundFile> entries_;
};

} // namespace orvex
