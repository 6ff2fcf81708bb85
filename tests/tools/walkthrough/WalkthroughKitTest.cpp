// The walkthrough runner's pieces: the step language, the screenshot
// comparison and the places computed from packed data.
#include "GameData.h"
#include "Pictures.h"
#include "Processes.h"
#include "Script.h"

#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;
using namespace walkthrough;

namespace {

// The script mixes in a comment, an empty line, an indented step and a Windows line end, none of
// which may become part of a step.
TEST(WalkthroughScript, ReadsEachStepWithItsWordsAndLine) {
    const Script script = parse_script("# a comment\n\n"
                                       "wait scene \"hall\" 60\n"
                                       "  type \"Ann Lee\"\r\n"
                                       "press BackSpace 12\n"
                                       "screenshot \"hall_left\" 2.5%\n"
                                       "screenshot \"hall_back\" like \"hall_left\"\n"
                                       "expect file \"profiles/*/game.sav\" contains \"a=\\\"1\\\" \\\\ hall\"\n"
                                       "wait 1.5\n"
                                       "write file \"profiles/0/user.dat\" \"damaged\"\n"
                                       "wait box \"Player profile\" 20\n"
                                       "mark \"menu_idle\"\n"
                                       "drag board \"scales/item_1\" to slot 2\n"
                                       "click answer \"welcome/page_1/question/look\"\n"
                                       "expect no log \"Sound played: drip\"\n"
                                       "sweep object \"a\" to dialog \"w/page_1/button\" 2.5 held\n");
    // The checks below index the steps, so a wrong count has to stop the test here.
    ASSERT_EQ(script.steps.size(), 14u);
    EXPECT_EQ(script.steps[0].line, 3);
    EXPECT_EQ(script.steps[0].verb, "wait");
    EXPECT_EQ(script.steps[0].words, (std::vector<std::string>{"scene", "hall", "60"}));
    EXPECT_EQ(script.steps[1].words, (std::vector<std::string>{"Ann Lee"}));
    // The text keeps the step as written, quotes included, but without the indent before it and
    // the carriage return after it.
    EXPECT_EQ(script.steps[1].text, "type \"Ann Lee\"");
    EXPECT_EQ(script.steps[2].words, (std::vector<std::string>{"BackSpace", "12"}));
    EXPECT_EQ(script.steps[4].words, (std::vector<std::string>{"hall_back", "like", "hall_left"}));
    EXPECT_EQ(script.steps[5].words.back(), "a=\"1\" \\ hall");
    EXPECT_EQ(script.steps[6].line, 9);
    EXPECT_EQ(script.steps[7].words, (std::vector<std::string>{"file", "profiles/0/user.dat", "damaged"}));
    EXPECT_EQ(script.steps[8].words, (std::vector<std::string>{"box", "Player profile", "20"}));
    EXPECT_EQ(script.steps[9].words, (std::vector<std::string>{"menu_idle"}));
    EXPECT_EQ(script.steps[10].words, (std::vector<std::string>{"board", "scales/item_1", "to", "slot", "2"}));
    EXPECT_EQ(script.steps[11].words, (std::vector<std::string>{"answer", "welcome/page_1/question/look"}));
    EXPECT_EQ(script.steps[12].words, (std::vector<std::string>{"no", "log", "Sound played: drip"}));
    EXPECT_EQ(script.steps[13].words,
              (std::vector<std::string>{"object", "a", "to", "dialog", "w/page_1/button", "2.5", "held"}));
}

TEST(WalkthroughScript, RefusesMalformedStepsNamingTheirLine) {
    const char* bad[] = {
        "jump \"hall\"",               // no such step
        "wait scene",                  // what to wait for is missing
        "wait scene \"hall\" soon",    // the time-out is no number
        "wait screen \"a\" 1 2",       // too many words
        "click at 10",                 // places come from the data only
        "click button",                // no button named
        "click answer",                // no answer named
        "click answer \"a/page_1/q/yes\" of 2",
        "press Return 0",              // a key is pressed at least once
        "press Return 1.5",
        "screenshot \"../hall\"",      // screenshots stay in their folder
        "screenshot \"hall\" 200%",
        "screenshot \"hall\" like",
        "screenshot \"hall\" like \"../a\"",
        "screenshot \"hall\" like \"a\" 2% 3%",
        "type \"Ann",                  // an unclosed text
        "type \"Ann\\\"",
        "expect file \"a\" holds \"b\"",
        "expect no \"a\"",
        "expect no box \"a\"",
        "expect no log",
        "expect error",
        "sleep soon",
        "restart now",
        "language",                    // a language is a plain code
        "language \"../de\"",
        "language \"DE\"",
        "language \"de en\"",
        "start now",
        "wait box",
        "write \"a\" \"b\"",       // write a file only
        "write file \"a\"",          // the text is missing
        // a written file stays in the per-user folder
        "write file \"../a\" \"b\"",
        "write file \"profiles/../../a\" \"b\"",
        "write file \"/etc/a\" \"b\"",
        "write file \"profiles/*/user.dat\" \"b\"",
        "write file \"profiles//a\" \"b\"",
        "write file \"profiles/\" \"b\"",
        "write file \"..\\\\a\" \"b\"",
        "mark",                        // a mark is one word
        "mark \"menu idle\"",
        "mark \"a\" \"b\"",
        "drag object \"a\" object \"b\"",      // from one place to another
        "drag object \"a\" to",
        "drag object \"a\" onto object \"b\"",
        "drag at \"a\" to object \"b\"",
        "drag object \"a\" to at \"b\"",
        "sweep object \"a\" to object \"b\"",     // for some seconds
        "sweep object \"a\" to object \"b\" soon",
        "sweep object \"a\" to object \"b\" 0",
        "sweep object \"a\" object \"b\" 2",
        "sweep at \"a\" to object \"b\" 2",
        "sweep object \"a\" to at \"b\" 2",
        "sweep object \"a\" to object \"b\" 2 pressed",
        "sweep object \"a\" to object \"b\" 2 held 3",
        "click board",
    };
    for (const char* line : bad) {
        try {
            parse_script("wait screen \"main_menu\"\n" + std::string(line) + "\n");
            // Reached only when nothing was thrown, that is when the bad step was taken as a good
            // one.
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& e) {
            // A reverse search limited to position 0 gives 0 only if the message begins with that
            // text.
            EXPECT_EQ(std::string(e.what()).rfind("line 2:", 0), 0u) << e.what();
        }
    }
}

// Both functions give an empty optional for a text they refuse, and that is what the false
// expectations look for.
TEST(WalkthroughScript, SecondsAndSharesAreFiniteAndBounded) {
    EXPECT_EQ(seconds_of("2.5"), 2.5);
    EXPECT_FALSE(seconds_of("-1"));
    // Larger than a double can hold, so it must not come back as infinity. The 5000 below is an
    // ordinary number that is merely over the limit.
    EXPECT_FALSE(seconds_of("1e400"));
    EXPECT_FALSE(seconds_of("5000"));
    EXPECT_FALSE(seconds_of(""));
    // A percentage comes back as a share of one, and the sign is required: a bare 3 is refused and
    // not read as 300 percent.
    EXPECT_EQ(percent_of("3%"), 0.03);
    EXPECT_FALSE(percent_of("3"));
    EXPECT_FALSE(percent_of("101%"));
}

// Builds the pixels row by row, four bytes each, so the data always holds width * height * 4
// bytes; a size of zero gives no data.
Picture filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    Picture picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) picture.rgba.insert(picture.rgba.end(), {r, g, b, a});
    return picture;
}

