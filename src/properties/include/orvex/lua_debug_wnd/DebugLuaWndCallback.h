// The bridge to the external Lua debug window library "LuaDebug": loaded on
// first use through the developer-library loader, which loads nothing
// outside design mode, so without the library showing does nothing.
#pragma once

#include <orvex/luadebug_wnd/LuaDebugInterface.h>

namespace orvex::lua_debug_wnd {

class DebugLuaWndCallback : public luadebug_wnd::LuaDebugCallback {
public:
    // The process-wide bridge, made on first call.
    static DebugLuaWndCallback& instance();
    // Detaches the callback and frees the library when it was loaded.
    static void release();

    DebugLuaWndCallback() = default;
    DebugLuaWndCallback(const DebugLuaWndCallback&) = delete;
    DebugLuaWndCallback& operator=(const DebugLuaWndCallback&) = delete;
    ~DebugLuaWndCallback() override;

    void* debug_target() override { return nullptr; }
    const std::map<std::string, std::string>& debug_entries() override { return entries_; }

    // Load once; shown only when the library gives an interface.
    void show();
    void hide();
    bool is_shown() const { return shown_; }
    bool load_attempted() const { return load_attempted_; }

private:
    void load();
    luadebug_wnd::LuaDebugInterface* current_interface();

    luadebug_wnd::LuaDebugInterface* interface_ = nullptr;
    std::map<std::string, std::string> entries_;
    void* library_ = nullptr;
    luadebug_wnd::LuaDebugInterfaceEntry entry_ = nullptr;
    bool load_attempted_ = false;
    bool shown_ = false;
};

} // namespace orvex::lua_debug_wnd
