// The demo's game played in process with the offscreen driver: the game is
// attached (as the main menu will do), its scene entered loading behind the
// progress picture, then shown under the game screen's panel, a text cursor shown over the pipes box, an item taken into its
// slot, the game menu opened with Esc and left by save and exit; in design
// mode the developer keys reach the test libraries, F1 mails the save, and the
// property window library's context menu adds an empty object and tests an action.
// Closing the window saves a running game and gives the survey its chance.
#include <gtest/gtest.h>

#include "DemoGameFixture.h"
#include "DemoSkin.h"

#include "../design_tools/libraries/LibraryScripts.h"
#include "../kit/DeveloperLibraryHook.h"
#include "../properties/luadebug/LuaDebugScript.h"

#include "orvex/brisvale/ActionsDebugger.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/brisvale/MfcExtentions.h"
#include "orvex/lua_debug_wnd/DebugLuaWndCallback.h"
#include "orvex/popcap/ConfigValues.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/OptionsScreen.h"
#include "orvex/brisvale/InterfaceControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/TextCursorDrawers.h"
#include "orvex/popcap/BasicButton.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/properties/PropertyHolder.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap_game/GameFolders.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap_game/gui/LoadingScreen.h"
#include "orvex/popcap_game/logic/Events.h"

#include "sexy/Graphics.h"
#include "sexy/ImageLib.h"
#include "sexy/KeyCodes.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

#include <appkit/AppKit.h>
#include <boost/make_shared.hpp>
#include <resources/GroupResourceManager.h>

#include <orvex/prop_wnd/PropertyWndInterface.h>
#include <win/loader.h>
#include <win/shell.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
namespace popcap = orvex::popcap;
namespace cv = orvex::popcap::config_values;

using demo_game::DemoGame;

TEST_F(DemoGame, EntersTheHallUnderThePanelOpensTheMenuWithEscapeAndLeavesBySaveAndExit) {
    auto& grm = hold_loaders();
    start_game();
    const auto& user = user_;
    bv::BrisvaleGameScreen* game_screen = screen();
    ASSERT_NE(game_screen, nullptr);
    for (int i = 0; i < 3000 && (screens_->top() != screens_->game_screen() || !game_screen->is_loading()); ++i)
        frame();
    ASSERT_EQ(screens_->top(), screens_->game_screen());
    ASSERT_TRUE(game_screen->is_loading()) << "the hall's group is waited for";
    ASSERT_TRUE(game_->current_scene());
    EXPECT_EQ(game_->current_scene()->name(), "hall");

    // Loading: the progress picture fills the screen, its bar's red outline in the middle, the panel hidden.
    ASSERT_NE(game_screen->progress_renderable(), nullptr);
    frame();
    frame();
    EXPECT_TRUE(game_screen->is_loading());
    EXPECT_EQ(pixel(612, 380), 0xFF0000u) << "the bar's right edge";
    EXPECT_EQ(pixel(500, 374), 0xFF0000u) << "the bar's top edge";
    EXPECT_EQ(pixel(500, 720), 0xFFFFFFu) << "the panel behind the picture's fill (the graphics' white)";
    EXPECT_EQ(pixel(300, 300), 0xFFFFFFu) << "and the scene";
    EXPECT_FALSE(game_screen->interface_control().is_visible());

    // The loaders' work done, the next frame takes the picture away.
    while (!grm.is_loaded()) grm.load_step();
    for (int i = 0; i < 100 && game_screen->is_loading(); ++i) frame();
    EXPECT_FALSE(game_screen->is_loading());
    EXPECT_EQ(game_screen->progress_renderable(), nullptr);
    frame();
    leave_welcome();
    ASSERT_FALSE(HasFatalFailure());

    // The panel: its background strip and its two buttons from the demo's skin.
    const auto& panel = game_screen->interface_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(game_screen->interface_control().is_visible());
    ASSERT_NE(panel->background_picture(), nullptr);
    EXPECT_EQ(pixel(500, 720), picture_pixel("data/gui/interface/background.png", 500, 720 - 688));
    ASSERT_NE(panel->menu_button(), nullptr);
    EXPECT_EQ(panel->menu_button()->position(), (orvex::math::Point2<int>{930, 708}));
    EXPECT_EQ(pixel(935, 730), picture_pixel("data/gui/buttons/menu_button_normal.png", 935 - 930, 730 - 708));
    auto* bv_panel = dynamic_cast<bv::BVInterfaceControl*>(panel.get());
    ASSERT_NE(bv_panel, nullptr);
    EXPECT_EQ(bv_panel->inventory_button().position(), (orvex::math::Point2<int>{14, 698}));
    EXPECT_EQ(pixel(40, 720), picture_pixel("data/gui/buttons/inventory_button_normal.png", 40 - 14, 720 - 698));

    // Over the pipes box the cursor is its text caption.
    app_.mWidgetManager->MouseMove(470, 530);
    frame();
    const auto caption = std::dynamic_pointer_cast<bv::TextCursorImageDrawer>(app_.mCursorDrawers[Sexy::CURSOR_CUSTOM]);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->image(), nullptr);
    EXPECT_GT(caption->image()->GetWidth(), 0);

    // A click on the block takes it: it flies into the first slot.
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_NE(inventory, nullptr);
    app_.mWidgetManager->MouseMove(730, 604);
    frame();
    app_.mWidgetManager->MouseDown(730, 604, 1);
    app_.mWidgetManager->MouseUp(730, 604, 1);
    frame();
    EXPECT_EQ(inventory->pending_entries().size(), 1u) << "in the air";
    for (int i = 0; i < 300 && inventory->find_item("block_9") < 0; ++i) frame();
    EXPECT_EQ(inventory->find_item("block_9"), 0);

    // Esc opens the game menu over the game.
    app_.mWidgetManager->KeyDown(Sexy::KEYCODE_ESCAPE);
    frame();
    const std::shared_ptr<bv::GameMenuScreen> menu = game_screen->game_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(screens_->top(), menu);
    // Save and exit: the game is saved and leaves the session.
    menu->choose(bv::GameMenuScreen::save_and_exit);
    frame();
    frame();
    EXPECT_TRUE(fs::exists(bv::saved_game_file_name(*user, 0)));
    EXPECT_FALSE(screens_->game_attached());
    EXPECT_EQ(screens_->session()->game(), nullptr);
}

