/*
 * Reads a folder's layer table from XML into named property sets, one per element below the root,
 * keyed by the lower-case element name. Loading can then fold each "_shadow" entry into the layer
 * it belongs to, so that later lookups see a single entry with a shadow offset.
 */
#include "orvex/popcap_game/LayerPositions.h"

#include "orvex/popcap_game/TextHelpers.h"

#include <orvex/popcap/xml/Document.h>

namespace orvex::popcap_game {

namespace {

const std::string shadow_suffix = "_shadow";

// Only the first container child that has an items attribute counts; its list is stored as the
// parameter "container_items".
void read_container_items(const popcap::xml::Node& element, NamedProperties& entry) {
    for (const popcap::xml::NodePtr& child : element.children) {
        if (!child || child->name != "container") continue;
        if (const popcap::xml::Attribute* items = child->attribute("items")) {
            entry.set_param("container_items", wstring_to_string(items->value));
            return;
        }
    }
}

} // namespace

const std::string& layer_positions_file() {
    static const std::string name = "layer_positions.xml";
    return name;
}

LayerPositions::LayerPositions() = default;
LayerPositions::~LayerPositions() = default;

bool LayerPositions::load(const std::string& folder, bool merge) {
    // Cleared before the file is opened, so a failed load leaves an empty table, not the previous
    // one.
    table_.clear();
    popcap::xml::Document document;
    if (!document.load(folder + "/" + layer_positions_file())) return false;
    const popcap::xml::NodePtr root = document.find_node("root");
    if (!root) return true;
    for (const popcap::xml::NodePtr& element : root->children) {
        if (!element) continue;
        NamedProperties entry(to_lower_ascii(element->name));
        for (const popcap::xml::Attribute& attribute : element->attributes)
            entry.set_param(attribute.name, wstring_to_string(attribute.value));
        read_container_items(*element, entry);
        // Copied out first, because the entry is moved from in the next statement.
        const std::string name = entry.name();
        table_[name] = std::move(entry);
    }
    // Runs after all elements are read, so a shadow may stand before its layer in the file.
    if (merge) merge_shadows();
    return true;
}

void LayerPositions::merge_shadows() {
    for (auto it = table_.begin(); it != table_.end();) {
        const std::string& name = it->first;
        const std::size_t at = name.rfind(shadow_suffix);
        // The suffix counts only at the very end of a name.
        if (at == std::string::npos || at + shadow_suffix.size() != name.size()) {
            ++it;
            continue;
        }
        auto base = table_.find(name.substr(0, at));
        if (base != table_.end()) {
            // A layer at (100, 200) with its shadow at (110, 205) gets the offset (10, 5). Without
            // both positions no offset is set.
            math::Point2<int> shadow_position, base_position;
            if (it->second.get_point_param("position", shadow_position) &&
                base->second.get_point_param("position", base_position))
                base->second.set_point_param(
                    "shadow_offset", math::Point2<int>(shadow_position.x - base_position.x,
                                                       shadow_position.y - base_position.y));
        }
        // The shadow entry goes even when it has no layer; erase returns the next entry, which
        // keeps the loop valid.
        it = table_.erase(it);
    }
}

// Keys are lower case and the name is not lowered here. On a miss, out is left unchanged.
bool LayerPositions::find(const std::string& name, NamedProperties& out) const {
    auto it = table_.find(name);
    if (it == table_.end()) return false;
    out.set_name(it->second.name());
    out.params() = it->second.params();
    return true;
}

// An unknown name adds an empty entry.
NamedProperties& LayerPositions::operator[](const std::string& name) { return table_[name]; }

} // namespace orvex::popcap_game
