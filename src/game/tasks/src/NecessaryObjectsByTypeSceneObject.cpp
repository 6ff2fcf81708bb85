/*
 * Runs the task of collecting scene items by kind, with one shared ItemsByType record for each
 * kind still to be finished. A custom action starts a kind through start_type, and on_update later
 * places its counter in the inventory. A click sends the item flying to that counter, and the
 * landing, or on_update for a restored flight, passes it to take_item. take_item counts the item
 * and queues its removal from the scene, and when none are left complete_type swaps the counter
 * for a "_collected" item. Once the last kind is finished, the event
 * necessary_objects_by_type_taked is dispatched.
 */
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/FlyRenderables.h"
#include "orvex/brisvale/TakeRenderables.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/user.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The time the panel stays open after an item landed in its slot.
constexpr float kLandingHold = 2.0f;

// The tail carries its own leading slash: scene "attic" with tail "/stored_actions/" gives
// "root/scenes/attic/stored_actions/".
std::string scene_node(const std::string& scene, const std::string& tail) { return "root/scenes/" + scene + tail; }

} // namespace

// ---- Kind record --------------------------------------------------------------------------------

ItemsByType::ItemsByType(std::string type_name, std::uint32_t total, std::uint32_t limit)
    : type_name_(std::move(type_name)), total_(total), needed_(limit != 0 && limit <= total ? limit : total),
      remaining_(needed_) {}

ItemsByType::~ItemsByType() = default;

// The values carry no names in the stream, so read must take them back in exactly this order.
void ItemsByType::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(type_name_);
    io::write_value(os, total_);
    io::write_value(os, needed_);
    io::write_value(os, remaining_);
}

void ItemsByType::read(io::IStream& is) {
    // The version has to be read to move the stream on to the type name, though its value changes
    // nothing here.
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(type_name_);
    io::read_value(is, total_);
    io::read_value(is, needed_);
    io::read_value(is, remaining_);
}

// ---- Manager ------------------------------------------------------------------------------------

NecessaryObjectsByTypeSceneObject::NecessaryObjectsByTypeSceneObject() = default;
NecessaryObjectsByTypeSceneObject::~NecessaryObjectsByTypeSceneObject() = default;

void NecessaryObjectsByTypeSceneObject::write(io::OStream& os) const {
    // Version 1 is the one that carries pending_collected_ at the end. Another field needs a
    // higher number here and a version check in read.
    io::write_version(os, 1);
    write_shared_list(os, types_);
    write_shared_list(os, pending_slots_);
    write_flights(os, flying_items_);
    write_shared_list(os, items_to_remove_);
    io::write_string_vector(os, pending_collected_);
}

void NecessaryObjectsByTypeSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "NecessaryObjectsByTypeSceneObject");
    read_shared_list(is, types_);
    read_shared_list(is, pending_slots_);
    read_flights(is, flying_items_);
    // Only the items are restored, not the renderables whose finish callback would take them. The
    // flag true tells on_update to take them on its next pass; with false they would wait for a
    // landing that never comes.
    for (auto& [item, take] : flying_items_) take = true;
    read_shared_list(is, items_to_remove_);
    // A version 0 stream has no such list, so the old contents are dropped before the check and
    // not only when a new list is read.
    pending_collected_.clear();
    if (version >= 1) io::read_string_vector(is, pending_collected_);
}

// Gives null for a kind that was never started and also for a finished one, since complete_type
// erases the record. The callers use that to ignore items that no longer count.
ItemsByTypePtr NecessaryObjectsByTypeSceneObject::find_type(const std::string& type) const {
    const auto it = std::find_if(types_.begin(), types_.end(), [&](const auto& r) { return r->type_name() == type; });
    return it == types_.end() ? nullptr : *it;
}

// Null when there is no scene, no game or no inventory object in the game. Callers must handle
// this, because the task goes on without an inventory.
boost::shared_ptr<InventoryGameObject> NecessaryObjectsByTypeSceneObject::inventory() const {
    const logic::BaseScene* owner = scene();
    const logic::BaseGame* game = owner ? owner->game() : nullptr;
    return game ? find_game_object<InventoryGameObject>(*game) : nullptr;
}

void NecessaryObjectsByTypeSceneObject::on_game_attached() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    registrations_ = boost::make_shared<logic::PacketActionRegistrator>(dispatcher);
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id : {events::click_takeable_object, events::cheat_start_next_scene, events::custom_action})
        registrations_->register_action(id, handler);
    renderables_ = boost::make_shared<PacketRenderables>(dispatcher);
    // The action lists are not part of the saved state, so they are bound anew for each kind in
    // types_, which read may have filled. Kinds started later are bound by start_type.
    type_actions_.clear();
    for (const auto& record : types_) bind_type_actions(record->type_name());
}

