// The demo's game in process with the offscreen driver: a scratch copy of
// the demo as the current folder, the start-up's skin, the screen system with
// the game's resources, and helpers to run frames and start Ann's new game.
#pragma once

#include <DemoCopy.h>
#include "DemoSkin.h"

#include <LogsInFolder.h>
#include <ScratchFolder.h>
#include <orvex/popcap/resources/ImageResources.h>

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/popcap_game/gui/DialogControl.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap_game/logic/Events.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

#include <boost/make_shared.hpp>
#include <resources/GroupResourceManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace demo_game {

namespace fs = std::filesystem;
namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
namespace popcap = orvex::popcap;

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = folder_.path();
        ASSERT_FALSE(scratch_.empty() || home().empty());
        ::setenv("XDG_DATA_HOME", home().c_str(), 1);
        popcap::set_path_postfix("Orvexworks/DemoGameTest/pellark");
        test_kit::copy_demo(BRISVALE_DEMO_DIR, BV_DEMO_PICTURES_DIR, scratch_ / "game");
        // The fonts are made at build.
        fs::copy(fs::path(BRISVALE_DEMO_MADE_DIR) / "fonts", scratch_ / "game" / "data" / "fonts",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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
        // The next test starts without this one's players and saves.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(home(), error)) fs::remove_all(entry.path(), error);
    }
    // The players' home of every test of the process: the game computes its
    // profile and product folders once, so they stay inside it. It goes with the process.
    static const fs::path& home() {
        static const test_kit::ScratchFolder folder("brisvale_home");
        static const fs::path path = folder.path();
        return path;
    }
    // One frame as the main loop runs it: calculated, then drawn.
    void frame() {
        screens_->calculate();
        Sexy::Graphics g(&image_);
        app_.mWidgetManager->DrawWidgetsTo(&g);
    }
    std::uint32_t pixel(int x, int y) { return image_.GetBits()[y * image_.mWidth + x] & 0xFFFFFFu; }
    // A pixel of a picture file of the game's copy; 0 when the file does not decode.
    static std::uint32_t picture_pixel(const std::string& path, int x, int y) {
        const auto picture = Sexy::decode_memory_image(path);
        if (!picture || !picture->GetBits() || x >= picture->mWidth || y >= picture->mHeight) return 0;
        return picture->GetBits()[y * picture->mWidth + x] & 0xFFFFFFu;
    }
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
    // Ann's new game of the demo's first scene, attached as the main menu does.
    void start_game() {
        user_ = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
        screens_->session()->set_user(user_);
        game_ = boost::make_shared<bv::BrisvaleGame>();
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(0));
        screens_->session()->attach_game(game_, 1);
    }
    // Ann's new game started and run until the hall is shown, loaded by the loader threads.
    void enter_hall() {
        start_game();
        bv::BrisvaleGameScreen* game_screen = screen();
        ASSERT_NE(game_screen, nullptr);
        for (int i = 0; i < 3000 && (screens_->top() != screens_->game_screen() || game_screen->is_loading() ||
                                     !game_->current_scene());
             ++i)
            frame();
        ASSERT_FALSE(game_screen->is_loading());
        frame();
    }
    // The hall's welcome, shown at its start, clicked through page by page as the player does.
    void leave_welcome() {
        auto* hall = dynamic_cast<bv::BrisvaleScene*>(game_->current_scene().get());
        ASSERT_NE(hall, nullptr);
        for (int i = 0; i < 100 && !hall->dialog_manager().current_control(); ++i) frame();
        ASSERT_NE(hall->dialog_manager().current_control(), nullptr) << "the welcome";
        ASSERT_EQ(hall->dialog_manager().current_control()->name(), "root/scenes/hall/dialogs/welcome");
        for (int page = 0; page < 2 && hall->dialog_manager().current_control(); ++page) {
            hall->dialog_manager().current_control()->next_page();
            frame();
            frame();
        }
        for (int i = 0; i < 10; ++i) frame();
    }
    bv::BrisvaleGameScreen* screen() const {
        return dynamic_cast<bv::BrisvaleGameScreen*>(screens_->game_screen().get());
    }

    // Removed with the fixture, after TearDown has left it and the application has gone.
    test_kit::ScratchFolder folder_{"brisvale_game"};
    test_kit::LogsInFolder logs_{folder_.path()};
    bv::BrisvaleApp app_;
    fs::path scratch_, previous_;
    std::shared_ptr<popcap::PropertyManagerSelecter> selecter_;
    std::unique_ptr<bv::BrisvaleScreenSystem> screens_;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
    boost::shared_ptr<logic::User> user_;
    Sexy::MemoryImage image_{1024, 768};
};

} // namespace demo_game