// Sets one grey on a rectangle. Nothing is clipped, so the rectangle must lie wholly inside the
// picture.
void paint(Picture& picture, int x0, int y0, int width, int height, std::uint8_t value, std::uint8_t alpha = 255) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            p[0] = p[1] = p[2] = value;
            p[3] = alpha;
        }
}

TEST(WalkthroughPictures, APointerSizedChangePassesABrokenScreenFails) {
    const Picture reference = filled(200, 100, 20, 40, 80);
    // The first number is how far a channel may be off, the second the share of pixels that may
    // differ by more than that.
    const Tolerance tolerance{40, 0.01};
    Picture pointer = reference;
    // 196 of 20000 is 0.98 percent, just under the 1 percent allowed. The object of 60 by 60
    // painted further down is 3600 pixels, or 18 percent.
    paint(pointer, 10, 10, 14, 14, 255);  // 196 of 20000 pixels
    const Comparison small = compare(reference, pointer, tolerance);
    EXPECT_EQ(small.differing, 196u);
    EXPECT_TRUE(small.matches(tolerance));

    Picture broken = reference;
    paint(broken, 0, 0, 60, 60, 255);     // an object drawn where it does not belong
    EXPECT_FALSE(compare(reference, broken, tolerance).matches(tolerance));
    // One row more is enough to fail: pictures of different sizes never match, whatever their
    // pixels hold. An empty picture, as a failed screenshot would give, falls under the same rule.
    EXPECT_FALSE(compare(reference, filled(200, 101, 20, 40, 80), tolerance).matches(tolerance));
    EXPECT_FALSE(compare(reference, Picture{}, tolerance).matches(tolerance));
}

TEST(WalkthroughPictures, AChannelDiffersOnlyPastTheToleranceAndAlphaIsIgnored) {
    const Picture reference = filled(10, 10, 100, 100, 100, 255);
    // A share of zero lets no pixel differ, so this test turns on the channel tolerance alone.
    const Tolerance tolerance{40, 0.0};
    // Red is 40 above and green 40 below the reference, exactly at the tolerance, which still
    // passes. The alpha of 0 against 255 is not looked at.
    EXPECT_TRUE(compare(reference, filled(10, 10, 140, 60, 100, 0), tolerance).matches(tolerance));
    // Green is off by 41 and the other channels not at all: one channel past the tolerance makes
    // the pixel differ, and each pixel is counted once.
    EXPECT_EQ(compare(reference, filled(10, 10, 100, 141, 100), tolerance).differing, 100u);
}

TEST(WalkthroughPictures, AScreenStillDrawingIsTakenAgainUntilItMatches) {
    const Tolerance tolerance{40, 0.01};
    const Picture hall = filled(200, 100, 20, 40, 80);
    Picture menu = hall;
    // The menu covers 6000 of 20000 pixels, 30 percent, so a screenshot of the bare hall cannot
    // pass for it. The pointer painted below covers 100 pixels, or 0.5 percent, and can.
    paint(menu, 50, 20, 100, 60, 230);    // the menu drawn over the hall
    Picture menu_with_pointer = menu;
    paint(menu_with_pointer, 0, 0, 10, 10, 255);

    // The first screenshots still show the hall, a later one the menu.
    std::vector<Picture> screens{hall, hall, menu_with_pointer, hall};
    std::size_t taken = 0;
    // Hands out the prepared screens in turn. The checked access throws if settle asks for a
    // fifth.
    const auto take = [&] { return screens.at(taken++); };
    // Settling must stop at the third screen, the first to match, and never see the hall that
    // follows. The 30 seconds are only a ceiling, as a match ends the wait.
    const Settled settled = settle(menu, take, tolerance, std::chrono::milliseconds(1), std::chrono::seconds(30));
    EXPECT_TRUE(settled.comparison.matches(tolerance));
    EXPECT_EQ(settled.takes, 3);
    EXPECT_EQ(taken, 3u);
    // What comes back is the screenshot that matched, pointer included, and not the reference it
    // was compared with.
    EXPECT_EQ(settled.actual.rgba, menu_with_pointer.rgba);

    // A screen matching at once is taken once.
    taken = 2;
    // The counter was set to the matching screen, so a second take would fetch the hall. One take
    // shows that the first comparison comes before any waiting.
    EXPECT_EQ(settle(menu, take, tolerance, std::chrono::milliseconds(1), std::chrono::seconds(30)).takes, 1);
}

