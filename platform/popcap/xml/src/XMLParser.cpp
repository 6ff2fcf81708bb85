/*
 * Turns an XML file into a flat list of items in document order, which NextElement then hands out
 * one by one. Parse first brings the bytes to UTF-8, lets pugixml build a tree, and walks that
 * tree with a work list instead of recursion. After a syntax error the tree may hold half-read
 * elements, so a plain scan of the text decides which start tags were complete and which elements
 * were still open. The error is held back until the items before it have been read.
 */
#include <sexy/XMLParser.h>

#include <sexy/FileHooks.h>
#include <win/kernel.h>

#include <m/text.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace Sexy {

namespace {

// Stands for a decoded "&cr;" until white space is trimmed (a private-use character).
const char cr_marker[] = "\xEE\x80\x80";
// Must be the same character as cr_marker: that one goes into the UTF-8 bytes, this one is looked
// for in the converted text.
const wchar_t cr_marker_wide = 0xE000;

// Null counts as empty text.
std::wstring wide(const char* text) { return win::utf8_to_wide(text ? text : ""); }

// Changes A to Z only, so bytes of other characters stay as they are.
std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The encoding named by a leading declaration, lower case; empty when none.
std::string declared_encoding(const std::string& bytes) {
    // A declaration stands at the very start, so the first 512 bytes are enough and a large file
    // isn't searched.
    std::size_t limit = std::min<std::size_t>(bytes.size(), 512);
    std::string head = bytes.substr(0, limit);
    if (head.compare(0, 5, "<?xml") != 0) return {};
    std::size_t end = head.find("?>");
    std::size_t at = head.find("encoding");
    // An "encoding" after the closing "?>" belongs to the document's content and doesn't count.
    if (at == std::string::npos || (end != std::string::npos && at > end)) return {};
    std::size_t q = head.find_first_of("\"'", at);
    if (q == std::string::npos) return {};
    // The closing quote must be of the same kind as the opening one. The declaration <?xml
    // version="1.0" encoding="Windows-1251"?> gives "windows-1251".
    std::size_t q2 = head.find(head[q], q + 1);
    if (q2 == std::string::npos) return {};
    return lower_ascii(head.substr(q + 1, q2 - q - 1));
}

std::string utf16_to_utf8(const std::string& bytes, bool big_endian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starts at 2 to leave out the byte-order mark; an odd last byte is dropped. The bytes 41 00
    // in little-endian order, or 00 41 in big-endian, give the unit 0x0041.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
    }
    return orvex::utf16_to_utf8(units);
}

// The search goes on behind the inserted text, so a replacement that contains from isn't replaced
// again. An empty from would never end.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Text with outer white space trimmed and the "&cr;" markers turned into line feeds.
std::wstring finish_text(std::wstring text, bool trim) {
    if (trim) {
        const wchar_t* ws = L" \t\r\n";
        std::size_t b = text.find_first_not_of(ws);
        if (b == std::wstring::npos) return {};
        text = text.substr(b, text.find_last_not_of(ws) - b + 1);
    }
    // Done after trimming, so line feeds written as "&cr;" survive at the ends: "  &cr;a " becomes
    // a line feed and "a".
    std::replace(text.begin(), text.end(), cr_marker_wide, L'\n');
    return text;
}

// What a plain scan of the text up to the error shows: the start tags that
// were complete before it (by the offset of their name) and those still open.
struct TagScan {
    std::set<std::ptrdiff_t> complete;
    std::set<std::ptrdiff_t> open;
};

