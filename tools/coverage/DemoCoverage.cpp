/*
 * Gathers the names used by XML documents and scene folders into a Usage, then weighs that against
 * the catalogues and a list of exceptions. Every name found passes through note, which files it as
 * used or as unknown. The collect functions may be called many times on one Usage, and check
 * should run after the last of them, since a name not yet collected counts as unused. Nothing here
 * stops at the first problem: errors are gathered as text and end up in the report's failures.
 */
#include "DemoCoverage.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace coverage {

namespace {

std::string trim(const std::string& text) {
    // Text that is all white space gives an empty string. The casts matter because isspace is
    // undefined for negative char values, which bytes above 127 can be.
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> split_list(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // For "a; b" the first end is 1 and the next start 2; there find returns npos, min brings it
    // down to 4, and start becomes 5, which ends the loop. Empty items are dropped, so "a;;b"
    // gives two.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (std::string item = trim(list.substr(start, end - start)); !item.empty()) out.push_back(item);
        start = end + 1;
    }
    return out;
}

bool knows(const Catalogues& known, Kind kind, const std::string& name) {
    const auto found = known.find(kind);
    // A kind with no catalogue knows no names.
    return found != known.end() && std::find(found->second.begin(), found->second.end(), name) != found->second.end();
}

std::string path_of(const pugi::xml_node& node) {
    std::string path;
    // Climbs until the parent is the document itself, which is not an element, so the path starts
    // at the root element's name.
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent())
        path = path.empty() ? std::string(at.name()) : std::string(at.name()) + "/" + path;
    return path;
}

bool is_page(const pugi::xml_node& node) {
    const std::string name = node.name();
    // "page_12" is a page; "page_" alone and "page_1a" are not.
    if (name.compare(0, 5, "page_") != 0 || name.size() == 5) return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A spot of a dialog page: a child of a page that the page's "spots" name.
bool is_page_spot(const pugi::xml_node& node) {
    const pugi::xml_node page = node.parent();
    // The parent of the root element is the document, which has no name and so is not a page.
    if (!is_page(page)) return false;
    const std::vector<std::string> spots = split_list(page.attribute("spots").value());
    // Compares whole node names, number included: spots="face_1" matches the child face_1 but not
    // face_2.
    return std::find(spots.begin(), spots.end(), node.name()) != spots.end();
}

void note(Kind kind, const std::string& name, const std::string& place, const Catalogues& known, Usage& usage) {
    if (knows(known, kind, name))
        usage.add(kind, name, place);
    else
        usage.unknown.push_back(place + ": " + kind_word(kind) + " \"" + name + "\" is not one the code knows");
}

void collect_node(const pugi::xml_node& node, const std::string& file, const Catalogues& known, Usage& usage) {
    const std::string place = file + ": " + path_of(node);
    for (const char* list : {"actions", "click_actions"}) {
        // Only "actions" is skipped on a spot; its "click_actions" are still collected.
        if (std::string(list) == "actions" && is_page_spot(node)) continue;
        if (const pugi::xml_attribute attribute = node.attribute(list))
            for (const std::string& name : split_list(attribute.value()))
                note(Kind::action, type_of(name), place + "/" + name, known, usage);
    }
    if (const pugi::xml_attribute attribute = node.attribute("conditions"))
        for (const std::string& name : split_list(attribute.value()))
            note(Kind::condition, type_of(name), place + "/" + name, known, usage);
    if (is_page(node))
        for (const std::string& name : split_list(node.attribute("spots").value()))
            note(Kind::spot, type_of(name), place + "/" + name, known, usage);
    // The node's own name is reduced to its type as well, so start_mini_game_3 is matched. Without
    // a "type" attribute pugixml returns an empty name, which is then looked up like any other.
    if (type_of(node.name()) == "start_mini_game")
        note(Kind::mini_game, node.attribute("type").value(), place, known, usage);
    if (const pugi::xml_attribute attached = node.attribute("attached_mini_game_type"))
        note(Kind::mini_game, attached.value(), place, known, usage);
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) collect_node(child, file, known, usage);
}

} // namespace

const char* kind_word(Kind kind) {
    switch (kind) {
    case Kind::action: return "action";
    case Kind::condition: return "condition";
    case Kind::object: return "object";
    case Kind::mini_game: return "mini_game";
    case Kind::spot: return "spot";
    }
    return "";
}

std::optional<Kind> kind_of_word(const std::string& word) {
    // Searches through kind_word, so the words are spelled in one place and the two directions
    // cannot disagree.
    for (Kind kind : all_kinds)
        if (word == kind_word(kind)) return kind;
    return std::nullopt;
}

// emplace leaves an existing entry alone, which is what keeps the first place when a name is used
// again.
void Usage::add(Kind kind, const std::string& name, const std::string& place) { used[kind].emplace(name, place); }

