// A headless adventure-framework application for the framework GUI tests: a
// scratch working folder, a group resource manager, the game resources of
// the folder, a screen system with its session, a recording game and input
// handlers.
#pragma once

#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/App.h>
#include <orvex/popcap_game/gui/BaseGameScreen.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <resources/GroupResourceManager.h>
#include <sexy/ImageLib.h>

#include <m/stream.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "../../orvex/popcap/app/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>


namespace gui_test {

namespace gui = orvex::popcap_game::gui;
namespace logic = orvex::popcap_game::logic;

// Counts its updates.
class RecordingGame : public logic::BaseGame {
public:
    void on_update(float seconds) override {
        ++updates;
        total += seconds;
    }
    int updates = 0;
    float total = 0;
};

// Records what it receives as "position x y handled", "press handled",
// "release handled", "key code".
class RecordingHandler : public logic::BaseInputHandler {
public:
    void write(orvex::io::OStream&) const override {}
    void read(orvex::io::IStream&) override {}
    void on_position(bool handled) override {
        log.push_back("position " + std::to_string(x()) + " " + std::to_string(y()) + " " + flag(handled));
        if (on_position_hook) on_position_hook();
    }
    void on_select_press(bool handled) override {
        log.push_back(std::string("press ") + flag(handled));
        if (on_press_hook) on_press_hook();
    }
    void on_select_release(bool handled) override { log.push_back(std::string("release ") + flag(handled)); }
    void on_key_press(int key) override { log.push_back("key " + std::to_string(key)); }

    static const char* flag(bool handled) { return handled ? "handled" : "free"; }
    std::vector<std::string> log;
    std::function<void()> on_position_hook;
    std::function<void()> on_press_hook;
};

// A picture file of one colour.
inline void write_png(const std::string& path, int width, int height, std::uint32_t colour = 0xFF336699u) {
    const std::filesystem::path p(path);
    std::filesystem::create_directories(p.parent_path());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, colour);
    ImageLib::WritePNGImage(path, bits.data(), width, height, width * 4);
}

// The group resource manager started with the image font and a3d loaders
// and made the current one.
inline void start_resources(orvex::resources::GroupResourceManager& grm) {
    Sexy::register_image_font_loaders(grm);
    orvex::popcap::register_a3d_loader_and_localizer(grm, "");
    grm.start("", "", 0, false);
    orvex::resources::set_resource_manager(&grm);
}

// The screen system cleared and dropped, then the resource manager stopped.
template <class System>
void stop_resources(std::unique_ptr<System>& screens, orvex::resources::GroupResourceManager& grm) {
    if (screens) screens->clear();
    screens.reset();
    orvex::resources::set_resource_manager(nullptr);
    grm.stop();
}

// The application's screen system, made on first use over the game
// resources of the scratch folder.
template <class System, class Application>
System& screen_system(std::unique_ptr<System>& screens, Application& app) {
    if (!screens) {
        screens.reset(static_cast<System*>(app.make_screen_system()));
        auto resources =
            boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        resources->scan_folders();
        screens->session()->set_resources(resources);
    }
    return *screens;
}

// An application whose screen system is made as the application makes it,
// over a group resource manager of the scratch folder.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { start_resources(grm); }
    void TearDown() override { stop_resources(screens, grm); }
    // The screen system, made after the files of the test exist.
    gui::GameScreenSystem& system() { return screen_system(screens, app); }
    logic::BaseGameSession& session() { return *system().session(); }
    logic::ActionDispatcher& dispatcher() { return session().action_dispatcher(); }
    // A recording game attached with the flag.
    boost::shared_ptr<RecordingGame> attach(std::int32_t flag = 1) {
        auto game = boost::make_shared<RecordingGame>();
        session().attach_game(game, flag);
        return game;
    }

    // The application first: it enters the program folder, the scratch folder then replaces it.
    gui::App app;
    ScratchFolder scratch;
    orvex::resources::GroupResourceManager grm;
    std::unique_ptr<gui::GameScreenSystem> screens;
};

} // namespace gui_test