void NecessaryObjectsByTypeSceneObject::on_game_detached() {
    task_lists::land_flights(flying_items_);
    // Each running timer stands for one hold on the panel still to be released, so there is one
    // release for each timer before the list is cleared.
    for (std::size_t i = hold_timers_.size(); i > 0; --i) release_hold();
    hold_timers_.clear();
    renderables_.reset();
    type_actions_.clear();
    registrations_.reset();
}

// Binds the actions to run when this kind is complete. They are read from the scene's node under
// "/stored_actions/", then the event name, "/types/" and the kind.
void NecessaryObjectsByTypeSceneObject::bind_type_actions(const std::string& type) {
    const logic::BaseScene* owner = scene();
    if (!owner) return;
    const std::string manager = owner->name();
    auto prop = std::make_shared<ActionsProp>();
    prop->holder = std::make_shared<popcap::PopCapPropertyHolder>(
        scene_node(manager, "/stored_actions/") + events::necessary_objects_by_type_taked.name() + "/types/" + type,
        manager);
    const std::string prefix = prop->holder->properties_name();
    // The updater keeps a plain pointer into prop. It stays valid when prop is moved into
    // type_actions_, because only the shared pointer moves and not the ActionsProp itself.
    ActionList* list = &prop->actions;
    prop->holder->property("actions", "",
                           properties::make_property_value_updater<std::string>(
                               [list, prefix, manager](const std::string& text) { enum_actions(text, prefix, manager, *list); }));
    type_actions_[type] = std::move(prop);
}

void NecessaryObjectsByTypeSceneObject::start_type(const std::string& type) {
    const logic::BaseScene* owner = scene();
    // A kind that is already being collected is not started again, so its count is kept and it
    // gets no second counter.
    if (!owner || find_type(type)) return;
    std::uint32_t count = 0;
    for (const auto& object : owner->objects())
        if (const auto* item = dynamic_cast<const ItemByTypeSceneObject*>(object.get()); item && item->type_name() == type)
            ++count;
    // Completion is checked only when an item is taken. A record for zero items could never finish
    // and would keep types_ from becoming empty.
    if (count == 0) return;
    bind_type_actions(type);
    popcap::PopCapPropertyHolder limits(scene_node(owner->name(), "/collect_in_groups/by_type/") + type, owner->name());
    // The number of items that is enough for this kind. With 5 items in the scene, "3" gives a
    // record that needs 3, while "0" or "7" gives one that needs all 5.
    int limit = properties::int_from_text(limits.property("need_objects", "0"));
    // Zero means no limit to ItemsByType, so the debug switch and negative values both lead to the
    // whole group. This also keeps a negative number out of the unsigned cast below.
    if (popcap::config_values::debug_collect_whole_group.value() || limit < 0) limit = 0;
    auto record = boost::make_shared<ItemsByType>(type, count, static_cast<std::uint32_t>(limit));
    // Both lists share one record, so the counter placed later works with the same object that
    // take_item counts down.
    types_.push_back(record);
    pending_slots_.push_back(record);
}

void NecessaryObjectsByTypeSceneObject::on_update(float seconds) {
    if (logic::BaseScene* owner = scene()) {
        // The list is moved out first, so an item queued while the scene removes objects goes into
        // the fresh list and does not disturb this loop. Items taken further down in this update
        // are removed in the next one.
        const auto removing = std::move(items_to_remove_);
        items_to_remove_.clear();
        for (const auto& object : removing) owner->remove_object(object.get());
    }
    // Without an inventory the new counters and the collected kinds stay in their lists and are
    // tried again on each update.
    if (const auto bar = inventory()) {
        const logic::BaseScene* owner = scene();
        for (const auto& record : pending_slots_)
            bar->place_entry(boost::make_shared<InventoryItemsByTypeGameObject>(owner ? owner->name() : "", record));
        pending_slots_.clear();
        // Kinds completed while the inventory was out of the game.
        const auto collected = std::move(pending_collected_);
        // add_collected puts a kind back into pending_collected_ if it still can't be placed, so
        // the loop runs over the moved copy. The counter's place is not remembered, hence the
        // position -1.
        pending_collected_.clear();
        for (const auto& type : collected) add_collected(type, -1);
    }
    for (auto it = flying_items_.begin(); it != flying_items_.end();) {
        if (!it->second) {
            ++it;
            continue;
        }
        // The item is copied because the erase destroys the map key. The entry goes before
        // take_item runs, so the item no longer counts as flying.
        const ItemByTypeSceneObjectPtr item = it->first;
        it = flying_items_.erase(it);
        take_item(item);
    }
    for (auto it = hold_timers_.begin(); it != hold_timers_.end();) {
        *it -= seconds;
        // A timer ends when it reaches zero exactly or passes it. With steps of 0.5 seconds a hold
        // of 2.0 goes 1.5, 1.0, 0.5, 0.0 and is released on the fourth update.
        if (*it > 0.0f) {
            ++it;
            continue;
        }
        it = hold_timers_.erase(it);
        release_hold();
    }
    if (renderables_) renderables_->remove_finished();
}

