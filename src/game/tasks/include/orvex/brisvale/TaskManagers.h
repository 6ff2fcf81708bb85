// The per-scene managers of the find-by-name, collect-by-type and contour
// tasks and of the item-by-name groups.
#pragma once

#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

} // namespace orvex::brisvale
