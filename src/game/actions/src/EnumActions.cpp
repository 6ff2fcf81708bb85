/*
 * Turns a list of node names in a property set into action records ready for dispatch. A node's
 * name without its trailing number is its type; the catalogue's keys for that type, or else the
 * registered readers, fill the record, and then the shared keys for delay, scene and conditions
 * are added. The record also keeps its node path and manager id, from which its else list is read
 * when its conditions fail. If a value selecter registry exists, reading also registers the
 * choices for the editor, and design mode moves older blink settings and marks old keys as not
 * saved.
 */
#include "orvex/brisvale/EnumActions.h"

#include "ActionCatalogue.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/clock.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/properties/ValueText.h>

namespace orvex::brisvale {

namespace {

using catalogue::Editor;
using catalogue::Form;
using popcap_game::NamedProperties;

// Maps a key's editor kind to the list of values offered for it. Null means no list;
// read_type_keys skips such keys before it gets here.
properties::PropertyValueSelecterPtr editor_selecter(const catalogue::Key& key) {
    switch (key.editor) {
    case Editor::none: return nullptr;
    case Editor::material_objects: return MaterialSceneObjectsPropertyValueSelecter::create(false, false, false);
    case Editor::containers: return ContainersSceneObjectsPropertyValueSelecter::create(false, false, false);
    case Editor::circles: return CirclesSceneObjectsPropertyValueSelecter::create(false, false, false);
    case Editor::inventory_items_held: return ItemsInInventoryPropertyValueSelecter::create();
    case Editor::global_inventory_items: return GlobalInventoryItemsPropertyValueSelecter::create();
    case Editor::scenes: return ScenesPropertyValueSelecter::instance();
    case Editor::scenes_current_all: {
        std::vector<std::string> names;
        const auto& scenes = *ScenesPropertyValueSelecter::instance();
        // The names are copied out of the shared selecter, so the two extra words are added to
        // this list alone: scenes "a" and "b" give "a", "b", "current", "all".
        for (std::size_t i = 0, n = scenes.size(); i < n; ++i) names.push_back(scenes.value(i));
        names.push_back("current");
        names.push_back("all");
        return properties::make_strings_selecter(std::move(names), false, false, false);
    }
    case Editor::cursors: return CursorsPropertyValueSelecter::create();
    case Editor::mini_games: return MiniGamePropertyValueSelecter::instance();
    case Editor::task_contexts: return TaskContextsPropertyValueSelecter::create();
    case Editor::fixed: return properties::make_strings_selecter(key.choices, false, false, false);
    }
    return nullptr;
}

// Reads one key in the form the catalogue gives it and stores it in the record under the same
// name. Defaults are kept as text in the catalogue and are converted here, so a default has to be
// written in the form its key declares.
void read_key(popcap::PopCapPropertyHolder& node, const catalogue::Key& key, NamedProperties& record) {
    switch (key.form) {
    case Form::text: record.set_param(key.name, node.property(key.name, key.default_text)); break;
    // Only the first letter of the default counts: "true" gives true, while "false" or an empty
    // text gives false.
    case Form::boolean: record.set_bool_param(key.name, node.bool_property(key.name, key.default_text[0] == 't')); break;
    case Form::integer:
        record.set_int_param(key.name, node.int_property(key.name, popcap_game::text_to_int(key.default_text)));
        break;
    case Form::real:
        record.set_float_param(
            key.name,
            node.float_property(key.name, static_cast<float>(popcap_game::text_to_double(key.default_text))));
        break;
    case Form::point: {
        math::Point2<int> fallback;
        popcap_game::string_to_point(key.default_text, fallback);
        record.set_point_param(key.name, node.point_property(key.name, fallback));
        break;
    }
    }
}

// A node without "time" takes the common skipable-block time, 120 when that
// has none either.
void prepare_skipable_block(popcap::PopCapPropertyHolder& node, bool design) {
    static const std::string common_block = "root/common/skipable_block";
    if (design) popcap::PopCapPropertyHolder(common_block, popcap::common_property_manager_id).float_property("time", 120.0f);
    node.set_base_holder(common_block, popcap::common_property_manager_id);
}

void read_type_keys(const std::string& type_name, const catalogue::Type& type, popcap::PopCapPropertyHolder& node,
                    NamedProperties& record, bool design, bool registry) {
    // The common set must be in place as the base before the loop reads "time"; set afterwards, it
    // would come too late for this record.
    if (type_name == "enter_skipable_block") prepare_skipable_block(node, design);
    for (const catalogue::Key& key : type.keys) {
        read_key(node, key, record);
        if (registry && key.editor != Editor::none)
            register_value_selecter(node.properties_name(), key.name, editor_selecter(key));
    }
}

// Null when the holder has no set or the set has no such property. Callers use it to tell a
// property that is absent from one that merely reads as its default.
properties::Property* find_property(popcap::PopCapPropertyHolder& node, const char* name) {
    properties::Properties* set = node.properties();
    return set ? set->property(name) : nullptr;
}

// Flagged for the design tools and left out when the file is next saved.
void exclude_from_save(popcap::PopCapPropertyHolder& node, const char* name) {
    if (properties::Property* p = find_property(node, name)) {
        p->set_flags(1);
        p->set_unsaved(true);
    }
}

// Older data kept the blink settings in the "enable_blink" node: they move
// to the object's "/blink" set (values the object has stay) and leave the
// node's file.
void migrate_blink_settings(popcap::PopCapPropertyHolder& node, const NamedProperties& record) {
    // "blink_name" marks data in the older layout. It is itself among the keys left out of the
    // next save, so a node saved since then stops here.
    if (!find_property(node, "blink_name")) return;
    std::string object_name;
    record.get_param("object_name", object_name);
    // The object's name comes from the record, so the type's keys must have been read before. The
    // values are copied first and flagged after.
    move_blink_settings_to_object(node, object_name, current_scene().get());
    for (const char* name : {"blink_type", "blink_delay_min", "blink_delay_max", "offset", "area_dim", "blink_name"})
        exclude_from_save(node, name);
}

// Builds the record of one node. With prefix "root/a" and node "show_object2", the set read is
// "root/a/show_object2" and the record's type is "show_object".
popcap_game::NamedPropertiesPtr read_node(const std::string& node_name, const std::string& prefix,
                                          const std::string& manager_id, bool design, bool registry) {
    const std::string node_set = prefix + "/" + node_name;
    popcap::PopCapPropertyHolder node(node_set, manager_id);
    std::string type_name = node_name;
    // The number only keeps several nodes of one type apart within a set; the full node name stays
    // in the path.
    popcap_game::remove_trailing_number(type_name);
    auto record = std::make_shared<NamedProperties>(type_name);

    // The catalogue comes first: a custom reader is asked only about types the catalogue lacks, so
    // it cannot replace a catalogue type.
    const catalogue::Type* type = catalogue::find(type_name);
    if (type) {
        read_type_keys(type_name, *type, node, *record, design, registry);
        if (design && type_name == "enable_blink") migrate_blink_settings(node, *record);
    } else {
        // Readers are tried in the order they were registered, empty ones are passed over, and the
        // first to return true ends the search. If none does, the record still gets the shared
        // keys below.
        for (const CustomActionReader& reader : custom_action_readers())
            if (reader && reader(type_name, node, *record)) break;
    }

    // The shared keys are written after the type's own, so a custom reader that sets
    // "action_delay" or "execute_once" itself has its value replaced here.
    record->set_float_param("action_delay", node.float_property("action_delay", 0.0f));
    record->set_bool_param("execute_once", node.bool_property("execute_once", false));
    if (design) exclude_from_save(node, "mark_for_hint");
    // For "change_scene" the shared key is neither read nor written, so whatever the type's own
    // keys put into the record stands.
    if (type_name != "change_scene") {
        record->set_param("scene_name", node.property("scene_name", ""));
        if (registry)
            register_value_selecter(node.properties_name(), "scene_name", ScenesPropertyValueSelecter::instance());
    }
    const std::string conditions_base = node_set + "/conditions";
    const std::string hint_base = node_set + "/marked_for_hint";
    popcap::PopCapPropertyHolder conditions(conditions_base, manager_id);
    popcap::PopCapPropertyHolder hint_conditions(hint_base, manager_id);
    const bool hint_false = type && type->hint_conditions_false;
    record->set_param("conditions", conditions.property("conditions", ""));
    // Some catalogue types default their hint condition to "false" instead of an empty text. A
    // type known only to a custom reader gets the empty default.
    record->set_param("marked_for_hint_conditions", hint_conditions.property("conditions", hint_false ? "false" : ""));
    if (registry) {
        register_value_selecter(conditions_base, "conditions", ConditionsPropertyValueSelecter::instance());
        register_value_selecter(hint_base, "conditions", ConditionsPropertyValueSelecter::instance());
    }
    record->set_param("conditions_prop_base", conditions_base);
    record->set_param("marked_for_hint_conditions_prop_base", hint_base);
    // This path and the manager id are what dispatch_custom_actions needs to open the node's
    // "/else_actions" set; without either, the else list is never run.
    record->set_param("prop_base", node_set);
    record->set_param("property_manager_id", manager_id);
    return record;
}

// One body for both container types. Records already in the container are dropped, and the
// registry and design mode are checked once for the whole list.
template <class Container>
void enum_actions_into(const std::string& list, const std::string& prefix, const std::string& manager_id,
                       Container& out) {
    ProfileScope scope("enum_actions");
    const bool registry = properties::property_value_selecters() != nullptr;
    const bool design = popcap::debug_design_mode();
    if (registry) register_value_selecter(prefix, "actions", ActionsPropertyValueSelecter::instance());
    out.clear();
    // Records come out in the order of the list, which is the order they are dispatched in. A name
    // listed twice is read twice and gives two separate records.
    for (const std::string& name : properties::split_list(list))
        out.push_back(read_node(name, prefix, manager_id, design, registry));
}

} // namespace

void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionVector& out) {
    enum_actions_into(list, prefix, manager_id, out);
}

