/*
 * Holds the named exit rectangles of a scene and tells which open exit lies under a point.
 * attach() binds the "rects" list of a property node, and each list it delivers goes to load(),
 * which rebuilds the exits and binds their fields to their own nodes, so that later property
 * changes land in the same records. Hit testing uses those records and remembers the last exit, so
 * conditions aren't evaluated on each query. The name it returns is the key for the other getters.
 */
#include "orvex/brisvale/SceneExitRectsHolder.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/TaskManagers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/clock.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

namespace {

using ExitWeak = boost::weak_ptr<SceneExitRectsHolder::ExitRectData>;

// An updater that stores into the exit's field while the exit lives.
template <class T, class Apply>
properties::PropertyValueUpdaterPtr exit_updater(const ExitWeak& exit, Apply apply) {
    // The exit owns its holder, and the holder keeps this updater. Capturing a weak pointer avoids
    // an ownership cycle that would keep replaced exits alive.
    return properties::make_property_value_updater<T>([exit, apply](T value) {
        if (const auto data = exit.lock()) apply(*data, value);
    });
}

// The record that action_active evaluates for the exit's conditions.
popcap_game::NamedPropertiesPtr condition_record(const std::string& conditions,
                                                 const popcap::PopCapPropertyHolder& holder) {
    // Carries the property node and manager id along with the text, so the conditions can be tied
    // to the exit they came from.
    auto record = std::make_shared<popcap_game::NamedProperties>("condition");
    record->set_param("conditions", conditions);
    record->set_param("conditions_prop_base", holder.properties_name());
    record->set_param("property_manager_id", holder.property_manager_id());
    return record;
}

} // namespace

SceneExitRectsHolder::SceneExitRectsHolder(BrisvaleScene* scene) : scene_(scene) {}

SceneExitRectsHolder::~SceneExitRectsHolder() = default;

void SceneExitRectsHolder::attach(const std::string& path, const std::string& manager_id) {
    // Looked up once per attach, so the blocking object has to be in the scene by then to have an
    // effect. A null scene means no blocker.
    blocker_ = scene_ ? find_scene_object<NecessaryObjectsByNameSceneObject>(*scene_) : nullptr;
    last_exit_.clear();
    // Assigned before the updater is bound, because load() gives up when there is no holder.
    rects_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path, manager_id);
    rects_holder_->property("rects", "", properties::make_property_value_updater<const std::string&>(
                                             [this](const std::string& list) { load(list); }));
}

// Forgets the exits and unbinds the list. After this, queries find nothing until attach() is
// called again.
void SceneExitRectsHolder::clear() {
    last_exit_.clear();
    blocker_.reset();
    exits_.clear();
    rects_holder_.reset();
}

// Rebuilds the exit's action list from its property text. It takes a weak pointer for the same
// reason as the other updaters, and needs the holder for the node name and manager id.
void SceneExitRectsHolder::on_exit_actions_changed(const std::string& value, const ExitWeak& exit) {
    const auto data = exit.lock();
    if (!data || !data->holder) return;
    enum_actions(value, data->holder->properties_name(), data->holder->property_manager_id(), data->actions);
}

void SceneExitRectsHolder::load(const std::string& list) {
    // Old exits go first, so an empty list leaves the scene with none.
    exits_.clear();
    if (!rects_holder_) return;
    const std::string& path = rects_holder_->properties_name();
    const std::string& manager_id = rects_holder_->property_manager_id();
    const bool design = popcap::debug_design_mode();
    for (const std::string& name : properties::split_list(list)) {
        auto data = boost::make_shared<ExitRectData>();
        // For the exit "door" on path "p", its own node is "p/door" and its base node is
        // "root/common/exit_rects/door". Exits of the same name in different scenes therefore
        // share one base.
        const std::string base = "root/common/exit_rects/" + name;
        if (design) popcap::PopCapPropertyHolder(base, popcap::common_property_manager_id)
            .vector_property("hint_offset", {});
        // The holder must be set before any property is bound, as the "actions" and "conditions"
        // updaters read it.
        data->holder = std::make_shared<popcap::PopCapPropertyHolder>(path + "/" + name, manager_id);
        data->holder->set_base_holder(base, popcap::common_property_manager_id);
        popcap::PopCapPropertyHolder& holder = *data->holder;
        const ExitWeak weak = data;
        holder.property("exit_to_scene", "", exit_updater<const std::string&>(weak, [](ExitRectData& d, const std::string& v) {
                            d.exit_to_scene = v;
                        }));
        holder.property("change_scene_effect", "default",
                        exit_updater<const std::string&>(
                            weak, [](ExitRectData& d, const std::string& v) { d.change_scene_effect = v; }));
        // The default depends on the name: exit "door" gets the cursor "exit_scene_door".
        holder.property("cursor", "exit_scene_" + name, exit_updater<const std::string&>(weak, [](ExitRectData& d, const std::string& v) {
                            d.cursor = v;
                        }));
        holder.point_property("position", {}, exit_updater<math::Point2<int>>(weak, [](ExitRectData& d, math::Point2<int> v) {
                                  d.position = v;
                              }));
        holder.dimensions_property("dimensions", {},
                                   exit_updater<math::Dimensions2<int>>(
                                       weak, [](ExitRectData& d, math::Dimensions2<int> v) { d.dimensions = v; }));
        holder.vector_property("hint_offset", {}, exit_updater<math::Vector2<int>>(weak, [](ExitRectData& d, math::Vector2<int> v) {
                                   d.hint_offset = v;
                               }));
        holder.property("actions", "", properties::make_property_value_updater<const std::string&>(
                                           [weak](const std::string& v) { on_exit_actions_changed(v, weak); }));
        // An empty text also makes a record, so the pointer stays null only until this updater
        // first runs. A null record counts as open in exit_rect_inside().
        holder.property("conditions", "", exit_updater<const std::string&>(weak, [](ExitRectData& d, const std::string& v) {
                            d.conditions = condition_record(v, *d.holder);
                        }));
        // Pick lists for the property editor; the exits work the same without them.
        if (design) {
            const std::string& node = holder.properties_name();
            register_value_selecter(node, "exit_to_scene", ScenesPropertyValueSelecter::instance());
            register_value_selecter(node, "change_scene_effect",
                                    properties::make_strings_selecter("default; fade; zoom; none", false, false, false));
            register_value_selecter(node, "conditions", ConditionsPropertyValueSelecter::instance());
        }
        // A name listed twice ends up as one exit, the later record replacing the earlier. The
        // updaters of the replaced one then find their weak pointer expired.
        exits_[name] = std::move(data);
    }
}

