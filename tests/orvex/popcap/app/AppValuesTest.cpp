/*
 * Checks the plain functions behind the application's settings: frame length, window position key
 * and text, options, product identity, and the values a recording carries. The option and default
 * tests work on user_config() and app_config(), stores that outlive a single test, so tests that
 * need an empty one first load a file that does not exist. The product and recorded values are
 * kept after their first read. A test that changes their source therefore calls
 * detail::reset_app_values() before reading again. Tests that touch files run inside a
 * ScratchFolder, so relative names such as xml/app.xml land there.
 */
#include "ScratchFolder.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap/AppValues.h"
#include "orvex/popcap/Config.h"
#include "orvex/popcap/Startup.h"

#include "appkit/AppKit.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;

TEST(FrameMilliseconds, RoundAndAreAtLeastOne) {
    // Seconds become the nearest millisecond: 0.0166 is 16.6 ms and gives 17. 0.0004 would round
    // to 0 and is raised to 1, as is a frame length of zero.
    const std::pair<float, int> cases[] = {{0.01f, 10}, {0.0004f, 1}, {0.0166f, 17}, {0.032f, 32}, {0.0f, 1}};
    for (const auto& [seconds, ms] : cases) EXPECT_EQ(frame_ms_of(seconds), ms) << seconds;
}

TEST(WindowPosition, KeyFollowsTheScreenShape) {
    // Both 4:3 sizes share one key, so a position saved at 800x600 is found again at 1024x768. A
    // size of 0x0 falls to the widescreen key.
    EXPECT_EQ(window_position_key(1024, 768), "Software\\Orvexworks\\CommonParam\\AppPos\\3x4");
    EXPECT_EQ(window_position_key(800, 600), "Software\\Orvexworks\\CommonParam\\AppPos\\3x4");
    EXPECT_EQ(window_position_key(1280, 720), "Software\\Orvexworks\\CommonParam\\AppPos\\widescreen");
    EXPECT_EQ(window_position_key(0, 0), "Software\\Orvexworks\\CommonParam\\AppPos\\widescreen");
}

TEST(WindowPosition, ImplausiblePositionsAreNeitherUsedNorStored) {
    struct Case {
        int x, y;
        bool usable;
    };
    // The limits are exclusive: x stays below 5000 and y below 2500. To the left and above, some
    // of the window must remain on the screen: at x = -1023 a 1024 wide window still shows one
    // column, at -1024 none.
    const Case positions[] = {{100, 100, true}, {6000, 100, false}, {4999, 2499, true}, {100, 2500, false},
                              {-1023, 0, true}, {-1024, 0, false}, {0, -768, false}};
    for (const Case& c : positions) EXPECT_EQ(window_position_usable(c.x, c.y, 1024, 768), c.usable) << c.x << "," << c.y;
    // The storing check takes the edges left, top, right and bottom instead of a size, so 4999 +
    // 1024 gives the right edge 6023. It keeps the same limits as the check on reading.
    EXPECT_FALSE(window_rect_storable(5000, 0, 6024, 768));
    EXPECT_TRUE(window_rect_storable(4999, 0, 6023, 768));
    EXPECT_FALSE(window_rect_storable(0, 2500, 1024, 3268));
    EXPECT_FALSE(window_rect_storable(-1024, 0, 0, 768));
    EXPECT_FALSE(window_rect_storable(0, -768, 1024, 0));
}

TEST(WindowPosition, TextRoundTripsAndBadTextIsRefused) {
    EXPECT_EQ(window_position_text(-5, 120), "-5; 120");
    struct Case {
        const char* text;
        bool ok;
        int x, y;
    };
    // Writing uses "; " as separator, while reading also takes ";" without the space and a comma.
    // Both numbers must be there: "1; " is refused just like "100".
    const Case cases[] = {{"100; 200", true, 100, 200}, {"-5;7", true, -5, 7}, {"3,4", true, 3, 4},
                          {"100", false, 0, 0},         {"", false, 0, 0},     {"x; 1", false, 0, 0},
                          {"1; ", false, 0, 0}};
    for (const Case& c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(parse_window_position(c.text, x, y), c.ok) << c.text;
        // The outputs are compared only after a successful parse; nothing is laid down here about
        // what a refused text leaves in them.
        if (c.ok) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
        }
    }
}

TEST(Options, VolumesAboveOneHundredAreStoredAsOneHundred) {
    set_option_sfx_volume(250);
    EXPECT_EQ(option_sfx_volume(), 100u);
    set_option_sfx_volume(40);
    EXPECT_EQ(option_sfx_volume(), 40u);
    set_option_music_volume(101);
    EXPECT_EQ(option_music_volume(), 100u);
    // The option lives in the user store as decimal text, so the setter's effect can be seen under
    // its path too.
    EXPECT_EQ(user_config().get_text("options/@sfx_volume"), "40");
}

TEST(Options, FirstStartDefaultsAreFullScreenAndThreeQuartersOfTheEffects) {
    ScratchFolder scratch;
    Config& store = user_config();
    ASSERT_FALSE(store.load("no_user_file.cfg.xml")) << "no file: an empty store";
    // Loads the values again from the now empty store, so that what earlier tests set does not
    // hide the defaults.
    store.load_values();
    EXPECT_TRUE(option_full_screen());
    EXPECT_TRUE(option_acceleration_3d());
    EXPECT_TRUE(option_custom_cursor());
    EXPECT_EQ(option_sfx_volume(), 75u);
    EXPECT_EQ(option_music_volume(), 50u);
}