void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionList& out) {
    enum_actions_into(list, prefix, manager_id, out);
}

// Copies the blink type, offset and area from the node to the object's own "/blink" set. With no
// scene, no object of that name or no property holder on it, nothing is written.
void move_blink_settings_to_object(popcap::PopCapPropertyHolder& node, const std::string& object_name,
                                   const popcap_game::logic::BaseScene* scene) {
    const auto object = scene ? find_scene_object<RenderableSceneObject>(*scene, object_name) : nullptr;
    popcap::PopCapPropertyHolder* own = object ? object->property_holder() : nullptr;
    if (!own) return;
    // Presence is tested first so that a key missing from the node does not reach the object as an
    // empty value.
    const auto has = [&node](const char* name) { return find_property(node, name) != nullptr; };
    popcap::PopCapPropertyHolder blink(own->properties_name() + "/blink", own->property_manager_id());
    // The node's value is passed as the default of a read on the object's set, so a type the
    // object already has wins over the node's. The two calls below work the same way.
    if (has("blink_type")) blink.property("blink_type", node.property("blink_type", ""));
    if (has("offset")) blink.vector_property("offset", node.vector_property("offset", {}));
    if (has("area_dim")) blink.dimensions_property("area_dim", node.dimensions_property("area_dim", {}));
}

