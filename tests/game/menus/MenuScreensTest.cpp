// The options, the game menu, the high scores and the image fader.
#include "MenusTestSupport.h"

#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/HighScoresScreen.h"
#include "orvex/brisvale/ImageFaderScreen.h"
#include "orvex/brisvale/OptionsScreen.h"

#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/ImageCheckButton.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/Slidebar.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/logic/Events.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace menus_test;

namespace {

namespace ev = logic::events;

// Records the screen-mode switches instead of making a window.
class RecordingOptions : public bv::OptionsScreen {
public:
    using OptionsScreen::OptionsScreen;
    // Each call appends one string, such as "full 3d" or "windowed 2d". Tests compare the whole
    // list, so an extra, missing or reordered switch fails them.
    void switch_screen_mode(bool windowed, bool accelerated) override {
        switches.push_back(std::string(windowed ? "windowed" : "full") + (accelerated ? " 3d" : " 2d"));
    }
    // The options as they stood each time the screen wrote them to the player's file.
    void keep_options() override { kept.push_back(pc::option_sfx_volume()); }
    std::vector<std::string> switches;
    // Holds the sound effects volume read at the moment of each write, so a write made before the
    // new option was stored would show the old number.
    std::vector<unsigned> kept;
};

// Runs each test from known stored options: effects at 40, music at 60, no custom cursor, in a
// window. Options are percentages, while the sound callbacks take fractions, so a stored 40
// arrives as 0.4.
class Options : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        pc::set_option_sfx_volume(40);
        pc::set_option_music_volume(60);
        pc::set_option_custom_cursor(false);
        // Both callbacks capture this fixture and write to its fields, so they must not outlive
        // it.
        pc::bind_sound_system({nullptr, nullptr, [this](double v) { sfx = v; }, [this](double v) { music = v; }});
        app.mIsWindowed = true;
    }
    void TearDown() override {
        // Unbound before the base teardown, because the callbacks still point at this fixture's
        // fields.
        pc::bind_sound_system({});
        MenuFixture::TearDown();
    }
    // The push is only queued, and the frame carries it out, so the screen is shown on return. The
    // shared pointer keeps it readable after it closes.
    std::shared_ptr<RecordingOptions> open() {
        auto screen = std::make_shared<RecordingOptions>(&system());
        screens->push_popup(screen);
        frame();
        return screen;
    }
    // -1 lies outside the 0 to 1 range, so a volume that was never set can't pass for a real one.
    double sfx = -1, music = -1;
};

TEST_F(Options, OpeningStoresTheWindowAnd3DAndOkWithoutAChangeStoresNothing) {
    // Both options start as the opposite of what opening must store, so the checks below can't
    // pass on leftover values.
    pc::set_option_acceleration_3d(false);
    pc::set_option_full_screen(true);
    auto screen = open();
    EXPECT_TRUE(pc::option_acceleration_3d()) << "opening stores 3D on";
    EXPECT_FALSE(pc::option_full_screen()) << "the window is windowed";
    EXPECT_FALSE(screen->box(bv::OptionsScreen::acceleration_3d_box).is_visible());
    EXPECT_FALSE(screen->label(bv::OptionsScreen::acceleration_3d_text).spot()->is_visible());
    EXPECT_FALSE(screen->box(bv::OptionsScreen::wide_screen_box).is_visible()) << "its label has no font";
    EXPECT_FALSE(screen->ok_button()->is_enabled());
    screen->slider(bv::OptionsScreen::sfx_slider).report_value(0.9); // a live change without the stored value
    pc::set_sfx_volume(90);
    // Wipes whatever the live change reported, so the 0.4 below can only come from apply().
    sfx = -1;
    screen->apply();
    EXPECT_NEAR(sfx, 0.4, 1e-9) << "the volume is set back to the stored one";
    EXPECT_EQ(pc::option_sfx_volume(), 40u);
    EXPECT_TRUE(screen->switches.empty());
    // Closing is carried out by the next frame, so the stack is checked only after it.
    frame();
    EXPECT_TRUE(screens->is_empty());
}

