// The demo's game played in process with the offscreen driver: the game is
// attached (as the main menu will do), its scene entered loading behind the
// progress picture, then shown under the game screen's panel, a text cursor shown over the pipes box, an item taken into its
// slot, the game menu opened with Esc and left by save and exit.
#include <gtest/gtest.h>

#include "DemoSkin.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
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
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap_game/logic/Events.h"

#include "sexy/Graphics.h"
#include "sexy/KeyCodes.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

#include <boost/make_shared.hpp>
#include <resources/GroupResourceManager.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
namespace popcap = orvex::popcap;

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brisvale_game_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        ::setenv("XDG_DATA_HOME", (scratch_ / "home").c_str(), 1);
        popcap::set_path_postfix("Orvexworks/DemoGameTest/pellark");
        fs::copy(BRISVALE_DEMO_DIR, scratch_ / "game", fs::copy_options::recursive);
        previous_ = fs::current_path();
        fs::current_path(scratch_ / "game");
        bv::register_game_classes();
        selecter_ = demo_skin::open(app_);
        screens_.reset(static_cast<bv::BrisvaleScreenSystem*>(app_.make_screen_system()));
        resources_ = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        resources_->scan_folders();
        screens_->session()->set_resources(resources_);
    }
    void TearDown() override {
        if (screens_ && screens_->session()) screens_->session()->detach_game();
        if (game_) game_->wait_loading();
        if (screens_) screens_->clear();
        screens_.reset();
        game_.reset();
        demo_skin::close();
        selecter_.reset();
        fs::current_path(previous_);
        std::error_code error;
        fs::remove_all(scratch_, error);
    }
    // One frame as the main loop runs it: calculated, then drawn.
    void frame() {
        screens_->calculate();
        Sexy::Graphics g(&image_);
        app_.mWidgetManager->DrawWidgetsTo(&g);
    }
    std::uint32_t pixel(int x, int y) { return image_.GetBits()[y * image_.mWidth + x] & 0xFFFFFFu; }
    // The resource manager restarted without its loader threads, its hall
    // group recorded as a first visit leaves it: entering the hall waits for
    // those pictures until the test does the loaders' work itself.
    orvex::resources::GroupResourceManager& hold_loaders() {
        auto& grm = *orvex::resources::resource_manager();
        grm.stop();
        grm.start((scratch_ / "grm.dat").string(), "", 0, false);
        const auto hall = grm.get_group("hall");
        for (const char* picture : {"background", "garden_gate", "pipes_box", "block_9"})
            hall->add("sexy::image", std::string("data/objects/hall/") + picture, "");
        return grm;
    }
    bv::BrisvaleGameScreen* screen() const {
        return dynamic_cast<bv::BrisvaleGameScreen*>(screens_->game_screen().get());
    }

    bv::BrisvaleApp app_;
    fs::path scratch_, previous_;
    std::shared_ptr<popcap::PropertyManagerSelecter> selecter_;
    std::unique_ptr<bv::BrisvaleScreenSystem> screens_;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
    Sexy::MemoryImage image_{1024, 768};
};

TEST_F(DemoGame, EntersTheHallUnderThePanelOpensTheMenuWithEscapeAndLeavesBySaveAndExit) {
    auto& grm = hold_loaders();
    auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    screens_->session()->set_user(user);
    game_ = boost::make_shared<bv::BrisvaleGame>();
    ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
    ASSERT_TRUE(game_->start_scene(0));
    screens_->session()->attach_game(game_, 1);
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

    // The panel: its background strip and its two buttons from the demo's skin.
    const auto& panel = game_screen->interface_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(game_screen->interface_control().is_visible());
    ASSERT_NE(panel->background_picture(), nullptr);
    EXPECT_EQ(pixel(500, 720), 0x281E14u);
    ASSERT_NE(panel->menu_button(), nullptr);
    EXPECT_EQ(panel->menu_button()->position(), (orvex::math::Point2<int>{930, 708}));
    EXPECT_EQ(pixel(935, 730), 0x5A3C1Eu);
    auto* bv_panel = dynamic_cast<bv::BVInterfaceControl*>(panel.get());
    ASSERT_NE(bv_panel, nullptr);
    EXPECT_EQ(bv_panel->inventory_button().position(), (orvex::math::Point2<int>{14, 698}));
    EXPECT_EQ(pixel(40, 720), 0x46321Eu);

    // Over the pipes box the cursor is its text caption.
    app_.mWidgetManager->MouseMove(470, 590);
    frame();
    const auto caption = std::dynamic_pointer_cast<bv::TextCursorImageDrawer>(app_.mCursorDrawers[Sexy::CURSOR_CUSTOM]);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->image(), nullptr);
    EXPECT_GT(caption->image()->GetWidth(), 0);

    // A click on the block takes it: it flies into the first slot.
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_NE(inventory, nullptr);
    app_.mWidgetManager->MouseMove(670, 620);
    frame();
    app_.mWidgetManager->MouseDown(670, 620, 1);
    app_.mWidgetManager->MouseUp(670, 620, 1);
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

} // namespace
