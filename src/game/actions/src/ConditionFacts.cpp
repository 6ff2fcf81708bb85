#include "ConditionFacts.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"

#include <orvex/popcap_game/gui/LoadingScreen.h>

namespace orvex::brisvale {

// PENDING: circles, task managers, task list, inventory items, hand, groups,
// renderable objects, blinks, skipable blocks and Lua come
// with their subsystems.
bool circle_item_taken(const BrisvaleScene&, const std::string&) { return false; }
bool circles_complete(const BrisvaleScene&, const std::string&) { return false; }
bool item_in_task_lists(const BrisvaleScene&, const std::string&) { return false; }
bool task_is_active(const BrisvaleScene&, const std::string&, bool&) { return false; }
bool task_is_complete(const BrisvaleScene&, const std::string&, bool&) { return false; }

boost::shared_ptr<InventoryGameObject> scene_inventory(const BrisvaleScene& scene) {
    const popcap_game::logic::BaseGame* game = scene.game();
    return game ? find_game_object<InventoryGameObject>(*game) : nullptr;
}

bool inventory_item_takeable(const BrisvaleScene&, const std::string&) { return false; }
bool item_name_in_hand(const BrisvaleScene&, std::string&) { return false; }
bool group_is_collected(const BrisvaleScene&, const std::string&, bool&) { return false; }
bool group_items_collected(const BrisvaleScene&, const std::string&, int) { return false; }
bool object_is_visible(const BrisvaleScene&, const std::string&) { return false; }
bool object_in_state(const BrisvaleScene&, const std::string&, const std::string&) { return false; }
bool drawn_objects_cross(const BrisvaleScene&, const std::string&, const std::string&) { return false; }
bool blink_is_set_up(const BrisvaleScene&, const std::string&, bool&) { return false; }
bool skipable_block_is_entered(const BrisvaleScene&, const std::string&) { return false; }
bool call_lua_condition(const BrisvaleScene&, const std::string&) { return false; }
bool hint_charge(const BrisvaleScene& scene, float& charge) {
    const popcap_game::logic::BaseGame* game = scene.game();
    const auto hint = game ? find_game_object<HintGameObject>(*game) : nullptr;
    if (!hint) return false;
    charge = hint->charge();
    return true;
}

bool survey_mode_enabled() { return popcap_game::gui::survey_enabled(); }

} // namespace orvex::brisvale