TEST_F(Options, MovingASliderActsAtOnceAndCancelPutsTheStoredVolumeBack) {
    auto screen = open();
    EXPECT_EQ(screen->slider(bv::OptionsScreen::music_slider).value_percent(), 60);
    // Setting the percentage moves the slider, and reporting the value tells the screen about it.
    // The test does both to stand in for a drag.
    screen->slider(bv::OptionsScreen::music_slider).set_value_percent(25);
    screen->slider(bv::OptionsScreen::music_slider).report_value(0.25);
    EXPECT_NEAR(music, 0.25, 1e-9);
    frame();
    EXPECT_TRUE(screen->ok_button()->is_enabled());
    screen->cancel();
    // The stored 60 was never overwritten by the live 0.25, so cancelling brings the music back to
    // 0.6.
    EXPECT_NEAR(music, 0.6, 1e-9);
    EXPECT_EQ(pc::option_music_volume(), 60u);
}

TEST_F(Options, TheWideScreenBoxEnablesOkAndIsNeverStored) {
    auto screen = open();
    screen->box(bv::OptionsScreen::wide_screen_box).set_checked(true);
    frame();
    EXPECT_TRUE(screen->ok_button()->is_enabled());
    screen->apply();
    EXPECT_FALSE(pc::option_full_screen());
    EXPECT_TRUE(screen->switches.empty()) << "4:3, windowed as stored, 3D on: no switch";
}

TEST_F(Options, OkSwitchesTheModeUnlessItAlreadyMatches) {
    struct Row {
        bool windowed_now;
        bool full_checked;
        std::vector<std::string> switches;
    };
    // A switch is expected just when the two flags are equal: windowed with full screen checked
    // gives "full 3d", full screen with it unchecked gives "windowed 3d". The other two rows
    // already match. The mode is 3D in both cases because opening stores 3D on.
    for (const Row& row : std::vector<Row>{{true, false, {}}, {true, true, {"full 3d"}}, {false, false, {"windowed 3d"}},
                                           {false, true, {}}}) {
        app.mIsWindowed = row.windowed_now;
        auto screen = open();
        screen->box(bv::OptionsScreen::full_screen_box).set_checked(row.full_checked);
        // Moving the volume from 40 to 70 enables OK even in the rows where the box agrees with
        // the current mode.
        screen->slider(bv::OptionsScreen::sfx_slider).set_value_percent(70); // something changed
        frame();
        ASSERT_TRUE(screen->ok_button()->is_enabled());
        screen->apply();
        EXPECT_EQ(screen->switches, row.switches) << row.windowed_now << row.full_checked;
        EXPECT_EQ(pc::option_full_screen(), row.full_checked);
        EXPECT_EQ(pc::option_sfx_volume(), 70u);
        screens->clear();
        // Back to 40, so that 70 counts as a change again in the next row. The full screen option
        // needs no reset, since opening stores it from the window's state.
        pc::set_option_sfx_volume(40);
    }
}

// A kept change reaches the player's file at once, not only when the program
// ends (a crash would lose it); OK without a change and Cancel write nothing.
TEST_F(Options, OkWithAChangeWritesTheOptionsToThePlayersFileAtOnce) {
    auto screen = open();
    screen->apply();
    EXPECT_TRUE(screen->kept.empty()) << "nothing changed";
    screens->clear();
    screen = open();
    screen->slider(bv::OptionsScreen::sfx_slider).set_value_percent(70);
    frame();
    screen->cancel();
    EXPECT_TRUE(screen->kept.empty()) << "cancelled";
    screens->clear();
    screen = open();
    screen->slider(bv::OptionsScreen::sfx_slider).set_value_percent(70);
    frame();
    screen->apply();
    EXPECT_EQ(screen->kept, std::vector<unsigned>{70u}) << "written once, with the new volume stored";
}

TEST_F(Options, TheCustomCursorFollowsItsBoxAndCancelRestoresIt) {
    auto screen = open();
    screen->box(bv::OptionsScreen::custom_cursor_box).set_checked(true);
    screen->box(bv::OptionsScreen::custom_cursor_box).on_click();
    // Read before cancelling. The two checks below together prove it was true: it differs from the
    // final state, and the final state is false.
    const bool live = app.mCustomCursorsEnabled;
    screen->cancel();
    EXPECT_NE(live, app.mCustomCursorsEnabled);
    EXPECT_FALSE(app.mCustomCursorsEnabled) << "the stored option";
}

class GameMenu : public MenuFixture {};

