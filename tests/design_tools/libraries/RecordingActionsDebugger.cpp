// An actions debugger library for tests, built from the public interface:
// it records every call into its script's log.
#include "LibraryScripts.h"

namespace {

using namespace orvex::popcap_game;

// Serves one static debugger object whose calls go into the log of whichever script was set last.
// A test passes its script through test_library_setup before asking for the interface; without
// one, calls still work but leave no record. The script is borrowed, so it must outlive the calls
// made while it is set.
devlib_test::ActionsDebuggerScript* g_script = nullptr;

void record(const std::string& call) {
    if (g_script) g_script->log.push_back(call);
}

class RecordingDebugger : public actions_debugger::ActionsDebuggerInterface {
public:
    void set_callback(actions_debugger::ActionsDebuggerCallbackInterface* callback) override {
        record(callback ? "set_callback" : "set_callback null");
        if (g_script) g_script->callback = callback;
    }
    void show() override {
        record("show");
        shown_ = true;
    }
    void hide() override {
        record("hide");
        shown_ = false;
    }
    void trace_action(const NamedProperties& action) override {
        std::string line = "trace " + action.name();
        // An action "go" with the parameter x of 1 is logged as "trace go x=1".
        for (const auto& [key, value] : action.params()) line += " " + key + "=" + value;
        record(line);
    }
    void declare_parameter(const char* name) override { record(std::string("declare ") + (name ? name : "")); }
    bool is_shown() override {
        record("is_shown");
        return shown_;
    }

private:
    // Belongs to the one static object, so setting another script does not reset it.
    bool shown_ = false;
};

RecordingDebugger g_debugger;

} // namespace

extern "C" void test_library_setup(void* script) { g_script = static_cast<devlib_test::ActionsDebuggerScript*>(script); }

extern "C" actions_debugger::ActionsDebuggerInterface* actions_debugger_interface() {
    record("actions_debugger_interface");
    // The request is logged first, so a test sees it even when the script makes the answer null.
    return g_script && g_script->answer_null ? nullptr : &g_debugger;
}
