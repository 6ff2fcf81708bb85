// Whether an action's conditions hold for a scene: a ';'-list of condition
// nodes, each testing one piece of the scene's or the game's state; the
// first node that fails ends the list with false.
#pragma once

#include "orvex/brisvale/EnumActions.h"

#include <string>
#include <vector>

namespace orvex::brisvale {

class BrisvaleScene;

// True when the record lacks any of "conditions", "conditions_prop_base" and
// "property_manager_id"; otherwise action_active_ over the three.
bool action_active(const ActionPtr& action, const BrisvaleScene& scene);

// The list "conditions" of nodes at base + "/" + node name in the manager.
// An empty list and nodes of unknown types hold.
bool action_active_(const BrisvaleScene& scene, const std::string& conditions, const std::string& base,
                    const std::string& manager_id);

// Skipping actions the scene has already run once, whether any of the rest
// is active.
bool any_action_active(const ActionVector& actions, const BrisvaleScene& scene);

// The 26 condition types, in the order they are tested.
const std::vector<std::string>& condition_type_names();

// The chance of a "random" node: whether the draw (0 .. 99) falls below
// percent (clamped to 0 .. 1) of 100, rounded half up.
bool random_condition_holds(float percent, int draw);

} // namespace orvex::brisvale
