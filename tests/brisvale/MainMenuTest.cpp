// The first screen and the frame step of the game's application, in process
// with the offscreen driver.
#include <DemoCopy.h>
#include <gtest/gtest.h>

#include "DemoSkin.h"

#include <orvex/popcap/resources/ImageResources.h>

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/brisvale/NewPlayerScreen.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/NewOrContinueGameScreen.h"
#include "orvex/brisvale/OptionsScreen.h"
#include "orvex/popcap/Slidebar.h"
#include "orvex/popcap/Animation3dButton.h"
#include "orvex/popcap/EditBox.h"
#include "orvex/popcap/StaticText.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DefaultLogoScreen.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap_game/gui/ButtonWithSpots.h"
#include "orvex/popcap_game/gui/StringPushButtonProp.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/resources/ResourceManifest.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "resources/GroupResourceManager.h"

#include "d3d/framework/D3DImage.h"
#include "sexy/Font.h"
#include "sexy/Graphics.h"
#include "sexy/KeyCodes.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using orvex::brisvale::BrisvaleApp;

// The per-user folder of these tests lies in a scratch folder of the process.
class ScratchUserFolder : public ::testing::Environment {
public:
    // Googletest calls this once before the tests run. The variable is set for the whole process,
    // so DemoMenu reads the same folder back through XDG_DATA_HOME.
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal. folder_ is assigned after the check and stays
        // empty if the folder could not be made.
        char pattern[] = "/tmp/brisvale_menu_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        orvex::popcap::set_path_postfix("Orvexworks/MenuTest/pellark");
    }
    void TearDown() override {
        // The overload with an error code reports a failed removal there instead of throwing, so
        // leftovers in the folder cannot fail the run.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

// Initialising this constant registers the environment during static initialisation, before the
// tests start. Googletest takes ownership of the object and deletes it, so nothing here may do so.
const auto* const scratch_environment = ::testing::AddGlobalTestEnvironment(new ScratchUserFolder);
using orvex::brisvale::MainMenuScreen;

// Rows lie one after another without padding: in an image 1024 wide, (5, 5) is element 5 * 1024 +
// 5 = 5125. Nothing checks the range, so the caller keeps x and y inside the image.
std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

// Runs frames (each calculated and drawn, as the main loop does) until the
// menu shows, for at most a minute of 10 ms frames.
int run_until_shown(BrisvaleApp& app, orvex::popcap::ScreenSystem& screens, const MainMenuScreen& menu) {
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    int frames = 0;
    // The cap stops the loop when the menu does not come up. The returned count does not tell that
    // apart from success, so callers check menu_shown() themselves.
    while (!menu.menu_shown() && frames < 6000) {
        screens.calculate();
        app.mWidgetManager->DrawWidgetsTo(&g);
        ++frames;
    }
    return frames;
}

TEST(MainMenu, WithoutASkinItStillShowsAndItsExitButtonEndsTheMenu) {
    BrisvaleApp app;
    // Declared after the application, the screen system is destroyed before it. The menu gets
    // plain pointers to both, so both have to outlive its use.
    std::unique_ptr<orvex::popcap::ScreenSystem> screens(app.make_screen_system());
    auto* system = dynamic_cast<orvex::brisvale::BrisvaleScreenSystem*>(screens.get());
    ASSERT_NE(system, nullptr);
    auto menu = std::make_shared<MainMenuScreen>(system, &app);
    EXPECT_FALSE(menu->show_logo()) << "logos only once an intro is asked for";
    EXPECT_EQ(menu->resource_group(), "main_menu");
    screens->push(menu);
    EXPECT_TRUE(screens->is_empty()); // the push waits for the next calculate
    run_until_shown(app, *screens, *menu);
    ASSERT_TRUE(menu->menu_shown());
    EXPECT_TRUE(menu->menu_built());
    EXPECT_TRUE(menu->content().is_visible());
    ASSERT_NE(menu->widget(), nullptr);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(menu->widget()));
    ASSERT_NE(menu->button(MainMenuScreen::exit_button).button, nullptr);
    // Popping, like pushing, takes effect in calculate, hence one calculate for each pop. The
    // is_empty() test ends the loop if the menu itself is no longer on the stack.
    while (screens->top() != menu && !screens->is_empty()) {
        screens->pop_top(); // the player screens it opened
        screens->calculate();
    }
    // The handler is called directly, without mouse events. The test's own shared pointer keeps
    // the menu alive after it leaves the stack, so its widget can still be asked about below.
    menu->button(MainMenuScreen::exit_button).button->on_click();
    screens->calculate();
    EXPECT_TRUE(screens->is_empty());
    EXPECT_FALSE(app.mWidgetManager->HasWidget(menu->widget()));
}