TEST(Options, ScreenModeTheRunEndedInIsStored) {
    struct Case {
        bool option_before, windowed, option_after;
    };
    // All four combinations: the option ends as the opposite of windowed, whatever it held before.
    const Case cases[] = {{true, true, false}, {false, false, true}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        set_option_full_screen(c.option_before);
        store_screen_mode(c.windowed);
        EXPECT_EQ(option_full_screen(), c.option_after) << c.option_before << c.windowed;
    }
}

TEST(ProductIdentity, EmptyAppElementGivesTheDefaultsAndTheFileIsRewritten) {
    ScratchFolder scratch;
    // Drops values an earlier test may have read, otherwise the file written next would not be
    // looked at.
    detail::reset_app_values();
    ScratchFolder::write("xml/app.xml", "<?xml version=\"1.0\"?>\n<root><app/></root>\n");
    EXPECT_EQ(app_product(), "UnnamedProduct");
    EXPECT_EQ(app_version(), "1.000");
    EXPECT_EQ(app_publisher(), "pellark");
    // Asking for the values also filled the missing attributes into the file.
    const std::string text = ScratchFolder::read("xml/app.xml");
    EXPECT_NE(text.find("product=\"UnnamedProduct\""), std::string::npos) << text;
    EXPECT_NE(text.find("version=\"1.000\""), std::string::npos) << text;
    EXPECT_NE(text.find("publisher=\"pellark\""), std::string::npos) << text;
    detail::reset_app_values();
}

TEST(ProductIdentity, IsReadOnceFromTheProductFile) {
    ScratchFolder scratch;
    detail::reset_app_values();
    ScratchFolder::write("xml/app.xml",
                         "<root><app product=\"Brisvale\" version=\"1.200\" publisher=\"north\"/></root>\n");
    EXPECT_EQ(app_product(), "Brisvale");
    EXPECT_EQ(app_version(), "1.200");
    EXPECT_EQ(app_publisher(), "north");
    ScratchFolder::write("xml/app.xml", "<root><app product=\"Other\"/></root>\n");
    // The file now names another product, but the value from the first read stays until the next
    // reset.
    EXPECT_EQ(app_product(), "Brisvale");
    detail::reset_app_values();
}

// The three recorded values as the game reads them: a recording stores their
// texts and runs with its own values; a playback takes the recorded texts.
TEST(RecordedValues, ARecordingsValuesWinAtPlayback) {
    ScratchFolder scratch;
    Config& store = app_config();
    // Puts the three texts into the store, makes the values take them up, and resets the kept ones
    // so that the next read decides anew between the store and a recording.
    auto configure = [&](const char* dt, const char* fixed, const char* hover) {
        store.set_text("app/@dt", dt);
        store.set_text("app/@dt_fixed", fixed);
        store.set_text("app/@mouse_hover_time", hover);
        store.load_values();
        detail::reset_app_values();
    };
    {
        configure("0.0166", "true", "250");
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, "run.dmo");
        EXPECT_FLOAT_EQ(app_dt(), 0.0166f) << "the recording runs with its own value";
        EXPECT_TRUE(app_dt_fixed());
        EXPECT_EQ(app_mouse_hover_time(), 250);
        // The recorded text has two decimals: 0.0166 is stored as "0.02", although the recording
        // itself runs with 0.0166.
        EXPECT_EQ(app.mRecordedValues["app/@dt"], "0.02");
        EXPECT_EQ(app.mRecordedValues["app/@dt_fixed"], "true");
        EXPECT_EQ(app.mRecordedValues["app/@mouse_hover_time"], "250");
        app.write_demo_file();
    }
    // All three settings differ from the recorded ones, so a value taken from the store instead of
    // the recording would show: 0.05 against 0.02.
    configure("0.05", "false", "-1");
    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, "run.dmo");
    std::string error;
    ASSERT_TRUE(play.read_demo_file(error)) << error;
    EXPECT_FLOAT_EQ(app_dt(), 0.02f);
    EXPECT_TRUE(app_dt_fixed());
    EXPECT_EQ(app_mouse_hover_time(), 250);
    store.set_text("app/@dt", "0.5");
    store.load_values();
    EXPECT_FLOAT_EQ(app_dt(), 0.02f) << "later reads keep the first";

    // A recorded text that is not in the recorded form leaves the value alone.
    configure("0.05", "false", "-1");
    // A flag is recorded as "true" or "false", so "1" does not count, and "soon" is no number; the
    // configured false and -1 stay.
    play.mRecordedValues["app/@dt_fixed"] = "1";
    play.mRecordedValues["app/@mouse_hover_time"] = "soon";
    EXPECT_FALSE(app_dt_fixed());
    EXPECT_EQ(app_mouse_hover_time(), -1);
    play.mPlayingDemoBuffer = false;
    detail::reset_app_values();
}

TEST(AppDefaults, ChangedDefaultsFillOnlyMissingKeys) {
    ScratchFolder scratch;
    Config& store = app_config();
    ASSERT_FALSE(store.load("no_app_file.cfg.xml")) << "no file: an empty store";
    set_app_dt(0.01f);
    set_app_allow_sleep_default(true);
    // True reports that something was added. The second call below finds both keys present,
    // returns false and leaves the changed 0.02 alone.
    EXPECT_TRUE(add_app_defaults());
    EXPECT_EQ(store.get_text("app/@dt"), "0.01");
    EXPECT_EQ(store.get_text("app/@allow_sleep"), "true");
    store.set_text("app/@dt", "0.02");
    EXPECT_FALSE(add_app_defaults());
    EXPECT_EQ(store.get_text("app/@dt"), "0.02");
}

} // namespace
