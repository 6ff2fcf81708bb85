// The scene actions that show hints and dialogs, start and stop scripts and
// triggers, and start mini-games; the design-mode commands.
#include "orvex/brisvale/SceneActionBranches.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InputMaskRenderables.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/MiniGameSceneObjects.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"
#include <orvex/properties/PropertyView.h>

#include <orvex/popcap_game/GameResources.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale::scene_actions {

namespace logic = popcap_game::logic;
namespace gui = popcap_game::gui;

namespace {

// Commands use this to give up early: a missing key and an empty text are treated alike.
bool non_empty(const NamedProperties& a, const char* key, std::string& out) {
    return a.get_param(key, out) && !out.empty();
}
// The by-value fallback doubles as the output argument, so the result relies on get_bool_param
// leaving it alone when the key is absent.
bool bool_or(const NamedProperties& a, const char* key, bool fallback) {
    a.get_bool_param(key, fallback);
    return fallback;
}
// Works like bool_or: the local copy of the fallback is overwritten when the action has the key,
// then returned.
std::string text_or(const NamedProperties& a, const char* key, std::string fallback) {
    a.get_param(key, fallback);
    return fallback;
}

std::string dialog_path(const std::string& folder, const std::string& name) {
    return scene_dialogs_path(folder) + "/" + name;
}

// The scene as its game holds it; empty outside a game.
boost::shared_ptr<BrisvaleScene> shared_scene(const BrisvaleScene& scene) {
    // The cast also gives null when the scene has no game.
    const auto* game = dynamic_cast<const BrisvaleGame*>(scene.game());
    if (!game) return {};
    // Callers have just a reference, but the dialog dispatchers take a shared pointer. The owner
    // is found by comparing addresses, first with the current scene and then with the cached ones,
    // so the result shares ownership with the game.
    if (game->current_scene().get() == &scene) return boost::dynamic_pointer_cast<BrisvaleScene>(game->current_scene());
    for (const auto& [name, entry] : game->scene_cache())
        if (entry.scene.get() == &scene) return boost::dynamic_pointer_cast<BrisvaleScene>(entry.scene);
    return {};
}

boost::shared_ptr<gui::DialogResources> dialog_resources(const BrisvaleScene& scene) {
    return boost::make_shared<DialogResources>(scene.scene_resources());
}
boost::shared_ptr<gui::DialogPageActionDispatcher> page_dispatcher(const BrisvaleScene& scene) {
    return boost::make_shared<DialogPageSceneActionDispatcher>(shared_scene(scene));
}
// Unlike page_dispatcher, this one also carries the item's name, for dialogs opened from an
// inventory item.
boost::shared_ptr<gui::DialogPageActionDispatcher> item_dispatcher(const BrisvaleScene& scene, const std::string& item) {
    return boost::make_shared<DialogPageInventoryItemActionDispatcher>(shared_scene(scene), item);
}

} // namespace

std::string hint_dialog_path() { return dialog_path(common_scene_name(), "text_hint_dialog"); }

// Queues the hint dialog with the action's "name" as its text key. With no dialog up it is always
// queued; otherwise "other_dialog_policy" decides. "push_back" queues behind the current dialog,
// the two skip policies queue only if the current one agrees to be skipped, and "ignore" or an
// unknown policy drops the hint.
void set_hint(BrisvaleScene& scene, const NamedProperties& action) {
    std::string key;
    if (!non_empty(action, "name", key)) return;
    const std::string policy = text_or(action, "other_dialog_policy", "ignore");
    gui::DialogManager& dialogs = scene.dialog_manager();
    const gui::DialogControlPtr current = dialogs.current_control();
    bool queue = false;
    if (!current)
        queue = true;
    else if (policy == "skip_current_if_same")
        queue = current->name() == hint_dialog_path() && current->skip(false);
    else if (policy == "skip_current")
        queue = current->skip(false);
    else if (policy == "push_back")
        queue = true;
    if (queue) dialogs.push_dialog_default(dialog_resources(scene), hint_dialog_path(), common_scene_name(), key);
    // The property editor offers skin text keys for the action's "name".
    std::string base;
    // Runs even when the hint itself was dropped, since the editor needs the keys either way.
    if (properties::property_value_selecters() && action.get_param("prop_base", base))
        register_value_selecter(base, "name", popcap::SkinTextPropertyValueSelecter::create({}));
}

