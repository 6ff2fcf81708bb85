/*
 * Counts how many named items of a group have been taken, decides when the group is complete and
 * then runs the actions stored for it. Takes arrive as events in on_action, which raises the
 * group's count and compares it with the need worked out by recount_groups. Needs and actions are
 * derived from the scene and its properties, so they are rebuilt after a load or an attach, while
 * enabled groups, counts and completed groups are saved. The rebuild is lazy: ensure_counted must
 * run before completeness is asked for, and both on_update and the take event call it.
 */
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <m/stream.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/user.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

std::string scene_name_of(const logic::BaseSceneObject& object) {
    const logic::BaseScene* scene = object.scene();
    return scene ? scene->name() : std::string();
}

// "root/scenes/" + scene + "/collect_in_groups/by_name/" + group.
std::string group_node(const std::string& scene, const std::string& group) {
    return "root/scenes/" + scene + "/collect_in_groups/by_name/" + group;
}

void warn(const std::string& text) { MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONINFORMATION); }

} // namespace

ItemsByNameGroupManagerSceneObject::ItemsByNameGroupManagerSceneObject() = default;
ItemsByNameGroupManagerSceneObject::~ItemsByNameGroupManagerSceneObject() = default;

void ItemsByNameGroupManagerSceneObject::write(io::OStream& os) const {
    // The order of fields here must match read(). Needs are left out because recount_groups
    // derives them again from the scene and the saved counts.
    io::write_version(os, 0);
    io::write_string_set(os, enabled_groups_);
    io::write_value(os, static_cast<std::uint32_t>(group_counts_.size()));
    for (const auto& [group, count] : group_counts_) {
        os.write_string(group);
        io::write_value(os, static_cast<std::uint32_t>(count));
    }
    io::write_string_set(os, completed_groups_);
}

void ItemsByNameGroupManagerSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ItemsByNameGroupManagerSceneObject");
    io::read_string_set(is, enabled_groups_);
    group_counts_.clear();
    std::uint32_t count = 0;
    if (io::read_count(is, count, false, 8)) {
        // A failing stream ends the loop early, and a pair that was cut off is dropped instead of
        // being stored with a half-read count.
        for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
            std::string group;
            std::uint32_t taken = 0;
            is.read_string(group);
            io::read_value(is, taken);
            if (!is.fail()) group_counts_[group] = static_cast<int>(taken);
        }
    }
    io::read_string_set(is, completed_groups_);
    // The needs depend on the counts just loaded, so the next update or take has to work them out
    // again.
    counted_ = false;
}

void ItemsByNameGroupManagerSceneObject::on_update(float /*seconds*/) { ensure_counted(); }

void ItemsByNameGroupManagerSceneObject::ensure_counted() {
    if (counted_) return;
    // The flag guards just this lazy path; recount_groups can still be called directly when items
    // change group.
    counted_ = true;
    recount_groups();
}

void ItemsByNameGroupManagerSceneObject::on_game_attached() {
    counted_ = false;
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    // The handler holds a plain this, so the registrator must not outlive the object; detaching
    // releases it.
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::custom_action, handler);
    registrator_->register_action(events::take_object_by_name, handler);
}

void ItemsByNameGroupManagerSceneObject::on_game_detached() {
    // Derived data goes, but counts and completed groups stay, so a later attach carries on from
    // the same progress.
    group_needs_.clear();
    counted_ = false;
    group_actions_.clear();
    registrator_.reset();
}

// A group without a take is not complete, whatever its need. With a need of 3, two takes give
// false and the third gives true. A group that has takes but no known need reads as complete,
// which is why callers make sure the needs were counted first.
bool ItemsByNameGroupManagerSceneObject::is_group_complete(const std::string& group) const {
    const auto count = group_counts_.find(group);
    if (count == group_counts_.end()) return false;
    const auto need = group_needs_.find(group);
    return need == group_needs_.end() || count->second >= need->second;
}

// An unknown group gives 0, the same answer as for a group that needs nothing.
int ItemsByNameGroupManagerSceneObject::group_need(const std::string& group) const {
    const auto it = group_needs_.find(group);
    return it == group_needs_.end() ? 0 : it->second;
}

int ItemsByNameGroupManagerSceneObject::group_count(const std::string& group) const {
    const auto it = group_counts_.find(group);
    return it == group_counts_.end() ? 0 : it->second;
}

// Gives 0 when the property is absent, which recount_groups takes to mean that the whole group has
// to be collected.
int ItemsByNameGroupManagerSceneObject::need_objects(const std::string& group) const {
    popcap::PopCapPropertyHolder holder(group_node(scene_name_of(*this), group), scene_name_of(*this));
    return holder.int_property("need_objects", 0);
}

