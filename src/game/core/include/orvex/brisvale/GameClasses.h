// The game's serialisable classes, creatable by their stored names when
// saved games and profiles are read.
#pragma once

#include <string>
#include <vector>

namespace orvex::brisvale {

// Called once by the start-up: it keeps the registration unit in a program
// linked from the static game library. Returns the stored names registered.
const std::vector<std::string>& register_game_classes();

} // namespace orvex::brisvale
