/*
 * Turns an XML file into a tree of shared nodes, finds and adds nodes by path, and prints the tree
 * in one fixed layout. Document::load() parses with pugixml and copies each element into a Node
 * through read_element(), so nothing refers to the parser afterwards; save() prints the nodes with
 * write_node(). The two mirror each other: the line breaks and indentation that write_node() puts
 * around text are what strip_layout() removes. The functions at the end look up or set one
 * attribute by node path; of these, only read_file_attribute() touches the disk.
 */
#include "orvex/popcap/xml/Document.h"

#include "orvex/popcap/xml/XmlText.h"

#include <m/file_system.h>
#include <m/text.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orvex::popcap::xml {
namespace {

// Backslashes separate as slashes do: "a\b" and "a/b" name the same node.
std::vector<std::string> path_parts(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::vector<std::string> parts;
    split(p, '/', parts);
    return parts;
}

// Drops the layout the writer puts around element text: a line feed and the
// indentation after it at the start, the same at the end.
std::string strip_layout(const std::string& raw) {
    // "\n    some text\n  " comes back as "some text". Blanks with no line feed beside them belong
    // to the text and stay. Entities are still unresolved here, so blanks that were written as
    // references survive.
    std::size_t begin = 0, end = raw.size();
    if (begin < end && raw[begin] == '\n') {
        ++begin;
        while (begin < end && (raw[begin] == ' ' || raw[begin] == '\t')) ++begin;
    }
    std::size_t k = end;
    while (k > begin && (raw[k - 1] == ' ' || raw[k - 1] == '\t')) --k;
    if (k > begin && raw[k - 1] == '\n') end = k - 1;
    return raw.substr(begin, end - begin);
}

NodePtr read_element(const pugi::xml_node& element) {
    auto node = std::make_shared<Node>();
    node->name = element.name();
    int count = 0;
    for (const pugi::xml_attribute& a : element.attributes()) {
        // count records the place in the file, by which write_node() sorts. If a name occurs
        // twice, the set keeps the first.
        node->attributes.insert(Attribute(a.name(), to_wide(unescape_xml(a.value()).c_str()), count));
        ++count;
    }
    // Of several text pieces the last one is kept. CDATA is taken as it stands, with no layout
    // removed and no entities resolved.
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_element)
            node->children.push_back(read_element(child));
        else if (child.type() == pugi::node_pcdata)
            node->text = to_wide(unescape_xml(strip_layout(child.value())).c_str());
        else if (child.type() == pugi::node_cdata)
            node->text = to_wide(child.value());
    }
    return node;
}

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

void write_node(std::string& out, const Node& node, int depth) {
    // A node without a name is left out together with everything below it.
    if (node.name.empty()) return;
    indent(out, depth);
    out += '<';
    out += node.name;
    if (!node.attributes.empty()) {
        std::vector<const Attribute*> sorted;
        for (const Attribute& a : node.attributes) sorted.push_back(&a);
        // The set runs by name, so the file order has to be restored. Added attributes carry
        // INT_MAX by default and come last, and the stable sort leaves them in name order among
        // themselves.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Attribute* a, const Attribute* b) { return a->order < b->order; });
        out += '\n';
        for (const Attribute* a : sorted) {
            indent(out, depth + 1);
            out += a->name;
            out += "=\"";
            out += escape_xml(to_utf8(a->value));
            out += "\"\n";
        }
        indent(out, depth);
    }
    const bool empty = node.children.empty() && node.text.empty();
    if (empty) out += '/';
    out += '>';
    for (const NodePtr& child : node.children) {
        out += '\n';
        write_node(out, *child, depth + 1);
    }
    if (empty) return;
    if (!node.text.empty()) {
        out += '\n';
        indent(out, depth + 1);
        // Blanks at the start would otherwise be taken for indentation by strip_layout() at the
        // next load, so they go out as references.
        out += escape_xml(to_utf8(node.text), true);
    }
    out += '\n';
    indent(out, depth);
    out += "</";
    out += node.name;
    out += '>';
}

} // namespace

const Attribute* Node::attribute(const std::string& attribute_name) const {
    // Attributes compare by name alone, so a probe with no value finds the entry. The pointer is
    // good until the attribute is erased, which set_node_attribute() does even when it only
    // changes the value.
    auto it = attributes.find(Attribute(attribute_name));
    return it == attributes.end() ? nullptr : &*it;
}

// The result of load() is dropped: a file that cannot be read gives a document without roots.
Document::Document(const std::string& path) {
    if (!path.empty()) load(path);
}

