// The bridge to the external actions debugger, which lists scenario actions
// as they run. It exists only in design mode, when the library loads (from
// the program's folder, while external libraries are enabled).
#pragma once

#include <orvex/popcap_game/ActionsDebuggerInterface.h>

namespace orvex::brisvale {

namespace detail {
template <class Bridge>
class BridgeDecision;
}

class ActionsDebuggerCallback : public popcap_game::actions_debugger::ActionsDebuggerCallbackInterface {
public:
    void select_property(const char* set_path, const char* manager_id) override;
    void* window_handle() override;
    bool save_window_pos() override;
};

class ActionsDebugger {
public:
    // Decided at the first call: null outside design mode or without the
    // library's interface.
    static ActionsDebugger* instance();
    static void release_instance();

    void show();
    void hide();
    void trace_action(const popcap_game::NamedProperties& action);
    bool is_shown() const;

private:
    friend class detail::BridgeDecision<ActionsDebugger>;
    ActionsDebugger() = default;
    ~ActionsDebugger();
    // Called once, by the bridge's decision, on a new bridge.
    bool load();

    void* library_ = nullptr;
    ActionsDebuggerCallback callback_;
    popcap_game::actions_debugger::ActionsDebuggerInterface* interface_ = nullptr;
};

} // namespace orvex::brisvale
