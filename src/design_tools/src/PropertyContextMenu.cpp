// The main menu screen's entries of the property window's context menu:
// adding a common object to the inventory, an empty picture object to the
// current scene, drawing an object's input mask and testing an action's
// conditions.
#include "orvex/brisvale/SceneDesignAids.h"

#include "ControlCharacters.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CreateInputMaskControl.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/MfcExtentions.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/log.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <sexy/MemoryImage.h>
#include <win/user.h>

#include <boost/make_shared.hpp>

#include <filesystem>

namespace orvex::brisvale {

const std::string add_to_inventory_entry = "Add to inventory";
const std::string add_empty_object_entry = "Add empty object";
const std::string create_input_mask_entry = "Create input mask";
const std::string test_action_entry = "Test action";

namespace {

std::string common_objects_path() { return scene_objects_path(common_scene_name(), ""); }
// The path depends on the current sub-scene, so the same property path can match in one sub-scene
// and not in another.
std::string objects_path(const BrisvaleScene& scene) {
    return scene_objects_path(scene.name(), scene.current_sub_scene());
}

// The visible object of the scene named by a path directly below its objects.
boost::shared_ptr<MaterialSceneObject> visible_object_at(const std::string& path, const BrisvaleScene& scene) {
    std::string name;
    if (!direct_child_name(path, objects_path(scene), name)) return {};
    auto object = find_scene_object_by_name(scene, name);
    return object && object->is_visible() ? object : nullptr;
}

// The scene's resources object made again, then the scene restarted.
void reload_scene(BrisvaleScene& scene) {
    const auto resources = get_scene_resources(scene);
    // Without a resources object the scene is left as it is, with no restart.
    if (!resources) return;
    scene.remove_object(resources.get());
    scene.insert_object(boost::make_shared<SceneResourcesObject>(), 0);
    if (popcap_game::logic::ActionDispatcher* dispatcher = scene.action_dispatcher())
        dispatcher->dispatch(RestartCurrentSceneAction(false));
}

void add_to_inventory(const std::string& path, BrisvaleScene& scene) {
    std::string name;
    if (!direct_child_name(path, common_objects_path(), name)) return;
    // The item is added by dispatching an action record that carries the object's name, so the
    // inventory is not touched directly here.
    auto record = std::make_shared<popcap_game::NamedProperties>("add_global_inventory_item");
    record->set_param("name", name);
    dispatch_custom_actions({record}, scene);
}

void create_input_mask(const std::string& path, BrisvaleScene& scene) {
    // Looked up again when the command runs; an object that has since gone or been hidden is
    // ignored.
    auto object = visible_object_at(path, scene);
    if (!object) return;
    if (popcap_game::logic::ActionDispatcher* dispatcher = scene.action_dispatcher())
        dispatcher->dispatch(CreateInputMaskAction(object, get_scene_resources(scene)));
}

} // namespace

// Accepts exactly one path component below the prefix: with prefix "a/b", the path "a/b/c" gives
// "c", while "a/b", "a/b/", "a/bc/d" and "a/b/c/d" are refused. On refusal name keeps its old
// value.
bool direct_child_name(const std::string& path, const std::string& prefix, std::string& name) {
    // The length test comes first, so a non-empty name is certain and the index of the separator
    // lies inside the path.
    if (path.size() <= prefix.size() + 1 || path.compare(0, prefix.size(), prefix) != 0 ||
        path[prefix.size()] != '/')
        return false;
    const std::string rest = path.substr(prefix.size() + 1);
    if (rest.find('/') != std::string::npos) return false;
    name = rest;
    return true;
}

// Searches the managers in the order the selecter lists them and stops at the first that knows the
// path. manager_id is set only together with a non-null result.
properties::Properties* find_properties_in_managers(const std::string& path, std::string& manager_id) {
    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    if (!selecter) return nullptr;
    std::vector<std::string> ids;
    selecter->ids(ids);
    for (const std::string& id : ids) {
        properties::PropertyManager* manager = selecter->find(id);
        if (properties::Properties* set = manager ? manager->find_properties(path) : nullptr) {
            manager_id = id;
            return set;
        }
    }
    return nullptr;
}

void fill_property_context_menu(const std::string& path, std::vector<std::string>& entries) {
    fill_property_context_menu(path, entries, current_scene().get());
}

// Appends to entries without clearing them. The inventory entry depends on the path alone and is
// offered even with no scene, whereas the others need one.
void fill_property_context_menu(const std::string& path, std::vector<std::string>& entries, BrisvaleScene* scene) {
    std::string name;
    if (direct_child_name(path, common_objects_path(), name)) entries.push_back(add_to_inventory_entry);
    if (!scene) return;
    // The objects path itself stands for the whole list and offers a new object; a path one level
    // below it offers the mask, if that object is visible.
    if (path == objects_path(*scene))
        entries.push_back(add_empty_object_entry);
    else if (visible_object_at(path, *scene))
        entries.push_back(create_input_mask_entry);
    std::string manager_id;
    const properties::Properties* set = find_properties_in_managers(path, manager_id);
    // Having an "action_delay" property is what marks a set as an action here.
    if (set && set->property("action_delay")) entries.push_back(test_action_entry);
}

void run_property_context_menu_command(const std::string& entry, const std::string& path) {
    const auto scene = current_scene();
    run_property_context_menu_command(entry, path, scene.get(), design_text_prompt());
}

void run_property_context_menu_command(const std::string& entry, const std::string& path, BrisvaleScene* scene,
                                       const DesignTextPrompt& prompt) {
    // Every command below takes the scene by reference, so without one nothing runs.
    if (!scene) return;
    if (entry == add_to_inventory_entry)
        add_to_inventory(path, *scene);
    else if (entry == add_empty_object_entry && prompt)
        add_empty_object(*scene, prompt);
    else if (entry == create_input_mask_entry)
        create_input_mask(path, *scene);
    else if (entry == test_action_entry)
        test_action_conditions(path, *scene);
}

// Refuses separators, drive colons, control characters and ".." anywhere, so even "a..b" fails.
// The length is counted in bytes, not characters.
bool is_plain_object_name(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.find("..") != std::string::npos) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // The check gets the index rather than the character because a C1 control takes two bytes
        // in UTF-8, such as C2 85 for NEL.
        if (c == '/' || c == '\\' || c == ':' || detail::control_character_at(name, i)) return false;
    }
    return true;
}

