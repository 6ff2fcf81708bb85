/*
 * Checks the debug switches that the application config offers through free accessor functions. A
 * table pairs each switch attribute with its accessor and default, and both tests walk it. Each
 * round writes a config file into a scratch folder, loads it into the shared config, calls
 * load_values and only then reads the accessors. The config outlives a test, so the last test ends
 * by loading an empty one.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"

#include <string>
#include <utility>
#include <vector>

using namespace orvex::popcap;
using datatest::write_file;

namespace {

// One row of the table: the attribute name under "debug", the accessor that reads it, and the
// value expected when the attribute is absent.
struct Switch {
    const char* attribute;
    bool (*read)();
    bool fallback;
};

const std::vector<Switch>& switches() {
    // Static, so the rows keep their addresses and a test can tell them apart by pointer.
    static const std::vector<Switch> table = {
        {"cheat_enabled", debug_cheat_enabled, false},
        {"design_mode", debug_design_mode, false},
        {"pause_on_lost_focus", debug_pause_on_lost_focus, true},
        {"collect_whole_group", debug_collect_whole_group, false},
        {"show_all_diary_records", debug_show_all_diary_records, false},
        {"unlimit_hint", debug_unlimit_hint, false},
        {"always_blink", debug_always_blink, false},
        {"show_logo", debug_show_logo, true},
        {"fast_start", debug_fast_start, false},
    };
    return table;
}

} // namespace

TEST(DebugSwitches, WithoutADebugSectionTheDefaultsHoldAndAreWrittenBack) {
    datatest::Scratch scratch;
    write_file("config/config.cfg.xml", "<root/>");
    Config& app = app_config();
    ASSERT_TRUE(app.load("config/config.cfg.xml"));
    EXPECT_TRUE(app.load_values());
    for (const Switch& s : switches()) {
        SCOPED_TRACE(s.attribute);
        EXPECT_EQ(s.read(), s.fallback);
        // After load_values the missing attributes exist in the config with their defaults as
        // text, such as "true" for show_logo.
        EXPECT_EQ(app.get_text(std::string("debug/@") + s.attribute), s.fallback ? "true" : "false");
    }
    EXPECT_EQ(debug_start_level(), "");
    EXPECT_TRUE(app.has_attribute("debug/@start_level"));
}

TEST(DebugSwitches, EachAccessorReadsItsOwnAttribute) {
    datatest::Scratch scratch;
    // Every switch set against its default, one at a time, so no accessor reads another's key.
    for (const Switch& s : switches()) {
        SCOPED_TRACE(s.attribute);
        write_file("config/config.cfg.xml", std::string("<root><debug start_level=\"hall\" ") + s.attribute +
                                                "=\"" + (s.fallback ? "false" : "true") + "\"/></root>");
        Config& app = app_config();
        ASSERT_TRUE(app.load("config/config.cfg.xml"));
        app.load_values();
        // Only the row at the same address as s may differ from its default. With cheat_enabled
        // set to "true", pause_on_lost_focus must still read true and design_mode false.
        for (const Switch& other : switches())
            EXPECT_EQ(other.read(), &other == &s ? !other.fallback : other.fallback) << other.attribute;
        EXPECT_EQ(debug_start_level(), "hall");
    }
    // Puts the shared config back to defaults, so the last switch and the "hall" start level do
    // not stay for later tests.
    write_file("config/config.cfg.xml", "<root/>");
    ASSERT_TRUE(app_config().load("config/config.cfg.xml"));
    app_config().load_values();
}