TEST_F(GameMenu, PausesWhileActiveAndEscapeClosesWithoutAChoice) {
    std::vector<std::string> seen;
    // Declared after the list its handlers write to, so it is destroyed first and no handler is
    // left with a dangling reference.
    logic::PacketActionRegistrator listen(&system().session()->action_dispatcher());
    listen.register_action(ev::pause, [&](const logic::BaseAction&) { seen.push_back("pause"); });
    listen.register_action(ev::resume, [&](const logic::BaseAction&) { seen.push_back("resume"); });
    auto menu = std::make_shared<bv::GameMenuScreen>(&system());
    screens->push_popup(menu);
    frame();
    EXPECT_EQ(seen, std::vector<std::string>{"pause"});
    menu->on_escape();
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(menu->result(), bv::GameMenuScreen::none);

    using Button = orvex::popcap_game::gui::ButtonWithSpots* (bv::GameMenuScreen::*)() const;
    // Pairs each button getter with the result its click must leave. A fresh menu is used per row,
    // and its result is read after it has closed.
    for (auto [button, result] : std::vector<std::pair<Button, int>>{{&bv::GameMenuScreen::resume_button, 1},
                                                                     {&bv::GameMenuScreen::options_button, 2},
                                                                     {&bv::GameMenuScreen::save_and_exit_button, 3}}) {
        auto chosen = std::make_shared<bv::GameMenuScreen>(&system());
        screens->push_popup(chosen);
        frame();
        ((*chosen).*button)()->on_click();
        frame();
        EXPECT_EQ(chosen->result(), result);
        EXPECT_TRUE(screens->is_empty());
    }
}

TEST(HighScoresTime, HoursMinutesAndSecondsTruncated) {
    // 3725.9 is 1 hour (3600), 2 minutes (120) and 5.9 seconds, and the fraction is dropped.
    // Minutes and seconds take two digits, hours as many as they need.
    EXPECT_EQ(bv::format_time(3725.9f), L"1:02:05");
    EXPECT_EQ(bv::format_time(59.99f), L"0:00:59");
    EXPECT_EQ(bv::format_time(36000.0f), L"10:00:00");
}

TEST(HighScoresTime, TimesFromADamagedTableShowAsNone) {
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    // Infinities and 1e30 don't fit an integer, and converting them is undefined behaviour.
    for (const float damaged : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), -5.0f, 1e30f}) {
        SCOPED_TRACE(damaged);
        EXPECT_EQ(bv::format_time(damaged), L"0:00:00");
    }
}

class HighScoresDrawing : public MenuFixture {
protected:
    // A font whose every printable character is a solid 4 x 8 block.
    void write_block_font() {
        write_png("data/fonts/table.png", 8, 8, 0xFFFFFFFFu);
        std::string text = "brisvale-font 1\nimage table.png\nascent 8\nheight 10\n";
        // Starts at 33, so the space gets no glyph.
        for (int c = 33; c < 127; ++c) text += "glyph " + std::to_string(c) + " 0 0 4 8 0 0 5\n";
        write_file("data/fonts/table.txt", text);
    }
    // The colour of the first character of a time drawn at that baseline.
    static std::uint32_t time_colour(Sexy::MemoryImage& image, int x, int baseline) {
        // The block covers the 8 rows above the baseline and 4 columns from x, so 4 up and 2
        // across lands well inside it. Pixels are stored row by row.
        return image.GetBits()[static_cast<std::size_t>(baseline - 4) * image.GetWidth() + x + 2];
    }
};

