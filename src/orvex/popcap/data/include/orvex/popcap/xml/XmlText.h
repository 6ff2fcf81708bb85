// Reading XML files through the package layer and the text conversions the
// XML readers and writers share.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace orvex::popcap::xml {

// The bytes of a file read through the package layer; false when it does not
// exist or cannot be opened.
bool read_pak_file(const std::string& path, std::string& bytes);

// Whether text can stand as an element or attribute name in an XML file: a
// letter, '_', ':' or a non-ASCII character first, then also digits, '.' and
// '-' ("Old Barrel", "2nd" and "hit points" cannot).
bool is_xml_name(std::string_view text);

// What decode_xml_bytes found.
struct XmlBytesInfo {
    bool utf8_bom = false;             // the bytes began with EF BB BF
    bool converted_from_1251 = false;  // declared windows-1251 and re-encoded to UTF-8
};

// Prepares file bytes for pugixml (UTF-8 build): a document declared
// "windows-1251" whose bytes are not already UTF-8 is converted to UTF-8.
// Returns the encoding to parse with.
pugi::xml_encoding decode_xml_bytes(std::string& bytes, XmlBytesInfo* info = nullptr);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(const std::string& bytes);

// Escapes text for an attribute value or element text: & < > " ' and the
// control characters line feed, carriage return and tab as character
// references, so the text reads back unchanged. With edge_blanks, blanks at
// the start and the end are written as references too.
std::string escape_xml(const std::string& utf8, bool edge_blanks = false);
// Resolves the five named entities, "&cr;" (line feed, of older files) and
// numeric references; anything else stays as it is.
std::string unescape_xml(const std::string& raw);

// Boundary conversions between pugixml's UTF-8 and the program's wide text.
std::wstring to_wide(const char* utf8);
std::string to_utf8(const std::wstring& text);

} // namespace orvex::popcap::xml
