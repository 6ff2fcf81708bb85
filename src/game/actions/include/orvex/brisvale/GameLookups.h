// Game-wide lookups: the resources of a scene or of the game reached from
// any logic object, the current scene and session, scene objects of some
// kinds, pictures of objects as images and the overlap tests between them,
// the item a hint or a panel points at, and the design-time dependency
// check of a scene's items. Empty pointers mean none.
#pragma once

#include <boost/shared_ptr.hpp>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game {
class BaseRenderable;
class GameResources;
namespace gui {
class GameScreenSystem;
}
namespace logic {
class BaseGame;
class BaseGameObject;
class BaseScene;
class BaseSceneObject;
} // namespace logic
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BrisvaleGameSession;
class BrisvaleScene;
class CirclesSceneObject;
class ContainerFaderSceneObject;
class ContainerSceneObject;
class ItemByTypeSceneObject;
class RenderableSceneObject;
class SceneObjectRenderableInterface;
class SceneResourcesObject;

// Resources and owners.
boost::shared_ptr<SceneResourcesObject> get_scene_resources(const popcap_game::logic::BaseScene& scene);
boost::shared_ptr<SceneResourcesObject> get_object_scene_resources(const popcap_game::logic::BaseSceneObject& object);
boost::shared_ptr<popcap_game::GameResources> get_game_resources(const popcap_game::logic::BaseGame& game);
boost::shared_ptr<popcap_game::GameResources> get_game_resources_of(const popcap_game::logic::BaseGameObject& object);
boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources(const popcap_game::logic::BaseSceneObject& object);
boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources_via(
    const boost::shared_ptr<popcap_game::logic::BaseSceneObject>& object);
boost::shared_ptr<BrisvaleScene> get_current_scene(const popcap_game::logic::BaseGame& game);
boost::shared_ptr<SceneResourcesObject> get_current_scene_resources(const popcap_game::logic::BaseGame& game);
boost::shared_ptr<BrisvaleGameSession> get_game_session(popcap_game::gui::GameScreenSystem& screens);
// The running game's current scene, reached from the application.
boost::shared_ptr<BrisvaleScene> current_scene();
// The application's screen is not 4 : 3.
bool is_wide_screen();
// "user_defined": the design-mode manager of user-defined data.
const std::string& user_defined_name();

// Finders, in the scene's object order.
std::list<boost::shared_ptr<CirclesSceneObject>> find_circles_objects(const popcap_game::logic::BaseScene& scene);
boost::shared_ptr<CirclesSceneObject> find_circles_object(const popcap_game::logic::BaseScene& scene, const std::string& name);
boost::shared_ptr<ContainerFaderSceneObject> find_container_fader_by_name(const popcap_game::logic::BaseScene& scene,
                                                                          const std::string& name);
boost::shared_ptr<ContainerFaderSceneObject> find_container_fader(const popcap_game::logic::BaseScene& scene);
boost::shared_ptr<ContainerSceneObject> find_container_listing(const std::string& name,
                                                               const popcap_game::logic::BaseScene& scene);
void collect_items_by_type(std::set<boost::shared_ptr<ItemByTypeSceneObject>>& out, const popcap_game::logic::BaseScene& scene);

// Pictures and picture tests.
// An image picture's own image; an a3d frame drawn into a new image at
// minus its box's rounded corner; any other picture drawn at 0, 0 into a
// new image of its size. Empty without a picture or with an empty size.
std::shared_ptr<Sexy::Image> renderable_image(const boost::shared_ptr<SceneObjectRenderableInterface>& renderable);
// Whether the pictures (input masks first) overlap in pixels of alpha 1 or
// more, sampled every 8th pixel, or every pixel when precise.
bool objects_cross(const RenderableSceneObject& a, const RenderableSceneObject& b, bool precise);
// Whether A's shape (mask, image, or the rectangle of an a3d picture) holds
// B's; images are compared pixel by pixel on the 8-pixel grid, clipped to
// the screen. A missing shape covers nothing and is not covered.
bool object_covers(const RenderableSceneObject& a, const RenderableSceneObject& b);
// False when a visible object after the object in the drawing-order list
// covers it.
bool not_covered_by_later_objects(const std::vector<boost::shared_ptr<RenderableSceneObject>>& drawn,
                                  const RenderableSceneObject& object);
// No best yet, a hidden best, or a candidate nearer than the best.
bool better_item_target(const RenderableSceneObject* best, const RenderableSceneObject& candidate);
// No mini-game runs, or the object lies above the interface.
bool target_allowed_during_mini_game(const BrisvaleScene& scene, const RenderableSceneObject& object);

// The item of that type name to point at, or none: drawn at random, a
// visible takeable one first (above the container fader while it shows),
// else one a container lists, else any takeable one.
boost::shared_ptr<ItemByTypeSceneObject> pick_item_by_type(const popcap_game::logic::BaseScene& scene, const std::string& type);
// A by-name item of the scene naming a dependency the scene holds no
// takeable object of: true with the first item and dependency in name order.
bool find_missing_dependency(const BrisvaleScene& scene, std::string& item, std::string& missing);

} // namespace orvex::brisvale
