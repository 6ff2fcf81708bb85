// The scene of the game: a named set of scene objects with its delayed
// actions, its once-only actions, its exits and the accessors the game core
// and the scene objects use.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvex::brisvale {

class BrisvaleGame;
class KeyHolderSceneObject;
class SceneResourcesObject;

struct DelayedAction {
    float delay = 0.0f;
    popcap_game::NamedPropertiesPtr action;
};

// The scene's exit rectangles by name, each with the scene it leads to.
class SceneExitRectsHolder {
public:
    void set_exit(const std::string& name, const std::string& to_scene) { exits_[name] = to_scene; }
    // Names in map order.
    std::vector<std::string> exit_names() const;
    // Empty when unset or unknown.
    std::string exit_to_scene(const std::string& name) const;
    void clear() { exits_.clear(); }

private:
    std::map<std::string, std::string> exits_;
};

class BrisvaleScene : public popcap_game::logic::BaseScene {
public:
    BrisvaleScene() = default;
    explicit BrisvaleScene(std::string name) : BaseScene(std::move(name)) {}

    // u32 version 0, the base scene, the visit-once flag, the once-only set,
    // the delayed actions (delay, action record), the exits.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Updates the objects, then counts down the delayed actions and
    // dispatches every due one as "custom_action".
    void on_update(float seconds) override;
    void on_object_added(popcap_game::logic::BaseSceneObject* object) override;
    void on_object_removed(popcap_game::logic::BaseSceneObject* object) override;

    void add_delayed_action(const popcap_game::NamedPropertiesPtr& action, float delay);
    const std::list<DelayedAction>& delayed_actions() const { return delayed_actions_; }
    // True the first time a record with that "prop_base" asks; false
    // without "prop_base".
    bool mark_executed_once(const popcap_game::NamedProperties& action);
    bool executed_once(const popcap_game::NamedProperties& action) const;

    bool visit_once() const { return visit_once_; }
    void set_visit_once(bool once) { visit_once_ = once; }
    SceneExitRectsHolder& exit_rects_holder() { return exits_; }
    const SceneExitRectsHolder& exit_rects_holder() const { return exits_; }

    BrisvaleGame* brisvale_game() const;
    boost::shared_ptr<SceneResourcesObject> scene_resources() const;
    boost::weak_ptr<KeyHolderSceneObject> marks_object() const { return marks_; }

private:
    bool visit_once_ = false;
    std::set<std::string> executed_once_;
    std::list<DelayedAction> delayed_actions_;
    SceneExitRectsHolder exits_;
    boost::weak_ptr<KeyHolderSceneObject> marks_;
};

using BrisvaleScenePtr = boost::shared_ptr<BrisvaleScene>;

// The first object of the scene, in object order, that is a T (with that
// exact name, for the named form); empty when none.
template <class T>
boost::shared_ptr<T> find_scene_object(const popcap_game::logic::BaseScene& scene) {
    for (const auto& object : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(object)) return typed;
    return {};
}
template <class T>
boost::shared_ptr<T> find_scene_object(const popcap_game::logic::BaseScene& scene, const std::string& name) {
    for (const auto& object : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(object))
            if (typed->name() == name) return typed;
    return {};
}

} // namespace orvex::brisvale