// The main menu over the demo's skin (its documents, manifest and groups), in
// a scratch copy of the demo: the property managers write their files back.
class DemoMenu {
public:
    // Builds the whole setting in the order its parts need: an empty user folder, the scratch
    // copy, the working directory, the skin, the screens, then frames until the menu shows. The
    // current folder is remembered first so that the destructor can go back to it. The application
    // must outlive this object.
    explicit DemoMenu(BrisvaleApp& app, bool logos = false) : previous_(std::filesystem::current_path()) {
        // Every test starts without profiles or saved games.
        if (const char* home = std::getenv("XDG_DATA_HOME")) {
            // Everything inside the folder is deleted while the folder itself stays. XDG_DATA_HOME
            // therefore has to point at the scratch folder that ScratchUserFolder made by the time
            // a DemoMenu is constructed.
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(home, error))
                std::filesystem::remove_all(entry.path(), error);
        }
        char pattern[] = "/tmp/brisvale_demo_XXXXXX";
        // A constructor cannot return a failure, so it leaves menu_ null here. That is why the
        // tests begin with an assertion that demo.menu() is not null.
        if (!::mkdtemp(pattern)) return;
        scratch_ = pattern;
        test_kit::copy_demo(BRISVALE_DEMO_DIR, BV_DEMO_PICTURES_DIR, scratch_);
        // The fonts and animations the build makes from the demo's sources.
        std::filesystem::copy(BRISVALE_DEMO_MADE_DIR, scratch_ / "data",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // This has to precede demo_skin::open, which registers relative paths such as
        // "xml/properties.xml". The resource folders below and the pictures the tests decode, such
        // as "data/gui/options/background.png", are relative too.
        std::filesystem::current_path(scratch_);
        // The property managers over the demo's documents, as the start-up makes them.
        selecter_ = demo_skin::open(app);
        screens_.reset(app.make_screen_system());
        auto* system = dynamic_cast<orvex::brisvale::BrisvaleScreenSystem*>(screens_.get());
        resources_ = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        resources_->scan_folders();
        system->session()->set_resources(resources_);
        menu_ = std::make_shared<MainMenuScreen>(system, &app);
        // The call is what turns show_logo() on. It comes before the push, so the first calculate
        // already finds the intro asked for.
        if (logos) menu_->set_intro("");
        screens_->push(menu_);
        screens_->calculate();
        // Taken after exactly one calculate, which carries out the push. Once run_until_shown
        // returns, a logo screen has already gone and could not be seen on the stack any more.
        first_top_ = screens_->top();
        frames_ = run_until_shown(app, *screens_, *menu_);
    }
    ~DemoMenu() {
        // The release runs against the order of construction. The saved screen goes first so that
        // this pointer does not keep it alive beyond the screen system; the screens and resources
        // go before the skin is closed. After an early return from the constructor the pointers
        // are null, hence the test on screens_.
        first_top_.reset();
        if (screens_) screens_->clear();
        menu_.reset();
        screens_.reset();
        resources_.reset();
        demo_skin::close();
        selecter_.reset();
        // The process leaves the scratch folder before that folder is removed, and the next test
        // starts from the original directory again.
        std::filesystem::current_path(previous_);
        std::error_code error;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, error);
    }
    const std::shared_ptr<MainMenuScreen>& menu() const { return menu_; }
    orvex::popcap::ScreenSystem* screens() const { return screens_.get(); }
    // The top screen after the first frame.
    const std::shared_ptr<orvex::screens::Screen>& first_top() const { return first_top_; }
    int frames() const { return frames_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path scratch_;
    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter_;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources_;
    std::unique_ptr<orvex::popcap::ScreenSystem> screens_;
    std::shared_ptr<MainMenuScreen> menu_;
    // Holds a share of the screen, so the intro test can still look at its type after it has left
    // the stack.
    std::shared_ptr<orvex::screens::Screen> first_top_;
    int frames_ = 0;
};

