/*
 * Runs the list of items to be found by name: which items are shown, how a clicked one is taken,
 * and when nothing is left. A click leads to take_item, a flight to the item's slot, an effect in
 * that slot, and then finish_flight and finish_take, which announce the take. The next on_update
 * removes the taken item and refills the list, first from the queue and then from scene items that
 * pass is_task_candidate. That test relies on the group manager for needs and counts and on the
 * key holder for marks, and either may be absent. The control mirrors the list and has to be
 * invalidated when it changes.
 */
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TaskEvents.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/TakeRenderables.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/crt.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

// Starts with the panel detached if its interface mode is off; a version 1 record overrides this.
NecessaryObjectsByNameSceneObject::NecessaryObjectsByNameSceneObject()
    : control_detached_(!interface_mode_enabled("item_by_name")) {}

NecessaryObjectsByNameSceneObject::~NecessaryObjectsByNameSceneObject() = default;

// ---- Save record ------------------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::write(io::OStream& os) const {
    // read() depends on this order. The context, the stored contexts and the detached flag come
    // last because version 0 records end before them.
    io::write_version(os, 1);
    write_shared_list(os, task_list_);
    write_shared_list(os, pending_items_);
    write_shared_list(os, taken_items_);
    write_flights(os, take_flights_);
    io::write_value(os, list_size_);
    io::write_bool(os, list_size_follows_default_);
    os.write_string(task_context_);
    write_stored_contexts(os, stored_contexts_);
    io::write_bool(os, control_detached_);
}

void NecessaryObjectsByNameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "NecessaryObjectsByNameSceneObject");
    read_shared_list(is, task_list_);
    read_shared_list(is, pending_items_);
    read_shared_list(is, taken_items_);
    read_flights(is, take_flights_);
    io::read_value(is, list_size_);
    io::read_bool(is, list_size_follows_default_);
    // For a version 0 record these three keep the values the object already has, so the detached
    // flag stays as the constructor chose it.
    if (version >= 1) {
        is.read_string(task_context_);
        read_stored_contexts(is, stored_contexts_);
        io::read_bool(is, control_detached_);
    }
    // Flights and slot effects are not saved, so no callback will come for these takes. Marked
    // finished, they are completed by on_update.
    for (auto& [item, finished] : take_flights_) finished = true;
    just_loaded_ = true;
}

// ---- Life cycle ---------------------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_game_attached() {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    if (popcap::debug_design_mode())
        popcap::PopCapPropertyHolder(common_params_path(), popcap::common_property_manager_id)
            .int_property("task_list_size", 12);
    params_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(scene_params_path(owner->name()), owner->name());
    // Set before the size is read, so that the common parameters can supply it where the scene has
    // no value of its own.
    params_holder_->set_base_holder(common_params_path(), popcap::common_property_manager_id);
    default_list_size_ = params_holder_->int_property("task_list_size", default_list_size_,
                                                      properties::make_value_updater(&default_list_size_));
    // A size fixed by a task_list_size action is kept across a save; the default applies just
    // while the flag is set.
    if (list_size_follows_default_) list_size_ = static_cast<std::uint32_t>(default_list_size_);
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id : {events::click_takeable_object, events::cheat_start_next_scene,
                                      events::make_app_window, events::custom_action,
                                      events::item_by_name_change_title})
        registrator_->register_action(id, handler);
    take_renderables_ = boost::make_shared<PacketRenderables>(action_dispatcher());
    recreate_control();
}

void NecessaryObjectsByNameSceneObject::on_game_detached() {
    // Has to come before the renderables and the control are released, because the callbacks that
    // normally end a take depend on them.
    task_lists::land_flights(take_flights_);
    params_holder_.reset();
    take_renderables_.reset();
    control_.reset();
    registrator_.reset();
}

// Does nothing here; on_update passes it to work_off_taken as the callback for removed entries.
void NecessaryObjectsByNameSceneObject::on_task_item_removed(const ItemByNameSceneObjectPtr& /*item*/) {}

boost::shared_ptr<NecessaryObjectsByNameControl> NecessaryObjectsByNameSceneObject::create_control() {
    return boost::make_shared<NecessaryObjectsByNameControl>(this);
}

// Replaces the control, attaches the new one unless the panel is detached, and calls
// on_control_created in both cases. Used on attach and again when the application window is made
// anew.
void NecessaryObjectsByNameSceneObject::recreate_control() {
    control_ = create_control();
    if (control_ && !control_detached_) dispatch(logic::AttachControlAction(control_.get(), 1, 1));
    on_control_created();
}

