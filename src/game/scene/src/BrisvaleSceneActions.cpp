// The scene's action executor: object clicks and takes, and the scenario
// actions a scene carries out, compared by their exact type names.
#include "orvex/brisvale/BrisvaleScene.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneActionBranches.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/clock.h>
#include <m/log.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>

#include <luabind/luabind.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;
using popcap_game::NamedProperties;

namespace {

// What a player driving the game from outside waits on.
LogChannel& scene_info_channel() {
    static LogChannel channel("brisvale_scene", log_info);
    return channel;
}

LogChannel& script_channel() {
    static LogChannel channel("scene_scripts", log_warning);
    return channel;
}

bool text(const NamedProperties& a, const char* key, std::string& out) { return a.get_param(key, out); }
// Stricter than text, which accepts an empty value: here an empty value counts as missing.
// Handlers use it where an empty name could not refer to anything.
bool non_empty(const NamedProperties& a, const char* key, std::string& out) {
    return a.get_param(key, out) && !out.empty();
}
// Reads a list parameter. False means the key is missing and out is left as it was; otherwise the
// old contents of out are replaced.
bool names(const NamedProperties& a, const char* key, std::vector<std::string>& out) {
    std::string list;
    if (!a.get_param(key, list)) return false;
    out = properties::split_list(list);
    return true;
}
// The parameter passed by value doubles as the output: a value that is found overwrites it,
// otherwise the caller's fallback comes back.
float float_or(const NamedProperties& a, const char* key, float fallback) {
    a.get_float_param(key, fallback);
    return fallback;
}
bool bool_or(const NamedProperties& a, const char* key, bool fallback) {
    a.get_bool_param(key, fallback);
    return fallback;
}

boost::shared_ptr<RenderableSceneObject> renderable(const BrisvaleScene& scene, const std::string& name) {
    return find_scene_object<RenderableSceneObject>(scene, name);
}

// Runs one copy of the action naming the owner's phantoms; nothing without phantoms.
void run_for_phantoms(BrisvaleScene& scene, const PhantomOwnerSceneObject& owner, const NamedProperties& action) {
    if (owner.phantoms_count() == 0) return;
    std::vector<std::string> phantoms;
    for (std::size_t i = 0; i < owner.phantoms_count(); ++i)
        phantoms.push_back(PhantomOwnerSceneObject::phantom_name(owner.name(), i));
    // The action belongs to a shared list and may run again, so the phantom names go into a copy.
    // The other parameters, such as the times, are carried over unchanged.
    auto copy = std::make_shared<NamedProperties>(action);
    // Phantom names are built from the owner's name and an index from 0, and joined into one list,
    // since the receiving action reads its name parameter as a list.
    copy->set_param("name", join_list(phantoms));
    dispatch_custom_actions({copy}, scene);
}

// The common body of show_object and hide_object. Each name is handled by itself: an unknown one
// is passed over and the rest of the list still runs.
void show_or_hide(BrisvaleScene& scene, const NamedProperties& action, bool show) {
    std::vector<std::string> list;
    if (!names(action, "name", list)) return;
    std::vector<boost::shared_ptr<ContainerSceneObject>> containers;
    // Containers are gathered only for a show that names no container. An item lying in a closed
    // container must not appear through a plain show, whereas an action with a container_name
    // skips that check. Hiding needs no check at all.
    if (show && !action.has_param("container_name"))
        for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
            if (auto container = boost::dynamic_pointer_cast<ContainerSceneObject>(scene.ordered_object_at(i)))
                containers.push_back(container);
    // The time is optional and defaults to 0, and its key depends on the direction, so one action
    // can carry both times.
    const float time = float_or(action, show ? "show_time" : "hide_time", 0.0f);
    const bool remove_on_hide = bool_or(action, "remove_on_hide", false);
    for (const std::string& name : list) {
        const auto object = renderable(scene, name);
        if (!object) continue;
        // The containers were gathered once before the loop, but whether each is open is asked
        // anew for each name.
        if (show && any_closed_container_has_item(containers, name)) continue;
        // A phantom owner is not shown or hidden itself; its phantoms are, through a copy of this
        // action. The test has to come before the two plain branches, as the owner is a renderable
        // too and would match them.
        if (const auto* owner = dynamic_cast<const PhantomOwnerSceneObject*>(object.get())) {
            run_for_phantoms(scene, *owner, action);
        } else if (show) {
            scene.fade_objects_manager().show_object(object, time);
        } else {
            scene.fade_objects_manager().hide_object(object, time, remove_on_hide);
        }
    }
}

// ---- The actions on objects and managers -------------------------------------------------

void lua_function(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (!non_empty(a, "name", name)) return;
    // A missing function or a script error ends this action only.
    try {
        // Calls the global Lua function of that name with the scene's wrapper as its one argument
        // and expects no result.
        luabind::call_function<void>(lua_state(), name.c_str(), &scene.script_wrapper());
    } catch (const luabind::error& e) {
        // luabind leaves the script's own message on the Lua stack, and what() is only a general
        // text, so the Lua state is handed over along with it.
        ORVEX_LOG(script_channel()) << "lua_function " << name << ": " << take_lua_error(e.state(), e.what())
                                    << std::endl;
    } catch (const luabind::cast_failed& e) {
        ORVEX_LOG(script_channel()) << "lua_function " << name << ": " << e.what() << std::endl;
    } catch (const std::exception& e) {
        ORVEX_LOG(script_channel()) << "lua_function " << name << ": " << e.what() << std::endl;
    }
}

void show_object(BrisvaleScene& scene, const NamedProperties& a) {
    ProfileScope scope("action_show_object");
    show_or_hide(scene, a, true);
}

void hide_object(BrisvaleScene& scene, const NamedProperties& a) { show_or_hide(scene, a, false); }

// Removal is only scheduled here and carried out at a later update. That lets an action remove the
// object whose click started it while that click is still being handled.
void remove_object(BrisvaleScene& scene, const NamedProperties& a) {
    std::vector<std::string> list;
    if (!names(a, "name", list)) return;
    for (const std::string& name : list)
        if (auto object = renderable(scene, name)) scene.schedule_removal(object);
}

void set_animation_time(BrisvaleScene& scene, const NamedProperties& a) {
    std::vector<std::string> list;
    float time = 0.0f;
    // Both parameters are required. There is no default time, so an incomplete action changes
    // nothing.
    if (!names(a, "name", list) || !a.get_float_param("time", time)) return;
    for (const std::string& name : list)
        if (auto object = renderable(scene, name)) object->set_animation_time(time);
}

// Takes the name as that of a single object, not as a list as set_animation_time does, so several
// objects need an action each.
void pause_animation(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    bool pause = false;
    if (!text(a, "name", name) || !a.get_bool_param("pause", pause)) return;
    if (auto object = renderable(scene, name)) object->pause_animation(pause);
}

void show_control_layer(BrisvaleScene& scene, const NamedProperties& a, bool shown) {
    if (!bool_or(a, "instantly", true)) return;
    if (logic::ActionDispatcher* dispatcher = scene.action_dispatcher())
        dispatcher->dispatch(ControlLayerAction(events::show_control_layer, 1, shown));
}

void show_interface(BrisvaleScene& scene, const NamedProperties& a) { show_control_layer(scene, a, true); }
void hide_interface(BrisvaleScene& scene, const NamedProperties& a) { show_control_layer(scene, a, false); }

void enter_skipable_block(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    float time = 0.0f;
    // An empty name or a missing time drops the action; unlike the show and hide times, this one
    // has no default.
    if (!non_empty(a, "name", name) || !a.get_float_param("time", time)) return;
    scene.skipable_blocks().enter(name, time);
}

void leave_skipable_block(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (non_empty(a, "name", name)) scene.skipable_blocks().leave(name);
}

void close_skipable_block(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (non_empty(a, "name", name)) scene.skipable_blocks().close(name);
}

// Skips a named block. Without the forced flag, which is off by default, the block must already be
// ready; a forced skip passes over that test but still needs a name.
void skip_block(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (!non_empty(a, "name", name)) return;
    if (!bool_or(a, "forced", false) && !scene.skipable_blocks().is_ready(name)) return;
    scene.skipable_blocks().skip(name);
    // The block of the active mini-game is recognised by its derived name: a game called gears has
    // the block mini_game_gears. Marking the game complete sends it down the complete path in
    // update_mini_game, with its complete actions and follow-up, instead of being parked as left.
    if (const auto& game = scene.active_mini_game(); game && name == mini_game_block_name(game->name()))
        game->set_complete(true);
}

void add_particles(BrisvaleScene& scene, const NamedProperties& a) {
    std::string object_name, particles;
    ParticlesData descriptor;
    // The values are read straight into the descriptor. If one is missing the handler returns
    // before looking for the object, so a half-filled descriptor is never passed on.
    if (!text(a, "obj_name", object_name) || !text(a, "particles_name", particles) ||
        !text(a, "image_id", descriptor.image_id) || !text(a, "psi", descriptor.effect) ||
        !a.get_point_param("offset", descriptor.offset))
        return;
    if (auto object = renderable(scene, object_name)) object->add_particles(particles, descriptor);
}

void remove_particles(BrisvaleScene& scene, const NamedProperties& a) {
    std::string object_name, particles;
    if (!text(a, "obj_name", object_name) || !text(a, "particles_name", particles)) return;
    if (auto object = renderable(scene, object_name)) object->remove_particles(particles);
}

void hide_all_zoomed(BrisvaleScene& scene, const NamedProperties&) { scene.zoom_objects_manager().hide_all_zoomed(); }

// The common body of set_takeable and reset_takeable. Names that don't belong to a takeable object
// are passed over, so a list may mix kinds.
void set_takeable_flag(BrisvaleScene& scene, const NamedProperties& a, bool takeable) {
    std::vector<std::string> list;
    if (!names(a, "name", list)) return;
    for (const std::string& name : list)
        if (auto item = find_scene_object<TakeableSceneObject>(scene, name)) item->set_takeable(takeable);
}

void set_takeable(BrisvaleScene& scene, const NamedProperties& a) { set_takeable_flag(scene, a, true); }
void reset_takeable(BrisvaleScene& scene, const NamedProperties& a) { set_takeable_flag(scene, a, false); }

void zoom_object(BrisvaleScene& scene, const NamedProperties& a) {
    std::string object;
    if (!non_empty(a, "object", object)) return;
    // The action gives only the object's own name; the scene and the current sub-scene complete
    // the path. The same action can therefore open a different close-up after a change of
    // sub-scene.
    scene.zoom_objects_manager().zoom_object(scene_object_path(scene.name(), scene.current_sub_scene(), object));
}

// Runs an action list stored under the scene's own node, so that several triggers can share one
// list. The list is read again on each run, so a change to the stored block takes effect the next
// time.
void execute(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (!non_empty(a, "name", name)) return;
    popcap::PopCapPropertyHolder block(scene_stored_actions_path(scene.name()) + "/" + name, scene.name());
    ActionList actions;
    enum_actions(block.property("actions", ""), block.properties_name(), scene.name(), actions);
    dispatch_custom_actions(actions, scene);
}

void set_object_state(BrisvaleScene& scene, const NamedProperties& a) {
    std::string object_name, state;
    if (!non_empty(a, "object_name", object_name) || !text(a, "state_name", state)) return;
    if (auto object = renderable(scene, object_name)) object->change_state(state);
}

void play_sound(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    // A result of 0 means that nothing was started, so the log line appears only for a sound that
    // really plays.
    if (non_empty(a, "name", name) && play_scene_sound(name, scene, false) != 0)
        ORVEX_LOG(scene_info_channel()) << "Sound played: " << name << std::endl;
}

void set_sound_group_volume(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    float volume = 0.0f, time = 0.0f;
    if (!text(a, "name", name) || !a.get_float_param("volume", volume) || !a.get_float_param("time", time)) return;
    // The sounds object is found by type alone, without a name. In a scene that has none the
    // action does nothing.
    if (auto sounds = find_scene_object<SoundsSceneObject>(scene)) sounds->set_group_volume(name, volume, time);
}

void enable_sound_group(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    bool enable = false;
    // The flag has no default, so an action that leaves it out neither enables nor disables the
    // group.
    if (!text(a, "name", name) || !a.get_bool_param("enable", enable)) return;
    if (auto sounds = find_scene_object<SoundsSceneObject>(scene)) sounds->enable_group(name, enable);
}

void drop_object(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    math::Point2<int> position{};
    bool click_enabled = false;
    float time = 0.0f, x_ra = 0.0f, x_rb = 0.0f, y_ra = 0.0f, y_rb = 0.0f;
    // All eight parameters are required and are read before the object is looked up, so an
    // incomplete action never starts a drop with zeros in place of missing values.
    if (!text(a, "name", name) || !a.get_point_param("position", position) ||
        !a.get_bool_param("click_enabled", click_enabled) || !a.get_float_param("time", time) ||
        !a.get_float_param("x_ra", x_ra) || !a.get_float_param("x_rb", x_rb) || !a.get_float_param("y_ra", y_ra) ||
        !a.get_float_param("y_rb", y_rb))
        return;
    if (auto object = renderable(scene, name))
        scene.drop_objects_manager().drop(object, position, time, x_ra, x_rb, y_ra, y_rb, click_enabled);
}

void break_drop(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (!text(a, "name", name)) return;
    if (auto object = renderable(scene, name)) scene.drop_objects_manager().break_drop(object.get());
}

// Turns an object about a given centre over a time. The angle comes in degrees, while the target
// passed on is in radians and absolute, also when the action asked for a relative turn.
void rotate_object(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    float angle = 0.0f, time = 0.0f;
    bool relative = false;
    math::Point2<int> centre{};
    if (!non_empty(a, "name", name) || !a.get_float_param("angle", angle) || !a.get_float_param("time", time) ||
        !a.get_bool_param("relative", relative) || !a.get_point_param("rotation_center", centre))
        return;
    const auto object = renderable(scene, name);
    if (!object) return;
    // Converts degrees to radians: 90 becomes about 1.5708.
    float target = angle * 3.1415927f / 180.0f;
    // A relative turn starts from the angle the object has now: one at 0.5 turned by 90 degrees
    // gets the target 2.0708. If it is still turning, the angle reached so far is what counts.
    if (relative) target += object->angle();
    scene.rotations().add(object, target, {float(centre.x), float(centre.y)}, time);
}

void set_object_cursor(BrisvaleScene& scene, const NamedProperties& a) {
    std::vector<std::string> list;
    std::string cursor;
    if (!names(a, "name", list) || !text(a, "cursor", cursor)) return;
    // The search goes through the drawing order, so only material objects are found, and the first
    // match wins if a name occurs twice.
    for (const std::string& name : list)
        if (auto object = find_scene_object_by_name(scene, name)) object->set_cursor(cursor);
}

void show_sub_scene(BrisvaleScene& scene, const NamedProperties& a) {
    std::string name;
    if (text(a, "name", name)) scene.sub_scenes().show_sub_scene(name);
}

using Handler = void (*)(BrisvaleScene&, const NamedProperties&);
// Pairs an action type with its handler. Handlers share one signature and check their own
// parameters, so a new action needs only a function and a row in the table.
struct ChainEntry {
    const char* type;
    Handler handler;
};

// The scene's action types, in the order they are compared.
constexpr ChainEntry chain[] = {
    {"lua_function", &lua_function},
    {"show_object", &show_object},
    {"hide_object", &hide_object},
    {"remove_object", &remove_object},
    {"set_animation_time", &set_animation_time},
    {"pause_animation", &pause_animation},
    {"set_hint", &scene_actions::set_hint},
    {"random_hint", &scene_actions::random_hint},
    {"show_interface", &show_interface},
    {"hide_interface", &hide_interface},
    {"enter_skipable_block", &enter_skipable_block},
    {"leave_skipable_block", &leave_skipable_block},
    {"close_skipable_block", &close_skipable_block},
    {"skip_block", &skip_block},
    {"add_particles", &add_particles},
    {"remove_particles", &remove_particles},
    {"hide_all_zoomed", &hide_all_zoomed},
    {"set_takeable", &set_takeable},
    {"reset_takeable", &reset_takeable},
    {"zoom_object", &zoom_object},
    {"show_dialog", &scene_actions::show_dialog},
    {"show_inventory_item_dialog", &scene_actions::show_inventory_item_dialog},
    {"show_game_info_dialog", &scene_actions::show_game_info_dialog},
    {"current_dialog_next_page", &scene_actions::current_dialog_next_page},
    {"execute", &execute},
    {"start_script", &scene_actions::start_script},
    {"stop_script", &scene_actions::stop_script},
    {"attach_script", &scene_actions::attach_script},
    {"start_trigger", &scene_actions::start_trigger},
    {"stop_trigger", &scene_actions::stop_trigger},
    {"set_object_state", &set_object_state},
    {"play_sound", &play_sound},
    {"set_sound_group_volume", &set_sound_group_volume},
    {"enable_sound_group", &enable_sound_group},
    {"start_mini_game", &scene_actions::start_mini_game},
    {"drop_object", &drop_object},
    {"break_drop", &break_drop},
    {"rotate_object", &rotate_object},
    {"set_object_cursor", &set_object_cursor},
    {"show_sub_scene", &show_sub_scene},
};
// Adding or removing a row stops the build until the count here is changed as well, so a row can't
// be lost unnoticed in a merge.
static_assert(std::size(chain) == 40);

using EventHandler = void (*)(BrisvaleScene&, const logic::BaseAction&);

} // namespace

