/*
 * Converts text between wide strings, UTF-8, windows-1251 and UTF-16, and adds helpers for
 * splitting, substitution, GUID output and file search. The conversions decode their input to one
 * char32_t at a time and hand it to an encoder; malformed UTF-8 or UTF-16 decodes to U+FFFD and is
 * no error. When to_narrow and to_wide cannot convert, they return -1 and leave the target alone,
 * which narrow and widen turn into an empty string. FileFinder reads and sorts the directory once
 * in its constructor, and its iterators walk that stored list, skipping entries its flags rule
 * out.
 */
#include <m/text.h>

#include <m/file_system.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace orvex {

namespace {

constexpr char32_t replacement = 0xFFFD;

// windows-1251, bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr char16_t cp1251_high[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char32_t cp1251_to_unicode(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return cp1251_high[b - 0x80];
}

// Inverse of cp1251_to_unicode: U+0430 gives 0xC0 + 0x20 = 0xE0. Returns -1 for a character the
// page lacks, which to_narrow writes as a question mark.
int unicode_to_cp1251(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (cp1251_high[i] == c) return 0x80 + i;
    return -1;
}

// code_page_acp counts as UTF-8 whatever the system's locale is, so the to_wide overload without a
// page decodes UTF-8.
bool is_utf8_page(unsigned code_page) {
    return code_page == code_page_acp || code_page == code_page_utf8;
}

// Surrogates and values above U+10FFFF are replaced first, so they never reach the output. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at p (before end); invalid or overlong
// sequences give U+FFFD for their first byte.
char32_t next_utf8(const unsigned char*& p, const unsigned char* end) {
    unsigned char b = *p++;
    if (b < 0x80) return b;
    int extra;
    char32_t c;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
        min = 0x10000;
    } else {
        return replacement;
    }
    // Continuation bytes are read through q, and p moves on only once the whole sequence is
    // accepted. C0 80 thus gives U+FFFD for C0, and decoding resumes at 80, which gives another.
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i) {
        if (q == end || (*q & 0xC0) != 0x80) return replacement;
        c = (c << 6) | (*q++ & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return replacement;
    p = q;
    return c;
}

// Characters of a wide string: wchar_t holds UTF-32 here, UTF-16 where it is
// 16 bits wide.
template <class F>
void for_each_char(const wchar_t* text, std::size_t length, F f) {
    if constexpr (sizeof(wchar_t) >= 4) {
        for (std::size_t i = 0; i < length; ++i) f(static_cast<char32_t>(text[i]));
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            char32_t c = static_cast<char16_t>(text[i]);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length &&
                static_cast<char16_t>(text[i + 1]) >= 0xDC00 &&
                static_cast<char16_t>(text[i + 1]) <= 0xDFFF) {
                // Joins a surrogate pair, with ++i consuming the second half: D83D DE00 becomes
                // 0x10000 + 0xF400 + 0x200 = U+1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = replacement;
            }
            f(c);
        }
    }
}

void append_wide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) >= 4) {
        out += static_cast<wchar_t>(c);
    } else {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
}

} // namespace

// Returns the number of bytes in target, or -1 for null or empty text or an unsupported page, in
// which case target keeps its old contents. An empty text therefore does not clear the target.
int to_narrow(const wchar_t* text, std::size_t length, std::string& target, unsigned code_page) {
    if (!text || length == 0) return -1;
    bool utf8 = is_utf8_page(code_page);
    if (!utf8 && code_page != code_page_1251) return -1;
    std::string out;
    out.reserve(length);
    for_each_char(text, length, [&](char32_t c) {
        if (utf8) {
            append_utf8(out, c);
        } else {
            int b = unicode_to_cp1251(c);
            out += b < 0 ? '?' : static_cast<char>(b);
        }
    });
    target = std::move(out);
    return static_cast<int>(target.size());
}

int to_narrow(const wchar_t* text, std::string& target, unsigned code_page) {
    return text ? to_narrow(text, std::char_traits<wchar_t>::length(text), target, code_page) : -1;
}

int to_wide(const char* text, std::size_t length, std::wstring& target) {
    return to_wide(text, length, target, code_page_acp);
}

int to_wide(const char* text, std::size_t length, std::wstring& target, unsigned code_page) {
    if (!text || length == 0) return -1;
    bool utf8 = is_utf8_page(code_page);
    if (!utf8 && code_page != code_page_1251) return -1;
    std::wstring out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        char32_t c = utf8 ? next_utf8(p, end) : cp1251_to_unicode(*p++);
        append_wide(out, c);
    }
    target = std::move(out);
    return static_cast<int>(target.size());
}

// Starts from an empty string, so the -1 cases of to_narrow, empty text among them, come out as
// empty.
std::string narrow(std::wstring_view text, unsigned code_page) {
    std::string out;
    to_narrow(text.data(), text.size(), out, code_page);
    return out;
}

std::wstring widen(std::string_view text, unsigned code_page) {
    std::wstring out;
    to_wide(text.data(), text.size(), out, code_page);
    return out;
}

std::u16string to_utf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for_each_char(text.data(), text.size(), [&](char32_t c) {
        // Needed for a 32-bit wchar_t, where for_each_char hands on values unchecked; without it a
        // surrogate or oversized value would produce broken UTF-16.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    });
    return out;
}

namespace {

// Pairs surrogates like the 16-bit branch of for_each_char, but whatever the width of wchar_t. A
// half without its partner becomes U+FFFD, and the next unit is then read on its own.
template <class F>
void for_each_utf16(const char16_t* units, std::size_t count, F f) {
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = replacement;
        }
        f(c);
    }
}

} // namespace

