#include "orvex/brisvale/BrisvaleScene.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Events.h>

#include <m/stream.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

std::vector<std::string> SceneExitRectsHolder::exit_names() const {
    std::vector<std::string> names;
    for (const auto& [name, target] : exits_) names.push_back(name);
    return names;
}

std::string SceneExitRectsHolder::exit_to_scene(const std::string& name) const {
    const auto it = exits_.find(name);
    return it == exits_.end() ? std::string() : it->second;
}

void BrisvaleScene::write(io::OStream& os) const {
    io::write_version(os, 0);
    BaseScene::write(os);
    io::write_bool(os, visit_once_);
    io::write_string_set(os, executed_once_);
    io::write_sequence(os, delayed_actions_, [](io::OStream& o, const DelayedAction& d) {
        io::write_value(o, d.delay);
        popcap_game::write_named_properties(o, d.action);
    });
    const std::vector<std::string> names = exits_.exit_names();
    io::write_sequence(os, names, [this](io::OStream& o, const std::string& name) {
        o.write_string(name);
        o.write_string(exits_.exit_to_scene(name));
    });
}

void BrisvaleScene::read(io::IStream& is) {
    io::read_version(is, 0, "BrisvaleScene");
    BaseScene::read(is);
    io::read_bool(is, visit_once_);
    io::read_string_set(is, executed_once_);
    io::read_sequence(
        is, delayed_actions_,
        [](io::IStream& i, DelayedAction& d) {
            io::read_value(i, d.delay);
            popcap_game::read_optional_named_properties(i, d.action);
        },
        true, 5);
    std::vector<std::pair<std::string, std::string>> exits;
    io::read_sequence(
        is, exits,
        [](io::IStream& i, std::pair<std::string, std::string>& e) {
            i.read_string(e.first);
            i.read_string(e.second);
        },
        true, 8);
    exits_.clear();
    for (const auto& [name, target] : exits) exits_.set_exit(name, target);
}

void BrisvaleScene::on_update(float seconds) {
    BaseScene::on_update(seconds);
    if (delayed_actions_.empty()) return;
    // Due entries leave the list before they run, so a handler may add more.
    std::vector<popcap_game::NamedPropertiesPtr> due;
    for (auto it = delayed_actions_.begin(); it != delayed_actions_.end();) {
        it->delay -= seconds;
        if (it->delay <= 0.0f) {
            if (it->action) due.push_back(it->action);
            it = delayed_actions_.erase(it);
        } else {
            ++it;
        }
    }
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!dispatcher) return;
    for (const auto& action : due) dispatcher->dispatch(logic::CustomActionEvent(*action));
}

void BrisvaleScene::on_object_added(logic::BaseSceneObject* object) {
    if (auto* marks = dynamic_cast<KeyHolderSceneObject*>(object)) {
        const auto shared = logic::find_shared_ptr(objects(), object);
        marks_ = boost::dynamic_pointer_cast<KeyHolderSceneObject>(shared);
        (void)marks;
    }
}

void BrisvaleScene::on_object_removed(logic::BaseSceneObject* object) {
    if (marks_.lock().get() == object) marks_.reset();
}

void BrisvaleScene::add_delayed_action(const popcap_game::NamedPropertiesPtr& action, float delay) {
    delayed_actions_.push_back({delay, action});
}

bool BrisvaleScene::mark_executed_once(const popcap_game::NamedProperties& action) {
    std::string base;
    if (!action.get_param("prop_base", base)) return false;
    return executed_once_.insert(base).second;
}

bool BrisvaleScene::executed_once(const popcap_game::NamedProperties& action) const {
    std::string base;
    return action.get_param("prop_base", base) && executed_once_.count(base) != 0;
}

BrisvaleGame* BrisvaleScene::brisvale_game() const { return dynamic_cast<BrisvaleGame*>(game()); }

boost::shared_ptr<SceneResourcesObject> BrisvaleScene::scene_resources() const {
    return find_scene_object<SceneResourcesObject>(*this);
}

} // namespace orvex::brisvale
