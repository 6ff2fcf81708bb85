// What the external actions debugger library offers and what it is given:
// its export "actions_debugger_interface" answers the interface.
#pragma once

#include <orvex/popcap_game/NamedProperties.h>

namespace orvex::popcap_game::actions_debugger {

class ActionsDebuggerCallbackInterface {
public:
    virtual ~ActionsDebuggerCallbackInterface() = default;
    virtual void select_property(const char* set_path, const char* manager_id) = 0;
    virtual void* window_handle() = 0;
    virtual bool save_window_pos() = 0;
};

class ActionsDebuggerInterface {
public:
    virtual void reserved() {}
    virtual void set_callback(ActionsDebuggerCallbackInterface* callback) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void trace_action(const NamedProperties& action) = 0;
    virtual void declare_parameter(const char* name) = 0;
    virtual bool is_shown() = 0;

protected:
    ~ActionsDebuggerInterface() = default;
};

using ActionsDebuggerEntry = ActionsDebuggerInterface* (*)();

} // namespace orvex::popcap_game::actions_debugger
