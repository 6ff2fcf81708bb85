// Shared pieces of the scene tests: a per-process data home with a fresh
// working folder per test, level and common data written as XML, a session
// with a plain game that holds one scene, pictures of solid colour, objects
// that log what the scene and its input handler tell them, resources whose
// counts the test sets, and a recorder of the events the scene sends.
#pragma once

#include <gtest/gtest.h>

#include "../GameTestFolders.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>
#include <sexy/MemoryImage.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scene_test {

namespace fs = std::filesystem;
namespace logic = orvex::popcap_game::logic;
namespace bv = orvex::brisvale;
using orvex::popcap_game::NamedProperties;
using Point = orvex::math::Point2<int>;
using Size = orvex::math::Dimensions2<int>;

inline const fs::path& process_home() { return game_test_folders::process_home("game_scene"); }
using game_test_folders::write_file;

// w x h pixels of one 0xAARRGGBB colour.
inline std::shared_ptr<Sexy::MemoryImage> solid_image(int w, int h, std::uint32_t argb = 0xFFFFFFFF) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    std::uint32_t* bits = image->GetBits();
    std::fill(bits, bits + static_cast<std::size_t>(w) * h, argb);
    return image;
}

// A picture file of one colour.
inline void write_png(const std::string& path, int w, int h) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(orvex::popcap_game::save_image_as_png(path, *solid_image(w, h)));
}

inline std::shared_ptr<NamedProperties> action(const std::string& type,
                                               const std::map<std::string, std::string>& params = {}) {
    auto p = std::make_shared<NamedProperties>(type);
    for (const auto& [k, v] : params) p->set_param(k, v);
    return p;
}

using Log = std::vector<std::string>;

// The application's resource manager reports loading while the gate is shut.
class LoadingGate {
public:
    LoadingGate() { orvex::resources::set_resource_manager(&manager_); }
    ~LoadingGate() { orvex::resources::set_resource_manager(nullptr); }
    void close() { manager_.wait_group("hall"); }
    void open() { manager_.wait_statistics(); }

private:
    orvex::resources::GroupResourceManager manager_;
};

// A clickable object with a solid picture at its position; it logs the
// cursor's visits and the button (and still dispatches its click).
template <class Base = bv::MaterialSceneObject>
class Logged : public Base {
public:
    Logged(std::string name, std::int32_t deep, Point at, Size size, Log* log)
        : Base(std::move(name), deep), log_(log) {
        this->set_position(at);
        picture_ = boost::make_shared<bv::SceneObjectRenderable>(solid_image(size.width, size.height), nullptr,
                                                                 std::weak_ptr<orvex::properties::PropertyHolder>(), deep);
        this->set_renderable(picture_);
    }
    // The same solid picture in every state.
    bv::SceneObjectRenderablePtr create_renderable(bv::SceneResourcesObject*) override {
        picture_->clear_removed();
        return picture_;
    }
    // Overrides of a material base; plain members over a picture-only one.
    void on_over() { note("over"); }
    void on_leave() { note("leave"); }
    void on_lb_down(Point p) {
        note("down");
        Base::on_lb_down(p);
    }
    void on_lb_up(Point) { note("up"); }

private:
    void note(const char* what) {
        if (log_) log_->push_back(std::string(what) + " " + this->name());
    }
    Log* log_;
    bv::SceneObjectRenderablePtr picture_;
};
using TestObject = Logged<>;

// Resources whose counts the test gives.
class TestResources : public bv::SceneResourcesObject {
public:
    explicit TestResources(int loaded = 1, int total = 1) { set_counts(loaded, total); }
    void set_loaded(int loaded, int total) { set_counts(loaded, total); }
    bool load_next() override { return false; }
};

// The events the scene and its handler send, as text.
class Recorder {
public:
    explicit Recorder(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        namespace ev = logic::events;
        for (const logic::ActionId* id :
             {&ev::custom_action, &ev::set_cursor, &ev::add_renderable, &ev::lb_down, &ev::show_control_layer,
              &ev::attach_control, &ev::click_inventory_item, &ev::skipable_block_skipped, &ev::click_material_object})
            registrations_.register_action(*id, [this](const logic::BaseAction& a) { record(a); });
    }
    // Only the events whose text starts with the prefix.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> events;
    std::vector<boost::shared_ptr<orvex::popcap_game::BaseRenderable>> renderables;

private:
    void record(const logic::BaseAction& a) {
        namespace ev = logic::events;
        if (a.id == ev::custom_action) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string text = "custom " + p.name();
            for (const char* key : {"name", "effect", "action_delay"})
                if (std::string v; p.get_param(key, v)) text += std::string(" ") + key + "=" + v;
            events.push_back(text);
        } else if (a.id == ev::set_cursor) {
            events.push_back("cursor " + static_cast<const logic::SetCursorAction&>(a).cursor);
        } else if (a.id == ev::add_renderable) {
            const auto& r = static_cast<const logic::AddRenderableAction&>(a);
            renderables.push_back(r.renderable);
            events.push_back("renderable " + std::to_string(r.layer_group) + " " + std::to_string(r.layer_index));
        } else if (a.id == ev::lb_down || a.id == ev::click_inventory_item || a.id == ev::click_material_object) {
            const auto& o = static_cast<const bv::SceneObjectAction&>(a);
            const auto material = boost::dynamic_pointer_cast<bv::MaterialSceneObject>(o.object);
            const char* what = a.id == ev::lb_down ? "lb_down " : a.id == ev::click_material_object ? "click " : "inventory_click ";
            events.push_back(what + (material ? material->name() : std::string("-")));
        } else if (a.id == ev::show_control_layer) {
            const auto& l = static_cast<const bv::ControlLayerAction&>(a);
            events.push_back("layer " + std::to_string(l.layer) + (l.value ? " shown" : " hidden"));
        } else if (a.id == ev::attach_control) {
            const auto& c = static_cast<const logic::AttachControlAction&>(a);
            events.push_back("attach_control " + std::to_string(c.layer) + " " + std::to_string(c.priority));
        } else {
            events.push_back("skipped " + static_cast<const bv::SkipableBlockAction&>(a).name);
        }
    }
    logic::PacketActionRegistrator registrations_;
};