TEST(WalkthroughPictures, AScreenThatNeverMatchesFailsWithItsLastScreenshotOnceThePatienceIsOver) {
    const Tolerance tolerance{40, 0.01};
    const Picture menu = filled(200, 100, 230, 230, 230);
    int taken = 0;
    Picture last;
    const auto take = [&] {
        ++taken;
        // The blue value follows the count, so each screenshot differs from the one before, and
        // the check further down can tell whether the last one was returned or an earlier one.
        last = filled(200, 100, 20, 40, static_cast<std::uint8_t>(taken));
        return last;
    };
    const Settled settled = settle(menu, take, tolerance, std::chrono::milliseconds(2), std::chrono::milliseconds(40));
    EXPECT_FALSE(settled.comparison.matches(tolerance));
    // Red alone is 230 against 20, so all 200 * 100 pixels differ.
    EXPECT_EQ(settled.comparison.differing, 20000u);
    // Only a lower bound is asked for, because how many takes fit into 40 ms depends on the
    // machine.
    EXPECT_GT(settled.takes, 1);
    EXPECT_EQ(settled.takes, taken);
    EXPECT_EQ(settled.actual.rgba, last.rgba);

    // A picture of another size never matches either; a step of zero still ends.
    taken = 0;
    // With no pause between takes, the end has to come from the time that has passed: a wait that
    // added up its own steps would stay at zero for ever.
    const Settled other = settle(filled(10, 10, 0, 0, 0), take, tolerance, std::chrono::milliseconds(0),
                                 std::chrono::milliseconds(20));
    EXPECT_FALSE(other.comparison.same_size);
    EXPECT_GT(other.takes, 1);
}

TEST(WalkthroughPictures, WrittenPicturesReadBackAndDamagedOnesAreEmpty) {
    test_kit::ScratchFolder scratch("walkthrough_pictures");
    // The colours 1, 2, 3 under an alpha of 4 would be lost if they were multiplied by the alpha
    // on the way, so equal bytes show that colour and alpha are stored apart.
    Picture picture = filled(3, 2, 1, 2, 3, 4);
    paint(picture, 1, 1, 1, 1, 200, 100);
    ASSERT_TRUE(write_png(scratch / "p.png", picture));
    const Picture back = read_png(scratch / "p.png");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.rgba, picture.rgba);
    std::string error;
    // The bytes begin like a PNG's signature and then go wrong, so the decoder has to refuse them
    // with a reason and not merely by their first bytes.
    EXPECT_TRUE(decode_png({0x89, 'P', 'N', 'G', 1, 2, 3}, &error).empty());
    EXPECT_FALSE(error.empty());
    // A missing file gives an empty picture and no exception, so callers have to ask whether it is
    // empty.
    EXPECT_TRUE(read_png(scratch / "missing.png").empty());
}

// Compares the four numbers one by one, so a wrong rectangle reports each side that is off, with
// the spot's name.
void expect_rect(const Rect& r, int x, int y, int width, int height, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.width, width) << what;
    EXPECT_EQ(r.height, height) << what;
}