// The list is created on the first call, so code that registers a reader during static
// initialisation finds it ready. A reader must not add to it while it is being called: read_node
// is then looping over the vector, and growth would invalidate its iterators.
std::vector<CustomActionReader>& custom_action_readers() {
    static std::vector<CustomActionReader> readers;
    return readers;
}

// Built on the first call, in catalogue order, and kept from then on, so the returned reference
// stays valid.
const std::vector<std::string>& catalogue_action_types() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const catalogue::Type& type : catalogue::types()) out.push_back(type.name);
        return out;
    }();
    return names;
}

// Types handled only by custom readers are not counted.
bool is_catalogue_action_type(const std::string& type) { return catalogue::find(type) != nullptr; }

// A list kept by hand, apart from the catalogue: a type added there does not appear here until its
// name is added as well.
const std::vector<std::string>& design_action_type_names() {
    static const std::vector<std::string> names = {
        "set_mark", "reset_mark", "set_global_mark", "reset_global_mark", "lua_function", "show_object",
        "hide_object", "remove_object", "set_animation_time", "pause_animation", "set_hint", "random_hint",
        "set_game_info", "set_takeable", "reset_takeable", "remove_from_inventory", "take_from_inventory",
        "add_global_inventory_item", "zoom_object", "show_dialog", "show_inventory_item_dialog",
        "show_game_info_dialog", "add_diary_record", "current_dialog_next_page", "take_object", "hint_object",
        "charge_hint", "items_by_type_task", "task_list_size", "push_item_in_task", "inventory_item_task",
        "inventory_item_takeable", "inventory_item_set_state", "show_interface", "hide_interface",
        "set_permanent_cursor", "show_hint_button", "add_particles", "remove_particles", "hide_all_zoomed",
        "fast_remove_hints", "ultra_violet_on", "ultra_violet_off", "lantern_on", "lantern_off", "drop_object",
        "break_drop", "rotate_object", "show_inventory", "enable_container", "open_container", "close_container",
        "enable_input", "clear_task_list", "enable_blink", "enter_skipable_block", "leave_skipable_block",
        "close_skipable_block", "skip_block", "enable_group", "item_by_name_change_group",
        "enable_items_by_contour", "execute", "start_script", "stop_script", "attach_script", "start_trigger",
        "stop_trigger", "do_trigger", "set_object_state", "enable_circles", "open_circles", "close_circles",
        "play_sound", "set_sound_group_volume", "enable_sound_group", "set_objects_min_deep_level",
        "reset_objects_min_deep_level", "enter_music_mode", "start_mini_game", "set_object_cursor",
        "show_sub_scene", "change_scene", "reset_item_in_hand", "remove_from_visited", "scenario_complete",
        "switch_interface_mode", "set_task_context", "activate_task", "set_task_complete", "survey"};
    return names;
}

} // namespace orvex::brisvale
