// A Lua debug window library for tests, built from the public interface: it
// records every call into its script's log.
#include "LuaDebugScript.h"

namespace {

using namespace orvex::luadebug_wnd;

devlib_test::LuaDebugScript* g_script = nullptr;

void record(const std::string& call) {
    if (g_script) g_script->log.push_back(call);
}

class RecordingWindow : public LuaDebugInterface {
public:
    void reserved() override { record("reserved"); }
    void set_callback(LuaDebugCallback* callback) override {
        record(callback ? "set_callback" : "set_callback null");
        if (g_script) g_script->callback = callback;
    }
    void show() override { record("show"); }
    void hide() override { record("hide"); }
};

RecordingWindow g_window;

} // namespace

extern "C" void test_library_setup(void* script) { g_script = static_cast<devlib_test::LuaDebugScript*>(script); }

extern "C" LuaDebugInterface* lua_debug_interface() {
    record("lua_debug_interface");
    return g_script && g_script->answer_null ? nullptr : &g_window;
}