bool Document::load(const std::string& path) {
    // Cleared before anything can fail, so a false result leaves an empty document.
    roots.clear();
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    if (p.empty()) return false;
    std::string bytes;
    if (!read_pak_file(p, bytes)) return false;
    XmlBytesInfo info;
    const pugi::xml_encoding parse_encoding = decode_xml_bytes(bytes, &info);
    // Remembered so that save() writes the mark again. The text itself goes out as UTF-8 whatever
    // encoding was read.
    encoding = info.utf8_bom ? encoding_utf8_bom : encoding_plain;
    pugi::xml_document doc;
    // Entities are resolved here, after the writer's layout is taken off.
    const unsigned options = pugi::parse_default & ~pugi::parse_escapes;
    doc.load_buffer(bytes.data(), bytes.size(), options, parse_encoding);
    // What was read before a parse error is kept, as a streaming parser would.
    for (const pugi::xml_node& child : doc.children())
        if (child.type() == pugi::node_element) roots.push_back(read_element(child));
    return true;
}

bool Document::save(const std::string& path) const {
    const std::string native = native_path(path);
    create_directories(native); // the folders of the file
    std::string out;
    if (encoding == encoding_utf8_bom) out = "\xEF\xBB\xBF";
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n";
    for (const NodePtr& root : roots) write_node(out, *root, 0);
    return replace_file(native, out);
}

// Takes the first node of each name and does not go back: with two nodes "a", "a/b" is looked for
// in the first one only.
NodePtr Document::find_node(const std::string& path) const {
    const std::vector<std::string> parts = path_parts(path);
    const NodeList* list = &roots;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        NodePtr hit;
        for (const NodePtr& n : *list)
            if (n->name == parts[i]) {
                hit = n;
                break;
            }
        if (!hit) return nullptr;
        if (i + 1 == parts.size()) return hit;
        list = &hit->children;
    }
    return nullptr;
}

NodePtr Document::add_node(const std::string& path) {
    std::vector<std::string> parts;
    for (std::string& p : path_parts(path))
        if (!p.empty()) parts.push_back(std::move(p));
    NodeList* list = &roots;
    NodePtr current;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        NodePtr hit;
        // The last part is not searched for, so it is added even if its name exists: adding
        // "list/item" twice gives one list with two items. A path without names gives null.
        if (i + 1 < parts.size())
            for (const NodePtr& n : *list)
                if (n->name == parts[i]) {
                    hit = n;
                    break;
                }
        if (!hit) {
            hit = std::make_shared<Node>();
            hit->name = parts[i];
            list->push_back(hit);
        }
        current = hit;
        list = &hit->children;
    }
    return current;
}

bool get_attribute(const NodePtr& node, const std::string& name, std::string& value) {
    if (!node) return false;
    const Attribute* a = node->attribute(name);
    if (!a) return false;
    value = narrow(a->value);
    return true;
}

void set_node_attribute(const NodePtr& node, const std::string& name, const std::string& value) {
    if (!node) return;
    // Set entries cannot be changed in place, and insert() would keep the old one, so it is erased
    // first. The new entry has no file position and is written after those that came from the
    // file.
    node->attributes.erase(Attribute(name));
    node->attributes.insert(Attribute(name, widen(value)));
}

} // namespace orvex::popcap::xml

namespace orvex::popcap {

xml::NodePtr set_document_attribute(xml::Document& document, const std::string& node_path,
                                    const std::string& name, const std::string& value) {
    // Searched first because add_node() would put a second node beside an existing one.
    xml::NodePtr node = document.find_node(node_path);
    if (!node) node = document.add_node(node_path);
    xml::set_node_attribute(node, name, value);
    return node;
}

std::string read_or_add_attribute(xml::Document& document, const std::string& node_path,
                                  const std::string& name, std::string& value) {
    // value is both default and result: get_attribute() leaves it alone when the attribute is
    // missing, and it is then added as passed in.
    if (xml::get_attribute(document.find_node(node_path), name, value)) return value;
    set_document_attribute(document, node_path, name, value);
    return value;
}

std::string read_file_attribute(const std::string& file_path, const std::string& node_path,
                                const std::string& name, const std::string& default_value) {
    xml::Document document;
    std::string value;
    // If the file cannot be read, the document is empty and saving creates the file; if only the
    // attribute is missing, the loaded nodes are written back with it. The caller gets the default
    // even when the save fails.
    if (document.load(file_path) && xml::get_attribute(document.find_node(node_path), name, value))
        return value;
    set_document_attribute(document, node_path, name, default_value);
    document.save(file_path);
    return default_value;
}

} // namespace orvex::popcap
