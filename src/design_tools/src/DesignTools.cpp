/*
 * Switches the design-mode tools on and off around the game's run. Starting and installing
 * resources do nothing outside design mode, while stopping does not ask for the mode.
 */
#include "orvex/brisvale/DesignTools.h"

#include "orvex/brisvale/ValueSelecters.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/properties/PropertyView.h>
#include <win/loader.h>

namespace orvex::brisvale {

bool start_design_tools() {
    if (!popcap::debug_design_mode()) return false;
    win::set_external_libraries_enabled(true);
    properties::create_property_value_selecters();
    properties::create_property_view_holder();
    return true;
}

void install_design_resources(const boost::shared_ptr<popcap_game::GameResources>& resources) {
    if (popcap::debug_design_mode()) FontsPropertyValueSelecter::install(resources);
}

// Undoes start_design_tools in reverse order, after the font selecter has let go of the resources
// given to install_design_resources.
void stop_design_tools() {
    FontsPropertyValueSelecter::install({});
    properties::destroy_property_view_holder();
    properties::destroy_property_value_selecters();
    win::set_external_libraries_enabled(false);
}

} // namespace orvex::brisvale