// A design-mode run with the developers' test libraries beside the program:
// F10 shows and hides the actions debugger; F8 shows and hides the Lua
// window; F1 in a window mails the save and a screenshot into the outbox and
// leaves no temporary file; a clicked object's action reaches the debugger.
TEST_F(DemoGame, DesignModeKeysReachTheDeveloperLibrariesAndF1MailsTheSave) {
    const auto set = [](auto& value, const auto& v) {
        popcap::app_config().set(value.path(), v);
        value.load();
    };
    set(cv::debug_design_mode, true);
    set(cv::debug_saved_game_mailer, true);
    popcap::app_config().set_text(cv::debug_saved_game_mailer_address.path(), "qa@example.com");
    cv::debug_saved_game_mailer_address.load();
    fs::create_directories(scratch_ / "tmp");
    const char* tmp = std::getenv("TMPDIR");
    const std::string saved_tmp = tmp ? tmp : "";
    ::setenv("TMPDIR", (scratch_ / "tmp").c_str(), 1);
    win::set_per_user_folder((scratch_ / "user").string());
    app_.mIsWindowed = true;
    bv::ActionsDebugger::release_instance();
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    {
        devlib_test::Hook hook;
        devlib_test::ActionsDebuggerScript debugger;
        devlib_test::LuaDebugScript lua;
        hook.script("actions_debugger", &debugger, &debugger.log);
        hook.script("LuaDebug", &lua, &lua.log);
        hook.refuse("property_wnd");

        enter_hall();
        ASSERT_FALSE(HasFatalFailure());
        app_.mWidgetManager->KeyDown(static_cast<Sexy::KeyCode>(121));
        frame();
        EXPECT_EQ(std::count(debugger.log.begin(), debugger.log.end(), "show"), 1);
        app_.mWidgetManager->KeyDown(static_cast<Sexy::KeyCode>(121));
        frame();
        EXPECT_EQ(std::count(debugger.log.begin(), debugger.log.end(), "hide"), 1);

        screens_->on_window_message(256, 119, 0);
        EXPECT_TRUE(orvex::lua_debug_wnd::DebugLuaWndCallback::instance().is_shown());
        screens_->on_window_message(256, 119, 0);
        EXPECT_FALSE(orvex::lua_debug_wnd::DebugLuaWndCallback::instance().is_shown());
        EXPECT_EQ(std::count(lua.log.begin(), lua.log.end(), "show"), 1);
        EXPECT_EQ(std::count(lua.log.begin(), lua.log.end(), "hide"), 1);

        app_.mWidgetManager->KeyDown(static_cast<Sexy::KeyCode>(112));
        frame();
        std::vector<std::string> attachments;
        std::error_code error;
        for (const auto& mail : fs::directory_iterator(scratch_ / "user" / "outbox", error)) {
            EXPECT_TRUE(fs::exists(mail.path() / "message.txt"));
            for (const auto& file : fs::directory_iterator(mail.path())) {
                if (file.path().filename() != "message.txt") attachments.push_back(file.path().extension().string());
                if (file.path().extension() != ".jpg") continue;
                const ImageLib::ImagePtr screenshot = ImageLib::GetJPEGImage(file.path().string());
                ASSERT_TRUE(screenshot) << "the screen captured";
                EXPECT_EQ(screenshot->mWidth, app_.mWidth);
                EXPECT_EQ(screenshot->mHeight, app_.mHeight);
            }
        }
        std::sort(attachments.begin(), attachments.end());
        EXPECT_EQ(attachments, (std::vector<std::string>{".jpg", ".sav"}));
        EXPECT_TRUE(fs::is_empty(scratch_ / "tmp")) << "no temporary file stays";

        // The scene's start and a click on the pipes box ran actions: each was traced.
        leave_welcome();
        ASSERT_FALSE(HasFatalFailure());
        app_.mWidgetManager->MouseMove(470, 530);
        frame();
        app_.mWidgetManager->MouseDown(470, 530, 1);
        app_.mWidgetManager->MouseUp(470, 530, 1);
        frame();
        const auto traced = [&debugger](const std::string& action, const std::string& name) {
            return std::count_if(debugger.log.begin(), debugger.log.end(), [&](const std::string& line) {
                return line.rfind("trace " + action + " ", 0) == 0 && line.find(" name=" + name + " ") != std::string::npos;
            });
        };
        EXPECT_EQ(traced("start_mini_game", "pipes"), 1) << ::testing::PrintToString(debugger.log);
        EXPECT_EQ(traced("add_diary_record", "hall"), 1) << "the scene's start";

        bv::ActionsDebugger::release_instance();
        orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    }
    if (tmp) ::setenv("TMPDIR", saved_tmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    set(cv::debug_saved_game_mailer, false);
    set(cv::debug_design_mode, false);
}

// Closing the window: a game with its player is saved first; the window
// closes unless the survey screen was pushed in its place.
struct CloseCase {
    const char* name;
    bool user, game, survey;
    bool saved, closes;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class DemoGameClose : public DemoGame, public ::testing::WithParamInterface<CloseCase> {
protected:
    void TearDown() override {
        orvex::popcap_game::gui::survey_enabled() = false;
        orvex::popcap_game::gui::release_survey_screen();
        DemoGame::TearDown();
    }
};

TEST_P(DemoGameClose, SavesARunningGameThenClosesUnlessTheSurveyWasPushed) {
    const CloseCase& c = GetParam();
    const auto ann = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    if (c.user) screens_->session()->set_user(ann);
    if (c.game) {
        game_ = boost::make_shared<bv::BrisvaleGame>();
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(0));
        screens_->session()->attach_game(game_, 1);
        frame();
    }
    if (c.survey) {
        fs::copy_file("data/gui/interface/background.png", "survey.png");
        orvex::popcap_game::gui::survey_enabled() = true;
    }
    const std::string saved = bv::saved_game_file_name(*ann, 0);
    fs::remove(saved); // entering the scene saved already

    EXPECT_EQ(bv::BrisvaleApp::may_close(screens_.get()), c.closes);
    EXPECT_EQ(fs::exists(saved), c.saved);
    const auto survey = orvex::popcap_game::gui::survey_screen();
    EXPECT_EQ(survey != nullptr, c.survey);
    if (c.survey) {
        ASSERT_NE(survey, nullptr);
        screens_->calculate();
        EXPECT_EQ(screens_->top(), survey) << "in the game's place";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoGameClose,
                         ::testing::Values(CloseCase{"game_and_player", true, true, false, true, true},
                                           CloseCase{"game_without_player", false, true, false, false, true},
                                           CloseCase{"player_without_game", true, false, false, false, true},
                                           CloseCase{"survey_after_the_save", true, true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The property window library asks the game for its context menu through the
// callback it was handed: the main menu's entries add an empty object to the
// hall (a transparent pixel in the copied data folder, the scene restarted
// with it) and report whether one of the hall's actions would run.
TEST_F(DemoGame, DesignModePropertyWindowMenuAddsAnEmptyObjectAndTestsAnAction) {
    const auto set_design_mode = [](bool on) {
        popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    };
    set_design_mode(true);
    bv::MfcExtentions::release_instance();
    {
        devlib_test::Hook hook;
        devlib_test::DialogScript dialogs;
        hook.script("mfc_extentions", &dialogs, &dialogs.log);
        appkit::ScriptedMessageBox boxes;
        boxes.mEcho = false;
        popcap::PropertyWnd::release_instance();
        // The entries find the current scene through the application, as in the program.
        struct Lent {
            bv::BrisvaleApp& app;
            ~Lent() { app.lend_screen_system(nullptr); }
        } lent{app_};
        app_.lend_screen_system(screens_.get());
        ASSERT_NO_FATAL_FAILURE(enter_hall());
        auto main_menu = std::make_shared<bv::MainMenuScreen>(screens_.get(), &app_);
        ASSERT_TRUE(popcap::PropertyWnd::instance().is_available());
        void* library = win::load_library("property_wnd");
        using CallbackEntry = orvex::prop_wnd::PropertyWndCallback* (*)();
        const auto callback_entry =
            reinterpret_cast<CallbackEntry>(win::get_proc(library, "property_wnd_test_callback"));
        ASSERT_NE(callback_entry, nullptr);
        orvex::prop_wnd::PropertyWndCallback* window = callback_entry();
        ASSERT_NE(window, nullptr);

        using Entries = std::vector<std::string>;
        // The new picture's object, an image object of the current scene.
        const auto lamp = [this]() -> boost::shared_ptr<bv::RenderableSceneObject> {
            const auto hall = bv::get_current_scene(*game_);
            for (const auto& object : hall ? hall->objects() : decltype(hall->objects()){})
                if (auto image = boost::dynamic_pointer_cast<bv::RenderableSceneObject>(object))
                    if (image->name() == "lamp") return image;
            return nullptr;
        };
        const std::string objects = "root/scenes/hall/objects";
        const std::string action = "root/scenes/hall/stored_actions/on_start/add_diary_record";
        EXPECT_EQ(window->menu_entries(objects), Entries{"Add empty object"});

        // "Add empty object" with "lamp" typed into the dialog library's text dialog.
        ASSERT_EQ(lamp(), nullptr);
        dialogs.texts = {{true, "lamp"}};
        window->run_menu_entry("Add empty object", objects);
        EXPECT_EQ(dialogs.log.back(), "enter_text empty");
        const fs::path picture = scratch_ / "game" / orvex::popcap_game::scene_data_folder("hall") / "lamp.png";
        const ImageLib::ImagePtr image = ImageLib::GetPNGImage(picture.string());
        ASSERT_TRUE(image) << picture;
        EXPECT_EQ(image->mWidth, 1);
        EXPECT_EQ(image->mHeight, 1);
        EXPECT_EQ(image->mBits[0] >> 24, 0u) << "transparent";
        EXPECT_FALSE(fs::exists(fs::path(BRISVALE_DEMO_DIR) / orvex::popcap_game::scene_data_folder("hall") / "lamp.png"))
            << "the demo's own data untouched";
        for (int i = 0; i < 3000 && (screen()->is_loading() || !lamp()); ++i) frame();
        ASSERT_TRUE(game_->current_scene());
        EXPECT_EQ(game_->current_scene()->name(), "hall");
        EXPECT_NE(lamp(), nullptr) << "restarted with it";

        // "Test action" on the hall's first start action, once the designer has given it a delay; it has no
        // conditions.
        std::string manager_id;
        ASSERT_NE(bv::find_properties_in_managers(action, manager_id), nullptr);
        orvex::properties::PropertyHolder(popcap::PropertyManagerSelecter::instance()->find(manager_id), action)
            .find_or_create_property("action_delay", "0");
        EXPECT_EQ(window->menu_entries(action), Entries{"Test action"});
        EXPECT_EQ(window->menu_entries("root/scenes/hall/stored_actions/on_start"), Entries{});
        EXPECT_TRUE(boxes.mCalls.empty());
        window->run_menu_entry("Test action", action);
        ASSERT_EQ(boxes.mCalls.size(), 1u);
        EXPECT_EQ(boxes.mCalls[0].caption, "Test action");
        EXPECT_EQ(boxes.mCalls[0].text, "Active");

        const std::size_t handlers = popcap::PropertyWnd::instance().context_menu_handler_count();
        main_menu.reset();
        EXPECT_EQ(popcap::PropertyWnd::instance().context_menu_handler_count(), handlers - 1);
        win::free_library(library);
        popcap::PropertyWnd::release_instance();
        bv::MfcExtentions::release_instance();
    }
    set_design_mode(false);
}

} // namespace
