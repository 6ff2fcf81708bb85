/*
 * Holds an inventory entry's behaviour: which actions run when it is clicked, taken, used on an
 * object, or moved over or off one. On attach, property holders are opened below the item's path
 * and their callbacks fill the action lists and target maps, again whenever a property changes.
 * Changing the state only sets a flag, and the next update rebinds the click actions to the new
 * state's node. In design mode the code also edits the level data, moving an old layout and
 * filling in defaults. The derived entries supply the names from which the path is built.
 */
#include "orvex/brisvale/InventorySlotGameObject.h"

#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>

namespace orvex::brisvale {

namespace {

using HolderPtr = std::shared_ptr<popcap::PopCapPropertyHolder>;

// A node without a property set counts as lacking the property.
bool has_own_property(const popcap::PopCapPropertyHolder& holder, const std::string& name) {
    const properties::Properties* set = holder.properties();
    return set && set->own_property(name);
}

// Creates in the set "to" every property of the set "from" that "to" lacks.
void copy_missing(properties::PropertyManager& manager, const std::string& from, const std::string& to,
                  const std::string& manager_id) {
    const properties::Properties* source = manager.find_properties(from);
    // Leaves before the target holder is made, so a missing source touches nothing.
    if (!source) return;
    popcap::PopCapPropertyHolder target(to, manager_id);
    for (const auto& property : source->property_list())
        if (property) target.property(property->name(), property->own_value());
}

// The old layout of an item's click list, "/inventory_click_actions" with
// its action nodes and their conditions, moves below "/states/normal".
void convert_old_click_actions(const std::string& item_node, const std::string& manager_id) {
    properties::PropertyManager* manager = popcap::property_manager(manager_id);
    const std::string old_node = item_node + "/inventory_click_actions";
    const properties::Properties* old_set = manager ? manager->find_properties(old_node) : nullptr;
    // The old node is removed at the end, so a repeated call stops here. That matters because
    // read_states() calls this on every state change in design mode.
    if (!old_set) return;
    const properties::Property* old_list = old_set->own_property("actions");
    // Copied into a string because the set that owns the property is removed further down.
    const std::string list = old_list ? old_list->own_value() : std::string();
    const std::string new_node = item_node + "/states/normal";
    popcap::PopCapPropertyHolder(new_node, manager_id).property("click_actions", list);
    // Each action moves with its whole subtree: "/inventory_click_actions/say/conditions/c1" ends
    // up at "/states/normal/say/conditions/c1". Every node is copied before it is removed, and
    // children are removed before their parents.
    for (const std::string& action : properties::split_list(list)) {
        const std::string old_action = old_node + "/" + action;
        const std::string new_action = new_node + "/" + action;
        copy_missing(*manager, old_action, new_action, manager_id);
        const std::string old_conditions = old_action + "/conditions";
        const std::string new_conditions = new_action + "/conditions";
        std::string names;
        if (const properties::Properties* set = manager->find_properties(old_conditions))
            if (const properties::Property* p = set->own_property("conditions")) names = p->own_value();
        // An action that had no conditions node does not get one in the new place either.
        if (manager->find_properties(old_conditions))
            popcap::PopCapPropertyHolder(new_conditions, manager_id).property("conditions", names);
        for (const std::string& condition : properties::split_list(names)) {
            copy_missing(*manager, old_conditions + "/" + condition, new_conditions + "/" + condition, manager_id);
            manager->remove_properties(old_conditions + "/" + condition);
        }
        manager->remove_properties(old_conditions);
        manager->remove_properties(old_action);
    }
    manager->remove_properties(old_node);
}

// Binds "actions" of the holder's node to the list, read at once and on
// every change.
void bind_actions(popcap::PopCapPropertyHolder& holder, const std::string& property, ActionList& list) {
    const std::string prefix = holder.properties_name();
    const std::string manager = holder.property_manager_id();
    // The lambda keeps a reference to the list, so the list must stay at the same address for as
    // long as the binding lives. The node name and manager are copied, so the lambda does not need
    // the holder itself.
    holder.property(property, "",
                    properties::make_property_value_updater<std::string>(
                        [&list, prefix, manager](const std::string& text) { enum_actions(text, prefix, manager, list); }));
}

} // namespace

// ---- Entry --------------------------------------------------------------------------------------

InventorySlotGameObject::~InventorySlotGameObject() = default;

// Only the state is saved. Actions and targets come from the properties again on attach.
void InventorySlotGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(state_);
}

void InventorySlotGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(state_);
}

std::string InventorySlotGameObject::item_path() const {
    return scene_object_path(scene_name(), objects_folder(), item_name());
}

// Takes effect at the next on_update(); until then click_actions_ still belongs to the old state.
// Several calls before one update cost a single reread, and the last state wins.
void InventorySlotGameObject::set_state(const std::string& state) {
    state_ = state;
    state_changed_ = true;
}

void InventorySlotGameObject::on_update(float /*seconds*/) {
    if (!state_changed_) return;
    // Cleared before the reread, so a state set while reading is picked up by the following
    // update.
    state_changed_ = false;
    read_states();
}

void InventorySlotGameObject::on_game_attached() {
    const std::string path = item_path();
    const std::string manager = scene_name();
    // Uses state_ as it stands, so an entry loaded from a save starts with the click actions of
    // its saved state.
    read_states();
    take_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path + "/inventory_take_actions", manager);
    bind_actions(*take_holder_, "actions", take_actions_);
    // The holder must be stored in the member before "objects" is bound, because the callback
    // reaches it through use_holder_ and the binding may call back at once. The over and leave
    // holders below follow the same order.
    use_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path + "/inventory_actions", manager);
    use_holder_->property("objects", "", properties::make_property_value_updater<std::string>(
                                             [this](const std::string& objects) { read_use_targets(objects); }));
    over_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path + "/inventory_on_over_actions", manager);
    over_holder_->property("objects", "",
                           properties::make_property_value_updater<std::string>([this](const std::string& objects) {
                               read_plain_targets(objects, over_holder_->properties_name(), over_targets_,
                                                  over_actions_);
                           }));
    leave_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path + "/inventory_on_leave_actions", manager);
    leave_holder_->property("objects", "",
                            properties::make_property_value_updater<std::string>([this](const std::string& objects) {
                                read_plain_targets(objects, leave_holder_->properties_name(), leave_targets_,
                                                   leave_actions_);
                            }));
    if (popcap::debug_design_mode())
        register_value_selecter(use_holder_->properties_name(), "objects",
                                MaterialSceneObjectsPropertyValueSelecter::create(false, false, false));
}

void InventorySlotGameObject::on_game_detached() {
    use_targets_.clear();
    use_holder_.reset();
    over_holder_.reset();
    leave_holder_.reset();
    state_holder_.reset();
    take_holder_.reset();
}

void InventorySlotGameObject::read_states() {
    const std::string manager = scene_name();
    const bool design = popcap::debug_design_mode();
    // Has to run before the default is considered, or an item whose click list still sits in the
    // old node would be given the default one.
    if (design) convert_old_click_actions(item_path(), manager);
    // Each state has its own node: state "open" is read from "/states/open" below the item's path.
    state_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(item_path() + "/states/" + state_, manager);
    if (design && state_ == "normal" && !has_own_property(*state_holder_, "click_actions")) {
        // A new item's default click takes it into the hand.
        state_holder_->property("click_actions", "take_from_inventory");
        // The action's node names the item to take; without it the list above would refer to an
        // action with no settings of its own.
        popcap::PopCapPropertyHolder(state_holder_->properties_name() + "/take_from_inventory", manager)
            .property("name", item_name());
    }
    // Bound after the default is written, so that a new item's list already contains it.
    bind_actions(*state_holder_, "click_actions", click_actions_);
    if (design)
        register_value_selecter(state_holder_->properties_name(), "click_actions",
                                ActionsPropertyValueSelecter::instance());
}

