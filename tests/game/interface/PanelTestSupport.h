// Shared pieces of the panel tests: the common and language property files
// of a panel and the game resources over data/ that the session hands to it.
#pragma once

#include "../tasks/TasksTestSupport.h"

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameResources.h>

#include <boost/make_shared.hpp>

#include <string>

namespace panel_test {

// Writes and registers the files (an empty text leaves that manager alone)
// and gives the session game resources over data/fonts and data/gui.
inline boost::shared_ptr<orvex::popcap_game::GameResources> use_panel_data(orvex::popcap_game::logic::BaseGameSession& session,
                                                                          const std::string& common_xml,
                                                                          const std::string& lang_xml) {
    auto* selecter = orvex::popcap::PropertyManagerSelecter::instance();
    if (!common_xml.empty()) {
        tasks_test::write_file("common.xml", common_xml);
        selecter->register_property_manager(orvex::popcap::common_property_manager_id, "common.xml");
    }
    if (!lang_xml.empty()) {
        tasks_test::write_file("lang.xml", lang_xml);
        selecter->register_property_manager(orvex::popcap::lang_property_manager_id, "lang.xml");
    }
    auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    resources->scan_folders();
    session.set_resources(resources);
    return resources;
}

} // namespace panel_test