// A package holding a small front end and a scene, laid out like the demo's.
class WalkthroughPlaces : public ::testing::Test {
protected:
    // Sources are collected first, then written as one package, and only then is the data opened
    // on it. The tests' expected numbers all come from the positions and picture sizes given here,
    // so a change to one of them moves the results.
    void SetUp() override {
        // Files are written below this folder from here on, so the set-up stops if it could not be
        // made.
        ASSERT_FALSE(scratch_.path().empty());
        add_text("xml/properties.xml", R"(<root><gui>
            <main_menu><start position="392; 330" dimensions="240; 60"/></main_menu>
            <options><ok position="120; 400"/><custom_cursor position="320; 290"/><cancel position="340; 400" dimensions="100; 30"/></options>
            <chooser background="chooser/back" dimensions="10; 10"><pick position="5; 6" dimensions="20; 10"/></chooser>
            <sized dimensions="300; 200"><go position="0; 0" dimensions="10; 10"/></sized>
            <interface><inventory position="14; -280" dimensions="72; 280" slots_count="3"><slots><slot_2 position="6; 140" dimensions="60; 60"/><slot_3 position="6; 70" dimensions="60; 60"/></slots></inventory></interface>
          </gui><common><window_buttons><simple><back normal_image="buttons/window_normal"/></simple></window_buttons>
            <tooltips><zoomable_object close_button_right_offset="-34; 6"><border right="6"/><padding left="4" top="32"/>
            </zoomable_object></tooltips></common></root>)");
        // The language's file adds the exit button, which the common file lacks, and gives
        // sized/go a second place, which must lose to the common one.
        add_text("xml_en/properties_en.xml",
                 R"(<root><gui><main_menu><exit position="392; 530"/></main_menu><sized><go position="50; 60"/></sized></gui></root>)");
        // Its size centres the options pop-up: (1024 - 640) / 2 = 192 across and (768 - 480) / 2 =
        // 144 down.
        add_picture("data/gui/options/background.png", filled(640, 480, 0, 0, 0));
        // The chooser names this picture as its background, so 400 by 300 counts and not the 10 by
        // 10 in its node; its corner is at 312, 234.
        add_picture("data/gui/chooser/back.png", filled(400, 300, 0, 0, 0));
        // Reached through the simple window button's normal_image in the properties, and the size
        // of a pop-up button without dimensions of its own.
        add_picture("data/gui/buttons/window_normal.png", filled(180, 44, 0, 0, 0));
        add_picture("data/gui/buttons/checkbox_normal.png", filled(26, 26, 0, 0, 0));
        add_picture("data/gui/buttons/close_normal.png", filled(28, 24, 0, 0, 0));
        // The keypad's picture. Its width of 260 goes into the close-up's width, and so into the
        // place of the close button.
        add_picture("data/objects/rooms/zoom/keys.png", filled(260, 320, 0, 0, 0));
        add_picture("data/gui/buttons/exit_normal.png", filled(240, 48, 0, 0, 0));
        add_picture("data/gui/buttons/number_button_4_normal.png", filled(40, 40, 0, 0, 0));
        // Key 7 has a picture but no position in the level, key 5 has neither; both must be
        // refused.
        add_picture("data/gui/buttons/number_button_7_normal.png", filled(40, 40, 0, 0, 0));
        add_picture("data/gui/buttons/submit_normal.png", filled(60, 40, 0, 0, 0));
        // The scene's objects lie in a folder with a name of its own, so "hall" has to be looked
        // up here before any picture under rooms can be found.
        add_text("xml/scenario.xml",
                 R"(<root><brisvale><scenario><scenes><hall objects_folder="rooms"/></scenes></scenario></brisvale></root>)");
        // The lamp is placed in the level file as well and that place wins, while the ring has
        // only this one.
        add_text("data/objects/rooms/layer_positions.xml", R"(<root><ring position="100; 200"/><lamp position="10; 20"/><ghost position="1; 1"/></root>)");
        // The attic, a sub-scene of the hall: its own folder and level nodes.
        add_text("data/objects/rooms/sub_scenes/attic/layer_positions.xml",
                 R"(<root><ring position="50; 60"/><lamp position="1; 2"/></root>)");
        add_picture("data/objects/rooms/sub_scenes/attic/ring.png", filled(10, 10, 9, 9, 9));
        add_picture("data/objects/rooms/sub_scenes/attic/lamp.png", filled(20, 20, 9, 9, 9));
        // The lamp appears twice, under the attic's objects and under the hall's, so a search by
        // name alone would find the wrong one. No object starts the mini-game "loose", so its
        // spots cannot be placed. The answers carry stray spaces that must be trimmed.
        add_text("xml/levels/hall.xml", R"(<root><scenes><hall>
            <sub_scenes><attic><objects><lamp position="700; 500"/></objects></attic></sub_scenes><objects><lamp position="300; 310"/>
            <balance><actions actions="start_mini_game"><start_mini_game type="shyup" name="scales"/></actions></balance>
            <scope><actions actions="start_mini_game"><start_mini_game type="star_sky" name="sky"/></actions></scope>
            <frames><actions actions="start_mini_game"><start_mini_game type="find_differencies" name="twins"/></actions></frames>
            <hive><actions actions="start_mini_game"><start_mini_game type="bee_rondo" name="rondo"/></actions></hive>
            <face><actions actions="start_mini_game"><start_mini_game type="inventory_item_lock" name="mask"/></actions></face>
            <chest_1><actions actions="start_mini_game"><start_mini_game type="swap_blocks" name="swap"/></actions></chest_1>
            <chest_2><actions actions="start_mini_game"><start_mini_game type="move_blocks" name="move"/></actions></chest_2>
            <chest_3><actions actions="start_mini_game"><start_mini_game type="pipes" name="pipes"/></actions></chest_3>
            <chest_4><actions actions="start_mini_game"><start_mini_game type="default" name="trial"/></actions></chest_4>
            <screen_close_up content_type="print_password" position="382; 200"/>
            <zoom><computer><enter_password image="zoom/keys"><buttons><button_4 position="30; 130"/><submit position="170; 230"/>
              <button_7/></buttons></enter_password></computer></zoom></objects>
            <dialogs><hello position="10; 20"><page_1><button position="100; 200" dimensions="40; 20"/><text position="5; 5"/>
              <question answers="look;  leave "/></page_1></hello>
            <plain><page_1><baloon position="30; 40" dimensions="20; 10"/></page_1></plain></dialogs>
            <mini_games><scales position="10; 20"><game position="100; 50"><item_1 position="5; 6" dimensions="60; 40">
              <target position="200; 0" dimensions="60; 40"/></item_1></game>
              <target position="30; 40" dimensions="20; 20"/><box position="0; 300"/></scales>
              <twins position="100; 50"><first_board position="0; 0"/><second_board position="400; 10"/>
                <objects><bird position="30; 40"/><lamp/></objects></twins>
              <rondo><bee_buttons><button_3 position="400; 100" dimensions="60; 40"/><button_4 position="9; 9"/></bee_buttons></rondo>
              <sky position="0; 8"><stars folder="sky/stars"><b position="500; 400" dimensions="20; 10"/></stars></sky>
              <swap table_dim="3; 2"><board position="300; 200"/><table><y_1><x_1 type="b1"/></y_1></table></swap>
              <move table_dim="4; 4" items="key; bar"><board position="400; 100"/><items><key length="2"/></items></move>
              <pipes position="10; 20" board_offset="100; 50"><board dimensions="3; 2"/><submit position="30; 400"/></pipes>
              <trial/><mask/><loose/></mini_games></hall></scenes></root>)");
        // The size of this first block is the size of the swap table's cells, 50 by 40.
        add_picture("data/objects/rooms/mini_games/swap/b1.png", filled(50, 40, 9, 9, 9));
        // The key is two cells long. Its height alone gives the square cell of 30.
        add_picture("data/objects/rooms/mini_games/move/key_2.png", filled(100, 30, 9, 9, 9));
        add_picture("data/objects/rooms/mini_games/pipes/rb.png", filled(20, 20, 9, 9, 9));
        add_picture("data/gui/buttons/pipes_normal.png", filled(60, 24, 0, 0, 0));
        add_text("xml/levels/common_scene.xml", R"(<root><scenes><common_scene><dialogs>
            <hint><page_1><baloon position="312; 560" dimensions="20; 20"/><ask answers="yes"/></page_1></hint></dialogs></common_scene></scenes></root>)");
        // The bird's place here must give way to the level's 30; 40, and the kite is known from
        // this record only. The lamp has a picture and a node but no place, so it is refused.
        add_text("data/objects/rooms/mini_games/twins/layer_positions.xml", R"(<root><bird position="1; 1"/><kite position="60; 70"/></root>)");
        add_picture("data/objects/rooms/mini_games/twins/bird.png", filled(10, 10, 9, 9, 9));
        add_picture("data/objects/rooms/mini_games/twins/kite.png", filled(20, 30, 9, 9, 9));
        add_picture("data/objects/rooms/mini_games/twins/lamp.png", filled(20, 30, 9, 9, 9));
        // Star b is here with one place and size and in the level with others. The level's count
        // for both.
        add_text("data/objects/rooms/sky/stars/layer_positions.xml", R"(<root><a position="100; 200" dimensions="30; 40"/><b position="1; 1" dimensions="2; 2"/></root>)");
        // A ring: transparent in the middle, opaque in its right half.
        Picture ring = filled(40, 20, 255, 255, 255, 0);
        // Columns 25 to 39 become opaque. The picture's middle, at 20, 10, stays clear, so a click
        // there would miss the ring.
        paint(ring, 25, 0, 15, 20, 255);
        add_picture("data/objects/rooms/ring.png", ring);
        add_picture("data/objects/rooms/lamp.png", filled(10, 10, 9, 9, 9));
        // Clear all over, so there is no pixel to click although the picture and the place exist.
        add_picture("data/objects/rooms/ghost.png", filled(10, 10, 9, 9, 9, 0));
        fs::create_directories(scratch_ / "packages");
        ASSERT_TRUE(paklib::write_package(scratch_ / "packages/data.pak", sources_, paklib::scramble_key()));
        // The window's size is handed in, as pop-ups are centred in it and some buttons are
        // measured from its bottom edge.
        data_ = std::make_unique<GameData>(scratch_ / "packages", 1024, 768);
        // One package mounted shows that the file was found and accepted. Without this check each
        // test would fail with a lookup error that hides the cause.
        ASSERT_EQ(data_->mounted(), 1u);
    }
    // Copies the characters without a closing zero, so the packed file is exactly the text given.
    void add_text(const std::string& name, const std::string& text) {
        sources_.push_back({name, {}, std::vector<std::uint8_t>(text.begin(), text.end()), 0});
    }
    // Sends the picture through a real PNG file, so the package holds what a decoder expects. The
    // same scratch file serves each picture, which works because its bytes are read back before
    // the next call overwrites it.
    void add_picture(const std::string& name, const Picture& picture) {
        const std::string file = scratch_ / "picture.png";
        // A failure here leaves this helper only; the set-up carries on without the picture.
        ASSERT_TRUE(write_png(file, picture));
        std::ifstream in(file, std::ios::binary);
        sources_.push_back({name, {}, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, 0});
    }

