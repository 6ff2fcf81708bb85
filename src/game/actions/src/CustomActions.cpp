#include "orvex/brisvale/CustomActions.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/clock.h>
#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

bool action_active(const popcap_game::NamedProperties& action, const BrisvaleScene& /*scene*/) {
    if (!action.has_param("conditions") || !action.has_param("conditions_prop_base") ||
        !action.has_param("property_manager_id"))
        return true;
    // The conditions evaluator comes with the scenario actions; until then
    // every action counts as active.
    return true;
}

void dispatch_custom_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions, BrisvaleScene& scene) {
    ProfileScope scope("dispatch_custom_actions");
    logic::ActionDispatcher* dispatcher = scene.action_dispatcher();
    for (const auto& action : actions) {
        if (!action) continue;
        std::string scene_name;
        action->get_param("scene_name", scene_name);
        if (!scene_name.empty() && scene_name != scene.name()) {
            if (BrisvaleGame* game = scene.brisvale_game()) game->store_action_for_scene(action);
            continue;
        }
        if (!action_active(*action, scene)) continue;
        bool once = false;
        if (action->get_bool_param("execute_once", once) && once && !scene.mark_executed_once(*action)) continue;
        float delay = 0.0f;
        action->get_float_param("action_delay", delay);
        if (delay != 0.0f)
            scene.add_delayed_action(action, delay);
        else if (dispatcher)
            dispatcher->dispatch(logic::CustomActionEvent(*action));
    }
}

boost::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseScene& scene) {
    return find_scene_object<SceneResourcesObject>(scene);
}

bool find_missing_dependency(const BrisvaleScene& /*scene*/, std::string& /*item*/, std::string& /*missing*/) {
    // Scenes hold no by-name items before the task objects exist.
    return false;
}

} // namespace orvex::brisvale
