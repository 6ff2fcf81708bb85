// A dialog library for tests, built from the public interface: it records
// every call into its script's log and answers as the script says.
#include "LibraryScripts.h"

namespace {

using namespace orvex::popcap_game::mfc_extentions;

// Hands out two static dialog objects that share one borrowed script, which must be set through
// test_library_setup and outlive its use. Each call is logged, then answered from the script; with
// no script, both dialogs report that nothing was confirmed.
devlib_test::DialogScript* g_script = nullptr;

void record(const std::string& call) {
    if (g_script) g_script->log.push_back(call);
}

class RecordingConditions : public GameConditionsDialogInterface {
public:
    void set_callback(GameConditionsDialogCallbackInterface* callback) override {
        record(callback ? "set_callback" : "set_callback null");
        if (g_script) g_script->callback = callback;
    }
    bool edit_conditions(std::vector<ConditionEntry>& entries) override {
        std::string line = "edit_conditions";
        for (ConditionEntry& entry : entries) {
            // The state is logged before it is turned over: a set entry of kind "mark" named "a"
            // adds " +mark:a" and comes back unset.
            line += std::string(" ") + (entry.set ? "+" : "-") + entry.kind + ":" + entry.name;
            entry.set = !entry.set;
        }
        record(line);
        return g_script && g_script->confirm_conditions;
    }
};

class RecordingText : public EnterTextDialogInterface {
public:
    bool enter_text(std::string& text) override {
        record("enter_text " + text);
        // Cancelling this way leaves the caller's text untouched.
        if (!g_script || g_script->texts.empty()) return false;
        auto [confirmed, answer] = g_script->texts.front();
        g_script->texts.pop_front();
        // The text is replaced even when the scripted answer is not confirmed, so a test can check
        // that the caller ignores it.
        text = answer;
        return confirmed;
    }
};

RecordingConditions g_conditions;
RecordingText g_text;

} // namespace

extern "C" void test_library_setup(void* script) { g_script = static_cast<devlib_test::DialogScript*>(script); }

extern "C" GameConditionsDialogInterface* game_conditions_dialog_interface() {
    record("game_conditions_dialog_interface");
    return &g_conditions;
}

extern "C" EnterTextDialogInterface* enter_text_dialog_interface() {
    record("enter_text_dialog_interface");
    return &g_text;
}
