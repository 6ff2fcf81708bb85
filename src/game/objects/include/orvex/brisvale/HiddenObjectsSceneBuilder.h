// The builder of "hidden_objects" scenes: the scene's resources object.
#pragma once

#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/logic/SceneBuilder.h>

namespace orvex::brisvale {

class HiddenObjectsSceneBuilder : public popcap_game::logic::BaseSceneBuilderT<popcap::xml::NodePtr> {
public:
    bool build(const popcap::xml::NodePtr& node,
               const boost::shared_ptr<popcap_game::logic::BaseScene>& scene) override;
};

// "root/scenes/" + scene + "/params".
std::string scene_params_path(const std::string& scene);

} // namespace orvex::brisvale
