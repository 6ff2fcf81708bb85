/*
 * Checks values bound to paths in a configuration store. A value registers with its store when
 * built; load_values then reads the text for it, writes the default where the text is missing or
 * does not parse, and returns whether anything had to be written. The tests look at both sides,
 * the typed value and the stored text, since the text is what reaches the file.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"

using namespace orvex::popcap;
using datatest::read_file;
using datatest::write_file;

TEST(ConfigValue, FirstLoadWritesDefaults) {
    datatest::Scratch scratch;
    write_file("config/config.cfg.xml", "<root><debug design_mode=\"1\"/></root>");
    Config& app = app_config();
    // Reading the XML and filling the values are two steps: load brings in the text, and
    // load_values below parses it.
    ASSERT_TRUE(app.load("config/config.cfg.xml"));
    EXPECT_TRUE(app.load_values()); // some values had to write their default
    EXPECT_EQ(app.get_text("debug/@show_logo"), "true");
    EXPECT_TRUE(debug_show_logo());
    EXPECT_TRUE(debug_design_mode()); // "1" reads as true
    EXPECT_EQ(config_values::debug_start_level.value(), "");
    EXPECT_FLOAT_EQ(config_values::app_dt.value(), 0.032f);
    EXPECT_EQ(config_values::app_mouse_hover_time.value(), -1);
    EXPECT_EQ(app.get_text("app/@check_for_patches"), "false"); // no network check until enabled
    ASSERT_TRUE(app.save("config/config.cfg.xml"));
    Config again;
    ASSERT_TRUE(again.load("config/config.cfg.xml"));
    EXPECT_EQ(again.get_text("debug/@design_mode"), "1");
    // The float nearest to 0.032 written with nine significant digits, enough to read the same
    // float back.
    EXPECT_EQ(again.get_text("app/@dt"), "0.0320000015");
    EXPECT_EQ(again.get_text("debug/@min_free_memory_size"), "300");
    EXPECT_TRUE(again.has_attribute("debug/@saved_game_mailer_address"));
    EXPECT_EQ(config_values::debug_saved_game_mailer_address.value(), "");
    // The saved file now holds the defaults, so loading it again leaves nothing to write and
    // load_values returns false.
    ASSERT_TRUE(app.load("config/config.cfg.xml"));
    EXPECT_FALSE(app.load_values()); // complete now
}

TEST(ConfigValue, UserOptionsKeepTheirTextAndReportTrue) {
    Config store;
    store.set_text("options/@full_screen", "1");
    UserConfigValue<bool> full_screen("options/@full_screen", false, store);
    UserConfigValue<unsigned> volume("options/@sfx_volume", 75u, store);
    EXPECT_TRUE(store.load_values());
    EXPECT_EQ(store.get_text("options/@full_screen"), "1");
    EXPECT_TRUE(full_screen.get());
    EXPECT_EQ(volume.get(), 75u);
    full_screen.set(false);
    // set changes the stored text at once, without a save or a reload.
    EXPECT_EQ(store.get_text("options/@full_screen"), "0");
}

TEST(ConfigValue, UnparsableTextFallsBackToTheDefault) {
    Config store;
    store.set_text("options/@sfx_volume", "abc");
    // Digits followed by letters do not count as 12; the whole text must parse.
    store.set_text("debug/@min", "12abc");
    UserConfigValue<unsigned> volume("options/@sfx_volume", 75u, store);
    ConfigValueReadOnly<unsigned> minimum("debug/@min", 300u, store);
    EXPECT_TRUE(store.load_values());
    EXPECT_EQ(volume.get(), 75u);
    EXPECT_EQ(store.get_text("options/@sfx_volume"), "75"); // the file gets a valid value back
    EXPECT_EQ(minimum.value(), 300u);
    store.set_text("options/@sfx_volume", "junk"); // edited while running
    // get looks at the current text again, so a bad edit after loading still gives the default.
    EXPECT_EQ(volume.get(), 75u);
}

TEST(ConfigValue, ValuesUnregisterWhenDestroyed) {
    // Declared before the value, so that the store still exists when the value takes itself off
    // its list.
    Config store;
    {
        ConfigValueReadOnly<bool> flag("a/@b", true, store);
        EXPECT_EQ(store.values().size(), 1u);
    }
    EXPECT_TRUE(store.values().empty());
}
