/*
 * Hands out one shared string, built on the first call.
 */
#include "orvex/brisvale/ScenarioNames.h"

namespace orvex::brisvale {

const std::string& common_scene_name() {
    static const std::string name = "common_scene";
    return name;
}

} // namespace orvex::brisvale