std::string type_of(const std::string& node_name) {
    std::size_t end = node_name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(node_name[end - 1]))) --end;
    // Returned unchanged: "set_hint" (no digits), "level2" (no underscore before them), "_2" and
    // "12" (nothing would remain). For "a_10" end stops at 2, and the result is "a".
    if (end == node_name.size() || end < 2 || node_name[end - 1] != '_') return node_name;
    return node_name.substr(0, end - 1);
}

void collect_document(const pugi::xml_node& document_element, const std::string& file, const Catalogues& known,
                      Usage& usage) {
    if (document_element) collect_node(document_element, file, known, usage);
}

void collect_scene_objects(const std::string& scene, const pugi::xml_node& level_element,
                           const std::vector<FolderObject>& objects, const std::string& file, const Catalogues& known,
                           Usage& usage) {
    // A missing node in pugixml is a null handle whose children are null too, so a scene or object
    // absent from the level file needs no test and falls through to the defaults below.
    const pugi::xml_node scene_node = level_element.child("scenes").child(scene.c_str());
    for (const FolderObject& object : objects) {
        pugi::xml_node owner = scene_node;
        if (!object.sub_scene.empty()) owner = owner.child("sub_scenes").child(object.sub_scene.c_str());
        const pugi::xml_node level = owner.child("objects").child(object.name.c_str());
        // Later sources override earlier ones: a layer type "button" with "door" in the level file
        // gives "door". An attribute that is present wins even when it is empty.
        std::string type = object.layer_type.value_or("image");
        if (const pugi::xml_attribute attribute = level.attribute("object_type")) type = attribute.value();
        std::string place = file + ": " + scene + "/";
        if (!object.sub_scene.empty()) place += "sub_scenes/" + object.sub_scene + "/";
        place += object.name;
        if (!object.origin.empty()) place += " (" + object.origin + ")";
        note(Kind::object, type, place, known, usage);
    }
}

Exceptions parse_exceptions(const std::string& text) {
    Exceptions out;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string at = "exceptions line " + std::to_string(number) + ": ";
        const std::size_t space = line.find(' ');
        const std::size_t colon = line.find(':');
        // The first space must come before the first colon, which rejects "object: lamp".
        if (space == std::string::npos || colon == std::string::npos || colon < space) {
            out.errors.push_back(at + "not \"<kind> <name>: <reason>\"");
            continue;
        }
        const std::optional<Kind> kind = kind_of_word(line.substr(0, space));
        // In "action foo: why" the space is at 6 and the colon at 10, so the name is the 3
        // characters from 7. Later colons belong to the reason.
        const std::string name = trim(line.substr(space + 1, colon - space - 1));
        const std::string reason = trim(line.substr(colon + 1));
        // The first fault found is the only one reported for a line, and a faulty line gives no
        // entry.
        if (!kind)
            out.errors.push_back(at + "unknown kind \"" + line.substr(0, space) + "\"");
        else if (name.empty() || name.find(' ') != std::string::npos)
            out.errors.push_back(at + "the name must be one word");
        else if (reason.empty())
            out.errors.push_back(at + "\"" + name + "\" has no reason");
        else
            out.entries.push_back({*kind, name, reason, number});
    }
    return out;
}

Report check(const Catalogues& known, const Usage& usage, const Exceptions& exceptions) {
    Report report;
    report.failures = exceptions.errors;
    for (const std::string& unknown : usage.unknown) report.failures.push_back(unknown);
    std::map<Kind, std::set<std::string>> excepted;
    for (const Exception& e : exceptions.entries) {
        const std::string at = "exceptions line " + std::to_string(e.line) + ": " + kind_word(e.kind) + " \"" + e.name + "\" ";
        const auto used_of_kind = usage.used.find(e.kind);
        if (!knows(known, e.kind, e.name))
            report.failures.push_back(at + "is not one the code knows");
        else if (used_of_kind != usage.used.end() && used_of_kind->second.count(e.name))
            report.failures.push_back(at + "is used (" + used_of_kind->second.at(e.name) + "): drop its line");
        else if (!excepted[e.kind].insert(e.name).second)
            report.failures.push_back(at + "is listed twice");
    }
    for (Kind kind : all_kinds) {
        const auto names = known.find(kind);
        // A kind without a catalogue gets no entry in counts, so callers using at() must supply
        // every kind.
        if (names == known.end()) continue;
        const auto used_of_kind = usage.used.find(kind);
        std::size_t used = 0, except = 0;
        for (const std::string& name : names->second) {
            if (used_of_kind != usage.used.end() && used_of_kind->second.count(name))
                ++used;
            else if (excepted[kind].count(name))
                ++except;
            else
                report.failures.push_back(std::string(kind_word(kind)) + " \"" + name +
                                          "\" is never used by the demo's data and not excepted");
        }
        // With five known names, three used and one excepted, this stores {3, 1} and the fifth
        // name has become a failure.
        report.counts[kind] = {used, except};
    }
    return report;
}

} // namespace coverage
