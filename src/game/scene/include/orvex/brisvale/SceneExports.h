// Files the design tools write for the people who make the game's content:
// the current scene as a layered Photoshop file, and an HTML table of the
// objects the player finds by name in every level.
#pragma once

#include <boost/shared_ptr.hpp>

#include <vector>

namespace orvex::brisvale {

class BrisvaleScene;
class ContainerSceneObject;

// "psd_scenes/<scene>[_<sub-scene>].psd" at the application's size; no file
// when no picture of at least 2 x 2 pixels shows in the current sub-scene.
void export_scene_to_psd(const BrisvaleScene& scene);
// "object_names/object_names.html" with the pictures below
// "object_names/images/"; no report when no level has such an object.
void export_object_names_html();
// The containers of the scene's drawing order, in that order.
void collect_containers(std::vector<boost::shared_ptr<ContainerSceneObject>>& list, const BrisvaleScene& scene);

} // namespace orvex::brisvale
