#include "orvex/popcap/PopCapPropertyManager.h"

#include "orvex/popcap/xml/PugiXmlNodeReader.h"
#include "orvex/popcap/xml/XmlText.h"
#include "paklib/PakInterface.h"

#include <win/user.h>

#include <m/error_report.h>
#include <m/file_system.h>
#include <m/log.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>
#include <sys/stat.h>
#include <vector>

namespace orvex::popcap {
namespace {

LogChannel& save_warnings() {
    static LogChannel channel("properties", log_warning);
    return channel;
}
LogChannel& save_info() {
    static LogChannel channel("properties", log_info);
    return channel;
}

// pugixml's tree read through its interface, a call for each step.
struct CalledTree {
    using Node = pugi::xml_node;
    using Attribute = pugi::xml_attribute;
    static Node first_child(Node n) { return n.first_child(); }
    static Node next_sibling(Node n) { return n.next_sibling(); }
    static bool is_element(Node n) { return n.type() == pugi::node_element; }
    static const char* name(Node n) { return n.name(); }
    static Attribute first_attribute(Node n) { return n.first_attribute(); }
    static Attribute next_attribute(Attribute a) { return a.next_attribute(); }
    static const char* name(Attribute a) { return a.name(); }
    static const char* value(Attribute a) { return a.value(); }
};

#if !defined(PUGIXML_COMPACT) && !defined(PUGIXML_WCHAR_MODE)
// The same tree read in place: pugixml's node and attribute records as its
// releases lay them out (a load checks them against the interface first).
struct AttributeRecord {
    std::uintptr_t header;
    char* name;
    char* value;
    AttributeRecord* prev_attribute_c;
    AttributeRecord* next_attribute;
};
struct NodeRecord {
    std::uintptr_t header;
    char* name;
    char* value;
    NodeRecord* parent;
    NodeRecord* first_child;
    NodeRecord* prev_sibling_c;
    NodeRecord* next_sibling;
    AttributeRecord* first_attribute;
};

const NodeRecord* record(const pugi::xml_node& n) { return reinterpret_cast<const NodeRecord*>(n.internal_object()); }
const AttributeRecord* record(const pugi::xml_attribute& a) {
    return reinterpret_cast<const AttributeRecord*>(a.internal_object());
}

struct RecordTree {
    using Node = const NodeRecord*;
    using Attribute = const AttributeRecord*;
    static Node first_child(Node n) { return n->first_child; }
    static Node next_sibling(Node n) { return n->next_sibling; }
    // Read with pugixml's default options (as the node reader reads), a
    // document holds no instructions or declarations: only elements have names.
    static bool is_element(Node n) { return n->name && n->name[0]; }
    static const char* name(Node n) { return n->name ? n->name : ""; }
    static Attribute first_attribute(Node n) { return n->first_attribute; }
    static Attribute next_attribute(Attribute a) { return a->next_attribute; }
    static const char* name(Attribute a) { return a->name ? a->name : ""; }
    static const char* value(Attribute a) { return a->value ? a->value : ""; }
};

bool same_text(const char* in_place, const char* called) {
    return called[0] == 0 ? !in_place || !in_place[0] : in_place == called;
}

// True when the records of the first nodes (up to left) and of their
// attributes give what the interface gives, also which nodes are elements.
// Each node is counted before its children, so the check goes at most left
// levels deep.
bool records_match(const pugi::xml_node& n, int& left) {
    for (pugi::xml_node child = n; child && left > 0; child = child.next_sibling()) {
        --left;
        const NodeRecord* r = record(child);
        if (r->first_child != record(child.first_child()) || r->next_sibling != record(child.next_sibling()) ||
            r->first_attribute != record(child.first_attribute()) || !same_text(r->name, child.name()) ||
            !same_text(r->value, child.value()) || RecordTree::is_element(r) != (child.type() == pugi::node_element))
            return false;
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
            const AttributeRecord* ar = record(a);
            if (ar->next_attribute != record(a.next_attribute()) || !same_text(ar->name, a.name()) ||
                !same_text(ar->value, a.value()))
                return false;
        }
        if (!records_match(child.first_child(), left)) return false;
    }
    return true;
}
#endif

// What one load's walk keeps: the numbers of the "name." elements by path,
// and room for an element's attributes.
struct Walk {
    properties::PropertyManager::Load& load;
    std::unordered_map<std::string, int> counters;
    std::vector<properties::FileAttribute> attributes;
};

// The elements under node in document order, however deep they nest (a
// level at a time on a list of its own, not on the call stack); path holds
// node's path on entry and on return.
template <class Tree>
void walk(Walk& w, typename Tree::Node node, std::string& path) {
    struct Level {
        typename Tree::Node next; // the next child to visit
        std::size_t parent;       // the length of the parent's path
        // The counter of the last numbered name among these children.
        const char* numbered;
        int* counter;
    };
    std::vector<Level> levels{{Tree::first_child(node), path.size(), nullptr, nullptr}};
    while (!levels.empty()) {
        Level& level = levels.back();
        const typename Tree::Node child = level.next;
        if (!child) {
            path.resize(level.parent);
            levels.pop_back();
            continue;
        }
        level.next = Tree::next_sibling(child);
        if (!Tree::is_element(child)) continue;
        const char* name = Tree::name(child);
        path.resize(level.parent);
        if (level.parent > 0) path += '/';
        path += name;
        if (!path.empty() && path.back() == '.') {
            if (!level.numbered || !properties::same_name(level.numbered, name)) {
                level.numbered = name;
                level.counter = &w.counters[path];
            }
            xml::append_index5(path, ++*level.counter);
        }
        if (typename Tree::Attribute a = Tree::first_attribute(child)) {
            w.attributes.clear();
            for (; a; a = Tree::next_attribute(a)) w.attributes.emplace_back(Tree::name(a), Tree::value(a));
            w.load.set(path, w.attributes.data(), w.attributes.size());
        }
        levels.push_back({Tree::first_child(child), path.size(), nullptr, nullptr});
    }
}

// The sets of the document's elements.
void walk_document(Walk& w, const pugi::xml_node& document) {
    std::string path;
#if !defined(PUGIXML_COMPACT) && !defined(PUGIXML_WCHAR_MODE)
    int checked = 256;
    if (records_match(document, checked)) {
        walk<RecordTree>(w, record(document), path);
        return;
    }
#endif
    walk<CalledTree>(w, document, path);
}

std::vector<std::string> components(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        parts.emplace_back(name.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// "item.00003" as the XPath step "item.[3]"; empty when the component is not numbered.
std::string numbered_step(const std::string& part) {
    const std::size_t dot = part.rfind('.');
    if (dot == std::string::npos || part.size() - dot - 1 != 5) return {};
    int number = 0;
    for (std::size_t i = dot + 1; i < part.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(part[i]))) return {};
        number = number * 10 + (part[i] - '0');
    }
    if (number < 1) return {};
    return part.substr(0, dot + 1) + "[" + std::to_string(number) + "]";
}

pugi::xml_node element_for(xml::PugiXmlNodeReader& doc, std::string_view name) {
    const std::vector<std::string> parts = components(name);
    bool numbered = false;
    std::string xpath;
    for (const std::string& part : parts) {
        if (part.empty()) return {};
        std::string step = numbered_step(part);
        if (!step.empty()) numbered = true;
        if (!xpath.empty()) xpath += '/';
        xpath += step.empty() ? part : step;
    }
    if (numbered) return doc.find_or_create(xpath);
    pugi::xml_node current = doc.root();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        pugi::xml_node child = current.child(parts[i].c_str());
        current = child ? child : current.append_child(parts[i].c_str());
    }
    return current.append_child(parts.back().c_str());
}

} // namespace

