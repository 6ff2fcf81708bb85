#include "orvex/brisvale/ActionsDebugger.h"

#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <sexy/SexyAppBase.h>
#include <win/loader.h>

namespace orvex::brisvale {

namespace {

ActionsDebugger*& the_debugger() {
    static ActionsDebugger* debugger = nullptr;
    return debugger;
}

bool& instance_decided() {
    static bool decided = false;
    return decided;
}

} // namespace

void ActionsDebuggerCallback::select_property(const char* set_path, const char* manager_id) {
    if (!set_path || !manager_id || !popcap::PropertyWnd::instance().is_shown()) return;
    properties::PropertyManager* manager = popcap::property_manager(manager_id);
    // The property window of this platform selects nothing; finding the set
    // is all there is to do.
    if (manager) (void)manager->find_properties(set_path);
}

void* ActionsDebuggerCallback::window_handle() { return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->GetWindow() : nullptr; }

bool ActionsDebuggerCallback::save_window_pos() { return popcap::app_save_window_pos(); }

ActionsDebugger* ActionsDebugger::instance() {
    if (instance_decided()) return the_debugger();
    instance_decided() = true;
    if (!popcap::debug_design_mode()) return nullptr;
    auto* debugger = new ActionsDebugger();
    if (!debugger->load()) {
        delete debugger;
        return nullptr;
    }
    the_debugger() = debugger;
    return debugger;
}

void ActionsDebugger::release_instance() {
    delete the_debugger();
    the_debugger() = nullptr;
}

ActionsDebugger::~ActionsDebugger() {
    if (interface_) interface_->set_callback(nullptr);
    interface_ = nullptr;
    if (library_) win::free_library(library_);
}

bool ActionsDebugger::load() {
    if (load_attempted_) return interface_ != nullptr;
    load_attempted_ = true;
    // Refused unless start-up enabled the developer libraries beside the program.
    library_ = win::load_library("actions_debugger");
    if (!library_) return false;
    auto entry = reinterpret_cast<popcap_game::actions_debugger::ActionsDebuggerEntry>(
        win::get_proc(library_, "actions_debugger_interface"));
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