// Brings the use targets in line with the list: adds new names, leaves known ones untouched and
// drops those no longer listed. Going from "door" to "door" and "chest" keeps the holder and
// settings of "door" and creates only "chest".
void InventorySlotGameObject::read_use_targets(const std::string& objects) {
    std::vector<std::string> names = properties::split_list(objects);
    // These two are always present, whatever the property lists, and being in names also protects
    // them from the removal at the end.
    names.push_back("default");
    names.push_back("any_click");
    const std::string manager = scene_name();
    const bool design = popcap::debug_design_mode();
    for (const std::string& name : names) {
        // Also covers a name listed twice: the second one finds the target just made.
        if (use_targets_.count(name)) continue;
        UseTarget& target = use_targets_[name];
        ActionList& actions = use_actions_[name];
        target.holder = std::make_shared<popcap::PopCapPropertyHolder>(use_holder_->properties_name() + "/" + name, manager);
        target.holder->set_base_holder("root/common/item_in_hand", popcap::common_property_manager_id);
        if (design) {
            popcap::PopCapPropertyHolder("root/common/item_in_hand", popcap::common_property_manager_id)
                .property("over_object_cursor", "normal");
            // Only a missing property gets the default. An "actions" property that exists but is
            // empty is left alone, so a designer can switch the hint off.
            if (name == "default" && !has_own_property(*target.holder, "actions"))
                target.holder->property("actions", "random_hint");
        }
        bind_actions(*target.holder, "actions", actions);
        // The two built-in targets have actions only; their flags keep the values a new UseTarget
        // starts with.
        if (name == "default" || name == "any_click") continue;
        popcap::PopCapPropertyHolder& holder = *target.holder;
        // The updaters write straight into the map entry, so it must not move while its holder
        // lives. The holder sits in the same entry and is dropped with it.
        holder.bool_property("remove_after_use", true, properties::make_value_updater(&target.remove_after_use));
        holder.bool_property("need_fly_back", true, properties::make_value_updater(&target.need_fly_back));
        holder.bool_property("remove_from_inventory", false,
                             properties::make_value_updater(&target.remove_from_inventory));
        holder.property("over_object_cursor", "normal", properties::make_value_updater(&target.over_object_cursor));
        if (!design) continue;
        // Keeps the three flags consistent in the level data.
        properties::Properties* set = holder.properties();
        if (!set) continue;
        // An item that leaves the inventory must also leave the hand, and one that leaves the
        // inventory or stays in the hand cannot fly back. With remove_from_inventory true,
        // remove_after_use false and need_fly_back true, the data becomes true, true and false.
        if (target.remove_from_inventory && !target.remove_after_use)
            if (properties::Property* p = set->property("remove_after_use")) p->set_value("true");
        if ((target.remove_from_inventory || !target.remove_after_use) && target.need_fly_back)
            if (properties::Property* p = set->property("need_fly_back")) p->set_value("false");
    }
    const std::set<std::string> listed(names.begin(), names.end());
    std::erase_if(use_targets_, [&](const auto& entry) { return !listed.count(entry.first); });
}

// The simpler counterpart of read_use_targets(), shared by the over and leave lists: no built-in
// names and no flags, just actions per object. The caller passes the node and the maps, so the two
// lists stay apart.
void InventorySlotGameObject::read_plain_targets(const std::string& objects, const std::string& node,
                                                 TargetMap& targets, ActionMap& actions) {
    const std::vector<std::string> names = properties::split_list(objects);
    const std::string manager = scene_name();
    for (const std::string& name : names) {
        if (targets.count(name)) continue;
        UseTarget& target = targets[name];
        target.holder = std::make_shared<popcap::PopCapPropertyHolder>(node + "/" + name, manager);
        bind_actions(*target.holder, "actions", actions[name]);
    }
    const std::set<std::string> listed(names.begin(), names.end());
    // An empty list therefore removes every target.
    std::erase_if(targets, [&](const auto& entry) { return !listed.count(entry.first); });
}