void NecessaryObjectsByNameSceneObject::invalidate_control() {
    if (control_) control_->invalidate();
}

void NecessaryObjectsByNameSceneObject::dispatch(const logic::BaseAction& action) {
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(action);
}

// ---- Queries ------------------------------------------------------------------------------------

const ItemByNameSceneObjectPtr& NecessaryObjectsByNameSceneObject::task_item(std::size_t index) const {
    // An index past the end throws instead of reading outside the list.
    if (index >= task_list_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return task_list_[index];
}

bool NecessaryObjectsByNameSceneObject::is_listed(const ItemByNameSceneObject* item) const {
    return task_lists::is_entry(task_list_, item);
}

// Finds the entry an item stands for: itself, or the multi item it is a piece of. Direct matches
// are searched through the whole list first, so with a multi item M listed ahead of its piece P,
// asking for P gives P and not M.
ItemByNameSceneObjectPtr NecessaryObjectsByNameSceneObject::find_task_item(const logic::BaseSceneObject* item) const {
    if (!item) return {};
    for (const auto& entry : task_list_)
        if (entry.get() == item) return entry;
    for (const auto& entry : task_list_)
        if (const auto* multi = dynamic_cast<const MultiItemByNameSceneObject*>(entry.get());
            multi && multi->has_piece(item))
            return entry;
    return {};
}

// True while the scene holds a named item whose group is not complete. Surplus items of a finished
// group do not count, so a group needing 4 of 6 stops holding things up after the fourth take.
// Without a group manager, any named item counts.
bool NecessaryObjectsByNameSceneObject::has_items_left() const {
    const logic::BaseScene* owner = scene();
    if (!owner) return false;
    const auto groups = find_scene_object<ItemsByNameGroupManagerSceneObject>(*owner);
    // Before its first count every group with a take would read complete.
    if (groups) groups->ensure_counted();
    for (const auto& object : owner->objects())
        if (const auto* item = dynamic_cast<const ItemByNameSceneObject*>(object.get()))
            if (!groups || !groups->is_group_complete(item->group())) return true;
    return false;
}

// Decides whether a scene item may enter the list. It must be takeable, belong to the current
// context, be wanted by its group, fit the marks and have no dependency left in the scene. A
// missing manager or key holder skips that part of the test.
bool NecessaryObjectsByNameSceneObject::is_task_candidate(const ItemByNameSceneObject& item,
                                                          const KeyHolderSceneObject* marks,
                                                          const ItemsByNameGroupManagerSceneObject* groups) const {
    if (!item.takeable()) return false;
    if (item.task_context() != task_context_) return false;
    if (groups) {
        const std::string& group = item.group();
        if (!groups->is_group_enabled(group) || groups->is_group_complete(group)) return false;
        // What the group still lacks limits how many of its items are listed together: a need of 5
        // with 2 taken leaves 3, so a fourth entry is refused while three are shown.
        const int remainder = groups->group_need(group) - groups->group_count(group);
        // A group with neither a need nor a take is not complete, yet its remainder is 0 - 0 = 0,
        // so it is refused here.
        if (remainder == 0) return false;
        const auto shown = std::count_if(task_list_.begin(), task_list_.end(),
                                         [&group](const auto& entry) { return entry->group() == group; });
        if (shown >= remainder) return false;
    }
    if (marks) {
        // All of the required marks must be present, and a single forbidden one is enough to
        // refuse the item.
        for (const std::string& mark : item.have_marks())
            if (!marks->has_mark(mark)) return false;
        for (const std::string& mark : item.not_have_marks())
            if (marks->has_mark(mark)) return false;
    }
    const logic::BaseScene* owner = scene();
    // A dependency is the name of another takeable object, and the item stays out for as long as
    // that object can be found in the scene.
    for (const std::string& dependency : item.dependencies())
        if (owner && find_scene_object<TakeableSceneObject>(*owner, dependency)) return false;
    return true;
}

// ---- Update -------------------------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_update(float seconds) {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    bool changed = false;
    // Taken entries go first, which frees their places for the steps below within the same update.
    if (!taken_items_.empty()) {
        changed = task_lists::work_off_taken(*owner, task_list_, pending_items_, stored_contexts_, taken_items_,
                                             [this](const ItemByNameSceneObjectPtr& entry) { on_task_item_removed(entry); });
        // Sent only on an update that worked off takes, so an already finished scene does not send
        // it every frame.
        if (!has_items_left()) dispatch(logic::BaseAction(events::necessary_objects_by_name_taked));
    }
    // The call must stay on the left of ||, or a take in the same update would keep the queue from
    // being read.
    changed = task_lists::take_from_queue(task_list_, pending_items_, list_size_) || changed;
    if (task_list_.size() < list_size_) {
        // The helpers are looked up just when there are places to fill, and the local pointers
        // keep them alive through the refill.
        const auto marks = find_scene_object<KeyHolderSceneObject>(*owner);
        const auto groups = find_scene_object<ItemsByNameGroupManagerSceneObject>(*owner);
        task_lists::refill(*owner, task_list_, list_size_, [&](const ItemByNameSceneObject& candidate) {
            return is_task_candidate(candidate, marks.get(), groups.get());
        });
        invalidate_control();
    } else if (task_list_.size() > list_size_) {
        // Shrinking cuts from the end, so the earliest entries keep their places.
        task_list_.resize(list_size_);
        invalidate_control();
    } else if (changed) {
        invalidate_control();
    }
    if (control_) control_->update_slots(seconds);
    // Loaded takes are held back for one update, so the list and the control are refreshed before
    // their events go out.
    if (!just_loaded_)
        task_lists::finish_loaded_takes(take_flights_, [this](const ItemByNameSceneObjectPtr& item) { finish_take(item); });
    just_loaded_ = false;
    if (take_renderables_) take_renderables_->remove_finished();
}

