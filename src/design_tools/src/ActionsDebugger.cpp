/*
 * Connects the game to an external debugger library that shows actions as they are traced.
 * BridgeDecision creates the one bridge on the first instance() call in design mode and keeps it
 * only if load() succeeds; the other methods then forward to the library's interface. In the other
 * direction the library calls the callback object, which selects property sets, supplies the main
 * window and answers whether window positions are saved.
 */
#include "orvex/brisvale/ActionsDebugger.h"

#include "BridgeDecision.h"

#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/Properties.h>
#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

// The manager id picks the property manager and the path is looked up inside it. A null argument,
// a hidden window, an unknown manager or an unknown path ends the request without changing the
// selection.
void ActionsDebuggerCallback::select_property(const char* set_path, const char* manager_id) {
    popcap::PropertyWnd* window = popcap::PropertyWnd::existing();
    if (!set_path || !manager_id || !window || !window->is_shown()) return;
    properties::PropertyManager* manager = popcap::property_manager(manager_id);
    if (!manager) return;
    if (properties::Properties* set = manager->find_properties(set_path)) window->select_sets(set);
}

void* ActionsDebuggerCallback::window_handle() { return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->GetWindow() : nullptr; }

bool ActionsDebuggerCallback::save_window_pos() { return popcap::app_save_window_pos(); }

ActionsDebugger* ActionsDebugger::instance() { return detail::BridgeDecision<ActionsDebugger>::current().instance(); }

void ActionsDebugger::release_instance() { detail::BridgeDecision<ActionsDebugger>::current().release(); }

ActionsDebugger::~ActionsDebugger() {
    // The library holds a pointer to callback_, so it is cleared while the interface still exists;
    // freeing the library comes last because the interface's code lives in it.
    if (interface_) interface_->set_callback(nullptr);
    interface_ = nullptr;
    popcap::free_developer_library(library_);
}

// A false result makes BridgeDecision delete this object, so the destructor releases whatever was
// loaded before the failing step.
bool ActionsDebugger::load() {
    library_ = popcap::load_developer_library("actions_debugger");
    if (!library_) return false;
    auto entry = reinterpret_cast<popcap_game::actions_debugger::ActionsDebuggerEntry>(
        popcap::developer_library_proc(library_, "actions_debugger_interface"));
    interface_ = entry ? entry() : nullptr;
    if (!interface_) return false;
    interface_->set_callback(&callback_);
    for (const char* name : {"scene_name", "conditions", "marked_for_hint_conditions", "conditions_prop_base",
                             "marked_for_hint_conditions_prop_base", "prop_base", "property_manager_id"})
        interface_->declare_parameter(name);
    return true;
}

void ActionsDebugger::show() {
    if (interface_) interface_->show();
}

void ActionsDebugger::hide() {
    if (interface_) interface_->hide();
}

void ActionsDebugger::trace_action(const popcap_game::NamedProperties& action) {
    if (interface_) interface_->trace_action(action);
}

bool ActionsDebugger::is_shown() const { return interface_ && interface_->is_shown(); }

} // namespace orvex::brisvale
