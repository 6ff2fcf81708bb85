#include "orvex/brisvale/MiniGameSceneObjects.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"

namespace orvex::brisvale {

// Until the mini-game classes exist every type makes the plain host.
boost::shared_ptr<BaseMiniGameSceneObject> create_mini_game_scene_object(const std::string& /*type*/,
                                                                         const std::string& name) {
    if (name.empty()) return {};
    return boost::make_shared<BaseMiniGameSceneObject>(name);
}

} // namespace orvex::brisvale
