/*
 * Reads whole pak files and prepares their text for XML parsing. Bytes from read_pak_file should
 * pass through decode_xml_bytes before they reach a parser, since it recodes Windows-1251 files to
 * UTF-8 and says which encoding the parser should assume. The rest are stateless helpers that test
 * element names, escape and unescape character data, and convert between UTF-8 and wide strings.
 */
#include "orvex/popcap/xml/XmlText.h"

#include "paklib/PakInterface.h"

#include <m/file_system.h>
#include <m/text.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <cctype>
#include <cstring>

namespace orvex::popcap::xml {

// False means the path is empty or the file could not be opened; an existing empty file gives true
// and no bytes.
bool read_pak_file(const std::string& path, std::string& bytes) {
    bytes.clear();
    paklib::PackageFile* file = path.empty() ? nullptr : pak_open(path.c_str(), "rb");
    if (!file) return false;
    // The size when the file tells it, read in one go; then whatever follows.
    std::int32_t size = 0;
    if (pak_seek(file, 0, SEEK_END) == 0) {
        size = std::max<std::int32_t>(pak_tell(file), 0);
        if (pak_seek(file, 0, SEEK_SET) != 0) size = 0;
    }
    if (size > 0) {
        bytes.resize(std::size_t(size));
        // Shrinks to the count really read, so a short read leaves no zero bytes at the end.
        bytes.resize(pak_read(bytes.data(), 1, bytes.size(), file));
    }
    char chunk[16384];
    std::size_t n;
    while ((n = pak_read(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    pak_close(file);
    return true;
}

// Bytes from 0x80 up are accepted as parts of UTF-8 letters without decoding. "a-1" passes; "1a"
// and "-a" fail, since digits, dots and hyphens may not come first.
bool is_xml_name(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool start = std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
        if (!start && (i == 0 || !(std::isdigit(c) || c == '.' || c == '-'))) return false;
    }
    return true;
}

// The lead byte tells how many 10xxxxxx bytes must follow. Windows-1251 text seldom fits: in CF
// F0, CF asks for one such byte and F0 is not one.
bool is_valid_utf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t extra;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// The value of encoding="..." in an XML declaration at the start, lower-cased.
std::string declared_encoding(const std::string& bytes) {
    if (bytes.compare(0, 5, "<?xml") != 0) return {};
    const std::size_t end = bytes.find("?>");
    const std::string decl = bytes.substr(0, end);
    const std::size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string::npos) return {};
    const std::size_t close = decl.find(decl[q], q + 1);
    if (close == std::string::npos) return {};
    std::string value = decl.substr(q + 1, close - q - 1);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

} // namespace

pugi::xml_encoding decode_xml_bytes(std::string& bytes, XmlBytesInfo* info) {
    XmlBytesInfo found;
    found.utf8_bom = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                     static_cast<unsigned char>(bytes[1]) == 0xBB &&
                     static_cast<unsigned char>(bytes[2]) == 0xBF;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    if (!found.utf8_bom) {
        const std::string declared = declared_encoding(bytes);
        // A BOM outranks the declaration, and a file labelled 1251 that is already valid UTF-8 is
        // left alone, because recoding it would garble its letters.
        if ((declared == "windows-1251" || declared == "cp1251") && !is_valid_utf8(bytes)) {
            bytes = narrow(widen(bytes, code_page_1251), code_page_utf8);
            found.converted_from_1251 = true;
            // The declaration inside the bytes still says 1251, so the parser is told outright.
            encoding = pugi::encoding_utf8;
        }
    }
    if (info) *info = found;
    return encoding;
}

std::string escape_xml(const std::string& utf8, bool edge_blanks) {
    std::string out;
    out.reserve(utf8.size() + 16);
    // With edge_blanks, " a b " has first 1 and last 3, so the blanks at 0 and 4 become references
    // and the one at 2 stays. An all-blank string has no first, and each blank is escaped.
    std::size_t first = utf8.find_first_not_of(' ');
    std::size_t last = utf8.find_last_not_of(' ');
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Raw line breaks and tabs in an attribute value are turned into spaces by XML parsers;
        // references survive.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        case ' ':
            if (edge_blanks && (first == std::string::npos || i < first || i > last))
                out += "&#32;";
            else
                out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// Works in a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again.
std::string unescape_xml(const std::string& raw) {
    if (raw.find('&') == std::string::npos) return raw;
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t semi = raw.find(';', i + 1);
        if (semi == std::string::npos || semi - i > 12) {
            out += raw[i];
            continue;
        }
        const std::string name = raw.substr(i + 1, semi - i - 1);
        std::string replacement;
        if (name == "amp") replacement = "&";
        else if (name == "lt") replacement = "<";
        else if (name == "gt") replacement = ">";
        else if (name == "quot") replacement = "\"";
        else if (name == "apos") replacement = "'";
        else if (name == "cr") replacement = "\n";
        else if (name.size() >= 2 && name[0] == '#') {
            char* end = nullptr;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const unsigned long code = std::strtoul(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            // Zero, surrogates and values above 0x10FFFF are not characters, so such references
            // stay as text.
            if (end && *end == 0 && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                replacement = narrow(std::wstring(1, static_cast<wchar_t>(code)), code_page_utf8);
        }
        // Only the ampersand is copied and the scan goes on behind it, so in "a & b &lt;" the real
        // reference is still decoded.
        if (replacement.empty()) {
            out += raw[i];
            continue;
        }
        out += replacement;
        i = semi;
    }
    return out;
}

// Null and empty both give an empty string.
std::wstring to_wide(const char* utf8) {
    return utf8 && *utf8 ? widen(utf8, code_page_utf8) : std::wstring();
}

std::string to_utf8(const std::wstring& text) {
    return text.empty() ? std::string() : narrow(text, code_page_utf8);
}

} // namespace orvex::popcap::xml
