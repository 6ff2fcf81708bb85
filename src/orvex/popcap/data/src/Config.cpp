/*
 * Keeps settings as text in named sections, reads them from an XML file and writes them back. A
 * setting is addressed as "section/@name"; split_path() cuts that into the key of sections_ and
 * the name searched for in that section's pairs. load() flattens the element tree into sections
 * through collect(), and save() rebuilds a tree from the section names and prints it with
 * write_element(). Edits made with the setters stay in memory until save() is called.
 */
#include "orvex/popcap/Config.h"

#include "orvex/popcap/xml/XmlText.h"

#include <m/file_system.h>
#include <m/log.h>

#include <algorithm>
#include <cstdio>

namespace orvex::popcap {

// "a/b/@name" gives {"a/b", "name"}: '@' is at 4, so the section is the first 3 characters,
// without the slash. "@name" and a path with no '@' both give the empty section, which save() does
// not write.
std::pair<std::string, std::string> Config::split_path(const std::string& path) {
    const std::size_t at = path.rfind('@');
    if (at == std::string::npos) return {std::string(), path};
    return {path.substr(0, at == 0 ? 0 : at - 1), path.substr(at + 1)};
}

void Config::add_value(BasicConfigValue* value) { values_.push_back(value); }

void Config::remove_value(BasicConfigValue* value) {
    values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

// Every value is loaded even after one has succeeded; the result tells whether at least one did.
bool Config::load_values() {
    bool any = false;
    for (BasicConfigValue* value : values_)
        if (value->load()) any = true;
    return any;
}

// The first pair of that name wins. The pointer leads into sections_, so a later load() leaves it
// dangling.
const Config::Pair* Config::attribute(const std::string& path) const {
    const auto [section, name] = split_path(path);
    auto it = sections_.find(section);
    if (it == sections_.end()) return nullptr;
    for (const Pair& pair : it->second)
        if (pair.first == name) return &pair;
    return nullptr;
}

Config::Pair* Config::attribute(const std::string& path) {
    return const_cast<Pair*>(static_cast<const Config*>(this)->attribute(path));
}

// Appends without looking for the name. A second pair of the same name would be hidden behind the
// first in attribute(), which is why set_value() looks first.
void Config::add_attribute(const std::string& path, const ConfigAttribute& value) {
    const auto [section, name] = split_path(path);
    sections_[section].emplace_back(name, value);
}

std::string Config::get_text(const std::string& path, const std::string& default_text) const {
    const Pair* pair = attribute(path);
    return pair ? pair->second.text() : default_text;
}

// ConfigAttribute's assignment for T chooses the spelling of the text. An existing pair is changed
// in place and keeps its position in the section.
template <class T>
void Config::set_value(const std::string& path, T value) {
    ConfigAttribute converted;
    converted = value;
    if (Pair* pair = attribute(path))
        pair->second = converted;
    else
        add_attribute(path, converted);
}

void Config::set(const std::string& path, bool value) {
    // A changed flag is stored as "1" or "0"; a new one as "true" or "false".
    if (Pair* pair = attribute(path))
        pair->second = std::string(value ? "1" : "0");
    else
        set_value(path, value);
}

void Config::set(const std::string& path, unsigned int value) { set_value(path, value); }
void Config::set(const std::string& path, int value) { set_value(path, value); }
void Config::set(const std::string& path, float value) { set_value(path, value); }
void Config::set_text(const std::string& path, const std::string& text) { set_value(path, text); }

namespace {

// Walks depth first and drops the root's name from the key: attributes of root/a/b go to section
// "a/b". The root's own attributes have no slash in their path and go to a section named after the
// root. Elements that share a path add to one section, in file order.
void collect(const pugi::xml_node& element, const std::string& parent,
             std::map<std::string, Config::Section>& sections) {
    const std::string path = parent.empty() ? std::string(element.name())
                                            : parent + "/" + element.name();
    if (element.first_attribute()) {
        // Attributes in name order, as the configuration has always listed them.
        std::vector<Config::Pair> pairs;
        for (const pugi::xml_attribute& a : element.attributes())
            pairs.emplace_back(a.name(), ConfigAttribute(a.value()));
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const Config::Pair& a, const Config::Pair& b) { return a.first < b.first; });
        const std::size_t slash = path.find('/');
        const std::string section = slash == std::string::npos ? path : path.substr(slash + 1);
        Config::Section& list = sections[section];
        list.insert(list.end(), pairs.begin(), pairs.end());
    }
    for (const pugi::xml_node& child : element.children(/*elements*/))
        if (child.type() == pugi::node_element) collect(child, path, sections);
}

} // namespace

