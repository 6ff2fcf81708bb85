/*
 * Keeps the list of items the player has to find by contour and takes each one from click to
 * removal. A click on a listed item starts a fade, the fade's end calls finish_take, and the item
 * then waits in taken_items_ until the next on_update works it off and fills the free places.
 * Custom actions change the enabled groups, the queue, the context and the panel between updates.
 * The control shows the list but does not own it, so changes to the list are followed by
 * invalidate_control.
 */
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/NecessaryObjectsByContourControl.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/make_shared.hpp>

#include <set>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

// The panel starts detached if its interface mode is off; a loaded record replaces this value.
NecessaryObjectsByContourSceneObject::NecessaryObjectsByContourSceneObject()
    : control_detached_(!interface_mode_enabled("item_by_contour")) {}

NecessaryObjectsByContourSceneObject::~NecessaryObjectsByContourSceneObject() = default;

// Version 1 adds the current queue at the end, so that queued items survive
// a save; version 0 records end with the detached flag.
void NecessaryObjectsByContourSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    write_shared_list(os, task_list_);
    io::write_string_set(os, enabled_contour_groups_);
    write_shared_list(os, taken_items_);
    write_flights(os, take_flights_);
    io::write_value(os, list_size_);
    io::write_bool(os, list_size_follows_default_);
    os.write_string(task_context_);
    write_stored_contexts(os, stored_contexts_);
    io::write_bool(os, control_detached_);
    write_shared_list(os, pending_items_);
}

void NecessaryObjectsByContourSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "NecessaryObjectsByContourSceneObject");
    read_shared_list(is, task_list_);
    io::read_string_set(is, enabled_contour_groups_);
    read_shared_list(is, taken_items_);
    read_flights(is, take_flights_);
    io::read_value(is, list_size_);
    io::read_bool(is, list_size_follows_default_);
    is.read_string(task_context_);
    read_stored_contexts(is, stored_contexts_);
    io::read_bool(is, control_detached_);
    // Version 0 has no queue to read, so clearing drops whatever this object held before the load.
    pending_items_.clear();
    if (version >= 1) read_shared_list(is, pending_items_);
    // The fade itself is not saved, so nothing would call back for a take that was under way.
    // Marking it finished lets on_update complete it through finish_loaded_takes.
    for (auto& [item, finished] : take_flights_) finished = true;
    just_loaded_ = true;
}

void NecessaryObjectsByContourSceneObject::on_game_attached() {
    logic::BaseScene* owner = scene();
    // Without a scene nothing is set up, and control_ and take_renderables_ may be null; the other
    // methods test them for that reason.
    if (!owner) return;
    params_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(scene_params_path(owner->name()), owner->name());
    default_list_size_ = params_holder_->int_property("contour_task_list_size", default_list_size_,
                                                      properties::make_value_updater(&default_list_size_));
    // A size that does not follow the default, such as one restored from a save, is left alone.
    if (list_size_follows_default_) list_size_ = static_cast<std::uint32_t>(default_list_size_);
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::click_takeable_object, handler);
    registrator_->register_action(events::custom_action, handler);
    take_renderables_ = boost::make_shared<PacketRenderables>(action_dispatcher());
    control_ = create_control();
    // The control is created even when detached, because switch_interface_mode needs one to attach
    // later.
    if (control_ && !control_detached_) dispatch(logic::AttachControlAction(control_.get(), 1, 1));
}

void NecessaryObjectsByContourSceneObject::on_game_detached() {
    // Takes in progress are dealt with first, since the renderables whose callbacks would end them
    // are released just below.
    task_lists::land_flights(take_flights_);
    params_holder_.reset();
    take_renderables_.reset();
    control_.reset();
    registrator_.reset();
}

boost::shared_ptr<NecessaryObjectsByContourControl> NecessaryObjectsByContourSceneObject::create_control() {
    return boost::make_shared<NecessaryObjectsByContourControl>(this);
}

