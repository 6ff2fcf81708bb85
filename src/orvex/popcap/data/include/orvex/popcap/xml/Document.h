// A small document model for XML files read and written whole: nodes found
// and added by slash-separated paths, written back in a fixed layout.
#pragma once

#include <climits>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace orvex::popcap::xml {

struct Attribute {
    static constexpr int added_order = INT_MAX;

    Attribute(std::string name_, std::wstring value_ = {}, int order_ = added_order)
        : name(std::move(name_)), value(std::move(value_)), order(order_) {}

    std::string name;
    std::wstring value;
    int order;

    bool operator<(const Attribute& other) const { return name < other.name; }
};

class Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::list<NodePtr>;

class Node {
public:
    std::string name;
    std::wstring text;
    std::set<Attribute> attributes;
    NodeList children;

    // The attribute of that name, or null.
    const Attribute* attribute(const std::string& attribute_name) const;
};

class Document {
public:
    // 0: written without a byte-order mark; 1: with the UTF-8 mark. Both are
    // UTF-8 and declared "utf-8".
    enum Encoding { encoding_plain = 0, encoding_utf8_bom = 1 };

    explicit Document(const std::string& path = {});

    bool load(const std::string& path);
    bool save(const std::string& path) const;
    NodePtr find_node(const std::string& path) const;
    NodePtr add_node(const std::string& path);

    NodeList roots;
    int encoding = encoding_plain;
};

// The attribute's value as narrow text; false, leaving value, when absent.
bool get_attribute(const NodePtr& node, const std::string& name, std::string& value);
// Replaces (or adds) an attribute with the narrow text.
void set_node_attribute(const NodePtr& node, const std::string& name, const std::string& value);

} // namespace orvex::popcap::xml

namespace orvex::popcap {

// The attribute at node path / name of a file, or the default, which is then
// written into the file (creating the file and the nodes).
std::string read_file_attribute(const std::string& file_path, const std::string& node_path,
                                const std::string& name, const std::string& default_value);
// The same on an open document: an existing attribute replaces value; a
// missing one is added with value. Nothing is saved.
std::string read_or_add_attribute(xml::Document& document, const std::string& node_path,
                                  const std::string& name, std::string& value);
// Finds or creates the node and sets the attribute.
xml::NodePtr set_document_attribute(xml::Document& document, const std::string& node_path,
                                    const std::string& name, const std::string& value);

} // namespace orvex::popcap
