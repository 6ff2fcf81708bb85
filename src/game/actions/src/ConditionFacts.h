// The pieces of scene and game state the condition nodes test, each asked of
// the object that keeps it; a missing object counts as the fact not found.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvex::brisvale {

class BrisvaleScene;
class InventoryGameObject;

// The first circles object listing the item has taken it.
bool circle_item_taken(const BrisvaleScene& scene, const std::string& item);
// The circles object of that name is complete.
bool circles_complete(const BrisvaleScene& scene, const std::string& name);
// The item is among the entries the by-name or the contour task shows.
bool item_in_task_lists(const BrisvaleScene& scene, const std::string& item);
// False without a task list; otherwise fact says whether the task is active
// (completed).
bool task_is_active(const BrisvaleScene& scene, const std::string& task, bool& fact);
bool task_is_complete(const BrisvaleScene& scene, const std::string& task, bool& fact);
boost::shared_ptr<InventoryGameObject> scene_inventory(const BrisvaleScene& scene);
// The scene holds an inventory item object of that name that can be taken.
bool inventory_item_takeable(const BrisvaleScene& scene, const std::string& name);
// False with nothing in hand; otherwise the held entry's item name.
bool item_name_in_hand(const BrisvaleScene& scene, std::string& item);
// False without a group manager; otherwise whether the group is collected.
bool group_is_collected(const BrisvaleScene& scene, const std::string& group, bool& fact);
// The group is enabled and collected, or count is not 0 and at least count
// of its items are taken; false without a group manager.
bool group_items_collected(const BrisvaleScene& scene, const std::string& group, int count);
bool object_is_visible(const BrisvaleScene& scene, const std::string& name);
bool object_in_state(const BrisvaleScene& scene, const std::string& name, const std::string& state);
// Both objects are drawn and their pictures cross (8-pixel grid).
bool drawn_objects_cross(const BrisvaleScene& scene, const std::string& first, const std::string& second);
// False without a blinks object; otherwise whether the drawn object of that
// name is visible and has its blinking set up.
bool blink_is_set_up(const BrisvaleScene& scene, const std::string& name, bool& fact);
bool skipable_block_is_entered(const BrisvaleScene& scene, const std::string& name);
// The global Lua function called with the scene's wrapper returned true;
// a missing function, a script error or another result fails (logged).
bool call_lua_condition(const BrisvaleScene& scene, const std::string& function);
// False without a hint object.
bool hint_charge(const BrisvaleScene& scene, float& charge);
bool survey_mode_enabled();

} // namespace orvex::brisvale