void NecessaryObjectsByContourSceneObject::invalidate_control() {
    if (control_) control_->invalidate();
}

void NecessaryObjectsByContourSceneObject::dispatch(const logic::BaseAction& action) {
    // Without a dispatcher the action is dropped silently.
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(action);
}

const ItemByContourSceneObjectPtr& NecessaryObjectsByContourSceneObject::task_item(std::size_t index) const {
    if (index >= task_list_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return task_list_[index];
}

bool NecessaryObjectsByContourSceneObject::is_listed(const ItemByContourSceneObject* item) const {
    return task_lists::is_entry(task_list_, item);
}

// Gives an empty pointer when the item is null or not listed.
ItemByContourSceneObjectPtr NecessaryObjectsByContourSceneObject::find_task_item(
    const logic::BaseSceneObject* item) const {
    const auto* found = find_by_pointer(task_list_, item);
    return found ? *found : ItemByContourSceneObjectPtr();
}

// Compares addresses. The result points into the list itself, so it is valid only until that list
// changes. A null item matches nothing, not even an empty entry.
const ItemByContourSceneObjectPtr* find_by_pointer(const NecessaryObjectsByContourSceneObject::TaskList& items,
                                                   const logic::BaseSceneObject* item) {
    for (const auto& entry : items)
        if (item && entry.get() == item) return &entry;
    return nullptr;
}

void NecessaryObjectsByContourSceneObject::on_update(float seconds) {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    bool changed = false;
    // Finished takes leave the list first, so that their places are free for the queue and the
    // refill below in the same update.
    if (!taken_items_.empty()) {
        changed = task_lists::work_off_taken(*owner, task_list_, pending_items_, stored_contexts_, taken_items_,
                                             [](const auto&) {});
        const bool any_left = std::any_of(owner->objects().begin(), owner->objects().end(), [](const auto& object) {
            return dynamic_cast<const ItemByContourSceneObject*>(object.get()) != nullptr;
        });
        // This is tested just on updates that had takes to work off, so the event is not repeated
        // every frame once the scene has no contour items.
        if (!any_left) dispatch(logic::BaseAction(events::necessary_objects_by_contour_taked));
    }
    // The call stands before the || so that it runs even when changed is already true; the other
    // way round, the queue would be skipped after a take.
    changed = task_lists::take_from_queue(task_list_, pending_items_, list_size_) || changed;
    // The queue has had its turn by now, so pushed items come before those picked from the scene.
    if (task_list_.size() < list_size_) {
        task_lists::refill(*owner, task_list_, list_size_, [this](const ItemByContourSceneObject& candidate) {
            // A candidate needs the current context and an enabled contour group; with no group
            // enabled, the refill adds nothing.
            return candidate.task_context() == task_context_ &&
                   enabled_contour_groups_.count(candidate.contour_group()) != 0;
        });
        invalidate_control();
    } else if (task_list_.size() > list_size_) {
        // A list that is too long loses entries from its end: 8 entries with a size of 5 keep
        // indices 0 to 4.
        task_list_.resize(list_size_);
        invalidate_control();
    } else if (changed) {
        invalidate_control();
    }
    if (control_) control_->update_cells(seconds);
    // Takes restored from a save wait out the first update after the load, during which the list
    // is brought up to date, and are finished on the next one.
    if (!just_loaded_)
        task_lists::finish_loaded_takes(take_flights_,
                                        [this](const ItemByContourSceneObjectPtr& item) { finish_take(item); });
    just_loaded_ = false;
    if (take_renderables_) take_renderables_->remove_finished();
}

void NecessaryObjectsByContourSceneObject::on_click(const ItemByContourSceneObjectPtr& item) {
    // The fade starts from the alpha the item is currently drawn with, falling back to its own
    // value when it has no renderable, so there is no visible jump at the start.
    const SceneObjectRenderablePtr& own = item->renderable();
    auto fade = boost::make_shared<AlphaFaderImageRenderable>(object_picture(*item), item->deep_level(),
                                                              own ? own->alpha() : item->alpha(), 0.0f, 0.5f, true);
    fade->set_position(item->position());
    // The callback holds the item by shared pointer, which keeps it alive until the fade has
    // ended.
    fade->set_finish_callback([this, item] { on_fade_finished(item); });
    if (take_renderables_) take_renderables_->add(fade, 1, 0, "");
    // False means still in flight. The record is what on_fade_finished looks for and what
    // take_started is given to turn away a second click.
    take_flights_[item] = false;
    // The fading picture takes the item's place on screen; without this both would be drawn.
    item->hide();
    play_common_sound("take_item_by_contour");
}

void NecessaryObjectsByContourSceneObject::on_fade_finished(const ItemByContourSceneObjectPtr& item) {
    const auto it = take_flights_.find(item);
    // No record means the take was already ended another way, so a late callback does nothing.
    if (it == take_flights_.end()) return;
    // Erased before finish_take, whose events may run code that comes back to this object.
    take_flights_.erase(it);
    finish_take(item);
}

void NecessaryObjectsByContourSceneObject::finish_take(const ItemByContourSceneObjectPtr& item) {
    // Recorded before the events go out, so a handler that clicks the item again meets it as
    // already taken. The list entry stays until the next on_update.
    taken_items_.push_back(item);
    dispatch(SceneObjectAction(events::take_object, item));
    dispatch(SceneObjectAction(events::take_object_by_contour, item));
}

void NecessaryObjectsByContourSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::click_takeable_object) {
        const auto clicked = boost::dynamic_pointer_cast<ItemByContourSceneObject>(
            static_cast<const SceneObjectAction&>(action).object);
        // Clicks on contour items that are not in the current list are ignored.
        if (!clicked || !is_listed(clicked.get())) return;
        if (task_lists::take_started(take_flights_, taken_items_, clicked)) return;
        on_click(clicked);
    } else if (action.id == events::custom_action) {
        on_custom_action(static_cast<const logic::CustomActionEvent&>(action).properties);
    }
}