    test_kit::ScratchFolder scratch_{"walkthrough_places"};
    std::vector<paklib::PakSource> sources_;
    // Held by pointer because it can only be made once the package is written. Being declared
    // last, it is destroyed before the folder its package lies in.
    std::unique_ptr<GameData> data_;
};

// A button's place is its window's corner plus its own position. The sized window has no
// background picture, so its 300 by 200 are centred: (1024 - 300) / 2 = 362 and (768 - 200) / 2 =
// 284, to which go adds 0; 0.
TEST_F(WalkthroughPlaces, ButtonsArePlacedByTheRulesOfTheirScreens) {
    struct Case {
        const char* button;
        int x, y, width, height;
    } cases[] = {
        {"main_menu/start", 392, 330, 240, 60},        // on the window, its own size
        {"main_menu/exit", 392, 530, 240, 48},         // the language's place, its picture's size
        {"options/ok", 192 + 120, 144 + 400, 180, 44}, // centred pop-up, a window button's picture
        {"options/cancel", 192 + 340, 144 + 400, 100, 30},
        {"options/custom_cursor", 192 + 320, 144 + 290, 26, 26}, // a check box, its picture's size
        {"chooser/pick", 312 + 5, 234 + 6, 20, 10},    // as large as the picture it names
        {"sized/go", 362, 284, 10, 10},                // its dimensions; the common place before the language's
    };
    for (const Case& c : cases) {
        expect_rect(data_->button(c.button), c.x, c.y, c.width, c.height, c.button);
    }
    // A button its window lacks, a window with no button named, an empty window name and a window
    // that is not there: each throws and gives no made-up place.
    for (const char* unknown : {"options/help", "options", "/ok", "nowhere/ok"}) EXPECT_THROW(data_->button(unknown), std::runtime_error) << unknown;
}

