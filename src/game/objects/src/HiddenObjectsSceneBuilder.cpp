#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueText.h>

namespace orvex::brisvale {

std::string scene_params_path(const std::string& scene) { return "root/scenes/" + scene + "/params"; }

bool HiddenObjectsSceneBuilder::build(const popcap::xml::NodePtr& node,
                                      const boost::shared_ptr<popcap_game::logic::BaseScene>& base) {
    auto scene = boost::dynamic_pointer_cast<BrisvaleScene>(base);
    if (!node || !scene) return false;
    const std::string& name = scene->name();

    auto resources = boost::shared_ptr<SceneResourcesObject>(new SceneResourcesObject());
    resources->prepare_load(name);
    scene->insert_object(resources, 0);

    popcap::PopCapPropertyHolder params(scene_params_path(name), name);
    params.set_base_holder(std::make_shared<popcap::PopCapPropertyHolder>(
        "root/common/params", popcap::common_property_manager_id));
    scene->set_visit_once(params.bool_property("visit_once", scene->visit_once()));

    const std::string exits_path = scene_params_path(name) + "/exit_rects";
    popcap::PopCapPropertyHolder exit_list(exits_path, name);
    for (const std::string& exit : properties::split_list(exit_list.property("rects", ""))) {
        if (exit.empty()) continue;
        popcap::PopCapPropertyHolder holder(exits_path + "/" + exit, name);
        holder.set_base_holder(std::make_shared<popcap::PopCapPropertyHolder>(
            "root/common/exit_rects/" + exit, popcap::common_property_manager_id));
        scene->exit_rects_holder().set_exit(exit, holder.property("exit_to_scene", ""));
    }
    return true;
}

} // namespace orvex::brisvale