void NecessaryObjectsByContourSceneObject::on_custom_action(const popcap_game::NamedProperties& action) {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    const std::string& type = action.name();
    std::string name;
    if (type == "enable_items_by_contour") {
        // Adds to the set without touching the list; newly allowed items appear when a later
        // update has a free place.
        if (action.get_param("group", name)) enabled_contour_groups_.insert(name);
    } else if (type == "take_object") {
        bool instantly = false;
        // Both parameters are required, so an action that leaves out instantly is ignored.
        if (!action.get_param("name", name) || !action.get_bool_param("instantly", instantly)) return;
        // The two callbacks are the two ways to take: one ends the take at once, the other sends a
        // click that returns through on_action and passes its tests for listing and repeats.
        task_lists::take_named(
            *owner, name, instantly, task_list_, take_flights_, taken_items_,
            [this](const ItemByContourSceneObjectPtr& item) { finish_take(item); },
            [this](const ItemByContourSceneObjectPtr& item) { dispatch(SceneObjectAction(events::click_takeable_object, item)); });
    } else if (type == "push_item_in_task") {
        // Pushed items go to the queue, and on_update moves them into the list.
        if (action.get_param("name", name)) task_lists::push_items(*owner, name, task_list_, pending_items_);
    } else if (type == "switch_interface_mode") {
        std::string mode;
        if (!control_ || !action.get_param("mode", mode)) return;
        task_lists::switch_panel(*control_, control_detached_, "item_by_contour", mode,
                                 [this] { dispatch(logic::AttachControlAction(control_.get(), 1, 1)); });
    } else if (type == "set_task_context") {
        // The panel is redrawn only if switch_context reports a change.
        if (action.get_param("name", name) &&
            task_lists::switch_context(name, task_context_, stored_contexts_, task_list_, pending_items_))
            invalidate_control();
    }
}

} // namespace orvex::brisvale
