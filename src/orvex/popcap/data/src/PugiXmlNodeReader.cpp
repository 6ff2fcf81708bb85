/*
 * Holds an XML document as a pugixml tree that is loaded from a pak file, read and edited by
 * element paths, and saved again. The tree is parsed in place, so its strings point into a byte
 * buffer kept beside it, and that buffer has to live as long as the tree does. Paths may use
 * either slash. Plain lookup and adding take bare element names, while find_or_create evaluates
 * the path as XPath and so understands positions such as "row[3]". Attribute values cross the
 * interface as wide strings and are stored as UTF-8.
 */
#include "orvex/popcap/xml/PugiXmlNodeReader.h"

#include "orvex/popcap/xml/XmlText.h"

#include <m/exception.h>
#include <m/file_system.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace orvex::popcap::xml {
namespace {

std::string slashed(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The components of a path; false when one of them is empty.
bool split_path(const std::string& path, std::vector<std::string>& parts) {
    // "a/b" gives two parts; "", "/a", "a//b" and "a/" fail. Parts found before the empty one stay
    // in the list, so use it only on true.
    parts.clear();
    const std::string p = slashed(path);
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = p.find('/', start);
        std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return false;
        parts.push_back(std::move(part));
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

class StringWriter : public pugi::xml_writer {
public:
    // pugixml may deliver its output in several pieces, so each is appended; save() relies on this
    // to put its own prolog in first.
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

} // namespace

PugiXmlNodeReader::PugiXmlNodeReader(const std::string& path) {
    if (!path.empty()) load(path);
}

bool PugiXmlNodeReader::load(const std::string& path) {
    auto bytes = std::make_unique<std::string>();
    if (!read_pak_file(path, *bytes)) {
        encoding_ = pugi::encoding_auto;
        return true;
    }
    // This may recode the bytes, so it has to run before the parser stores pointers into them.
    const pugi::xml_encoding parse_encoding = decode_xml_bytes(*bytes);
    const pugi::xml_parse_result result =
        doc_.load_buffer_inplace(bytes->data(), bytes->size(), pugi::parse_default, parse_encoding);
    // The new tree is in place by now, so the old buffer can go. Moving the pointer leaves the
    // characters where the tree points, which moving a short std::string would not.
    bytes_ = std::move(bytes);
    // A file without an element (what saving an empty document writes) holds
    // nothing, as a missing file does.
    if (result.status == pugi::status_no_document_element) {
        doc_.reset();
        encoding_ = result.encoding;
        return true;
    }
    if (!result) {
        const std::string message = "Error loading " + path +
                                    " error offset: " + std::to_string(result.offset) +
                                    " error description: " + result.description();
        throw_runtime_error(SourceLocation{"src/orvex/popcap/PugiXmlNodeReader", __LINE__,
                                           "orvex::popcap::xml::PugiXmlNodeReader::load"},
                            message.c_str());
    }
    encoding_ = result.encoding;
    return true;
}

bool PugiXmlNodeReader::save(const std::string& path, const ReplaceOptions& options) const {
    pugi::xml_encoding encoding = encoding_;
    switch (encoding) {
    case pugi::encoding_utf16_le: case pugi::encoding_utf16_be: case pugi::encoding_utf16:
    case pugi::encoding_utf32_le: case pugi::encoding_utf32_be: case pugi::encoding_utf32:
        break;
    // An encoding still undecided, or a one-byte one such as Latin-1, is written as UTF-8.
    default: encoding = pugi::encoding_utf8;
    }
    StringWriter out;
    if (encoding == pugi::encoding_utf8) {
        // The BOM and the declaration naming the encoding are written by hand, so pugixml is told
        // to leave out its own.
        out.text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        doc_.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, encoding);
    } else {
        doc_.save(out, "  ", pugi::format_indent | pugi::format_write_bom, encoding);
    }
    return replace_file(path, out.text, options);
}

void PugiXmlNodeReader::clear() {
    doc_.reset();
    bytes_.reset();
    encoding_ = pugi::encoding_auto;
}

pugi::xml_node PugiXmlNodeReader::find(const std::string& path) const {
    return doc_.root().first_element_by_path(slashed(path).c_str(), '/');
}

// On false the caller's value is untouched; an attribute that exists but is empty gives true and
// an empty string.
bool PugiXmlNodeReader::get_attribute(const std::string& path, const std::string& name,
                                      std::wstring& value) const {
    const pugi::xml_node node = find(path);
    if (!node) return false;
    const pugi::xml_attribute a = node.attribute(name.c_str());
    if (!a) return false;
    value = to_wide(a.value());
    return true;
}

void PugiXmlNodeReader::remove_attribute(const std::string& path, const std::string& name) {
    pugi::xml_node node = find(path);
    if (node) node.remove_attribute(name.c_str());
}

// Reuses the first matching parent at each level but always appends the last part: "list/item"
// added twice gives one list with two items.
pugi::xml_node PugiXmlNodeReader::add_element(const std::string& path) {
    std::vector<std::string> parts;
    if (!split_path(path, parts)) return {};
    pugi::xml_node current = doc_.root();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        pugi::xml_node child = current.child(parts[i].c_str());
        current = child ? child : current.append_child(parts[i].c_str());
    }
    return current.append_child(parts.back().c_str());
}

void PugiXmlNodeReader::set_attribute(const std::string& path, const std::string& name,
                                      const std::wstring& value) {
    pugi::xml_node node = find(path);
    if (!node) node = add_element(path);
    if (!node) return;
    node.append_attribute(name.c_str()).set_value(to_utf8(value).c_str());
}

// Walks the path one part at a time, querying the whole prefix from the root each time, and tops
// up missing siblings. For "row[3]" with one row present, two are appended and the query is
// repeated.
pugi::xml_node PugiXmlNodeReader::find_or_create(const std::string& path) {
    std::vector<std::string> parts;
    if (!split_path(path, parts)) return {};
    pugi::xml_node current = doc_.root();
    std::string accumulated;
    // What this call appended goes again when the path cannot be made.
    std::vector<pugi::xml_node> appended;
    auto fail = [&appended]() -> pugi::xml_node {
        // Newest first: removing a parent destroys its children, and their handles must not be
        // used after that.
        for (auto it = appended.rbegin(); it != appended.rend(); ++it) it->parent().remove_child(*it);
        return {};
    };
    for (const std::string& part : parts) {
        if (!accumulated.empty()) accumulated += '/';
        accumulated += part;
        auto query = [&]() -> pugi::xml_node {
            try {
                return doc_.root().select_node(accumulated.c_str()).node();
            } catch (const pugi::xpath_exception&) {
                return {};
            }
        };
        pugi::xml_node found = query();
        if (!found) {
            std::string name = part;
            long wanted = 1;
            const std::size_t open = part.rfind('[');
            if (open != std::string::npos) {
                name = part.substr(0, open);
                const std::string inside = part.substr(open + 1, part.size() - open - 2);
                char* end = nullptr;
                wanted = std::strtol(inside.c_str(), &end, 10);
                if (part.back() != ']' || inside.empty() || *end != 0 || wanted < 1) return fail();
            }
            // "*" can match an existing element but cannot name a new one.
            if (!is_xml_name(name)) return fail();
            long have = 0;
            for (pugi::xml_node c = current.child(name.c_str()); c; c = c.next_sibling(name.c_str())) ++have;
            for (; have < wanted; ++have) appended.push_back(current.append_child(name.c_str()));
            found = query();
            if (!found) return fail();
        }
        current = found;
    }
    return current;
}

std::string format_index5(int value) {
    std::string text;
    append_index5(text, value);
    return text;
}

// Pads to at least five characters: 7 gives "00007", 123456 stays whole, and -7 gives "-0007"
// because the sign counts towards the width.
void append_index5(std::string& text, int value) {
    char buf[32];
    if (value < 0) {
        text += (std::snprintf(buf, sizeof buf, "%05d", value), buf);
        return;
    }
    // As "%05d", without the formatter: loaders number thousands of elements.
    char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const std::size_t digits = std::size_t(end - buf);
    if (digits < 5) text.append(5 - digits, '0');
    text.append(buf, digits);
}

} // namespace orvex::popcap::xml