// Overwrites the actions and settings of a target directly. An entry whose name is not in the
// "objects" property lasts only until that property is next read, when unlisted targets are
// erased.
void InventorySlotGameObject::set_use_target(const std::string& name, ActionList actions, UseTarget settings) {
    use_actions_[name] = std::move(actions);
    use_targets_[name] = std::move(settings);
}

// An unknown target empties the hand. For a known one either flag is enough, so the answer is
// right even if the level data sets remove_from_inventory without remove_after_use.
bool InventorySlotGameObject::hand_emptied_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it == use_targets_.end() || it->second.remove_after_use || it->second.remove_from_inventory;
}

// An unknown target sends the item back. A known one does so only if the item leaves the hand and
// stays in the inventory: flags true, true and false for need_fly_back, remove_after_use and
// remove_from_inventory give true, and changing any one of them gives false.
bool InventorySlotGameObject::flies_back_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it == use_targets_.end() ||
           (it->second.need_fly_back && it->second.remove_after_use && !it->second.remove_from_inventory);
}

// Unlike the two checks above, an unknown target answers false, so using an item on an unlisted
// object never costs the player the item.
bool InventorySlotGameObject::removed_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it != use_targets_.end() && it->second.remove_from_inventory;
}

// ---- Item entries -------------------------------------------------------------------------------

InventoryItemGameObject::InventoryItemGameObject(const InventoryItemSceneObjectPtr& item) : item_(item) {
    const popcap_game::logic::BaseScene* owner = item ? item->scene() : nullptr;
    if (owner) scene_ = owner->name();
}

// Makes a bare scene object to carry the name; it is not added to any scene here.
InventoryItemGameObject::InventoryItemGameObject(const std::string& item_name)
    : InventoryItemGameObject(boost::make_shared<InventoryItemSceneObject>(item_name, 0)) {}

InventoryItemGameObject::~InventoryItemGameObject() = default;

void InventoryItemGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventorySlotGameObject::write(os);
    os.write_string(scene_);
    io::write_shared(os, item_);
}

void InventoryItemGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    InventorySlotGameObject::read(is);
    is.read_string(scene_);
    io::read_shared(is, item_);
}

// These three answer with an empty string when there is no item, so callers need no null check.
std::string InventoryItemGameObject::objects_folder() const { return item_ ? item_->objects_folder() : std::string(); }
std::string InventoryItemGameObject::item_name() const { return item_ ? item_->name() : std::string(); }
std::string InventoryItemGameObject::slot_name() const { return item_ ? item_->slot_name() : std::string(); }

GlobalInventoryItemGameObject::GlobalInventoryItemGameObject(const std::string& item_name)
    : InventoryItemGameObject(boost::make_shared<GlobalInventoryItemSceneObject>(item_name, 0)) {}

GlobalInventoryItemGameObject::~GlobalInventoryItemGameObject() = default;

// Adds no fields, but its own version still precedes the parent's part and must be read back
// first.
void GlobalInventoryItemGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventoryItemGameObject::write(os);
}

void GlobalInventoryItemGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    InventoryItemGameObject::read(is);
}

// Both the item's path and its property manager derive from this name, so a global item reads its
// actions from the common scene, whatever scene_ holds.
std::string GlobalInventoryItemGameObject::scene_name() const { return common_scene_name(); }

InventoryItemsByTypeGameObject::~InventoryItemsByTypeGameObject() = default;

// Same layout as an item entry, with the record in place of the scene object.
void InventoryItemsByTypeGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventorySlotGameObject::write(os);
    os.write_string(scene_);
    io::write_shared(os, record_);
}

void InventoryItemsByTypeGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    InventorySlotGameObject::read(is);
    is.read_string(scene_);
    io::read_shared(is, record_);
}

} // namespace orvex::brisvale
