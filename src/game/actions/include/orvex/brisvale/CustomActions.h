// Running scenario action lists on behalf of a scene, and the game-wide
// helpers the game core asks of them.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <boost/shared_ptr.hpp>

#include <list>
#include <string>

namespace orvex::popcap_game::logic {
class BaseScene;
}

namespace orvex::brisvale {

class BrisvaleScene;
class SceneResourcesObject;

// Whether the action's conditions hold: true when it lacks any of
// "conditions", "conditions_prop_base" and "property_manager_id".
bool action_active(const popcap_game::NamedProperties& action, const BrisvaleScene& scene);

// Runs the list in order: actions for another scene are stored in the game,
// "execute_once" is honoured, a non-zero "action_delay" queues the action on
// the scene, the rest are dispatched at once as "custom_action".
void dispatch_custom_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions, BrisvaleScene& scene);

// The scene's resources object; empty when it has none.
boost::shared_ptr<SceneResourcesObject> get_scene_resources(const popcap_game::logic::BaseScene& scene);

// A by-name item of the scene whose dependency list names an object the
// scene does not hold: true with the item's and the missing object's names.
bool find_missing_dependency(const BrisvaleScene& scene, std::string& item, std::string& missing);

} // namespace orvex::brisvale
