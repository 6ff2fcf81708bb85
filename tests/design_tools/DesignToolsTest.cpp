/*
 * Checks that starting the design tools in design mode makes the property registries and enables
 * external libraries, that a start outside it does neither, and that both are gone after a stop.
 */
#include "orvex/brisvale/DesignTools.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/properties/PropertyView.h>
#include <win/loader.h>

#include <gtest/gtest.h>

namespace bv = orvex::brisvale;
namespace cv = orvex::popcap::config_values;

namespace {

void set_design_mode(bool on) {
    orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
    cv::debug_design_mode.load();
}

} // namespace

TEST(DesignTools, OnlyADesignModeStartMakesTheRegistriesAndOpensDeveloperLibraries) {
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design);
        set_design_mode(design);
        EXPECT_EQ(bv::start_design_tools(), design);
        EXPECT_EQ(win::external_libraries_enabled(), design);
        EXPECT_EQ(orvex::properties::property_value_selecters() != nullptr, design);
        EXPECT_EQ(orvex::properties::property_view_holder() != nullptr, design);
        // Runs in both passes, so stopping is also checked after a start that returned false.
        bv::stop_design_tools();
        EXPECT_FALSE(win::external_libraries_enabled());
        EXPECT_FALSE(orvex::properties::property_value_selecters());
        EXPECT_FALSE(orvex::properties::property_view_holder());
    }
    // The setting belongs to the whole process and would otherwise stay on for later tests.
    set_design_mode(false);
}