// The open panel stands at its bottom edge (-280 + 280) less the top of the
// last slot it shows: with three shown (70) slot 2 lies at 0 - 70 + 140, with
// two (140) at 0.
TEST_F(WalkthroughPlaces, SlotsLieWhereTheOpenPanelShowsThem) {
    // The first number is the slot, the second how many slots the panel shows. Across, the panel's
    // 14 and the slot's 6 make 20, and half the width of 60 puts the centre at 50.
    const Rect slot = data_->slot(2, 3);
    EXPECT_EQ(slot.x, 20);
    EXPECT_EQ(slot.y, 70);
    EXPECT_EQ(slot.centre().x, 50);
    EXPECT_EQ(data_->slot(3, 3).y, 0);
    EXPECT_EQ(data_->slot(2, 2).y, 0);
    // The data has no node for slot 1, so there is nothing to place.
    EXPECT_THROW(data_->slot(1, 3), std::runtime_error);
}

TEST_F(WalkthroughPlaces, DialogSpotsLieOnTheirDialogInTheSceneOrTheCommonScene) {
    const struct {
        const char* spot;
        int x, y, width, height;
    } cases[] = {
        {"hello/page_1/button", 110, 220, 40, 20}, // moved by its dialog's position
        {"plain/page_1/baloon", 30, 40, 20, 10},   // a dialog at the origin
        {"hint/page_1/baloon", 312, 560, 20, 20},  // the common scene's
    };
    for (const auto& c : cases) {
        // The scene is the hall in each row; hint is not among its dialogs and is found in the
        // common scene. The button of hello lies at 10 + 100 and 20 + 200.
        expect_rect(data_->dialog("hall", c.spot), c.x, c.y, c.width, c.height, c.spot);
    }
    // A text without dimensions, a dialog with no spot named, a page that is not there, and a
    // dialog that neither scene has.
    for (const char* unknown : {"hello/page_1/text", "hello", "hello/page_2/button", "farewell/page_1/button"})
        EXPECT_THROW(data_->dialog("hall", unknown), std::runtime_error) << unknown;
}

// An answer is named by its question in the data; its place is where the game
// last said it drew it.
TEST_F(WalkthroughPlaces, AnswersAreNamedByTheirQuestionAndPlacedWhereTheGameLastDrewThem) {
    // An answer is identified by its full path in the data, the same words the game writes to its
    // log, so the name can be searched for there.
    const std::string look = "root/scenes/hall/dialogs/hello/page_1/question/look";
    EXPECT_EQ(data_->answer("hall", "hello/page_1/question/look"), look);
    // The data lists this answer with spaces on both sides, and the name still has to match.
    EXPECT_EQ(data_->answer("hall", "hello/page_1/question/leave"), "root/scenes/hall/dialogs/hello/page_1/question/leave");
    EXPECT_EQ(data_->answer("hall", "hint/page_1/ask/yes"), "root/scenes/common_scene/dialogs/hint/page_1/ask/yes");
    // Among these are an answer the question does not offer, a node that has no answers, a missing
    // page, and paths with too few or empty parts.
    for (const char* unknown : {"hello/page_1/question/stay", "hello/page_1/button/look", "hello/page_2/question/look",
                                "look", "/look", "hello/page_1/question/", "hint/page_1/ask/no"})
        EXPECT_THROW(data_->answer("hall", unknown), std::runtime_error) << unknown;

    // The third line must win. The second names a longer answer that merely begins the same, and
    // the last three are no whole records: a width of zero, a word too many, and numbers missing.
    const std::string log = "[dialogs] Dialog answer shown: " + look + " at 400 300 120 18\n"
                            "[dialogs] Dialog answer shown: " + look + "_twice at 1 1 1 1\n"
                            "[dialogs] Dialog answer shown: " + look + " at 410 320 100 20\n"
                            "[dialogs] Dialog answer shown: " + look + " at 5 5 0 20\n"
                            "[dialogs] Dialog answer shown: " + look + " at 5 5 10 20 more\n"
                            "[dialogs] Dialog answer shown: " + look + " at 5 5\n";
    const std::optional<Rect> place = answer_place(log, look);
    ASSERT_TRUE(place);
    expect_rect(*place, 410, 320, 100, 20, "the last whole line");
    // An answer not shown yet is no error: the result is empty, so a caller can look again once
    // the log has grown.
    EXPECT_FALSE(answer_place(log, "root/scenes/hall/dialogs/hello/page_1/question/leave"));
    EXPECT_FALSE(answer_place("", look));
}

// A key lies in the close-up's content, which starts past the frame's padding.
TEST_F(WalkthroughPlaces, KeypadKeysLieInTheCloseUpPastItsFramesPadding) {
    // Three offsets add up: the close-up's place in the level, 382; 200, the frame's padding, 4
    // and 32, and the key's own 30; 130. The size is that of the key's picture.
    const Rect four = data_->keypad("hall", "4");
    EXPECT_EQ(four.x, 382 + 4 + 30);
    EXPECT_EQ(four.y, 200 + 32 + 130);
    EXPECT_EQ(four.width, 40);
    EXPECT_EQ(four.height, 40);
    // A key with a word for its name takes its size from the picture of that name, here 60 wide,
    // not from a number button.
    const Rect submit = data_->keypad("hall", "submit");
    EXPECT_EQ(submit.x, 382 + 4 + 170);
    EXPECT_EQ(submit.width, 60);
    // The close button: the window is 4 + 260 + 6 wide (the border stands in
    // for the padding on the right), the button 34 in from its right edge.
    expect_rect(data_->keypad("hall", "close"), 382 + 270 - 34, 200 + 6, 28, 24, "close");
    // No such key, a key without a place, one without a picture, a scene without a keypad.
    for (const char* unknown : {"12", "enter", "7", "5"}) EXPECT_THROW(data_->keypad("hall", unknown), std::runtime_error) << unknown;
    // A scene that the data does not know is refused in the same way as an unknown key.
    EXPECT_THROW(data_->keypad("garden", "4"), std::runtime_error);
}

