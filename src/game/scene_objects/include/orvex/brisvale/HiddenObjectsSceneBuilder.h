// The builder of "hidden_objects" scenes: the fixed per-scene objects, the
// objects of the scene's folder and level file, a task manager for each kind
// of item present and the item-group manager. Stateless; it runs on whichever
// thread creates the scene.
#pragma once

#include "orvex/brisvale/ScenarioPaths.h"

#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/logic/SceneBuilder.h>

#include <boost/shared_ptr.hpp>

namespace orvex::brisvale {

class HiddenObjectsSceneBuilder : public popcap_game::logic::BaseSceneBuilderT<popcap::xml::NodePtr> {
public:
    // Fills the scene; the node is not consulted. Always true for a scene of
    // the game.
    bool build(const popcap::xml::NodePtr& node,
               const boost::shared_ptr<popcap_game::logic::BaseScene>& scene) override;
    // A new NecessaryObjectsByNameSceneObject.
    virtual popcap_game::logic::BaseSceneObjectPtr create_by_name_manager();
    // A new NecessaryObjectsByContourSceneObject.
    virtual popcap_game::logic::BaseSceneObjectPtr create_by_contour_manager();
    // An extra object added last; none here.
    virtual popcap_game::logic::BaseSceneObjectPtr create_extra_object(popcap_game::logic::BaseScene& scene);
};

} // namespace orvex::brisvale
