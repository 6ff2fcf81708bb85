/*
 * Runs lists of action records against a scene. A record bound for another scene is stored with
 * the game, one whose conditions fail gives way to its else list, and the rest are queued with a
 * delay or sent to the scene's dispatcher as events. The public overloads copy their list and
 * share one loop. Else lists come back in through the same entry, so they can nest and follow the
 * same rules.
 */
#include "orvex/brisvale/CustomActions.h"

#include "orvex/brisvale/ActionsDebugger.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"

#include <m/clock.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace {

namespace logic = popcap_game::logic;

// Runs the record's "else_actions" list; true, with the run's result in
// ran, when the list held any record.
bool run_else_actions(const popcap_game::NamedProperties& action, BrisvaleScene& scene, bool& ran) {
    std::string base, manager_id;
    // Both values are written by enum_actions; a record built without them simply has no else
    // list.
    if (!action.get_param("prop_base", base) || !action.get_param("property_manager_id", manager_id)) return false;
    ProfileScope scope("dispatch_custom_actions::else_actions");
    popcap::PopCapPropertyHolder holder(base + "/else_actions", manager_id);
    ActionVector actions;
    enum_actions(holder.property("actions", ""), holder.properties_name(), manager_id, actions);
    if (actions.empty()) return false;
    ran = dispatch_custom_actions(actions, scene);
    return true;
}

// Runs over its own copy of the records: a handler may change or rebuild the
// caller's list (an object's after-play list, when its state changes).
bool run_actions(const ActionVector& actions, BrisvaleScene& scene) {
    ProfileScope scope("dispatch_custom_actions");
    bool result = false;
    for (const ActionPtr& action : actions) {
        if (!action) continue;
        std::string scene_name;
        action->get_param("scene_name", scene_name);
        // Tested before the conditions and the once mark, so a record stored for another scene is
        // neither judged by this scene nor used up here.
        if (!scene_name.empty() && scene_name != scene.name()) {
            if (BrisvaleGame* game = scene.brisvale_game()) game->store_action_for_scene(action);
            continue;
        }
        if (!action_active(action, scene)) {
            bool ran = false;
            // An else list's result replaces the earlier one: a record that ran followed by an
            // else list returning false leaves false, until a later record sets true again.
            if (run_else_actions(*action, scene, ran)) result = ran;
            continue;
        }
        std::string once;
        // The mark is made only once the conditions hold, so an inactive record keeps its single
        // run.
        if (action->get_param("execute_once", once) && once == "true" && !scene.mark_executed_once(action))
            continue;
        if (ActionsDebugger* debugger = ActionsDebugger::instance()) debugger->trace_action(*action);
        float delay = 0.0f;
        action->get_float_param("action_delay", delay);
        if (delay != 0.0f) {
            scene.add_delayed_action(action, delay);
        } else if (logic::ActionDispatcher* dispatcher = scene.action_dispatcher()) {
            dispatcher->dispatch(logic::CustomActionEvent(*action));
        }
        result = true;
    }
    return result;
}

} // namespace

bool dispatch_custom_actions(const ActionVector& actions, BrisvaleScene& scene) {
    return run_actions(ActionVector(actions), scene);
}

bool dispatch_custom_actions(const ActionList& actions, BrisvaleScene& scene) {
    return run_actions(ActionVector(actions.begin(), actions.end()), scene);
}

bool dispatch_custom_actions(std::initializer_list<ActionPtr> actions, BrisvaleScene& scene) {
    return run_actions(ActionVector(actions), scene);
}

} // namespace orvex::brisvale
