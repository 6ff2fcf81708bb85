// Running scenario action lists on behalf of a scene.
#pragma once

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"

#include <initializer_list>

namespace orvex::brisvale {

class BrisvaleScene;

// Runs the records in order: one naming another scene in "scene_name" is
// stored in the game for that scene; one whose conditions hold runs unless
// it is "execute_once" and the scene has run it already, queued on the scene
// when its "action_delay" is not 0, else dispatched as "custom_action"; one
// whose conditions fail runs its "else_actions" list in its place. True when
// the last thing that decided it queued or dispatched something: every
// queued or dispatched record sets it, every else list run sets it to that
// run's result.
bool dispatch_custom_actions(const ActionVector& actions, BrisvaleScene& scene);
bool dispatch_custom_actions(const ActionList& actions, BrisvaleScene& scene);
// A few records made in code: dispatch_custom_actions({record}, scene).
bool dispatch_custom_actions(std::initializer_list<ActionPtr> actions, BrisvaleScene& scene);

} // namespace orvex::brisvale
