// Running scenario action lists on behalf of a scene, and the game-wide
// helpers the game core asks of them.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <boost/shared_ptr.hpp>

#include <list>
#include <string>

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseGame;
class BaseScene;
class BaseSceneObject;
} // namespace logic
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BrisvaleScene;
class ContainerFaderSceneObject;
class RenderableSceneObject;
class SceneResourcesObject;
using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;

// Whether the action's conditions hold: true when it lacks any of
// "conditions", "conditions_prop_base" and "property_manager_id".
bool action_active(const popcap_game::NamedProperties& action, const BrisvaleScene& scene);

// Runs the list in order: actions for another scene are stored in the game,
// "execute_once" is honoured, a non-zero "action_delay" queues the action on
// the scene, the rest are dispatched at once as "custom_action".
void dispatch_custom_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions, BrisvaleScene& scene);

// Reads an action list: the text cut with split_list; for every name, in
// order, one record whose type is the name without its trailing number,
// with the properties of the node prefix + "/" + name of that property
// manager as parameters, and the common parameters ("action_delay",
// "execute_once", "scene_name", "conditions", "conditions_prop_base",
// "prop_base", "property_manager_id"). Empties the output first.
void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionList& out);

// The game's current scene; empty when there is none or it is not ours.
boost::shared_ptr<BrisvaleScene> get_current_scene(const popcap_game::logic::BaseGame& game);
boost::shared_ptr<SceneResourcesObject> get_current_scene_resources(const popcap_game::logic::BaseGame& game);
// The resources of the game's session; empty without one.
boost::shared_ptr<popcap_game::GameResources> get_game_resources(const popcap_game::logic::BaseGame& game);
// The scene's object named "container/fader"; empty when none.
boost::shared_ptr<ContainerFaderSceneObject> find_container_fader(const popcap_game::logic::BaseScene& scene);
// Whether the hit shapes of two objects overlap: each the input mask at the
// position plus the input offset when there is one, else the picture; the
// rectangles first, then the common pixels (every one when precise, else
// every 8th).
bool objects_cross(const RenderableSceneObject& a, const RenderableSceneObject& b, bool precise);
// Whether the screen aspect is not 4:3.
bool is_wide_screen();

// "common_scene".
const std::string& common_scene_name();
// "root/scenes/" + scene + "/stored_actions".
std::string scene_stored_actions_path(const std::string& scene);
// "root/scenes/" + scene + "/objects", or with a sub-scene
// "root/scenes/" + scene + "/sub_scenes/" + sub-scene + "/objects".
std::string scene_objects_path(const std::string& scene, const std::string& sub_scene);
std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object);

// Plays "data/sounds/" + name (loaded once and kept); the playing
// instance, 0 when nothing plays.
unsigned play_common_sound(const std::string& name);
// The scene's own sound "sounds/" + name when its resources have one, else
// the file of that name in the scene's "/sounds" folder.
unsigned play_scene_sound(const std::string& name, const BrisvaleScene& scene, bool loop);

// The scene's resources object; empty when it has none.
boost::shared_ptr<SceneResourcesObject> get_scene_resources(const popcap_game::logic::BaseScene& scene);

// A by-name item of the scene whose dependency list names an object the
// scene does not hold: true with the item's and the missing object's names.
bool find_missing_dependency(const BrisvaleScene& scene, std::string& item, std::string& missing);

} // namespace orvex::brisvale
