// Shared pieces of the scene object tests: a fresh working folder per test
// (inside one data home per process) holding the scene's data and level
// files made from text and pictures, a property-manager selecter, a resource
// manager whose "everything loaded" state the test switches, and a running
// session with a game to attach scenes to.
#pragma once

#include <gtest/gtest.h>

#include "../DesignModeSwitch.h"
#include "../GameTestFolders.h"

#include "orvex/brisvale/BVSceneObject.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/paths/AppPaths.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/MemoryImage.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace scene_objects_test {

namespace fs = std::filesystem;
namespace logic = orvex::popcap_game::logic;
namespace bv = orvex::brisvale;

inline const fs::path& process_home() { return game_test_folders::process_home("scene_objects"); }
using game_test_folders::read_file;
using game_test_folders::write_file;

// A w x h picture: every pixel of the colour, or of pixel(x, y) when given.
inline void write_png(const fs::path& path, int w, int h, std::uint32_t argb,
                      std::function<std::uint32_t(int, int)> pixel = {}) {
    Sexy::MemoryImage image(w, h);
    std::uint32_t* bits = image.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[y * w + x] = pixel ? pixel(x, y) : argb;
    image.BitsChanged();
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    ASSERT_TRUE(orvex::popcap_game::save_image_as_png(path.string(), image)) << path;
}

// A game font "<name>" in the folder: every printable character a solid
// 4 x 8 glyph advancing 5 pixels, ascent 8, height 10.
inline void write_test_font(const fs::path& folder, const std::string& name) {
    write_png(folder / (name + ".png"), 16, 16, 0xFFFFFFFFu);
    std::string text = "brisvale-font 1\nimage " + name + ".png\nascent 8\nheight 10\n";
    for (int c = 32; c < 127; ++c) text += "glyph " + std::to_string(c) + " 0 0 4 8 0 0 5\n";
    write_file(folder / (name + ".txt"), text);
}

using design_mode_test::DesignMode;
using design_mode_test::set_design_mode;

// The bytes an object's record writes.
inline std::string saved_bytes(const orvex::io::Object& object) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    object.write(os);
    return buf.str();
}

// Reads the record into the object; false when the stream failed.
inline bool read_bytes(orvex::io::Object& object, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    object.read(is);
    return !is.fail();
}

// The bytes left after reading the record.
inline std::size_t bytes_left_after_read(orvex::io::Object& object, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    object.read(is);
    return is.fail() ? std::size_t(-1) : static_cast<std::size_t>(is.remaining());
}

// A working folder per test, a selecter, a resource manager without
// threads (installed as the application's) and a session with a game.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        work_.enter(process_home());
        orvex::popcap::PropertyManagerSelecter::set_instance(
            std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        Sexy::register_image_font_loaders(grm_);
        grm_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm_);
        game_ = boost::shared_ptr<logic::BaseGame>(new logic::BaseGame());
        session_.attach_game(game_, 0);
    }
    void TearDown() override {
        session_.detach_game();
        game_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        work_.leave();
    }

    // Whether the resource manager reports everything loaded.
    void set_loaded(bool loaded) {
        if (loaded)
            grm_.wait_statistics();
        else
            grm_.wait_group("still_loading");
    }
    bool loaded() const { return grm_.is_loaded(); }

    // A scene of the game with its level file registered under its name.
    boost::shared_ptr<bv::BrisvaleScene> make_scene(const std::string& name, const std::string& level_xml = {}) {
        const std::string file = "xml/levels/" + name + ".xml";
        write_file(file, level_xml.empty() ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n" : level_xml);
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(name, file);
        return boost::shared_ptr<bv::BrisvaleScene>(new bv::BrisvaleScene(name));
    }
    void attach(const boost::shared_ptr<bv::BrisvaleScene>& scene) { game_->add_object(scene); }
    void detach(const boost::shared_ptr<bv::BrisvaleScene>& scene) { game_->remove_object(scene.get()); }
    void update(float seconds = 0.02f) { game_->update(seconds); }

    game_test_folders::WorkFolder work_;
    orvex::resources::GroupResourceManager grm_;
    logic::BaseGameSession session_;
    boost::shared_ptr<logic::BaseGame> game_;
};

// An attached scene "hall" over the pictures the test wrote under
// data/objects/hall, with its resources loaded and a screen taking the
// pictures added to it.
class HallFixture : public SceneFixture {
protected:
    void open_hall(const std::string& level_xml) {
        scene_ = make_scene("hall", level_xml);
        auto resources = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
        scene_->add_object(resources);
        resources->load_all();
        attach(scene_);
        game_->action_dispatcher()->subscribe(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            const auto& added = static_cast<const logic::AddRenderableAction&>(a);
            layers_.push_back(added.layer_group);
            screen_.add(added.renderable, added.layer_group);
        });
        update();
    }
    // Each custom action dispatched from now on, as its type and "name".
    void record_custom_actions(std::vector<std::string>& out) {
        game_->action_dispatcher()->subscribe(logic::events::custom_action, [&out](const logic::BaseAction& a) {
            const auto& record = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string name;
            record.get_param("name", name);
            out.push_back(record.name() + " " + name);
        });
    }
    // The game and the screen the pictures went to.
    void update(float seconds = 0.02f) {
        SceneFixture::update(seconds);
        screen_.update(seconds);
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    std::vector<int> layers_;
    orvex::popcap_game::RenderLayers screen_;
};

} // namespace scene_objects_test