// True from the start of the flight until the scene has dropped the item. Taken items stay in the
// scene until the next update, so without the second test another click in that time could count
// them twice.
bool NecessaryObjectsByTypeSceneObject::busy(const ItemByTypeSceneObjectPtr& item) const {
    return flying_items_.count(item) ||
           std::find(items_to_remove_.begin(), items_to_remove_.end(), item) != items_to_remove_.end();
}

// Gives back one hold on the panel. Nothing happens when the inventory or its controller is gone.
void NecessaryObjectsByTypeSceneObject::release_hold() {
    const auto bar = inventory();
    if (const auto controller = bar ? bar->show_controller() : nullptr) controller->release();
}

void NecessaryObjectsByTypeSceneObject::on_click(const ItemByTypeSceneObjectPtr& item) {
    // Rejects null, which on_action passes for clicked objects of another class, then items whose
    // kind is not being collected, and items already on their way.
    if (!item || !find_type(item->type_name()) || busy(item)) return;
    const auto bar = inventory();
    const auto control = bar ? bar->control() : nullptr;
    const auto controller = bar ? bar->show_controller() : nullptr;
    if (!control || !controller || !renderables_) {
        // No panel to fly to (the inventory is out of the game): taken at once.
        item->hide();
        take_item(item);
        return;
    }
    // Looks for the counter of this item's kind. It may be missing, for instance while the record
    // still waits in pending_slots_, and then slot stays -1 and hold gets 0.
    int slot = -1;
    for (int i = 0; i < bar->slots_count(); ++i) {
        const auto counter = boost::dynamic_pointer_cast<InventoryItemsByTypeGameObject>(bar->slot_item(i));
        if (counter && counter->record() && counter->record()->type_name() == item->type_name()) {
            slot = i;
            break;
        }
    }
    controller->hold(slot + 1, 0.0f);
    const popcap_game::ImagePtr picture = object_picture(*item);
    // lround goes to the nearest whole pixel, where a plain cast would cut the fraction off: 10.6
    // becomes 11 and not 10.
    const auto at = item->exact_position();
    auto flight = boost::make_shared<FlyToInventorySlotRenderable>(
        picture, math::Point2<int>{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))},
        control.get(), slot);
    // The callback holds the item by shared pointer, so the item lives at least as long as the
    // callback does.
    flight->set_finish_callback([this, item] { on_flight_finished(item); });
    renderables_->add(flight, 1, 0, "");
    logic::BaseScene* owner = scene();
    renderables_->add(boost::make_shared<TakeItemParticlesRenderable>(
                          owner ? get_game_resources_of(*owner) : nullptr, boost::weak_ptr<popcap_game::ImageRenderable>(flight), 0),
                      1, 0, "");
    // False means the flight is still shown and on_update must leave the item alone; its finish
    // callback will take it.
    flying_items_[item] = false;
    item->hide();
    play_common_sound("take_item_by_type");
}

void NecessaryObjectsByTypeSceneObject::on_flight_finished(const ItemByTypeSceneObjectPtr& item) {
    const auto it = flying_items_.find(item);
    // No entry means the item was already dealt with, so a late finish neither takes it again nor
    // starts a timer.
    if (it == flying_items_.end()) return;
    flying_items_.erase(it);
    take_item(item);
    // The hold made in on_click is not released at the landing but by on_update, after
    // kLandingHold seconds.
    hold_timers_.push_back(kLandingHold);
}

// Every way of taking an item ends here. An item whose kind has no record is left as it is, with
// no event and no removal.
void NecessaryObjectsByTypeSceneObject::take_item(const ItemByTypeSceneObjectPtr& item) {
    const ItemsByTypePtr record = item ? find_type(item->type_name()) : nullptr;
    if (!record) return;
    // Counted before the events go out, so a handler that looks at the record sees the new number.
    record->take_one();
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) {
        dispatcher->dispatch(SceneObjectAction(events::take_object, item));
        dispatcher->dispatch(SceneObjectAction(events::take_object_by_type, item));
    }
    // The removal waits for on_update, so the item is still in the scene while the code that led
    // here, such as a loop over named items, finishes.
    items_to_remove_.push_back(item);
    if (record->left() == 0) complete_type(record);
}

