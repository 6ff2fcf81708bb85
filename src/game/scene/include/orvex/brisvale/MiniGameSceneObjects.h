// Mini-game scene objects made by type name.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <string>
#include <vector>

namespace orvex::brisvale {

// A new mini-game object of the type's class with that name, neither added
// nor attached; null for an empty name. Board hosts are
// BaseMiniGameSceneObjects; the monolith and the other self-contained
// mini-games are plain scene objects.
popcap_game::logic::BaseSceneObjectPtr create_mini_game_scene_object(const std::string& type, const std::string& name);

// The types with a class of their own, in the order they are tested, and
// last "default", the placeholder board that any other type shows too.
const std::vector<std::string>& mini_game_type_names();

} // namespace orvex::brisvale