TEST_F(WalkthroughPlaces, ObjectsAreClickedOnTheirOpaquePixelNearestTheMiddle) {
    // The ring's middle, 20, 10, is clear. The nearest opaque pixel in that row is in column 25,
    // so the click goes to 100 + 25, 200 + 10.
    const Point ring = data_->object("hall", "ring");
    EXPECT_EQ(ring.x, 100 + 25);
    EXPECT_EQ(ring.y, 200 + 10);
    // The level file's place wins over the layer record's.
    const Point lamp = data_->object("hall", "lamp");
    // The level says 300; 310, and the picture of 10 by 10 adds its middle of 5. The layer
    // record's 10; 20 would have given 15 and 25.
    EXPECT_EQ(lamp.x, 305);
    EXPECT_EQ(lamp.y, 315);
    EXPECT_THROW(data_->object("hall", "ghost"), std::runtime_error);   // no opaque pixel
    EXPECT_THROW(data_->object("hall", "sofa"), std::runtime_error);
    EXPECT_THROW(data_->object("cellar", "ring"), std::runtime_error);
}

TEST_F(WalkthroughPlaces, SubSceneObjectsArePlacedFromTheirOwnFolderAndLevelNodes) {
    // The hall has a ring of its own, which is clicked at 125, 210. Getting 55, 65 shows that
    // place and picture both came from the attic's folder.
    const Point ring = data_->object("hall", "attic/ring");
    EXPECT_EQ(ring.x, 50 + 5);
    EXPECT_EQ(ring.y, 60 + 5);
    const Point lamp = data_->object("hall", "attic/lamp");
    // The attic has its own order of precedence: its level node, 700; 500, beats its layer
    // record's 1; 2, and the hall's lamp plays no part.
    EXPECT_EQ(lamp.x, 700 + 10);
    EXPECT_EQ(lamp.y, 500 + 10);
    // No such sub-scene, no such object in it, an empty part on either side, and one part too
    // many.
    for (const char* name : {"cellar/ring", "attic/sofa", "/ring", "attic/", "attic/ring/x"})
        EXPECT_THROW(data_->object("hall", name), std::runtime_error) << name;
}

// A shyup board's items and targets lie in its game area, which lies on the
// board; a differences board's objects are its pictures; a bee rondo's bees
// are its buttons.
TEST_F(WalkthroughPlaces, BoardSpotsLieByTheRulesOfTheirBoard) {
    // An item's target is measured from the game area and not from its item, so item_1's 5; 6 is
    // missing from its sum. Swap rows and columns count from one, pipes tiles and sliding cells
    // from zero: swap y_2/x_3 starts 2 * 50 across and 40 down, pipes y_1/x_2 starts 2 * 20 across
    // and 20 down, and cell_2_1 is column 2, row 1.
    const struct {
        const char* spot;
        int x, y;
    } cases[] = {
        {"scales/item_1", 10 + 100 + 5 + 30, 20 + 50 + 6 + 20},
        {"scales/item_1/target", 10 + 100 + 200 + 30, 20 + 50 + 0 + 20},
        {"scales/target", 10 + 100 + 30 + 10, 20 + 50 + 40 + 10},
        // A picture's middle at its place on the board, the level's place before the layer record's.
        {"twins/bird", 100 + 30 + 5, 50 + 40 + 5},
        {"twins/kite", 100 + 60 + 10, 50 + 70 + 15},
        {"twins/second_board/bird", 100 + 400 + 30 + 5, 50 + 10 + 40 + 5},
        // A star from its folder's layer record, or the level's.
        {"sky/a", 100 + 15, 8 + 200 + 20},
        {"sky/b", 500 + 10, 8 + 400 + 5},
        // A bee's button rectangle.
        {"rondo/bee_3", 400 + 30, 100 + 20},
        // A swap table's cell, and inside it by an edge, in cells as large as the first block.
        {"swap/y_1/x_1", 300 + 25, 200 + 20},
        {"swap/y_1/x_1/left", 300 + 6, 200 + 20},
        {"swap/y_2/x_3/right", 300 + 100 + 43, 200 + 40 + 20},
        {"swap/y_1/x_2/down", 300 + 50 + 25, 200 + 34},
        {"swap/y_2/x_1/up", 300 + 25, 200 + 40 + 5},
        // A sliding-blocks cell, as high as the first block.
        {"move/cell_2_1", 400 + 60 + 15, 100 + 30 + 15},
        {"move/cell_0_0", 400 + 15, 100 + 15},
        // A pipes tile from the board's offset, and its submit button.
        {"pipes/y_1/x_2", 10 + 100 + 40 + 10, 20 + 50 + 20 + 10},
        {"pipes/submit", 10 + 30 + 30, 20 + 400 + 12},
        // The stand-in board's buttons, centred above the window's bottom edge.
        {"trial/complete", 512, 768 - 300 + 15},
        {"trial/leave", 512, 768 - 265 + 15},
    };
    for (const auto& c : cases) {
        // Boards give the point to click and not a rectangle. Scales/item_1 is the board's 10; 20,
        // the game area's 100; 50, the item's 5; 6 and half its size, 30 and 20: 145, 96.
        const Point at = data_->board("hall", c.spot);
        EXPECT_EQ(at.x, c.x) << c.spot;
        EXPECT_EQ(at.y, c.y) << c.spot;
    }
    // No such spot, one without dimensions, no spot named, no such mini-game, one no object starts.
    for (const char* unknown : {"scales/item_2", "scales/box", "scales", "scales/", "weights/item_1", "loose/item_1",
                                "twins/lamp", "twins/cat", "twins/second_board/", "sky/c", "rondo/bee_4",
                                "rondo/bee_5", "rondo/bee_", "rondo/bee_x", "rondo/circle", "swap/y_3/x_1",
                                "swap/y_1/x_4", "swap/y_0/x_1", "swap/x_1/y_1", "swap/y_1/x_1/middle", "swap/y_1",
                                "move/cell_4_0", "move/cell_0", "move/key", "pipes/y_2/x_0", "pipes/x_0",
                                "pipes/y_0/x_0/left", "trial/ok"})
        EXPECT_THROW(data_->board("hall", unknown), std::runtime_error) << unknown;
}