// Does nothing while any dialog is up. Otherwise it picks a key and sends a "set_hint" record
// through the normal action dispatch, so the hint takes the same path as one written in the scene
// data.
void random_hint(BrisvaleScene& scene, const NamedProperties& action) {
    if (scene.dialog_manager().current_control()) return;
    std::string base;
    if (!non_empty(action, "text_key_base", base)) return;
    auto hint = std::make_shared<NamedProperties>("set_hint");
    hint->set_param("name", random_text_key(base, "hint"));
    dispatch_custom_actions({hint}, scene);
}

void show_dialog(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    if (!non_empty(action, "name", name)) return;
    // Without "common" the dialog comes from the scene's own folder; with it, from the common one.
    // The folder is also passed on to the dialog manager.
    const std::string folder = bool_or(action, "common", false) ? common_scene_name() : scene.name();
    const std::string path = dialog_path(folder, name);
    // A repeated action while this dialog is current doesn't push it a second time.
    if (const auto& current = scene.dialog_manager().current_control(); current && current->name() == path) return;
    scene.dialog_manager().push_dialog(dialog_resources(scene), page_dispatcher(scene), path, folder);
}

void show_inventory_item_dialog(BrisvaleScene& scene, const NamedProperties& action) {
    std::string item;
    if (!non_empty(action, "inventory_item", item)) return;
    // Here "common" defaults to true, the reverse of show_dialog.
    const std::string folder = bool_or(action, "common", true) ? common_scene_name() : scene.name();
    const auto resources = scene.game() ? get_game_resources(*scene.game()) : nullptr;
    const std::string dialog_picture = "inventory/" + item + "_dialog";
    gui::DialogLoaders loaders;
    loaders.text_texts["text"] = "root/inventory_item_dialog/@" + item;
    // For the item "key" the picture is "inventory/key_dialog" if the game resources have it, else
    // "inventory/key". With no game or no resources the plain picture name is used.
    loaders.images["image"] = resources && resources->get_image(dialog_picture) ? dialog_picture : "inventory/" + item;
    scene.dialog_manager().push_dialog(dialog_resources(scene), item_dispatcher(scene, item),
                                       dialog_path(folder, "inventory_item_dialog"), folder, &loaders);
}

void show_game_info_dialog(BrisvaleScene& scene, const NamedProperties& action) {
    std::string key;
    if (!non_empty(action, "text_key", key)) return;
    gui::DialogLoaders loaders;
    // The key goes in as it stands, without the prefix that the inventory item dialog puts before
    // its item name.
    loaders.text_texts["text"] = key;
    scene.dialog_manager().push_dialog(dialog_resources(scene), page_dispatcher(scene),
                                       dialog_path(common_scene_name(), "game_info_dialog"), common_scene_name(),
                                       &loaders);
}

void current_dialog_next_page(BrisvaleScene& scene, const NamedProperties&) {
    if (const auto& current = scene.dialog_manager().current_control()) current->next_page();
}

// Tries a kept script first, so one that was stopped without removal comes back as the same object
// and the action's parameters are not applied to it. A script already in the scene under this name
// is left running. Only then is a new one made.
void start_script(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    if (!non_empty(action, "name", name)) return;
    if (attach_kept_script(scene, name)) return;
    if (find_scene_object<LuaScriptSceneObject>(scene, name)) return;
    auto script = boost::make_shared<LuaScriptSceneObject>(name);
    // Parameters are set before the script joins the scene, so they are in place from its first
    // moment there.
    script->set_params(text_or(action, "param_1", ""), text_or(action, "param_2", ""), text_or(action, "param_3", ""));
    scene.add_object(script);
}

