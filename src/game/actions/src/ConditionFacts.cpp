/*
 * Answers single yes-or-no or value questions about a scene for the condition tests, finding the
 * object in charge on each call and keeping nothing between calls. Plain bool functions fold a
 * missing object into false. Those with an out parameter return whether the fact exists and leave
 * the parameter untouched when it does not, so the caller can tell "no" from "unknown".
 * call_lua_condition differs in that it runs script code, and it turns each failure it catches
 * into a log line and false.
 */
#include "ConditionFacts.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <m/log.h>
#include <orvex/popcap_game/gui/LoadingScreen.h>

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

extern "C" {
#include <lua.h>
}

namespace orvex::brisvale {

namespace {

// Shares the channel name "conditions" with the warnings of the condition evaluation, but logs at
// error level.
LogChannel& lua_errors() {
    static LogChannel channel("conditions", log_error);
    return channel;
}

} // namespace

bool circle_item_taken(const BrisvaleScene& scene, const std::string& item) {
    for (const auto& circles : find_circles_objects(scene))
        if (circles->has_item(item)) return circles->find_item(item) != nullptr;
    return false;
}
bool circles_complete(const BrisvaleScene& scene, const std::string& name) {
    const auto circles = find_circles_object(scene, name);
    return circles && circles->is_finished();
}
// Looks through the by-name list first, then the by-contour list; a scene may have either, both or
// neither. Null entries in a list are skipped.
bool item_in_task_lists(const BrisvaleScene& scene, const std::string& item) {
    if (const auto by_name = find_scene_object<NecessaryObjectsByNameSceneObject>(scene))
        for (const auto& entry : by_name->task_list())
            if (entry && entry->name() == item) return true;
    if (const auto by_contour = find_scene_object<NecessaryObjectsByContourSceneObject>(scene))
        for (const auto& entry : by_contour->task_list())
            if (entry && entry->name() == item) return true;
    return false;
}
// Returns whether there is a tasks object to ask, not whether the task is active. A scene without
// a game ends in the same false, with the out parameter unchanged.
bool task_is_active(const BrisvaleScene& scene, const std::string& name, bool& active) {
    const popcap_game::logic::BaseGame* game = scene.game();
    const auto tasks = game ? find_game_object<TasksGameObject>(*game) : nullptr;
    if (tasks) active = tasks->is_task_active(name);
    return tasks != nullptr;
}
bool task_is_complete(const BrisvaleScene& scene, const std::string& name, bool& complete) {
    const popcap_game::logic::BaseGame* game = scene.game();
    const auto tasks = game ? find_game_object<TasksGameObject>(*game) : nullptr;
    if (tasks) complete = tasks->is_task_complete(name);
    return tasks != nullptr;
}

// Null when the scene has no game or the game has no inventory, so callers must check before use.
boost::shared_ptr<InventoryGameObject> scene_inventory(const BrisvaleScene& scene) {
    const popcap_game::logic::BaseGame* game = scene.game();
    return game ? find_game_object<InventoryGameObject>(*game) : nullptr;
}

bool inventory_item_takeable(const BrisvaleScene& scene, const std::string& name) {
    const auto item = find_scene_object<InventoryItemSceneObject>(scene, name);
    return item && item->can_take();
}
bool item_name_in_hand(const BrisvaleScene& scene, std::string& item) {
    // The cast gives null both for no handler and for a handler of another type; either case then
    // reads as an empty hand.
    const auto* handler = dynamic_cast<const BrisvaleSceneInputHandler*>(scene.input_handler().get());
    const auto& held = handler ? handler->item_in_hand() : nullptr;
    if (!held) return false;
    item = held->item_name();
    return true;
}

// False means the scene has no group manager; whether the group is complete is in fact.
bool group_is_collected(const BrisvaleScene& scene, const std::string& group, bool& fact) {
    const auto& groups = scene.items_by_name_group_manager();
    if (!groups) return false;
    fact = groups->is_group_complete(group);
    return true;
}

bool group_items_collected(const BrisvaleScene& scene, const std::string& group, int count) {
    const auto& groups = scene.items_by_name_group_manager();
    if (!groups || !groups->is_group_enabled(group)) return false;
    // A complete group passes whatever the count. Otherwise group_count must reach a count other
    // than 0: with count 3, a group_count of 3 passes and 2 does not. The test for 0 matters
    // because any group_count from 0 up would satisfy ">= 0". A group that is not enabled has
    // already failed above.
    return groups->is_group_complete(group) || (count != 0 && groups->group_count(group) >= count);
}
bool object_is_visible(const BrisvaleScene& scene, const std::string& name) {
    const auto object = find_scene_object<RenderableSceneObject>(scene, name);
    return object && object->is_visible();
}

bool object_in_state(const BrisvaleScene& scene, const std::string& name, const std::string& state) {
    const auto object = find_scene_object<RenderableSceneObject>(scene, name);
    return object && object->state() == state;
}

bool drawn_objects_cross(const BrisvaleScene& scene, const std::string& first, const std::string& second) {
    const auto a = find_scene_object_by_name(scene, first);
    // The second lookup is skipped when the first finds nothing, and objects_cross gets its
    // references only after both pointers are known to be set.
    const auto b = a ? find_scene_object_by_name(scene, second) : nullptr;
    return a && b && objects_cross(*a, *b, false);
}

// Returns whether the scene has blinks at all; the state of the named object goes to fact.
bool blink_is_set_up(const BrisvaleScene& scene, const std::string& name, bool& fact) {
    if (!scene.blinks()) return false;
    fact = BlinksSceneObject::is_object_blinking(scene, name);
    return true;
}
bool skipable_block_is_entered(const BrisvaleScene& scene, const std::string& name) {
    return scene.skipable_blocks().is_entered(name);
}

// Calls a global Lua function by name with the scene's wrapper as its one argument. It runs on
// each evaluation, so the function should be cheap and expect repeated calls.
bool call_lua_condition(const BrisvaleScene& scene, const std::string& function) {
    lua_State* state = lua_state();
    // The scripts get the wrapper to call back into the scene; the test
    // itself changes nothing of it.
    auto* wrapper = &const_cast<BrisvaleScene&>(scene).script_wrapper();
    try {
        luabind::object callee = luabind::globals(state)[function];
        // An undefined global arrives as nil and is caught here, before the call, so the log can
        // name the function.
        if (luabind::type(callee) != LUA_TFUNCTION) {
            ORVEX_LOG(lua_errors()) << "condition lua_function: no function \"" << function << "\"" << std::endl;
            return false;
        }
        const luabind::object result = callee(wrapper);
        // The result must be a real Lua boolean. A function that returns nothing or a number is
        // logged and counts as false, although Lua itself would treat a number as true.
        if (luabind::type(result) != LUA_TBOOLEAN) {
            ORVEX_LOG(lua_errors()) << "condition lua_function: \"" << function << "\" returned no boolean"
                                    << std::endl;
            return false;
        }
        return luabind::object_cast<bool>(result);
    } catch (const luabind::error& e) {
        // luabind::error says only that a call failed; the script's own message lies on the Lua
        // stack, hence the state passed along. This handler has to stand before the one for
        // std::exception, its base class, which would otherwise catch it first and lose that
        // message.
        ORVEX_LOG(lua_errors()) << "condition lua_function \"" << function
                                << "\": " << take_lua_error(e.state(), e.what()) << std::endl;
    } catch (const luabind::cast_failed& e) {
        ORVEX_LOG(lua_errors()) << "condition lua_function \"" << function << "\": " << e.what() << std::endl;
    } catch (const std::exception& e) {
        ORVEX_LOG(lua_errors()) << "condition lua_function \"" << function << "\": " << e.what() << std::endl;
    }
    // Reached after a caught exception, so a script that throws blocks its action instead of
    // ending the evaluation with an exception.
    return false;
}
// The charge is passed on as the hint object gives it, without clamping; the caller decides what
// counts as full.
bool hint_charge(const BrisvaleScene& scene, float& charge) {
    const popcap_game::logic::BaseGame* game = scene.game();
    const auto hint = game ? find_game_object<HintGameObject>(*game) : nullptr;
    if (!hint) return false;
    charge = hint->charge();
    return true;
}

bool survey_mode_enabled() { return popcap_game::gui::survey_enabled(); }

} // namespace orvex::brisvale