TEST(MainMenu, OverTheDemoAFirstPlayerTypesANameAndTheMenuShowsItsButtons) {
    BrisvaleApp app;
    // Set before the menu is built, because the version line is expected to read "Version 1.000"
    // further down.
    app.mProductVersion = "1.000";
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    const std::shared_ptr<MainMenuScreen>& menu = demo.menu();
    ASSERT_TRUE(menu->menu_shown());
    EXPECT_EQ(menu->control()->dimensions(), orvex::math::Dimensions2<int>(1024, 768));
    demo.screens()->calculate();
    // No profile yet: the new-player screen, which cannot be left without a name.
    auto new_player = std::dynamic_pointer_cast<orvex::brisvale::NewPlayerScreen>(demo.screens()->top());
    ASSERT_NE(new_player, nullptr);
    EXPECT_EQ(new_player->dimensions(), orvex::math::Dimensions2<int>(560, 300)) << "its background's size";
    ASSERT_NE(new_player->edit_box().GetFont(), nullptr) << "the demo's font";
    new_player->edit_box().set_text(L"Wren");
    // A frame runs between typing the name and looking at the button, so the check also holds if
    // the button's state is brought up to date in calculate.
    demo.screens()->calculate();
    ASSERT_TRUE(new_player->ok_button().is_enabled());
    new_player->ok_button().on_click();
    demo.screens()->calculate();
    EXPECT_EQ(demo.screens()->top(), menu);

    // The buttons take their pictures' sizes; the start button plays its animation.
    for (auto index : {MainMenuScreen::high_scores_button, MainMenuScreen::options_button, MainMenuScreen::exit_button})
        EXPECT_EQ(menu->button(index).button->dimensions(), orvex::math::Dimensions2<int>(240, 50));
    auto* start = dynamic_cast<orvex::popcap::Animation3dButton*>(menu->button(MainMenuScreen::start_button).button.get());
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start->animation(0), nullptr);
    EXPECT_TRUE(start->resets_time_on_state_change());
    ASSERT_NE(menu->version(), nullptr);
    EXPECT_NE(menu->version()->font(), nullptr);
    EXPECT_EQ(menu->version()->text(), L"Version 1.000");
    ASSERT_NE(menu->copyright(), nullptr);
    EXPECT_NE(menu->copyright()->font(), nullptr) << "data/fonts/maenan_7w.txt";
    EXPECT_TRUE(menu->logoff_button()->is_visible());
    EXPECT_EQ(menu->logoff_button()->label(), L"Not Wren? Change player");
    EXPECT_TRUE(menu->has_preload_thread());

    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    app.mWidgetManager->DrawWidgetsTo(&g);
    // The expected colours come from the picture file itself, so the test holds no colour table of
    // the background. The mask 0xFFFFFF drops the alpha byte, which may differ between the file
    // and the drawn image.
    const auto background = Sexy::decode_memory_image("data/gui/main_menu/background.png");
    ASSERT_TRUE(background && background->GetBits());
    const auto picture = [&](int x, int y) { return background->GetBits()[y * background->mWidth + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(image, 5, 5) & 0xFFFFFF, picture(5, 5)) << "the demo's background picture";
    // The point lies 5 pixels inside the button's left edge and halfway down its 50 pixels of
    // height. A colour different from the background there shows that the button was really drawn
    // over it.
    EXPECT_NE(pixel(image, 392 + 5, 410 + 25) & 0xFFFFFF, picture(392 + 5, 410 + 25)) << "the high-scores button";
    // The title of the background picture stays in sight above the buttons: the gold stem of its B.
    const std::uint32_t stroke = pixel(image, 314, 170) & 0xFFFFFF;
    EXPECT_EQ(stroke, picture(314, 170)) << "a stroke of the title";
    // With the alpha byte masked off, the shift by 16 leaves red alone, which has to exceed 0xC8,
    // or 200 of 255. The equality above would also hold if the picture had no title at this point;
    // this check rules that out.
    EXPECT_GT(stroke >> 16, 0xC8u) << std::hex << stroke << ": gold, not the sky";
    for (auto index : {MainMenuScreen::start_button, MainMenuScreen::high_scores_button, MainMenuScreen::options_button,
                       MainMenuScreen::exit_button})
        EXPECT_GE(menu->button(index).button->absolute_position().y, 240) << "below the title, button " << index;
}