PopCapPropertyManager::~PopCapPropertyManager() {
    try {
        save();
    } catch (...) {
        ORVEX_TRACE_UNKNOWN();
    }
}

void PopCapPropertyManager::load_file(const std::string& file_name) {
    // The sets' names and values stay in the document's memory.
    auto reader = std::make_shared<xml::PugiXmlNodeReader>(file_name);
    Load load(*this);
    load.keep(reader);
    Walk w{load, {}, {}};
    walk_document(w, reader->root());
    load.finish();
}

void PopCapPropertyManager::save_file(const std::string& file_name) {
    // The file that was loaded, whatever the letter case of the name.
    const std::string native = paklib::disk_path(native_path(file_name));
    struct stat st{};
    if (::stat(native.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        ::chmod(native.c_str(), st.st_mode | S_IWUSR);
    const std::string backup = native + ".bak";
    const std::string temporary = native + ".tmp";
    std::remove(temporary.c_str());
    create_directories(native);

    xml::PugiXmlNodeReader doc;
    for (const properties::PropertiesPtr& set : sets()) {
        if (set->unsaved()) {
            ORVEX_LOG(save_info()) << file_name << ": set " << set->name() << " is not saved (unsaved)"
                                   << std::endl;
            continue;
        }
        if (set->property_list().empty()) continue;
        const std::vector<std::string> parts = components(set->name());
        const bool writable = std::all_of(parts.begin(), parts.end(), xml::is_xml_name);
        pugi::xml_node element = writable ? element_for(doc, set->name()) : pugi::xml_node();
        if (!element) {
            ORVEX_LOG(save_warnings()) << file_name << ": set \"" << set->name()
                                       << "\" has a name that cannot be written and is left out"
                                       << std::endl;
            continue;
        }
        for (const properties::Property* p : set->property_list()) {
            if (p->is_unsaved() || p->follows_base()) continue;
            if (!xml::is_xml_name(p->name())) {
                ORVEX_LOG(save_warnings()) << file_name << ": property \"" << p->name() << "\" of set \""
                                           << set->name() << "\" has a name that cannot be written and is left out"
                                           << std::endl;
                continue;
            }
            element.append_attribute(std::string(p->name()).c_str()).set_value(std::string(p->value()).c_str());
        }
    }
    ReplaceOptions replace;
    replace.temporary = temporary;
    // Never a file the loader would refuse: the complete temporary file is
    // read back first. The previous file is kept as the backup while it stays
    // in place.
    replace.before_rename = [&] {
        try {
            xml::PugiXmlNodeReader check(temporary);
        } catch (const std::exception& e) {
            ORVEX_LOG(save_warnings()) << file_name << ": the written file does not read back: " << e.what()
                                       << std::endl;
            return false;
        }
        return !file_exists(native) || keep_backup(native, backup);
    };
    const bool ok = doc.save(native, replace);
    if (!ok) {
        ORVEX_LOG(save_warnings()) << "Properties was not saved: " << file_name << std::endl;
        const std::string text = "Properties was not saved: " + file_name;
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONINFORMATION);
    }
}

} // namespace orvex::popcap
