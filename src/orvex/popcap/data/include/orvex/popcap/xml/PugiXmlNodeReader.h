// A pugixml document read through the package layer and addressed by
// slash-separated element paths. Values cross the boundary as wide text.
#pragma once

#include <m/file_system.h>

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace orvex::popcap::xml {

class PugiXmlNodeReader {
public:
    // Loads the path when it is not empty (a parse error propagates).
    explicit PugiXmlNodeReader(const std::string& path = {});

    // A missing file leaves the document as it is and returns true, a file
    // without any element leaves it empty; a file that does not parse raises
    // std::runtime_error "Error loading ...".
    bool load(const std::string& path);
    // Two-space indentation, a byte-order mark, UTF-8 (declared so) unless the
    // file was read as UTF-16 or UTF-32; crash-safe through replace_file.
    // False when the file cannot be written.
    bool save(const std::string& path, const ReplaceOptions& options = {}) const;
    void clear();

    pugi::xml_node root() const { return doc_.root(); }
    pugi::xml_node find(const std::string& path) const;
    bool get_attribute(const std::string& path, const std::string& name, std::wstring& value) const;
    void remove_attribute(const std::string& path, const std::string& name);
    pugi::xml_node add_element(const std::string& path);
    void set_attribute(const std::string& path, const std::string& name, const std::wstring& value);
    // The element of an XPath location path whose steps may carry a position
    // ("root/items/item[3]"), appending elements until it exists.
    pugi::xml_node find_or_create(const std::string& path);

    pugi::xml_encoding encoding() const { return encoding_; }

private:
    pugi::xml_document doc_;
    // The loaded bytes, parsed in place: the document's names and values.
    std::unique_ptr<std::string> bytes_;
    pugi::xml_encoding encoding_ = pugi::encoding_auto;
};

using PugiXmlNodeReaderPtr = std::shared_ptr<PugiXmlNodeReader>;

// Decimal text padded with '0' to at least five digits.
std::string format_index5(int value);
// The same, appended to text.
void append_index5(std::string& text, int value);

} // namespace orvex::popcap::xml
