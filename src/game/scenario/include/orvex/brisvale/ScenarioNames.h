// Names of the scenario that other areas use.
#pragma once

#include <string>

namespace orvex::brisvale {

// "common_scene": the scene whose level file holds what every scene shares.
const std::string& common_scene_name();

} // namespace orvex::brisvale
