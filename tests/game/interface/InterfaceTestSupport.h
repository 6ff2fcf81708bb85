// The game's application headless for the interface tests: a fresh working
// folder with the game resources' pictures, the common property manager, a
// switchable application resource manager and the game's screen system
// with its session; a game attached and its screen made.
#pragma once

#include "GameTestSupport.h"
#include "../../game_framework/gui/GuiTestSupport.h"
#include "../InventorySlots.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/InterfaceControl.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/GameResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/ImageLib.h>

#include <boost/make_shared.hpp>

#include <sstream>

namespace interface_test {

using namespace game_test;
namespace popcap = orvex::popcap;
namespace math = orvex::math;
namespace cv = orvex::popcap::config_values;

// A picture file of one colour under data/gui (a game resource by its name).
inline void write_picture(const std::string& name, int width, int height, std::uint32_t colour = 0xFF336699u) {
    const fs::path path = fs::path("data/gui") / (name + ".png");
    fs::create_directories(path.parent_path());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, colour);
    ImageLib::WritePNGImage(path.string(), bits.data(), width, height, width * 4);
}

// The object's record.
inline std::string saved_bytes(const orvex::io::Object& object) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    object.write(os);
    return buf.str();
}

inline void set_config(orvex::popcap::ConfigValueReadOnly<bool>& value, bool on) {
    orvex::popcap::app_config().set(value.path(), on);
    value.load();
}

class AppFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        common_properties("<root/>");
        Sexy::register_image_font_loaders(grm_);
        grm_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm_);
        app_.mWidth = 1024;
        app_.mHeight = 768;
    }
    void TearDown() override {
        if (screens_ && screens_->session()) screens_->session()->detach_game();
        gui_test::stop_resources(screens_, grm_);
        set_config(cv::debug_design_mode, false);
        set_config(cv::debug_cheat_enabled, false);
        set_config(cv::debug_pause_on_lost_focus, false);
        set_config(cv::debug_saved_game_mailer, false);
        GameFixture::TearDown();
    }
    // The common property manager over this document.
    static void common_properties(const std::string& xml) {
        write_file("xml/properties.xml", "<?xml version=\"1.0\"?>\n" + xml + "\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/properties.xml");
    }
    // Made once the test's files exist.
    bv::BrisvaleScreenSystem& system() { return gui_test::screen_system(screens_, app_); }
    logic::BaseGameSession& session() { return *system().session(); }
    logic::ActionDispatcher& dispatcher() { return session().action_dispatcher(); }
    // A synchronous step game in the scene "hall", attached with its screen
    // pushed and past its first updates.
    bv::BrisvaleGameScreen* attach_game() {
        write_scenes({"hall"});
        game_ = boost::shared_ptr<StepGame>(new StepGame(false));
        if (!game_->set_scenario_path("root/brisvale/scenario")) return nullptr;
        game_->start_scene(0);
        session().attach_game(game_, 1);
        system().calculate();
        system().calculate();
        return screen();
    }
    bv::BrisvaleGameScreen* screen() { return dynamic_cast<bv::BrisvaleGameScreen*>(system().game_screen().get()); }
    // The application's resource manager reports loading until opened.
    void close_manager() { grm_.wait_group("scene"); }
    void open_manager() { grm_.wait_statistics(); }

    bv::BrisvaleApp app_;
    orvex::resources::GroupResourceManager grm_;
    std::unique_ptr<bv::BrisvaleScreenSystem> screens_;
    boost::shared_ptr<StepGame> game_;
};

// The game attached with an inventory panel of two 50 x 40 slots at (10, 20)
// and (70, 20), holding the items() in that order.
class InventoryFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        before_attach();
        ASSERT_NE(attach_game(), nullptr);
        inventory_ = bv::find_game_object<bv::InventoryGameObject>(*game_);
        ASSERT_NE(inventory_, nullptr);
        ASSERT_NE(inventory_->control(), nullptr);
        inventory_slots_test::write_inventory_slots({{10, 20}, {70, 20}}, {50, 40});
        for (const std::string& item : items())
            inventory_->place_entry(boost::make_shared<bv::InventoryItemGameObject>(item));
    }
    virtual std::vector<std::string> items() const { return {"key"}; }
    // Files the game must find when it attaches.
    virtual void before_attach() {}
    boost::shared_ptr<bv::InventoryGameObject> inventory_;
};

} // namespace interface_test