// Receives the events registered in on_game_attached and handles each in one place at most. Clicks
// and takes run the object's own actions, editor events go through a small table, and custom
// actions are looked up by type name. An id or type found in none of these is ignored without a
// message.
void BrisvaleScene::on_action(const logic::BaseAction& action) {
    const logic::ActionId id = action.id;
    if (id == events::click_material_object) {
        // The id alone tells which class the action is, and the static_cast relies on it: sending
        // this id with an action of another class would be undefined behaviour. An object that is
        // not a material one gives null, and the click ends there.
        const auto clicked = boost::dynamic_pointer_cast<MaterialSceneObject>(
            static_cast<const SceneObjectAction&>(action).object);
        // Runs a copy of the list, because one of the actions may change the object's state and
        // with it the list being walked.
        if (clicked) dispatch_custom_actions(ActionList(clicked->state_actions()), *this);
        return;
    }
    if (id == events::take_object) {
        const auto taken = boost::dynamic_pointer_cast<TakeableSceneObject>(
            static_cast<const SceneObjectAction&>(action).object);
        if (taken) {
            ORVEX_LOG(scene_info_channel()) << "Object taken: " << taken->name() << std::endl;
            // Copied for the same reason as above. The log line comes first, so the take appears
            // before anything its actions log.
            dispatch_custom_actions(ActionList(taken->take_actions()), *this);
        }
        return;
    }
    // The user_defined event arrives only in design mode, since on_game_attached registers it only
    // then; the others in this table are registered in each case.
    static const std::pair<const logic::ActionId*, EventHandler> editor_events[] = {
        {&events::user_defined, &scene_actions::user_defined},
        {&events::draw_input_masks, &scene_actions::draw_input_masks},
        {&events::make_psd_from_scene, &scene_actions::make_psd_from_scene},
        {&events::glue_scene_objects, &scene_actions::glue_scene_objects},
        {&events::make_scene_objects_name_html, &scene_actions::make_scene_objects_name_html},
        {&events::reread_layer_positions, &scene_actions::reread_layer_positions},
    };
    for (const auto& [event, handler] : editor_events)
        if (id == *event) {
            handler(*this, action);
            return;
        }
    if (id != events::custom_action) return;
    // This reference points into the event and is good only for the length of the call. A handler
    // that needs the properties later has to copy them, as run_for_phantoms does.
    const NamedProperties& properties = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = properties.name();
    for (const ChainEntry& entry : chain)
        if (type == entry.type) {
            entry.handler(*this, properties);
            return;
        }
}

} // namespace orvex::brisvale