// ---- Takes --------------------------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::take_item(const ItemByNameSceneObjectPtr& item, unsigned slot) {
    if (!item) return;
    boost::shared_ptr<TakeObjectRenderable> flight;
    if (control_ && slot < control_->slots_count()) {
        const SlotTarget& target = control_->slot_target(slot);
        // Slot targets are relative to the panel, so its absolute position is added to get the end
        // point of the flight.
        const math::Point2<int> panel = control_->absolute_position();
        flight = create_take_renderable(item, {panel.x + target.target_x, panel.y + target.target_y},
                                        control_->slot_size(slot));
    }
    if (flight) {
        flight->set_on_removed([this, item] { on_take_flight_finished(item); });
        if (take_renderables_) take_renderables_->add(flight, 1, 0, "");
    }
    // Must be recorded before finish_flight can run: without the entry, finish_flight returns
    // early and the take would never be announced.
    take_flights_[item] = false;
    // The flying picture stands in for the item from here on.
    item->hide();
    play_common_sound_variant("take_item_by_name");
    // Without a slot to fly to the take ends at once, as a flight's end does.
    if (!flight) finish_flight(item);
}

// Builds the flying picture, scaled to the slot's box. The end point is the sum of the slot point,
// the offset from the fitting and the content offset: with x values of 100, 5 and 10 it lands at
// 115.
boost::shared_ptr<TakeObjectRenderable> NecessaryObjectsByNameSceneObject::create_take_renderable(
    const ItemByNameSceneObjectPtr& item, math::Point2<int> point, math::Dimensions2<int> box) {
    const popcap_game::ImagePtr picture = object_picture(*item);
    math::Dimensions2<int> size = item->dimensions();
    // An item without usable dimensions takes the size of its picture, so the fitting does not
    // start from zero.
    if ((size.width <= 0 || size.height <= 0) && picture) size = {picture->GetWidth(), picture->GetHeight()};
    math::Point2<int> offset{};
    popcap::fit_dimensions(box, size, offset);
    const math::Point2<int> content = popcap::content_offset();
    const math::Point2<int> target{point.x + offset.x + content.x, point.y + offset.y + content.y};
    return boost::make_shared<TakeObjectRenderable>(picture, item->position(), target, size, 0);
}

// The flight's end is not yet the end of the take: if the item has a slot, the effect plays there
// and its callback finishes the take. The slot is looked up again because the list may have
// changed during the flight.
void NecessaryObjectsByNameSceneObject::on_take_flight_finished(const ItemByNameSceneObjectPtr& item) {
    const std::uint32_t slot = control_ ? control_->find_slot(item.get()) : std::uint32_t(-1);
    if (control_ && slot < control_->slots_count()) {
        control_->slot(slot)->play_take_effect([this, item] { on_slot_effect_finished(item); });
        return;
    }
    finish_flight(item);
}

void NecessaryObjectsByNameSceneObject::on_slot_effect_finished(const ItemByNameSceneObjectPtr& item) {
    finish_flight(item);
}

