// Start and end of the design-mode tools around the game's run.
#pragma once

#include <boost/shared_ptr.hpp>

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::brisvale {

// Called once the application configuration is loaded. In design mode
// developer libraries beside the program may load, and the value selecter
// and property view registries exist; a player's run gets neither. Returns
// whether design mode is on.
bool start_design_tools();
// In design mode the font selecter lists the fonts of these resources.
void install_design_resources(const boost::shared_ptr<popcap_game::GameResources>& resources);
// Drops the registries and closes the door to developer libraries.
void stop_design_tools();

} // namespace orvex::brisvale
