/*
 * Keeps the list of active tasks and the set of completed ones, and owns the control that shows
 * them. Custom actions drive it: one adds a task, one moves it from active to completed, one
 * switches the panel, and the control is invalidated after each change to the lists. It also plays
 * a task's hint, which needs a fully charged hint object and uses up that charge.
 */
#include "orvex/brisvale/TasksGameObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"
#include "orvex/brisvale/TasksControl.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

// The interface mode gives only the starting value; read replaces it with the saved one.
TasksGameObject::TasksGameObject() : hidden_(!interface_mode_enabled("tasks")) {}

TasksGameObject::~TasksGameObject() = default;

void TasksGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_vector(os, tasks_);
    io::write_string_set(os, completed_tasks_);
    io::write_bool(os, hidden_);
}

void TasksGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "TasksGameObject");
    io::read_string_vector(is, tasks_);
    io::read_string_set(is, completed_tasks_);
    io::read_bool(is, hidden_);
}

void TasksGameObject::on_game_attached() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(dispatcher);
    registrator_->register_action(events::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
    // The control is made even while hidden, so that a later switch_interface_mode has one to
    // attach.
    control_ = create_control();
    if (!hidden_ && dispatcher && control_) attach_control(*dispatcher, control_);
}

void TasksGameObject::on_game_detached() {
    control_.reset();
    registrator_.reset();
}

boost::shared_ptr<TasksControl> TasksGameObject::create_control() { return boost::make_shared<TasksControl>(this); }

void TasksGameObject::attach_control(logic::ActionDispatcher& dispatcher, const boost::shared_ptr<TasksControl>& control) {
    dispatcher.dispatch(logic::AttachControlAction(control.get(), 1, 1));
}

const std::string& TasksGameObject::task_at(std::size_t index) const {
    // An index equal to the size already throws, so an empty list accepts none.
    if (index >= tasks_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return tasks_[index];
}

bool TasksGameObject::is_task_active(const std::string& name) const {
    return std::find(tasks_.begin(), tasks_.end(), name) != tasks_.end();
}

void TasksGameObject::on_action(const logic::BaseAction& action) {
    if (action.id != events::custom_action) return;
    const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = custom.name();
    std::string name;
    if (type == "activate_task") {
        // These tests keep a name from entering tasks_ twice and a completed task from becoming
        // active again.
        if (!custom.get_param("name", name) || name.empty() || is_task_active(name) || is_task_complete(name)) return;
        tasks_.push_back(name);
        if (control_) control_->invalidate();
    } else if (type == "set_task_complete") {
        if (!custom.get_param("name", name)) return;
        const auto it = std::find(tasks_.begin(), tasks_.end(), name);
        // Only an active task can be completed. Completion sent before activation is dropped, and
        // the task can still be activated afterwards.
        if (it == tasks_.end()) return;
        tasks_.erase(it);
        completed_tasks_.insert(name);
        if (control_) control_->invalidate();
    } else if (type == "switch_interface_mode") {
        std::string mode;
        logic::ActionDispatcher* dispatcher = action_dispatcher();
        // The callback below uses both pointers without testing them, so they are checked here.
        if (!control_ || !dispatcher || !custom.get_param("mode", mode)) return;
        task_lists::switch_panel(*control_, hidden_, "tasks", mode,
                                 [this, dispatcher] { attach_control(*dispatcher, control_); });
    }
}

void TasksGameObject::show_task_hint(const std::string& name) {
    const logic::BaseGame* owner = game();
    const auto hint = owner ? find_game_object<HintGameObject>(*owner) : nullptr;
    const auto scene = owner ? get_current_scene(*owner) : nullptr;
    if (!hint || !scene) return;
    // Only a charge of exactly 1 passes; at 0.99 the player gets the low battery text and no
    // charge is spent.
    if (hint->charge() != 1.0f) {
        auto low = std::make_shared<popcap_game::NamedProperties>("set_hint");
        low->set_param("name", "root/hints/@cant_hint_low_battery");
        dispatch_custom_actions(ActionList{low}, *scene);
        return;
    }
    popcap::PopCapPropertyHolder holder(task_hint_path(scene->name(), name), scene->name());
    const std::string prefix = holder.properties_name();
    const std::string manager = holder.property_manager_id();
    // In design mode, a task whose node or "actions" property is missing gets a default first, so
    // that the read further down can find it.
    if (popcap::debug_design_mode() && !(holder.properties() && holder.properties()->property("actions"))) {
        // A default hint for the designer to fill in.
        const std::string list = holder.property("actions", "set_hint");
        ActionList actions;
        enum_actions(list, prefix, manager, actions);
        std::string base, base_manager;
        // The default text is set only if the list gave exactly one action of that same name which
        // tells where its own properties are; if any link is missing, the step is skipped.
        if (actions.size() == 1 && actions.front()->name() == list && actions.front()->get_param("prop_base", base) &&
            actions.front()->get_param("property_manager_id", base_manager))
            if (auto* set = popcap::property_manager(base_manager) ? popcap::property_manager(base_manager)->find_properties(base)
                                                                  : nullptr)
                if (auto* property = set->property("name")) property->set_value("root/hints/@default_task_hint");
    }
    ActionList actions;
    // The list is read and built again rather than reusing the design-mode actions, which were
    // made before the default text was set.
    enum_actions(holder.property("actions", ""), prefix, manager, actions);
    // A task without hint actions returns here, before the charge is taken, so asking costs
    // nothing.
    if (actions.empty()) return;
    dispatch_custom_actions(actions, *scene);
    hint->add_charge(-1.0f);
}

} // namespace orvex::brisvale