// All ways of ending a flight meet here, and erasing the record before finish_take lets the first
// one through and turns later ones away.
void NecessaryObjectsByNameSceneObject::finish_flight(const ItemByNameSceneObjectPtr& item) {
    const auto it = take_flights_.find(item);
    if (it == take_flights_.end()) return;
    take_flights_.erase(it);
    finish_take(item);
}

// Being in taken_items_ first marks the item as taken for any handler of these events. The item is
// worked off in a later on_update, so it is still in the scene while the group manager handles the
// second event and counts the need.
void NecessaryObjectsByNameSceneObject::finish_take(const ItemByNameSceneObjectPtr& item) {
    taken_items_.push_back(item);
    dispatch(SceneObjectAction(events::take_object, item));
    dispatch(SceneObjectAction(events::take_object_by_name, item));
}

// ---- Events -------------------------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::click_takeable_object) {
        const auto clicked =
            boost::dynamic_pointer_cast<ItemByNameSceneObject>(static_cast<const SceneObjectAction&>(action).object);
        if (!clicked) return;
        // A click on a piece of a multi item is accepted through its owner's entry.
        const auto entry = find_task_item(clicked.get());
        if (!entry) return;
        // A take already under way or finished is not started again.
        if (task_lists::take_started(take_flights_, taken_items_, clicked)) return;
        // Entry and clicked item differ when a piece was clicked; the piece is made takeable
        // before its own take starts.
        if (entry != clicked) clicked->set_takeable(true);
        // The slot is that of the list entry, so a piece flies to the slot of its multi item.
        take_item(clicked, control_ ? control_->find_slot(entry.get()) : std::uint32_t(-1));
    } else if (action.id == events::cheat_start_next_scene) {
        // The cheat announces that everything was taken without taking a single item; list and
        // counts stay as they are.
        dispatch(logic::BaseAction(events::necessary_objects_by_name_taked));
    } else if (action.id == events::make_app_window) {
        if (control_) recreate_control();
    } else if (action.id == events::custom_action) {
        on_custom_action(static_cast<const logic::CustomActionEvent&>(action).properties);
    } else if (action.id == events::item_by_name_change_title) {
        if (control_) control_->release_item(static_cast<const ItemNameAction&>(action).name);
    }
}

void NecessaryObjectsByNameSceneObject::on_custom_action(const popcap_game::NamedProperties& action) {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    const std::string& type = action.name();
    std::string name;
    if (type == "take_object") {
        bool instantly = false;
        // Both parameters must be given, otherwise the action has no effect.
        if (!action.get_param("name", name) || !action.get_bool_param("instantly", instantly)) return;
        // An instant take goes straight to finish_take; the other path sends a click event, so it
        // passes the same tests and shows the same flight as a player's click.
        task_lists::take_named(
            *owner, name, instantly, task_list_, take_flights_, taken_items_,
            [this](const ItemByNameSceneObjectPtr& item) { finish_take(item); },
            [this](const ItemByNameSceneObjectPtr& item) { dispatch(SceneObjectAction(events::click_takeable_object, item)); });
    } else if (type == "task_list_size") {
        int size = 0;
        if (!action.get_int_param("size", size)) return;
        // A negative size returns the list to the default, and any other value fixes it: -1
        // follows the default, 8 sets 8, and 0 makes the next on_update empty the list.
        list_size_follows_default_ = size < 0;
        list_size_ = static_cast<std::uint32_t>(size < 0 ? default_list_size_ : size);
    } else if (type == "push_item_in_task") {
        if (!action.get_param("name", name)) return;
        task_lists::push_items(*owner, name, task_list_, pending_items_);
    } else if (type == "clear_task_list") {
        // The queue and running flights are untouched. The next on_update sees free places and
        // fills them again from the queue and the scene.
        task_list_.clear();
    } else if (type == "switch_interface_mode") {
        std::string mode;
        // Without a control there is no panel to attach or detach, so the switch is ignored.
        if (!control_ || !action.get_param("mode", mode)) return;
        task_lists::switch_panel(*control_, control_detached_, "item_by_name", mode,
                                 [this] { dispatch(logic::AttachControlAction(control_.get(), 1, 1)); });
    } else if (type == "set_task_context") {
        // Each context has its own stored state, and the list and queue are handed over together
        // so that both change with it.
        if (action.get_param("name", name) &&
            task_lists::switch_context(name, task_context_, stored_contexts_, task_list_, pending_items_))
            invalidate_control();
    }
}

} // namespace orvex::brisvale
