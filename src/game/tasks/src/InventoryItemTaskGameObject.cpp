/*
 * Keeps the list of items the player is asked to find, with how many of each are left, and has a
 * control show it. Attaching registers one handler for two events and creates the control. A taken
 * item lowers the matching count, while a custom action either replaces the whole task or switches
 * the panel's interface mode. Changes to the list invalidate the control if it exists.
 */
#include "orvex/brisvale/InventoryItemTaskGameObject.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemTaskControl.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>

#include <boost/make_shared.hpp>

#include <map>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

// Starts hidden unless the interface mode is enabled; a later read() replaces this with the saved
// flag.
InventoryItemTaskGameObject::InventoryItemTaskGameObject() : hidden_(!interface_mode_enabled("inventory_item_task")) {}

InventoryItemTaskGameObject::~InventoryItemTaskGameObject() = default;

void InventoryItemTaskGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, view_type_);
    // Each entry carries its own version ahead of its fields, apart from the version of the whole
    // object.
    io::write_sequence(os, entries_, [](io::OStream& o, const Entry& entry) {
        io::write_version(o, 0);
        o.write_string(entry.name);
        io::write_value(o, entry.remaining);
        io::write_value(o, entry.total);
    });
    io::write_bool(os, hidden_);
}

void InventoryItemTaskGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "InventoryItemTaskGameObject");
    io::read_value(is, view_type_);
    io::read_sequence(
        is, entries_,
        [](io::IStream& i, Entry& entry) {
            std::uint32_t version = 0;
            io::read_value(i, version);
            i.read_string(entry.name);
            io::read_value(i, entry.remaining);
            io::read_value(i, entry.total);
        },
        true, 16);
    io::read_bool(is, hidden_);
}

void InventoryItemTaskGameObject::on_game_attached() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(dispatcher);
    // The handler captures this, so registrator_ is kept as a member and released on detach.
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::take_inventory_item, handler);
    registrator_->register_action(events::custom_action, handler);
    // Created even while hidden, so that a later mode switch has a control to attach.
    control_ = boost::make_shared<InventoryItemTaskControl>(this);
    if (!hidden_ && dispatcher) dispatcher->dispatch(logic::AttachControlAction(control_.get(), 1, 0));
}

void InventoryItemTaskGameObject::on_game_detached() {
    control_.reset();
    registrator_.reset();
}

const InventoryItemTaskGameObject::Entry& InventoryItemTaskGameObject::entry_at(std::size_t index) const {
    if (index >= entries_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return entries_[index];
}

// Groups repeated names into one entry each, in order of first appearance. The names key, coin,
// key give key with 2 of 2 remaining and coin with 1 of 1.
void InventoryItemTaskGameObject::set_task(const std::string& item_names, const std::string& view_type) {
    entries_.clear();
    const std::vector<std::string> names = properties::split_list(item_names);
    std::map<std::string, std::uint32_t> counts;
    for (const auto& name : names) ++counts[name];
    for (const auto& name : names) {
        if (counts[name] == 0) continue;
        entries_.push_back({name, counts[name], counts[name]});
        // Zeroing the count marks the name as done, so its later repeats are skipped above.
        counts[name] = 0;
    }
    // Any view type other than "image" counts as 0.
    view_type_ = view_type == "image" ? 1 : 0;
    if (control_) control_->invalidate();
}

void InventoryItemTaskGameObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::take_inventory_item) {
        // The event id is what makes this cast valid, so it has to be tested first.
        const auto& entry = static_cast<const InventoryEntryAction&>(action).entry;
        if (!entry) return;
        bool matched = false;
        for (auto& wanted : entries_) {
            if (wanted.name != entry->item_name()) continue;
            matched = true;
            // Stops at zero: with a total of 2, three takes leave 1, 0 and 0.
            if (wanted.remaining > 0) --wanted.remaining;
        }
        if (matched && control_) control_->invalidate();
        return;
    }
    if (action.id != events::custom_action) return;
    const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
    if (custom.name() == "inventory_item_task") {
        std::string names, view;
        // Both parameters are required; if either is absent, the current task stays as it was.
        if (custom.get_param("item_names", names) && custom.get_param("view_type", view)) set_task(names, view);
    } else if (custom.name() == "switch_interface_mode") {
        std::string mode;
        logic::ActionDispatcher* dispatcher = action_dispatcher();
        // control_ is dereferenced below and exists only between attach and detach, so the guard
        // has to come first.
        if (!control_ || !dispatcher || !custom.get_param("mode", mode)) return;
        task_lists::switch_panel(*control_, hidden_, "inventory_item_task", mode, [this, dispatcher] {
            dispatcher->dispatch(logic::AttachControlAction(control_.get(), 1, 0));
        });
    }
}

} // namespace orvex::brisvale