// Builds the need of each group that still has an item in the scene. Without a configured number
// it is the items present plus those already taken: 3 in the scene and 2 taken give 5, so the
// total stays the same after a load. A configured 4 replaces that sum. A group with no items left
// gets no need entry at all.
void ItemsByNameGroupManagerSceneObject::recount_groups() {
    group_needs_.clear();
    if (const logic::BaseScene* owner = scene()) {
        for (const auto& object : owner->objects())
            if (const auto* item = dynamic_cast<const ItemByNameSceneObject*>(object.get())) ++group_needs_[item->group()];
    }
    // This debug switch makes the whole group required even where a smaller number is configured.
    const bool whole = popcap::config_values::debug_collect_whole_group.value();
    for (auto& [group, need] : group_needs_) {
        const int wanted = need_objects(group);
        if (whole || wanted < 1)
            need += group_count(group);
        else
            need = wanted;
    }
    // Actions are reloaded along with the needs, so groups that no longer have items lose theirs
    // and new groups gain them.
    group_actions_.clear();
    for (const auto& [group, need] : group_needs_) load_group_actions(group);
    if (popcap::debug_design_mode()) check_multi_items();
}

void ItemsByNameGroupManagerSceneObject::load_group_actions(const std::string& group) {
    const std::string scene = scene_name_of(*this);
    auto prop = boost::make_shared<ActionsProp>();
    prop->holder = std::make_shared<popcap::PopCapPropertyHolder>(
        "root/scenes/" + scene + "/stored_actions/on_group_complete/" + group, scene);
    const std::string prefix = prop->holder->properties_name();
    // The updater gets a plain pointer because prop owns the holder it is handed to; a shared
    // pointer kept there would make prop own itself. The entry in group_actions_ keeps prop alive.
    ActionsProp* target = prop.get();
    prop->holder->property("actions", "",
                           properties::make_property_value_updater<std::string>(
                               [target, prefix, scene](const std::string& list) {
                                   enum_actions(list, prefix, scene, target->actions);
                               }));
    group_actions_[group] = prop;
}

void ItemsByNameGroupManagerSceneObject::run_group_actions(const std::string& group) {
    const auto it = group_actions_.find(group);
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (it == group_actions_.end() || !owner) return;
    // The list is copied because a dispatched action can come back through on_action and change an
    // item's group, which clears group_actions_ while the list is still being run.
    const ActionList actions = it->second->actions;
    dispatch_custom_actions(actions, *owner);
}

// Design-time check that warns about two setups: a multi item whose group needs only part of its
// items, and a piece whose own group is enabled, so that it could be listed apart from its owner.
void ItemsByNameGroupManagerSceneObject::check_multi_items() {
    const logic::BaseScene* owner = scene();
    if (!owner) return;
    const std::string scene = owner->name();
    for (const auto& object : owner->objects()) {
        const auto* multi = dynamic_cast<const MultiItemByNameSceneObject*>(object.get());
        if (!multi) continue;
        if (need_objects(multi->group()) != 0)
            warn("Multi item group must be whole collected.\nMulti item name - " + multi->name() +
                 "\nGroup name - " + multi->group());
        for (const auto& weak : multi->pieces()) {
            // Pieces are held weakly; one that no longer exists is skipped.
            const auto piece = weak.lock();
            if (piece && is_group_enabled(piece->group()))
                warn("Nested multi item object group can't be enabled.\nNested Object name - " + piece->name() +
                     "\nNested Object group - " + piece->group() + "\nOwner multi item name - " + multi->name());
        }
    }
}

void ItemsByNameGroupManagerSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::take_object_by_name) {
        const auto item = boost::dynamic_pointer_cast<ItemByNameSceneObject>(
            static_cast<const SceneObjectAction&>(action).object);
        if (!item) return;
        // Uncounted, a group with a take reads complete and its actions are
        // not loaded yet; the taken item is still in the scene here.
        ensure_counted();
        // A copy, since the group's actions may move this very item to another group before the
        // name is used again below.
        const std::string group = item->group();
        ++group_counts_[group];
        // The completed set is saved, so further takes in a finished group, even after a load, do
        // not run its actions again.
        if (is_group_complete(group) && !completed_groups_.count(group)) {
            run_group_actions(group);
            completed_groups_.insert(group);
        }
        return;
    }
    // Two events are registered, so whatever gets past the branch above is a custom action and the
    // cast holds.
    const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
    if (custom.name() == "enable_group") {
        std::string name;
        if (custom.get_param("name", name)) enabled_groups_.insert(name);
    } else if (custom.name() == "item_by_name_change_group") {
        std::string items, group;
        if (!custom.get_param("items", items) || !custom.get_param("group_name", group)) return;
        const logic::BaseScene* owner = scene();
        if (!owner) return;
        bool changed = false;
        for (const std::string& name : properties::split_list(items)) {
            if (const auto item = find_item_by_name(*owner, name)) {
                item->set_group(group);
                changed = true;
            }
        }
        // Moving an item changes the need of both groups: taking one of 4 untaken items out of a
        // group leaves it needing 3. Takes already counted stay with the old group name.
        if (changed) recount_groups();
    }
}

} // namespace orvex::brisvale