// Returns the name of the open exit at the point, or an empty string when there is none, when it
// is closed, or while the blocker is busy. It changes the remembered exit, so calls aren't
// independent of each other.
std::string SceneExitRectsHolder::exit_rect_inside(math::Point2<int> point) {
    ProfileScope scope("SceneExitRectsHolder::exit_rect_inside");
    if (const auto blocker = blocker_.lock(); blocker && blocker->is_busy()) {
        // Forgetting the exit makes its conditions be evaluated afresh once the blocker is done.
        last_exit_.clear();
        return {};
    }
    // Exits are tried in name order. Where two overlap, the first name wins even if it is closed,
    // and the one beneath is not tried.
    for (const auto& [name, data] : exits_) {
        const math::Point2<int> p = data->position;
        const math::Dimensions2<int> d = data->dimensions;
        // The right and bottom edges are outside: x 100 with width 50 covers 100 to 149. A zero
        // width or height can never be hit.
        if (point.x < p.x || point.x >= p.x + d.width || point.y < p.y || point.y >= p.y + d.height) continue;
        if (name != last_exit_) {
            last_exit_ = name;
            // Evaluated only when the point enters a different exit. While it stays inside, the
            // stored answer is reused, so a condition that changes meanwhile shows up after the
            // point has left and come back.
            last_exit_open_ = !data->conditions || !scene_ || action_active(data->conditions, *scene_);
        }
        return last_exit_open_ ? name : std::string();
    }
    // Outside every exit, so the next entry counts as new.
    last_exit_.clear();
    return {};
}

namespace {

template <class T, class Get>
T exit_field(const std::map<std::string, SceneExitRectsHolder::ExitRectDataPtr>& exits, const std::string& name,
             Get get) {
    // An unknown name gives a value-initialised T, such as an empty string, so the getters need no
    // check by the caller.
    const auto it = exits.find(name);
    return it == exits.end() ? T{} : get(*it->second);
}

} // namespace

std::string SceneExitRectsHolder::exit_to_scene(const std::string& name) const {
    return exit_field<std::string>(exits_, name, [](const ExitRectData& d) { return d.exit_to_scene; });
}

std::string SceneExitRectsHolder::change_scene_effect(const std::string& name) const {
    return exit_field<std::string>(exits_, name, [](const ExitRectData& d) { return d.change_scene_effect; });
}

std::string SceneExitRectsHolder::cursor(const std::string& name) const {
    return exit_field<std::string>(exits_, name, [](const ExitRectData& d) { return d.cursor; });
}

math::Rect2 SceneExitRectsHolder::exit_rect(const std::string& name) const {
    return exit_field<math::Rect2>(exits_, name, [](const ExitRectData& d) {
        math::Rect2 r;
        r.left = d.position.x;
        r.top = d.position.y;
        // Right and bottom are position plus size, one past the last point hit: position 10, 20
        // with size 30 by 40 gives 10, 20, 40, 60.
        r.right = d.position.x + d.dimensions.width;
        r.bottom = d.position.y + d.dimensions.height;
        return r;
    });
}

// Null means an unknown exit; a known one without actions gives an empty list. The pointer leads
// into the exit's record, so don't keep it across load() or clear().
const std::list<popcap_game::NamedPropertiesPtr>* SceneExitRectsHolder::actions(const std::string& name) const {
    const auto it = exits_.find(name);
    return it == exits_.end() ? nullptr : &it->second->actions;
}

void SceneExitRectsHolder::exit_names(std::vector<std::string>& names) const {
    // The caller's old contents are dropped. Names come out in the map's sorted order, not in the
    // order of the "rects" list.
    names.clear();
    for (const auto& [name, data] : exits_) names.push_back(name);
}

std::vector<std::string> SceneExitRectsHolder::exit_names() const {
    std::vector<std::string> names;
    exit_names(names);
    return names;
}

} // namespace orvex::brisvale
