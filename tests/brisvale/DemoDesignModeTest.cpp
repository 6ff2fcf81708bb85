// The demo in design mode with the property window test library beside the
// program, driven through the window's SDL events: F9 shows the window, the
// main menu's and the hall's dialog manager's context-menu entries reach the
// library, Ctrl+H shows the visual editor, and a holder dragged with the
// mouse and undone with Ctrl+Z is back in its place. A player's run loads no
// developer library at all.
#include "DemoGameFixture.h"

#include "../properties/property_wnd/RecordingLoader.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/DesignTools.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/PropertyWndCallback.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/VisualHoldersOverlay.h"
#include "orvex/popcap_game/gui/DialogManager.h"

#include <appkit/AppKit.h>
#include <win/loader.h>
#include <win/user.h>

#include <algorithm>
#include <map>

namespace {

using demo_game::DemoGame;
namespace bv = orvex::brisvale;
namespace popcap = orvex::popcap;
namespace cv = orvex::popcap::config_values;
using Point = orvex::math::Point2<int>;

// Counts every library asked for; only the property window's test library is found.
std::map<std::string, int>& loads() {
    static std::map<std::string, int> counts;
    return counts;
}

void* counting_load(const std::string& name) {
    ++loads()[name];
    return name == "property_wnd" ? property_wnd_test::recording_load(name) : nullptr;
}

class DemoDesignMode : public DemoGame {
protected:
    void SetUp() override {
        DemoGame::SetUp();
        loads().clear();
        property_wnd_test::log_target() = &log_;
        popcap::PropertyWnd::release_instance();
        popcap::PropertyWnd::set_loader({&counting_load, &win::get_proc, &win::free_library});
        app_.mIsWindowed = true;
        app_.MakeWindow();
    }
    void TearDown() override {
        editor_.hide();
        DemoGame::TearDown();
        popcap::PopCapVisualHoldersManager::set_instance(nullptr);
        popcap::PropertyWnd::release_instance();
        popcap::PropertyWnd::set_loader(popcap::PropertyWnd::default_loader());
        bv::stop_design_tools();
        design(false);
        win::release_all_async_keys();
        property_wnd_test::log_target() = nullptr;
    }
    static void design(bool on) {
        popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    }
    void key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        if (mod) appkit::PushKey(app_, SDLK_LCTRL, true, mod);
        appkit::PushKey(app_, key, true, mod);
        appkit::PushKey(app_, key, false, mod);
        if (mod) appkit::PushKey(app_, SDLK_LCTRL, false);
        app_.ProcessMessages();
    }
    // What the library's window offers in the context menu of the path.
    std::vector<std::string> library_menu(const std::string& path) {
        std::vector<std::string> entries{"no callback"};
        popcap::PropertyWnd& window = popcap::PropertyWnd::instance();
        using Entries = bool (*)(const std::string&, std::vector<std::string>*);
        if (!window.impl() || !window.impl()->module) return entries;
        if (auto ask = reinterpret_cast<Entries>(win::get_proc(window.impl()->module, "property_wnd_test_menu_entries")))
            ask(path, &entries);
        return entries;
    }
    std::size_t count(const std::string& call) const { return std::count(log_.begin(), log_.end(), call); }

    std::vector<std::string> log_;
    popcap::PopCapVisualHoldersManager editor_;
};

