// The record of the events that name one scene object: "click_material_object",
// "click_takeable_object", "take_object" and its by-task forms,
// "click_inventory_item" and "lb_down".
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

namespace orvex::brisvale {

struct SceneObjectAction : popcap_game::logic::BaseAction {
    SceneObjectAction(popcap_game::logic::ActionId id, popcap_game::logic::BaseSceneObjectPtr o)
        : BaseAction(id), object(std::move(o)) {}
    popcap_game::logic::BaseSceneObjectPtr object;
};

} // namespace orvex::brisvale
