/*
 * Gives a scene its resources object, with the loader already prepared for the scene's name; the
 * node must be there, but its content is not read.
 */
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneResourcesObject.h"

namespace orvex::brisvale {

std::string scene_params_path(const std::string& scene) { return "root/scenes/" + scene + "/params"; }

bool HiddenObjectsSceneBuilder::build(const popcap::xml::NodePtr& node,
                                      const boost::shared_ptr<popcap_game::logic::BaseScene>& base) {
    auto scene = boost::dynamic_pointer_cast<BrisvaleScene>(base);
    if (!node || !scene) return false;
    const std::string& name = scene->name();

    auto resources = boost::shared_ptr<SceneResourcesObject>(new SceneResourcesObject());
    // Prepared by name because the object joins its scene only on the next line, and prepare()
    // needs an owning scene.
    resources->prepare_load(name);
    scene->insert_object(resources, 0);
    return true;
}

} // namespace orvex::brisvale