// A resource manager without threads that loads pictures, installed as
// the application's for the object's life.
class PictureLoading {
public:
    PictureLoading() {
        Sexy::register_image_font_loaders(manager_);
        manager_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&manager_);
    }
    ~PictureLoading() {
        orvex::resources::set_resource_manager(nullptr);
        manager_.stop();
    }

private:
    orvex::resources::GroupResourceManager manager_;
};

class TestGame : public logic::BaseGame {
public:
    void write(orvex::io::OStream& os) const override {
        orvex::io::write_version(os, 0);
        BaseGame::write(os);
    }
    void read(orvex::io::IStream& is) override {
        orvex::io::read_version(is, 0, "TestGame");
        BaseGame::read(is);
    }
};

// Every test gets a fresh working folder with its data files and a
// selecter; make_world builds a session with a game holding the scene
// "hall" (its level file written from the given XML inside <hall>), a
// resources object and the recorder.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        work_.enter(process_home());
        selecter_ = std::make_shared<orvex::popcap::PropertyManagerSelecter>();
        orvex::popcap::PropertyManagerSelecter::set_instance(selecter_);
        bv::register_game_classes();
    }
    void TearDown() override {
        recorder_.reset();
        if (session_) session_->detach_game();
        scene_.reset();
        resources_.reset();
        game_.reset();
        session_.reset();
        pictures_.reset();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
        work_.leave();
    }
    // The common data (inside <common>), registered as the common manager.
    void write_common(const std::string& inside) {
        write_file("xml/properties.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common>" + inside +
                                             "</common></root>\n");
        selecter_->register_property_manager(orvex::popcap::common_property_manager_id, "xml/properties.xml");
    }
    void write_level(const std::string& scene, const std::string& inside) {
        const std::string file = "xml/levels/" + scene + ".xml";
        write_file(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><" + scene + ">" + inside + "</" +
                             scene + "></scenes></root>\n");
        selecter_->register_property_manager(scene, file);
    }
    void make_world(const std::string& level = "", bool attach = true) {
        if (!selecter_->find(orvex::popcap::common_property_manager_id)) write_common("");
        write_level("hall", level);
        session_ = std::make_unique<logic::BaseGameSession>();
        recorder_ = std::make_unique<Recorder>(session_->action_dispatcher());
        game_ = boost::make_shared<TestGame>();
        scene_ = create_scene();
        resources_ = boost::make_shared<TestResources>();
        scene_->add_object(resources_);
        game_->add_object(scene_);
        if (attach) session_->attach_game(game_, 0);
    }
    // Pictures load through a resource manager from now to the end of the test.
    void load_pictures() { pictures_ = std::make_unique<PictureLoading>(); }
    // The game's resources over data/gui, as the session holds them.
    void give_game_resources() {
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                               "sounds");
        resources->scan_folders();
        session_->set_resources(resources);
    }
    virtual boost::shared_ptr<bv::BrisvaleScene> create_scene() { return boost::make_shared<bv::BrisvaleScene>("hall"); }
    bv::BrisvaleSceneInputHandler& handler() {
        return *boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(scene_->input_handler());
    }
    // Adds a logged object to the scene.
    template <class T = TestObject>
    boost::shared_ptr<T> add(const std::string& name, std::int32_t deep, Point at = {0, 0}, Size size = {10, 10}) {
        auto object = boost::make_shared<T>(name, deep, at, size, &log_);
        scene_->add_object(object);
        return object;
    }
    void dispatch(const std::shared_ptr<NamedProperties>& p) {
        session_->action_dispatcher().dispatch(logic::CustomActionEvent(*p));
    }
    std::vector<std::string> drawing_order() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < scene_->ordered_objects_count(); ++i)
            if (auto o = scene_->ordered_object_at(i)) names.push_back(o->name());
        return names;
    }

    game_test_folders::WorkFolder work_;
    std::unique_ptr<PictureLoading> pictures_;
    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter_;
    std::unique_ptr<logic::BaseGameSession> session_;
    std::unique_ptr<Recorder> recorder_;
    boost::shared_ptr<TestGame> game_;
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<TestResources> resources_;
    Log log_;
};

} // namespace scene_test
