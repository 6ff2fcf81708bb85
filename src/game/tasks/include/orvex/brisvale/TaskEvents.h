// Records of the task and inventory events that carry a name rather than an
// object: "item_by_name_change_title" (the item whose title changed) and
// "take_inventory_item_from_dialog" (the item a dialog hands over).
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <string>

namespace orvex::brisvale {

struct ItemNameAction : popcap_game::logic::BaseAction {
    ItemNameAction(popcap_game::logic::ActionId id, std::string item_name)
        : BaseAction(id), name(std::move(item_name)) {}
    std::string name;
};

} // namespace orvex::brisvale
