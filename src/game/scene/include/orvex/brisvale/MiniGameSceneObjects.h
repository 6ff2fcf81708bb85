// Mini-game scene objects made by type name.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvex::brisvale {

class BaseMiniGameSceneObject;

// A new mini-game object of the type's class with that name, neither added
// nor attached; null for an empty name.
boost::shared_ptr<BaseMiniGameSceneObject> create_mini_game_scene_object(const std::string& type,
                                                                         const std::string& name);

} // namespace orvex::brisvale
