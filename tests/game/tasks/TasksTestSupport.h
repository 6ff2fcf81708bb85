// Shared pieces of the task tests: the scene fixture of the scene-object
// tests with a language text table, scene objects bound to a node of their
// scene's level file, and a recorder of dispatched events.
#pragma once

#include "../scene_objects/SceneObjectsTestSupport.h"

#include "../SkinTexts.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TaskEvents.h"

#include <orvex/popcap/LanguageText.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/resources/ResourceManifest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tasks_test {

using namespace scene_objects_test;

// A scene object whose level-file node is "root/objects/" + its name in its
// scene's level file, as the builder gives one.
template <class Base>
class Bound : public Base {
public:
    Bound(const std::string& scene, const std::string& name, std::int32_t deep_level = 0)
        : Base(name, deep_level),
          holder_(std::make_shared<orvex::popcap::PopCapPropertyHolder>("root/objects/" + name, scene)) {}
    orvex::popcap::PopCapPropertyHolder* property_holder() const override { return holder_.get(); }
    const std::shared_ptr<orvex::popcap::PopCapPropertyHolder>& holder() const { return holder_; }

private:
    std::shared_ptr<orvex::popcap::PopCapPropertyHolder> holder_;
};

// One dispatched event: its name and the object or custom record it names.
struct Event {
    std::string name;
    logic::BaseSceneObjectPtr object;
    orvex::popcap_game::NamedProperties custom;
};

class TasksFixture : public SceneFixture {
protected:
    void TearDown() override {
        recorder_.reset();
        game_test_folders::close_text_skin();
        resources_.reset();
        SceneFixture::TearDown();
    }

    // A skin whose language text table has the given body.
    void use_texts(const std::string& texts) { resources_ = game_test_folders::open_text_skin(texts); }

    // Records every dispatch of the named events, in order.
    void record(const std::vector<std::string>& names) {
        events_.clear();
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        for (const auto& name : names) {
            const logic::ActionId id(name);
            recorder_->register_action(id, [this, name](const logic::BaseAction& action) {
                Event event{name, {}, {}};
                static const std::set<std::string> object_events = {
                    "click_material_object", "click_takeable_object", "take_object",          "take_object_by_name",
                    "take_object_by_type",   "take_object_by_contour", "click_inventory_item",  "want_hint"};
                if (name == "custom_action")
                    event.custom = static_cast<const logic::CustomActionEvent&>(action).properties;
                else if (name == "item_by_name_change_title")
                    event.custom.set_name(static_cast<const bv::ItemNameAction&>(action).name);
                else if (object_events.count(name))
                    event.object = static_cast<const bv::SceneObjectAction&>(action).object;
                events_.push_back(std::move(event));
            });
        }
    }
    std::vector<std::string> event_names() const {
        std::vector<std::string> names;
        for (const auto& event : events_) names.push_back(event.name);
        return names;
    }

    std::vector<Event> events_;
    logic::PacketActionRegistratorPtr recorder_;
    std::unique_ptr<Sexy::ResourceManager> resources_;
};

} // namespace tasks_test