void stop_script(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    bool remove = false;
    // "remove" has no default here: an action whose flag can't be read stops nothing.
    if (!non_empty(action, "name", name) || !action.get_bool_param("remove", remove)) return;
    const auto script = find_scene_object<LuaScriptSceneObject>(scene, name);
    if (!script) return;
    // The local shared pointer keeps the script alive across the removal, so it can still be
    // stored below.
    scene.remove_object(script.get());
    // A kept script waits under its name for start_script or attach_script, and replaces one kept
    // earlier under that name.
    if (!remove) scene.kept_scripts()[name] = script;
}

void attach_script(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    if (non_empty(action, "name", name)) attach_kept_script(scene, name);
}

// Moves a kept script back into the scene. True means that an entry was found and used up, which
// tells start_script not to make a new object.
bool attach_kept_script(BrisvaleScene& scene, const std::string& name) {
    const auto it = scene.kept_scripts().find(name);
    if (it == scene.kept_scripts().end()) return false;
    // Copied before the erase, which destroys the map's own pointer.
    const boost::shared_ptr<ScriptSceneObject> script = it->second;
    scene.kept_scripts().erase(it);
    if (script) scene.add_object(script);
    return true;
}

void start_trigger(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    // A trigger already in the scene under this name is left as it is, so starting twice has no
    // further effect.
    if (!non_empty(action, "name", name) || find_scene_object<TriggerSceneObject>(scene, name)) return;
    scene.add_object(boost::make_shared<TriggerSceneObject>(name));
}

void stop_trigger(BrisvaleScene& scene, const NamedProperties& action) {
    std::string name;
    if (!non_empty(action, "name", name)) return;
    if (const auto trigger = find_scene_object<TriggerSceneObject>(scene, name)) scene.remove_object(trigger.get());
}

void start_mini_game(BrisvaleScene& scene, const NamedProperties& action) {
    // One mini-game at a time: the request is dropped, not queued, while another is active.
    if (scene.active_mini_game()) return;
    std::string type, name;
    if (!action.get_param("type", type) || type.empty() || !action.get_param("name", name) || name.empty()) return;
    scene.set_active_mini_game({}, {});
    // A parked object of this name is preferred to a new one, and the action's type is then not
    // looked at.
    popcap_game::logic::BaseSceneObjectPtr object = scene.take_parked_mini_game(name);
    if (!object) object = create_mini_game_scene_object(type, name);
    if (!object) return;
    if (const auto game = boost::dynamic_pointer_cast<BaseMiniGameSceneObject>(object)) {
        // Registered before add_object(), so the scene already knows its active mini-game when the
        // object arrives. An object of another class is added without being registered.
        scene.set_active_mini_game(game, name);
        // A game that is already complete, such as a parked one that was solved, starts with its
        // leave flag set.
        game->set_leave(game->is_complete());
    }
    scene.add_object(object);
}

void user_defined(BrisvaleScene& scene, const logic::BaseAction&) {
    if (!scene.user_defined_actions().empty()) dispatch_custom_actions(scene.user_defined_actions(), scene);
}

// Works as a toggle: the first call shows a mask for each object that has one, the next takes them
// away.
void draw_input_masks(BrisvaleScene& scene, const logic::BaseAction&) {
    boost::shared_ptr<PacketRenderables>& packet = scene.input_mask_packet();
    if (packet) {
        // Dropping the last reference destroys the packet, whose destructor removes its
        // renderables from the screen.
        packet.reset();
        return;
    }
    packet = boost::make_shared<PacketRenderables>(scene.action_dispatcher());
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (const auto object = scene.ordered_object_at(i); object && object->input_mask())
            packet->add(boost::make_shared<MaterialObjectInputMaskRenderable>(object), 0, 0, "");
    // With no masks found the packet is dropped, so the next call searches again instead of
    // counting as switching off.
    if (packet->packets().empty()) packet.reset();
}

} // namespace orvex::brisvale::scene_actions