bool add_empty_object(BrisvaleScene& scene, const DesignTextPrompt& prompt) {
    std::string text = "empty";
    // The prompt edits text in place, so after a refusal it opens again with the rejected name.
    // The loop ends when the designer cancels, when the picture cannot be written, or when it has
    // been saved.
    while (prompt(text)) {
        // The name becomes a file name: it must stay one component of the scene's folder.
        if (!is_plain_object_name(text)) {
            MessageBoxA(nullptr, "Invalid object name", "Error", MB_OK | MB_ICONERROR);
            continue;
        }
        const std::string file =
            popcap_game::scene_data_folder(scene.name(), scene.current_sub_scene()) + "/" + text + ".png";
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            MessageBoxA(nullptr, "Такой объект уже существует", "Error", MB_OK | MB_ICONERROR);
            continue;
        }
        Sexy::MemoryImage picture(1, 1);
        picture.Clear();
        if (!popcap_game::save_image_as_png(file, picture)) {
            ORVEX_LOG(general_error_channel()) << "cannot write the empty object \"" << file << "\"" << std::endl;
            return false;
        }
        // True means the picture was saved; reload_scene reports nothing back, even when it finds
        // no resources object to replace.
        reload_scene(scene);
        return true;
    }
    return false;
}

// An empty function means there are no dialogs, and run_property_context_menu_command tests for
// that before it uses the prompt.
DesignTextPrompt design_text_prompt() {
    if (!MfcExtentions::instance()) return {};
    return [](std::string& text) {
        // Asked for again on each call instead of being captured, because release_instance() may
        // have deleted the earlier object.
        MfcExtentions* dialogs = MfcExtentions::instance();
        return dialogs && dialogs->enter_text(text);
    };
}

void test_action_conditions(const std::string& path) {
    if (const auto scene = current_scene()) test_action_conditions(path, *scene);
}

// Finds the action's record through its parent set, whose "actions" list names it, then shows
// whether the action is active and, if not, how each condition fares. Paths without a parent, sets
// without a manager and parents without that list end quietly.
void test_action_conditions(const std::string& path, const BrisvaleScene& scene) {
    std::string manager_id;
    const std::size_t slash = path.rfind('/');
    const properties::Properties* set =
        slash == std::string::npos ? nullptr : find_properties_in_managers(path, manager_id);
    properties::PropertyManager* manager = set ? set->manager() : nullptr;
    if (!manager) return;
    const std::string parent = path.substr(0, slash), node = path.substr(slash + 1);
    const properties::Properties* parent_set = manager->find_properties(parent);
    const properties::Property* actions = parent_set ? parent_set->property("actions") : nullptr;
    if (!actions) return;
    // The records come in the order of the list's names.
    const std::vector<std::string> names = properties::split_list(actions->value());
    ActionVector records;
    enum_actions(actions->value(), parent, manager_id, records);
    // Names and records are matched by index, so the loop stops at the shorter of the two. The
    // first entry with the action's name is reported and ends the search.
    for (std::size_t i = 0; i < names.size() && i < records.size(); ++i) {
        if (names[i] != node) continue;
        const ActionPtr& record = records[i];
        std::string message, conditions;
        if (action_active(record, scene)) {
            message = "Active";
        } else if (record->get_param("conditions", conditions)) {
            message = "Not Active:\n";
            // Each condition is judged on a copy of the record that carries it alone, which leaves
            // the real record unchanged and the other parameters equal. If c1 holds and c2 does
            // not, the lines read "c1: +" and "c2: -".
            for (const std::string& condition : properties::split_list(conditions)) {
                auto alone = std::make_shared<popcap_game::NamedProperties>(*record);
                alone->set_param("conditions", condition);
                message += "\n" + condition + ": " + (action_active(alone, scene) ? "+" : "-");
            }
        }
        MessageBoxA(nullptr, message.c_str(), "Test action", MB_OK | MB_ICONINFORMATION);
        return;
    }
}

} // namespace orvex::brisvale