TEST_F(HighScoresDrawing, RowsTheHighlightAndTheOutOfBoardRowInTheirOpaqueColours) {
    // The font must exist before the first system() call, which scans the resource folders and
    // takes the property documents only once.
    write_block_font();
    const char* node = "root/gui/high_scores";
    const auto lang = pc::lang_property_manager_id;
    // Times are drawn 100 to the right of names: x is 20 + 100 = 120 for rows and 40 + 100 = 140
    // for the extra record. The colours' fourth numbers are 0 or 10, yet the drawn pixels must be
    // fully opaque.
    system("", "<gui><high_scores left_top=\"20, 30\" line_y_offset=\"15\" result_x_offset=\"100\""
               " out_board_position=\"40, 250\" color=\"0; 255; 0; 0\" result_color=\"0; 0; 255; 10\""
               " out_board_color=\"255; 0; 0; 0\" font=\"table\"/></gui>");
    ASSERT_EQ(get_property(node, "font", lang), "table");
    session().high_scores().load();
    for (const float time : {10.0f, 20.0f, 30.0f}) session().high_scores().insert({L"Bo", time});
    // Read from the table rather than taken as 3, since load() may already have put records there.
    const std::size_t rows = session().high_scores().size();
    ASSERT_GE(rows, 3u);
    bv::HighScoresScreen screen(&system());
    ASSERT_TRUE(screen.font());
    screen.set_highlight_row(1);
    screen.set_out_of_board_record(std::make_shared<bv::HighScores::Record>(bv::HighScores::Record{L"Ann", 5.0f}));
    Sexy::MemoryImage image(400, 300);
    image.Fill(0xFF000000u);
    Sexy::Graphics g(&image);
    screen.on_draw(&g);
    // Stops at baseline 225 (row 13), so no checked row comes near the extra record at 250.
    for (std::size_t i = 0; i < rows && 30 + 15 * static_cast<int>(i) < 240; ++i) {
        SCOPED_TRACE(i);
        const int baseline = 30 + 15 * static_cast<int>(i);
        const std::uint32_t expected = i == 1 ? 0xFF0000FFu : 0xFF00FF00u;
        EXPECT_EQ(time_colour(image, 120, baseline), expected) << "the time";
        EXPECT_EQ(time_colour(image, 20, baseline), expected) << "the name";
        EXPECT_EQ(time_colour(image, 70, baseline), 0xFF000000u) << "nothing between name and time";
    }
    EXPECT_EQ(time_colour(image, 140, 250), 0xFFFF0000u) << "the out-of-board time";
    // Without a mark, every row is drawn alike and no extra row appears.
    screen.set_highlight_row(-1);
    screen.set_out_of_board_record(nullptr);
    image.Fill(0xFF000000u);
    screen.on_draw(&g);
    // Baseline 45 is row 1, which was blue while highlighted and must now be green like the
    // others.
    EXPECT_EQ(time_colour(image, 120, 45), 0xFF00FF00u);
    EXPECT_EQ(time_colour(image, 140, 250), 0xFF000000u);
}


TEST_F(HighScoresDrawing, WithoutAFontOnlyTheBackgroundIsDrawn) {
    write_png("data/gui/high_scores/background.png", 300, 200, 0xFF204060u);
    system();
    session().high_scores().load();
    bv::HighScoresScreen screen(&system());
    EXPECT_EQ(screen.dimensions(), (orvex::math::Dimensions2<int>(300, 200)));
    // The language document was empty, so this 20 is a default that was added to the properties,
    // not a value read from the file.
    EXPECT_EQ(get_property("root/gui/high_scores", "line_y_offset", pc::lang_property_manager_id), "20");
    screen.set_out_of_board_record(std::make_shared<bv::HighScores::Record>(bv::HighScores::Record{L"Ann", 5.0f}));
    Sexy::MemoryImage image(300, 200);
    // White differs from the background colour, so the count below also catches pixels the
    // background failed to cover, not just stray text.
    image.Fill(0xFFFFFFFFu);
    Sexy::Graphics g(&image);
    screen.on_draw(&g);
    int other = 0;
    for (int i = 0; i < 300 * 200; ++i) other += image.GetBits()[i] != 0xFF204060u;
    EXPECT_EQ(other, 0);
}

class ImageFader : public MenuFixture {};

TEST_F(ImageFader, TakesThePicturesSizeFadesAndClosesItself) {
    auto picture = std::make_shared<Sexy::MemoryImage>(300, 120);
    auto fader = std::make_shared<bv::ImageFaderScreen>(&system(), picture, 0.02f);
    EXPECT_EQ(fader->dimensions(), (orvex::math::Dimensions2<int>(300, 120)));
    screens->push_popup(fader);
    frame();
    EXPECT_FALSE(screens->is_empty());
    // Gives the short fade ample frames to finish without tying the test to an exact number.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(screens->is_empty());

    auto instant = std::make_shared<bv::ImageFaderScreen>(&system(), picture, 0.0f);
    screens->push_popup(instant);
    frame(); // pushed and faded out at its first update
    frame();
    EXPECT_TRUE(screens->is_empty()) << "a fade time of 0 closes on the first frame";
}

} // namespace