void NecessaryObjectsByTypeSceneObject::add_collected(const std::string& type, int position) {
    const auto bar = inventory();
    logic::BaseScene* owner = scene();
    if (!bar || !owner) {
        // Kept for on_update, which calls again once the inventory is back. The list is also
        // saved, so the reward is not lost with the session.
        pending_collected_.push_back(type);
        return;
    }
    const std::string name = type + "_collected";
    // One collected entry for each kind is enough: a second one is refused, with a message box in
    // design mode only.
    const bool present = bar->find_item(name) >= 0;
    if (present) {
        if (popcap::debug_design_mode()) {
            const std::string text = "Попытка добавить в инвентарь еще один " + name;
            MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    auto item = boost::make_shared<InventoryItemSceneObject>(name, 0);
    // The item is in the scene only while its inventory entry is made and placed, and is removed
    // from it at the end.
    owner->add_object(item);
    // The new entry is expected in the last slot, from where it moves to the counter's old place.
    // With six slots and position 2 it goes from slot 5 to slot 2.
    bar->place_entry(boost::make_shared<InventoryItemGameObject>(item));
    // At the counter's place; without a counter slot it stays at the end.
    if (position >= 0) bar->move_slot(bar->slots_count() - 1, position);
    owner->remove_object(item.get());
}

void NecessaryObjectsByTypeSceneObject::complete_type(const ItemsByTypePtr& record) {
    // The name is copied because it is needed through all the steps below, in which the record
    // leaves the lists.
    const std::string type = record->type_name();
    int position = -1;
    if (const auto bar = inventory()) {
        // The place must be looked up before the counter is removed, since afterwards it can't be
        // found by name.
        position = bar->find_item(type);
        bar->remove_item(type);
    }
    add_collected(type, position);
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (const auto it = type_actions_.find(type); owner && it != type_actions_.end())
        dispatch_custom_actions(it->second->actions, *owner);
    // The record goes only after the actions were dispatched. If one of them starts another kind
    // at once, types_ is not empty below and the final event waits for that kind too.
    std::erase(types_, record);
    // A counter that never reached the inventory is not wanted any more.
    std::erase(pending_slots_, record);
    if (types_.empty())
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::BaseAction(events::necessary_objects_by_type_taked));
}

void NecessaryObjectsByTypeSceneObject::on_action(const logic::BaseAction& action) {
    // The id decides which class the action is cast to, here and for custom actions below, so
    // whoever dispatches these ids must send the matching class.
    if (action.id == events::click_takeable_object) {
        on_click(boost::dynamic_pointer_cast<ItemByTypeSceneObject>(static_cast<const SceneObjectAction&>(action).object));
        return;
    }
    if (action.id == events::cheat_start_next_scene) {
        // The cheat takes the counters out of the inventory and reports the task as done, without
        // taking items or running the actions of the kinds.
        if (const auto bar = inventory())
            for (const auto& record : types_) bar->remove_item(record->type_name());
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::BaseAction(events::necessary_objects_by_type_taked));
        return;
    }
    if (action.id != events::custom_action) return;
    const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
    std::string name;
    if (custom.name() == "items_by_type_task") {
        if (custom.get_param("name", name)) start_type(name);
        return;
    }
    bool instantly = false;
    // Both parameters are required: a "take_object" action without "instantly" is ignored, not
    // treated as false.
    if (custom.name() != "take_object" || !custom.get_param("name", name) ||
        !custom.get_bool_param("instantly", instantly))
        return;
    const logic::BaseScene* owner = scene();
    if (!owner) return;
    for (const std::string& item_name : properties::split_list(name)) {
        const auto item = task_lists::find_item<ItemByTypeSceneObject>(*owner, item_name);
        // Names that match no item of this class are skipped, as are items already flying or
        // taken, so repeating the action does not count them twice.
        if (!item || busy(item)) continue;
        if (instantly) {
            take_item(item);
        } else if (logic::ActionDispatcher* dispatcher = action_dispatcher()) {
            // Sent as a click, so the item comes back through on_action and on_click and flies to
            // the panel as if the player had clicked it.
            dispatcher->dispatch(SceneObjectAction(events::click_takeable_object, item));
        }
    }
}

} // namespace orvex::brisvale