// The options' volume sliders draw only their thumb: the demo's options
// picture draws the groove each one runs along, end to end.
TEST(MainMenu, OverTheDemoTheOptionsShowTheGrooveOfEachSlider) {
    BrisvaleApp app;
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    const std::shared_ptr<MainMenuScreen>& menu = demo.menu();
    demo.screens()->calculate();
    auto new_player = std::dynamic_pointer_cast<orvex::brisvale::NewPlayerScreen>(demo.screens()->top());
    ASSERT_NE(new_player, nullptr);
    new_player->edit_box().set_text(L"Wren");
    demo.screens()->calculate();
    new_player->ok_button().on_click();
    demo.screens()->calculate();
    menu->open_options();
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    // The frames all draw into the same image, and the comparisons below look at what the last one
    // left there.
    for (int i = 0; i < 100; ++i) { // its fade ends
        demo.screens()->calculate();
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    const auto& options = menu->options_screen();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(demo.screens()->top(), options);
    // A slider's mX and mY count from the corner of the options control, as the background picture
    // does. They index the picture directly, while a pixel of the whole screen needs this origin
    // added.
    const auto origin = options->control()->absolute_position();
    // The options picture, drawn at the control's corner.
    const auto background = Sexy::decode_memory_image("data/gui/options/background.png");
    ASSERT_TRUE(background && background->GetBits());
    const auto picture = [&](int x, int y) { return background->GetBits()[y * background->mWidth + x] & 0xFFFFFF; };
    const auto brightness = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    for (auto which : {orvex::brisvale::OptionsScreen::sfx_slider, orvex::brisvale::OptionsScreen::music_slider}) {
        const orvex::popcap::Slidebar& slider = options->slider(which);
        const int y = slider.mY + slider.mHeight / 2;
        // The thumb covers at most one end.
        const int thumb = slider.mX + static_cast<int>(slider.GetValue() * (slider.mWidth - 18));
        for (const int x : {slider.mX + 2, slider.mX + slider.mWidth / 2, slider.mX + slider.mWidth - 3}) {
            if (x >= thumb - 1 && x <= thumb + 18) continue;
            const std::uint32_t groove = picture(x, y);
            EXPECT_EQ(pixel(image, origin.x + x, origin.y + y) & 0xFFFFFF, groove) << "slider " << which << " at " << x;
            // Brightness is the sum of three channels, 0 to 765, so a margin of 150 means 50 a
            // channel on average. The second sample is taken 12 rows higher, off the groove.
            // Without this check a picture that has no groove at all would pass the equality
            // above.
            EXPECT_LT(brightness(groove) + 150, brightness(picture(x, y - 12)))
                << "a dark groove on the paper, slider " << which << " at " << x;
        }
    }
}

// Runs frames, each calculated and drawn, until the predicate holds (at most 3000).
template <class Pred>
bool run_until(BrisvaleApp& app, orvex::popcap::ScreenSystem& screens, Pred pred) {
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    // The predicate is asked before each frame, so no frame runs if it holds at the start.
    for (int i = 0; i < 3000 && !pred(); ++i) {
        screens.calculate();
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    // The predicate is asked once more here, after the loop may already have seen it hold. One
    // that counts its calls must therefore stay true once it has become true.
    return pred();
}

// A window button's rectangle is its skin node's: without "dimensions" there
// it would answer only in a 50 x 50 corner of its style's picture.
void expect_window_buttons_cover_their_picture(const std::string& node, std::initializer_list<const char*> buttons) {
    for (const char* name : buttons) {
        const std::string path = node + "/" + name;
        // The same path is read in two ways: the holder gives the rectangle the button will answer
        // in, and the property holder below gives its style. For the node "root/gui/options" and
        // the name "ok" the path is "root/gui/options/ok".
        const orvex::popcap::RectanglePropertyHolder holder(path, orvex::popcap::common_property_manager_id);
        orvex::popcap::PopCapPropertyHolder button(path, orvex::popcap::common_property_manager_id);
        // A button without a "skin_id" falls back to the style "simple", whose picture is named by
        // "root/common/window_buttons/simple/back".
        orvex::popcap::PopCapPropertyHolder back("root/common/window_buttons/" + button.property("skin_id", "simple") +
                                                     "/back",
                                                 orvex::popcap::common_property_manager_id);
        const auto picture = Sexy::decode_memory_image("data/gui/" + back.property("normal_image", "") + ".png");
        // A failed fatal assertion leaves this helper but not the test that called it, so the
        // remaining names go unchecked while the test carries on.
        ASSERT_TRUE(picture) << path;
        EXPECT_EQ(holder.dimensions(), (orvex::math::Dimensions2<int>{picture->mWidth, picture->mHeight})) << path;
    }
}

// The buttons of a pop-up stand apart from one another and clear of its
// 6-pixel frame, each with at least 6 pixels of the inside around it.
void expect_buttons_clear_of_the_frame(const orvex::popcap::BasicScreen& screen,
                                       std::initializer_list<const orvex::popcap::Control*> buttons) {
    // Together they keep a button 12 pixels from the outer edge. In a screen 560 wide, a button
    // 100 wide may start anywhere from x = 12 to x = 448.
    constexpr int frame = 6, room = 6;
    const auto size = screen.dimensions();
    std::vector<std::pair<orvex::math::Point2<int>, orvex::math::Dimensions2<int>>> seen;
    for (const orvex::popcap::Control* button : buttons) {
        ASSERT_NE(button, nullptr);
        const auto at = button->position();
        const auto extent = button->dimensions();
        EXPECT_GE(at.x, frame + room) << "left of button at " << at.x;
        EXPECT_GE(at.y, frame + room);
        EXPECT_LE(at.x + extent.width, size.width - frame - room) << "right of button at " << at.x;
        EXPECT_LE(at.y + extent.height, size.height - frame - room);
        // Comparing with the buttons already seen covers each pair once. A pair passes if 6 pixels
        // separate it on any one side, so buttons may share a row or a column: next to one at x =
        // 12 that is 100 wide, a button in the same row passes at x = 118 and fails at 117.
        for (const auto& [other, other_extent] : seen)
            EXPECT_TRUE(at.x >= other.x + other_extent.width + room || other.x >= at.x + extent.width + room ||
                        at.y >= other.y + other_extent.height + room || other.y >= at.y + extent.height + room)
                << "buttons at " << other.x << " and " << at.x << " touch";
        seen.emplace_back(at, extent);
    }
}

// A click of the mouse a few pixels inside the right end of a button, through the widget manager.
void click_right_end(BrisvaleApp& app, const orvex::popcap::Control& button) {
    // For a button of 240 x 50 at (392, 410) the click lands at (626, 435). Going through the
    // widget manager tests that the button is really hit there, which calling on_click() would
    // not.
    const auto at = button.absolute_position();
    const int x = at.x + button.dimensions().width - 6, y = at.y + button.dimensions().height / 2;
    app.mWidgetManager->MouseMove(x, y);
    app.mWidgetManager->MouseDown(x, y, 1);
    app.mWidgetManager->MouseUp(x, y, 1);
}

TEST(MainMenu, OverTheDemoStartFadesIntoTheHallAndContinueLoadsTheSavedGame) {
    orvex::brisvale::register_game_classes();
    BrisvaleApp app;
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    const std::shared_ptr<MainMenuScreen>& menu = demo.menu();
    auto* system = dynamic_cast<orvex::brisvale::BrisvaleScreenSystem*>(demo.screens());
    // Both plain pointers belong to the screen system that demo owns and are good only while demo
    // lives.
    auto* session = dynamic_cast<orvex::brisvale::BrisvaleGameSession*>(system->session().get());
    demo.screens()->calculate();
    auto new_player = std::dynamic_pointer_cast<orvex::brisvale::NewPlayerScreen>(demo.screens()->top());
    ASSERT_NE(new_player, nullptr);
    new_player->edit_box().set_text(L"Wren");
    demo.screens()->calculate();
    new_player->accept();
    demo.screens()->calculate();
    ASSERT_EQ(demo.screens()->top(), menu);

    // No saved game yet: start fades straight into a new game of the first scene.
    menu->on_start_clicked();
    // The screen, the game and the scene are looked up afresh on each call, since they do not
    // exist yet when the waiting starts and the second use below meets a newly loaded game. The
    // null checks come before the uses they protect.
    const auto in_hall = [&] {
        auto* screen = dynamic_cast<orvex::brisvale::BrisvaleGameScreen*>(system->game_screen().get());
        auto game = boost::dynamic_pointer_cast<orvex::brisvale::BrisvaleGame>(session->game());
        return screen && demo.screens()->top() == system->game_screen() && !screen->is_loading() && game &&
               game->current_scene() && game->current_scene()->name() == "hall";
    };
    ASSERT_TRUE(run_until(app, *demo.screens(), in_hall));
    EXPECT_FALSE(menu->has_preload_thread()) << "its resources went to the new game";

    // Save and exit from the game menu brings the menu back.
    boost::dynamic_pointer_cast<orvex::brisvale::BrisvaleGame>(session->game())->set_clock(5000.0f);
    auto* game_screen = dynamic_cast<orvex::brisvale::BrisvaleGameScreen*>(system->game_screen().get());
    // The key goes through the widget manager as a real one would, and the calculate after it lets
    // the game menu reach the stack.
    app.mWidgetManager->KeyDown(Sexy::KEYCODE_ESCAPE);
    demo.screens()->calculate();
    ASSERT_NE(game_screen->game_menu(), nullptr);
    // Every window button answers across its whole picture, up to its right end.
    const auto menu_screen = game_screen->game_menu();
    expect_window_buttons_cover_their_picture("root/gui/game_menu", {"resume", "options", "save_and_exit"});
    expect_buttons_clear_of_the_frame(*menu_screen, {menu_screen->resume_button(), menu_screen->options_button(),
                                                     menu_screen->save_and_exit_button()});
    // This reads only the skin documents and pictures, so the options screen need not be open.
    expect_window_buttons_cover_their_picture("root/gui/options", {"ok", "cancel"});
    // The counter is false for its first 100 calls and so lets 100 frames run; the 101st call ends
    // the loop and the closing call in run_until still returns true. The lambda must be mutable to
    // keep its count.
    run_until(app, *demo.screens(), [frames = 0]() mutable { return ++frames > 100; }); // its fade ends
    click_right_end(app, *menu_screen->save_and_exit_button());
    // Both conditions are needed: the menu has to be back on top and the session has to have let
    // go of its game before the saved game is looked for.
    ASSERT_TRUE(run_until(app, *demo.screens(), [&] { return demo.screens()->top() == menu && !session->game(); }));
    ASSERT_TRUE(orvex::brisvale::has_saved_game(session->user()));

    // Start again: the player is asked, and "continue" loads the saved game.
    menu->on_start_clicked();
    demo.screens()->calculate();
    auto question = std::dynamic_pointer_cast<orvex::brisvale::NewOrContinueGameScreen>(demo.screens()->top());
    ASSERT_NE(question, nullptr);
    expect_window_buttons_cover_their_picture("root/gui/new_or_continue_game", {"new", "continue", "cancel"});
    expect_buttons_clear_of_the_frame(*question, {question->new_button(), question->continue_button(), question->cancel_button()});
    run_until(app, *demo.screens(), [frames = 0]() mutable { return ++frames > 100; });
    click_right_end(app, *question->continue_button());
    ASSERT_TRUE(run_until(app, *demo.screens(), in_hall));
    // The comparison is "at least" because the clock may run on during the frames it takes to
    // reach the hall. The value 5000 was set before saving to tell the two games apart.
    EXPECT_GE(boost::dynamic_pointer_cast<orvex::brisvale::BrisvaleGame>(session->game())->clock(), 5000.0f)
        << "the saved game's clock, not a new game's";
    // The game leaves the session while the screens, the resources and the skin still exist; the
    // destructor of demo takes those away next.
    session->detach_game();
    demo.screens()->calculate();
}

TEST(MainMenu, AskedForTheIntroItPushesTheLogoScreenBeforeTheMenu) {
    BrisvaleApp app;
    // It must be set before DemoMenu is constructed, because that constructor already runs the
    // frames in which the logos are shown.
    app.mLastUpdateStepMs = 10; // the logos' frame time
    DemoMenu demo(app, true);
    ASSERT_NE(demo.menu(), nullptr);
    EXPECT_TRUE(demo.menu()->show_logo());
    EXPECT_NE(std::dynamic_pointer_cast<orvex::popcap::DefaultLogoScreen>(demo.first_top()), nullptr)
        << "the logo screen is pushed over the menu";
    ASSERT_TRUE(demo.menu()->menu_shown());
    EXPECT_EQ(std::dynamic_pointer_cast<orvex::popcap::DefaultLogoScreen>(demo.screens()->top()), nullptr)
        << "the logo screen has gone";
    EXPECT_NE(demo.menu()->button(MainMenuScreen::start_button).button, nullptr);
}

// The same menu drawn through the 3D interface into a render target.
TEST(MainMenu, DrawsTheSameThroughThe3DInterface) {
    BrisvaleApp app;
    app.mIs3D = true;
    // The 3D wish is set before the window is made, and Drawing3D() then tells whether it was
    // granted. A display without a device skips the test instead of failing it.
    app.MakeWindow();
    if (!app.Drawing3D()) GTEST_SKIP() << "no device on this display";
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    // No calculate runs between the two drawings, so both show the same moment of fades and
    // animations and can be compared pixel by pixel.
    Sexy::MemoryImage soft(app.mWidth, app.mHeight);
    {
        Sexy::Graphics g(&soft);
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    Sexy::RTImage hard;
    hard.Create(app.mWidth, app.mHeight);
    ASSERT_TRUE(hard.is_valid());
    hard.begin_draw();
    {
        // The inner block ends the life of this Graphics before end_draw closes the target it
        // draws on.
        Sexy::Graphics g(&hard);
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    hard.end_draw();
    // Opaque pictures go into R5G6B5 textures: channels may lose up to 7.
    auto differs = [](std::uint32_t a, std::uint32_t b) {
        // The shifts 0, 8 and 16 visit blue, green and red; alpha is left out. A channel cut to
        // five bits turns 0xFF into 0xF8, a loss of 7, which the limit of 8 lets through.
        for (int s = 0; s < 24; s += 8) {
            const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
            if (d > 8 || d < -8) return true;
        }
        return false;
    };
    const std::uint32_t* a = soft.GetBits();
    const std::uint32_t* b = hard.GetBits();
    int differing = 0;
    // The bool counts as 0 or 1, so a pixel is counted once however many of its channels differ.
    for (int i = 0; i < app.mWidth * app.mHeight; ++i) differing += differs(a[i], b[i]);
    // One plain background point has to agree in any case, as the count below would forgive it.
    // For 1024 x 768 pixels that limit is 786, enough for a few edge pixels but not for a missing
    // button.
    EXPECT_FALSE(differs(b[5 * app.mWidth + 5], a[5 * app.mWidth + 5]));
    EXPECT_LT(differing, app.mWidth * app.mHeight / 1000) << "pixels that differ by more than 8";
}

TEST(MainMenu, FrameStepRunsInTheWidgetUpdateAndAsksForShutdownWithoutScreens) {
    BrisvaleApp app;
    EXPECT_EQ(app.step_time_ms(), 10);
    EXPECT_TRUE(app.has_no_screens());
    EXPECT_FALSE(app.mShutdown);
    // The value differs from the initial 10, so the check after UpdateFrame shows that the frame
    // step took it over. With no screens on the stack, the same step asks for the shutdown.
    app.mLastUpdateStepMs = 17;
    app.mWidgetManager->UpdateFrame();
    EXPECT_EQ(app.step_time_ms(), 17);
    EXPECT_TRUE(app.mShutdown);
}

TEST(MainMenu, DeveloperKeysActOnlyInDesignOrCheatMode) {
    namespace cv = orvex::popcap::config_values;
    BrisvaleApp app;
    // The first three members are the situation and key the input; acts is the expected return
    // value, and multiplier the speed expected afterwards when starting from 1.0.
    struct Case {
        bool design, cheat, control;
        int key;
        bool acts;
        double multiplier;
    };
    const Case cases[] = {
        {false, false, true, Sexy::KEYCODE_ADD, false, 1.0},
        {true, false, true, Sexy::KEYCODE_ADD, true, 2.0},
        {false, true, true, Sexy::KEYCODE_SUBTRACT, true, 0.5},
        {true, false, false, Sexy::KEYCODE_ADD, false, 1.0}, // Ctrl is needed
        {true, false, false, Sexy::KEYCODE_F9, false, 1.0},  // no window library: F9 does nothing
        {false, false, false, Sexy::KEYCODE_F9, false, 1.0},
    };
    for (const Case& c : cases) {
        // Both flags are written in each case, so none carries over from the row before. The
        // load() calls below bring the stored values into the config objects. The last row has
        // both flags off, which is how later tests in the process find them.
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), c.design);
        orvex::popcap::app_config().set(cv::debug_cheat_enabled.path(), c.cheat);
        cv::debug_design_mode.load();
        cv::debug_cheat_enabled.load();
        // Without this reset the cases would build on one another: the third row would halve the
        // 2.0 left by the second and give 1.0 instead of 0.5.
        app.mUpdateMultiplier = 1.0;
        EXPECT_EQ(app.developer_key(c.key, c.control), c.acts) << c.design << c.cheat << c.control << c.key;
        EXPECT_DOUBLE_EQ(app.mUpdateMultiplier, c.multiplier) << c.design << c.cheat << c.control << c.key;
    }
}

} // namespace

TEST(GameApp, RegistersALoaderForEveryResourceType) {
    BrisvaleApp app;
    // The managers are created before the loaders are registered, in the same order as
    // demo_skin::open. No skin or demo document is needed for this check.
    app.create_resource_managers();
    app.register_resource_loaders();
    orvex::resources::GroupResourceManager* manager = orvex::resources::resource_manager();
    ASSERT_NE(manager, nullptr);
    for (const char* type : {"sexy::image", "sexy::font", "a3d::animation", "orvex::popcap::sound"})
        EXPECT_TRUE(manager->has_loader(type)) << type;
}