// Reads s only up to limit and stores the offset just after each "<", which is the value pugixml
// reports for an element. For <a><b/><c> cut off after the last tag, complete holds 1, 4 and 8,
// and open holds 1 and 8.
TagScan scan_tags(const std::string& s, std::size_t limit) {
    TagScan scan;
    std::vector<std::ptrdiff_t> stack;
    std::size_t i = 0;
    // The end is looked for after the opening: "<!-->" opens a comment.
    auto skip_to = [&](std::size_t opening, const char* end) {
        std::size_t at = s.find(end, i + opening);
        // An end mark at or beyond the limit counts as absent and finishes the scan.
        i = at == std::string::npos || at >= limit ? limit : at + std::char_traits<char>::length(end);
    };
    while (i < limit) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            skip_to(4, "-->");
        } else if (s.compare(i, 9, "<![CDATA[") == 0) {
            skip_to(9, "]]>");
        } else if (s.compare(i, 2, "<?") == 0) {
            skip_to(2, "?>");
        } else if (s.compare(i, 2, "<!") == 0) {
            skip_to(2, ">");
        } else if (s.compare(i, 2, "</") == 0) {
            std::size_t at = s.find('>', i);
            // A closing tag cut off by the error doesn't close anything, so its element stays
            // open.
            if (at == std::string::npos || at >= limit) break;
            // Names aren't compared; a closing tag ends the innermost open element.
            if (!stack.empty()) stack.pop_back();
            i = at + 1;
        } else {
            std::ptrdiff_t name = static_cast<std::ptrdiff_t>(i + 1);
            char quote = 0;
            std::size_t j = i + 1;
            // Inside quotes a ">" is part of the value, so the tag <a b="x>y"> ends at its last
            // character.
            for (; j < limit; ++j) {
                if (quote) {
                    if (s[j] == quote) quote = 0;
                } else if (s[j] == '"' || s[j] == '\'') {
                    quote = s[j];
                } else if (s[j] == '>') {
                    break;
                }
            }
            if (j >= limit) break;
            scan.complete.insert(name);
            // A tag ending in "/>" is complete but never open.
            if (s[j - 1] != '/') stack.push_back(name);
            i = j + 1;
        }
    }
    scan.open.insert(stack.begin(), stack.end());
    return scan;
}

} // namespace

// The pointer leads into mAttributes and holds only until those are changed. Names are compared
// with their case.
const std::wstring* XMLElement::GetAttribute(const std::wstring& name) const {
    for (const auto& a : mAttributes)
        if (a.first == name) return &a.second;
    return nullptr;
}

XMLParser::XMLParser() = default;
XMLParser::~XMLParser() = default;

// Both open methods start here, so one parser can read several documents without items or errors
// carrying over.
void XMLParser::Reset() {
    mFileName.clear();
    mErrorText.clear();
    mLine = 0;
    mErrorLine = 0;
    mFailed = false;
    mParseError = false;
    mUtf8Bom = false;
    mItems.clear();
    mNext = 0;
}

bool XMLParser::OpenFile(const std::string& fileName) {
    Reset();
    mFileName = fileName;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        // Set at once, unlike for a syntax error, as there are no items to hand out first.
        mFailed = true;
        mErrorText = L"Unable to open file";
        return false;
    }
    return Parse(std::string(bytes.begin(), bytes.end()));
}

bool XMLParser::OpenBuffer(const std::string& bytes, const std::string& fileName) {
    Reset();
    mFileName = fileName;
    return Parse(bytes);
}

// Stays false after a syntax error even once all items are read, so a broken file isn't taken for
// a finished one.
bool XMLParser::EndOfFile() const { return mNext >= mItems.size() && !mParseError; }