TEST_F(DemoDesignMode, F9TheMenusEntriesCtrlHAndADragUndoneReachTheDeveloperTools) {
    if (!app_.GetWindow() || !app_.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
    design(true);
    ASSERT_TRUE(bv::start_design_tools());
    popcap::PopCapVisualHoldersManager::set_instance(&editor_); // as the start-up publishes the app's editor
    enter_hall();

    // F9: the library is loaded once, gets its callback and shows the window with the demo's sets.
    key(SDLK_F9);
    EXPECT_EQ(loads()["property_wnd"], 1);
    EXPECT_EQ(count("set_callback"), 1u);
    EXPECT_TRUE(popcap::PropertyWnd::instance().is_shown());
    const auto shown = std::find_if(log_.begin(), log_.end(), [](const std::string& s) { return s.rfind("show ", 0) == 0; });
    ASSERT_NE(shown, log_.end()) << ::testing::PrintToString(log_);
    EXPECT_GT(std::stoi(shown->substr(5)), 0) << "the window read the demo's sets";

    // The main menu's entries and those of the hall's dialog manager reach the library.
    {
        auto menu = std::make_shared<bv::MainMenuScreen>(screens_.get(), &app_);
        EXPECT_EQ(library_menu("root/scenes/common_scene/objects/key"), std::vector<std::string>{"Add to inventory"});
    }
    EXPECT_EQ(library_menu("root/scenes/common_scene/objects/key"), std::vector<std::string>{});
    auto* hall = dynamic_cast<bv::BrisvaleScene*>(game_->current_scene().get());
    ASSERT_NE(hall, nullptr);
    // The hall greets the player with its welcome: only the shown dialog's pages get entries.
    const std::string welcome = "root/scenes/hall/dialogs/welcome";
    for (int i = 0; i < 100 && !hall->dialog_manager().current_control(); ++i) frame();
    ASSERT_NE(hall->dialog_manager().current_control(), nullptr);
    EXPECT_EQ(hall->dialog_manager().current_control()->name(), welcome);
    EXPECT_EQ(library_menu("root/scenes/hall/dialogs/tutorial_battery/page_1"), std::vector<std::string>{})
        << "a dialog not shown";
    EXPECT_EQ(library_menu(welcome + "/page_1").size(), 2u) << "insert and delete the page";
    EXPECT_EQ(library_menu(welcome + "/page_1/baloon"), std::vector<std::string>{});

    // Ctrl+H shows the overlay over the game.
    key(SDLK_F9); // the window hidden again
    ASSERT_FALSE(editor_.holders().empty());
    key(SDLK_h, KMOD_LCTRL);
    EXPECT_TRUE(editor_.shown());
    EXPECT_TRUE(app_.mWidgetManager->HasWidget(&editor_.impl()));

    // The first shown holder under its own centre is dragged by (30, 20), then undone.
    popcap::RectanglePropertyHolderBase* holder = nullptr;
    for (auto* h : editor_.holders())
        if (h->is_shown() && h->dimensions().width > 0 && h->dimensions().height > 0) {
            holder = h;
            break;
        }
    ASSERT_NE(holder, nullptr);
    const Point place = holder->position();
    const Point from{holder->absolute_position().x + holder->dimensions().width / 2,
                     holder->absolute_position().y + holder->dimensions().height / 2};
    appkit::PushMouseMotion(app_, from.x, from.y);
    appkit::PushMouseButton(app_, from.x, from.y, SDL_BUTTON_LEFT, true);
    appkit::PushMouseMotion(app_, from.x + 30, from.y + 20);
    appkit::PushMouseButton(app_, from.x + 30, from.y + 20, SDL_BUTTON_LEFT, false);
    app_.ProcessMessages();
    frame();
    EXPECT_EQ(holder->position(), (Point{place.x + 30, place.y + 20})) << holder->properties_name();
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(holder->position(), place);
}

TEST_F(DemoDesignMode, APlayersRunLoadsNoLibrary) {
    if (!app_.GetWindow() || !app_.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
    ASSERT_FALSE(bv::start_design_tools());
    enter_hall();
    for (SDL_Keycode developer : {SDLK_F9, SDLK_F10, SDLK_F8, SDLK_F1}) key(developer);
    EXPECT_FALSE(popcap::PropertyWnd::instance().is_available());
    EXPECT_TRUE(loads().empty()) << ::testing::PrintToString(loads());
    EXPECT_TRUE(log_.empty());
}

} // namespace
