// The scene-object-kind tests' world: the scene "hall" built by the real
// builder from the pictures and level data the test wrote, its resources
// loaded, the game's resources over data/, a screen taking the pictures the
// objects hand over, and switches for design mode and the message box.
#pragma once

#include "SceneObjectsTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include <m/error_report.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/NamedProperties.h>

namespace kinds_test {

using namespace scene_objects_test;
using Point = orvex::math::Point2<int>;

// "<root><scenes><hall>" + inside + "</hall></scenes></root>".
inline std::string hall_level(const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall>" + inside + "</hall></scenes></root>\n";
}

class KindsFixture : public SceneFixture {
protected:
    void TearDown() override {
        orvex::set_message_box_function({});
        set_design_mode(false);
        if (scene_ && scene_->game()) detach(scene_);
        scene_.reset();
        session_.set_resources(nullptr);
        SceneFixture::TearDown();
    }
    // Builds and attaches the hall over "<objects>" + objects + "</objects>"
    // and the rest of the level; one update loads its pictures.
    void open_hall(const std::string& objects, const std::string& rest = "",
                   const std::function<void()>& before_first_update = {}) {
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                               "sounds");
        resources->scan_folders();
        session_.set_resources(resources);
        scene_ = make_scene("hall", hall_level("<objects>" + objects + "</objects>" + rest));
        ASSERT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene_));
        if (auto res = bv::get_scene_resources(*scene_)) res->load_all();
        if (!screen_subscribed_) {
            game_->action_dispatcher()->subscribe(logic::events::add_renderable, [this](const logic::BaseAction& a) {
                const auto& added = static_cast<const logic::AddRenderableAction&>(a);
                screen_.add(added.renderable, added.layer_group);
            });
            screen_subscribed_ = true;
        }
        attach(scene_);
        if (before_first_update) before_first_update();
        update();
    }
    void update(float seconds = 0.02f) {
        SceneFixture::update(seconds);
        screen_.update(seconds);
    }
    void dispatch(const std::string& type, const std::map<std::string, std::string>& params = {}) {
        orvex::popcap_game::NamedProperties record(type);
        for (const auto& [k, v] : params) record.set_param(k, v);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(record));
    }
    // The first object of the hall of that kind (and name).
    template <class T>
    boost::shared_ptr<T> find(const std::string& name = "") const {
        for (const auto& object : scene_->objects())
            if (auto found = boost::dynamic_pointer_cast<T>(object)) {
                if constexpr (requires { found->name(); }) {
                    if (!name.empty() && found->name() != name) continue;
                }
                return found;
            }
        return nullptr;
    }
    // Message boxes answer OK and are kept as "caption: text".
    void script_message_boxes() {
        orvex::set_message_box_function([this](const std::string& caption, const std::string& text, int) {
            boxes_.push_back(caption + ": " + text);
            return 1;
        });
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    orvex::popcap_game::RenderLayers screen_;
    std::vector<std::string> boxes_;
    bool screen_subscribed_ = false;
};

} // namespace kinds_test