// Returns true even for a syntax error, which NextElement reports after the last good item.
bool XMLParser::Parse(std::string bytes) {
    // Encoding: a UTF-8 mark is noted and dropped, UTF-16 converted, and a file
    // declaring windows-1251 converted unless it already is valid UTF-8 (files
    // this program writes carry that declaration over UTF-8 text).
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        mUtf8Bom = true;
        bytes.erase(0, 3);
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes = utf16_to_utf8(bytes, false);
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        bytes = utf16_to_utf8(bytes, true);
    } else {
        std::string enc = declared_encoding(bytes);
        if ((enc == "windows-1251" || enc == "cp1251") && !win::is_valid_utf8(bytes.data(), bytes.size()))
            bytes = win::cp1251_to_utf8(bytes);
    }
    // The legacy entity "&cr;" is a line feed.
    replace_all(bytes, "&cr;", cr_marker);

    // Built after all conversions and replacements, because pugixml's offsets refer to these final
    // bytes.
    std::vector<std::size_t> line_starts{0};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') line_starts.push_back(i + 1);
    auto line_of = [&](std::ptrdiff_t offset) {
        if (offset < 0) return 0;
        auto it = std::upper_bound(line_starts.begin(), line_starts.end(), static_cast<std::size_t>(offset));
        return static_cast<int>(it - line_starts.begin());
    };

    pugi::xml_document doc;
    // The default options would drop instructions, comments and the declaration.
    unsigned options = pugi::parse_default | pugi::parse_pi | pugi::parse_comments | pugi::parse_declaration;
    // Read as UTF-8 whatever the declaration names, since conversion is finished by now.
    pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    // A text without a root element, such as one holding only comments, isn't an error here; its
    // items are handed out.
    bool failed = !result && result.status != pugi::status_no_document_element;
    TagScan scan;
    std::ptrdiff_t error_offset = static_cast<std::ptrdiff_t>(bytes.size());
    if (failed) {
        error_offset = result.offset;
        // A negative offset would turn into a huge limit when cast, hence the floor of 0.
        scan = scan_tags(bytes, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, error_offset)));
        mParseError = true;
        mErrorText = wide(result.description());
        mErrorLine = line_of(error_offset);
    }

    // Iterative walk: a work list of (node, section, is_end marker).
    struct Work {
        pugi::xml_node node;
        std::wstring section;
        bool end;
    };
    std::vector<Work> work;
    std::vector<pugi::xml_node> top;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) top.push_back(c);
    // The last entry is taken first, so siblings go on in reverse to come out in file order.
    for (auto it = top.rbegin(); it != top.rend(); ++it) work.push_back({*it, L"", false});
    while (!work.empty()) {
        Work w = std::move(work.back());
        work.pop_back();
        pugi::xml_node n = w.node;
        std::ptrdiff_t offset = n.offset_debug();
        // Drops nodes at or beyond the error; the ones before it are still handed out.
        if (failed && offset >= error_offset) continue;
        XMLElement item;
        item.mSection = w.section;
        item.mLine = line_of(offset);
        if (w.end) {
            item.mType = XMLElement::TYPE_END;
            item.mValue = wide(n.name());
            mItems.push_back(std::move(item));
            continue;
        }
        switch (n.type()) {
        case pugi::node_element: {
            // The tree may hold an element whose start tag broke off. It is left out together with
            // its children.
            if (failed && !scan.complete.count(offset)) continue;
            item.mType = XMLElement::TYPE_START;
            item.mValue = wide(n.name());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                item.mAttributes.emplace_back(wide(a.name()), finish_text(wide(a.value()), false));
            // Only the children get the longer path; the element's own start and end carry the
            // outer one.
            std::wstring inner = w.section.empty() ? item.mValue : w.section + L"/" + item.mValue;
            // Put on the list before the children, so the end comes out after them. An element
            // still open at the error gets no end item.
            if (!(failed && scan.open.count(offset))) work.push_back({n, w.section, true});
            std::vector<pugi::xml_node> kids;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) kids.push_back(c);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back({*it, inner, false});
            mItems.push_back(std::move(item));
            break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata: {
            item.mType = XMLElement::TYPE_TEXT;
            // CDATA is kept as written, even when empty, while ordinary text is trimmed and
            // dropped if nothing remains.
            item.mValue = finish_text(wide(n.value()), n.type() == pugi::node_pcdata);
            if (item.mValue.empty() && n.type() == pugi::node_pcdata) continue;
            mItems.push_back(std::move(item));
            break;
        }
        case pugi::node_comment:
            item.mType = XMLElement::TYPE_COMMENT;
            item.mValue = finish_text(wide(n.value()), false);
            mItems.push_back(std::move(item));
            break;
        case pugi::node_pi:
            item.mType = XMLElement::TYPE_INSTRUCTION;
            item.mValue = wide(n.name());
            item.mInstruction = wide(n.value());
            mItems.push_back(std::move(item));
            break;
        case pugi::node_declaration:
            item.mType = XMLElement::TYPE_INSTRUCTION;
            item.mValue = wide(n.name());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                item.mAttributes.emplace_back(wide(a.name()), wide(a.value()));
            mItems.push_back(std::move(item));
            break;
        default:
            break;
        }
    }
    return true;
}

// A null element skips the item but still moves on and updates the line.
bool XMLParser::NextElement(XMLElement* element) {
    if (mNext < mItems.size()) {
        if (element) *element = mItems[mNext];
        mLine = mItems[mNext].mLine;
        ++mNext;
        return true;
    }
    if (mParseError) {
        // Set only when the items run out, so HasFailed stays false while those before the error
        // are being read.
        mFailed = true;
        mLine = mErrorLine;
    }
    return false;
}

} // namespace Sexy