// The old sections go first, so a file that cannot be read leaves the configuration empty. True
// means that the file was read, not that it parsed: only damage, when given, tells of a parse
// error.
bool Config::load(const std::string& path, std::string* damage) {
    sections_.clear();
    if (damage) damage->clear();
    std::string bytes;
    if (!xml::read_pak_file(path, bytes)) return false;
    // May re-encode bytes in place, so it has to run before the parser sees them.
    const pugi::xml_encoding encoding = xml::decode_xml_bytes(bytes);
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
    if (!result && damage)
        *damage = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    // A broken file keeps what was read before the error.
    for (const pugi::xml_node& child : doc.children())
        if (child.type() == pugi::node_element) collect(child, std::string(), sections_);
    return true;
}

namespace {

// Sections as a tree of elements: "a/b" is the element b inside a.
struct SectionElement {
    // Points into the Config being saved; null for an element that only leads to deeper ones.
    const Config::Section* pairs = nullptr;
    std::map<std::string, SectionElement> children;
};

// Attributes stand one to a line, and the last one carries the closing bracket. Section "a/b" with
// x = 1 gives, from depth 1, the lines "  <a>", "    <b", "      x="1"/>" and "  </a>".
void write_element(std::string& out, const std::string& name, const SectionElement& element,
                   int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "<" + name;
    const bool has_children = !element.children.empty();
    if (element.pairs && !element.pairs->empty()) {
        out += "\n";
        std::size_t i = 0;
        for (const Config::Pair& pair : *element.pairs) {
            out += indent + "  " + pair.first + "=\"" + xml::escape_xml(pair.second.text()) + "\"";
            if (++i == element.pairs->size()) out += has_children ? ">" : "/>";
            out += "\n";
        }
    } else {
        out += has_children ? ">\n" : "/>\n";
    }
    if (!has_children) return;
    for (const auto& [child_name, child] : element.children)
        write_element(out, child_name, child, depth + 1);
    out += indent + "</" + name + ">\n";
}

} // namespace

bool Config::save(const std::string& path) const {
    SectionElement top;
    for (const auto& [section, pairs] : sections_) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        bool usable = !section.empty();
        // Cuts the name at each slash; an empty part, as in "a//b" or "a/", makes the whole
        // section unusable.
        while (usable) {
            const std::size_t slash = section.find('/', start);
            std::string part = section.substr(start, slash == std::string::npos ? slash : slash - start);
            if (part.empty()) usable = false;
            parts.push_back(std::move(part));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (!usable) {
            static LogChannel channel("config", log_warning);
            ORVEX_LOG(channel) << path << ": the section \"" << section
                               << "\" has no usable element name and is not written" << std::endl;
            continue;
        }
        SectionElement* element = &top;
        // operator[] creates the missing elements on the way, so "a/b" finds its place whether or
        // not "a" is a section too.
        for (const std::string& part : parts) element = &element->children[part];
        element->pairs = &pairs;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (const auto& [name, element] : top.children) write_element(out, name, element, 1);
    out += "</root>\n";
    return replace_file(path, out);
}

// Created at the first call and shared by all callers; separate from user_config().
Config& app_config() {
    static Config config;
    return config;
}

Config& user_config() {
    static Config config;
    return config;
}

} // namespace orvex::popcap