std::wstring from_utf16(const char16_t* units, std::size_t count) {
    std::wstring out;
    out.reserve(count);
    for_each_utf16(units, count, [&](char32_t c) { append_wide(out, c); });
    return out;
}

std::wstring from_utf16(std::u16string_view units) {
    return from_utf16(units.data(), units.size());
}

std::u16string utf8_to_utf16(std::string_view text) { return to_utf16(widen(text)); }

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for_each_utf16(units.data(), units.size(), [&](char32_t c) { append_utf8(out, c); });
    return out;
}

// Gives one more part than there are separators and keeps empty ones: "a,,b" gives "a", "" and
// "b", and an empty text gives a single empty part.
void split(const std::string& text, char separator, std::vector<std::string>& result) {
    result.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(separator, start);
        if (pos == std::string::npos) {
            result.push_back(text.substr(start));
            return;
        }
        result.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

namespace {

template <class S, class M>
void substitute(S& text, const M& map) {
    for (const auto& [key, value] : map) {
        // An empty key matches at every position, so the loop below would never end.
        if (key.empty()) continue;
        // The search resumes behind the inserted value, so a value containing its key is not
        // expanded again: with a replaced by aa, "aba" becomes "aabaa". Keys are applied one after
        // another, so a later key does match text put in by an earlier one.
        for (std::size_t pos = text.find(key); pos != S::npos;
             pos = text.find(key, pos + value.size())) {
            text.replace(pos, key.size(), value);
        }
    }
}

} // namespace

void apply_substitutions(std::string& text, const SubstitutionMap& map) { substitute(text, map); }

void apply_substitutions(std::wstring& text, const WSubstitutionMap& map) {
    substitute(text, map);
}

// A null key becomes the empty key, which substitute skips, and a null value makes substitute
// delete the key's occurrences. An existing entry is overwritten; the returned map allows chained
// calls.
SubstitutionMap& set_substitution(SubstitutionMap& map, const char* key, const char* value) {
    map[key ? key : ""] = value ? value : "";
    return map;
}

SubstitutionMap& set_substitution(SubstitutionMap& map, const char* key,
                                  const std::string& value) {
    map[key ? key : ""] = value;
    return map;
}

WSubstitutionMap& set_substitution(WSubstitutionMap& map, const std::wstring& key,
                                   const std::wstring& value) {
    map[key] = value;
    return map;
}

WSubstitutionMap& set_substitution(WSubstitutionMap& map, const std::wstring& key, int number) {
    map[key] = std::to_wstring(number);
    return map;
}

std::ostream& write_guid(std::ostream& os, const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return os << text;
}

// ---- FileFinder ----

namespace {

// Folds ASCII letters only; the UTF-8 bytes of other letters are compared exactly, so their case
// matters.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" matches any run of characters and "?" any one; every other character,
// "[" and "]" too, stands for itself, letter case ignored.
bool wildcard_match(const std::string& mask, const std::string& name) {
    std::size_t m = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == '?' || fold(mask[m]) == fold(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string::npos) {
            // Mismatch after an asterisk: it swallows one more character and the mask behind it is
            // tried again. With "*.txt" and "a.b.txt" the first dot matches, b fails against t,
            // and the run grows until it covers "a.b".
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

} // namespace

FileFinder::FileFinder(const std::string& pattern, int flags)
    : pattern_(native_path(pattern)), flags_(flags) {
    std::size_t sep = pattern_.find_last_of('/');
    std::string dir_name = sep == std::string::npos ? "." : pattern_.substr(0, sep);
    if (sep != std::string::npos) folder_ = pattern_.substr(0, sep + 1);
    if (dir_name.empty()) dir_name = "/";
    std::string mask = sep == std::string::npos ? pattern_ : pattern_.substr(sep + 1);
    // Without this, names that have no dot would be missed.
    if (mask == "*.*") mask = "*";
    DIR* dir = ::opendir(dir_name.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        if (!wildcard_match(mask, e->d_name)) continue;
        FoundFile f;
        f.name = e->d_name;
        struct stat st;
        std::string full = dir_name + "/" + f.name;
        // stat follows links, so a link to a folder counts as a folder. When it fails, the entry
        // stays in the list with only its name filled in.
        if (::stat(full.c_str(), &st) == 0) {
            f.is_folder = S_ISDIR(st.st_mode);
            f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
            f.write_time = file_write_time(full);
        }
        entries_.push_back(std::move(f));
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the sequence repeatable, with ASCII
    // capitals before small letters.
    std::sort(entries_.begin(), entries_.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
}

FileFinder::iterator FileFinder::begin() const {
    iterator it;
    // The iterator keeps a plain pointer, so the finder must outlive it and stay in place.
    it.finder_ = this;
    it.index_ = 0;
    it.settle();
    return it;
}

// Moves index_ to the first entry at or after it that the flags admit and copies that entry to
// current_, or leaves valid_ false at the end. An accepted entry stays at index_, so operator++
// has to step before calling this.
void FileFinder::iterator::settle() {
    valid_ = false;
    if (!finder_) return;
    while (index_ < finder_->entries_.size()) {
        const FoundFile& f = finder_->entries_[index_];
        if ((f.is_folder && (finder_->flags_ & folders)) ||
            (!f.is_folder && (finder_->flags_ & files))) {
            current_ = f;
            valid_ = true;
            return;
        }
        ++index_;
    }
}

FileFinder::iterator& FileFinder::iterator::operator++() {
    if (valid_) {
        ++index_;
        settle();
    }
    return *this;
}

std::string FileFinder::iterator::path() const {
    return finder_ ? finder_->folder_ + current_.name : current_.name;
}

} // namespace orvex
