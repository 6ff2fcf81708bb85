#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneResourcesObject.h"

namespace orvex::brisvale {

bool HiddenObjectsSceneBuilder::build(const popcap::xml::NodePtr& node,
                                      const boost::shared_ptr<popcap_game::logic::BaseScene>& base) {
    auto scene = boost::dynamic_pointer_cast<BrisvaleScene>(base);
    if (!node || !scene) return false;
    // Adding it prepares its resource list.
    scene->insert_object(boost::shared_ptr<SceneResourcesObject>(new SceneResourcesObject()), 0);
    return true;
}

popcap_game::logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_by_name_manager() { return {}; }

popcap_game::logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_by_contour_manager() { return {}; }

popcap_game::logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_extra_object(
    popcap_game::logic::BaseScene& /*scene*/) {
    return {};
}

} // namespace orvex::brisvale