// A lock's sockets are points of its animation: the game logs them.
TEST_F(WalkthroughPlaces, ALocksSocketsLieWhereTheGameLastLoggedThem) {
    // The type is read from the action of the object that starts the mini-game, as the board's own
    // node does not hold it.
    EXPECT_EQ(data_->board_type("hall", "mask"), "inventory_item_lock");
    EXPECT_EQ(data_->board_type("hall", "sky"), "star_sky");
    // The data cannot place a socket, so asking the board for one throws, and the log has to be
    // used.
    EXPECT_THROW(data_->board("hall", "mask/pebble"), std::runtime_error);
    // The third line must win: the second belongs to another spot with a longer name, and the last
    // two have a word too many or a number too few.
    const std::string log = "[mini_games] Mini-game spot: mask/pebble at 443 275\n"
                            "[mini_games] Mini-game spot: mask/pebble_2 at 1 1\n"
                            "[mini_games] Mini-game spot: mask/pebble at 450 280\n"
                            "[mini_games] Mini-game spot: mask/pebble at 5 5 more\n"
                            "[mini_games] Mini-game spot: mask/pebble at 5\n";
    const std::optional<Point> place = spot_place(log, "mask/pebble");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->x, 450);
    EXPECT_EQ(place->y, 280);
    // A spot the game has not logged, or an empty log, gives an empty result and no exception.
    EXPECT_FALSE(spot_place(log, "mask/marble"));
    EXPECT_FALSE(spot_place("", "mask/pebble"));
}

// A dropped object is clicked where the game last said it came to rest in
// that scene, its picture's opaque middle there.
TEST_F(WalkthroughPlaces, ADroppedObjectIsClickedWhereItLastCameToRestInItsScene) {
    // The fourth line must win. The others are an earlier rest, another scene, an object with a
    // longer name, and two damaged lines that come later but must not count.
    const std::string log = "[drops] Object dropped: ring in hall at 300 400\n"
                            "[drops] Object dropped: ring in cellar at 1 1\n"
                            "[drops] Object dropped: ring_2 in hall at 2 2\n"
                            "[drops] Object dropped: ring in hall at 320 410\n"
                            "[drops] Object dropped: ring in hall at 5 5 more\n"
                            "[drops] Object dropped: ring in hall at 5\n";
    const std::optional<Point> rest = dropped_place(log, "hall", "ring");
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->x, 320);
    EXPECT_EQ(rest->y, 410);
    // The resting place takes over from the layer record's 100; 200. The offset to the opaque
    // pixel, 25 and 10, is worked out from the picture as before.
    const Point ring = data_->object("hall", "ring", rest);
    EXPECT_EQ(ring.x, 320 + 25);
    EXPECT_EQ(ring.y, 410 + 10);
    // Object and scene both have to match: the lamp was not dropped in the hall, and nothing was
    // dropped in the garden.
    EXPECT_FALSE(dropped_place(log, "hall", "lamp"));
    EXPECT_FALSE(dropped_place(log, "garden", "ring"));
    EXPECT_FALSE(dropped_place("", "hall", "ring"));
}

} // namespace

// The runner's LD_PRELOAD (a sanitizer build's runtime and drivers) reaches the
// game only: the X server and the X tools would load it and fail.
TEST(WalkthroughProcesses, OnlyTheGameKeepsTheRunnersPreload) {
    test_kit::ScratchFolder scratch("walkthrough_preload");
    ASSERT_FALSE(scratch.path().empty());
    const char* saved = std::getenv("LD_PRELOAD");
    // The value is copied because setting the variable may overwrite or free the text getenv
    // points to. From there on the pointer only tells whether the variable was set.
    const std::string kept = saved ? saved : "";
    ::setenv("LD_PRELOAD", "libm.so.6", 1);
    for (const bool keep : {false, true}) {
        Launch launch;
        // Without a colon, the shell puts in "unset" only if the variable does not exist. One that
        // was merely emptied would print nothing and fail the check.
        launch.argv = {"sh", "-c", "printf '%s' \"${LD_PRELOAD-unset}\""};
        launch.keep_preload = keep;
        // Each round writes a file of its own, so the second cannot pass on what the first left
        // behind.
        launch.output = scratch / (keep ? "kept.out" : "dropped.out");
        ASSERT_TRUE(run(launch, std::chrono::seconds(10)));
        std::ifstream in(launch.output);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, keep ? "libm.so.6" : "unset") << "keep_preload " << keep;
    }
    // The variable belongs to the whole test process, so later tests and the programs they start
    // must find it as it was, and an absent one has to be absent again, not empty.
    if (saved) ::setenv("LD_PRELOAD", kept.c_str(), 1);
    else ::unsetenv("LD_PRELOAD");
}
