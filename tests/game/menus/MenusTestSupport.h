// Shared pieces of the menu and player screen tests: the game's application
// and screen system over a fresh working folder with its own property
// documents, game resources and profiles, and a fixed login name.
#pragma once

#include "GameTestSupport.h"
#include "../../game_framework/gui/GuiTestSupport.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <resources/GroupResourceManager.h>
#include <sexy/ImageLib.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

namespace menus_test {

using namespace game_test;
namespace pc = orvex::popcap;
namespace gui = orvex::popcap_game::gui;

inline std::string xml_document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + body + "</root>\n";
}

// A picture file of one colour.
inline void write_png(const std::string& path, int width, int height, std::uint32_t colour = 0xFF336699u) {
    const fs::path p(path);
    fs::create_directories(p.parent_path());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, colour);
    ImageLib::WritePNGImage(path, bits.data(), width, height, width * 4);
}

// Sets a property in memory; its updaters follow.
inline void set_property(const std::string& node, const std::string& name, const std::string& value,
                         const char* manager = pc::common_property_manager_id) {
    pc::PopCapPropertyHolder holder(node, manager);
    if (orvex::properties::Property* property = holder.find_or_create_property(name, value))
        property->set_value(value);
}

inline std::string get_property(const std::string& node, const std::string& name,
                                const char* manager = pc::common_property_manager_id) {
    pc::PopCapPropertyHolder holder(node, manager);
    return holder.property(name, "<absent>");
}

class MenuFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        previous_login_ = bv::set_login_name_source([this] { return login; });
        gui_test::start_resources(grm);
    }
    void TearDown() override {
        gui_test::stop_resources(screens, grm);
        bv::set_login_name_source(previous_login_);
        GameFixture::TearDown();
    }
    // The property documents (bodies below "root") and the screen system,
    // made once the data files of the test exist.
    gui::GameScreenSystem& system(const std::string& common = "", const std::string& lang = "") {
        if (!screens) {
            write_file("xml/properties.xml", xml_document(common));
            write_file("xml_en/properties_en.xml", xml_document(lang));
            auto* selecter = pc::PropertyManagerSelecter::instance();
            selecter->register_property_manager(pc::common_property_manager_id, "xml/properties.xml");
            selecter->register_property_manager(pc::lang_property_manager_id, "xml_en/properties_en.xml");
            screens.reset(static_cast<gui::GameScreenSystem*>(app.make_screen_system()));
            auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                                  "sounds");
            resources->scan_folders();
            screens->session()->set_resources(resources);
        }
        return *screens;
    }
    bv::BrisvaleGameSession& session() { return *bv::menu_session(&system()); }
    logic::Users& users() { return session().users(); }
    // Profiles saved as the new-player screen makes them.
    void make_profiles(const std::vector<std::wstring>& names) {
        for (const auto& name : names) users().save_user(*users().create_new_user(name));
    }
    // One frame: queued screen commands, then every shown screen.
    void frame() { screens->calculate(); }
    template <class S>
    bool on_top(const std::shared_ptr<S>& screen) const {
        return screens && screens->top() == std::static_pointer_cast<orvex::screens::Screen>(screen);
    }

    std::wstring login;
    bv::BrisvaleApp app;
    orvex::resources::GroupResourceManager grm;
    std::unique_ptr<gui::GameScreenSystem> screens;

private:
    bv::LoginNameSource previous_login_;
};

} // namespace menus_test
